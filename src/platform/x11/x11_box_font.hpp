#pragma once

// The faces that draw the error message box's text: the desktop's sans-serif face through Xft,
// and faces that fontconfig picks for characters it lacks; where no font file is to be had at
// all, the X server's own "fixed", which shows ASCII only.

#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace platform::x11 {

class BoxFont {
public:
    BoxFont(Display* display, double pixels);
    ~BoxFont();
    BoxFont(const BoxFont&) = delete;
    BoxFont& operator=(const BoxFont&) = delete;

    int LineHeight() const;
    // The baseline of a line whose top is at the height, the glyphs centred in the line.
    int Baseline(int top) const;

    int64_t Width(std::u32string_view text);
    // Draws the text from the left, as far as the right edge.
    void Draw(XftDraw* draw, const XftColor& colour, GC gc, int left, int right, int baseline,
              std::u32string_view text);

private:
    XftFont* OpenFace(const char32_t* character);
    XftFont* FaceFor(char32_t character);
    // Calls the visit with each piece of the text that one face draws, no longer than X's
    // 16-bit widths and request sizes allow, and returns the sum of their widths.
    template <typename Visit>
    int64_t ForEachPiece(std::u32string_view text, Visit visit);
    int PieceWidth(XftFont* face, std::u32string_view piece) const;
    int Ascent() const;
    int Descent() const;

    Display* display_;
    double pixels_;
    std::vector<XftFont*> faces_;
    std::set<char32_t> missing_;
    XFontStruct* core_ = nullptr;
};

}  // namespace platform::x11
