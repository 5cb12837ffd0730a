/*
 * Computes zoom steps between 5 % and 1500 %, the fit and fill percentages of a picture in a view,
 * and the reduced size of a preview copy. GlowbenchZoomPercent sends each mode to
 * GlowbenchFitPercent or returns a constant.
 */
#include "workshop/GlowbenchZoom.h"

#include <algorithm>
#include <cmath>

namespace kx::workshop {

namespace {
constexpr double kMaxZoom = 1500;
constexpr double kMinZoom = 5;
// The steps below 100 % that zooming passes through in both directions.
constexpr double kSmallSteps[] = {5, 10, 20, 25, 33, 50, 66, 100};
} // namespace

double GlowbenchZoomIn(double z)
{
    if (z >= kMaxZoom)
        return z;
    for (double step : kSmallSteps)
        if (z < step)
            return step;
    // Above the small steps, zoom moves to the next multiple of 50: 100 → 150, 150 → 200.
    return std::trunc(z / 50) * 50 + 50;
}

double GlowbenchZoomOut(double z)
{
    if (z <= kMinZoom)
        return z;
    // 150 → 100 and 200 → 150.
    if (z > 100)
        return std::trunc(z / 50) * 50 - 50;
    // The 100 entry is skipped, so 100 → 66 and 40 → 33.
    for (auto it = std::rbegin(kSmallSteps) + 1; it != std::rend(kSmallSteps); ++it)
        if (z > *it)
            return *it;
    return kMinZoom;
}

double GlowbenchFitPercent(QSize view, QSize picture, bool enlarge)
{
    if (picture.width() <= 0 || picture.height() <= 0 || view.width() <= 0 || view.height() <= 0)
        return 100;
    // The smaller ratio keeps the whole picture inside: view 800×600 and picture 1600×900 give
    // min(0.5, 0.667) → 50.
    const double ratio = std::min(double(view.width()) / picture.width(), double(view.height()) / picture.height());
    if (!enlarge && ratio >= 1)
        return 100;
    return ratio * 100;
}

double GlowbenchZoomPercent(GlowbenchZoomMode mode, QSize view, QSize picture, double fixedPercent)
{
    switch (mode) {
    case GlowbenchZoomMode::ActualSize: return 100;
    case GlowbenchZoomMode::FitWindow: return GlowbenchFitPercent(view, picture, false);
    case GlowbenchZoomMode::FillWindow: return GlowbenchFitPercent(view, picture, true);
    case GlowbenchZoomMode::Fixed: return fixedPercent;
    }
    return 100;
}

GlowbenchReduction GlowbenchReducedSize(QSize view, QSize picture)
{
    GlowbenchReduction r{picture, 1.0};
    if (view.width() <= 0 || view.height() <= 0 || picture.isEmpty())
        return r;
    if (view.width() >= picture.width() && view.height() >= picture.height())
        return r;
    const double rw = double(view.width()) / picture.width();
    const double rh = double(view.height()) / picture.height();
    // rw >= rh means height is the tighter side: view 800×600 and picture 1000×1200 give size
    // 500×600 and factor 2.
    if (rw >= rh) {
        r.factor = 1 / rh;
        r.size = QSize(int(std::nearbyint(picture.width() * rh)), view.height());
    } else {
        r.factor = 1 / rw;
        r.size = QSize(view.width(), int(std::nearbyint(rw * picture.height())));
    }
    // Rounding could leave a side at 0, so each side is at least one pixel.
    r.size = r.size.expandedTo(QSize(1, 1));
    return r;
}

} // namespace kx::workshop
