#pragma once

class QWidget;

namespace kx::fullscreen {

// The full-screen view's companion windows belong to the view: on an X11 desktop they ask the
// window manager for no task-bar or pager entry of their own. Called each time before the
// window is shown (the window manager forgets the request when it hides). Nothing elsewhere.
void KeepOffTaskbar(QWidget* window);

} // namespace kx::fullscreen
