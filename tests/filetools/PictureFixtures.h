#pragma once
// Small JPEG pictures with the EXIF values the file tools read: shooting date, maker, model.
#include <QString>

#include <string>

namespace kx::test {

struct PictureTags {
    std::string date;   // "YYYY:MM:DD HH:MM:SS" as DateTimeOriginal; empty: none
    std::string make;   // empty: none
    std::string model;  // empty: none
};

inline PictureTags Dated(std::string date)
{
    PictureTags t;
    t.date = std::move(date);
    return t;
}

// Writes a small decodable JPEG with those tags (no EXIF block at all when every tag is empty).
void WritePicture(const QString& path, const PictureTags& tags = {});
// Writes a file with the given text (for info files and plain files).
void WriteText(const QString& path, const QByteArray& text);
QByteArray ReadText(const QString& path);

} // namespace kx::test
