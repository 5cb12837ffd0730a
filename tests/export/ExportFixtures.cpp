/*
 * Builds the inputs for the export tests. WritePicture fills a bitmap with one colour, encodes it
 * as JPEG at quality 95 and, when the recipe asks for EXIF, puts an EXIF segment straight after
 * the SOI marker. MemoryStore gives a settings store kept in memory under a fixed root path.
 * NearColour compares one pixel channel by channel.
 */
#include "ExportFixtures.h"

#include "support/ExifFixtures.h"
#include "imaging/ImageCodecs.h"
#include "platform/MemoryRegistryBackend.h"

#include <QByteArray>

namespace kx::test {

QString WritePicture(const QString& path, const PictureRecipe& recipe)
{
    imaging::Bitmap bitmap = imaging::makeBitmap(recipe.width, recipe.height);
    bitmap.fill(recipe.colour);
    imaging::EncodeOptions options;
    options.jpegQuality = 95;
    QByteArray encoded;
    // If encoding fails nothing is written and the empty path tells the caller so.
    if (imaging::encodeBytes(bitmap, QStringLiteral("jpg"), options, encoded) != imaging::ImageError::None)
        return {};
    Bytes jpeg(encoded.begin(), encoded.end());
    if (recipe.exif) {
        TiffValues v(false);
        ExifLayout layout;
        // An orientation of 0 leaves out the Orientation tag (0x0112) altogether.
        if (recipe.orientation > 0)
            layout.ifd0.push_back(v.shortEntry(0x0112, std::uint16_t(recipe.orientation)));
        // XResolution and YResolution are 72/1, and ResolutionUnit 2 means inches.
        layout.ifd0.push_back(v.rationalEntry(0x011A, 72, 1));
        layout.ifd0.push_back(v.rationalEntry(0x011B, 72, 1));
        layout.ifd0.push_back(v.shortEntry(0x0128, 2));
        // An empty date leaves out the Exif IFD, so the picture has no DateTimeOriginal (0x9003).
        if (!recipe.date.isEmpty())
            layout.exifIfd = std::vector<TiffEntry>{v.asciiEntry(0x9003, recipe.date.toStdString())};
        jpeg = InsertAfterSoi(jpeg, {MakeExifSegment(layout)});
    }
    WriteAll(path, jpeg);
    return path;
}

std::unique_ptr<settings::TVxRegistryControl> MemoryStore()
{
    auto store = std::make_unique<settings::TVxRegistryControl>(std::make_unique<platform::MemoryRegistryBackend>());
    store->SetRootPath(QStringLiteral("\\Software\\Zoma\\Kaleidopix"));
    return store;
}

bool NearColour(const imaging::Bitmap& bitmap, int x, int y, const QColor& colour, int tolerance)
{
    // A point outside the bitmap counts as no match rather than being read out of range.
    if (!bitmap.rect().contains(x, y))
        return false;
    const QColor c = bitmap.pixelColor(x, y);
    return std::abs(c.red() - colour.red()) <= tolerance && std::abs(c.green() - colour.green()) <= tolerance
        && std::abs(c.blue() - colour.blue()) <= tolerance;
}

} // namespace kx::test
