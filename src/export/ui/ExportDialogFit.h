#pragma once
// The export defaults dialogs hold more than a small screen shows: their body scrolls when the
// work area is too small for it, the buttons staying in view below.
class QLayout;
class QScrollArea;
class QWidget;

namespace kx::exporter::ui {

// A scroll area (child of dialog) holding the body layout: as large as the body where there is
// room, scrolling where there is not.
QScrollArea* ScrollingBody(QWidget* dialog, QLayout* body);

// Sizes a top-level window to what it asks for, within the work area of its screen (its frame
// included), and moves it inside that area.
void FitIntoWorkArea(QWidget* window);

} // namespace kx::exporter::ui
