#pragma once
#include <QString>

namespace kx::imaging {

// Outcome of every codec call. Callers map these onto their own result codes
// (the picture display: FileMissing -> 1, UnknownFormat -> 2, ZeroSize -> 3, the rest -> 4).
enum class ImageError {
    None = 0,
    FileMissing,    // no file at the path
    ReadFailed,     // the file exists but could not be read
    UnknownFormat,  // the bytes are no picture format we know
    ZeroSize,       // the header gives a zero width or height
    TooLarge,       // the header asks for more pixels than we allocate
    Corrupt,        // the data is damaged beyond use
    Truncated,      // the file is too short for the pixel data its header claims
    Unsupported,    // a known format with a variant we do not decode
    Aborted,        // the progress callback asked to stop
    OutOfMemory,    // the bitmap could not be allocated
    InvalidBitmap,  // an empty or wrongly formatted bitmap was given to an encoder
    UnknownExtension, // no writer for the file extension
    WriteFailed,    // the file could not be written; the original is untouched
};

// A short English description for logs and the command line.
QString errorText(ImageError error);

// errorText followed by the decoder's own words when it gave any ("picture data damaged: ...").
QString errorText(ImageError error, const QString& detail);

} // namespace kx::imaging
