/*
 * Works out zoom percentages: the next step in or out from the shown zoom, and the zoom each
 * display mode gives a bitmap in a view area. Below 100 the steps come from a fixed list; from 100
 * up they move on a grid of 50.
 */
#include "browse/ZoomRules.h"

#include "browse/PictureFacts.h"

#include <algorithm>
#include <cmath>

namespace kx::browse::zoom {

namespace {
constexpr int kStep = 50;  // above 100 percent the steps are this wide
}

int InTarget(double d)
{
    for (int step : {5, 10, 20, 25, 33, 50, 66, 100})
        if (d < step)
            return step;
    // Example: d = 120 gives trunc(2.4) * 50 + 50 = 150; d = 100 passes the whole list, since 100
    // is not below 100, and also gives 150.
    return int(std::trunc(d / kStep)) * kStep + kStep;
}

int OutTarget(double d)
{
    if (d > 100)
        return int(std::trunc(d / kStep)) * kStep - kStep;
    for (int step : {66, 50, 33, 25, 20, 10})
        if (step < d)
            return step;
    return 5;
}

double ForMode(int mode, int percent, QSize bitmap, QSize area)
{
    // Sides of at least 1 keep the fit divisions off zero for an empty bitmap.
    const double W = std::max(1, bitmap.width()), H = std::max(1, bitmap.height());
    const double VW = area.width(), VH = area.height();
    double zoom = 100;
    switch (mode) {
    case FitWindow:
        zoom = FitWindowZoom(bitmap, area);
        break;
    case ActualSize:
        zoom = 100;
        break;
    case FitHeight:
        zoom = VH * 100 / H;
        break;
    case FitWidth:
        zoom = VW * 100 / W;
        break;
    case FillWindow:
        zoom = std::min(VW * 100 / W, VH * 100 / H);
        break;
    default:
        zoom = percent;
        break;
    }
    // A zero-sized area or a non-positive percent yields 1.
    return zoom <= 0 ? 1 : zoom;
}

} // namespace kx::browse::zoom
