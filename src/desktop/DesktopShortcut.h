#pragma once
// The program's launcher on the user's desktop, and the first-run offer's flag ("Shortcut" in
// section "MainWindow": 1 once the question was asked).
#include "platform/CommandRunner.h"

#include <QString>

namespace kx::settings {
class TVxRegistryControl;
}

namespace kx::desktop {

inline const QString kShortcutFileName = QStringLiteral("Zoma数码照片浏览器.desktop");

// The launcher's text: the program with its start folder and description.
QByteArray ShortcutText(const QString& executable, const QString& exeFolder);

struct ShortcutResult {
    bool ok = false;
    QString path;   // the launcher's path
    QString error;  // why it failed
};

// Writes the launcher into the desktop folder (created when missing), executable and trusted.
ShortcutResult CreateDesktopShortcut(const QString& executable, const QString& exeFolder,
                                     kx::platform::ICommandRunner& runner = kx::platform::DefaultCommandRunner());

// Whether the first-run offer is still due.
bool ShortcutOfferDue(kx::settings::TVxRegistryControl& registry);
// Records that the offer was made (before asking, so it is asked once whatever the answer).
void MarkShortcutOffered(kx::settings::TVxRegistryControl& registry);

} // namespace kx::desktop
