#pragma once

// Where the error message box puts its parts: sizes at 96 dots per inch times the desktop's
// scale, and the sentence wrapped to lines and cut to what the screen's height shows. Standard
// error and the log keep the whole sentence; the box shows its start.

#include <string>
#include <string_view>
#include <vector>

#include "platform/text_wrap.hpp"

namespace platform {

struct BoxArea {
    int x = 0, y = 0, width = 0, height = 0;
    bool Contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};

struct MessageBoxLayout {
    // The lines drawn; the last ends in an ellipsis when the sentence goes on past it.
    std::vector<std::u32string> lines;
    int lineHeight = 0;
    BoxArea window;  // on the screen; the rest in the window
    BoxArea sign;
    int textLeft = 0, textTop = 0;
    int footerTop = 0;  // the footer, which holds the button, reaches from here to the bottom
    BoxArea button;
};

// The box on the work area (the part of the monitor that the desktop's panels leave free),
// whole within it, for a face that measures text so and whose lines are that high.
MessageBoxLayout LayOutMessageBox(std::u32string_view text, const BoxArea& workArea, double scale, int lineHeight,
                                  const TextMeasure& measure);

}  // namespace platform
