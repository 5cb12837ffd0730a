#pragma once
// One stamped text's placement and look, and the text lines a block is made of.
#include <QString>

#include <cstdint>
#include <vector>

namespace kx::exporter {

// Colours are 0x00BBGGRR, as the settings store keeps them.
using TColorRef = std::uint32_t;
constexpr TColorRef Rgb(int r, int g, int b)
{
    return TColorRef(r & 0xFF) | (TColorRef(g & 0xFF) << 8) | (TColorRef(b & 0xFF) << 16);
}

enum TextDirection : int { kDirectHorizontal = 0, kDirectVertical = 1 };
enum TextPosition : int {
    kPosTopLeft = 0,
    kPosTopRight = 1,
    kPosBottomLeft = 2,
    kPosBottomRight = 3,
    kPosCentreFirst = 4,   // horizontal: top centre; vertical: left centre
    kPosCentreSecond = 5,  // horizontal: bottom centre; vertical: right centre
};
enum BackgroundType : int { kBackTransparent = 0, kBackSemiTransparent = 1, kBackSolid = 2 };

enum FontStyleFlag : unsigned { kStyleBold = 1, kStyleItalic = 2, kStyleUnderline = 4, kStyleStrikeOut = 8 };

struct TTextEffectSet {
    std::int32_t DispDirect = kDirectHorizontal;
    std::int32_t DispPos = kPosTopLeft;
    std::int32_t EdgeDist1 = 0, EdgeDist2 = 0;
    std::int32_t CharDist = 0;
    bool HasFrame = false;
    TColorRef FrameColor = 0;
    std::int16_t FrameWidth = 1;
    std::int32_t EdgeBlankL = 0, EdgeBlankT = 0, EdgeBlankR = 0, EdgeBlankB = 0;
    std::int32_t BackType = kBackTransparent;
    std::int32_t BackTranst = 50;
    TColorRef BackColor = 0;
    std::int32_t FontSize = 12;
    TColorRef FontColor = 0;
    unsigned FontStyle = 0;
    QString EnFontName;   // characters below code 256
    QString SCFontName;   // characters of code 256 and above
    bool FontShadow = false;
    TColorRef FontSC = 0;
    std::int32_t FontSOX = 0, FontSOY = 0;

    bool operator==(const TTextEffectSet&) const = default;
};

// One line (or column) of a text block; sizes in pixels of the bitmap drawn on.
struct TOneDateDispLine {
    QString Text;
    int Width = 0, Height = 0;
    int Gap = 0;  // space after the line, in output pixels
};

// A stamped text block: up to eight lines, their layout and the block's place.
struct TDateDispText {
    static constexpr int kMaxLines = 8;
    std::vector<TOneDateDispLine> Lines;
    int BlockWidth = 0, BlockHeight = 0, BlockX = 0, BlockY = 0;
    double Scale = 1.0;  // output pixels -> pixels of the bitmap drawn on

    bool Empty() const { return Lines.empty() || (Lines.size() == 1 && Lines[0].Text.isEmpty()); }
};

} // namespace kx::exporter
