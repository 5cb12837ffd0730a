#include "imaging/GridThumbnail.h"

#include "imaging/ImageCodecs.h"
#include "imaging/ImageProbe.h"
#include "imaging/JpegScale.h"
#include "imaging/Resample.h"

#include <algorithm>
#include <cmath>

namespace kx::imaging {

QSize thumbCellSize(int sizeIndex)
{
    return QSize((sizeIndex + 1) * 20, (sizeIndex + 1) * 15);
}

QSize fitIntoCell(QSize picture, QSize cell)
{
    if (picture.width() <= 0 || picture.height() <= 0 || cell.width() <= 0 || cell.height() <= 0)
        return {};
    if (picture.width() <= cell.width() && picture.height() <= cell.height())
        return picture;
    const double f = std::min(double(cell.width()) / picture.width(), double(cell.height()) / picture.height());
    return QSize(std::max(1, int(picture.width() * f)), std::max(1, int(picture.height() * f)));
}

namespace {

Bitmap fitted(const Bitmap& bmp, QSize cell)
{
    const QSize target = fitIntoCell(bmp.size(), cell);
    if (target == bmp.size())
        return bmp;
    return resampled(bmp, target.width(), target.height(), ResampleFilter::Lanczos3, 1);
}

bool usable(const Bitmap& thumb, QSize cell)
{
    return thumb.width() * 4 >= cell.width() * 3 || thumb.height() * 4 >= cell.height() * 3;
}

} // namespace

ThumbResult makeThumbnail(const QString& path, QSize cell, const EmbeddedThumbnailFn& embedded)
{
    ThumbResult result;
    if (cell.isEmpty()) {
        result.error = ImageError::ZeroSize;
        return result;
    }
    if (embedded) {
        const QByteArray bytes = embedded(path);
        if (!bytes.isEmpty()) {
            // A big embedded preview is still cheaper at a reduced scale.
            int scale = 1;
            const ImageInfo info = probeBytes(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
            if (info.ok())
                scale = jpegScaleForTarget(info.width, info.height, cell.width(), cell.height());
            const DecodeResult thumb = decodeEmbeddedThumbnail(bytes, scale);
            if (thumb.ok() && !thumb.damaged && usable(thumb.bitmap, cell)) {
                result.image = fitted(thumb.bitmap, cell);
                if (!result.image.isNull()) {
                    result.source = ThumbSource::Embedded;
                    return result;
                }
            }
        }
    }
    DecodeOptions options;
    options.keepMarkers = false;
    options.fastJpeg = true;
    const ImageInfo info = probeFile(path);
    if (!info.ok()) {
        result.error = info.error;
        result.message = info.message;
        return result;
    }
    if (info.format == ImageFormat::Jpeg) {
        const QSize target = fitIntoCell(QSize(info.width, info.height), cell);
        options.jpegScale = jpegScaleForTarget(info.width, info.height, target.width(), target.height());
    }
    const DecodeResult decoded = decodeFile(path, options);
    result.message = decoded.message;
    if (!decoded.ok()) {
        result.error = decoded.error;
        return result;
    }
    result.image = fitted(decoded.bitmap, cell);
    if (result.image.isNull()) {
        result.error = ImageError::OutOfMemory;
        return result;
    }
    result.source = decoded.damaged ? ThumbSource::Damaged : ThumbSource::Decoded;
    if (decoded.damaged)
        result.error = ImageError::Corrupt;
    return result;
}

} // namespace kx::imaging
