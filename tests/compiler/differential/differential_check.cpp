/*
 * Judges one program by taking it through both compilers and, if both accept it, through the
 * validator, the device and a comparison of pictures. check_program runs these stages in order and
 * returns at the first that fails, so each can rely on the ones before it. Modules pass between
 * stages as SPIR-V words. The reference compiler runs as a separate process and trades scratch
 * files with this one.
 */
#include "differential_check.hpp"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "compiler/codegen.hpp"
#include "effects/builtin/builtin_pass_helpers.hpp"
#include "support/scratch_folder.hpp"
#include "support/spirv_validator.hpp"
#include "support/test_files.hpp"

namespace differential {

namespace {

using testing_support::ReadAll;
using testing_support::SpirvWords;

std::string temporary_base() {
    return testing_support::ScratchPath("-differential");
}

bool floats_agree(float ours, float reference, bool exact) {
    if (std::isnan(ours) || std::isnan(reference))
        return std::isnan(ours) && std::isnan(reference);
    // Infinities need equality: with one infinite value the scale below is infinite too, and
    // infinity <= infinity would let it match any finite number.
    if (exact || std::isinf(ours) || std::isinf(reference))
        return ours == reference;
    // The tolerance is absolute up to size 1 and relative above it: near 100 a gap of 0.19 passes,
    // near 0.01 one of 0.0019.
    const float scale = std::max(1.0f, std::max(std::fabs(ours), std::fabs(reference)));
    return std::fabs(ours - reference) <= float_tolerance * scale;
}

// Values run four to a pixel, row by row. Only the first difference is described but all are
// counted, and reference must be at least as long as ours.
std::string first_difference(const std::vector<float> &ours, const std::vector<float> &reference,
                             const shader_program &program, uint32_t width) {
    size_t differing = 0;
    std::string first;
    for (size_t i = 0; i < ours.size(); ++i) {
        const size_t channel = i % 4;
        if (floats_agree(ours[i], reference[i], program.exact_channels[channel]))
            continue;
        if (differing++ == 0) {
            char text[200];
            // At width 32, index 277 is channel 1 of pixel 69, which is (5, 2). Nine digits are
            // enough to tell any two different floats apart.
            std::snprintf(text, sizeof text, "pixel (%zu, %zu) channel %zu: ours %.9g, reference %.9g (%s)",
                          (i / 4) % width, (i / 4) / width, channel, double(ours[i]), double(reference[i]),
                          program.exact_channels[channel] ? "exact" : "within tolerance");
            first = text;
        }
    }
    return differing == 0 ? std::string() : first + "; " + std::to_string(differing) + " values differ";
}

} // namespace

const char *verdict_name(verdict kind) {
    switch (kind) {
    case verdict::agree: return "agree";
    case verdict::ours_refused: return "our compiler refused the effect";
    case verdict::reference_refused: return "the reference compiler refused the HLSL";
    case verdict::ours_invalid: return "our module is invalid";
    case verdict::reference_invalid: return "the reference module is invalid";
    case verdict::ours_refused_by_device: return "the driver refused our module";
    case verdict::reference_refused_by_device: return "the driver refused the reference module";
    case verdict::pictures_differ: return "the pictures differ";
    case verdict::both_refused_by_device: return "the driver refused both modules";
    }
    // Reached only for a value outside the enum: with no default label, compilers can warn about a
    // verdict without a name.
    return "";
}

module_words compile_effect_module(const std::string &effect, const std::string &entry_point) {
    module_words result;
    const BuiltinCompile compiled = CompileBuiltinEffect(effect, L"differential.fx");
    result.messages = compiled.messages;
    // Without a generator, compiled stays false and words stay empty, but the messages are already
    // kept.
    if (!compiled.generator)
        return result;
    std::string bytes;
    result.compiled = compiled.generator->entry_point_output(entry_point, bytes);
    result.words = SpirvWords(bytes);
    return result;
}

module_words compile_reference_module(const std::string &hlsl) {
    const std::string base = temporary_base();
    // The unnamed stream closes at the end of this statement, so the whole text is written out
    // before glslang opens the file.
    std::ofstream(base + ".hlsl", std::ios::binary) << hlsl;
    // Debian's glslang, named by its path: a newer one first on PATH (a Vulkan SDK's, say)
    // would compare against another reference.
    const std::string command = "/usr/bin/glslangValidator -D -V -S frag -e main --target-env vulkan1.1 -o " + base +
                                ".spv " + base + ".hlsl > " + base + ".txt 2>&1";
    module_words result;
    result.compiled = std::system(command.c_str()) == 0;
    result.messages = ReadAll(base + ".txt");
    if (result.compiled)
        result.words = SpirvWords(ReadAll(base + ".spv"));
    for (const char *suffix : {".hlsl", ".spv", ".txt"})
        std::remove((base + suffix).c_str());
    return result;
}

outcome check_program(pixel_renderer &renderer, const shader_program &program) {
    // The reference goes first: a program it refuses gives nothing to compare with, whatever our
    // compiler would say.
    const module_words reference = compile_reference_module(hlsl_text(program));
    if (!reference.compiled)
        return {verdict::reference_refused, reference.messages};
    const module_words ours = compile_effect_module(effect_text(program), "E__PS");
    if (!ours.compiled)
        return {verdict::ours_refused, ours.messages};
    std::string complaints = testing_support::SpirvValidatorComplaints(ours.words.data(), ours.words.size() * 4);
    if (!complaints.empty())
        return {verdict::ours_invalid, complaints};
    complaints = testing_support::SpirvValidatorComplaints(reference.words.data(), reference.words.size() * 4);
    if (!complaints.empty())
        return {verdict::reference_invalid, complaints};

    std::vector<float> our_picture, reference_picture;
    std::string our_refusal, reference_refusal;
    // Each render has a try of its own, so a refusal of our module still lets the reference be
    // drawn and shows whether the driver refuses both.
    try {
        our_picture = renderer.render(ours.words, "E__PS", program.uniform_words);
    } catch (const std::exception &error) {
        our_refusal = error.what();
    }
    try {
        reference_picture = renderer.render(reference.words, "main", program.uniform_words);
    } catch (const std::exception &error) {
        reference_refusal = error.what();
    }
    if (!our_refusal.empty() || !reference_refusal.empty()) {
        if (reference_refusal.empty())
            return {verdict::ours_refused_by_device, our_refusal};
        if (our_refusal.empty())
            return {verdict::reference_refused_by_device, reference_refusal};
        return {verdict::both_refused_by_device, our_refusal};
    }
    const std::string difference = first_difference(our_picture, reference_picture, program, renderer.width());
    if (!difference.empty())
        return {verdict::pictures_differ, difference};
    // The defaults of outcome: agree, with no detail.
    return {};
}

} // namespace differential
