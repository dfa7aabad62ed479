#pragma once

typedef struct _XDisplay Display;

namespace platform::x11 {

// The pixel value of a 0xRRGGBB colour in the screen's default colormap, whatever its visual;
// black or white, whichever is nearer, when the colormap is full.
unsigned long PixelOfColour(Display* display, unsigned long rgb);

}  // namespace platform::x11
