#include "imaging/GridThumbnail.h"

#include "imaging/HeifCodec.h"
#include "imaging/ImageCodecs.h"
#include "imaging/ImageProbe.h"
#include "imaging/JpegScale.h"
#include "imaging/Resample.h"
#include "imaging/Transforms.h"
#include "platform/ThumbnailCache.h"

#include <QBuffer>
#include <QImageWriter>
#include <zlib.h>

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

bool hasHeifName(const QString& path)
{
    const QString ext = extensionOf(path);
    return ext == QLatin1String("heic") || ext == QLatin1String("heif") || ext == QLatin1String("hif")
        || ext == QLatin1String("avif");
}

// The file's own HEIF thumbnail item when it covers the box; null otherwise (also for a file
// that is no HEIF file after all).
DecodeResult heifThumbnailItem(const QString& path, QSize box)
{
    QFile f;
    ImageError error = ImageError::None;
    if (!openPictureFile(path, f, error))
        return {};
    DecodeResult item = decodeHeifThumbnailFile(f, box);
    if (item.ok() && !usable(item.bitmap, box))
        return {};
    return item;
}

} // namespace

QByteArray desktopThumbnailPng(const QString& picture, const Bitmap& thumbnail)
{
    using kx::platform::TThumbnailCache;
    const qint64 mtime = TThumbnailCache::FileMTime(picture);
    if (thumbnail.isNull() || mtime < 0)
        return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(thumbnail.convertToFormat(QImage::Format_RGB32)))
        return {};
    // The keys go in as plain tEXt chunks right after the header, as the convention has them
    // (Qt would compress the longer ones).
    constexpr qsizetype kAfterHeader = 8 + 4 + 4 + 13 + 4;  // signature, IHDR's length, type, data, CRC
    if (png.size() < kAfterHeader || png.mid(12, 4) != "IHDR")
        return {};
    QByteArray keys;
    const auto addText = [&keys](const QByteArray& key, const QByteArray& value) {
        const QByteArray body = "tEXt" + key + '\0' + value;
        const quint32 length = quint32(body.size() - 4);
        const quint32 crc = quint32(crc32(crc32(0L, nullptr, 0), reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size())));
        keys.append(char(length >> 24)).append(char(length >> 16)).append(char(length >> 8)).append(char(length));
        keys.append(body);
        keys.append(char(crc >> 24)).append(char(crc >> 16)).append(char(crc >> 8)).append(char(crc));
    };
    addText("Thumb::URI", TThumbnailCache::FileUri(picture).toLatin1());
    addText("Thumb::MTime", QByteArray::number(mtime));
    addText("Software", "Kaleidopix");
    png.insert(kAfterHeader, keys);
    return png;
}

namespace {

// A current thumbnail of the desktop's cache, fitted to the cell; null when there is none.
Bitmap fromDesktopCache(const kx::platform::TThumbnailCache& cache, const QString& path, QSize cell)
{
    const QByteArray png = cache.Lookup(path, kx::platform::TThumbnailCache::FlavorFor(std::max(cell.width(), cell.height())));
    if (png.isEmpty())
        return {};
    QImage image;
    if (!image.loadFromData(png, "PNG") || image.isNull())
        return {};
    return fitted(image.convertToFormat(QImage::Format_BGR888), cell);
}

} // namespace

ThumbResult makeThumbnail(const QString& path, QSize cell, const EmbeddedThumbnailFn& embedded,
                          const kx::platform::TThumbnailCache* desktopCache)
{
    ThumbResult result;
    if (cell.isEmpty()) {
        result.error = ImageError::ZeroSize;
        return result;
    }
    const EmbeddedThumbnail facts = embedded ? embedded(path) : EmbeddedThumbnail();
    const int orientation = facts.orientation;
    // Pictures are fitted as stored, into the cell as it meets them before they are turned.
    const QSize storedCell = orientationSwapsSides(orientation) ? cell.transposed() : cell;
    const auto upright = [orientation](Bitmap bmp) {
        // A failed turn leaves the picture as it was, as the view does.
        TurnUpright(bmp, orientation);
        return bmp;
    };
    if (!facts.jpeg.isEmpty()) {
        const QByteArray& bytes = facts.jpeg;
        // A big embedded preview is still cheaper at a reduced scale.
        int scale = 1;
        const ImageInfo info = probeBytes(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
        if (info.ok())
            scale = jpegScaleForTarget(info.width, info.height, storedCell.width(), storedCell.height());
        const DecodeResult thumb = decodeEmbeddedThumbnail(bytes, scale);
        if (thumb.ok() && !thumb.damaged && usable(thumb.bitmap, storedCell)) {
            result.image = upright(fitted(thumb.bitmap, storedCell));
            if (!result.image.isNull()) {
                result.source = ThumbSource::Embedded;
                return result;
            }
        }
    }
    if (desktopCache) {
        // The cache holds pictures upright.
        result.image = fromDesktopCache(*desktopCache, path, cell);
        if (!result.image.isNull()) {
            result.source = ThumbSource::Decoded;
            return result;
        }
    }
    // What is decoded for the desktop's cache is the cache's size, the cell is fitted from that.
    using kx::platform::TThumbnailCache;
    const kx::platform::ThumbnailFlavor flavor = TThumbnailCache::FlavorFor(std::max(cell.width(), cell.height()));
    const int edge = TThumbnailCache::MaxEdge(flavor);
    const QSize box = desktopCache ? QSize(edge, edge) : storedCell;
    DecodeOptions options;
    options.keepMarkers = false;
    options.fastJpeg = true;
    DecodeResult decoded;
    if (hasHeifName(path)) {
        // HEIF files carry their own small picture: far cheaper than decoding the big one (and
        // than a header probe, which would read the file's boxes a second time).
        decoded = heifThumbnailItem(path, desktopCache ? box : cell);
        if (decoded.ok())
            result.source = ThumbSource::Embedded;
    }
    if (!decoded.ok()) {
        const ImageInfo info = probeFile(path);
        if (!info.ok()) {
            result.error = info.error;
            result.message = info.message;
            return result;
        }
        if (info.format == ImageFormat::Jpeg) {
            const QSize target = fitIntoCell(QSize(info.width, info.height), box);
            options.jpegScale = jpegScaleForTarget(info.width, info.height, target.width(), target.height());
        }
        decoded = decodeFile(path, options);
        result.source = ThumbSource::Decoded;
    }
    result.message = decoded.message;
    if (!decoded.ok()) {
        result.source = ThumbSource::Failed;
        result.error = decoded.error;
        return result;
    }
    if (desktopCache && !decoded.damaged) {
        const Bitmap shared = upright(fitted(decoded.bitmap, box));
        const QByteArray png = desktopThumbnailPng(path, shared);
        if (!png.isEmpty())
            desktopCache->Store(path, flavor, png);
        result.image = fitted(shared, cell);
    } else {
        result.image = upright(fitted(decoded.bitmap, storedCell));
    }
    if (result.image.isNull()) {
        result.source = ThumbSource::Failed;
        result.error = ImageError::OutOfMemory;
        return result;
    }
    if (decoded.damaged) {
        result.source = ThumbSource::Damaged;
        result.error = ImageError::Corrupt;
    }
    return result;
}

} // namespace kx::imaging
