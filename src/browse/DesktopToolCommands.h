#pragma once
// The main window's commands that reach outside the browser: the external programs (tool-bar
// button, print and frame items, the basket's entries) and their setup, the wallpaper, the file
// associations, the desktop launcher, and the image workshop, which this object also serves as
// its host (the basket, the browsed folder and the external programs).
#include "browse/ToolWindowHost.h"
#include "platform/ExecProgramControl.h"
#include "workshop/ui/GlowbenchHost.h"

#include <QObject>

class QAction;

namespace kx::desktop {
class TExecProgramMenus;
enum class SiblingProgram;
}

namespace kx::browse {

class TFrmMain;
class TMainBrowser;

class TDesktopToolCommands : public QObject, public kx::workshop::IGlowbenchHost {
    Q_OBJECT
public:
    TDesktopToolCommands(TMainBrowser& browser, TFrmMain& window);
    ~TDesktopToolCommands() override;

    // The external-program menus show the program-wide slots again (after they were loaded).
    void ShowExecSlots();

    void OpenWorkshop(ToolFiles source);
    void OpenWallPaper();
    void OpenFileAssociation();
    void OpenExecProgramSetup();
    void CreateDesktopShortcut();
    // The start sequence's one-time offer of the launcher (nothing when it was asked before).
    void OfferDesktopShortcutAtFirstRun();

    // IGlowbenchHost
    QStringList BasketFiles() override;
    void AddToBasket(const QString& path) override;
    QString BrowseFolder() override;
    QStringList ExternalProgramCaptions() override;
    void RunExternalProgram(int slot, const QString& path, const QString& workingFolder) override;

private:
    void attachExecMenus();
    void runSlot(int number, bool onBasket);
    void runSibling(kx::desktop::SiblingProgram program, bool onBasket);
    void wire(const char* objectName, void (TDesktopToolCommands::*command)());

    TMainBrowser& browser_;
    TFrmMain& window_;
    kx::desktop::TExecProgramMenus* menus_;
    kx::platform::ExecProgramControl control_;
};

} // namespace kx::browse
