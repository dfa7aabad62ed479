/*
 * Wraps the font bytes built into the program as FontFace values that point at them, with no copy
 * and no file path.
 */
#include "ui/fonts.hpp"

// Generated from the Inter font files at build time.
extern const std::span<const unsigned char> kInterRegularFont;
extern const std::span<const unsigned char> kInterSemiBoldFont;
extern const std::span<const unsigned char> kInterBoldFont;

namespace ui {

namespace {

FontFace Embedded(std::span<const unsigned char> bytes)
{
    FontFace face;
    face.Data = bytes.data();
    // A size other than zero makes the loader take these bytes instead of mapping a file.
    face.DataSize = bytes.size();
    return face;
}

}  // namespace

FontFace InterRegularFace()
{
    return Embedded(kInterRegularFont);
}

FontFace InterSemiBoldFace()
{
    return Embedded(kInterSemiBoldFont);
}

FontFace InterBoldFace()
{
    return Embedded(kInterBoldFont);
}

}  // namespace ui
