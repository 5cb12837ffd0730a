#include "common/ui/WidgetHelpers.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace kx::common {

namespace {
const char* const kFolderEditProperty = "kxFolderEdit";

bool isColoured(QWidget* w)
{
    return qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QTextEdit*>(w) ||
           qobject_cast<QPlainTextEdit*>(w) ||
           (qobject_cast<QLineEdit*>(w) && w->property(kFolderEditProperty).toBool());
}
} // namespace

void MarkFolderEdit(QLineEdit* edit)
{
    if (edit)
        edit->setProperty(kFolderEditProperty, true);
}

void EnableControl(QWidget* control, bool on)
{
    if (!control)
        return;
    control->setEnabled(on);
    if (!isColoured(control))
        return;
    const QColor c = on ? kEnabledEditColor : kDisabledEditColor;
    QPalette pal = control->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Base, c);
        pal.setColor(group, QPalette::Button, c);
    }
    control->setPalette(pal);
    control->setAutoFillBackground(true);
    // A combo box paints its edit part from its line edit's own palette.
    if (auto* combo = qobject_cast<QComboBox*>(control); combo && combo->lineEdit())
        combo->lineEdit()->setPalette(pal);
}

bool HideTaskbar(QWidget* window)
{
    if (!window)
        return false;
    QWidget* w = window->window();
    w->setWindowState((w->windowState() & ~Qt::WindowMaximized) | Qt::WindowFullScreen);
    return true;
}

bool ShowTaskbar(QWidget* window)
{
    if (!window)
        return false;
    QWidget* w = window->window();
    // maximized is the work area, the screen less the panel (setting a geometry instead would drop
    // the state again)
    w->setWindowState((w->windowState() & ~Qt::WindowFullScreen) | Qt::WindowMaximized);
    return true;
}

} // namespace kx::common
