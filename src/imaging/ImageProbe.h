#pragma once
#include "imaging/CodecTypes.h"

#include <QFile>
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

// Opens a picture file for reading as every decode and probe does: without waiting (a FIFO
// named like a picture would block a plain open forever) and only when it is a regular file.
// On failure `error` is FileMissing (nothing there, or a folder) or ReadFailed, and `why` says
// what was wrong.
bool openPictureFile(const QString& path, QFile& file, ImageError& error, QString* why = nullptr);

// Lower-case extension without the dot.
QString extensionOf(const QString& path);

} // namespace kx::imaging
