#include "export/ExportOutputName.h"

#include "common/PathText.h"
#include "common/batch/OverwritePolicy.h"

#include <QFileInfo>

namespace kx::exporter {

QString OutputFolder(const QString& newFolder, const QString& picturePath)
{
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

QString SettleOutputPath(const QString& path, common::TOverwritePolicy& policy, common::IBatchHost& host)
{
    const common::OverwriteDecision d = policy.DecideForPath(path, ExportOverwriteQuestion(path), host);
    // "No" never skips a picture here: it is saved under a free name instead.
    return common::IsNoPath(d) ? common::UniqueFileName(path) : path;
}

} // namespace kx::exporter
