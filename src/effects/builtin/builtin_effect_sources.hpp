#pragma once

#include <string_view>

// Effect sources of the built-in passes, carried in the program (generated from assets/effects).
extern const std::string_view kUiMaskEffectSource;
extern const std::string_view kBackdropEffectSource;
// The upscaler's effect text is put together from these pieces, in this order, around the
// lines that pick its variant.
extern const std::string_view kFsrPortabilitySource;
extern const std::string_view kFsrBindingSource;
extern const std::string_view kFsrStagesSource;
extern const std::string_view kFsrPassesSource;
