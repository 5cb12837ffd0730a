/*
 * Builds the menus for the external-program slots and the actions for the two sibling programs,
 * and turns their triggers into slotChosen and siblingChosen signals that tell whether the choice
 * came from the basket. The constructor fills both slot menus with hidden placeholders. SetSlots
 * then gives them captions and visibility, and AddBasketEntries hands the basket submenu to the
 * basket menu.
 */
#include "desktop/ui/ExecProgramMenus.h"

#include <QAction>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

namespace kx::desktop {

namespace {
const QString kPrintCaption = QStringLiteral("打　　印 ...");
const QString kFrameCaption = QStringLiteral("为照片加边框 ...");
} // namespace

TExecProgramMenus::TExecProgramMenus(QObject* parent)
    : QObject(parent), popup_(new QMenu), basket_(new QMenu(QStringLiteral("外部程序处理")))
{
    popup_->setObjectName(QStringLiteral("PopupMenu_Exec"));
    basket_->setObjectName(QStringLiteral("MenuItem_BasketExec"));
    // Each menu gets kExecSlotCount hidden actions, with action n-1 for slot n, so SetSlots can
    // index both lists directly.
    fillSlotMenu(popup_, popupActions_, false);
    fillSlotMenu(basket_, basketActions_, true);
}

TExecProgramMenus::~TExecProgramMenus()
{
    delete popup_;
    // The basket submenu is deleted here only while it has no parent; after AddBasketEntries, its
    // parent menu owns it.
    if (basket_ && !basket_->parent())
        delete basket_.data();
}

void TExecProgramMenus::fillSlotMenu(QMenu* menu, QList<QAction*>& actions, bool onBasket)
{
    for (int n = 1; n <= kExecSlotCount; ++n) {
        QAction* action = menu->addAction(TExecProgramSlots::MenuCaption(n, QString()));
        action->setVisible(false);
        // n and onBasket are captured by value, so each action reports its own slot and its own
        // menu.
        connect(action, &QAction::triggered, this, [this, n, onBasket] { emit slotChosen(n, onBasket); });
        actions << action;
    }
}

QToolButton* TExecProgramMenus::CreateExecButton(QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("SpeedButton_Exec"));
    button->setToolTip(QStringLiteral("执行外部程序"));
    button->setText(QStringLiteral("执行"));
    button->setPopupMode(QToolButton::MenuButtonPopup);
    button->setMenu(popup_);
    // A click on the button's main part asks for the setup; only the arrow opens the popup.
    connect(button, &QToolButton::clicked, this, &TExecProgramMenus::setupRequested);
    // Without any program the arrow leads to the setup, as there is nothing to choose.
    connect(popup_, &QMenu::aboutToShow, this, [this] {
        if (anyUsed_)
            return;
        // Both steps are queued rather than done inside aboutToShow, so the menu is closed and the
        // setup requested after the popup has begun to show.
        QTimer::singleShot(0, popup_, &QMenu::close);
        QTimer::singleShot(0, this, &TExecProgramMenus::setupRequested);
    });
    return button;
}

QAction* TExecProgramMenus::CreatePrintAction(QObject* parent)
{
    auto* action = new QAction(kPrintCaption, parent);
    action->setObjectName(QStringLiteral("MenuItem_Print"));
    connect(action, &QAction::triggered, this, [this] { emit siblingChosen(SiblingProgram::Printing, false); });
    return action;
}

QAction* TExecProgramMenus::CreateFrameAction(QObject* parent)
{
    auto* action = new QAction(kFrameCaption, parent);
    action->setObjectName(QStringLiteral("MenuItem_AddFrame"));
    connect(action, &QAction::triggered, this, [this] { emit siblingChosen(SiblingProgram::Framing, false); });
    return action;
}

void TExecProgramMenus::AddBasketEntries(QMenu* basketMenu)
{
    // addMenu does not take ownership, so setParent hands the submenu to basketMenu. Passing the
    // submenu's own window flags keeps them, where a plain setParent would reset them.
    basketMenu->addMenu(basket_);
    basket_->setParent(basketMenu, basket_->windowFlags());
    QAction* print = basketMenu->addAction(kPrintCaption);
    print->setObjectName(QStringLiteral("MenuItem_BasketPrint"));
    connect(print, &QAction::triggered, this, [this] { emit siblingChosen(SiblingProgram::Printing, true); });
    QAction* frame = basketMenu->addAction(kFrameCaption);
    frame->setObjectName(QStringLiteral("MenuItem_BasketAddFrame"));
    connect(frame, &QAction::triggered, this, [this] { emit siblingChosen(SiblingProgram::Framing, true); });
}

void TExecProgramMenus::SetSlots(const TExecProgramSlots& programSlots)
{
    anyUsed_ = false;
    for (int n = 1; n <= kExecSlotCount; ++n) {
        const ExecProgramSlot& slot = programSlots.Slot(n);
        // The popup copy and the basket copy of a slot are updated together, so the two menus
        // match.
        for (QAction* action : {popupActions_[n - 1], basketActions_[n - 1]}) {
            action->setText(TExecProgramSlots::MenuCaption(n, slot.title));
            action->setVisible(slot.used());
        }
        // anyUsed_ is recomputed from scratch on each call, so clearing every slot makes the Exec
        // arrow lead to the setup again.
        anyUsed_ = anyUsed_ || slot.used();
    }
}

} // namespace kx::desktop
