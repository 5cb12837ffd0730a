/*
 * Reads a source's EXIF segment through CExifInfo and repackages it as a single APP1 marker for
 * the JPEG encoder. Every early exit returns an empty list, so the caller then writes no marker.
 */
#include "imagetools/CarriedExif.h"

#include "exif/ContainerExif.h"
#include "exif/ExifInfo.h"

#include <QFile>

#include <span>

namespace kx::imagetools {

kx::imaging::JpegMarkers ExifCarriedIntoJpeg(const QString& source)
{
    const QByteArray native = QFile::encodeName(source);
    const std::string path(native.constData(), size_t(native.size()));
    // The container is judged from the path alone; any other file returns before the file is read.
    if (kx::exif::ContainerOfName(path) == kx::exif::ExifContainer::None)
        return {};
    kx::exif::CExifInfo engine;
    const int size = engine.LoadExifSegment(path);
    // A segment of ten bytes or fewer counts as no EXIF.
    if (size <= 10)
        return {};
    const std::span<std::uint8_t> segment(engine.Segment.data(), size_t(size));
    if (engine.ContainerTurnsPixels)
        engine.SetOrientationAndResolution(segment, 1, -1);  // no Orientation entry: nothing to set
    // The payload after the marker and its length field.
    kx::imaging::JpegMarker app1;
    app1.code = 0xE1;
    app1.data = QByteArray(reinterpret_cast<const char*>(segment.data()) + 4, qsizetype(size - 4));
    return {app1};
}

} // namespace kx::imagetools
