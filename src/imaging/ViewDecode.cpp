/*
 * Probes the file header, turns the cases that cannot be shown into an outcome, and decodes the
 * rest through decodeFile. A JPEG is decoded at a divisor fitted to the requested view. The
 * returned result carries the probed header on every path, so a caller still has the sides and bit
 * depth after HeaderOnly or DecodeFailed.
 */
#include "imaging/ViewDecode.h"

#include "imaging/ImageCodecs.h"
#include "imaging/ImageProbe.h"
#include "imaging/JpegScale.h"

#include <utility>

namespace kx::imaging {

ViewDecodeResult decodeForView(const QString& path, const ViewDecodeRequest& request)
{
    ViewDecodeResult r;
    r.info = probeFile(path);
    if (r.info.error == ImageError::FileMissing) {
        r.outcome = ViewDecodeOutcome::FileMissing;
        return r;
    }
    if (r.info.format == ImageFormat::Unknown) {
        r.outcome = ViewDecodeOutcome::UnknownFormat;
        return r;
    }
    // Zero sides are tested before the general ok() check, so a 0 x 0 header gets ZeroSize and not
    // UnknownFormat.
    if (r.info.width == 0 || r.info.height == 0 || r.info.error == ImageError::ZeroSize) {
        r.outcome = ViewDecodeOutcome::ZeroSize;
        return r;
    }
    if (!r.info.ok()) {
        r.outcome = ViewDecodeOutcome::UnknownFormat;
        return r;
    }
    // For example, a header with no count of its own that gives 8 bits per sample and 3 samples
    // yields 8 * 3 = 24.
    r.bitsPerPixel = r.info.bitsPerPixel > 0 ? r.info.bitsPerPixel : r.info.bitsPerSample * r.info.samplesPerPixel;
    if (request.headerOnly) {
        r.outcome = ViewDecodeOutcome::HeaderOnly;
        return r;
    }
    DecodeOptions options;
    options.keepMarkers = false;
    options.progress = request.progress;
    if (r.info.format == ImageFormat::Jpeg && !request.view.isEmpty()) {
        int w = r.info.width, h = r.info.height;
        // The picture meets the view turned, so its stored sides are swapped first: a 4000 x 3000
        // JPEG that will be shown a quarter turned is fitted as 3000 x 4000.
        if (request.sidesSwapped)
            std::swap(w, h);
        options.jpegScale = jpegScaleForView(w, h, request.view.width(), request.view.height());
    }
    DecodeResult decoded = decodeFile(path, options);
    if (!decoded.ok()) {
        r.outcome = ViewDecodeOutcome::DecodeFailed;
        return r;
    }
    r.outcome = ViewDecodeOutcome::Decoded;
    r.scale = decoded.scale;
    r.bitmap = std::move(decoded.bitmap);
    return r;
}

} // namespace kx::imaging
