#include "common/ui/EnterKeyFilter.h"

#include <QKeyEvent>
#include <QWidget>

namespace kx::common {

TEnterKeyFilter::TEnterKeyFilter(QObject* box) : QObject(box)
{
    box->installEventFilter(this);
    // An editable combo box keeps the focus itself and hands the keys to its line edit directly,
    // past any filter there: the box is watched too.
    if (auto* edit = qobject_cast<QWidget*>(box); edit && edit->focusProxy())
        edit->focusProxy()->installEventFilter(this);
}

bool TEnterKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            emit enterPressed();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kx::common
