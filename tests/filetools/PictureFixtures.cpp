/*
 * Writes the pictures and text files the file-tool tests use, and reads text back. A picture is a
 * small JPEG from MakeJpeg that gets an EXIF segment right after its start marker only when some
 * tag is set. Each writer first creates any missing parent folders, so tests may name paths in
 * folders that do not exist yet.
 */
#include "PictureFixtures.h"

#include "support/ExifFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kx::test {

void WritePicture(const QString& path, const PictureTags& tags)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    Bytes jpeg = MakeJpeg(16, 12);
    // With all three tags empty the JPEG has no EXIF segment at all, which is how the tests make
    // undated pictures.
    if (!tags.date.empty() || !tags.make.empty() || !tags.model.empty()) {
        TiffValues v(false);
        ExifLayout layout;
        if (!tags.make.empty())
            layout.ifd0.push_back(v.asciiEntry(0x010F, tags.make));
        if (!tags.model.empty())
            layout.ifd0.push_back(v.asciiEntry(0x0110, tags.model));
        std::vector<TiffEntry> exif;
        if (!tags.date.empty())
            exif.push_back(v.asciiEntry(0x9003, tags.date));
        layout.exifIfd = exif;
        jpeg = InsertAfterSoi(jpeg, {MakeExifSegment(layout)});
    }
    WriteAll(path, jpeg);
}

void WriteText(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(text);
}

QByteArray ReadText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace kx::test
