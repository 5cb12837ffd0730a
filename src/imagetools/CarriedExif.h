#pragma once
// The EXIF block a converted picture takes along into its JPEG.
#include "imaging/CodecTypes.h"

#include <QString>

namespace kx::imagetools {

// For a HEIF or WebP source, its EXIF block as an APP1 segment for the JPEG written from it
// (shooting date, camera, GPS and maker notes stay). A HEIF picture is decoded upright by its own
// rotation, so the copy's Orientation says 1; a WebP picture is decoded as stored, so its
// Orientation is kept. Empty for other sources and for sources without EXIF.
kx::imaging::JpegMarkers ExifCarriedIntoJpeg(const QString& source);

} // namespace kx::imagetools
