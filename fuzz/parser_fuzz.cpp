// fuzz-links: corvanta_compiler_frontend
// Soups of effect-language tokens, preprocessed and parsed into a recording generator. Besides
// not crashing, a parse must keep its promises: the binding step runs once, last, exactly
// when the parse succeeds; a failed parse has reported an error; no function stays open.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "../tests/compiler/frontend/recording_codegen.hpp"
#include "compiler/frontend/parser.hpp"
#include "compiler/frontend/preprocessor.hpp"

namespace {

// Words and punctuation of the language, with a few names that the soup declares and uses.
// Packed in rows; the formatter would give each word a line of its own.
// clang-format off
const char* const vocabulary[] = {
    "float", "float2", "float4", "float4x4", "int", "uint2", "bool", "void", "string", "vector", "matrix",
    "texture2D", "texture3D", "sampler2D", "storage2D", "struct", "technique", "pass", "namespace",
    "uniform", "static", "const", "in", "out", "inout", "groupshared", "precise", "nointerpolation",
    "if", "else", "for", "while", "do", "switch", "case", "default", "break", "continue", "return",
    "discard", "{", "}", "(", ")", "[", "]", "<", ">", ";", ",", "=", ":", "::", ".", "+", "-", "*",
    "/", "%", "&", "|", "^", "&&", "||", "?", "!", "~", "++", "--", "+=", "<<", ">=", "==",
    "0", "1", "3", "2.5", "4u", "true", "\"vertex\"", "\"pixel\"", "\"compute\"", "\"text\"",
    "a", "b", "f", "g", "S", "T", "x", "y", "xyz", "tex", "smp", "tex2D", "lerp", "atomicAdd",
    "Texture", "Width", "Format", "RGBA16F", "MinFilter", "MipLevel", "VertexShader", "PixelShader",
    "ComputeShader", "RenderTarget", "RenderTarget1", "DispatchSizeX", "DispatchSizeY", "SrcBlend",
    "BlendEnable2", "SRCALPHA", "shader", "numthreads", "unroll", "flatten", "_Pragma",
    "SV_Position", "SV_Target", "TEXCOORD", "\n#define M(p) p + 1\n", "M", "\n#if 1\n", "\n#endif\n",
    "\n#pragma hint\n", "\n",
};
// clang-format on

constexpr size_t vocabulary_size = sizeof(vocabulary) / sizeof(vocabulary[0]);

std::string token_soup(const uint8_t* data, size_t size)
{
    std::string text;
    for (size_t i = 0; i < size; ++i) {
        text += vocabulary[data[i] % vocabulary_size];
        text += ' ';
    }
    return text;
}

bool reports_an_error(const std::string& messages)
{
    return messages.find(": error") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Longer inputs mostly exercise the preprocessor again; keep the smoke run short.
    constexpr size_t max_size = 1024;
    if (size == 0) return 0;
    if (size > max_size) size = max_size;
    // The first byte picks between a soup of tokens and the raw bytes as text.
    std::string text = data[0] % 4 == 0 ? std::string(reinterpret_cast<const char*>(data) + 1, size - 1)
                                        : token_soup(data + 1, size - 1);
    fxlang::fx_preprocessor preprocessor;
    preprocessor.process_text(text + "\n", L"soup.fx");

    fxlang_test::recording_codegen generator;
    fxlang::fx_parser parser;
    const bool ok = parser.parse_effect(preprocessor.output, &generator);

    const auto bindings = generator.calls_of("assign_bindings");
    const bool bound_last = !generator.calls.empty() && generator.calls.back() == "assign_bindings";
    if (bindings.size() != (ok ? 1u : 0u) || (ok && !bound_last)) std::abort();
    if (!ok && !reports_an_error(parser.messages)) std::abort();
    if (generator.current_function != nullptr || parser.lexer != nullptr) std::abort();
    if (!parser.messages.empty() && parser.messages.back() != '\n') std::abort();
    return 0;
}
