#pragma once
// JPEG files whose EXIF Orientation says how to turn them, with pictures whose four quarters
// have four colours, so a test can tell which way up a thumbnail or a view came out.
#include "imaging/Bitmap.h"

#include <QByteArray>
#include <QString>

namespace kx::test {

// w x h, quarters top-left red, top-right green, bottom-left blue, bottom-right white.
imaging::Bitmap QuarterBitmap(int width, int height);

// The four quarters' colours, read at their centres: four letters of R G B W (or ? for none),
// top-left, top-right, bottom-left, bottom-right.
QString QuarterColours(const QImage& image);

// A JPEG of `stored` with an EXIF block whose IFD0 has Orientation `orientation`; with a non-null
// `thumbnail`, that picture (stored as the camera stores it: not turned) as its embedded thumbnail.
QByteArray OrientedJpeg(const imaging::Bitmap& stored, int orientation, const imaging::Bitmap& thumbnail = {});

} // namespace kx::test
