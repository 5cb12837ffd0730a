/*
 * Resizes pictures: the size rules with half-even rounding, the aspect filter, the output name,
 * and an in-memory resize that probes, decodes (shrinking a JPEG on load), resamples and hands DPI
 * and source markers to the encoder. MakeResizedPicture and ResizePictureFile both use
 * resizeInMemory. The first encodes to bytes for the parallel run, and the second writes straight
 * to a path it asks for once the new size is known. CResizeImage::Run resets the overwrite policy
 * and gives TResizeRunSteps to RunPictureWrites. There, Prepare runs on workers, and only Resolve
 * touches the policy and the host.
 */
#include "imagetools/ResizeImage.h"

#include "common/PathText.h"
#include "imagetools/ImageOutput.h"
#include "imagetools/PictureWritePipeline.h"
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

// The bounds are inclusive because each test only rejects a strictly outside ratio. With Between
// 1..1.34, 4000x3000 (1.333) passes and 3000x4000 (0.75) is refused. A zero height is refused
// unless the mode is Any.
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

// Percent mode returns early, so onlyZoomOut applies only in pixel mode. For example, 50% of
// 801x601 gives 400.5→400 and 300.5→300. ByWidth 800 on 4000x3000 gives 800x600. The other side is
// derived from the already rounded side.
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
    // If either new side would exceed the source, the source size is kept unchanged.
    // resizeInMemory then sees no size change and does not resample.
    if (size.onlyZoomOut && (width < w || height < h))
        return {width, height};
    return {w, h};
}

// The ratio is printed with three decimals, then trailing zeros and a bare point are dropped. So
// 4000x3000 gives "4000x3000(1.333)", and 2000x1000 goes "2.000" → "2" and gives "2000x1000(2)".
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
    // The setting is passed as its int value along with both sizes, and the imaging layer makes
    // the choice.
    return resolveFilterSetting(int(setting), from.width(), from.height(), to.width(), to.height());
}

// With prefix and appendWidth on, source base B and new width 800 give "Resize_B_800" plus the
// extension chosen by extIndex.
QString ResizeOutputName(const QString& sourceName, int newWidth, const TResizeOptions& options)
{
    QString name = options.prefix ? QStringLiteral("Resize_") : QString();
    name += common::NameWithoutExt(sourceName);
    if (options.appendWidth)
        name += QLatin1Char('_') + QString::number(newWidth);
    return name + OutputExtension(options.extIndex);
}

namespace {

// A picture resized in memory, with what its encoder needs to carry over.
struct ResizedBitmap {
    TResizeOutcome outcome;  // result empty on success
    Bitmap bitmap;
    EncodeOptions encode;
};

ResizedBitmap resizeInMemory(const QString& file, const TResizeOptions& options, int threads)
{
    // fail clears the bitmap and moves the whole result out, so every early return carries only
    // the outcome's texts and whatever sizes were already set.
    ResizedBitmap r;
    TResizeOutcome& o = r.outcome;
    auto fail = [&r](const QString& result, const QString& reason) {
        r.outcome.result = result;
        r.outcome.reason = reason;
        r.bitmap = Bitmap();
        return std::move(r);
    };
    const ImageInfo info = probeFile(file);
    // A probe that succeeds but reports a non-positive side is treated as corrupt.
    if (!info.ok() || info.width <= 0 || info.height <= 0)
        return fail(kResultReadFailed, errorText(info.ok() ? ImageError::Corrupt : info.error, info.message));
    const int w = info.width, h = info.height;
    o.from = QSize(w, h);
    // The aspect and size checks come before decoding, so a refused picture costs only a probe.
    if (!options.aspect.Passes(w, h))
        return fail(kResultAspectRefused, {});
    const QSize newSize = NewSize(options.size, w, h);
    o.to = newSize;
    if (newSize.width() <= 0 || newSize.height() <= 0)
        return fail(kResultBadNewSize, {});
    const bool resample = newSize != QSize(w, h);

    // Shrink on load: a JPEG is decoded at the smallest eighths scale that still covers the
    // target, which costs a fraction of the full decode and leaves the filter little to do.
    DecodeOptions decodeOptions;
    if (resample && info.format == ImageFormat::Jpeg)
        decodeOptions.jpegEighths = jpegEighthsForTarget(w, h, newSize.width(), newSize.height());
    DecodeResult decoded = decodeFile(file, decodeOptions);
    if (!decoded.clean())
        return fail(kResultReadFailed, decoded.problem());
    o.decodeEighths = decoded.eighths;

    r.bitmap = std::move(decoded.bitmap);
    // This compares the decoded size, not `resample`, because a shrink-on-load decode can land
    // exactly on the target and then needs no filter. The filter is chosen from the source size,
    // not the decoded one.
    if (r.bitmap.size() != newSize) {
        o.filter = ChooseFilter(options.filter, QSize(w, h), newSize);
        r.bitmap = resampled(r.bitmap, newSize.width(), newSize.height(), o.filter, threads);
        if (r.bitmap.isNull())
            return fail(kResultProcessFailed, QStringLiteral("resampling failed"));
    }
    r.encode.jpegQuality = options.jpegQuality;
    // DPI is carried over only when both axes are known.
    if (decoded.xDpi > 0 && decoded.yDpi > 0) {
        r.encode.xDpi = decoded.xDpi;
        r.encode.yDpi = decoded.yDpi;
    }
    // The source's segments (EXIF among them) go along into a JPEG output.
    r.encode.keepMarkers = true;
    r.encode.markers = std::move(decoded.markers);
    return r;
}

} // namespace

