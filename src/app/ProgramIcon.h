#pragma once
// The program's icon, drawn once as data/icons/hicolor/scalable/apps/kaleidopix.svg and rendered
// to the hicolor PNG sizes, which are compiled into the program: windows show it without any file
// installed and without an SVG reader.
#include <QIcon>
#include <QList>

namespace kx::app {

// The square sizes (pixels) the icon carries.
QList<int> ProgramIconSizes();

// Every size of the icon; the application's window icon, so every window shows it.
QIcon ProgramIcon();

} // namespace kx::app
