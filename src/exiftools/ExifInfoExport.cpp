/*
 * Exports each picture's EXIF block to an info file. Run resets the error list and the overwrite
 * policy, then RunBatch calls ExportOne for each file, which checks the picture, creates the info
 * folder, settles an existing target through the policy and saves. Failures go into the sorted
 * error list. The engine's LastWriteReason goes to RunBatch so that the system's reason is shown
 * beside each failure.
 */
#include "exiftools/ExifInfoExport.h"

#include "common/base/Helpers.h"
#include "common/batch/OverwritePolicy.h"
#include "exif/ExifInfo.h"
#include "exif/ExifInfoFile.h"

#include <QDir>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace kx::exiftools {

QString SaveInfoFileResultText(int code)
{
    switch (code) {
    case exif::kInfoFileSaved: return common::kResultDone;
    case exif::kInfoFilePictureNotOpened: return QStringLiteral("图形文件打不开");
    case exif::kInfoFilePictureNotRead: return QStringLiteral("从图形文件中读取数据失败");
    case exif::kInfoFileNoExif: return QStringLiteral("图形文件中没有Exif信息");
    case exif::kInfoFileNotCreated: return QStringLiteral("建立Exif信息文件失败");
    // Any code not listed gives the write-failure text, and so does the write failure itself.
    default: return QStringLiteral("写入Exif信息数据失败");
    }
}

QString CExifInfoExport::CheckFolder(const QString& folder)
{
    if (folder.trimmed().isEmpty())
        return QStringLiteral("指定处理路径不能为空!");
    if (!QFileInfo(folder.trimmed()).isDir())
        return QStringLiteral("指定处理路径不存在!");
    if (FolderFiles(folder).isEmpty())
        return QStringLiteral("指定处理路径内没有文件!");
    return {};
}

QString CExifInfoExport::CheckList(const QStringList& files)
{
    return files.isEmpty() ? QStringLiteral("无选定文件，不能为选定文件导出!") : QString();
}

QStringList CExifInfoExport::FolderFiles(const QString& folder)
{
    QDir dir(folder.trimmed());
    QStringList files;
    // Hidden and system files are included; folders are not.
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted))
        files << info.absoluteFilePath();
    return files;
}

namespace {

// Makes the folder (and those above it) when missing; the system's words when it cannot.
std::string makeFolder(const QString& folder)
{
    if (QFileInfo(folder).isDir())
        return {};
    std::error_code error;
    // An error is ignored when the folder exists afterwards anyway.
    std::filesystem::create_directories(std::filesystem::path(NativePath(folder)), error);
    if (error && !QFileInfo(folder).isDir())
        return error.message();
    return {};
}

} // namespace

QString CExifInfoExport::PrepareTargetFolder(const QString& folder)
{
    const std::string why = makeFolder(folder);
    if (why.empty())
        return {};
    return QStringLiteral("创建Exif信息存放路径失败! (%1)").arg(QString::fromStdString(why));
}

QString CExifInfoExport::DefaultInfoFolder(const QString& pictureFile)
{
    return QFileInfo(pictureFile).absolutePath() + QLatin1Char('/') + QString::fromUtf8(exif::kInfoFileFolder.data())
        + QLatin1Char('/');
}

BatchReport CExifInfoExport::Run(const QStringList& files, common::IBatchHost& host)
{
    m_errors.Clear();
    // Reset for each run, so a remembered answer such as No to all does not carry into the next
    // run.
    m_policy.Reset();
    BatchReport report = RunBatch(files, host, QStringLiteral("导出Exif信息"), [&](int i, bool&) {
        const QString result = ExportOne(files[i], host);
        if (!result.isEmpty() && !common::IsResultDone(result))
            m_errors.Add(FileNameOf(files[i]), result);
        return result;
    }, &m_engine.LastWriteReason);
    if (report.cancelled)
        m_errors.Append(kCancelledName, kCancelledReason);
    return report;
}

QString CExifInfoExport::ExportOne(const QString& file, common::IBatchHost& host)
{
    // In folder mode a non-JPEG file is passed over with an empty result, which counts as neither
    // done nor failed.
    if (!IsJpegPath(file))
        return m_options.folderMode ? QString() : QStringLiteral("不是JPEG文件");
    if (!QFileInfo::exists(file))
        return QStringLiteral("文件不存在");

    const QString folder = m_options.infoFolder.isEmpty() ? DefaultInfoFolder(file) : m_options.infoFolder;
    const std::string folderProblem = makeFolder(folder);
    if (!folderProblem.empty()) {
        // Stored as the write reason so that RunBatch shows the system's words beside the failure
        // text.
        m_engine.LastWriteReason = folderProblem;
        return SaveInfoFileResultText(exif::kInfoFileNotCreated);
    }
    const QString name = FileNameOf(file) + QString::fromUtf8(exif::kInfoFileExtension.data());
    QString target = folder + name;
    // A dangling link counts as existing too, since exists() follows the link and would report it
    // missing.
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
        // After No to all every later existing file is left alone; any other No takes a free name.
        if (m_policy.remembered() == common::TOverwritePolicy::Remembered::NoToAll)
            return QStringLiteral("用户不允许覆盖");
        const common::OverwriteDecision d = m_policy.Decide(true, common::OverwriteQuestionText(name), host);
        // A No path writes to a free name beside the existing file. Any other decision keeps the
        // existing name as the target.
        if (common::IsNoPath(d))
            target = QtPath(base::UniqueFileName(NativePath(target)));
    }
    return SaveInfoFileResultText(exif::SaveInfoFile(m_engine, NativePath(file), NativePath(target)));
}

} // namespace kx::exiftools
