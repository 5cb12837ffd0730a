#pragma once
#include <QImage>

namespace kx::imaging {

// The picture in memory: 24 bits per pixel, each row blue, green, red bytes
// (QImage::Format_BGR888). Copies share the pixels until one is written, so undo
// steps cost nothing until they differ.
using Bitmap = QImage;

inline constexpr QImage::Format kBitmapFormat = QImage::Format_BGR888;

// Largest bitmap we agree to allocate (pixels); beyond it a decode reports TooLarge.
inline constexpr qint64 kMaxBitmapPixels = 400LL * 1000 * 1000;
// Largest side we accept from a header.
inline constexpr int kMaxBitmapSide = 65535;

// A new bitmap of w x h with undefined pixels; null when the size is invalid or too large
// or the memory is not available.
Bitmap makeBitmap(int width, int height);

// Whether a header size may be allocated at all (side and pixel limits).
bool bitmapSizeAllowed(qint64 width, qint64 height);

// Whether `available` bytes can hold `rawBytes` bytes of pixel data that the format's coder packs
// at best `bestRatio` to 1 (1 for uncompressed data). Decoders ask this before they allocate
// the bitmap, so a few bytes of header cannot make them claim gigabytes.
bool dataCanHold(quint64 available, quint64 rawBytes, quint64 bestRatio);

// Pixels per byte of picture data beyond which a header is taken to lie even where the format's
// coder could in theory pack tighter (arithmetic coding, fax coding of blank rows); a blank fax
// page comes close to it, real pictures stay far below.
inline constexpr quint64 kMaxPixelsPerDataByte = 16384;

// Lowers (or restores) the pixel limit every decoder obeys; the fuzz targets use a small one.
void setPixelLimit(qint64 pixels);

// Threads the pixel loops (turns, resampling) may use for large pictures; 0 = one per core.
void setPixelLoopThreads(int threads);
int pixelLoopThreads();

// Any QImage as a 24-bit bitmap; transparent pixels are laid over white.
Bitmap toBitmap(const QImage& image);

// True when the image is a non-null 24-bit bitmap.
bool isBitmap(const QImage& image);

} // namespace kx::imaging
