#pragma once
// What the export windows compute for their preview: how far a picture is reduced and zoomed to
// fit the view, the crop constraint and area types, the area's size check against the print
// target, where the stamped blocks sit on the preview, and the placement a dragged block gets.
#include "export/ExportFileSet.h"
#include "export/ExportUnits.h"
#include "export/TextEffectSet.h"

#include <QRect>
#include <QSize>
#include <QString>

namespace kx::exporter {

class CExportPicAndVideoBase;

// Zoom in percent that fits a picture into the view less 2 pixels; 100 when it fits already.
double FitZoomPercent(QSize picture, QSize view);

// Area types of the print window's "区域选择:" list.
enum AreaType : int { kAreaLargest = 0, kAreaBest = 1, kAreaManual = 2 };

// The crop area an area type gives, in full-resolution pixels of a w x h picture, for a constraint
// tw:th (empty constraint: no size). A manual area keeps `current` when it has one.
QRect AreaForType(int type, QSize constraint, int w, int h, const QRect& current = {});

// How an area compares with the print target.
enum AreaSufficiency : int { kAreaEnough = 0, kAreaShort = 1, kAreaUnderHalf = 2 };
struct TAreaCheck {
    AreaSufficiency state = kAreaEnough;
    QString text;  // "**3.33 x 2.00寸": prefix, inches at the resolution
};
// Area of aw x ah pixels against the target tw x th (no target: always enough).
TAreaCheck CheckArea(int aw, int ah, QSize target, int dpi);

// The memo and date blocks of an entry laid out on an area of `area` pixels whose print target
// is `target`, with the scale StampPicture uses; positions relative to the area's corner.
struct TPreviewBlocks {
    TDateDispText memo, date;
    bool hasMemo = false, hasDate = false;
    double scale = 1.0;
};
TPreviewBlocks LayoutPreviewBlocks(const TExportFileSet& entry, QSize area, QSize target,
                                   const CExportPicAndVideoBase& stamping, const TStampUnits& units);

// The placement of a block dropped with its top-left at (x, y) inside an area of w x h (all in
// preview pixels; block bw x bh): a corner by the halves the corner lies in, the distances to
// the nearer edges converted back to the effect's unit with the block's preview scale.
struct TDropPlacement {
    int DispPos = kPosTopLeft;
    int EdgeDist1 = 0, EdgeDist2 = 0;
};
TDropPlacement PlacementFromDrop(int x, int y, QSize area, QSize block, double scale, const TStampUnits& units);

} // namespace kx::exporter
