#include "filetools/CopyFiles.h"

#include "common/PathText.h"
#include "common/batch/FileOperation.h"
#include "common/batch/OverwritePolicy.h"
#include "common/batch/ScopedFileOperationOptions.h"
#include "filetools/RenameFiles.h"

#include "common/base/AtomicReplace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <sys/stat.h>

namespace kx::filetools {

namespace {

const QString kInfoFolder = QStringLiteral("Exif Info");

struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileId& o) const { return device == o.device && inode == o.inode; }
};

bool idOf(const QString& path, FileId& id, bool followLinks)
{
    struct stat st {};
    const QByteArray native = QFile::encodeName(path);
    if ((followLinks ? ::stat(native.constData(), &st) : ::lstat(native.constData(), &st)) != 0)
        return false;
    id = {st.st_dev, st.st_ino};
    return true;
}

// One folder to the file system: the same folder reached through a link, or spelt in another
// letter case where the file system ignores case. "Photos" and "photos" are two folders here.
bool sameFolder(const QString& a, const QString& b)
{
    if (QDir::cleanPath(a) == QDir::cleanPath(b))
        return true;
    FileId ia, ib;
    return idOf(a, ia, true) && idOf(b, ib, true) && ia == ib;
}

// The files this run wrote, so that a later source of the same name does not replace one of them.
class WrittenInRun {
public:
    void Add(const QString& path)
    {
        FileId id;
        if (idOf(path, id, false))
            m_ids.push_back(id);
    }
    bool Holds(const QString& path) const
    {
        FileId id;
        return idOf(path, id, false) && std::find(m_ids.begin(), m_ids.end(), id) != m_ids.end();
    }

private:
    std::vector<FileId> m_ids;
};

} // namespace

bool TCopyResult::AllDone() const
{
    for (const QString& s : status)
        if (!kx::common::IsResultDone(s))
            return false;
    return true;
}

QString CCopyFiles::Caption(CopyMode mode)
{
    return mode == CopyMode::Copy ? QStringLiteral("复制文件") : QStringLiteral("移动文件");
}

QString CCopyFiles::Section(CopyMode mode)
{
    return mode == CopyMode::Copy ? QStringLiteral("CopyFile") : QStringLiteral("MoveFile");
}

QString CCopyFiles::NoInfoFilesCaption(CopyMode mode)
{
    return mode == CopyMode::Copy ? QStringLiteral("不复制导出的Exif信息文件") : QStringLiteral("不移动导出的Exif信息文件");
}

QString CCopyFiles::InfoFileNotOverwrittenStatus(CopyMode mode)
{
    return mode == CopyMode::Copy ? QStringLiteral("图片已复制, 其Exif信息文件未复制: 用户不允许覆盖")
                                  : QStringLiteral("图片已移动, 其Exif信息文件未移动: 用户不允许覆盖");
}

QString CCopyFiles::SetupMessage(CopySetup setup)
{
    switch (setup) {
    case CopySetup::EmptyDestination: return kMsgEmptyDestination;
    case CopySetup::CreateDestinationFailed: return kMsgCreateDestinationFailed;
    case CopySetup::CreateInfoFolderFailed: return kMsgCreateInfoFolderFailed;
    case CopySetup::Ready:
    case CopySetup::EmptyList: break;
    }
    return {};
}

CopySetup CCopyFiles::PrepareDestination(const QString& text, bool withInfoFiles, QString& destination)
{
    destination = kx::common::WithTrailingBackslash(text);
    if (destination.isEmpty())
        return CopySetup::EmptyDestination;
    if (!QFileInfo(destination).isDir() && !QDir().mkpath(destination))
        return CopySetup::CreateDestinationFailed;
    if (withInfoFiles) {
        const QString info = destination + kInfoFolder;
        if (!QFileInfo(info).isDir() && !QDir().mkpath(info))
            return CopySetup::CreateInfoFolderFailed;
    }
    return CopySetup::Ready;
}

