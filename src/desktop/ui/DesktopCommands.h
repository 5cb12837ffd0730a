#pragma once
// The desktop commands the main window and the start sequence call: the desktop launcher (from
// the Tools menu, and the first-run offer) and the sibling programs.
#include "desktop/SiblingPrograms.h"
#include "desktop/ui/DesktopMessages.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace kx::settings {
class TVxRegistryControl;
}

namespace kx::desktop {

// Start sequence, after the windows exist: when "Shortcut" in "MainWindow" is not 1, stores 1
// and offers the launcher once; says nothing afterwards. Returns whether a launcher was made.
bool OfferDesktopShortcutAtFirstRun(QWidget* parent, kx::settings::TVxRegistryControl& registry, const QString& executable,
                                    const QString& exeFolder, TDesktopMessages* messages = nullptr,
                                    kx::platform::ICommandRunner& runner = kx::platform::DefaultCommandRunner());

// Tools menu "在桌面上创建Zoma的快捷方式": asks, makes the launcher and tells how it went.
bool RunDesktopShortcutCommand(QWidget* parent, const QString& executable, const QString& exeFolder,
                               TDesktopMessages* messages = nullptr,
                               kx::platform::ICommandRunner& runner = kx::platform::DefaultCommandRunner());

// "打　　印 ..." and "为照片加边框 ..." (also from the basket): writes the list file and starts
// the sibling program with the hourglass cursor; without a printer the printing program gets
// "系统中未安装打印机!  ". The caller marks the basket when the files came from it.
SiblingStart RunSiblingProgram(QWidget* parent, SiblingProgram program, const QStringList& files,
                               const QString& exeFolder, const QString& tempFolder, const QString& currentFolder,
                               kx::platform::ExecProgramControl& control, TDesktopMessages* messages = nullptr);

} // namespace kx::desktop
