#include "common/ui/EnterKeyFilter.h"

#include <QKeyEvent>

namespace kx::common {

TEnterKeyFilter::TEnterKeyFilter(QObject* box) : QObject(box)
{
    box->installEventFilter(this);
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
