/*
 * Tracks whether this window lifted the task bar, so the helpers are called only when the state
 * actually changes.
 */
#include "common/ui/TaskbarCover.h"

#include "common/ui/WidgetHelpers.h"

#include <QWidget>

namespace kx::common {

TaskbarCover::TaskbarCover(QWidget* window) : m_window(window) {}

void TaskbarCover::Cover()
{
    m_lifted = false;
    HideTaskbar(m_window);
}

void TaskbarCover::Lift()
{
    // Lift happens only when the window is shown and its top-level window is full screen.
    if (m_lifted || !m_window || !m_window->isVisible() || !m_window->window()->isFullScreen())
        return;
    m_lifted = ShowTaskbar(m_window);
}

void TaskbarCover::Lower()
{
    if (!m_lifted)
        return;
    m_lifted = false;
    if (m_window && m_window->isVisible())
        HideTaskbar(m_window);
}

void TaskbarCover::Release() { m_lifted = false; }

} // namespace kx::common
