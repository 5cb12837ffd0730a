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

QString PictureSizeText(int width, int height)
{
    QString text = QString::number(width) + QLatin1Char('x') + QString::number(height);
    if (height == 0)
        return text;
    QString ratio = QString::number(double(width) / double(height), 'f', 3);
    while (ratio.endsWith(QLatin1Char('0')))
        ratio.chop(1);
    if (ratio.endsWith(QLatin1Char('.')))
        ratio.chop(1);
    return text + QLatin1Char('(') + ratio + QLatin1Char(')');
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

TResizeOutcome ResizePictureFile(const QString& file, const TResizeOptions& options,
                                 const std::function<QString(QSize newSize)>& target)
{
    TResizeOutcome o;
    auto fail = [&o](const QString& result, const QString& reason) {
        o.result = result;
        o.reason = reason;
        return o;
    };
    const ImageInfo info = probeFile(file);
    if (!info.ok() || info.width <= 0 || info.height <= 0)
        return fail(kResultReadFailed, errorText(info.ok() ? ImageError::Corrupt : info.error, info.message));
    const int w = info.width, h = info.height;
    o.from = QSize(w, h);
    if (!options.aspect.Passes(w, h))
        return fail(kResultAspectRefused, {});
    const QSize newSize = NewSize(options.size, w, h);
    o.to = newSize;
    if (newSize.width() <= 0 || newSize.height() <= 0)
        return fail(kResultBadNewSize, {});
    const bool resample = newSize != QSize(w, h);

    // Shrink on load: a JPEG is decoded at the largest DCT scale that keeps twice the target,
    // so the filter still has enough pixels to work with.
    DecodeOptions decodeOptions;
    if (resample && info.format == ImageFormat::Jpeg)
        decodeOptions.jpegScale = jpegScaleForTarget(w, h, 2 * newSize.width(), 2 * newSize.height());
    const DecodeResult decoded = decodeFile(file, decodeOptions);
    if (!decoded.clean())
        return fail(kResultReadFailed, decoded.problem());
    o.decodeScale = decoded.scale;

    const QString path = target(newSize);
    if (path.isEmpty())
        return fail(kResultSaveFailed, QStringLiteral("no free file name is left"));

    Bitmap result = decoded.bitmap;
    if (result.size() != newSize) {
        o.filter = ChooseFilter(options.filter, QSize(w, h), newSize);
        result = resampled(decoded.bitmap, newSize.width(), newSize.height(), o.filter);
        if (result.isNull())
            return fail(kResultProcessFailed, QStringLiteral("resampling failed"));
    }
    EncodeOptions encodeOptions;
    encodeOptions.jpegQuality = options.jpegQuality;
    if (decoded.xDpi > 0 && decoded.yDpi > 0) {
        encodeOptions.xDpi = decoded.xDpi;
        encodeOptions.yDpi = decoded.yDpi;
    }
    // The source's segments (EXIF among them) go along into a JPEG output.
    encodeOptions.keepMarkers = true;
    encodeOptions.markers = decoded.markers;
    QString writeError;
    const ImageError e = encodeFile(path, result, encodeOptions, &writeError);
    if (e != ImageError::None)
        return fail(kResultSaveFailed,
                    writeError.isEmpty() ? errorText(e) : errorText(e) + QStringLiteral(" (") + writeError + QLatin1Char(')'));
    o.result = common::kResultDone;
    o.written = path;
    return o;
}

QString CResizeImage::ProcessFile(const QString& file, common::IBatchHost& host, QString* written)
{
    const QFileInfo source(file);
    const QString folder = m_options.useNewPath ? m_options.folder : source.absolutePath() + QLatin1Char('/');
    const TResizeOutcome o = ResizePictureFile(file, m_options, [&](QSize newSize) {
        return ResolveOutputPath(folder + ResizeOutputName(source.fileName(), newSize.width(), m_options), m_policy, host);
    });
    if (written)
        *written = o.written;
    return o.result;
}

} // namespace kx::imagetools
