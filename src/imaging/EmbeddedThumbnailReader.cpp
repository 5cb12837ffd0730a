#include "imaging/GridThumbnail.h"

#include "exif/ExifInfo.h"
#include "imaging/ImageProbe.h"

#include <QFile>
#include <memory>

namespace kx::imaging {


namespace {

// Upper bound for a thumbnail whose length the directory does not give.
constexpr qint64 kMaxThumbnailBytes = 64 * 1024;

// The thumbnail the reader has just found, from its segment or else from the file.
QByteArray thumbnailBytes(const kx::exif::CExifInfo& reader, QFile& f)
{
    const qint64 pos = reader.ThumbFilePos;
    qint64 length = reader.ThumbLength > 0 ? reader.ThumbLength : reader.ThumbRest;
    if (pos <= 0 || length <= 0)
        return {};
    length = std::min(length, kMaxThumbnailBytes);
    // The thumbnail normally lies inside the segment the reader has just loaded.
    const qint64 inSegment = reader.ThumbPos;
    if (inSegment > 0 && inSegment + length <= qint64(reader.LoadedSize)
        && inSegment + length <= qint64(reader.Segment.size())) {
        const char* p = reinterpret_cast<const char*>(reader.Segment.data()) + inSegment;
        if (length >= 4 && uint8_t(p[0]) == 0xFF && uint8_t(p[1]) == 0xD8)
            return QByteArray(p, qsizetype(length));
    }
    if (!f.seek(pos))
        return {};
    QByteArray bytes = f.read(length);
    if (bytes.size() < 4 || uint8_t(bytes[0]) != 0xFF || uint8_t(bytes[1]) != 0xD8)
        return {};
    return bytes;
}

EmbeddedThumbnail readEmbeddedThumbnail(const QString& path)
{
    // Each worker thread keeps its own reader; the shared engine belongs to the GUI thread.
    thread_local std::unique_ptr<kx::exif::CExifInfo> reader;
    if (!reader)
        reader = std::make_unique<kx::exif::CExifInfo>();
    // Opened first, so a FIFO or device named like a picture is refused before the EXIF
    // reader could wait on it.
    QFile f;
    ImageError error = ImageError::None;
    if (!openPictureFile(path, f, error))
        return {};
    const QByteArray name = QFile::encodeName(path);
    std::string date;
    reader->GetShotDateTime(std::string(name.constData(), size_t(name.size())), true, date);
    // From the segment just loaded: no second read of the file.
    const int orientation = reader->GetOrientation();
    return EmbeddedThumbnail(thumbnailBytes(*reader, f), orientation >= 1 && orientation <= 8 ? orientation : 1);
}

} // namespace

EmbeddedThumbnailFn defaultEmbeddedThumbnailReader()
{
    return readEmbeddedThumbnail;
}


} // namespace kx::imaging
