/*
 * Measures, breaks and draws UTF-8 text through ImGui's font stack. The helpers in the anonymous
 * namespace work in whatever font is current, so their callers push the font first and pop it on
 * each way out. Measuring, listing and drawing wrapped text share BreakLines, which keeps a height
 * measured beforehand equal to the height drawn; names are split by the separate rules of
 * WrapWords. Backing goes into the draw list before the glyphs, because later entries cover
 * earlier ones.
 */
#include "ui/text.hpp"

#include "ui/fonts.hpp"
#include "ui/ink_backing.hpp"
#include "ui/palette.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cctype>
#include <cfloat>

namespace ui {

namespace {

constexpr const char* Ellipsis = "...";

// Bytes after the first of a multi-byte UTF-8 character have the form 10xxxxxx: in "é" (C3 A9)
// only A9 matches.
bool IsContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Unlike std::isalnum this ignores the locale and accepts bytes of 0x80 and above, which are
// negative where char is signed.
bool IsAsciiLetterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

ImVec2 CurrentTextSize(std::string_view text)
{
    return ImGui::CalcTextSize(text.data(), text.data() + text.size());
}

void AddText(ImDrawList* drawList, ImVec2 position, ImU32 colour, std::string_view text)
{
    // An empty line may have no characters behind it, which ImGui would take for a C string.
    if (text.empty()) return;
    drawList->AddText(ImGui::GetFont(), ImGui::GetFontSize(), position, colour, text.data(), text.data() + text.size());
}

// Where the glyphs of a text placed there, of that size, in the current font lie: from the top of
// the tallest to the foot of the deepest, which a line's box holds with room to spare.
ImRect InkBox(ImVec2 position, ImVec2 size, std::string_view text)
{
    const ImFont* font = ImGui::GetFont();
    // Glyph boxes are stored at the font's own size: one of 32 drawn at 16 gives a scale of 0.5.
    const float scale = ImGui::GetFontSize() / font->FontSize;
    float top = FLT_MAX;
    float bottom = -FLT_MAX;
    for (const char *at = text.data(), *end = text.data() + text.size(); at < end;) {
        unsigned int c = 0;
        at += ImTextCharFromUtf8(&c, at, end);
        const ImFontGlyph* glyph = font->FindGlyph(static_cast<ImWchar>(c));
        if (glyph == nullptr || !glyph->Visible) continue;
        top = std::min(top, glyph->Y0 * scale);
        bottom = std::max(bottom, glyph->Y1 * scale);
    }
    if (top > bottom) return ImRect(position, position);
    // Distance from the top of the first line to the top of the last: three lines of 20 give 60 -
    // 20 = 40. Extremes are taken over all glyphs regardless of their line, so the box may be a
    // little larger than the ink.
    const float lastLine = size.y - ImGui::GetFontSize();
    return ImRect(position.x, position.y + top, position.x + size.x, position.y + lastLine + bottom);
}

// Once per text item, a line or a wrapped block in the current font, wider than its ink by a
// little so that the plate's edge never runs through a letter.
void BackText(ImDrawList* drawList, ImVec2 position, ImVec2 size, ImU32 colour, std::string_view text)
{
    if (size.x <= 0 || PlateColor(colour) == 0) return;
    const float pad = 0.3f * ImGui::GetFontSize();
    const float rise = 0.25f * ImGui::GetFontSize();
    BackInk(drawList, ImVec2(position.x - pad, position.y - rise),
            ImVec2(position.x + size.x + pad, position.y + size.y + rise), colour, pad, InkBox(position, size, text));
}

float LineWidth(std::string_view text, size_t begin, size_t end)
{
    return CurrentTextSize(text.substr(begin, end - begin)).x;
}

// ImGui's own wrapping cuts a word that does not fit, and breaks after dots and commas inside
// one, which splits addresses and host names. Here lines break only at spaces; a word wider
// than a whole line breaks after one of its slashes, so an address keeps its names whole.
std::vector<std::string_view> BreakLines(std::string_view text, float maxWidth)
{
    // The views point into the caller's text and are valid only as long as it is.
    std::vector<std::string_view> lines;
    size_t paragraph = 0;
    // With <= an empty text still gives one empty line, and so does the end of a text that closes
    // with a line break. Stepping past the final paragraph's end makes the start size + 1 and ends
    // the loop.
    while (paragraph <= text.size()) {
        size_t paragraphEnd = text.find('\n', paragraph);
        if (paragraphEnd == std::string_view::npos) paragraphEnd = text.size();
        size_t lineStart = std::string_view::npos;
        size_t lineEnd = paragraph;
        size_t at = paragraph;
        while (at < paragraphEnd) {
            const size_t wordStart = text.find_first_not_of(' ', at);
            if (wordStart == std::string_view::npos || wordStart >= paragraphEnd) break;
            // The next space may lie in a later paragraph or not exist (npos, the largest value);
            // the minimum handles both.
            size_t wordEnd = std::min(text.find(' ', wordStart), paragraphEnd);
            if (lineStart != std::string_view::npos && LineWidth(text, lineStart, wordEnd) > maxWidth) {
                lines.push_back(text.substr(lineStart, lineEnd - lineStart));
                lineStart = std::string_view::npos;
            }
            if (lineStart == std::string_view::npos) lineStart = wordStart;
            lineEnd = wordEnd;
            // True only while the line starts inside this word, so slashes are used only for a
            // word that has a line to itself.
            while (lineStart >= wordStart && LineWidth(text, lineStart, lineEnd) > maxWidth) {
                // The last slash that fits, else the first one, so what overflows is short.
                size_t cut = lineStart;
                // For "docs/images/logo.png" with room for "docs/images/", the cut lands first
                // after "docs/", then moves on because the longer piece fits. Double slashes are
                // passed over, and so is a slash that ends the word, as nothing would follow it.
                for (size_t slash = lineStart + 1; slash + 1 < lineEnd; ++slash) {
                    const bool pathSlash = text[slash] == '/' && text[slash + 1] != '/' && text[slash - 1] != '/';
                    if (pathSlash && (cut == lineStart || LineWidth(text, lineStart, slash + 1) <= maxWidth))
                        cut = slash + 1;
                }
                // Without a usable slash the word stays whole and overflows. Otherwise the cut
                // lies beyond lineStart, so each round shortens the rest and the loop ends.
                if (cut == lineStart) break;
                lines.push_back(text.substr(lineStart, cut - lineStart));
                lineStart = cut;
            }
            at = wordEnd;
        }
        lines.push_back(lineStart == std::string_view::npos ? std::string_view()
                                                            : text.substr(lineStart, lineEnd - lineStart));
        paragraph = paragraphEnd + 1;
    }
    return lines;
}

}  // namespace

ImVec2 MeasureText(std::string_view text, float size, bool bold, float wrapWidth)
{
    PushFont(size, bold);
    ImVec2 measured = CurrentTextSize(text);
    // Zero counts as a wrap width and gives each word or path piece its own line; only a negative
    // value turns wrapping off.
    if (wrapWidth >= 0) {
        const std::vector<std::string_view> lines = BreakLines(text, wrapWidth);
        measured = ImVec2(0, ImGui::GetFontSize() * static_cast<float>(lines.size()));
        for (std::string_view line : lines) measured.x = std::max(measured.x, CurrentTextSize(line).x);
    }
    PopFont();
    return measured;
}

std::vector<std::string> WrappedLines(std::string_view text, float size, bool bold, float maxWidth)
{
    PushFont(size, bold);
    const std::vector<std::string_view> pieces = BreakLines(text, maxWidth);
    PopFont();
    // Copies the pieces, so the result may outlive the text passed in.
    return std::vector<std::string>(pieces.begin(), pieces.end());
}

std::string VisibleLabel(std::string_view label)
{
    if (label.size() < 2) return std::string(label);
    return std::string(label.substr(0, label.find("##")));
}

bool DrawTextFit(ImDrawList* drawList, float x0, float x1, float y, std::string_view text, ImU32 colour, float size,
                 bool bold, bool centred)
{
    PushFont(size, bold);
    const ImVec2 whole = CurrentTextSize(text);
    const float room = x1 - x0;
    const float top = y - whole.y / 2;
    // The half pixel keeps rounding from cutting a text given just its measured width: 100 in a
    // room of 99.6 is drawn whole.
    if (whole.x <= room + 0.5f) {
        const ImVec2 position(centred ? x0 + (room - whole.x) / 2 : x0, top);
        BackText(drawList, position, whole, colour, text);
        AddText(drawList, position, colour, text);
        PopFont();
        return true;
    }
    const float ellipsis = CurrentTextSize(Ellipsis).x;
    size_t kept = 0;
    // Grows the prefix one whole character at a time, skipping ends that would split a UTF-8
    // sequence, until it and the dots no longer fit. If not even one character fits, kept stays 0
    // and the dots are drawn alone, even past x1.
    for (size_t end = 1; end <= text.size(); ++end) {
        if (end < text.size() && IsContinuation(text[end])) continue;
        if (CurrentTextSize(text.substr(0, end)).x + ellipsis > room) break;
        kept = end;
    }
    const std::string cut = std::string(text.substr(0, kept)) + Ellipsis;
    BackText(drawList, ImVec2(x0, top), CurrentTextSize(cut), colour, cut);
    AddText(drawList, ImVec2(x0, top), colour, cut);
    PopFont();
    return false;
}

float DrawWrappedText(ImDrawList* drawList, ImVec2 position, float rightEdge, std::string_view text, ImU32 colour,
                      float size, bool bold)
{
    PushFont(size, bold);
    const float line = ImGui::GetFontSize();
    const std::vector<std::string_view> lines = BreakLines(text, rightEdge - position.x);
    float widest = 0;
    for (std::string_view piece : lines) widest = std::max(widest, CurrentTextSize(piece).x);
    // One plate for the whole block, as wide as its widest line; a call per line would make
    // neighbouring plates overlap, since each reaches beyond its text.
    BackText(drawList, position, ImVec2(widest, line * static_cast<float>(lines.size())), colour, text);
    float y = position.y;
    for (std::string_view piece : lines) {
        AddText(drawList, ImVec2(position.x, y), colour, piece);
        y += line;
    }
    PopFont();
    return y - position.y;
}

void WrappedTextItem(std::string_view text, ImU32 colour, float size, bool bold, float rightEdge)
{
    const ImVec2 position = ImGui::GetCursorScreenPos();
    const float height = DrawWrappedText(ImGui::GetWindowDrawList(), position, rightEdge, text, colour, size, bold);
    // Reserves the full width up to the right edge, not just the text's, and never a negative one
    // when the cursor is already past it.
    ImGui::Dummy(ImVec2(std::max(0.0f, rightEdge - position.x), height));
}

std::vector<std::string> WrapWords(std::string_view text, float size, bool bold, float maxWidth)
{
    std::vector<std::string> tokens;
    std::string token;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        token += c;
        const bool last = i + 1 == text.size();
        const bool breakAfter = c == ' ' || c == '-' || c == '_';
        // "DeepBlue_sea" becomes "Deep", "Blue_" and "sea". The separator stays at the end of its
        // token, so joining tokens needs nothing between them.
        const bool caseBreak = !last && c >= 'a' && c <= 'z' && text[i + 1] >= 'A' && text[i + 1] <= 'Z';
        if (last || breakAfter || caseBreak) {
            tokens.push_back(token);
            token.clear();
        }
    }

