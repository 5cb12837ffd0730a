#pragma once
#include "imaging/CodecTypes.h"

#include <cstddef>
#include <cstdint>

namespace kx::imaging {

// ZSoft PCX: 1 bit (mono), 1 bit x 4 planes (16 colours), 8 bits (256-colour palette) and
// 8 bits x 3 planes (true colour), run-length encoded.
DecodeResult decodePcx(const uint8_t* data, size_t size, const DecodeOptions& options = {});

} // namespace kx::imaging
