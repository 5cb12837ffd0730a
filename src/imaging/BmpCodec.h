#pragma once
#include "imaging/CodecTypes.h"

#include <cstddef>
#include <cstdint>

namespace kx::imaging {

// Windows bitmaps: 1, 4, 8, 16, 24 and 32 bits per pixel, RLE4 and RLE8, bit-field masks,
// bottom-up and top-down rows, OS/2 core headers. Missing rows of a short file are white
// and reported as damage.
DecodeResult decodeBmp(const uint8_t* data, size_t size, const DecodeOptions& options = {});

// 24-bit bottom-up BI_RGB with the resolution in pixels per metre.
ImageError encodeBmp(const Bitmap& bitmap, const EncodeOptions& options, QByteArray& out);

} // namespace kx::imaging
