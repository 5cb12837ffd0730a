/*
 * Turns each ImageError into a short English phrase and, on request, appends a decoder's own
 * detail after a colon. Each enumerator has its own case; the final return covers values outside
 * the enum.
 */
#include "imaging/ImageError.h"

namespace kx::imaging {

QString errorText(ImageError error)
{
    switch (error) {
    case ImageError::None: return QStringLiteral("ok");
    case ImageError::FileMissing: return QStringLiteral("file not found");
    case ImageError::ReadFailed: return QStringLiteral("file could not be read");
    case ImageError::UnknownFormat: return QStringLiteral("format not recognised");
    case ImageError::ZeroSize: return QStringLiteral("zero width or height");
    case ImageError::TooLarge: return QStringLiteral("picture too large");
    case ImageError::Corrupt: return QStringLiteral("picture data damaged");
    case ImageError::Truncated: return QStringLiteral("picture data truncated");
    case ImageError::Unsupported: return QStringLiteral("unsupported picture variant");
    case ImageError::Aborted: return QStringLiteral("aborted");
    case ImageError::OutOfMemory: return QStringLiteral("out of memory");
    case ImageError::InvalidBitmap: return QStringLiteral("no picture to write");
    case ImageError::UnknownExtension: return QStringLiteral("no writer for this file extension");
    case ImageError::WriteFailed: return QStringLiteral("file could not be written");
    }
    return QStringLiteral("unknown error");
}

QString errorText(ImageError error, const QString& detail)
{
    // An empty detail gives the bare phrase; Corrupt with "bad box" gives "picture data damaged:
    // bad box".
    return detail.isEmpty() ? errorText(error) : errorText(error) + QStringLiteral(": ") + detail;
}

} // namespace kx::imaging
