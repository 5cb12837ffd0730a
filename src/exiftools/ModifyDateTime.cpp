/*
 * Qt-side wrappers of the plain date steps. Paths go through NativePath, and the plain UTF-8
 * result texts come back as QString. The batch tool runs SetDateInFile on each file with the
 * options it was built with.
 */
#include "exiftools/ModifyDateTime.h"

#include "common/batch/OverwritePolicy.h"
#include "exif/ExifInfo.h"

namespace kx::exiftools {

int LoadSegmentForDateChange(exif::CExifInfo& engine, const QString& file, QString& failure)
{
    const char* text = nullptr;
    const int size = LoadSegmentForDateChange(engine, NativePath(file), text);
    // The plain step sets the text only when the size is 0 or less, so `failure` is left as it is
    // on success.
    if (size <= 0)
        failure = QString::fromUtf8(text);
    return size;
}

QString WriteDateTimeOriginal(exif::CExifInfo& engine, const QString& file, int size, const QString& date)
{
    return QString::fromUtf8(WriteDateTimeOriginal(engine, NativePath(file), size, date.toStdString()));
}

BatchReport CModifyDateTime::Run(const QStringList& files, common::IBatchHost& host)
{
    return RunBatch(files, host, QStringLiteral("修改拍摄时间"), [&](int i, bool&) { return ProcessFile(files[i]); }, &m_engine.LastWriteReason);
}

QString CModifyDateTime::ProcessFile(const QString& file)
{
    return QString::fromUtf8(SetDateInFile(m_engine, NativePath(file), m_options));
}

} // namespace kx::exiftools
