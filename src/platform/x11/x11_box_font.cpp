/*
 * Measures and draws text with several faces by cutting it into pieces that one face can draw.
 * Width and Draw both go through ForEachPiece, which asks FaceFor for each character's face and
 * PieceWidth for the advance, so measured and drawn positions agree. Faces are opened when a
 * character first needs them and kept until the destructor. A null face stands for the core X
 * font, which is used only when no Xft face could be opened at the start.
 */
#include "platform/x11/x11_box_font.hpp"

#include <algorithm>
#include <cmath>

namespace platform::x11 {

namespace {

// A face for characters that the desktop's face lacks is looked for this many times at most.
constexpr size_t kMostFaces = 8;
// X gives a piece's width in 16 bits: this many characters stay far below 32,767 pixels even
// for the widest glyphs at the largest scale.
constexpr size_t kPieceLength = 32;

// One byte for each character, so a piece keeps its length: "é" becomes a single question mark.
std::string Ascii(std::u32string_view text)
{
    std::string bytes;
    for (char32_t c : text) bytes += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    return bytes;
}

}  // namespace

BoxFont::BoxFont(Display* display, double pixels) : display_(display), pixels_(pixels)
{
    if (XftFont* face = OpenFace(nullptr)) faces_.push_back(face);
    // This may fail too; core_ then stays null, and text has no width and is not drawn.
    if (faces_.empty()) core_ = XLoadQueryFont(display, "fixed");
}

BoxFont::~BoxFont()
{
    // The faces are closed through the display, so the connection must still be open when this
    // object goes.
    for (XftFont* face : faces_) XftFontClose(display_, face);
    if (core_ != nullptr) XFreeFont(display_, core_);
}

int BoxFont::LineHeight() const
{
    return std::max(Ascent() + Descent(), static_cast<int>(std::lround(pixels_ * 1.4)));
}

int BoxFont::Baseline(int top) const
{
    // With ascent 15, descent 4 and a size of 16 pixels, the line is 22 high (22.4 rounded); the
    // spare 3 pixels put 1 above the glyphs, so the baseline is top + 16.
    return top + (LineHeight() - Ascent() - Descent()) / 2 + Ascent();
}

int64_t BoxFont::Width(std::u32string_view text)
{
    return ForEachPiece(text, [](XftFont*, std::u32string_view, int) { return true; });
}

void BoxFont::Draw(XftDraw* draw, const XftColor& colour, GC gc, int left, int right, int baseline,
                   std::u32string_view text)
{
    int64_t x = left;
    ForEachPiece(text, [&](XftFont* face, std::u32string_view piece, int width) {
        // Ends the walk, so text beyond the edge is not even measured. It also keeps x below an
        // int before it is narrowed.
        if (x >= right) return false;
        if (face != nullptr) {
            XftDrawString32(draw, &colour, face, static_cast<int>(x), baseline,
                            reinterpret_cast<const FcChar32*>(piece.data()), static_cast<int>(piece.size()));
        } else if (core_ != nullptr) {
            const std::string bytes = Ascii(piece);
            XSetFont(display_, gc, core_->fid);
            XSetForeground(display_, gc, colour.pixel);
            XDrawString(display_, XftDrawDrawable(draw), gc, static_cast<int>(x), baseline, bytes.data(),
                        static_cast<int>(bytes.size()));
        }
        x += width;
        return true;
    });
}

// The sans-serif face at the size; with a character, one that has it.
XftFont* BoxFont::OpenFace(const char32_t* character)
{
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixels_);
    if (character != nullptr) {
        FcCharSet* characters = FcCharSetCreate();
        FcCharSetAddChar(characters, *character);
        FcPatternAddCharSet(pattern, FC_CHARSET, characters);
        // The pattern holds its own reference to the set.
        FcCharSetDestroy(characters);
    }
    FcResult result = FcResultNoMatch;
    FcPattern* match = XftFontMatch(display_, DefaultScreen(display_), pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr) return nullptr;
    XftFont* face = XftFontOpenPattern(display_, match);  // owns the match from here
    // Only a successful open takes over the match; after a failure it has to be freed here.
    if (face == nullptr) FcPatternDestroy(match);
    return face;
}

XftFont* BoxFont::FaceFor(char32_t character)
{
    if (faces_.empty()) return nullptr;
    // Faces are tried in the order they were opened, so the first one, the desktop's, wins
    // wherever it has the character.
    for (XftFont* face : faces_)
        if (XftCharExists(display_, face, character)) return face;
    if (missing_.count(character) == 0 && faces_.size() < kMostFaces) {
        XftFont* face = OpenFace(&character);
        // Fontconfig returns the nearest match it has, which may still lack the character.
        if (face != nullptr && XftCharExists(display_, face, character)) {
            faces_.push_back(face);
            return face;
        }
        if (face != nullptr) XftFontClose(display_, face);
    }
    // Remembered so that the costly font search is not repeated at every measuring and drawing;
    // the first face then shows its mark for a missing glyph.
    missing_.insert(character);
    return faces_[0];
}

// A piece ends where the face changes or at kPieceLength: 70 characters of one face go as 32, 32
// and 6. When the visit returns false, the walk stops and that piece is left out of the sum.
template <typename Visit>
int64_t BoxFont::ForEachPiece(std::u32string_view text, Visit visit)
{
    int64_t total = 0;
    size_t start = 0;
    while (start < text.size()) {
        XftFont* face = FaceFor(text[start]);
        size_t end = start + 1;
        while (end < text.size() && end - start < kPieceLength && FaceFor(text[end]) == face) ++end;
        const std::u32string_view piece = text.substr(start, end - start);
        const int width = PieceWidth(face, piece);
        if (!visit(face, piece, width)) break;
        total += width;
        start = end;
    }
    return total;
}

int BoxFont::PieceWidth(XftFont* face, std::u32string_view piece) const
{
    if (face != nullptr) {
        XGlyphInfo glyphs{};
        XftTextExtents32(display_, face, reinterpret_cast<const FcChar32*>(piece.data()),
                         static_cast<int>(piece.size()), &glyphs);
        // The advance to the next piece's origin, not the width of the inked area, so trailing
        // spaces count.
        return glyphs.xOff;
    }
    if (core_ == nullptr) return 0;
    const std::string bytes = Ascii(piece);
    return XTextWidth(core_, bytes.data(), static_cast<int>(bytes.size()));
}

int BoxFont::Ascent() const
{
    // Line metrics come from the first face alone, so lines keep one height whichever faces their
    // characters need.
    return !faces_.empty() ? faces_[0]->ascent : core_ != nullptr ? core_->ascent : 0;
}

int BoxFont::Descent() const
{
    return !faces_.empty() ? faces_[0]->descent : core_ != nullptr ? core_->descent : 0;
}

}  // namespace platform::x11
