/*
 * Lays out and draws stamped text blocks on 3-byte-per-pixel bitmaps. LayoutTextBlock measures
 * each line glyph by glyph, with the Latin or the Chinese font per character, gives every line the
 * block's widest or tallest thickness, adds blanks, frame and shadow offset, and places the block
 * by its position setting; it also stores the scale in the block. DrawTextBlock must follow that
 * layout: it rebuilds the same fonts and glyphs from the stored scale, so its glyph sizes match
 * the line sizes. It then paints the background, a frame inside the block, an optional shadow pass
 * and the text pass.
 */
#include "export/TextBlock.h"

#include "common/base/NumberFormat.h"
#include "export/ExportFonts.h"

#include <QColor>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace kx::exporter {

namespace {

// Every code point at or above this, not only Chinese ones, is measured and drawn with the SC
// font.
constexpr char32_t kFirstCjkCode = 256;

// No picture is this tall; holding every gap below it keeps the block's sums of a few lines
// far from the int range, whatever a format or a settings file asked for.
constexpr double kMaxGapPixels = double(1 << 24);

// Negative gaps clamp to 0, so lines never overlap through a gap; e.g. gap 10 at scale 0.5 gives 5
// pixels.
int scaledGap(int gap, double scale)
{
    return int(base::RoundToInt(std::clamp(double(gap) * scale, 0.0, kMaxGapPixels)));
}

// Height is the whole font's line height, not the character's own, so glyphs of one font all
// report the same height.
struct Glyph {
    QString text;  // one character (a surrogate pair counts as one)
    bool cjk = false;
    int width = 0, height = 0;
};

// The size the fonts are measured and drawn at, and the factor every length uses with it.
struct FontScale {
    int points = 0;
    double lengths = 1.0;
};

// E.g. FontSize 12 at scale 0.25 gives 3 points with lengths 0.25; at scale 0.04 the points round
// to 0, so the result is 12 points with lengths 1.0.
FontScale fontScale(const TTextEffectSet& e, double scale)
{
    FontScale f;
    f.points = int(base::RoundToInt(e.FontSize * scale));
    f.lengths = scale;
    if (f.points == 0) {
        // Too small to scale: the text keeps its size and so does everything around it.
        f.points = e.FontSize;
        f.lengths = 1.0;
    }
    return f;
}

// The metrics must stay declared after the fonts they are built from, because members are
// initialised in declaration order.
struct Fonts {
    QFont latin, cjk;
    QFontMetrics latinMetrics, cjkMetrics;
    Fonts(const TTextEffectSet& e, int points)
        : latin(StampFont(InstalledFontFamily(e.EnFontName, false), points, e.FontStyle)),
          cjk(StampFont(InstalledFontFamily(e.SCFontName, true), points, e.FontStyle)), latinMetrics(latin),
          cjkMetrics(cjk)
    {
    }
};

// Splits by UTF-16 unit but keeps a valid surrogate pair together; "AB年" gives two Latin glyphs
// and one glyph of the other font.
std::vector<Glyph> glyphsOf(const QString& text, const Fonts& fonts)
{
    std::vector<Glyph> glyphs;
    for (int i = 0; i < text.size();) {
        const int n = (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2 : 1;
        Glyph g;
        g.text = text.mid(i, n);
        g.cjk = g.text.toUcs4().value(0) >= kFirstCjkCode;
        const QFontMetrics& m = g.cjk ? fonts.cjkMetrics : fonts.latinMetrics;
        g.width = m.horizontalAdvance(g.text);
        g.height = m.height();
        glyphs.push_back(g);
        i += n;
    }
    return glyphs;
}

// The low byte of a 0x00BBGGRR colour is red.
QColor colourOf(TColorRef c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// Clips to the bitmap first, so a rectangle wholly outside it writes nothing; pixels are stored in
// the byte order blue, green, red.
void fillRect(imaging::Bitmap& bitmap, QRect r, TColorRef colour)
{
    r = r.intersected(bitmap.rect());
    const uchar b = uchar(colour >> 16), g = uchar(colour >> 8), red = uchar(colour);
    for (int y = r.top(); y <= r.bottom(); ++y) {
        uchar* p = bitmap.scanLine(y) + 3 * r.left();
        for (int x = 0; x < r.width(); ++x, p += 3) {
            p[0] = b;
            p[1] = g;
            p[2] = red;
        }
    }
}

// Each channel becomes (back x alpha + old x (255 - alpha) + 127) / 255, rounded; e.g. alpha 128
// over black with back 255 gives 32767 / 255 = 128. Returns false only when the bitmap check
// fails, which DrawTextBlock reports as kDrawBlendFailed.
bool blendRect(imaging::Bitmap& bitmap, QRect r, TColorRef colour, int alpha)
{
    if (!imaging::isBitmap(bitmap))
        return false;
    r = r.intersected(bitmap.rect());
    const int back[3] = {int((colour >> 16) & 0xFF), int((colour >> 8) & 0xFF), int(colour & 0xFF)};
    const int keep = 255 - alpha;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        uchar* p = bitmap.scanLine(y) + 3 * r.left();
        for (int x = 0; x < r.width(); ++x, p += 3) {
            for (int c = 0; c < 3; ++c)
                p[c] = uchar((back[c] * alpha + p[c] * keep + 127) / 255);
        }
    }
    return true;
}

} // namespace

// Out-of-range settings clamp: 150 gives alpha 0 and -10 gives 255; 20 gives 80 x 255 / 100 = 204.
int BackgroundAlpha(int transparency)
{
    transparency = std::clamp(transparency, 0, 100);
    return int(base::RoundToInt((100 - transparency) * 255 / 100.0));
}

// Sizes and place are reset first, so an empty block ends with zero size, which DrawTextBlock
// takes as nothing to draw.
void LayoutTextBlock(TDateDispText& block, const TTextEffectSet& e, int width, int height, double scale,
                     const TStampUnits& units)
{
    block.Scale = scale;
    block.BlockWidth = block.BlockHeight = block.BlockX = block.BlockY = 0;
    if (block.Empty())
        return;
    const FontScale fs = fontScale(e, scale);
    const double ls = fs.lengths;
    const Fonts fonts(e, fs.points);
    // The character spacing goes between glyphs of a line, never before the first.
    const int g = units.Px(e.CharDist, ls);
    const bool vertical = e.DispDirect == kDirectVertical;

    int widest = 0, tallest = 0;
    // Along a line the glyph advances plus spacing add up, across it the largest glyph wins; e.g.
    // horizontal widths 10, 12, 10 with spacing 2 give a width of 36.
    for (TOneDateDispLine& line : block.Lines) {
        const std::vector<Glyph> glyphs = glyphsOf(line.Text, fonts);
        int along = 0, across = 0;
        for (size_t i = 0; i < glyphs.size(); ++i) {
            along += (vertical ? glyphs[i].height : glyphs[i].width) + (i > 0 ? g : 0);
            across = std::max(across, vertical ? glyphs[i].width : glyphs[i].height);
        }
        line.Width = vertical ? across : along;
        line.Height = vertical ? along : across;
        widest = std::max(widest, line.Width);
        tallest = std::max(tallest, line.Height);
    }
    // Every line takes the common thickness, so rows or columns line up; the gap after each line,
    // the last included, adds to the content size.
    int contentWidth = 0, contentHeight = 0;
    for (TOneDateDispLine& line : block.Lines) {
        const int gap = scaledGap(line.Gap, ls);
        if (vertical) {
            line.Width = widest;
            contentWidth += widest + gap;
        } else {
            line.Height = tallest;
            contentHeight += tallest + gap;
        }
    }
    if (vertical)
        contentHeight = tallest;
    else
        contentWidth = widest;

    // Edge blanks go on all four sides and the frame twice in each direction, while the shadow
    // offset is added once, on the side it points to.
    int w = units.Px(e.EdgeBlankL, ls) + contentWidth + units.Px(e.EdgeBlankR, ls);
    int h = units.Px(e.EdgeBlankT, ls) + contentHeight + units.Px(e.EdgeBlankB, ls);
    if (e.HasFrame) {
        w += 2 * units.Px(e.FrameWidth, ls);
        h += 2 * units.Px(e.FrameWidth, ls);
    }
    if (e.FontShadow) {
        w += units.Px(e.FontSOX, ls);
        h += units.Px(e.FontSOY, ls);
    }
    // With FontSize 0 the lengths kept factor 1.0 in fontScale, so the finished block is scaled
    // here instead.
    if (e.FontSize == 0) {
        w = int(base::RoundToInt(w * scale));
        h = int(base::RoundToInt(h * scale));
    }
    block.BlockWidth = w;
    block.BlockHeight = h;

    // The first distance is kept from the left or right side and the second from the top or
    // bottom; e.g. top right in a 1000-pixel width with w 200 and d1 20 gives x 780.
    const int d1 = units.Px(e.EdgeDist1, ls), d2 = units.Px(e.EdgeDist2, ls);
    int x = d1, y = d2;
    switch (e.DispPos) {
    case kPosTopRight: x = width - w - d1; break;
    case kPosBottomLeft: y = height - h - d2; break;
    case kPosBottomRight: x = width - w - d1; y = height - h - d2; break;
    // The centre positions centre along one axis only; the other coordinate stays at its edge
    // distance, or at the far edge for the second centre position.
    case kPosCentreFirst:
        if (vertical)
            y = (height - h) / 2;
        else
            x = (width - w) / 2;
        break;
    case kPosCentreSecond:
        if (vertical) {
            x = width - w - d1;
            y = (height - h) / 2;
        } else {
            x = (width - w) / 2;
            y = height - h - d2;
        }
        break;
    default: break;
    }
    block.BlockX = x;
    block.BlockY = y;
}

// An empty or unlaid block counts as done, not as a failure.
int DrawTextBlock(imaging::Bitmap& bitmap, const TDateDispText& block, const TTextEffectSet& e,
                  const TStampUnits& units)
{
    if (block.Empty() || block.BlockWidth <= 0 || block.BlockHeight <= 0)
        return kDrawDone;
    // Rebuilding the font scale from the stored scale reproduces the sizes LayoutTextBlock
    // measured.
    const FontScale fs = fontScale(e, block.Scale);
    const double ls = fs.lengths;
    const QRect rect(block.BlockX, block.BlockY, block.BlockWidth, block.BlockHeight);

    if (e.BackType == kBackSemiTransparent) {
        if (!blendRect(bitmap, rect, e.BackColor, BackgroundAlpha(e.BackTranst)))
            return kDrawBlendFailed;
    } else if (e.BackType == kBackSolid) {
        fillRect(bitmap, rect, e.BackColor);
    }
    const int frame = e.HasFrame ? units.Px(e.FrameWidth, ls) : 0;
    if (frame > 0) {
        // The frame lies inside the block, where the layout reserved its width.
        fillRect(bitmap, QRect(rect.left(), rect.top(), rect.width(), frame), e.FrameColor);
        // The bottom strip starts at bottom - frame + 1: for a block 50 pixels high at top 0 with
        // frame 3 it covers rows 47 to 49.
        fillRect(bitmap, QRect(rect.left(), rect.bottom() - frame + 1, rect.width(), frame), e.FrameColor);
        fillRect(bitmap, QRect(rect.left(), rect.top(), frame, rect.height()), e.FrameColor);
        fillRect(bitmap, QRect(rect.right() - frame + 1, rect.top(), frame, rect.height()), e.FrameColor);
    }

    const Fonts fonts(e, fs.points);
    const int g = units.Px(e.CharDist, ls);
    const bool vertical = e.DispDirect == kDirectVertical;
    QPainter painter(&bitmap);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // The shadow pass runs first, when enabled, so the text pass covers it wherever they overlap.
    for (int pass = e.FontShadow ? 0 : 1; pass < 2; ++pass) {
        const bool shadow = pass == 0;
        const int ox = shadow ? units.Px(e.FontSOX, ls) : 0;
        const int oy = shadow ? units.Px(e.FontSOY, ls) : 0;
        painter.setPen(colourOf(shadow ? e.FontSC : e.FontColor));
        // Text starts inside the blank and the frame; along each line the start is then recomputed
        // to centre the line in the whole block.
        int x = block.BlockX + units.Px(e.EdgeBlankL, ls) + frame;
        int y = block.BlockY + units.Px(e.EdgeBlankT, ls) + frame;
        for (const TOneDateDispLine& line : block.Lines) {
            const std::vector<Glyph> glyphs = glyphsOf(line.Text, fonts);
            if (vertical)
                y = block.BlockY + (block.BlockHeight - line.Height) / 2;
            else
                x = block.BlockX + (block.BlockWidth - line.Width) / 2;
            int cx = x, cy = y;
            for (const Glyph& glyph : glyphs) {
                painter.setFont(glyph.cjk ? fonts.cjk : fonts.latin);
                const int ascent = glyph.cjk ? fonts.cjkMetrics.ascent() : fonts.latinMetrics.ascent();
                if (vertical) {
                    // drawText takes a baseline, so adding the ascent puts the glyph's top at cy;
                    // each glyph is centred across the column.
                    painter.drawText(cx + (line.Width - glyph.width) / 2 + ox, cy + ascent + oy, glyph.text);
                    cy += glyph.height + g;
                } else {
                    // Fonts of different heights share a row, so each glyph is centred vertically
                    // within the line's height.
                    painter.drawText(cx + ox, cy + (line.Height - glyph.height) / 2 + ascent + oy, glyph.text);
                    cx += glyph.width + g;
                }
            }
            // Advances by the line's thickness plus the same scaled gap the layout added.
            const int gap = scaledGap(line.Gap, ls);
            if (vertical)
                x += line.Width + gap;
            else
                y += line.Height + gap;
        }
    }
    return kDrawDone;
}

} // namespace kx::exporter
