#include "platform/text_wrap.hpp"

#include <algorithm>

#include "platform/wide_text.hpp"

namespace platform {

namespace {

// The largest length from the least up to the size that fits, the least when none longer does.
// Widths grow with the length, so it is found by doubling and then halving: a line of
// characters without width may hold a word of any length, and measuring every start of it in
// turn would take as long as the square of its length.
template <typename Fits>
size_t LongestFitting(size_t least, size_t size, Fits fits)
{
    size_t fitting = least, over = size + 1;  // over does not fit, or lies past the end
    for (size_t step = 1; fitting + step < over; step *= 2) {
        if (!fits(fitting + step)) {
            over = fitting + step;
            break;
        }
        fitting += step;
    }
    while (over - fitting > 1) {
        const size_t middle = fitting + (over - fitting) / 2;
        (fits(middle) ? fitting : over) = middle;
    }
    return fitting;
}

class Wrapper {
public:
    Wrapper(int width, const TextMeasure& measure, size_t most) : width_(width), measure_(measure), most_(most) {}

    bool Full() const { return lines_.size() > most_; }

    void Paragraph(std::u32string_view paragraph)
    {
        std::u32string line;
        size_t start = 0;
        while (start <= paragraph.size() && !Full()) {
            size_t end = paragraph.find(U' ', start);
            if (end == std::u32string_view::npos) end = paragraph.size();
            std::u32string_view word = paragraph.substr(start, end - start);
            start = end + 1;
            if (word.empty()) continue;
            std::u32string joined = line.empty() ? std::u32string(word) : line + U' ' + std::u32string(word);
            if (Fits(joined)) {
                line = std::move(joined);
                continue;
            }
            if (!line.empty()) lines_.push_back(std::move(line));
            line = BreakWord(word);
        }
        if (!Full()) lines_.push_back(std::move(line));
    }

    std::vector<std::u32string> Lines()
    {
        if (!Full()) return std::move(lines_);
        lines_.resize(most_);
        if (!lines_.empty()) EndWithEllipsis(lines_.back());
        return std::move(lines_);
    }

private:
    bool Fits(std::u32string_view text) const { return measure_(text) <= width_; }

    // Puts the lines that a word too wide for a line fills, and gives back its rest, which fits.
    std::u32string BreakWord(std::u32string_view word)
    {
        while (!Full()) {
            const size_t fits =
                LongestFitting(1, word.size(), [&](size_t length) { return Fits(word.substr(0, length)); });
            if (fits == word.size()) break;
            // After the last slash that fits, so that a long path breaks between folders.
            const size_t slash = word.substr(0, fits).find_last_of(U'/');
            const size_t cut = slash != std::u32string_view::npos && slash > 0 && slash + 1 < fits ? slash + 1 : fits;
            lines_.emplace_back(word.substr(0, cut));
            word.remove_prefix(cut);
        }
        return std::u32string(word);
    }

    void EndWithEllipsis(std::u32string& line) const
    {
        const std::u32string_view whole = line;
        size_t kept = LongestFitting(
            0, whole.size(), [&](size_t length) { return Fits(std::u32string(whole.substr(0, length)) + kEllipsis); });
        while (kept > 0 && whole[kept - 1] == U' ') --kept;
        line.resize(kept);
        line += kEllipsis;
    }

    int width_;
    const TextMeasure& measure_;
    size_t most_;
    std::vector<std::u32string> lines_;
};

}  // namespace

std::vector<std::u32string> WrapText(std::u32string_view text, int width, const TextMeasure& measure, size_t most)
{
    Wrapper wrapper(width, measure, most);
    size_t start = 0;
    while (!wrapper.Full()) {
        const size_t end = text.find(U'\n', start);
        wrapper.Paragraph(text.substr(start, end == std::u32string_view::npos ? end : end - start));
        if (end == std::u32string_view::npos) break;
        start = end + 1;
    }
    return wrapper.Lines();
}

std::u32string CodePointsOf(std::string_view text)
{
    // wchar_t holds a whole code point on this system.
    const std::wstring wide = WideFromUtf8(text);
    return std::u32string(wide.begin(), wide.end());
}

}  // namespace platform
