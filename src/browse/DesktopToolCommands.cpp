/*
 * Connects the main window's desktop-tool commands. The constructor swaps placeholder menu items
 * and the exec tool button for controls built by TExecProgramMenus, hooks that object's signals,
 * shows the exec slots, and wires named entries of the browser's command table. Most commands go
 * through OpenToolWindow with a lambda that opens one dialog. The exec slots run files taken from
 * the basket or from the displayed picture. The slots, the settings store and the program folders
 * are read through global accessors.
 */
#include "browse/DesktopToolCommands.h"

#include "settings/ProgramValues.h"
#include "browse/CommandTable.h"
#include "browse/FrmMain.h"
#include "browse/ImageBasket.h"
#include "browse/ui/MainBrowser.h"
#include "browse/PictureDisplay.h"
#include "browse/ProgramObjects.h"
#include "desktop/ExecPrograms.h"
#include "desktop/ui/DesktopCommands.h"
#include "desktop/ui/ExecProgramMenus.h"
#include "desktop/ui/FrmExecProgramSet.h"
#include "desktop/ui/FrmFileAssociation.h"
#include "desktop/ui/FrmSetWallPaper.h"
#include "workshop/ui/FrmGlowbench_Main.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace kx::browse {

namespace {

// The made item takes the placeholder's place and name in every menu that showed it.
void TakePlace(QAction* placeholder, QAction* made)
{
    // With no placeholder, the made item is not placed in any menu.
    if (!placeholder)
        return;
    made->setObjectName(placeholder->objectName());
    // Each menu showing the placeholder gets the new item inserted just before it and then loses
    // the placeholder, so the position is kept; the placeholder is deleted only after every menu
    // is done.
    for (QObject* owner : placeholder->associatedObjects()) {
        if (auto* menu = qobject_cast<QMenu*>(owner)) {
            menu->insertAction(placeholder, made);
            menu->removeAction(placeholder);
        }
    }
    delete placeholder;
}

} // namespace

TDesktopToolCommands::TDesktopToolCommands(TMainBrowser& browser, TFrmMain& window)
    : QObject(&browser), browser_(browser), window_(window), menus_(new kx::desktop::TExecProgramMenus(this))
{
    attachExecMenus();
    connect(menus_, &kx::desktop::TExecProgramMenus::setupRequested, this, &TDesktopToolCommands::OpenExecProgramSetup);
    connect(menus_, &kx::desktop::TExecProgramMenus::slotChosen, this, &TDesktopToolCommands::runSlot);
    connect(menus_, &kx::desktop::TExecProgramMenus::siblingChosen, this, &TDesktopToolCommands::runSibling);
    ShowExecSlots();

    // The three selection entries share one command that opens the workshop on the selected files,
    // while the basket entry passes the basket instead.
    for (const char* name : {"MenuItem_Tool_Glowbench", "PopupMenu_FileList_Glowbench", "PopupMenu_Image_Glowbench"})
        browser_.Commands().Wire(QString::fromLatin1(name), [this] { OpenWorkshop(ToolFiles::Selection); });
    browser_.Commands().Wire(QStringLiteral("PopupMenu_Basket_Glowbench"), [this] { OpenWorkshop(ToolFiles::Basket); });
    wire("MenuItem_Tool_WallPaper", &TDesktopToolCommands::OpenWallPaper);
    wire("PopupMenu_Image_WallPaper", &TDesktopToolCommands::OpenWallPaper);
    wire("MenuItem_Tool_FileAssociation", &TDesktopToolCommands::OpenFileAssociation);
    wire("MenuItem_Tool_CreateShortcut", &TDesktopToolCommands::CreateDesktopShortcut);
}

TDesktopToolCommands::~TDesktopToolCommands() = default;

void TDesktopToolCommands::wire(const char* objectName, void (TDesktopToolCommands::*command)())
{
    browser_.Commands().Wire(QString::fromLatin1(objectName), [this, command] { (this->*command)(); });
}

