#pragma once
// The workshop's zoom steps and the size of the reduced working copy the adjustment dialogs
// preview on. Pure arithmetic, so the window and its tests agree on every step.
#include <QSize>

namespace kx::workshop {

enum class GlowbenchZoomMode { ActualSize = 1, FitWindow = 2, FillWindow = 3, Fixed = 4 };

// Zoom in/out from a percentage; the same value back when the limit (1500 % / 5 %) is reached.
double GlowbenchZoomIn(double percent);
double GlowbenchZoomOut(double percent);
// Fit: the smaller view/picture ratio x 100, but 100 when the picture fits; fill: the ratio even
// when it enlarges.
double GlowbenchFitPercent(QSize view, QSize picture, bool enlarge);
// The zoom a picture shows at in a view under a zoom mode (fixedPercent for Fixed).
double GlowbenchZoomPercent(GlowbenchZoomMode mode, QSize view, QSize picture, double fixedPercent);

// The working copy for a preview: the picture's size when it fits the view, otherwise the size
// that fills the view along the tighter side. factor is picture size / copy size (1 when none).
struct GlowbenchReduction {
    QSize size;
    double factor = 1.0;
};
GlowbenchReduction GlowbenchReducedSize(QSize view, QSize picture);

} // namespace kx::workshop
