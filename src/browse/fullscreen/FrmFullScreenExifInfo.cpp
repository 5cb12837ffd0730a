/*
 * A floating tool window of the full-screen view that shows an EXIF list above a thumbnail grid.
 * LoadSettings has to run first: it keeps the registry, screen size and work-area height, and
 * turns the stored geometry into the working geometry current_. Place applies that geometry. User
 * moves and resizes update current_ through NoteGeometry, and hideEvent writes back only the
 * values that differ from saved_. Showing and hiding also set the program-wide FullScreenExifShown
 * flag and emit signals.
 */
#include "browse/fullscreen/FrmFullScreenExifInfo.h"

#include "browse/fullscreen/CompanionWindowHints.h"
#include "settings/ProgramValues.h"
#include "settings/VxRegistryControl.h"
#include "browse/exifpanel/ExifPanelList.h"
#include "imaging/ThumbGrid.h"

#include <QSplitter>
#include <QVBoxLayout>

namespace kx::fullscreen {

TFrmFullScreenExifInfo::TFrmFullScreenExifInfo(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("FrmFullScreenExifInfo"));
    // It comes and goes with the mouse over the full-screen view, whose keys must keep working:
    // it is worked with the mouse only.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QStringLiteral("Exif"));
    resize(kDesignWidth, 520);
    ListBox_FullScreenExifInfo = new kx::browse::TExifPanelList(this);
    ListBox_FullScreenExifInfo->setObjectName(QStringLiteral("ListBox_FullScreenExifInfo"));
    ThumbList_FullScreenBasket = new kx::imaging::ThumbGrid(this);
    ThumbList_FullScreenBasket->setObjectName(QStringLiteral("ThumbList_FullScreenBasket"));
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(ListBox_FullScreenExifInfo);
    split->addWidget(ThumbList_FullScreenBasket);
    // The list gets three quarters of any extra height and the thumbnails one quarter.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(split);
    setMinimumSize(80, 100);
    connect(ListBox_FullScreenExifInfo, &kx::browse::TExifPanelList::columnWidthsChanged, this,
            &TFrmFullScreenExifInfo::ColumnsResized);
}

void TFrmFullScreenExifInfo::LoadSettings(kx::settings::TVxRegistryControl& registry, QSize screen, int workAreaHeight)
{
    registry_ = &registry;
    screen_ = screen;
    workAreaHeight_ = workAreaHeight;
    // Caps the width at a third of the screen but never below the minimum of 80; a 1920-pixel-wide
    // screen gives 640.
    setMaximumWidth(std::max(80, screen.width() / 3));
    const ExifWindowSettings def = DefaultExifWindow(screen.height(), kDesignWidth);
    ExifWindowSettings s;
    s.top = registry.ReadInteger(kSection, QStringLiteral("WindowTop"), def.top);
    s.height = registry.ReadInteger(kSection, QStringLiteral("WindowHeight"), def.height);
    s.width = registry.ReadInteger(kSection, QStringLiteral("WindowWidth"), def.width);
    // Stored values are clamped as for the normal, not show-all, layout. The result becomes
    // current_, while saved_ keeps the raw stored values.
    const QRect r = PlaceExifWindow(s, screen, workAreaHeight, false);
    current_ = {r.top(), r.height(), r.width()};
    // What is stored stays the reference for "changed", so a clamp alone is written back too.
    saved_ = s;
    const int client = ListBox_FullScreenExifInfo->viewport()->width();
    // Column widths default to 67 and 99. They are clamped against whichever is wider: the list
    // viewport, or the window width less 4.
    const QSize cols = ClampExifColumns(registry.ReadInteger(kSection, QStringLiteral("NameWidth"), 67),
                                        registry.ReadInteger(kSection, QStringLiteral("ValueWidth"), 99),
                                        std::max(client, current_.width - 4));
    ListBox_FullScreenExifInfo->SetColumnWidths(cols.width(), cols.height());
}

QRect TFrmFullScreenExifInfo::PlannedRect(bool showsAll) const
{
    return PlaceExifWindow(current_, screen_, workAreaHeight_, showsAll);
}

// placing_ is set around setGeometry so that move and resize events delivered during the call are
// not recorded as user changes.
void TFrmFullScreenExifInfo::Place(bool showsAll)
{
    showsAll_ = showsAll;
    placing_ = true;
    setGeometry(PlannedRect(showsAll));
    placing_ = false;
}

void TFrmFullScreenExifInfo::NoteGeometry()
{
    // Ignores changes while placing, in show-all layout (whose geometry is not the user's), while
    // hidden, and before LoadSettings has set a screen. The height floors at 100, and the width
    // goes through ClampExifWidth.
    if (placing_ || showsAll_ || !isVisible() || screen_.isEmpty())
        return;
    current_.top = y();
    current_.height = std::max(100, height());
    current_.width = ClampExifWidth(width(), screen_.width());
}

void TFrmFullScreenExifInfo::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    NoteGeometry();
}

void TFrmFullScreenExifInfo::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    NoteGeometry();
}

// Stores the user's column widths clamped to the viewport. Nothing is written before LoadSettings
// has supplied a registry.
void TFrmFullScreenExifInfo::ColumnsResized(int name, int value)
{
    const QSize cols = ClampExifColumns(name, value, ListBox_FullScreenExifInfo->viewport()->width());
    if (registry_) {
        registry_->WriteInteger(kSection, QStringLiteral("NameWidth"), cols.width());
        registry_->WriteInteger(kSection, QStringLiteral("ValueWidth"), cols.height());
    }
}

void TFrmFullScreenExifInfo::showEvent(QShowEvent* event)
{
    KeepOffTaskbar(this);
    QWidget::showEvent(event);
    // The flag is set before exifRefreshWanted is emitted, so its handlers already see the window
    // as shown.
    kx::settings::Program().FullScreenExifShown = true;
    emit exifRefreshWanted();
}

void TFrmFullScreenExifInfo::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    kx::settings::Program().FullScreenExifShown = false;
    // Writes only the keys that changed since the last load or hide, then makes current_ the new
    // reference. Because saved_ starts from the raw stored values, a value that was clamped on
    // load is written at the first hide.
    if (registry_) {
        if (current_.top != saved_.top)
            registry_->WriteInteger(kSection, QStringLiteral("WindowTop"), current_.top);
        if (current_.height != saved_.height)
            registry_->WriteInteger(kSection, QStringLiteral("WindowHeight"), current_.height);
        if (current_.width != saved_.width)
            registry_->WriteInteger(kSection, QStringLiteral("WindowWidth"), current_.width);
        saved_ = current_;
    }
    emit hidden();
}

} // namespace kx::fullscreen
