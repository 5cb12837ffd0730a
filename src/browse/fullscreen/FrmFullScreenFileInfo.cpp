/*
 * Builds a frameless, always-on-top tool window that shows the picture status as a row of five
 * sunken label fields along the bottom of the screen. Place stretches it over the screen's width
 * at its own preferred height, flush with the screen's last row, and SetStatus copies each text
 * into its field. Showing and hiding record the bar's visibility in the program values. Mouse
 * moves within the bottom few pixels switch a near-edge state that lifts the task-bar cover and
 * signals the change; hiding while near the edge lowers the cover and resets that state.
 */
#include "browse/fullscreen/FrmFullScreenFileInfo.h"

#include "browse/fullscreen/CompanionWindowHints.h"
#include "settings/ProgramValues.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

namespace kx::fullscreen {

namespace {
// Pixels above the bar's bottom edge that count as near it: with a 30-pixel-high bar, y=25 is 5
// away and counts, y=24 does not.
constexpr int kBottomEdgeZone = 5;

// Makes one status field as a sunken panel label, named so it can be found by object name, and
// adds it to `row` with the given stretch.
QLabel* Field(QWidget* parent, const char* name, int minWidth, int stretch, QHBoxLayout* row)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setMinimumWidth(minWidth);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    row->addWidget(l, stretch);
    return l;
}
} // namespace

TFrmFullScreenFileInfo::TFrmFullScreenFileInfo(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      taskbar_(parent)
{
    setObjectName(QStringLiteral("FrmFullScreenFileInfo"));
    // Shown when the mouse nears the bottom edge; the keys stay with the full-screen view.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Tracking on both the window and the panel lets mouseMoveEvent see moves with no button held,
    // which the edge test depends on.
    setMouseTracking(true);
    Panel_InfoBar = new QFrame(this);
    Panel_InfoBar->setObjectName(QStringLiteral("Panel_InfoBar"));
    Panel_InfoBar->setMouseTracking(true);
    auto* row = new QHBoxLayout(Panel_InfoBar);
    row->setContentsMargins(2, 2, 2, 2);
    Info_ImageResolution = Field(Panel_InfoBar, "Info_ImageResolution", 150, 0, row);
    Info_ZoomPercent = Field(Panel_InfoBar, "Info_ZoomPercent", 70, 0, row);
    Info_ImageFileSize = Field(Panel_InfoBar, "Info_ImageFileSize", 90, 0, row);
    Info_ImageFileIndex = Field(Panel_InfoBar, "Info_ImageFileIndex", 90, 0, row);
    // Only the file name has stretch 1, so it takes the width left after the four fixed fields.
    Info_ImageFileName = Field(Panel_InfoBar, "Info_ImageFileName", 200, 1, row);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Panel_InfoBar);
}

void TFrmFullScreenFileInfo::Place(QRect screen)
{
    const int h = sizeHint().height();
    // bottom()+1 is the row just below the screen rect, so subtracting h puts the bar's last row
    // on the screen's last row: a screen of rows 0..1079 and h 30 gives top 1050.
    setGeometry(screen.left(), screen.bottom() + 1 - h, screen.width(), h);
}

void TFrmFullScreenFileInfo::SetStatus(const kx::browse::TPictureStatusTexts& s)
{
    Info_ImageResolution->setText(s.Resolution);
    Info_ZoomPercent->setText(s.Zoom);
    Info_ImageFileSize->setText(s.Size);
    Info_ImageFileIndex->setText(s.Position);
    Info_ImageFileName->setText(s.FileName);
    // An empty style sheet drops a red color left from an earlier status.
    Info_ImageFileName->setStyleSheet(s.FileNameRed ? QStringLiteral("color: red") : QString());
}

void TFrmFullScreenFileInfo::showEvent(QShowEvent* event)
{
    KeepOffTaskbar(this);
    QWidget::showEvent(event);
    kx::settings::Program().FullScreenFileInfoShown = true;
    emit statusWanted();
}

void TFrmFullScreenFileInfo::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    kx::settings::Program().FullScreenFileInfoShown = false;
    // Only a bar that was near the edge lowers the cover and signals, so a plain hide emits
    // nothing.
    if (nearEdge_) {
        nearEdge_ = false;
        taskbar_.Lower();
        emit nearBottomEdge(false);
    }
}

void TFrmFullScreenFileInfo::mouseMoveEvent(QMouseEvent* event)
{
    // Distance from the bar's bottom edge, in the bar's own coordinates.
    const bool near = height() - event->position().y() <= kBottomEdgeZone;
    if (near != nearEdge_) {
        nearEdge_ = near;
        // Only entering the zone lifts the cover; it is lowered again on hide, not when the mouse
        // moves back up.
        if (near)
            taskbar_.Lift();
        emit nearBottomEdge(near);
    }
    QWidget::mouseMoveEvent(event);
}

} // namespace kx::fullscreen
