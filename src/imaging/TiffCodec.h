#pragma once
#include "imaging/CodecTypes.h"

#include <cstddef>
#include <cstdint>

namespace kx::imaging {

// TIFF through libtiff, from and to memory. The first directory is the picture.
ImageInfo probeTiff(const uint8_t* data, size_t size);
DecodeResult decodeTiff(const uint8_t* data, size_t size, const DecodeOptions& options = {});
// 24-bit RGB, LZW with the horizontal predictor, resolution in dots per inch.
ImageError encodeTiff(const Bitmap& bitmap, const EncodeOptions& options, QByteArray& out);

} // namespace kx::imaging
