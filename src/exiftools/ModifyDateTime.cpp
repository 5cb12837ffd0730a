#include "exiftools/ModifyDateTime.h"

#include "common/ui/OverwritePolicy.h"
#include "exif/ExifInfo.h"

namespace kx::exiftools {

int LoadSegmentForDateChange(exif::CExifInfo& engine, const QString& file, QString& failure)
{
    if (!IsJpegPath(file)) {
        failure = QStringLiteral("不支持的文件类型");
        return 0;
    }
    const int size = engine.LoadExifSegment(NativePath(file));
    if (size == -4) {
        failure = QStringLiteral("打开图形文件失败");
        return 0;
    }
    if (size == -3) {
        failure = QStringLiteral("不支持的文件类型");
        return 0;
    }
    if (size > 0)
        return size;
    const int made = engine.MakeEmptyExifSegment(engine.Segment);
    engine.LoadedSize = std::uint32_t(made);
    return made;
}

QString WriteDateTimeOriginal(exif::CExifInfo& engine, const QString& file, int size, const QString& date)
{
    const std::span<std::uint8_t> segment(engine.Segment.data(), size_t(size));
    if (engine.SetDateTimeOriginal(segment, date.toStdString()) != 0)
        return QStringLiteral("无拍摄时间字段");
    const std::string path = NativePath(file);
    if (engine.WriteExifSegment(path, path, std::uint32_t(size), segment) != 0)
        return QStringLiteral("对图形文件操作失败");
    return common::kResultDone;
}

BatchReport CModifyDateTime::Run(const QStringList& files, common::IBatchHost& host)
{
    return RunBatch(files, host, QStringLiteral("修改拍摄时间"), [&](int i, bool&) { return ProcessFile(files[i]); });
}

QString CModifyDateTime::ProcessFile(const QString& file)
{
    QString failure;
    const int size = LoadSegmentForDateChange(m_engine, file, failure);
    if (size <= 0)
        return failure;
    QString date;
    if (m_options.zomaTime) {
        exif::ZomaRecord record;
        m_engine.ReadOwnRecord(record, m_engine.Segment, std::uint32_t(size));
        if (record.DateText.size() != 19)
            return QStringLiteral("无Zoma时间信息");
        date = QString::fromStdString(record.DateText);
        date[4] = QLatin1Char(':');
        date[7] = QLatin1Char(':');
    } else {
        date = ExifDateText(m_options.year, m_options.month, m_options.day, m_options.hour, m_options.minute,
                            m_options.second);
    }
    return WriteDateTimeOriginal(m_engine, file, size, date);
}

} // namespace kx::exiftools
