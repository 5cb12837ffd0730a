#pragma once
#include "imaging/CodecTypes.h"

#include <cstddef>
#include <cstdint>

namespace kx::imaging {

// PNG through libpng. Transparent pixels are laid over white; 16-bit samples are reduced to 8.
DecodeResult decodePng(const uint8_t* data, size_t size, const DecodeOptions& options = {});
ImageError encodePng(const Bitmap& bitmap, const EncodeOptions& options, QByteArray& out);

} // namespace kx::imaging
