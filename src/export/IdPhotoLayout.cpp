/*
 * Computes ID-sheet geometry in pixels. The defaults are converted from stored tenths of a
 * millimetre. IdSheetLayout turns a paper, an ID size and the defaults into a cell and a list of
 * positions. Without AdjustRS this is a grid of nominal-size turned photos; with it, each paper
 * and size has a fixed arrangement derived from one unit. The other functions answer questions
 * about a layout: a position's picture size, an entry's margins and origin, which entry a mixed
 * position shows, the sheet count and the name parts.
 */
#include "export/IdPhotoLayout.h"

#include "export/ExportUnits.h"

#include <algorithm>

namespace kx::exporter {

namespace {

// Paper sides in tenths of an inch.
struct PaperSides {
    int width, height;
};
// Indexed by IdPaper, with the sheet lying across: 3R 5 x 3.5, 4R 6 x 4, 5R 7 x 5 inches.
constexpr PaperSides kPapers[] = {{50, 35}, {60, 40}, {70, 50}};

// Each side is rounded on its own.
TIdMargins toPixels(const TIdMargins& t, int dpi)
{
    return {TenthMmToPixels(t.left, dpi), TenthMmToPixels(t.top, dpi), TenthMmToPixels(t.right, dpi),
            TenthMmToPixels(t.bottom, dpi)};
}

} // namespace

TRegExportDefaultSet TRegExportDefaultSet::FromTenths(int dpi, int gapTenths, const TIdMargins& sheetTenths,
                                                      const TIdMargins& margins1Tenths, const TIdMargins& margins2Tenths)
{
    TRegExportDefaultSet d;
    d.ExportDPI = dpi;
    // An even gap splits into two equal halves around every photo.
    d.GapPx = TenthMmToPixels(gapTenths, dpi) / 2 * 2;
    const TIdMargins sheet = toPixels(sheetTenths, dpi);
    d.SheetBlankL = sheet.left;
    d.SheetBlankT = sheet.top;
    d.SheetBlankR = sheet.right;
    d.SheetBlankB = sheet.bottom;
    d.PhotoMargins[kIdSize1Inch] = toPixels(margins1Tenths, dpi);
    d.PhotoMargins[kIdSize2Inch] = toPixels(margins2Tenths, dpi);
    return d;
}

TRegExportDefaultSet TRegExportDefaultSet::Defaults(int dpi, bool adjustRS)
{
    const TIdMargins sheet = adjustRS ? TIdMargins{9, 5, 15, 5} : TIdMargins{50, 40, 50, 40};
    TRegExportDefaultSet d = FromTenths(dpi, 3, sheet, TIdMargins{0, 0, 0, 0}, TIdMargins{8, 9, 8, 9});
    d.AdjustRS = adjustRS;
    return d;
}

int TIdSheetLayout::Regular() const
{
    return int(std::count_if(positions.begin(), positions.end(), [](const TIdPosition& p) { return !p.small; }));
}

// The product is taken in 64 bits and then truncated: 4R at 300 dpi gives 1800 x 1200.
QSize IdSheetSize(int paper, int dpi)
{
    const PaperSides p = kPapers[std::clamp(paper, 0, 2)];
    return QSize(int(std::int64_t(dpi) * p.width / 10), int(std::int64_t(dpi) * p.height / 10));
}

// At 300 dpi, 1寸 is 300 x 450 and 2寸 is 450 x 600.
QSize IdNominalSize(int size, int dpi)
{
    if (size == kIdSize1Inch)
        return QSize(dpi, dpi * 3 / 2);
    return QSize(dpi * 3 / 2, 2 * dpi);
}

TIdSheetLayout IdSheetLayout(const TRegExportDefaultSet& d, int paper, int size)
{
    TIdSheetLayout l;
    paper = std::clamp(paper, 0, 2);
    size = std::clamp(size, 0, 1);
    const int R = d.ExportDPI;
    l.sheet = IdSheetSize(paper, R);
    const int L = d.SheetBlankL, T = d.SheetBlankT;
    const int U = l.sheet.width() - d.SheetBlankL - d.SheetBlankR;
    const int V = l.sheet.height() - d.SheetBlankT - d.SheetBlankB;
    l.usableWidth = U;
    l.usableHeight = V;
    const int g = d.GapPx, g2 = g / 2;
    const TIdMargins& m = d.PhotoMargins[size_t(size)];
    const TIdMargins& m1 = d.PhotoMargins[kIdSize1Inch];
    const int ml = m.left, mt = m.top, mr = m.right;
    auto add = [&](int x, int y, bool turned, bool small = false) { l.positions.push_back({x, y, turned, small}); };

    // For example, 4R 2寸 at 300 dpi with margins of 50/40 tenths (59/47 px) and a 4 px gap: U is
    // 1682 and V is 1106, so 1682/604 gives 2 columns and 1106/454 gives 2 rows, for 4 photos.
    if (!d.AdjustRS) {
        // The photos keep their nominal size; the sheet margins decide how many fit, all turned.
        l.cell = IdNominalSize(size, R);
        const int W = l.cell.width(), H = l.cell.height();
        l.columns = std::max(0, U / (H + g));
        l.rows = std::max(0, V / (W + g));
        for (int p = 0; p < l.columns * l.rows; ++p)
            add(mt + L + g2 + (p % l.columns) * (H + g), mr + T + g2 + (p / l.columns) * (W + g), true);
        return l;
    }

    // The unit u is the largest that lets the arrangement fit both ways. For example, 4R 2寸 at 300
    // dpi with the AdjustRS defaults gives U 1771 and V 1188, so u = min(442, 445) = 442 and the
    // cell is 438 x 585.
    int u = 0;
    if (size == kIdSize1Inch) {
        switch (paper) {
        case kIdPaper3R: u = std::min(U / 5, 2 * V / 7); break;
        case kIdPaper4R: u = std::min(U / 6, V / 4); break;
        default: u = std::min(U / 7, V / 5); break;
        }
        l.cell = QSize(u - g, 3 * u / 2 - g);
    } else {
        switch (paper) {
        case kIdPaper3R: u = std::min(U / 3, 3 * V / 7); break;
        case kIdPaper4R: u = std::min(U / 4, 3 * V / 8); break;
        default: u = std::min(U / 4, 3 * V / 10); break;
        }
        l.cell = QSize(u - g, 4 * u / 3 - g);
    }
    l.unit = u;
    const int W = l.cell.width(), H = l.cell.height();

    if (size == kIdSize1Inch) {
        switch (paper) {
        case kIdPaper3R:
            for (int p = 1; p <= 3; ++p)
                add(mt + L + g2 + (p - 1) * (H + g), mr + T + g2, true);
            for (int p = 4; p <= 6; ++p)
                add(mt + L + g2 + (p - 4) * (H + g), mr + T + g2 + W + g, true);
            for (int p = 7; p <= 11; ++p)
                add(ml + L + g2 + (p - 7) * (W + g), mt + g2 + T + 2 * g + 2 * W, false);
            break;
        case kIdPaper4R:
            for (int p = 1; p <= 16; ++p)
                add(mt + L + g2 + ((p - 1) % 4) * (H + g), mr + T + g2 + ((p - 1) / 4) * (W + g), true);
            break;
        default:
            for (int p = 1; p <= 14; ++p)
                add(ml + L + g2 + ((p - 1) % 7) * (W + g), mt + T + g2 + ((p - 1) / 7) * (H + g), false);
            for (int p = 15; p <= 22; ++p)
                add(mt + L + g2 + ((p - 15) % 4) * (H + g), mr + g2 + T + 2 * g + 2 * H + ((p - 15) / 4) * (W + g), true);
            // The one upright photo sits after the four turned columns, at the height of the third
            // upright row.
            add(ml + g2 + L + 4 * (H + g), mt + T + g2 + 2 * (H + g), false);
            break;
        }
        return l;
    }

    switch (paper) {
    case kIdPaper3R: {
        for (int p = 1; p <= 3; ++p)
            add(ml + L + g2 + (p - 1) * (W + g), mt + T + g2, false);
        for (int p = 4; p <= 5; ++p)
            add(mt + L + g2 + (p - 4) * (H + g), mr + g2 + T + H + g, true);
        // The small photo takes the width left beside two turned columns (each 4u/3 wide), at most
        // 2u/3, less the gap and capped at a nominal inch; its height is 1.5 times its width.
        const int w = std::min(std::min(U - 2 * (4 * u / 3), 2 * u / 3) - g, R);
        l.smallCell = QSize(w, 3 * w / 2);
        // Small positions are offset by the 1寸 margins, since IdPhotoTarget gives them 1寸 margins.
        add(2 * (H + g) + mt + L + g2 + m1.left, H + g + mt + T + g2 + m1.top, false, true);
        break;
    }
    case kIdPaper4R:
        for (int p = 1; p <= 8; ++p)
            add(ml + L + g2 + ((p - 1) % 4) * (W + g), mt + T + g2 + ((p - 1) / 4) * (H + g), false);
        break;
    default: {
        for (int p = 1; p <= 4; ++p)
            add(ml + L + g2 + (p - 1) * (W + g), mt + T + g2, false);
        for (int p = 5; p <= 10; ++p)
            add(mt + L + g2 + ((p - 5) % 3) * (H + g), mr + g2 + T + H + g + ((p - 5) / 3) * (W + g), true);
        // Three small photos go to the right of the wider of four upright columns or three turned
        // ones. They are stacked at the pitch of a nominal 1寸 height plus the gap, not at the
        // small cell's height.
        const int w = std::min(U - std::max(4 * u, 3 * (4 * u / 3)) - g, R);
        l.smallCell = QSize(w, 3 * w / 2);
        for (int k = 0; k < 3; ++k)
            add(ml + L + g2 + 4 * g + 4 * W + m1.left, k * (3 * R / 2 + g) + T + m1.top + g2, false, true);
        break;
    }
    }
    return l;
}

QSize IdPhotoTarget(const TIdSheetLayout& layout, const TRegExportDefaultSet& d, int size, bool small)
{
    // A small position always uses the 1寸 margins, whatever the sheet's size.
    const TIdMargins& m = d.PhotoMargins[size_t(small ? kIdSize1Inch : std::clamp(size, 0, 1))];
    const QSize cell = small ? layout.smallCell : layout.cell;
    return QSize(cell.width() - m.left - m.right, cell.height() - m.top - m.bottom);
}

QSize IdPhotoTarget(QSize cell, const TIdMargins& m)
{
    return QSize(cell.width() - m.left - m.right, cell.height() - m.top - m.bottom);
}

// For example, at 300 dpi a 438 x 585 cell holding a nominal 300 x 450 photo with 1寸 margins of 0
// has 138 spare pixels across, split 69/69, and 135 down, split 67 on top and 68 at the bottom.
TIdMargins IdPhotoMarginsIn(const TIdSheetLayout& layout, const TRegExportDefaultSet& d, int sheetSize, int photoSize)
{
    sheetSize = std::clamp(sheetSize, 0, 1);
    if (photoSize != kIdSize1Inch || sheetSize != kIdSize2Inch)
        return d.PhotoMargins[size_t(sheetSize)];
    const TIdMargins& own = d.PhotoMargins[kIdSize1Inch];
    const QSize nominal = IdNominalSize(kIdSize1Inch, d.ExportDPI);
    const auto split = [](int cell, int photo, int before, int after, int& first, int& second) {
        const int total = std::max(0, cell - photo) + before + after;
        first = total / 2;
        second = total - first;
    };
    TIdMargins m;
    split(layout.cell.width(), nominal.width(), own.left, own.right, m.left, m.right);
    split(layout.cell.height(), nominal.height(), own.top, own.bottom, m.top, m.bottom);
    return m;
}

// A layout position already includes the layout's margins, so these are taken off and the entry's
// own margins are added.
QPoint IdPhotoOrigin(const TIdPosition& p, const TIdMargins& layoutMargins, const TIdMargins& m)
{
    // A photo turned counter-clockwise shows its top margin on the left and its right one on top.
    if (p.turned)
        return QPoint(p.x - layoutMargins.top + m.top, p.y - layoutMargins.right + m.right);
    return QPoint(p.x - layoutMargins.left + m.left, p.y - layoutMargins.top + m.top);
}

// Regular positions walk the list continuously from sheet to sheet and wrap. With 8 regular
// positions and 10 entries, sheet 1 position 3 gives (8 + 2) % 10 = 0, so the last sheet starts
// the list again. Small positions keep their own count across sheets.
int IdMixedEntry(const TIdSheetLayout& layout, int sheet, int position, int entryCount)
{
    if (entryCount <= 0)
        return -1;
    const int regular = layout.Regular();
    if (position <= regular)
        return int((std::int64_t(sheet) * regular + position - 1) % entryCount);
    // The small positions: one per sheet on 3R, three per sheet on 5R.
    const int small = layout.Small();
    return int((std::int64_t(sheet) * small + (position - regular - 1)) % entryCount);
}

// One-person runs make one sheet per entry. Mixed runs need ceil(n / regular) sheets, for example
// 10 entries at 8 per sheet give 2, and none when the layout has no regular position.
int IdSheetCount(const TIdSheetLayout& layout, int mixMode, int entryCount)
{
    if (mixMode != kIdMixed)
        return entryCount;
    const int perSheet = layout.Regular();
    return perSheet <= 0 ? 0 : (entryCount + perSheet - 1) / perSheet;
}

// The clamp keeps the name within 3R to 5R, and IdSizeNamePart likewise within 1 to 2.
QString IdPaperNamePart(int paper)
{
    return QStringLiteral("%1R").arg(3 + std::clamp(paper, 0, 2));
}

QString IdSizeNamePart(int size)
{
    return QStringLiteral("%1_").arg(1 + std::clamp(size, 0, 1));
}

} // namespace kx::exporter
