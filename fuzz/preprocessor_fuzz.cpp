// fuzz-links: corvanta_compiler_frontend
// Feeds the preprocessor either the raw bytes or a soup of language tokens chosen by the
// bytes, then lexes its output as the parser would. Nothing may crash or trip a sanitizer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "compiler/frontend/lexer.hpp"
#include "compiler/frontend/preprocessor.hpp"
#include "compiler/frontend/token.hpp"

namespace {

// Packed in rows; the formatter would give each fragment a line of its own.
// clang-format off
constexpr const char* soup_fragments[] = {
    " ",          "  ",          "\n",          "\t",           "\\\n",        "\r\n",
    "(",          ")",           ",",           "#",            "##",          "...",
    "\"s\"",      "\"a\\\"b\"",  "\"open",      "'",            "`",           "\xFD",
    "\xFF",       "0",           "1",           "-1",           "0x7fffffff",  "2147483648",
    "017",        "1.5",         "1e5",         "4294967295u",  "/*",          "*/",
    "//",         "defined",     "exists",      "__VA_ARGS__",  "__LINE__",    "__FILE__",
    "__FILE_NAME__", "__FILE_STEM_HASH__", "A",  "B",            "F",           "x",
    "\n#define A ", "\n#define F(x) ", "\n#define G(x, ...) ", "\n#undef ",  "\n#if ",
    "\n#line 5 \"other.fx\"", "\n#include \"missing.fxh\"", "\n#include A", "\n#pragma once",
    "\n#error \"e\"", "\n#warning \"w\"", "\n#elif ", "\n#else", "\n#endif", "\n# foo",
};
// clang-format on

// Every spelling the language knows, then the fragments above, in a fixed order.
std::vector<std::string> build_vocabulary()
{
    std::vector<std::string> words;
    for (const auto& entry : fxlang::keyword_kinds) words.push_back(entry.first);
    for (const auto& entry : fxlang::directive_kinds) words.push_back("\n#" + entry.first + " ");
    for (const auto& entry : fxlang::token_kind_names)
        if (static_cast<uint32_t>(entry.first) < 279 && entry.first != fxlang::token_kind::end_of_file)
            words.push_back(entry.second);
    std::sort(words.begin(), words.end());
    words.insert(words.end(), std::begin(soup_fragments), std::end(soup_fragments));
    return words;
}

std::string token_soup(const uint8_t* data, size_t size)
{
    static const std::vector<std::string> vocabulary = build_vocabulary();
    std::string text;
    for (size_t i = 0; i + 1 < size; i += 2) {
        const size_t index = (static_cast<size_t>(data[i]) << 8 | data[i + 1]) % vocabulary.size();
        text += vocabulary[index];
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    std::string text = data[0] % 2 == 0 ? std::string(reinterpret_cast<const char*>(data + 1), size - 1)
                                        : token_soup(data + 1, size - 1);
    text += '\n';

    fxlang::fx_preprocessor preprocessor;
    fxlang::fx_macro predefined;
    predefined.replacement = "1";
    predefined.predefined = true;
    preprocessor.define_macro("PREDEFINED", predefined);
    preprocessor.process_text("#define COMPAT 1\n", L"");
    preprocessor.process_text(std::move(text), L"fuzz.fx");
    preprocessor.list_used_macros();
    preprocessor.list_included_files();

    fxlang::fx_lexer lexer(preprocessor.output, fxlang::source_position{});
    while (lexer.next_token().kind != fxlang::token_kind::end_of_file) {}
    return 0;
}