// `encoded` is cleared first, so any failure leaves it empty. On success the result stays empty,
// which the run treats as "write these bytes".
TResizeOutcome MakeResizedPicture(const QString& file, const TResizeOptions& options, QByteArray& encoded, int threads)
{
    encoded.clear();
    ResizedBitmap r = resizeInMemory(file, options, threads);
    if (!r.outcome.result.isEmpty())
        return r.outcome;
    const ImageError e = encodeBytes(r.bitmap, OutputExtension(options.extIndex), r.encode, encoded);
    if (e != ImageError::None) {
        r.outcome.result = kResultSaveFailed;
        r.outcome.reason = errorText(e);
    }
    return r.outcome;
}

// `target` is called only after the picture is made, so a source that fails never asks for a name.
TResizeOutcome ResizePictureFile(const QString& file, const TResizeOptions& options,
                                 const std::function<QString(QSize newSize)>& target)
{
    ResizedBitmap r = resizeInMemory(file, options, 0);
    TResizeOutcome& o = r.outcome;
    if (!o.result.isEmpty())
        return o;
    const QString path = target(o.to);
    if (path.isEmpty()) {
        o.result = kResultSaveFailed;
        o.reason = QStringLiteral("no free file name is left");
        return o;
    }
    QString writeError;
    const ImageError e = encodeFile(path, r.bitmap, r.encode, &writeError);
    if (e != ImageError::None) {
        o.result = kResultSaveFailed;
        // The system's words are added in parentheses after the error text when there are any.
        o.reason = writeError.isEmpty() ? errorText(e) : errorText(e) + QStringLiteral(" (") + writeError + QLatin1Char(')');
        return o;
    }
    o.result = common::kResultDone;
    o.written = path;
    return o;
}

namespace {

// The resize tool's part of a run over every core.
class TResizeRunSteps : public IPictureRunSteps {
public:
    // It holds references to Run's arguments and its members, so it must not outlive the Run call
    // that creates it.
    TResizeRunSteps(const QStringList& files, const TResizeOptions& options, common::TOverwritePolicy& policy,
                    common::IBatchHost& host)
        : m_files(files), m_options(options), m_policy(policy), m_host(host)
    {
    }

    TPreparedPicture Prepare(int index, int threads) override
    {
        TPreparedPicture p;
        const TResizeOutcome o = MakeResizedPicture(m_files[index], m_options, p.bytes, threads);
        p.result = o.result;
        p.reason = o.reason;
        // The wanted path is set only on success. Its width is the outcome's new width, which is
        // the source width when onlyZoomOut kept the size.
        if (o.result.isEmpty())
            p.wanted = folderFor(m_files[index]) +
                       ResizeOutputName(QFileInfo(m_files[index]).fileName(), o.to.width(), m_options);
        return p;
    }
    QString Resolve(const QString& wanted) override { return ResolveOutputPath(wanted, m_policy, m_host); }
    // This matches ResizeOutputName without the width and extension, which are unknown before
    // Prepare. So every name this file could get starts with it, for example folder + "Resize_B".
    QString DestinationStart(int index) const override
    {
        const QString prefix = m_options.prefix ? QStringLiteral("Resize_") : QString();
        return folderFor(m_files[index]) + prefix + common::NameWithoutExt(QFileInfo(m_files[index]).fileName());
    }
    QString DestinationExtension() const override { return OutputExtension(m_options.extIndex); }

private:
    QString folderFor(const QString& file) const
    {
        // The option folder is used as given (with its trailing separator). Otherwise the source's
        // own folder is used with "/" appended.
        return m_options.useNewPath ? m_options.folder : QFileInfo(file).absolutePath() + QLatin1Char('/');
    }

    const QStringList& m_files;
    const TResizeOptions& m_options;
    common::TOverwritePolicy& m_policy;
    common::IBatchHost& m_host;
};

} // namespace

exiftools::BatchReport CResizeImage::Run(const QStringList& files, common::IBatchHost& host, int workers)
{
    // Each run starts from a reset overwrite policy instead of the state left by an earlier run.
    m_policy.Reset();
    TResizeRunSteps steps(files, m_options, m_policy, host);
    return RunPictureWrites(files, host, kResizeCaption, steps, workers);
}

} // namespace kx::imagetools
