/*
 * Computes the size, centred position and inner rectangles of a message box from its text and the
 * work area. The width limit comes first, since wrapping needs it; the wrapped lines then set the
 * window's size, and the parts are placed inside that. Margins and fixed sizes grow with scale,
 * while the line height and text measure are taken as given.
 */
#include "platform/message_box_layout.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace platform {

namespace {

// Sizes in pixels at 96 dots per inch.
constexpr int kMargin = 22;
constexpr int kIconSize = 32;
constexpr int kIconGap = 14;
constexpr int kTextWidth = 380;
constexpr int kNarrowestText = 160;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 28;
constexpr int kFooterPadding = 12;
// Left free of the work area's height for a window manager's title bar and borders.
constexpr int kFrameRoom = 64;

}  // namespace

MessageBoxLayout LayOutMessageBox(std::u32string_view text, const BoxArea& workArea, double scale, int lineHeight,
                                  const TextMeasure& measure)
{
    const auto scaled = [scale](int pixels) { return static_cast<int>(std::lround(pixels * scale)); };
    MessageBoxLayout layout;
    layout.lineHeight = std::max(1, lineHeight);
    const int sides = scaled(kMargin) * 2 + scaled(kIconSize) + scaled(kIconGap);
    // At scale 1 the sides take 90: a work area 1920 wide allows 380, one of 400 allows 300, and
    // one of 200 only 110, where the room beside the icon wins over the narrowest text.
    const int widest = std::min(
        {scaled(kTextWidth), std::max(scaled(kNarrowestText), workArea.width * 3 / 4), workArea.width - sides});
    const int footerHeight = scaled(kFooterPadding) * 2 + scaled(kButtonHeight);
    const int tallestText = workArea.height - scaled(kFrameRoom) - scaled(kMargin) * 2 - footerHeight;
    // With a height of 1080 and lines of 20, 920 pixels remain for 46 lines. One line is kept even
    // when nothing remains; the line height of at least 1 keeps the division valid.
    const int mostLines = std::max(1, tallestText / layout.lineHeight);
    layout.lines = WrapText(text, widest, measure, static_cast<size_t>(mostLines));

    int64_t textWidth = 0;
    for (const std::u32string& line : layout.lines) textWidth = std::max(textWidth, measure(line));
    // A line holds one character however wide; the window ends the line's drawing then.
    textWidth = std::clamp<int64_t>(textWidth, 0, std::max(0, widest));
    const int textHeight = static_cast<int>(layout.lines.size()) * layout.lineHeight;
    const int contentHeight = std::max(scaled(kIconSize), textHeight);
    // Never planned narrower than three buttons: text 100 wide needs 190 but gets 264.
    const int width = std::max(sides + static_cast<int>(textWidth), scaled(kButtonWidth) * 3);
    const int height = scaled(kMargin) * 2 + contentHeight + footerHeight;
    layout.window.width = std::max(1, std::min(width, workArea.width));
    layout.window.height = std::max(1, std::min(height, workArea.height));
    // The work area's origin is added because it need not start at 0.
    layout.window.x = workArea.x + (workArea.width - layout.window.width) / 2;
    layout.window.y = workArea.y + (workArea.height - layout.window.height) / 2;

    layout.sign = {scaled(kMargin), scaled(kMargin), scaled(kIconSize), scaled(kIconSize)};
    layout.textLeft = scaled(kMargin) + scaled(kIconSize) + scaled(kIconGap);
    // Centres text shorter than the icon beside it: one line of 20 starts at 22 + 6 = 28. Taller
    // text starts at the margin.
    layout.textTop = scaled(kMargin) + (contentHeight - textHeight) / 2;
    // From the bottom, so that the button shows however little room there is.
    layout.footerTop = layout.window.height - footerHeight;
    layout.button = {layout.window.width - scaled(kMargin) - scaled(kButtonWidth),
                     layout.footerTop + scaled(kFooterPadding), scaled(kButtonWidth), scaled(kButtonHeight)};
    return layout;
}

}  // namespace platform
