#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fxlang {

// What the SPIR-V validator finds wrong with a module under Vulkan 1.1 rules (SPIR-V 1.3), on one
// line; empty when the module is valid.
std::string validation_complaint(const std::vector<uint32_t> &words);

} // namespace fxlang
