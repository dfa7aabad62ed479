#pragma once

// Compiles one program with both compilers, validates both modules, renders both on the
// device over the same uniforms and compares the pictures.

#include <cstdint>
#include <string>
#include <vector>

#include "pixel_renderer.hpp"
#include "shader_program.hpp"

namespace differential {

enum class verdict {
    agree,
    ours_refused,       // our compiler reported an error (or a warning) for the effect
    reference_refused,  // the reference compiler refused the HLSL: the program left the shared subset
    ours_invalid,       // our module fails validation
    reference_invalid,
    ours_refused_by_device, // valid, but the driver could not make a pipeline of it
    reference_refused_by_device,
    pictures_differ,
    // The driver has faults of its own: it refused both modules alike, which is agreement.
    both_refused_by_device,
};

// Both compilers made the same thing of the program.
inline bool agreement(verdict kind) { return kind == verdict::agree || kind == verdict::both_refused_by_device; }

const char *verdict_name(verdict kind);

struct outcome {
    verdict kind = verdict::agree;
    std::string detail;  // messages, validator output or the first differing pixel
};

// Floats that are not exact agree within this distance, relative to their size above 1.
constexpr float float_tolerance = 2e-3f;

struct module_words {
    bool compiled = false;
    std::string messages;
    std::vector<uint32_t> words;
};

// Our compiler with the options of the effect runtime; the pixel shader's module.
module_words compile_effect_module(const std::string &effect, const std::string &entry_point);
// glslangValidator -D -V on the HLSL pixel shader, entry point "main".
module_words compile_reference_module(const std::string &hlsl);

outcome check_program(pixel_renderer &renderer, const shader_program &program);

} // namespace differential
