#pragma once
// HEIF pictures (HEIC from phones and cameras, AVIF) through libheif.
//
// Rotation: the container's own transformations (irot, imir, clap) are applied by every decode
// here, so the pixels come out upright. HEIF makes those properties binding for display, while
// an EXIF Orientation inside the file is only a note of how the camera was held; phones write
// both, and applying the EXIF value on top would turn the picture twice. The EXIF engine
// therefore answers orientation 1 for a HEIF file (see CExifInfo::ContainerTurnsPixels).
#include "imaging/CodecTypes.h"

#include <QFile>
#include <QSize>
#include <cstddef>
#include <cstdint>

namespace kx::imaging {

// Whether bytes start with a HEIF file type box naming a brand libheif reads (HEIC, AVIF and
// the plain HEIF brands).
bool looksLikeHeif(const uint8_t* data, size_t size);

// Header facts of the primary picture, with its sides as shown (after a quarter turn).
ImageInfo probeHeif(const uint8_t* data, size_t size);
// The same from an open file, reading only the boxes that describe the pictures.
ImageInfo probeHeifFile(QFile& file);

// The primary picture, upright.
DecodeResult decodeHeif(const uint8_t* data, size_t size, const DecodeOptions& options = {});

// The smallest of the file's own thumbnail items that still covers `atLeast` in one direction
// (upright); a null bitmap (error None) when the file has no such thumbnail.
DecodeResult decodeHeifThumbnailFile(QFile& file, QSize atLeast);

} // namespace kx::imaging
