#pragma once
#include <QSize>

namespace kx::browse::zoom {

// The picture display's zoom modes: the zoom menu's items in this order, then a percentage.
enum Mode : int { FitWindow = 0, ActualSize = 1, FitHeight = 2, FitWidth = 3, FillWindow = 4, Percentage = 5 };

// The zoom steps: from the shown zoom d (in percent of the file's own size) to the next one in
// or out: 5, 10, 20, 25, 33, 50, 66, 100, then steps of 50.
int InTarget(double d);
int OutTarget(double d);
// The furthest the steps go.
constexpr double kLargest = 1500;
constexpr double kSmallest = 5;

// The zoom percentage a mode shows a bitmap at in a view area (the fit modes from the bitmap's
// and the area's sides, `percent` for Percentage); never 0 or less.
double ForMode(int mode, int percent, QSize bitmap, QSize area);

} // namespace kx::browse::zoom
