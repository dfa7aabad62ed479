#pragma once

// Writes random programs over the subset the effect language shares with HLSL. The same seed
// always gives the same program.
//
// Pictures are compared exactly where values are computed exactly, so the generator keeps
// track of which float values are exact (every intermediate result representable, whatever
// order or precision a compiler folds them in) and lets only exact values reach what can jump
// (comparisons, conversions to integers, floor, frac and the like). Everything else that could
// make the two compilers disagree without a fault in either is left out:
// - undefined behaviour: division by zero, shifts past the width, indexes out of range,
//   reading what was never written, float to uint of a negative value, clamp with its bounds
//   the wrong way round;
// - known differences: glslang 12 folds a comparison of two constant vectors wrongly, so one
//   side is always a variable; min, max and clamp of uint take the float overload in the
//   effect language; sign returns float in the effect language and int in HLSL, so it is
//   always cast; round rounds halves to even in HLSL and away from zero here; glslang takes
//   vector * matrix as a matrix product, so only mul multiplies matrices; the effect language
//   refuses a scalar condition for a matrix conditional; glslang takes % of floats with the
//   sign of the divisor, HLSL with that of the dividend, so its operands are never negative,
//   and it folds % of constant floats wrongly, so the dividend is never a constant; glslang
//   takes % of ints with the sign of the divisor too, so no int dividend is negative; HLSL packs
//   a vector member of a struct anywhere inside a 16-byte row, the effect language aligns it
//   to its size, so only structs that both pack alike are uniforms; lavapipe fails on (or
//   crashes in) the product of two transposed matrices, so mul never takes two transposes.

#include <cstdint>

#include "shader_program.hpp"

namespace differential {

shader_program generate_program(uint64_t seed);

} // namespace differential
