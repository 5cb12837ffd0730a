#pragma once
#include "imaging/CodecTypes.h"

#include <cstddef>
#include <cstdint>

namespace kx::imaging {

// Truevision TGA: colour-mapped (1, 9), true-colour (2, 10) and grey (3, 11) pictures,
// uncompressed or run-length encoded, 8/15/16/24/32 bits, either row order. Alpha is laid
// over white.
DecodeResult decodeTga(const uint8_t* data, size_t size, const DecodeOptions& options = {});

} // namespace kx::imaging
