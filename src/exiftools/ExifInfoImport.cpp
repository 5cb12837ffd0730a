/*
 * Writes EXIF segments from info files back into the pictures, in place. Prepare checks the chosen
 * source and, for a single info file, loads its segment into m_single. Run calls Prepare when it
 * has not yet succeeded, then drives ImportOne through RunBatch. ImportOne takes the segment from
 * m_single, or loads the picture's own info file into the engine's Segment buffer, then rewrites
 * the picture with it.
 */
#include "exiftools/ExifInfoImport.h"

#include "common/batch/OverwritePolicy.h"
#include "exif/ExifInfo.h"
#include "exif/ExifInfoFile.h"
#include "exiftools/ExifInfoExport.h"

#include <QFileInfo>

namespace kx::exiftools {

namespace {

QString LoadResultText(int code)
{
    switch (code) {
    case exif::infoload::kCannotOpen: return QStringLiteral("未找到对应信息文件");
    case exif::infoload::kTooShort: return QStringLiteral("从信息文件中读入数据失败");
    default: return QStringLiteral("对应信息文件格式无效");
    }
}

QString WriteResultText(int code)
{
    switch (code) {
    // These are the codes of WriteExifSegment, and any other code gives the read-failure text.
    case 0: return common::kResultDone;
    case 1: return QStringLiteral("图形文件打不开");
    case 2: return QStringLiteral("原图形文件不是JPEG文件");
    case 3: return QStringLiteral("内存不够, 不能完成操作");
    case 4: return QStringLiteral("不能写入数据到新图形文件中");
    default: return QStringLiteral("从原图形文件中读取数据失败");
    }
}

} // namespace

QString CExifInfoImport::CheckList(const QStringList& files)
{
    return files.isEmpty() ? QStringLiteral("无选定文件，不能为选定文件导入!") : QString();
}

QString CExifInfoImport::Prepare()
{
    // Cleared first, so that a failed check makes Run check again.
    m_prepared = false;
    switch (m_options.source) {
    case Source::OtherFolder: {
        const QString folder = m_options.otherFolder.trimmed();
        if (folder.isEmpty())
            return QStringLiteral("指定Exif信息文件路径不能为空!");
        // The trimmed folder with a trailing '/' replaces the entered one, so ImportOne can append
        // file names to it directly.
        m_options.otherFolder = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
        break;
    }
    case Source::SingleFile: {
        const QString file = m_options.singleFile.trimmed();
        if (file.isEmpty())
            return QStringLiteral("指定的Exif信息文件名不能为空!");
        if (!QFileInfo::exists(file))
            return QStringLiteral("指定Exif信息文件不存在!");
        // LoadInfoFile returns the segment size or a negative code, and 0 counts as an invalid
        // file. The buffer is cut to the size only after every check passes.
        m_single.assign(exif::kSegmentBufferSize, 0);
        const int size = exif::LoadInfoFile(m_single, NativePath(file));
        if (size == exif::infoload::kInvalid || size == 0)
            return QStringLiteral("指定信息文件格式无效!");
        if (size == exif::infoload::kTooShort)
            return QStringLiteral("从信息文件中读入数据失败!");
        if (size < 0)
            return QStringLiteral("无法找到指定信息文件!");
        m_single.resize(size_t(size));
        break;
    }
    case Source::DefaultFolder:
        // DefaultInfoFolder uses the folder of the picture path it is given, so a made-up file "x"
        // in the pictures' folder yields that folder's info folder. With no sourceFolder the check
        // is skipped.
        if (!m_options.sourceFolder.isEmpty()
            && !QFileInfo(CExifInfoExport::DefaultInfoFolder(m_options.sourceFolder + QStringLiteral("/x"))).isDir())
            return QStringLiteral("信息文件路径不存在!");
        break;
    }
    m_prepared = true;
    return {};
}

BatchReport CExifInfoImport::Run(const QStringList& files, common::IBatchHost& host)
{
    m_errors.Clear();
    // A failed check ends the run before the host is told of it. Every result stays empty,
    // processed stays 0, and the problem becomes the only error line.
    if (!m_prepared) {
        const QString problem = Prepare();
        if (!problem.isEmpty()) {
            BatchReport report;
            report.results.assign(size_t(files.size()), QString());
            m_errors.Append(QStringLiteral("   ----"), problem);
            return report;
        }
    }
    BatchReport report = RunBatch(files, host, QStringLiteral("导入Exif信息"), [&](int i, bool&) {
        const QString result = ImportOne(files[i]);
        if (!result.isEmpty() && !common::IsResultDone(result))
            m_errors.Add(FileNameOf(files[i]), result);
        return result;
    }, &m_engine.LastWriteReason);
    if (report.cancelled)
        m_errors.Append(kCancelledName, kCancelledReason);
    return report;
}

QString CExifInfoImport::ImportOne(const QString& file)
{
    if (!IsJpegPath(file))
        return m_options.folderMode ? QString() : QStringLiteral("不是JPEG文件");
    if (!QFileInfo::exists(file))
        return QStringLiteral("文件不存在");
    const std::string picture = NativePath(file);
    // A picture that already has a segment is passed over with an empty result.
    if (m_options.onlyWithoutExif && m_engine.HasExifSegment(picture))
        return {};

    std::span<const std::uint8_t> segment;
    if (m_options.source == Source::SingleFile) {
        segment = m_single;
    } else {
        const QString folder = m_options.source == Source::OtherFolder ? m_options.otherFolder
                                                                        : CExifInfoExport::DefaultInfoFolder(file);
        const QString info = folder + FileNameOf(file) + QString::fromUtf8(exif::kInfoFileExtension.data());
        if (!QFileInfo::exists(info))
            return QStringLiteral("未找到对应信息文件");
        const int size = exif::LoadInfoFile(m_engine.Segment, NativePath(info));
        // A size of 0 is reported as an invalid info file; negative codes map directly.
        if (size <= 0)
            return LoadResultText(size == 0 ? exif::infoload::kInvalid : size);
        // The span points into the engine's Segment buffer, so nothing may reload that buffer
        // before the write below.
        segment = std::span<const std::uint8_t>(m_engine.Segment.data(), size_t(size));
    }
    // The new segment comes whole from the info file, not from a read of the picture, so an
    // earlier read of it by this engine has no say in the rewrite.
    m_engine.LoadedPath.clear();
    // Source and target are the same path, so the picture is rewritten in place.
    return WriteResultText(
        m_engine.WriteExifSegment(picture, picture, std::uint32_t(segment.size()), segment));
}

} // namespace kx::exiftools
