#pragma once
// Small helpers many windows share.
#include <QColor>

class QWidget;
class QLineEdit;

namespace kx::common {

inline const QColor kEnabledEditColor(244, 168, 138);
inline const QColor kDisabledEditColor(201, 201, 201);

// Sets the enabled state; combo boxes, folder edits, spin boxes and memos also get the
// background colour of their state.
void EnableControl(QWidget* control, bool on);

// Marks a line edit as a folder edit, so EnableControl colours it.
void MarkFolderEdit(QLineEdit* edit);

// The desktop's task bar (panel) belongs to the desktop shell, and no program may hide it. What a
// program can do is cover it: the window manager keeps the panel under a window in the full-screen
// state and lifts it when that window leaves the state or hides. So HideTaskbar puts the given
// window (its top-level window) into the full-screen state, and ShowTaskbar takes it out of that
// state onto the work area (maximized). Neither shows a hidden window; both return false when there
// is no window to act on. TaskbarCover keeps the state of one window.
bool HideTaskbar(QWidget* window);
bool ShowTaskbar(QWidget* window);

} // namespace kx::common
