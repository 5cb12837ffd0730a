/*
 * Builds the launcher text from a desktop entry and writes it into the desktop folder through the
 * command runner. It also keeps the one-time offer flag in the settings store.
 */
#include "desktop/DesktopShortcut.h"

#include "settings/VxRegistryControl.h"
#include "platform/DesktopEntryFiles.h"
#include "platform/InstalledFiles.h"

namespace kx::desktop {

namespace {
const QString kMainWindow = QStringLiteral("MainWindow");
const QString kShortcut = QStringLiteral("Shortcut");
// The offer is due for any stored value other than 1, including the default 0 read when the key is
// missing.
constexpr int kOffered = 1;
} // namespace

QByteArray ShortcutText(const QString& executable, const QString& exeFolder)
{
    kx::platform::DesktopEntry entry;
    entry.name = QStringLiteral("Zoma数码照片浏览器");
    entry.comment = QStringLiteral("Zoma数码照片浏览器 v5.8");
    entry.executable = executable;
    entry.workingFolder = exeFolder;
    entry.icon = kx::platform::DesktopEntryIcon(exeFolder);
    return kx::platform::DesktopEntryText(entry);
}

ShortcutResult CreateDesktopShortcut(const QString& executable, const QString& exeFolder,
                                     kx::platform::ICommandRunner& runner)
{
    ShortcutResult result;
    // The launcher path is the desktop folder the runner reports, followed by a slash and the
    // fixed file name.
    result.path = kx::platform::XdgDesktopFolder(runner) + QLatin1Char('/') + kShortcutFileName;
    // On failure, ok is false and WriteDesktopEntry may fill error. The path is returned either
    // way.
    result.ok = kx::platform::WriteDesktopEntry(result.path, ShortcutText(executable, exeFolder), true, runner,
                                                &result.error);
    return result;
}

bool ShortcutOfferDue(kx::settings::TVxRegistryControl& registry)
{
    return registry.ReadInteger(kMainWindow, kShortcut, 0) != kOffered;
}

void MarkShortcutOffered(kx::settings::TVxRegistryControl& registry)
{
    registry.WriteInteger(kMainWindow, kShortcut, kOffered);
}

} // namespace kx::desktop