void TDesktopToolCommands::attachExecMenus()
{
    // The tool-bar button.
    if (auto* old = window_.findChild<QToolButton*>(QStringLiteral("SpeedButton_Exec"))) {
        if (auto* bar = qobject_cast<QToolBar*>(old->parentWidget())) {
            for (QAction* a : bar->actions()) {
                if (bar->widgetForAction(a) != old)
                    continue;
                bar->insertWidget(a, menus_->CreateExecButton(bar));
                bar->removeAction(a);
                // The name is cleared at once because deleteLater waits for the event loop, and
                // until then findChild could still return the old button.
                old->setObjectName(QString());
                old->deleteLater();
                break;
            }
        }
    }
    // The File menu's print and the Tools menu's frame items.
    auto placeholder = [this](const char* name) { return window_.findChild<QAction*>(QString::fromLatin1(name)); };
    // The new action gets the placeholder's parent rather than the placeholder itself, which
    // TakePlace deletes.
    if (QAction* print = placeholder("MenuItem_File_Tiraplex"))
        TakePlace(print, menus_->CreatePrintAction(print->parent()));
    if (QAction* frame = placeholder("MenuItem_Tool_Edgewright"))
        TakePlace(frame, menus_->CreateFrameAction(frame->parent()));
    // The basket menu's entries, where the placeholders were.
    QAction* basketPrint = placeholder("PopupMenu_Basket_Tiraplex");
    auto* basketEdit = window_.findChild<QMenu*>(QStringLiteral("PopupMenu_Basket_Edit"));
    // If the basket print placeholder or the basket's Edit submenu is missing, the basket menu is
    // left as it is.
    if (!basketPrint || !basketEdit)
        return;
    auto* basketMenu = qobject_cast<QMenu*>(basketEdit->parent());
    if (!basketMenu)
        return;
    // Counting actions before and after isolates what AddBasketEntries appended. Any count other
    // than three leaves those entries at the menu's end, as added.
    const int before = int(basketMenu->actions().size());
    menus_->AddBasketEntries(basketMenu);
    const QList<QAction*> added = basketMenu->actions().mid(before);
    if (added.size() != 3)
        return;
    // Added as: the program submenu, print, frame; the menu shows print, frame, submenu.
    TakePlace(basketPrint, added[1]);
    // If the frame placeholder is missing, TakePlace does nothing and the frame entry stays at the
    // menu's end.
    TakePlace(placeholder("PopupMenu_Basket_Edgewright"), added[2]);
    // Example: with added = [submenu, print, frame], print and frame have taken the placeholders'
    // places. The submenu now moves just before the Edit submenu's item, which is then removed and
    // deleted, so the exec submenu stands where Edit stood.
    basketMenu->removeAction(added[0]);
    basketMenu->insertAction(basketEdit->menuAction(), added[0]);
    // The exec submenu takes Edit's object name, so lookups by that name find it.
    menus_->BasketExecMenu()->setObjectName(basketEdit->objectName());
    basketMenu->removeAction(basketEdit->menuAction());
    delete basketEdit;
}

void TDesktopToolCommands::ShowExecSlots()
{
    menus_->SetSlots(Objects().ExecProgramSlots);
}

void TDesktopToolCommands::OpenWorkshop(ToolFiles source)
{
    auto& registry = kx::settings::Registry();
    OpenToolWindow(browser_, source, [&](QWidget* owner, const QStringList& files) {
        return kx::workshop::TFrmGlowbench_Main::Run(owner, files, registry, this);
    });
}

void TDesktopToolCommands::OpenWallPaper()
{
    // The picture's name and loaded state are read into locals before the tool window opens.
    const TPictureDisplay& display = browser_.Display();
    const QString picture = display.FileName();
    const bool loaded = display.Loaded();
    OpenToolWindow(browser_, ToolFiles::None, [&](QWidget* owner, const QStringList&) {
        return kx::desktop::TFrmSetWallPaper::Run(owner, kx::settings::Registry(), picture, loaded);
    });
}

