/*
 * Shifts each picture's shooting date by the set distance and, if chosen, by the difference
 * between two UTC offsets. The result is then written into DateTimeOriginal through the shared
 * date steps.
 */
#include "exiftools/ShiftDateTime.h"

#include "exif/ExifInfo.h"
#include "exiftools/ModifyDateTime.h"
#include "exiftools/plain/TimeZoneShift.h"

namespace kx::exiftools {

BatchReport CShiftDateTime::Run(const QStringList& files, common::IBatchHost& host)
{
    return RunBatch(files, host, QStringLiteral("拍摄时间平移"), [&](int i, bool&) { return ProcessFile(files[i]); }, &m_engine.LastWriteReason);
}

QString CShiftDateTime::ProcessFile(const QString& file)
{
    QString failure;
    const int size = LoadSegmentForDateChange(m_engine, file, failure);
    if (size <= 0)
        return failure;
    std::string shot;
    m_engine.GetShotDateTime(NativePath(file), false, shot, size);
    std::optional<DateFields> to = ShiftDate(ParseShotDate(shot), m_options.distance, m_options.backward);
    if (to && m_options.zoneShift) {
        // The zone move is a second shift by zoneTo minus zoneFrom. For example, going from +08:00
        // (480) to -05:00 (-300) gives -780, a backward shift of 13 hours 0 minutes.
        const int minutes = m_options.zoneTo - m_options.zoneFrom;
        const int a = minutes < 0 ? -minutes : minutes;
        to = ShiftDate(*to, DateFields{0, 0, 0, a / 60, a % 60, 0}, minutes < 0);
    }
    if (!to)
        return QStringLiteral("拍摄时间平移后有误");
    if (m_options.zoneShift)
        SetOffsetTimes(m_engine.Segment, std::uint32_t(size), UtcOffsetText(m_options.zoneTo));
    return WriteDateTimeOriginal(m_engine, file, size,
                                 ExifDateText(to->year, to->month, to->day, to->hour, to->minute, to->second));
}

} // namespace kx::exiftools
