#pragma once
#include <QPointer>

class QWidget;

namespace kx::common {

// One window that covers the desktop's task bar while it is shown (see HideTaskbar). Remembers
// whether this window lifted the task bar, so that a second lift or lower does nothing and only a
// lift is lowered again.
class TaskbarCover {
public:
    explicit TaskbarCover(QWidget* window);

    // The window covers the task bar: the full-screen state.
    void Cover();
    // Shows the task bar when the window covers it: the window moves onto the work area.
    void Lift();
    // Hides the task bar again after Lift: back to full screen.
    void Lower();
    // The window hid, which gave the task bar back; nothing is left to lower.
    void Release();

    bool Lifted() const { return m_lifted; }

private:
    QPointer<QWidget> m_window;
    bool m_lifted = false;
};

} // namespace kx::common
