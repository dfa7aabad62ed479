/*
 * Packs a type into a base, a shape, qualifiers, an array length and a struct id, and answers
 * questions about it mostly by range tests on the base. Those tests hold only while the
 * enumerators keep their order. The matrix and vector predicates apply to numeric bases; for
 * sampler and storage objects, rows instead carries the component count of what they hold.
 */
#pragma once

#include <cstdint>
#include <string>

namespace fxlang {

// The type of every value the compiler handles. Three 32-bit words, copied by value.
struct fx_type {
  // Order carries meaning: the numeric bases are contiguous from bool to float, and textures,
  // samplers and storages run 1D, 2D, 3D within a component type. describe, common_type and
  // conversion_cost depend on the values too, so a member added in the middle shifts them all.
  enum datatype : uint8_t {
    t_void,
    t_bool,
    t_min16int,
    t_int,
    t_min16uint,
    t_uint,
    t_min16float,
    t_float,
    t_string,
    t_struct,
    t_texture1d,
    t_texture2d,
    t_texture3d,
    t_sampler1d_int,
    t_sampler2d_int,
    t_sampler3d_int,
    t_sampler1d_uint,
    t_sampler2d_uint,
    t_sampler3d_uint,
    t_sampler1d_float,
    t_sampler2d_float,
    t_sampler3d_float,
    t_storage1d_int,
    t_storage2d_int,
    t_storage3d_int,
    t_storage1d_uint,
    t_storage2d_uint,
    t_storage3d_uint,
    t_storage1d_float,
    t_storage2d_float,
    t_storage3d_float,
  };

  // The bits combine by or and have to fit the 16-bit qualifiers field. q_inout is q_in | q_out,
  // so an inout parameter also passes a test for either one.
  enum qualifier : uint32_t {
    q_extern = 0x1,
    q_static = 0x2,
    q_uniform = 0x4,
    q_volatile = 0x8,
    q_precise = 0x10,
    q_in = 0x20,
    q_out = 0x40,
    q_inout = 0x60,
    q_const = 0x100,
    q_linear = 0x400,
    q_noperspective = 0x800,
    q_centroid = 0x1000,
    q_nointerpolation = 0x2000,
    q_groupshared = 0x4000,
  };

  // The four bit-fields fill one 32-bit word, 8 + 4 + 4 + 16, which leaves rows and cols a maximum
  // of 15.
  uint32_t base : 8 = t_void;
  uint32_t rows : 4 = 0;
  uint32_t cols : 4 = 0;
  uint32_t qualifiers : 16 = 0;
  int32_t array_length = 0;  // 0: no array, -1: length not given yet
  uint32_t definition = 0;   // struct id for struct types

  // Wants all bits of the mask: a test for q_inout fails when just q_in is set, and a mask of 0
  // always passes.
  bool has_qualifiers(uint32_t mask) const { return (qualifiers & mask) == mask; }
  bool numeric_base() const { return base >= t_bool && base <= t_float; }
  bool integral_base() const
  {
    return (base >= t_bool && base <= t_uint) || (base >= t_sampler1d_int && base <= t_sampler3d_uint) ||
           (base >= t_storage1d_int && base <= t_storage3d_uint);
  }
  bool floating_base() const
  {
    return base == t_min16float || base == t_float || (base >= t_sampler1d_float && base <= t_sampler3d_float) ||
           (base >= t_storage1d_float && base <= t_storage3d_float);
  }
  // bool is in neither the signed nor the unsigned set, although integral_base includes it.
  bool signed_base() const
  {
    return base == t_min16int || base == t_int || base == t_min16float || base == t_float ||
           (base >= t_sampler1d_int && base <= t_sampler3d_int) ||
           (base >= t_sampler1d_float && base <= t_sampler3d_float) ||
           (base >= t_storage1d_int && base <= t_storage3d_int) ||
           (base >= t_storage1d_float && base <= t_storage3d_float);
  }
  bool unsigned_base() const
  {
    return base == t_min16uint || base == t_uint || (base >= t_sampler1d_uint && base <= t_sampler3d_uint) ||
           (base >= t_storage1d_uint && base <= t_storage3d_uint);
  }
  // One row with several columns, such as 1x3, counts as a matrix; a vector is several rows by one
  // column.
  bool matrix_shaped() const { return numeric_base() && rows >= 1 && cols >= 2; }
  bool vector_shaped() const { return numeric_base() && rows >= 2 && cols == 1; }
  bool single_component() const { return numeric_base() && !matrix_shaped() && !vector_shaped() && array_length == 0; }
  bool any_object() const { return base >= t_texture1d && base <= t_storage3d_float; }
  bool texture_object() const { return base >= t_texture1d && base <= t_texture3d; }
  bool sampler_object() const { return base >= t_sampler1d_int && base <= t_sampler3d_float; }
  bool storage_object() const { return base >= t_storage1d_int && base <= t_storage3d_float; }
  bool struct_type() const { return base == t_struct; }
  bool array() const { return array_length != 0; }
  // Works because the dimensions cycle in threes from t_texture1d: t_sampler2d_uint is 17, so (17
  // - 10) % 3 + 1 = 2.
  unsigned texture_dimension() const { return any_object() ? (base - t_texture1d) % 3 + 1 : 0; }
  // Counts the components of one array element: float3x4[5] gives 12.
  unsigned element_count() const { return rows * cols; }

  // Text for messages: "float3", "int2[4]", "sampler2D<float4>", "struct".
  std::string describe() const;

  // Result type of a binary operation on a and b.
  static fx_type common_type(const fx_type& a, const fx_type& b);
  // Rank of the implicit conversion from one type to another: 0 none, larger is better.
  static unsigned conversion_cost(const fx_type& from, const fx_type& to);

  // Qualifiers are left out of the comparison, so a const float3 equals a plain float3.
  friend bool operator==(const fx_type& a, const fx_type& b)
  {
    return a.base == b.base && a.rows == b.rows && a.cols == b.cols && a.array_length == b.array_length &&
           a.definition == b.definition;
  }
  friend bool operator!=(const fx_type& a, const fx_type& b) { return !(a == b); }
};

static_assert(sizeof(fx_type) == 12, "fx_type stays three 32-bit words");

// Shorthand for numeric and object types: fx_type with the given base, shape and qualifiers.
constexpr fx_type make_type(uint32_t base, uint32_t rows = 1, uint32_t cols = 1, uint32_t qualifiers = 0)
{
  // array_length and definition keep their default of 0, so the result is neither an array nor
  // tied to a struct.
  fx_type t;
  t.base = base;
  t.rows = rows;
  t.cols = cols;
  t.qualifiers = qualifiers;
  return t;
}

}  // namespace fxlang
