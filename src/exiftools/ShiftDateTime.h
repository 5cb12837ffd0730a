#pragma once
// Moving each picture's shooting date/time forward or backward by one distance; the result goes
// into DateTimeOriginal.
#include "exiftools/DateShift.h"
#include "exiftools/ExifBatch.h"

namespace kx::exif {
class CExifInfo;
}

namespace kx::exiftools {

class CShiftDateTime {
public:
    struct Options {
        bool backward = false;  // "-"
        DateFields distance{0, 0, 0, 8, 0, 0};
        // Beside the distance: the dates move from one UTC offset to another (minutes east of
        // UTC), and offset tags the picture carries are set to the new one.
        bool zoneShift = false;
        int zoneFrom = 0;
        int zoneTo = 0;
    };

    CShiftDateTime(exif::CExifInfo& engine, Options options) : m_engine(engine), m_options(options) {}

    BatchReport Run(const QStringList& files, common::IBatchHost& host);
    QString ProcessFile(const QString& file);

private:
    exif::CExifInfo& m_engine;
    Options m_options;
};

} // namespace kx::exiftools
