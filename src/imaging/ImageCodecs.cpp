/*
 * Dispatches picture decoding and encoding to the per-format codecs. Decoding detects the format
 * from the bytes and calls the matching codec; GIF, ICO, CUR and PNM go through Qt's QImageReader
 * with the same zero-size, size, truncation and progress checks. Files are opened with
 * openPictureFile and read whole into memory under a size cap. Encoding picks a writer only by the
 * normalised extension, and encodeFile writes the result through writeBytesAtomically.
 */
#include "imaging/ImageCodecs.h"

#include "imaging/AtomicFile.h"
#include "imaging/BmpCodec.h"
#include "imaging/HeifCodec.h"
#include "imaging/ImageProbe.h"
#include "imaging/JpegCodec.h"
#include "imaging/PcxCodec.h"
#include "imaging/PngCodec.h"
#include "imaging/TgaCodec.h"
#include "imaging/TiffCodec.h"
#include "imaging/WebpCodec.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>

namespace kx::imaging {

namespace {

// Upper clamp, in megabytes, for QImageReader's allocation limit.
constexpr quint64 kQtAllocationLimitMb = 256; // Qt's default

const char* qtFormatName(ImageFormat f)
{
    switch (f) {
    case ImageFormat::Gif: return "gif";
    case ImageFormat::Ico: return "ico";
    case ImageFormat::Cur: return "cur";
    case ImageFormat::Pnm: return "ppm"; // Qt's reader takes P1..P6 under any of its names
    case ImageFormat::Webp: return "webp";
    default: return nullptr;
    }
}

DecodeResult decodeWithQt(const uint8_t* data, size_t size, ImageFormat format, const DecodeOptions& options)
{
    DecodeResult result;
    result.format = format;
    const ImageInfo info = probeBytes(data, size);
    // Only a successful probe is held to the size limits; a probe error other than ZeroSize does
    // not stop decoding, and Qt then judges the bytes.
    if (info.error == ImageError::ZeroSize || (info.ok() && !bitmapSizeAllowed(info.width, info.height))) {
        result.error = info.error == ImageError::ZeroSize ? ImageError::ZeroSize : ImageError::TooLarge;
        return result;
    }
    if (info.ok() && !dataCanHold(size, quint64(info.width) * quint64(info.height), kMaxPixelsPerDataByte)) {
        result.error = ImageError::Truncated;
        result.message = QStringLiteral("file too short for a %1 x %2 picture").arg(info.width).arg(info.height);
        return result;
    }
    if (options.progress && !options.progress(0)) {
        result.error = ImageError::Aborted;
        return result;
    }
    // fromRawData wraps the caller's bytes without copying, so `data` must stay valid until the
    // reader is done.
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, qtFormatName(format));
    // Orientation metadata is not applied while reading.
    reader.setAutoTransform(false);
    // Qt's own ceiling, in megabytes of 32-bit pixels, for sizes the header probe cannot see
    // (the pictures inside an icon file).
    const quint64 maxPixels = quint64(size) * kMaxPixelsPerDataByte;
    // The limit is size × kMaxPixelsPerDataByte pixels at 4 bytes each, in megabytes, clamped to 1
    // … 256, so a tiny file still gets 1 MB and a huge one no more than Qt's default.
    reader.setAllocationLimit(int(std::clamp<quint64>(maxPixels * 4 / (1 << 20), 1, kQtAllocationLimitMb)));
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        result.error = reader.error() == QImageReader::UnsupportedFormatError ? ImageError::Unsupported
                                                                               : ImageError::Corrupt;
        result.message = reader.errorString();
        return result;
    }
    // Checked again on the decoded picture, since the probe may have failed or not seen the
    // picture Qt read.
    if (!bitmapSizeAllowed(image.width(), image.height())) {
        result.error = ImageError::TooLarge;
        return result;
    }
    result.bitmap = toBitmap(image);
    if (result.bitmap.isNull()) {
        result.error = ImageError::OutOfMemory;
        return result;
    }
    if (options.progress)
        options.progress(100);
    return result;
}

QString normalisedExtension(const QString& extension)
{
    // Trims, lowercases and drops one leading dot: " .JPG " becomes "jpg".
    QString e = extension.trimmed().toLower();
    if (e.startsWith(QLatin1Char('.')))
        e.remove(0, 1);
    return e;
}

} // namespace

QString formatName(ImageFormat format)
{
    switch (format) {
    case ImageFormat::Unknown: return QStringLiteral("unknown");
    case ImageFormat::Jpeg: return QStringLiteral("JPEG");
    case ImageFormat::Png: return QStringLiteral("PNG");
    case ImageFormat::Bmp: return QStringLiteral("BMP");
    case ImageFormat::Tiff: return QStringLiteral("TIFF");
    case ImageFormat::Gif: return QStringLiteral("GIF");
    case ImageFormat::Pcx: return QStringLiteral("PCX");
    case ImageFormat::Tga: return QStringLiteral("TGA");
    case ImageFormat::Ico: return QStringLiteral("ICO");
    case ImageFormat::Cur: return QStringLiteral("CUR");
    case ImageFormat::Pnm: return QStringLiteral("PNM");
    case ImageFormat::Webp: return QStringLiteral("WEBP");
    case ImageFormat::Heif: return QStringLiteral("HEIF");
    }
    return QStringLiteral("unknown");
}

