#include "exiftools/ModifyExifRecord.h"

#include "common/batch/OverwritePolicy.h"
#include "exif/ExifInfo.h"
#include "exif/ExifWriterSupport.h"

namespace kx::exiftools {

QString CModifyExifRecord::CutToRecord(const QString& text)
{
    exif::ExifTextCodec codec;
    const QByteArray utf8 = text.toUtf8();
    // fit is the byte count of the longest prefix the record keeps; when it equals the whole UTF-8
    // length, the text is returned unchanged.
    const std::size_t fit = exif::OwnRecordTextFit(codec, std::string_view(utf8.constData(), size_t(utf8.size())));
    return fit == size_t(utf8.size()) ? text : QString::fromUtf8(utf8.constData(), qsizetype(fit));
}

CModifyExifRecord::CModifyExifRecord(exif::CExifInfo& engine, Options options)
    : m_engine(engine), m_options(std::move(options))
{
    const DateFields& d = m_options.date;
    m_date = ExifDateText(d.year, d.month, d.day, d.hour, d.minute, d.second).toStdString();
    m_memo = exif::OwnRecordText(m_engine.TextCodec, m_options.memo.toStdString());
    m_copyright = exif::OwnRecordText(m_engine.TextCodec, m_options.copyright.toStdString());
}

BatchReport CModifyExifRecord::Run(const QStringList& files, common::IBatchHost& host)
{
    return RunBatch(files, host, QStringLiteral("修改Exif信息"), [&](int i, bool&) { return ProcessFile(files[i]); }, &m_engine.LastWriteReason);
}

QString CModifyExifRecord::ProcessFile(const QString& file)
{
    if (!IsJpegPath(file))
        return QStringLiteral("不支持的文件类型");
    const std::string path = NativePath(file);
    const int loaded = m_engine.LoadExifSegment(path);
    if (loaded == exif::load::kCannotOpen)
        return QStringLiteral("打开图形文件失败");
    if (loaded == exif::load::kNotJpeg)
        return QStringLiteral("不支持的文件类型");

    // Kept texts go back byte for byte; only what the user changes is new.
    exif::RawOwnRecord record;
    std::uint32_t tiffEnd;
    if (loaded > 0) {
        // ReadRawOwnRecord returns the length of the record at the segment's end, so the TIFF data
        // ends that many bytes before the loaded size. Without EXIF, the empty template is built
        // and the record starts out empty.
        tiffEnd = std::uint32_t(loaded) - exif::ReadRawOwnRecord(m_engine.Segment, std::uint32_t(loaded), record);
    } else {
        tiffEnd = std::uint32_t(m_engine.MakeEmptyExifSegment(m_engine.Segment));
    }
    switch (m_options.dateMode) {
    case Mode::Change: record.Date = m_date; break;
    case Mode::Clear: record.Date.clear(); break;
    case Mode::Keep:
        // A kept date has its date separators turned to '/', so "2003:02:15 18:30:00" becomes
        // "2003/02/15 18:30:00"; texts shorter than 10 are left alone.
        if (record.Date.size() >= 10)
            record.Date[4] = record.Date[7] = '/';
        break;
    }
    if (m_options.memoMode == Mode::Change)
        record.Comment = m_memo;
    else if (m_options.memoMode == Mode::Clear)
        record.Comment.reset();
    if (m_options.copyrightMode == Mode::Change)
        record.Copyright = m_copyright;
    else if (m_options.copyrightMode == Mode::Clear)
        record.Copyright.reset();

    const int size = exif::AppendRawOwnRecord(m_engine.Segment, tiffEnd, record);
    // A negative size means the record no longer fits; LoadedSize follows the new size before the
    // write.
    if (size < 0)
        return QStringLiteral("修改后的信息过长");
    m_engine.LoadedSize = std::uint32_t(size);
    if (m_engine.WriteExifSegment(path, path, std::uint32_t(size), m_engine.Segment) != 0)
        return QStringLiteral("对图形文件操作失败");
    return common::kResultDone;
}

} // namespace kx::exiftools
