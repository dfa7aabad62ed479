#pragma once

// Makes a program that fails smaller while it keeps failing: statements go, compound ones are
// replaced by one of their blocks, expressions become zeros or one of their operands.

#include <functional>

#include "shader_program.hpp"

namespace differential {

shader_program reduce_program(const shader_program &program,
                              const std::function<bool(const shader_program &)> &still_fails);

} // namespace differential
