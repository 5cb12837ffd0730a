// Text blocks: sizes and places from per-character metrics with two fonts, line gaps, and the
// background, frame and blend drawn under the text. Layout numbers are compared, never glyphs.
#include "ExportFixtures.h"
#include "export/ExportFonts.h"
#include "export/ExportPicAndVideoBase.h"
#include "export/TextBlock.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <gtest/gtest.h>

#include <limits>

using namespace kx::exporter;

namespace {

// Zero blanks and frame width make the block's size equal to the text's size, so tests can add
// only the lengths they set.
TTextEffectSet plainEffect()
{
    TTextEffectSet e;
    e.FontSize = 12;
    e.EnFontName = QStringLiteral("Times New Roman");
    e.SCFontName = QStringLiteral("宋体");
    e.EdgeBlankL = e.EdgeBlankT = e.EdgeBlankR = e.EdgeBlankB = 0;
    e.FrameWidth = 0;
    return e;
}

// Every line gets the same gap, and the last line's gap is then set to 0, so gaps only separate
// lines.
TDateDispText block(const QStringList& lines, int gap = 0)
{
    TDateDispText b;
    for (const QString& l : lines)
        b.Lines.push_back({l, 0, 0, gap});
    if (!b.Lines.empty())
        b.Lines.back().Gap = 0;
    return b;
}

// Print lengths are turned into pixels at 300 dpi; video carries 0 dpi because its lengths are
// used as pixels.
const TStampUnits kPrint300{ExportMode::Print, 300};
const TStampUnits kVideo{ExportMode::Video, 0};

TEST(ExportFonts, WindowsNamesBecomeInstalledFamiliesThatCanWriteTheirText)
{
    // The second argument asks for a family that can write Chinese, which is what the check below
    // tests.
    const QString cjk = InstalledFontFamily(QStringLiteral("宋体"), true);
    EXPECT_TRUE(QFontDatabase::writingSystems(cjk).contains(QFontDatabase::SimplifiedChinese)) << cjk.toStdString();
    const QString unknown = InstalledFontFamily(QStringLiteral("No Such Font 123"), true);
    // An unknown name still falls back to a family that writes Simplified Chinese rather than
    // failing.
    EXPECT_TRUE(QFontDatabase::writingSystems(unknown).contains(QFontDatabase::SimplifiedChinese));
    // The mapping to Liberation Serif is checked only where that family is installed.
    if (QFontDatabase::hasFamily(QStringLiteral("Liberation Serif"))) {
        EXPECT_EQ(InstalledFontFamily(QStringLiteral("Times New Roman"), false), "Liberation Serif");
    }
    // The values follow points times 4/3, rounded: 12 gives 16, 30 gives 40, 9 gives 12.
    EXPECT_EQ(PointsToPixels(12), 16);
    EXPECT_EQ(PointsToPixels(30), 40);
    EXPECT_EQ(PointsToPixels(7), 9);  // 9.33
    EXPECT_EQ(PointsToPixels(9), 12);
    // StampFont sets a pixel size, so a 12-point font holds 16 pixels whatever the screen.
    EXPECT_EQ(StampFont(cjk, 12, kStyleBold).pixelSize(), 16);
}

TEST(TextBlock, EachCharacterIsMeasuredWithItsOwnFont)
{
    TTextEffectSet e = plainEffect();
    e.CharDist = 10;  // 0.1 mm at 254 dpi is one pixel each
    const TStampUnits units{ExportMode::Print, 254};
    TDateDispText b = block({QStringLiteral("日a本")});
    LayoutTextBlock(b, e, 1000, 1000, 1.0, units);
    const QFontMetrics latin(StampFont(InstalledFontFamily(e.EnFontName, false), 12, 0));
    const QFontMetrics cjk(StampFont(InstalledFontFamily(e.SCFontName, true), 12, 0));
    // Three characters have two gaps between them, each 10 pixels; no gap follows the last one.
    const int expected = cjk.horizontalAdvance(QStringLiteral("日")) + latin.horizontalAdvance(QStringLiteral("a"))
        + cjk.horizontalAdvance(QStringLiteral("本")) + 2 * 10;
    EXPECT_EQ(b.Lines[0].Width, expected);
    // The line is as tall as the taller of the two fonts.
    EXPECT_EQ(b.Lines[0].Height, std::max(latin.height(), cjk.height()));
    EXPECT_EQ(b.BlockWidth, expected);
    // The Latin letter must not have been measured with the Chinese font, nor the reverse.
    EXPECT_NE(latin.horizontalAdvance(QStringLiteral("a")), cjk.horizontalAdvance(QStringLiteral("a")));
}

TEST(TextBlock, LineGapsSeparateLinesOrColumns)
{
    auto store = kx::test::MemoryStore();
    CExportPicAndVideoBase base(*store, ExportMode::Print);
    // R:20 is 2 mm, which at 300 dpi is 23.62 pixels and rounds to 24.
    ASSERT_EQ(base.ParseDateFormat("<Y:4>/<M>/<D><R:20><H>:<I>"), 0);
    TDateDispText b;
    base.FormatDateLines(b, "2005/01/02 03:04:05", 300);
    ASSERT_EQ(b.Lines.size(), 2u);
    EXPECT_EQ(b.Lines[0].Gap, 24);
    TTextEffectSet e = plainEffect();
    e.EdgeBlankL = e.EdgeBlankR = e.EdgeBlankT = e.EdgeBlankB = 8;  // 9 px each at 300 dpi
    e.HasFrame = true;
    e.FrameWidth = 1;                                                 // 1 px
    LayoutTextBlock(b, e, 2000, 2000, 1.0, kPrint300);
    EXPECT_EQ(b.Lines[0].Height, b.Lines[1].Height);
    // Height is the top blank, both lines, the gap, the bottom blank and one frame pixel on each
    // side.
    EXPECT_EQ(b.BlockHeight, 9 + b.Lines[0].Height + 24 + b.Lines[1].Height + 9 + 2);
    EXPECT_EQ(b.BlockWidth, 9 + std::max(b.Lines[0].Width, b.Lines[1].Width) + 9 + 2);

    // In vertical mode lines become columns, so the gap moves into the width and the height takes
    // the taller column.
    e.DispDirect = kDirectVertical;
    LayoutTextBlock(b, e, 2000, 2000, 1.0, kPrint300);
    EXPECT_EQ(b.Lines[0].Width, b.Lines[1].Width);
    EXPECT_EQ(b.BlockWidth, 9 + b.Lines[0].Width + 24 + b.Lines[1].Width + 9 + 2);
    EXPECT_EQ(b.BlockHeight, 9 + std::max(b.Lines[0].Height, b.Lines[1].Height) + 9 + 2);

    // A shadow widens the block by its offset.
    e.FontShadow = true;
    e.FontSOX = 20;  // 24 px
    e.FontSOY = 10;  // 12 px
    const int w = b.BlockWidth, h = b.BlockHeight;
    // The shadow offsets are 2 mm and 1 mm at 300 dpi: 23.62 rounds to 24 and 11.81 to 12.
    LayoutTextBlock(b, e, 2000, 2000, 1.0, kPrint300);
    EXPECT_EQ(b.BlockWidth, w + 24);
    EXPECT_EQ(b.BlockHeight, h + 12);
}

// Gaps from a hand-edited settings file or a scaled layout never overflow the block's sums:
// each is held below any picture's size (undefined behaviour shows under the sanitizers).
TEST(TextBlock, HugeGapsAreHeldAndTheBlockStaysPositive)
{
    TTextEffectSet e = plainEffect();
    for (double scale : {1.0, 8.0}) {
        // Each gap is INT_MAX and the scale of 8 would enlarge it further; without a limit the sum
        // of two gaps would overflow.
        TDateDispText b = block({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}, std::numeric_limits<int>::max());
        LayoutTextBlock(b, e, 2000, 2000, scale, kVideo);
        EXPECT_GT(b.BlockHeight, 0) << scale;
        EXPECT_LT(b.BlockHeight, std::numeric_limits<int>::max() / 2) << scale;
    }
}

TEST(TextBlock, PositionsByIndexAndDirection)
{
    TTextEffectSet e = plainEffect();
    e.EdgeDist1 = 30;
    e.EdgeDist2 = 20;
    struct Case {
        int direct, pos;
        int x, y;  // with the block w x h below; -1 for "W - w - d1" style values computed here
    };
    TDateDispText b = block({QStringLiteral("12:34")});
    // The block is measured once so each case can use its width and height; the odd picture sizes
    // make the centring halves truncate.
    LayoutTextBlock(b, e, 1001, 801, 1.0, kVideo);
    const int w = b.BlockWidth, h = b.BlockHeight;
    // Positions 0 to 5 are top-left, top-right, bottom-left, bottom-right, top-centre and
    // bottom-centre; EdgeDist1 pads x and EdgeDist2 pads y.
    const Case cases[] = {
        {kDirectHorizontal, 0, 30, 20},
        {kDirectHorizontal, 1, 1001 - w - 30, 20},
        {kDirectHorizontal, 2, 30, 801 - h - 20},
        {kDirectHorizontal, 3, 1001 - w - 30, 801 - h - 20},
        {kDirectHorizontal, 4, (1001 - w) / 2, 20},
        {kDirectHorizontal, 5, (1001 - w) / 2, 801 - h - 20},
    };
    for (const Case& c : cases) {
        e.DispDirect = c.direct;
        e.DispPos = c.pos;
        LayoutTextBlock(b, e, 1001, 801, 1.0, kVideo);
        EXPECT_EQ(QPoint(b.BlockX, b.BlockY), QPoint(c.x, c.y)) << c.pos;
    }
    // In vertical mode, position 4 sits at the left edge and position 5 at the right edge, both
    // centred top to bottom.
    e.DispDirect = kDirectVertical;
    LayoutTextBlock(b, e, 1001, 801, 1.0, kVideo);
    const int vw = b.BlockWidth, vh = b.BlockHeight;
    e.DispPos = 4;
    LayoutTextBlock(b, e, 1001, 801, 1.0, kVideo);
    EXPECT_EQ(QPoint(b.BlockX, b.BlockY), QPoint(30, (801 - vh) / 2));
    e.DispPos = 5;
    LayoutTextBlock(b, e, 1001, 801, 1.0, kVideo);
    EXPECT_EQ(QPoint(b.BlockX, b.BlockY), QPoint(1001 - vw - 30, (801 - vh) / 2));
    // A block wider than the picture centres with the half taken toward zero.
    e.DispDirect = kDirectHorizontal;
    e.DispPos = 4;
    LayoutTextBlock(b, e, w - 3, 801, 1.0, kVideo);
    // The picture is 3 pixels narrower than the block, so (W - w) / 2 is -3 / 2, which integer
    // division makes -1, not -2.
    EXPECT_EQ(b.BlockX, -3 / 2);
}

TEST(TextBlock, ScaleShrinksFontAndLengthsTogether)
{
    TTextEffectSet e = plainEffect();
    e.FontSize = 30;
    e.EdgeBlankL = 100;  // 118 px at 300 dpi, 59 at half scale
    TDateDispText full = block({QStringLiteral("2005")});
    LayoutTextBlock(full, e, 4000, 3000, 1.0, kPrint300);
    TDateDispText half = block({QStringLiteral("2005")});
    // Half scale halves the 30-point font to 15 and the 118-pixel blank to 59.
    LayoutTextBlock(half, e, 4000, 3000, 0.5, kPrint300);
    const QFontMetrics m15(StampFont(InstalledFontFamily(e.EnFontName, false), 15, 0));
    EXPECT_EQ(half.Lines[0].Height, m15.height());
    EXPECT_EQ(half.BlockWidth, 59 + half.Lines[0].Width);
    EXPECT_EQ(full.BlockWidth, 118 + full.Lines[0].Width);
    // A font that rounds to 0 points keeps its size, and the lengths keep theirs.
    e.FontSize = 1;
    TDateDispText tiny = block({QStringLiteral("2005")});
    // 1 point at 0.1 scale rounds to 0, and the test expects such a block to match the unscaled
    // one, blank included.
    LayoutTextBlock(tiny, e, 4000, 3000, 0.1, kPrint300);
    TDateDispText one = block({QStringLiteral("2005")});
    LayoutTextBlock(one, e, 4000, 3000, 1.0, kPrint300);
    EXPECT_EQ(tiny.BlockWidth, one.BlockWidth);
}

TEST(TextBlock, EmptyBlocksAreNeitherLaidOutNorDrawn)
{
    TTextEffectSet e = plainEffect();
    e.BackType = kBackSolid;
    kx::imaging::Bitmap bitmap = kx::imaging::makeBitmap(50, 50);
    bitmap.fill(Qt::black);
    const kx::imaging::Bitmap before = bitmap.copy();
    // Both a block with no lines and one with a single empty line count as empty.
    for (const QStringList& lines : {QStringList{}, QStringList{QString()}}) {
        TDateDispText b = block(lines);
        LayoutTextBlock(b, e, 50, 50, 1.0, kVideo);
        EXPECT_EQ(QSize(b.BlockWidth, b.BlockHeight), QSize(0, 0));
        // An empty block still reports success, yet not a pixel changes, not even for a solid
        // background.
        EXPECT_EQ(DrawTextBlock(bitmap, b, e, kVideo), kDrawDone);
        EXPECT_EQ(bitmap, before);
    }
}

TEST(TextBlock, BackgroundBlendFrameAndText)
{
    TTextEffectSet e = plainEffect();
    e.EdgeBlankL = e.EdgeBlankT = e.EdgeBlankR = e.EdgeBlankB = 10;  // video: pixels
    e.EdgeDist1 = 5;
    e.EdgeDist2 = 6;
    e.BackColor = Rgb(250, 240, 230);
    e.FontColor = Rgb(0, 0, 255);
    const QColor ground(20, 100, 180);
    struct Case {
        int backType, transparency;
        QColor margin;  // expected colour inside the blank margin
    };
    // 50% of 255 is 127.5.
    const int a50 = BackgroundAlpha(50);
    EXPECT_EQ(a50, 128);  // 127.5 to even
    // The blend rounds to nearest by adding 127 before dividing by 255; for red, (250 * 128 + 20 *
    // 127 + 127) / 255 gives 135.
    auto mix = [&](int back, int pix) { return (back * a50 + pix * (255 - a50) + 127) / 255; };
    // Transparency 100 leaves the ground, 0 gives the pure back colour, a solid background ignores
    // transparency, and a transparent background draws nothing.
    const Case cases[] = {
        {kBackSemiTransparent, 100, ground},
        {kBackSemiTransparent, 0, QColor(250, 240, 230)},
        {kBackSemiTransparent, 50, QColor(mix(250, 20), mix(240, 100), mix(230, 180))},
        {kBackSolid, 50, QColor(250, 240, 230)},
        {kBackTransparent, 0, ground},
    };
    for (const Case& c : cases) {
        e.BackType = c.backType;
        e.BackTranst = c.transparency;
        kx::imaging::Bitmap bitmap = kx::imaging::makeBitmap(300, 200);
        bitmap.fill(ground);
        TDateDispText b = block({QStringLiteral("Ag")});
        LayoutTextBlock(b, e, 300, 200, 1.0, kVideo);
        ASSERT_EQ(DrawTextBlock(bitmap, b, e, kVideo), kDrawDone);
        SCOPED_TRACE(c.transparency);
        // The test expects the block's top-left corner at (EdgeDist1, EdgeDist2) = (5, 6); the
        // offset 2 lands inside the 10-pixel margin.
        EXPECT_EQ(bitmap.pixelColor(5 + 2, 6 + 2), c.margin);
        EXPECT_EQ(bitmap.pixelColor(5 + b.BlockWidth - 1, 6 + b.BlockHeight - 1), c.margin);
        // The pixel just past the bottom-right corner shows the block covers exactly BlockWidth by
        // BlockHeight.
        EXPECT_EQ(bitmap.pixelColor(5 + b.BlockWidth, 6 + b.BlockHeight), ground);  // outside the block
        // Some text was drawn in the text colour's direction.
        int blueish = 0;
        // Only the area inside the 10-pixel blanks is scanned, so the background margin cannot be
        // counted as text.
        for (int y = 6 + 10; y < 6 + b.BlockHeight - 10; ++y)
            for (int x = 5 + 10; x < 5 + b.BlockWidth - 10; ++x)
                blueish += bitmap.pixelColor(x, y).blue() > 240 && bitmap.pixelColor(x, y).red() < 60;
        EXPECT_GT(blueish, 0);
    }
    // A frame lies inside the block's edge.
    e.BackType = kBackTransparent;
    e.HasFrame = true;
    e.FrameWidth = 3;
    e.FrameColor = Rgb(0, 255, 0);
    kx::imaging::Bitmap bitmap = kx::imaging::makeBitmap(300, 200);
    bitmap.fill(ground);
    TDateDispText b = block({QStringLiteral("Ag")});
    LayoutTextBlock(b, e, 300, 200, 1.0, kVideo);
    DrawTextBlock(bitmap, b, e, kVideo);
    EXPECT_EQ(bitmap.pixelColor(5, 6), QColor(0, 255, 0));
    EXPECT_EQ(bitmap.pixelColor(5 + 2, 6 + b.BlockHeight / 2), QColor(0, 255, 0));
    // With width 3, offsets 0 to 2 are frame and offset 3 is ground again.
    EXPECT_EQ(bitmap.pixelColor(5 + 3, 6 + 3), ground);
    EXPECT_EQ(bitmap.pixelColor(5 + b.BlockWidth - 1, 6 + b.BlockHeight - 1), QColor(0, 255, 0));
    // A bitmap that cannot be blended on fails the semi-transparent background.
    e.BackType = kBackSemiTransparent;
    // A Format_ARGB32 image gets kDrawBlendFailed instead of being drawn on.
    QImage argb(300, 200, QImage::Format_ARGB32);
    EXPECT_EQ(DrawTextBlock(argb, b, e, kVideo), kDrawBlendFailed);
}

} // namespace
