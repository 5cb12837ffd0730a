#pragma once
#include "imaging/CodecTypes.h"

#include <QStringList>
#include <cstddef>
#include <cstdint>

namespace kx::imaging {

// Decodes picture bytes of any read format (the format from the signature; TGA by extension).
DecodeResult decodeBytes(const uint8_t* data, size_t size, const DecodeOptions& options = {},
                         const QString& extension = {});

// Reads and decodes a file. Missing file -> FileMissing; unreadable -> ReadFailed, which is also
// the answer, at once, for a FIFO, socket or device named like a picture.
DecodeResult decodeFile(const QString& path, const DecodeOptions& options = {});

// The whole of a picture file, opened as decodeFile opens it (regular files only, never
// blocking) and refused over 1 GB; on failure `error` and `why` say what went wrong.
bool readPictureFile(const QString& path, QByteArray& bytes, ImageError& error, QString* why = nullptr);

// The embedded EXIF thumbnail (a JPEG in memory) as a bitmap.
DecodeResult decodeEmbeddedThumbnail(const QByteArray& jpegBytes, int jpegScale = 1);

// The picture file filter of the name list, as name patterns (letter case to be ignored):
// *.JPEG *.JPG *.JPE *.PCX *.TIFF *.TIF *.BMP *.TGA *.EMF *.WMF *.ICO *.PNG
// *.HEIC *.HEIF *.HIF *.AVIF *.WEBP
QStringList pictureNameFilters();

// Whether a file extension (with or without the dot, any case) has a writer.
bool canWriteExtension(const QString& extension);

// Encodes by extension: jpg/jpeg/jpe, bmp/dib, png, tif/tiff.
ImageError encodeBytes(const Bitmap& bitmap, const QString& extension, const EncodeOptions& options, QByteArray& out);

// Encodes by the path's extension and writes the file atomically (temporary file in the same
// folder, flushed, renamed); on failure an existing file is left as it was.
ImageError encodeFile(const QString& path, const Bitmap& bitmap, const EncodeOptions& options = {},
                      QString* errorMessage = nullptr);

} // namespace kx::imaging
