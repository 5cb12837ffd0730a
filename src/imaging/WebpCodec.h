#pragma once
// WebP pictures through libwebp: still pictures (lossy, lossless, with alpha) and the first frame
// of an animation. WebP has no rotation of its own; an EXIF Orientation in its EXIF chunk turns
// it as it turns a JPEG.
#include "imaging/CodecTypes.h"

#include <cstddef>
#include <cstdint>

namespace kx::imaging {

// "RIFF", a size, "WEBP".
bool looksLikeWebp(const uint8_t* data, size_t size);

// Header facts (the canvas of an animation); needs only the first few dozen bytes.
ImageInfo probeWebp(const uint8_t* data, size_t size);

// The picture (an animation's first frame), alpha laid over white.
DecodeResult decodeWebp(const uint8_t* data, size_t size, const DecodeOptions& options = {});

} // namespace kx::imaging
