// Writes the few settings the screenshot script wants before the program's first start:
// thumbnails at start, and a window that fills the virtual screen. Runs against the per-user
// store of the current XDG_CONFIG_HOME, so the script points it at its own fresh folder.
#include "settings/ProgramValues.h"
#include "settings/SettingsMigration.h"
#include "settings/VxRegistryControl.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    kx::settings::TVxRegistryControl reg;
    reg.SetRootPath(kx::settings::kSettingsRoot);
    // The settings version first, or the first start would clear what follows.
    kx::settings::MigrateSettings(reg);
    reg.WriteBool(QStringLiteral("FileListClass"), QStringLiteral("ThumbModeOnStartup"), true);
    reg.WriteInteger(QStringLiteral("FileListClass"), QStringLiteral("ThumbSizeIndex"), 4);
    reg.WriteInteger(QStringLiteral("MainWindow"), QStringLiteral("Shortcut"), 1);
    return 0;
}
