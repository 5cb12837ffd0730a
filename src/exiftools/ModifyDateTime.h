#pragma once
// Setting DateTimeOriginal of many pictures to one given date, or to the date kept in each
// picture's own record. The date goes into the existing entry; no tag is added.
#include "exiftools/ExifBatch.h"
#include "exiftools/plain/DateWrite.h"

namespace kx::exif {
class CExifInfo;
}

namespace kx::exiftools {

class CModifyDateTime {
public:
    using Options = DateSetOptions;

    CModifyDateTime(exif::CExifInfo& engine, Options options) : m_engine(engine), m_options(options) {}

    BatchReport Run(const QStringList& files, common::IBatchHost& host);
    QString ProcessFile(const QString& file);

private:
    exif::CExifInfo& m_engine;
    Options m_options;
};

// Shared by the date tools: loads the file's segment (or the empty template) into the engine.
// Returns the segment size, or 0 with `failure` set to the result text.
int LoadSegmentForDateChange(exif::CExifInfo& engine, const QString& file, QString& failure);
// SetDateTimeOriginal on the loaded segment and the rewrite, with the date tools' texts.
QString WriteDateTimeOriginal(exif::CExifInfo& engine, const QString& file, int size, const QString& date);

} // namespace kx::exiftools
