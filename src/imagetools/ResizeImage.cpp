#include "imagetools/ResizeImage.h"

#include "common/PathText.h"
#include "imagetools/ImageOutput.h"
#include "imaging/ImageCodecs.h"
#include "imaging/ImageProbe.h"
#include "imaging/JpegScale.h"

#include <QFileInfo>
#include <cfenv>
#include <cmath>
#include <limits>

namespace kx::imagetools {

using namespace kx::imaging;

int RoundHalfEven(double value)
{
    if (!std::isfinite(value) || value <= double(std::numeric_limits<int>::min()) ||
        value >= double(std::numeric_limits<int>::max()))
        return 0;
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(value);
    std::fesetround(saved);
    return int(r);
}

bool TAspectFilter::Passes(int width, int height) const
{
    if (mode == AspectMode::Any)
        return true;
    if (height == 0)
        return false;
    const double f = double(width) / double(height);
    switch (mode) {
    case AspectMode::Between:
        return !(f < between1 || f > between2);
    case AspectMode::AtLeast:
        return !(f < atLeast);
    case AspectMode::AtMost:
        return !(f > atMost);
    case AspectMode::Any:
        break;
    }
    return true;
}

QSize NewSize(const TResizeSize& size, int width, int height)
{
    if (width <= 0 || height <= 0)
        return {0, 0};
    int w = 0, h = 0;
    if (size.mode == ResizeMode::Percent) {
        w = RoundHalfEven(double(width) * size.percent / 100.0);
        h = RoundHalfEven(double(height) * size.percent / 100.0);
        return {w, h};
    }
    switch (size.keep) {
    case KeepRatio::ByWidth:
        w = RoundHalfEven(size.newWidth);
        h = RoundHalfEven(w * (double(height) / double(width)));
        break;
    case KeepRatio::ByHeight:
        h = RoundHalfEven(size.newHeight);
        w = RoundHalfEven(h * (double(width) / double(height)));
        break;
    case KeepRatio::None:
        w = RoundHalfEven(size.newWidth);
        h = RoundHalfEven(size.newHeight);
        break;
    }
    if (size.onlyZoomOut && (width < w || height < h))
        return {width, height};
    return {w, h};
}

ResampleFilter ChooseFilter(FilterSetting setting, QSize from, QSize to)
{
    return resolveFilterSetting(int(setting), from.width(), from.height(), to.width(), to.height());
}

QString ResizeOutputName(const QString& sourceName, int newWidth, const TResizeOptions& options)
{
    QString name = options.prefix ? QStringLiteral("Resize_") : QString();
    name += common::NameWithoutExt(sourceName);
    if (options.appendWidth)
        name += QLatin1Char('_') + QString::number(newWidth);
    return name + OutputExtension(options.extIndex);
}

exiftools::BatchReport CResizeImage::Run(const QStringList& files, common::IBatchHost& host)
{
    m_policy.Reset();
    return exiftools::RunBatch(files, host, kResizeCaption,
                               [&](int index, bool&) { return ProcessFile(files[index], host); });
}

QString CResizeImage::ProcessFile(const QString& file, common::IBatchHost& host, QString* written)
{
    const QFileInfo source(file);
    const ImageInfo info = probeFile(file);
    if (!info.ok() || info.width <= 0 || info.height <= 0)
        return kResultReadFailed;
    const int w = info.width, h = info.height;
    if (!m_options.aspect.Passes(w, h))
        return kResultAspectRefused;
    const QSize target = NewSize(m_options.size, w, h);
    if (target.width() <= 0 || target.height() <= 0)
        return kResultBadNewSize;
    const bool resample = target != QSize(w, h);

    // Shrink on load: a JPEG is decoded at the largest DCT scale that keeps twice the target,
    // so the filter still has enough pixels to work with.
    DecodeOptions decodeOptions;
    if (resample && info.format == ImageFormat::Jpeg)
        decodeOptions.jpegScale = jpegScaleForTarget(w, h, 2 * target.width(), 2 * target.height());
    const DecodeResult decoded = decodeFile(file, decodeOptions);
    if (!decoded.clean())
        return kResultReadFailed;

    const QString folder = m_options.useNewPath ? m_options.folder : source.absolutePath() + QLatin1Char('/');
    const QString path =
        ResolveOutputPath(folder + ResizeOutputName(source.fileName(), target.width(), m_options), m_policy, host);
    if (path.isEmpty())
        return kResultSaveFailed;

    Bitmap result = decoded.bitmap;
    if (result.size() != target) {
        result = resampled(decoded.bitmap, target.width(), target.height(),
                           ChooseFilter(m_options.filter, QSize(w, h), target));
        if (result.isNull())
            return kResultProcessFailed;
    }
    EncodeOptions encodeOptions;
    encodeOptions.jpegQuality = m_options.jpegQuality;
    if (decoded.xDpi > 0 && decoded.yDpi > 0) {
        encodeOptions.xDpi = decoded.xDpi;
        encodeOptions.yDpi = decoded.yDpi;
    }
    // The source's segments (EXIF among them) go along into a JPEG output.
    encodeOptions.keepMarkers = true;
    encodeOptions.markers = decoded.markers;
    if (encodeFile(path, result, encodeOptions) != ImageError::None)
        return kResultSaveFailed;
    if (written)
        *written = path;
    return common::kResultDone;
}

} // namespace kx::imagetools
