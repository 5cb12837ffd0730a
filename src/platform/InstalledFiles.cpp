#include "platform/InstalledFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

// The data folder relative to the program folder, as the install rules lay them out.
#ifndef KX_BIN_TO_DATA
#define KX_BIN_TO_DATA "../share"
#endif

namespace kx::platform {

namespace {

const QString kProgramFolderName = QStringLiteral("kaleidopix");

// The largest size the theme carries: a desktop scales it down better than a small one up, and
// every desktop reads PNG (not all read SVG).
QString themeIconFile(const QString& dataRoot)
{
    return dataRoot + QStringLiteral("/icons/hicolor/256x256/apps/") + QLatin1String(kProgramIconName)
           + QStringLiteral(".png");
}

QString sameFolderText(const QString& folder)
{
    const QFileInfo info(folder);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

} // namespace

QString InstalledDataRoot(const QString& exeFolder)
{
    return QDir::cleanPath(QDir(exeFolder).absoluteFilePath(QStringLiteral(KX_BIN_TO_DATA)));
}

QString ProgramDataFile(const QString& exeFolder, const QString& relative)
{
    const QString beside = QDir(exeFolder).absoluteFilePath(relative);
    if (QFileInfo::exists(beside))
        return beside;
    const QString installed = InstalledDataRoot(exeFolder) + QLatin1Char('/') + kProgramFolderName
                              + QLatin1Char('/') + relative;
    return QFileInfo::exists(installed) ? installed : beside;
}

QString DesktopEntryIcon(const QString& exeFolder, const QStringList& dataFolders)
{
    const QString name = QString::fromLatin1(kProgramIconName);
    const QString dataRoot = InstalledDataRoot(exeFolder);
    const QString installed = themeIconFile(dataRoot);
    if (QFileInfo(installed).isFile()) {
        const QString root = sameFolderText(dataRoot);
        for (const QString& folder : dataFolders)
            if (sameFolderText(folder) == root)
                return name;
        return installed;
    }
    const QString beside = QDir(exeFolder).absoluteFilePath(name + QStringLiteral(".png"));
    return QFileInfo(beside).isFile() ? beside : name;
}

QString DesktopEntryIcon(const QString& exeFolder)
{
    return DesktopEntryIcon(exeFolder, QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation));
}

} // namespace kx::platform
