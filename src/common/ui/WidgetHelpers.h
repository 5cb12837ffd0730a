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

// The desktop's task bar belongs to the desktop shell here; no program may hide it, so
// these do nothing.
inline void ShowTaskbar() {}
inline void HideTaskbar() {}

} // namespace kx::common
