/*
 * Builds export output paths: a picture's folder and base name, and, through TRunDestinations, the
 * final path after the overwrite policy is asked.
 */
#include "export/ExportOutputName.h"

#include "common/PathText.h"
#include "common/batch/OverwritePolicy.h"

#include <QFileInfo>

namespace kx::exporter {

QString OutputFolder(const QString& newFolder, const QString& picturePath)
{
    // A new folder made only of blanks counts as none.
    if (!newFolder.trimmed().isEmpty())
        return common::WithTrailingBackslash(newFolder);
    return common::WithTrailingBackslash(QFileInfo(picturePath).absolutePath());
}

QString BaseNameOf(const QString& picturePath)
{
    return QFileInfo(common::NameWithoutExt(picturePath)).fileName();
}

QString ExportOverwriteQuestion(const QString& path)
{
    return QStringLiteral("文件[") + path + QStringLiteral("]已经存在, 是否覆盖?");
}

QString TRunDestinations::Settle(const QString& path, common::IBatchHost& host)
{
    QString settled = path;
    // Skips asking only when the folder was emptied and this run has not yet written the path.
    // Recording the settled path means a second picture with the same name is asked about.
    if (!m_folderEmptied || m_taken.contains(path)) {
        const common::OverwriteDecision d = m_policy.DecideForPath(path, ExportOverwriteQuestion(path), host);
        // "No" never skips a picture here: it is saved under a free name instead.
        if (common::IsNoPath(d))
            settled = common::UniqueFileName(path);
    }
    m_taken.insert(settled);
    return settled;
}

} // namespace kx::exporter
