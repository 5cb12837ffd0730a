/*
 * Wraps the imaging decode and encode calls for one bound bitmap, copying the public load and save
 * parameters into their options and the decoded facts back, and passing progress through
 * MeterAccepts to Meter and the progress signal.
 */
#include "common/ui/ImageIO.h"

#include "common/ui/LoadMeterRule.h"
#include "imaging/ImageCodecs.h"
#include "imaging/ImageProbe.h"

namespace kx::common {

using namespace kx::imaging;

TImageIO::TImageIO(kx::imaging::Bitmap* bound, int meterStep, QObject* parent)
    : QObject(parent), m_bitmap(bound), m_step(meterStep)
{
}

void TImageIO::ReportProgress(int percent)
{
    if (!MeterAccepts(percent, m_step))
        return;
    if (Meter)
        Meter(percent);
    emit progress(percent);
}

ImageInfo TImageIO::ParamsFromFile(const QString& path) const
{
    return probeFile(path);
}

ImageError TImageIO::LoadFromFile(const QString& path)
{
    m_abort = false;
    m_damaged = false;
    m_message.clear();
    if (!m_bitmap)
        return ImageError::InvalidBitmap;
    DecodeOptions options;
    options.jpegScale = JpegScale;
    options.keepMarkers = true;
    options.progress = [this](int percent) {
        ReportProgress(percent);
        // Returning false tells the decoder to stop, which is how Abort takes effect.
        return !m_abort;
    };
    DecodeResult r = decodeFile(path, options);
    // Reset so an abort that arrived during this load does not stop the next one.
    m_abort = false;
    if (!r.ok()) {
        m_message = r.message.isEmpty() ? errorText(r.error) : r.message;
        // A failed result that carries no error code is reported as Corrupt, so a failure never
        // returns None.
        return r.error == ImageError::None ? ImageError::Corrupt : r.error;
    }
    *m_bitmap = std::move(r.bitmap);
    m_damaged = r.damaged;
    Markers = std::move(r.markers);
    LoadedFormat = r.format;
    BitsPerSample = 8;
    SamplesPerPixel = 3;
    // A file without a resolution keeps the DPI from before.
    if (r.xDpi > 0 && r.yDpi > 0) {
        DpiX = r.xDpi;
        DpiY = r.yDpi;
    }
    return ImageError::None;
}

ImageError TImageIO::SaveToFile(const QString& path)
{
    m_message.clear();
    if (!m_bitmap || m_bitmap->isNull())
        return ImageError::InvalidBitmap;
    EncodeOptions options;
    options.jpegQuality = JpegQuality;
    options.xDpi = DpiX;
    options.yDpi = DpiY;
    options.keepMarkers = KeepJpegMarkers;
    if (KeepJpegMarkers)
        options.markers = Markers;
    ReportProgress(0);
    const ImageError e = encodeFile(path, *m_bitmap, options, &m_message);
    if (e != ImageError::None && m_message.isEmpty())
        m_message = errorText(e);
    // 100 then 0 fills the meter and empties it again; both values always pass MeterAccepts.
    ReportProgress(100);
    ReportProgress(0);
    return e;
}

} // namespace kx::common
