// bench-links: corvanta_compiler_frontend
// Preprocessor and lexer throughput on a generated effect-like text: macros with
// arguments, conditional groups and plain declarations.
#include <chrono>
#include <cstdio>
#include <string>

#include "compiler/frontend/lexer.hpp"
#include "compiler/frontend/preprocessor.hpp"

namespace {

// Every block's condition holds, as QUALITY falls back to 3 and SCALE is defined. The function is
// therefore kept and the #else line dropped, so the preprocessor both expands and skips text in
// each block.
std::string generated_source(int blocks)
{
    std::string text =
        "#define SCALE 2.0\n#define MIX(a, b, t) lerp(a, b, saturate(t))\n"
        "#define STR(x) #x\n#define CAT(a, b) a ## b\n#ifndef QUALITY\n#define QUALITY 3\n#endif\n";
    for (int i = 0; i < blocks; ++i) {
        const std::string n = std::to_string(i);
        text += "// block " + n + "\n#if QUALITY > 2 && defined(SCALE)\n";
        // Token pasting gives each function a name of its own: block 7 becomes Pass7.
        text += "float3 CAT(Pass, " + n + ")(float4 pos : SV_Position, float2 uv : TEXCOORD) : SV_Target\n{\n";
        text += "    float3 color = tex2D(BackBuffer, uv).rgb * SCALE;\n";
        // For block 7 this expands to lerp(color, float3(0.5, 0.5, 0.5), saturate(7 / 100.0)). The
        // commas inside float3 must not split the macro's arguments, and the STR in the comment
        // must not be expanded.
        text += "    return MIX(color, float3(0.5, 0.5, 0.5), " + n + " / 100.0); /* STR(x) */\n}\n";
        text += "#else\nfloat unused" + n + ";\n#endif\n";
    }
    return text;
}

}  // namespace

int main()
{
    // Built before the clock starts, so generating the text is not timed.
    const std::string source = generated_source(20000);
    const auto start = std::chrono::steady_clock::now();
    fxlang::fx_preprocessor preprocessor;
    preprocessor.process_text(source, L"bench.fx");
    const auto preprocessed = std::chrono::steady_clock::now();
    // Lexes the expanded output, not the source, so the token rate cannot be set against the
    // source's MiB.
    fxlang::fx_lexer lexer(preprocessor.output, fxlang::source_position{});
    size_t tokens = 0;
    while (lexer.next_token().kind != fxlang::token_kind::end_of_file) ++tokens;
    const auto lexed = std::chrono::steady_clock::now();

    const double megabytes = static_cast<double>(source.size()) / (1024.0 * 1024.0);
    const double preprocess_seconds = std::chrono::duration<double>(preprocessed - start).count();
    const double lex_seconds = std::chrono::duration<double>(lexed - preprocessed).count();
    std::printf("preprocess: %.2f MiB in %.3f s (%.1f MiB/s), %zu message bytes\n", megabytes, preprocess_seconds,
                megabytes / preprocess_seconds, preprocessor.messages.size());
    std::printf("lex output: %zu tokens in %.3f s (%.1f Mtokens/s)\n", tokens, lex_seconds,
                static_cast<double>(tokens) / lex_seconds / 1e6);
    return 0;
}
