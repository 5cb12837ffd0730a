#pragma once
#include "imaging/Bitmap.h"
#include "imaging/ImageError.h"

#include <QByteArray>
#include <QSize>
#include <QString>
#include <functional>
#include <utility>

namespace kx::platform {
class TThumbnailCache;
}

namespace kx::imaging {

// What the EXIF data of a file says about its grid picture: the JPEG bytes of its embedded
// thumbnail (empty when it has none) and the orientation (1..8) that turns the picture upright.
// Embedded thumbnails are stored as the camera's sensor saw them, so the same orientation turns
// them and the decoded picture alike.
struct EmbeddedThumbnail {
    QByteArray jpeg;
    int orientation = 1;

    EmbeddedThumbnail() = default;
    // Implicit: a lookup that knows only the bytes leaves the picture as stored.
    EmbeddedThumbnail(QByteArray bytes, int turnsUpright = 1) : jpeg(std::move(bytes)), orientation(turnsUpright) {}
};

// Called on worker threads: it must use its own EXIF reader.
using EmbeddedThumbnailFn = std::function<EmbeddedThumbnail(const QString& path)>;

// The EXIF engine's lookup (one reader per thread) when the program is built with it;
// otherwise a function that finds nothing.
EmbeddedThumbnailFn defaultEmbeddedThumbnailReader();

// Cell of thumbnail size index n: (n + 1) * 20 by (n + 1) * 15 pixels.
QSize thumbCellSize(int sizeIndex);

// The largest size with the picture's aspect that fits the cell; never enlarged; at least 1 x 1.
QSize fitIntoCell(QSize picture, QSize cell);

// Damaged: the file decoded only in part; the grid may show what came out, but it is a failure
// of that file wherever success is counted.
enum class ThumbSource { Embedded, Decoded, Failed, Damaged };

struct ThumbResult {
    Bitmap image;                 // fits the cell; null when Failed
    ThumbSource source = ThumbSource::Failed;
    ImageError error = ImageError::None;
    QString message;              // the decoder's words on a failure or damage
};

// The grid's picture for one file: the embedded thumbnail when present and usable (it decodes
// cleanly and fills at least three quarters of the cell in one direction), otherwise a scaled
// decode of the file (JPEG at the DCT scale that stays at or above the cell; HEIF from its own
// thumbnail item when it has a usable one), fitted with Lanczos3 and turned upright by the EXIF
// orientation as the picture view turns it.
// With a desktop thumbnail cache, a picture without a usable embedded thumbnail is taken from
// that cache when it holds a current one, and otherwise decoded at the cache's size, stored there
// (upright, as other programs reading the cache expect) and fitted to the cell from that. Safe on
// worker threads.
ThumbResult makeThumbnail(const QString& path, QSize cell, const EmbeddedThumbnailFn& embedded,
                          const kx::platform::TThumbnailCache* desktopCache = nullptr);

// The PNG the desktop's thumbnail cache keeps for `picture` (keys Thumb::URI and Thumb::MTime);
// empty when it cannot be made.
QByteArray desktopThumbnailPng(const QString& picture, const Bitmap& thumbnail);

} // namespace kx::imaging
