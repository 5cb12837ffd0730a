/*
 * Makes JPEG test pictures whose four coloured quarters reveal how they were turned, reads those
 * quarters back as letters, and wraps a picture in an EXIF block carrying an Orientation and an
 * optional unturned thumbnail.
 */
#include "support/OrientedPictures.h"

#include "support/ExifFixtures.h"

#include "imaging/ImageCodecs.h"

namespace kx::test {

imaging::Bitmap QuarterBitmap(int width, int height)
{
    imaging::Bitmap bmp(width, height, imaging::kBitmapFormat);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Quarters split at width/2 and height/2, so width 5 puts columns 0 and 1 on the left
            // and 2 to 4 on the right.
            const bool right = x >= width / 2, bottom = y >= height / 2;
            const QRgb c = !bottom ? (right ? qRgb(0, 255, 0) : qRgb(255, 0, 0)) : (right ? qRgb(255, 255, 255) : qRgb(0, 0, 255));
            bmp.setPixel(x, y, c);
        }
    return bmp;
}

namespace {

QChar colourLetter(QRgb c)
{
    const int r = qRed(c), g = qGreen(c), b = qBlue(c);
    // Wide thresholds tolerate JPEG shifting the colours; white is tested first since it is bright
    // in all three channels.
    if (r > 160 && g > 160 && b > 160)
        return QLatin1Char('W');
    if (r > 160 && g < 100 && b < 100)
        return QLatin1Char('R');
    if (g > 160 && r < 100 && b < 100)
        return QLatin1Char('G');
    if (b > 160 && r < 100 && g < 100)
        return QLatin1Char('B');
    return QLatin1Char('?');
}

} // namespace

QString QuarterColours(const QImage& image)
{
    if (image.isNull())
        return QStringLiteral("null");
    const int w = image.width(), h = image.height();
    QString s;
    // Sampled at each quarter's centre, away from blurred borders: 40 x 20 reads (10,5), (30,5),
    // (10,15) and (30,15).
    for (const auto& [x, y] : {std::pair{w / 4, h / 4}, {3 * w / 4, h / 4}, {w / 4, 3 * h / 4}, {3 * w / 4, 3 * h / 4}})
        s += colourLetter(image.pixel(x, y));
    return s;
}

QByteArray OrientedJpeg(const imaging::Bitmap& stored, int orientation, const imaging::Bitmap& thumbnail)
{
    const TiffValues v(false);
    ExifLayout layout;
    layout.ifd0 = {v.shortEntry(274, std::uint16_t(orientation))};
    layout.exifIfd = std::vector<TiffEntry>{v.asciiEntry(0x9003, "2021:05:06 07:08:09")};
    if (!thumbnail.isNull()) {
        QByteArray thumb;
        imaging::encodeBytes(thumbnail, QStringLiteral("jpg"), {}, thumb);
        // Compression 6 in IFD1 marks the embedded thumbnail as JPEG data.
        layout.ifd1 = std::vector<TiffEntry>{v.shortEntry(259, 6)};
        layout.thumbnail = Bytes(thumb.begin(), thumb.end());
    }
    QByteArray main;
    imaging::encodeBytes(stored, QStringLiteral("jpg"), {}, main);
    const Bytes whole = InsertAfterSoi(Bytes(main.begin(), main.end()), {MakeExifSegment(layout)});
    return QByteArray(reinterpret_cast<const char*>(whole.data()), qsizetype(whole.size()));
}

} // namespace kx::test
