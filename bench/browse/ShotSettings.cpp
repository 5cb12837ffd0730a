// Writes the few settings the screenshot script wants before the program's first start:
// thumbnails at start, and a window that fills the virtual screen. Runs against the per-user
// store of the current XDG_CONFIG_HOME, so the script points it at its own fresh folder.
#include "app/ProgramValues.h"
#include "app/SettingsMigration.h"
#include "app/VxRegistryControl.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    kx::app::TVxRegistryControl reg;
    reg.SetRootPath(kx::app::kSettingsRoot);
    // The settings version first, or the first start would clear what follows.
    kx::app::MigrateSettings(reg);
    reg.WriteBool(QStringLiteral("FileListClass"), QStringLiteral("ThumbModeOnStartup"), true);
    reg.WriteInteger(QStringLiteral("FileListClass"), QStringLiteral("ThumbSizeIndex"), 4);
    reg.WriteInteger(QStringLiteral("MainWindow"), QStringLiteral("Shortcut"), 1);
    return 0;
}
