#pragma once
#include "imaging/CodecTypes.h"

#include <QSize>
#include <QString>

namespace kx::imaging {

// What a picture view asks of a file: shrink on load for a view of this size.
struct ViewDecodeRequest {
    // The area the picture will be fitted into; an empty size asks for full scale.
    QSize view;
    // The picture will be shown turned by a quarter, so its sides meet the view swapped.
    bool sidesSwapped = false;
    // Only the header facts; no pixels are decoded.
    bool headerOnly = false;
    ProgressFn progress;  // optional
};

// How far a view decode got.
enum class ViewDecodeOutcome {
    Decoded,        // bitmap holds the picture
    HeaderOnly,     // the header facts are known; nothing was decoded (as asked)
    FileMissing,
    UnknownFormat,  // no known signature, or a header that cannot be read
    ZeroSize,       // the header gives a zero width or height
    DecodeFailed,   // the header was fine, the pixels were not (or the decode was aborted)
};

struct ViewDecodeResult {
    ViewDecodeOutcome outcome = ViewDecodeOutcome::FileMissing;
    ImageInfo info;      // the header facts (the sides as stored)
    int bitsPerPixel = 0;  // from the header: its own count, else bits per sample times samples
    Bitmap bitmap;       // null unless Decoded
    int scale = 1;       // the JPEG divisor the bitmap was decoded at
    bool headerKnown() const
    {
        return outcome == ViewDecodeOutcome::Decoded || outcome == ViewDecodeOutcome::HeaderOnly ||
               outcome == ViewDecodeOutcome::DecodeFailed;
    }
};

// Reads the header, picks the JPEG DCT divisor that still fills the view (jpegScaleForView;
// other formats and an empty view decode at full scale) and decodes at it. The APPn segments
// are not kept: a view never writes the picture back.
ViewDecodeResult decodeForView(const QString& path, const ViewDecodeRequest& request);

} // namespace kx::imaging
