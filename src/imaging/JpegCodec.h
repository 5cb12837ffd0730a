#pragma once
#include "imaging/CodecTypes.h"

#include <cstddef>
#include <cstdint>

namespace kx::imaging {

// Decodes JPEG bytes into a 24-bit bitmap at 1/1, 1/2, 1/4 or 1/8 scale (DCT scaling).
// Grey and CMYK pictures come out as BGR too. Damaged data never crashes: it ends with
// Corrupt, or, when rows could be produced (a truncated file), with the bitmap and damaged set.
// A frame header claiming more pixels than the file could code ends with Truncated before
// anything is allocated. With options.keepMarkers the APPn and COM segments an encode would
// write back (all but the JFIF header) are kept in file order, the first 1000 up to 32 MB.
DecodeResult decodeJpeg(const uint8_t* data, size_t size, const DecodeOptions& options = {});

// Encodes a bitmap as a baseline YCbCr JFIF JPEG with the given quality and density;
// the kept markers follow the JFIF header (a kept JFIF segment is dropped, ours replaces it).
ImageError encodeJpeg(const Bitmap& bitmap, const EncodeOptions& options, QByteArray& out);

} // namespace kx::imaging
