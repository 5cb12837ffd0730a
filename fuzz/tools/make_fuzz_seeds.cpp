// Writes the seed inputs of the fuzz targets into OUTDIR/<target>/: small valid files of every
// layout the decoders take (each PNG colour type, bit depth and interlace; each TIFF photometric,
// depth, compression, plane and tile layout), so a run starts past the header checks. Made
// from the libraries' own writers each time, never stored in the repository.
#include "support/SampleFiles.h"

#include "exif/ExifInfoFile.h"
#include "exif/ExifWriterSupport.h"
#include "platform/RegistryTree.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <zlib.h>

using namespace kx::imaging::test;

namespace {

bool save(const QString& folder, const QString& name, const QByteArray& bytes)
{
    if (bytes.isEmpty() || !QDir().mkpath(folder))
        return false;
    QFile f(folder + QLatin1Char('/') + name);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray chunk(const char* type, const QByteArray& data)
{
    QByteArray c;
    const quint32 n = quint32(data.size());
    c.append(char(n >> 24)).append(char(n >> 16)).append(char(n >> 8)).append(char(n));
    const QByteArray body = QByteArray(type, 4) + data;
    c += body;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()));
    c.append(char(crc >> 24)).append(char(crc >> 16)).append(char(crc >> 8)).append(char(crc));
    return c;
}

// A desktop-cache thumbnail: a PNG with its two text keys after the header chunk.
QByteArray thumbnailPng()
{
    const QByteArray png = makePng({2, 8, false, false}, 8, 8);
    constexpr int kAfterHeader = 8 + 12 + 13;  // signature, then IHDR with its 13 bytes
    return png.left(kAfterHeader) + chunk("tEXt", QByteArray("Thumb::URI\0file:///tmp/a.jpg", 28))
           + chunk("tEXt", QByteArray("Thumb::MTime\0" "1700000000", 23)) + png.mid(kAfterHeader);
}

QByteArray settingsFile()
{
    using kx::platform::RegistryTree;
    using kx::platform::RegValue;
    RegistryTree tree;
    tree.setValue(QStringLiteral("Software\\Kaleidopix\\Main"), QStringLiteral("Left"), RegValue::fromInteger(12));
    tree.setValue(QStringLiteral("Software\\Kaleidopix\\Main"), QStringLiteral("Folder"),
                  RegValue::fromString(QStringLiteral("/home/照片")));
    tree.setValue(QStringLiteral("Software\\Kaleidopix\\Export\\WeekName"), QStringLiteral("Data"),
                  RegValue::fromBinary(QByteArray("\x01\x02\x00\xff", 4)));
    tree.createKey(QStringLiteral("Software\\Kaleidopix\\Empty"));
    return tree.serialize();
}

QByteArray infoFile()
{
    QByteArray f(kx::exif::kInfoFileMagic.data(), qsizetype(kx::exif::kInfoFileMagic.size()));
    f.append(char(kx::exif::kInfoFileVersion));
    f.append(reinterpret_cast<const char*>(kx::exif::kEmptyExifSegment.data()), qsizetype(kx::exif::kEmptyExifSegment.size()));
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    const QString out = QFile::decodeName(argv[1]);
    int written = 0, failed = 0;
    auto put = [&](const char* target, const QString& name, const QByteArray& bytes) {
        if (save(out + QLatin1Char('/') + QLatin1String(target), name, bytes))
            ++written;
        else
            ++failed, std::fprintf(stderr, "seeds: %s/%s not written\n", target, qPrintable(name));
    };
    for (const PngLayout& layout : allPngLayouts()) {
        const QByteArray png = makePng(layout);
        put("fuzz_png", layout.name() + QStringLiteral(".png"), png);
        put("fuzz_probe", layout.name() + QStringLiteral(".png"), png);
    }
    for (const TiffLayout& layout : allTiffLayouts()) {
        const QByteArray tiff = makeTiff(layout);
        put("fuzz_tiff", layout.name() + QStringLiteral(".tif"), tiff);
        put("fuzz_probe", layout.name() + QStringLiteral(".tif"), tiff);
    }
    put("fuzz_jpeg", QStringLiteral("progressive.jpg"), makeProgressiveJpeg(24, 16));
    put("fuzz_thumbnail_keys", QStringLiteral("thumbnail.png"), thumbnailPng());
    put("fuzz_settings_file", QStringLiteral("settings.dat"), settingsFile());
    put("fuzz_info_file", QStringLiteral("IMG_1.JPG.DEI"), infoFile());
    std::printf("seeds: %d written, %d failed\n", written, failed);
    return failed == 0 ? 0 : 1;
}
