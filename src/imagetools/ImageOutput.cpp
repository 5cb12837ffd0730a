/*
 * Holds the output helpers the image tools share: the fixed six-entry extension list indexed by
 * the stored setting, the output-folder check with its message, and the choice of a path to write.
 * ResolveOutputPath asks the overwrite policy first and looks for a free name beside the wanted
 * path only when the policy declines that path.
 */
#include "imagetools/ImageOutput.h"

#include "common/PathText.h"

#include <QDir>
#include <QFileInfo>

namespace kx::imagetools {

QStringList OutputExtensions()
{
    return {QStringLiteral(".BMP"), QStringLiteral(".JPG"), QStringLiteral(".TIF"),
            QStringLiteral(".bmp"), QStringLiteral(".jpg"), QStringLiteral(".tif")};
}

QString OutputExtension(int index)
{
    const QStringList all = OutputExtensions();
    // An index outside 0..5 gives entry 1, ".JPG": so -1 or 6 give ".JPG", and
    // IsJpegExtensionIndex is true for them as well.
    return index >= 0 && index < all.size() ? all[index] : all[1];
}

bool IsJpegExtensionIndex(int index)
{
    return OutputExtension(index).compare(QStringLiteral(".jpg"), Qt::CaseInsensitive) == 0;
}

QString FolderCheckMessage(FolderCheck check)
{
    switch (check) {
    case FolderCheck::Empty:
        return kMsgEmptyFolder;
    case FolderCheck::CreateFailed:
        return kMsgCreateFolderFailed;
    case FolderCheck::Ready:
        break;
    }
    // Ready has no message and gives an empty string.
    return {};
}

FolderCheck PrepareOutputFolder(const QString& text, QString& folder)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return FolderCheck::Empty;
    // folder is assigned before the folder is created, so it holds the path even when CreateFailed
    // is returned.
    folder = common::WithTrailingBackslash(trimmed);
    // mkpath also succeeds for a folder that already exists; the isDir check still refuses a path
    // that names something else.
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir())
        return FolderCheck::CreateFailed;
    return FolderCheck::Ready;
}

QString ResolveOutputPath(const QString& wanted, common::TOverwritePolicy& policy, common::IBatchHost& host)
{
    const QString question = common::OverwriteQuestionText(QFileInfo(wanted).fileName());
    const common::OverwriteDecision d = policy.DecideForPath(wanted, question, host);
    // The wanted path is returned as it is unless the decision names no path.
    if (!common::IsNoPath(d))
        return wanted;
    const QString free = common::UniqueFileName(wanted);
    // When every counter is taken the helper hands back the last name, which exists: never
    // write over it.
    return free.isEmpty() || QFileInfo::exists(free) ? QString() : free;
}

} // namespace kx::imagetools
