#pragma once
// A turned or flipped picture is stored upright: the orientation its EXIF block states goes back
// to "normal" so that no viewer turns it a second time.
#include "imaging/CodecTypes.h"

namespace kx::workshop {

// Sets the orientation tag of every EXIF block among the kept JPEG segments to 1; blocks without
// the tag are left alone.
void ResetGlowbenchOrientation(kx::imaging::JpegMarkers& markers);

} // namespace kx::workshop
