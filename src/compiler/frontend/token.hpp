#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "compiler/frontend/source_file.hpp"

namespace fxlang {

// Where a token, expression or message comes from. Lines and columns count from 1.
struct source_position {
  source_file file;
  uint32_t line = 1;
  uint32_t column = 1;
};

// Token kinds have fixed numbers: the code generator receives operator kinds unchanged,
// and one-character punctuators are their own character code.
// Keyword and type-name members are spelled as in the effect language, with a trailing
// underscore where the spelling is a C++ keyword (if_, float_, ...).
enum class token_kind : uint32_t {
  end_of_file = 0,
  end_of_line = 10,
  space = 32,

  exclaim = '!',
  hash = '#',
  dollar = '$',
  percent = '%',
  ampersand = '&',
  parenthesis_open = '(',
  parenthesis_close = ')',
  star = '*',
  plus = '+',
  comma = ',',
  minus = '-',
  dot = '.',
  slash = '/',
  colon = ':',
  semicolon = ';',
  less = '<',
  equal = '=',
  greater = '>',
  question = '?',
  at = '@',
  bracket_open = '[',
  backslash = '\\',
  bracket_close = ']',
  caret = '^',
  brace_open = '{',
  pipe = '|',
  brace_close = '}',
  tilde = '~',

  exclaim_equal = 256,
  percent_equal,
  ampersand_ampersand,
  ampersand_equal,
  star_equal,
  plus_plus,
  plus_equal,
  minus_minus,
  minus_equal,
  arrow,
  ellipsis,
  slash_equal,
  colon_colon,
  less_less_equal,
  less_less,
  less_equal,
  equal_equal,
  greater_greater_equal,
  greater_greater,
  greater_equal,
  caret_equal,
  pipe_equal,
  pipe_pipe,  // 278

  reserved = 279,
  identifier,
  true_literal,
  false_literal,
  int_literal,
  uint_literal,
  float_literal,
  string_literal,
  pragma_operator,  // 287, the word _Pragma

  namespace_ = 288,
  struct_,
  technique,
  pass,
  for_,
  while_,
  do_,
  if_,
  else_,
  switch_,
  case_,
  default_,
  break_,
  continue_,
  return_,
  discard,  // 303

  extern_ = 304,
  static_,
  uniform,
  volatile_,
  precise,
  groupshared,
  in,
  out,
  inout,
  const_,
  linear,
  noperspective,
  centroid,
  nointerpolation,  // 317

  void_ = 318,

  // Seven families of thirteen shapes: scalar, 2, 3, 4, 2x2 ... 4x4, one family a row, which
  // the formatter would split into a name a line.
  // clang-format off
  bool_ = 319, bool2, bool3, bool4, bool2x2, bool2x3, bool2x4, bool3x2, bool3x3, bool3x4, bool4x2, bool4x3, bool4x4,
  int_ = 332, int2, int3, int4, int2x2, int2x3, int2x4, int3x2, int3x3, int3x4, int4x2, int4x3, int4x4,
  min16int = 345, min16int2, min16int3, min16int4, min16int2x2, min16int2x3, min16int2x4, min16int3x2, min16int3x3, min16int3x4, min16int4x2, min16int4x3, min16int4x4,
  uint = 358, uint2, uint3, uint4, uint2x2, uint2x3, uint2x4, uint3x2, uint3x3, uint3x4, uint4x2, uint4x3, uint4x4,
  min16uint = 371, min16uint2, min16uint3, min16uint4, min16uint2x2, min16uint2x3, min16uint2x4, min16uint3x2, min16uint3x3, min16uint3x4, min16uint4x2, min16uint4x3, min16uint4x4,
  float_ = 384, float2, float3, float4, float2x2, float2x3, float2x4, float3x2, float3x3, float3x4, float4x2, float4x3, float4x4,
  min16float = 397, min16float2, min16float3, min16float4, min16float2x2, min16float2x3, min16float2x4, min16float3x2, min16float3x3, min16float3x4, min16float4x2, min16float4x3, min16float4x4,
  // clang-format on

  vector = 410,
  matrix,
  string,
  texture1D,
  texture2D,
  texture3D,
  sampler1D,
  sampler2D,
  sampler3D,
  storage1D,
  storage2D,
  storage3D,  // 421

  hash_define = 422,
  hash_undef,
  hash_if,
  hash_ifdef,
  hash_ifndef,
  hash_else,
  hash_elif,
  hash_endif,
  hash_error,
  hash_warning,
  hash_pragma,
  hash_include,  // 433
  hash_unknown = 434,

  single_line_comment = 435,
  multi_line_comment = 436,

  unknown = 0xFFFFFFFF,
};

// Punctuator kinds are their own character, so readers compare a kind with a character
// directly. The character is taken as unsigned: a byte above 127 names no punctuator.
constexpr bool operator==(token_kind kind, char c)
{
  return static_cast<uint32_t>(kind) == static_cast<unsigned char>(c);
}

struct fx_token {
  token_kind kind = token_kind::end_of_file;
  source_position position;
  // Byte range of the token text in the lexer's input; for a directive, the directive word.
  size_t offset = 0;
  size_t length = 0;
  // Value of a numeric literal, read by kind; 0 for every other token.
  union {
    int32_t as_int;
    uint32_t as_uint;
    float as_float;
  } literal = {0};
  // Spelling of a word, or the content of a string literal without its quotes.
  std::string literal_text;
};

// Fixed tables, built before main and never changed afterwards.
extern const std::unordered_map<token_kind, std::string> token_kind_names;
extern const std::unordered_map<std::string, token_kind> keyword_kinds;
extern const std::unordered_map<std::string, token_kind> directive_kinds;

// Display name of a kind for messages; "unknown" when it has none.
std::string token_kind_name(token_kind kind);

}  // namespace fxlang
