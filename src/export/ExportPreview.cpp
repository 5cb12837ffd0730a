/*
 * Computes the export windows' preview geometry: the zoom that fits a picture into its view, the
 * crop area that each area type gives, the area's size check and label against the print target,
 * the memo and date blocks laid out at the stamping scale, and the placement that a dropped block
 * maps back to. LayoutPreviewBlocks returns the scale that PlacementFromDrop takes to turn preview
 * pixels back into the effect's unit.
 */
#include "export/ExportPreview.h"

#include "export/ExportPicAndVideoBase.h"
#include "export/ExportPicRender.h"
#include "export/ExportSource.h"
#include "export/TextBlock.h"

#include <algorithm>
#include <cmath>

namespace kx::exporter {

namespace {

constexpr int kViewBorder = 2;

// Halves go to the even neighbour (2.5 gives 2, 3.5 gives 4), so back-converted distances lean
// neither up nor down.
int RoundHalfEven(double v)
{
    return int(std::nearbyint(v));  // the default rounding mode rounds halves to even
}

} // namespace

double FitZoomPercent(QSize picture, QSize view)
{
    // An empty picture would divide by zero below, so it is shown unzoomed.
    if (picture.width() <= 0 || picture.height() <= 0)
        return 100;
    // A picture that already fits is never enlarged past 100.
    if (picture.width() <= view.width() - kViewBorder && picture.height() <= view.height() - kViewBorder)
        return 100;
    // The view is scaled by 100 before the border is taken off, so the result is a percentage. For
    // example, a 2000x1000 picture in an 802x602 view gives min(80000/2000, 60000/1000) = 40.
    return std::min(double(view.width() * 100 - kViewBorder * 100) / picture.width(),
                    double(view.height() * 100 - kViewBorder * 100) / picture.height());
}

QRect AreaForType(int type, QSize constraint, int w, int h, const QRect& current)
{
    const bool sized = constraint.width() > 0 && constraint.height() > 0;
    // With constraint 1200x800 and a 3000x2000 picture, Best gives QRect(900, 600, 1200, 800). A
    // 1000x800 picture is too narrow for that, so it falls through to the largest centred area.
    switch (type) {
    case kAreaBest:
        if (sized && w >= constraint.width() && h >= constraint.height())
            return QRect((w - constraint.width()) / 2, (h - constraint.height()) / 2, constraint.width(),
                         constraint.height());
        break;
    case kAreaManual:
        if (current.isValid())
            return current;
        break;
    default: break;
    }
    // Largest, an unknown type and any fall-through all end here. Without a constraint the whole
    // picture is the area.
    if (!sized)
        return QRect(0, 0, w, h);
    return LargestCentredArea(w, h, constraint.width(), constraint.height());
}

TAreaCheck CheckArea(int aw, int ah, QSize target, int dpi)
{
    TAreaCheck check;
    const bool sized = target.width() > 0 && target.height() > 0;
    if (sized) {
        // Under half is tested first, so it wins when both hold. For example, a 700x1000 area
        // against a 1500x1050 target at 300 dpi fails 2x700 >= 1500 and gets the "**" prefix with
        // "2.33 x 3.33".
        if (2 * aw < target.width() || 2 * ah < target.height())
            check.state = kAreaUnderHalf;
        else if (aw < target.width() || ah < target.height())
            check.state = kAreaShort;
    }
    // The prefixes are indexed by the state's enum value 0 to 2.
    static const QString prefixes[] = {QString(), QStringLiteral("*"), QStringLiteral("**")};
    // A resolution below 1 counts as 1, which avoids a division by zero.
    const double d = std::max(1, dpi);
    check.text = prefixes[check.state] + QString::number(aw / d, 'f', 2) + QStringLiteral(" x ") +
                 QString::number(ah / d, 'f', 2) + QStringLiteral("寸");
    return check;
}

TPreviewBlocks LayoutPreviewBlocks(const TExportFileSet& entry, QSize area, QSize target,
                                   const CExportPicAndVideoBase& stamping, const TStampUnits& units)
{
    TPreviewBlocks blocks;
    if (area.width() <= 0 || area.height() <= 0)
        return blocks;
    // Without a target the area is its own target, so the scale is 1. For example, area 600x400
    // with target 1800x1200 gives a scale of 1/3.
    if (target.width() <= 0 || target.height() <= 0)
        target = area;
    // The same scale StampPicture draws with, so the preview shows what the file will get.
    blocks.scale = std::min(double(area.width()) / target.width(), double(area.height()) / target.height());
    if (entry.AddMemo && !entry.MemoText.isEmpty()) {
        CExportPicAndVideoBase::MemoLines(blocks.memo, entry.MemoText);
        LayoutTextBlock(blocks.memo, entry.MemoEffect, area.width(), area.height(), blocks.scale, units);
        // The flag holds only when the layout produced lines.
        blocks.hasMemo = !blocks.memo.Empty();
    }
    if (entry.AddDate) {
        stamping.FormatDateLines(blocks.date, entry.ShotDate, units.resolution);
        LayoutTextBlock(blocks.date, entry.DateEffect, area.width(), area.height(), blocks.scale, units);
        blocks.hasDate = !blocks.date.Empty();
    }
    return blocks;
}

TDropPlacement PlacementFromDrop(int x, int y, QSize area, QSize block, double scale, const TStampUnits& units)
{
    TDropPlacement p;
    // The test is strict, so a point exactly on the middle counts as top or left.
    const bool bottom = 2 * y > area.height();
    const bool right = 2 * x > area.width();
    p.DispPos = bottom ? (right ? kPosBottomRight : kPosBottomLeft) : (right ? kPosTopRight : kPosTopLeft);
    // On the right side the distance runs from the block's right edge to the area's edge. For
    // example, area 600x400, block 100x40 dropped at (450, 300) gives d1 = 50 and d2 = 60.
    const int d1 = right ? area.width() - x - block.width() : x;
    const int d2 = bottom ? area.height() - y - block.height() : y;
    const double s = scale > 0 ? scale : 1.0;
    auto back = [&](int v) {
        if (units.mode == ExportMode::Video)
            return RoundHalfEven(v / s);
        // For print, pixels become tenths of a millimetre at the resolution, which is floored to
        // 1. A video keeps pixels and only undoes the scale.
        return RoundHalfEven(double(v) * kTenthMmPerInch / std::max(1, units.resolution) / s);
    };
    // A block pushed past an edge gives a negative distance, which is clamped to 0.
    p.EdgeDist1 = std::max(0, back(d1));
    p.EdgeDist2 = std::max(0, back(d2));
    return p;
}

} // namespace kx::exporter
