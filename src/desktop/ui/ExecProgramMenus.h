#pragma once
// The external-program menus of the main window, built here so that the window only attaches
// them: the tool-bar button SpeedButton_Exec with its arrow menu PopupMenu_Exec, the File and
// Tools menus' "打　　印 ..." and "为照片加边框 ...", and the basket menu's "外部程序处理" with
// its own print and frame entries. What the user chose comes out as signals.
#include "desktop/ExecPrograms.h"
#include "desktop/SiblingPrograms.h"

#include <QList>
#include <QObject>
#include <QPointer>

class QAction;
#include <QMenu>
class QToolButton;
class QWidget;

namespace kx::desktop {

class TExecProgramMenus : public QObject {
    Q_OBJECT
public:
    explicit TExecProgramMenus(QObject* parent = nullptr);
    ~TExecProgramMenus() override;

    // SpeedButton_Exec (hint "执行外部程序"): a click asks for the setup window, the arrow shows
    // PopupMenu_Exec, or the setup window too while no slot is used.
    QToolButton* CreateExecButton(QWidget* parent);
    // "打　　印 ..." (File menu) and "为照片加边框 ..." (Tools menu) on the selected pictures.
    QAction* CreatePrintAction(QObject* parent);
    QAction* CreateFrameAction(QObject* parent);
    // The basket menu's entries: the submenu "外部程序处理", "打　　印 ..." and "为照片加边框 ...".
    void AddBasketEntries(QMenu* basketMenu);

    // Captions "1.  " + title and visibility of every slot item, in both menus.
    void SetSlots(const TExecProgramSlots& programSlots);

    QMenu* PopupMenu_Exec() const { return popup_; }
    QMenu* BasketExecMenu() const { return basket_; }

signals:
    void setupRequested();
    // number 1..5; onBasket: from the basket menu.
    void slotChosen(int number, bool onBasket);
    void siblingChosen(kx::desktop::SiblingProgram program, bool onBasket);

private:
    void fillSlotMenu(QMenu* menu, QList<QAction*>& actions, bool onBasket);

    QMenu* popup_;
    QPointer<QMenu> basket_;  // owned by the basket menu once attached
    QList<QAction*> popupActions_;
    QList<QAction*> basketActions_;
    bool anyUsed_ = false;
};

} // namespace kx::desktop
