/*
 * Gives a file system model fixed folder, file and drive icons, taken once from the style, and
 * matching type names.
 */
#include "common/ui/FolderIconProvider.h"

#include <QFileInfo>
#include <QFileSystemModel>

namespace kx::common {

TFolderIconProvider::TFolderIconProvider()
    : folder_(QFileIconProvider::icon(Folder)), file_(QFileIconProvider::icon(File)), drive_(QFileIconProvider::icon(Drive))
{
}

QIcon TFolderIconProvider::icon(const QFileInfo& info) const
{
    // Roots are tested first: a root is also a directory, so testing isDir first would give it the
    // folder icon.
    if (info.isRoot())
        return drive_;
    return info.isDir() ? folder_ : file_;
}

QString TFolderIconProvider::type(const QFileInfo& info) const
{
    // Same order as icon, so an entry's type name always matches its icon.
    if (info.isRoot())
        return QStringLiteral("Drive");
    return info.isDir() ? QStringLiteral("Folder") : QStringLiteral("File");
}

void UseFolderIcons(QFileSystemModel* model)
{
    auto* provider = new TFolderIconProvider;
    model->setIconProvider(provider);
    // Sent once the model itself is gone, so it can no longer ask for icons.
    QObject::connect(model, &QObject::destroyed, [provider] { delete provider; });
}

} // namespace kx::common
