#pragma once
// Replacing the embedded EXIF thumbnail of many pictures by one made from the picture.
#include "exiftools/ExifBatch.h"
#include "exiftools/ImagingThumbnailEncoder.h"

namespace kx::exif {
class CExifInfo;
}

namespace kx::exiftools {

class CRebuildThumb {
public:
    explicit CRebuildThumb(exif::CExifInfo& engine, int jpegQuality = 95) : m_engine(engine)
    {
        m_thumbnails.jpegQuality = jpegQuality;
    }

    BatchReport Run(const QStringList& files, common::IBatchHost& host);
    QString ProcessFile(const QString& file);
    static QString ResultText(int code);

private:
    exif::CExifInfo& m_engine;
    ImagingThumbnailEncoder m_thumbnails;
};

} // namespace kx::exiftools