TCopyResult CCopyFiles::Run(CopyMode mode, const std::vector<TCopyRow>& rows, const QString& destinationText,
                            bool withInfoFiles, kx::common::IBatchHost& host, kx::common::TFileOperation& fileOp)
{
    using kx::common::TFileOperation;
    TCopyResult result;
    if (rows.empty()) {
        result.setup = CopySetup::EmptyList;
        return result;
    }
    result.setup = PrepareDestination(destinationText, withInfoFiles, result.destination);
    if (result.setup != CopySetup::Ready)
        return result;
    const QString& dest = result.destination;
    result.status.assign(rows.size(), QString());

    kx::common::TOverwritePolicy policy;
    policy.Reset();
    // The question is ours; the file operation may replace what the policy allowed.
    const kx::common::TScopedFileOperationOptions scoped(
        fileOp, TFileOperation::AllowUndo | TFileOperation::FilesOnly | TFileOperation::NoConfirmation
                    | TFileOperation::NoConfirmMkDir | TFileOperation::NoErrorUI | TFileOperation::Silent);
    const bool move = mode == CopyMode::Move;
    const auto transfer = [&](const QString& from, const QString& to) {
        return move ? fileOp.MovePairs({{from, to}}) : fileOp.CopyPairs({{from, to}});
    };

    // An interrupt of the command line ends the run after the file in hand, as a cancel does.
    const kx::base::InterruptibleWork interruptible;
    const auto stopRequested = [&] { return host.IsCancelled() || kx::base::InterruptRequested(); };
    WrittenInRun written;
    const int count = int(rows.size());
    host.BeginRun(Caption(mode), count);
    for (int i = 0; i < count; ++i) {
        if (stopRequested()) {
            result.cancelled = true;
            break;
        }
        const TCopyRow& row = rows[size_t(i)];
        host.ReportFile(i + 1, row.name);
        QString& status = result.status[size_t(i)];
        if (sameFolder(row.folder, dest)) {
            status = kStatusSameFolder;
            continue;
        }
        const QString target = dest + row.name;
        // Two sources of one name: the first one's copy is not the "existing file" the overwrite
        // answer was about, and replacing it would lose a picture.
        if (written.Holds(target)) {
            status = kStatusSameNameInRun;
            continue;
        }
        if (kx::common::IsNoPath(policy.DecideForPath(target, kx::common::OverwriteQuestionText(row.name), host))) {
            status = kStatusNotOverwritten;
            continue;
        }
        // A cancel given at the question stops here; an interrupt lets the file in hand finish.
        if (host.IsCancelled()) {
            result.cancelled = true;
            break;
        }
        status = transfer(row.folder + row.name, target) ? kx::common::kResultDone : fileOp.LastError();
        if (status.isEmpty())
            status = QStringLiteral("处理失败");
        if (kx::common::IsResultDone(status))
            written.Add(target);
    }

    // The info files of the pictures that went follow them even after a cancel or an interrupt:
    // a picture is never parted from its info file by stopping early.
    if (withInfoFiles) {
        const QString infoDest = dest + kInfoFolder + QLatin1Char('/');
        for (int i = 0; i < count; ++i) {
            QString& status = result.status[size_t(i)];
            const TCopyRow& row = rows[size_t(i)];
            const QString source = InfoFilePath(row.folder, row.name);
            if (!kx::common::IsResultDone(status) || !QFileInfo::exists(source))
                continue;
            const QString infoName = QFileInfo(source).fileName();
            host.ReportFile(i + 1, infoName);
            const QString target = infoDest + infoName;
            if (kx::common::IsNoPath(policy.DecideForPath(target, kx::common::OverwriteQuestionText(infoName), host))) {
                status = CCopyFiles::InfoFileNotOverwrittenStatus(mode);
                continue;
            }
            if (!transfer(source, target))
                status = kInfoFileFailed;
        }
    }
    host.EndRun();
    return result;
}

} // namespace kx::filetools
