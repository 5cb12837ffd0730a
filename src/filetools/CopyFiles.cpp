#include "filetools/CopyFiles.h"

#include "common/PathText.h"
#include "common/batch/FileOperation.h"
#include "common/batch/OverwritePolicy.h"
#include "common/batch/ScopedFileOperationOptions.h"
#include "filetools/RenameFiles.h"

#include <QDir>
#include <QFileInfo>

namespace kx::filetools {

namespace {

const QString kInfoFolder = QStringLiteral("Exif Info");

bool sameFolder(const QString& a, const QString& b)
{
    if (QDir::cleanPath(a).compare(QDir::cleanPath(b), Qt::CaseInsensitive) == 0)
        return true;
    // The same folder reached through a link is the same folder too.
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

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

    const int count = int(rows.size());
    host.BeginRun(Caption(mode), count);
    for (int i = 0; i < count; ++i) {
        if (host.IsCancelled()) {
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
        if (kx::common::IsNoPath(policy.DecideForPath(target, kx::common::OverwriteQuestionText(row.name), host))) {
            status = kStatusNotOverwritten;
            continue;
        }
        if (host.IsCancelled()) {
            result.cancelled = true;
            break;
        }
        status = transfer(row.folder + row.name, target) ? kx::common::kResultDone : fileOp.LastError();
        if (status.isEmpty())
            status = QStringLiteral("处理失败");
    }

    if (withInfoFiles && !result.cancelled) {
        const QString infoDest = dest + kInfoFolder + QLatin1Char('/');
        for (int i = 0; i < count; ++i) {
            if (host.IsCancelled()) {
                result.cancelled = true;
                break;
            }
            QString& status = result.status[size_t(i)];
            const TCopyRow& row = rows[size_t(i)];
            const QString source = InfoFilePath(row.folder, row.name);
            if (!kx::common::IsResultDone(status) || !QFileInfo::exists(source))
                continue;
            const QString infoName = QFileInfo(source).fileName();
            host.ReportFile(i + 1, infoName);
            const QString target = infoDest + infoName;
            if (kx::common::IsNoPath(policy.DecideForPath(target, kx::common::OverwriteQuestionText(infoName), host))) {
                status = kStatusNotOverwritten;
                continue;
            }
            if (host.IsCancelled()) {
                result.cancelled = true;
                break;
            }
            if (!transfer(source, target))
                status = kInfoFileFailed;
        }
    }
    host.EndRun();
    return result;
}

} // namespace kx::filetools