DecodeResult decodeBytes(const uint8_t* data, size_t size, const DecodeOptions& options, const QString& extension)
{
    // detectFormat returns Unknown for null data, which lands on UnknownFormat below.
    const ImageFormat format = detectFormat(data, size, normalisedExtension(extension));
    switch (format) {
    case ImageFormat::Jpeg: return decodeJpeg(data, size, options);
    case ImageFormat::Png: return decodePng(data, size, options);
    case ImageFormat::Bmp: return decodeBmp(data, size, options);
    case ImageFormat::Tiff: return decodeTiff(data, size, options);
    case ImageFormat::Pcx: return decodePcx(data, size, options);
    case ImageFormat::Tga: return decodeTga(data, size, options);
    case ImageFormat::Gif:
    case ImageFormat::Ico:
    case ImageFormat::Cur:
    case ImageFormat::Pnm: return decodeWithQt(data, size, format, options);
    case ImageFormat::Webp: return decodeWebp(data, size, options);
    case ImageFormat::Heif: return decodeHeif(data, size, options);
    case ImageFormat::Unknown: break;
    }
    DecodeResult result;
    result.error = ImageError::UnknownFormat;
    return result;
}

bool readPictureFile(const QString& path, QByteArray& bytes, ImageError& error, QString* why)
{
    // Cleared first so a failed call never leaves older contents behind.
    bytes.clear();
    QFile f;
    if (!openPictureFile(path, f, error, why))
        return false;
    // Whole files are read into memory; nothing we decode is near this size.
    constexpr qint64 kMaxFileBytes = qint64(1) << 30;
    if (f.size() > kMaxFileBytes) {
        error = ImageError::TooLarge;
        return false;
    }
    // The read is capped at the same bound even though the size was just checked.
    bytes = f.read(kMaxFileBytes);
    // Only the device's error state decides failure; a short read without an error is kept as
    // read.
    if (f.error() != QFileDevice::NoError) {
        bytes.clear();
        error = ImageError::ReadFailed;
        if (why)
            *why = f.errorString();
        return false;
    }
    error = ImageError::None;
    return true;
}

DecodeResult decodeFile(const QString& path, const DecodeOptions& options)
{
    DecodeResult result;
    QByteArray bytes;
    // The error and message go straight into the result; the path's suffix reaches detectFormat,
    // which uses it only for TGA.
    if (!readPictureFile(path, bytes, result.error, &result.message))
        return result;
    return decodeBytes(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()), options,
                       QFileInfo(path).suffix());
}

DecodeResult decodeEmbeddedThumbnail(const QByteArray& jpegBytes, int jpegScale)
{
    // Markers are dropped, the fast JPEG path is asked for, and jpegScale is passed on.
    DecodeOptions options;
    options.jpegScale = jpegScale;
    options.keepMarkers = false;
    options.fastJpeg = true;
    return decodeJpeg(reinterpret_cast<const uint8_t*>(jpegBytes.constData()), size_t(jpegBytes.size()), options);
}

QStringList pictureNameFilters()
{
    return {QStringLiteral("*.JPEG"), QStringLiteral("*.JPG"), QStringLiteral("*.JPE"), QStringLiteral("*.PCX"),
            QStringLiteral("*.TIFF"), QStringLiteral("*.TIF"), QStringLiteral("*.BMP"), QStringLiteral("*.TGA"),
            QStringLiteral("*.EMF"), QStringLiteral("*.WMF"), QStringLiteral("*.ICO"), QStringLiteral("*.PNG"),
            // What phones and web pages save.
            QStringLiteral("*.HEIC"), QStringLiteral("*.HEIF"), QStringLiteral("*.HIF"), QStringLiteral("*.AVIF"),
            QStringLiteral("*.WEBP")};
}

bool canWriteExtension(const QString& extension)
{
    // Must stay in step with the extensions encodeBytes accepts.
    static const char* const exts[] = {"jpg", "jpeg", "jpe", "bmp", "dib", "png", "tif", "tiff"};
    const QString e = normalisedExtension(extension);
    for (const char* x : exts)
        if (e == QLatin1String(x))
            return true;
    return false;
}

ImageError encodeBytes(const Bitmap& bitmap, const QString& extension, const EncodeOptions& options, QByteArray& out)
{
    // Matching uses the normalised form, so "JPG" and ".jpg" both pick the JPEG writer; anything
    // unlisted is UnknownExtension.
    const QString e = normalisedExtension(extension);
    if (e == QLatin1String("jpg") || e == QLatin1String("jpeg") || e == QLatin1String("jpe"))
        return encodeJpeg(bitmap, options, out);
    if (e == QLatin1String("bmp") || e == QLatin1String("dib"))
        return encodeBmp(bitmap, options, out);
    if (e == QLatin1String("png"))
        return encodePng(bitmap, options, out);
    if (e == QLatin1String("tif") || e == QLatin1String("tiff"))
        return encodeTiff(bitmap, options, out);
    return ImageError::UnknownExtension;
}

ImageError encodeFile(const QString& path, const Bitmap& bitmap, const EncodeOptions& options, QString* errorMessage)
{
    QByteArray bytes;
    // Encoding finishes before the disk is touched, so an encoder error leaves the path as it was.
    const ImageError e = encodeBytes(bitmap, QFileInfo(path).suffix(), options, bytes);
    if (e != ImageError::None)
        return e;
    return writeBytesAtomically(path, bytes, errorMessage) ? ImageError::None : ImageError::WriteFailed;
}

} // namespace kx::imaging