void TDesktopToolCommands::OpenFileAssociation()
{
    OpenToolWindow(browser_, ToolFiles::None, [](QWidget* owner, const QStringList&) {
        return kx::desktop::TFrmFileAssociation::Run(owner, kx::settings::Registry(), QCoreApplication::applicationFilePath());
    });
}

void TDesktopToolCommands::OpenExecProgramSetup()
{
    OpenToolWindow(browser_, ToolFiles::None, [](QWidget* owner, const QStringList&) {
        return kx::desktop::TFrmExecProgramSet::Run(owner, kx::settings::Registry(), Objects().ExecProgramSlots);
    });
    // The menus are refilled from the slots once OpenToolWindow returns, whatever the dialog's
    // result.
    ShowExecSlots();
}

void TDesktopToolCommands::CreateDesktopShortcut()
{
    kx::desktop::RunDesktopShortcutCommand(&window_, QCoreApplication::applicationFilePath(), kx::settings::Program().ExeFolder);
}

void TDesktopToolCommands::OfferDesktopShortcutAtFirstRun()
{
    kx::desktop::OfferDesktopShortcutAtFirstRun(&window_, kx::settings::Registry(), QCoreApplication::applicationFilePath(),
                                                kx::settings::Program().ExeFolder);
}

void TDesktopToolCommands::runSlot(int number, bool onBasket)
{
    QStringList files;
    // Uses the basket's files when the basket menu chose the slot, and otherwise the one picture
    // on display; with neither, nothing runs.
    if (onBasket) {
        files = browser_.Basket().Files();
    } else if (browser_.Display().Loaded()) {
        files << browser_.Display().FileName();
    }
    if (files.isEmpty())
        return;
    kx::desktop::RunSlot(control_, Objects().ExecProgramSlots.Slot(number), files, window_.CurrentFolder());
    // Only a run on the basket marks the basket as handed over.
    if (onBasket)
        browser_.Basket().MarkHandedOver();
}

void TDesktopToolCommands::runSibling(kx::desktop::SiblingProgram program, bool onBasket)
{
    // A sibling program takes the files as a tool window does, through the same bracket.
    OpenToolWindow(browser_, onBasket ? ToolFiles::Basket : ToolFiles::Selection,
                   [&](QWidget*, const QStringList& files) {
                       // Returning a dialog result fits the sibling launch into the same callback
                       // shape the tool windows use; having no files counts as rejected.
                       if (files.isEmpty())
                           return int(QDialog::Rejected);
                       const auto& p = kx::settings::Program();
                       kx::desktop::RunSiblingProgram(&window_, program, files, p.ExeFolder, p.TempFolder,
                                                      window_.CurrentFolder(), control_);
                       return int(QDialog::Accepted);
                   });
}

QStringList TDesktopToolCommands::BasketFiles()
{
    return browser_.Basket().Files();
}

void TDesktopToolCommands::AddToBasket(const QString& path)
{
    browser_.Basket().Add(path);
}

QString TDesktopToolCommands::BrowseFolder()
{
    return window_.CurrentFolder();
}

QStringList TDesktopToolCommands::ExternalProgramCaptions()
{
    QStringList captions;
    const auto& programSlots = Objects().ExecProgramSlots;
    // Slots are numbered from 1 to kExecSlotCount. An unused slot gives an empty caption, so the
    // list always has kExecSlotCount entries, and position i belongs to slot i + 1.
    for (int n = 1; n <= kx::desktop::kExecSlotCount; ++n) {
        const auto& slot = programSlots.Slot(n);
        captions << (slot.used() ? kx::desktop::TExecProgramSlots::MenuCaption(n, slot.title) : QString());
    }
    return captions;
}

void TDesktopToolCommands::RunExternalProgram(int slot, const QString& path, const QString& workingFolder)
{
    // The slot index here is zero-based, so 0 runs slot 1. A negative index, an index of
    // kExecSlotCount or more, or an empty path does nothing.
    if (slot < 0 || slot >= kx::desktop::kExecSlotCount || path.isEmpty())
        return;
    kx::desktop::RunSlot(control_, Objects().ExecProgramSlots.Slot(slot + 1), {path}, workingFolder);
}

} // namespace kx::browse
