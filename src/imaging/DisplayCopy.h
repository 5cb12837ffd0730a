#pragma once
// The reduced copy a picture view paints below 100 %. A worker that prepares a picture for a view
// makes it with these same rules, so the copy made ahead is the very one the view would make on
// the window's thread.
#include "imaging/Bitmap.h"

#include <QSize>

namespace kx::imaging {

// The size a bitmap of `bitmap` pixels shows at a zoom percentage (truncated); empty for a null one.
QSize displayedSizeAt(QSize bitmap, double percent);
// The bitmap smoothly reduced to `size`, as 32-bit pixels a painter copies without conversion;
// null for an empty size.
QImage displayCopy(const Bitmap& bitmap, QSize size);

} // namespace kx::imaging
