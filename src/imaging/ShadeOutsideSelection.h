#pragma once
#include <QRect>

class QPainter;

namespace kx::imaging {

class ImageView;

// The selection's corners in view coordinates by the shading rule:
// view x = round(zoom * ((x - round(scroll x * 100 / zoom)) / 100)) + origin x, likewise for y.
QRect selectionToViewRect(const QRect& selection, double zoom, int scrollX, int scrollY, QPoint origin);

// Darkens the four bands of the view around its selection (left and right bands full height,
// top and bottom bands between them) with black at constant alpha 96 of 255. Nothing without
// a selection.
void ShadeOutsideSelection(QPainter& painter, const ImageView& view);

} // namespace kx::imaging
