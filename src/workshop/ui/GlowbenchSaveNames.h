#pragma once
// Where the workshop writes a picture: HEIF, AVIF and WebP sources are read but written as JPEG
// beside them, never over them.
#include "workshop/Glowbench_PictureFiles.h"

#include <QString>

namespace kx::workshop {

// The first free NAME_(NNN).EXT beside the picture; EXT is .jpg for sources written as JPEG.
QString GlowbenchNumberedName(const QString& picture);
// The JPEG a modern source is saved to: NAME.jpg beside it, or the first free numbered name when
// that file is already there (another camera's copy, an earlier convert).
QString GlowbenchJpegBeside(const QString& source);

} // namespace kx::workshop