    PushFont(size, bold);
    std::vector<std::string> lines;
    std::string line;
    for (const std::string& t : tokens) {
        const std::string trimmed = TrimSpaces(line);
        const std::string candidate = TrimSpaces(line + t);
        // Widths are compared without outer spaces, so a trailing space cannot force a break. An
        // empty line takes its token whatever the width, which keeps an overlong word whole and
        // avoids empty lines.
        if (!trimmed.empty() && CurrentTextSize(candidate).x > maxWidth) {
            lines.push_back(trimmed);
            line = t;
        } else {
            line += t;
        }
    }
    const std::string trimmed = TrimSpaces(line);
    if (!trimmed.empty()) lines.push_back(trimmed);
    PopFont();
    return lines;
}

std::string TrimSpaces(std::string_view text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

std::string Monogram(std::string_view name)
{
    size_t at = 0;
    while (at < name.size() && static_cast<unsigned char>(name[at]) < 0x80 && !IsAsciiLetterOrDigit(name[at])) ++at;
    if (at == name.size()) return "?";
    size_t end = at + 1;
    while (end < name.size() && IsContinuation(name[end])) ++end;
    // More than one byte means a non-ASCII character, returned alone and unchanged because toupper
    // here handles single bytes.
    if (end > at + 1) return std::string(name.substr(at, end - at));

    std::string letters(1, static_cast<char>(std::toupper(static_cast<unsigned char>(name[at]))));
    for (size_t i = at + 1; i < name.size(); ++i) {
        const char c = name[i];
        // Stops before a multi-byte character, whose first byte alone would be invalid UTF-8:
        // "Pök" gives "P", while "7 days" skips the space and gives "7d".
        if (static_cast<unsigned char>(c) >= 0x80) break;
        if (!IsAsciiLetterOrDigit(c)) continue;
        letters += c;
        break;
    }
    return letters;
}

float PillWidth(std::string_view text)
{
    const float s = Scale;
    // At a Scale of 1 a text 10 wide gets the minimum of 38.4, and one 30 wide gets 52.4, that is
    // 11.2 on either side.
    return std::max(38.4f * s, MeasureText(text, BodySize, true).x + 22.4f * s);
}

void DrawPill(ImDrawList* drawList, ImVec2 position, float height, std::string_view text, ImU32 fill, ImU32 textColour)
{
    const float width = PillWidth(text);
    drawList->AddRectFilled(position, ImVec2(position.x + width, position.y + height), fill, 9.6f * Scale);
    // The width comes from the same text, size and weight plus a margin, so the label fits and is
    // centred, not cut.
    DrawTextFit(drawList, position.x, position.x + width, position.y + height / 2, text, textColour, BodySize, true,
                true);
}

}  // namespace ui
