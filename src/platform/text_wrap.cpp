#include "platform/text_wrap.hpp"

#include "platform/wide_text.hpp"

namespace platform {

namespace {

// The longest start of the word that fits (one character at least), cut after its last slash
// when one lies inside that start.
size_t FittingCut(std::u32string_view word, int width, const TextMeasure& measure)
{
    size_t fits = 1;
    while (fits < word.size() && measure(word.substr(0, fits + 1)) <= width) ++fits;
    const size_t slash = word.substr(0, fits).find_last_of(U'/');
    return slash != std::u32string_view::npos && slash > 0 && slash + 1 < fits ? slash + 1 : fits;
}

void WrapParagraph(std::u32string_view paragraph, int width, const TextMeasure& measure,
                   std::vector<std::u32string>& lines)
{
    std::u32string line;
    size_t start = 0;
    while (start <= paragraph.size()) {
        size_t end = paragraph.find(U' ', start);
        if (end == std::u32string_view::npos) end = paragraph.size();
        std::u32string_view word = paragraph.substr(start, end - start);
        start = end + 1;
        if (word.empty()) continue;
        const std::u32string joined = line.empty() ? std::u32string(word) : line + U' ' + std::u32string(word);
        if (measure(joined) <= width) {
            line = joined;
            continue;
        }
        if (!line.empty()) lines.push_back(std::move(line));
        line.clear();
        while (measure(word) > width) {
            const size_t cut = FittingCut(word, width, measure);
            lines.emplace_back(word.substr(0, cut));
            word.remove_prefix(cut);
        }
        line = word;
    }
    lines.push_back(std::move(line));
}

}  // namespace

std::vector<std::u32string> WrapText(std::u32string_view text, int width, const TextMeasure& measure)
{
    std::vector<std::u32string> lines;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(U'\n', start);
        WrapParagraph(text.substr(start, end == std::u32string_view::npos ? std::u32string_view::npos : end - start),
                      width, measure, lines);
        if (end == std::u32string_view::npos) break;
        start = end + 1;
    }
    return lines;
}

std::u32string CodePointsOf(std::string_view text)
{
    // wchar_t holds a whole code point on this system.
    const std::wstring wide = WideFromUtf8(text);
    return std::u32string(wide.begin(), wide.end());
}

}  // namespace platform
