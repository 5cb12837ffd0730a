#pragma once
#include "imaging/CodecTypes.h"

#include <cstddef>
#include <cstdint>

namespace kx::imaging {

// The format of picture bytes from their signature; formats without one (TGA) are taken
// from the file extension when its header is plausible.
ImageFormat detectFormat(const uint8_t* data, size_t size, const QString& extension = {});

// Header facts from bytes that hold at least the header (JPEG: up to the frame header).
// Unknown format -> UnknownFormat; a zero width or height -> ZeroSize (with the format set).
ImageInfo probeBytes(const uint8_t* data, size_t size, const QString& extension = {});

// Header facts of a file; reads only what the header needs (the marker walk of a JPEG seeks
// over segments). A missing file -> FileMissing.
ImageInfo probeFile(const QString& path);

// Lower-case extension without the dot.
QString extensionOf(const QString& path);

} // namespace kx::imaging
