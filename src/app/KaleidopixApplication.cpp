#include "app/KaleidopixApplication.h"

namespace kx::app {

bool TKaleidopixApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        return false;
    }
}

} // namespace kx::app
