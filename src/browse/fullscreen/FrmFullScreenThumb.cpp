/*
 * Runs the full-screen thumbnail strip: a single-row thumbnail grid filling a tool window kept on
 * top, whose selection and double-click signals are passed on as the window's own. LoadSettings
 * reads the height and thumbnail size from the "FSThumb" section and keeps the registry for later
 * writes; Place then sizes the window across the top of the work area. User resizes update the
 * remembered height, which is written back on hide only when it differs from the last value read
 * or written, while size changes are written at once. Fill rebuilds the grid only when the folder
 * or entry count differs.
 */
#include "browse/fullscreen/FrmFullScreenThumb.h"

#include "browse/fullscreen/CompanionWindowHints.h"
#include "settings/ProgramValues.h"
#include "settings/VxRegistryControl.h"
#include "browse/fullscreen/FullScreenRules.h"
#include "imaging/ThumbGrid.h"

#include <QVBoxLayout>

namespace kx::fullscreen {

namespace {
constexpr int kMinStripWidth = 100;
}

TFrmFullScreenThumb::TFrmFullScreenThumb(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FrmFullScreenThumb"));
    setMinimumWidth(kMinStripWidth);
    FileList_FullScreenThumbnails = new kx::imaging::ThumbGrid(this);
    FileList_FullScreenThumbnails->setObjectName(QStringLiteral("FileList_FullScreenThumbnails"));
    FileList_FullScreenThumbnails->setMultiLine(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FileList_FullScreenThumbnails);
    connect(FileList_FullScreenThumbnails, &kx::imaging::ThumbGrid::selectionChanged, this,
            &TFrmFullScreenThumb::entrySelected);
    connect(FileList_FullScreenThumbnails, &kx::imaging::ThumbGrid::entryDoubleClicked, this,
            &TFrmFullScreenThumb::entryDoubleClicked);
}

void TFrmFullScreenThumb::LoadSettings(kx::settings::TVxRegistryControl& registry, int workAreaHeight)
{
    registry_ = &registry;
    workAreaHeight_ = workAreaHeight;
    // The stored height is clamped to 80 .. a third of the work area: 500 with a 1040-high work
    // area gives 346.
    stripHeight_ = ClampStripHeight(registry.ReadInteger(kSection, QStringLiteral("WindowHeight"), kDefaultStripHeight),
                                    workAreaHeight);
    // savedHeight_ mirrors what the registry holds, so hideEvent can skip an unchanged height.
    savedHeight_ = stripHeight_;
    thumbSize_ = ClampThumbSize(registry.ReadInteger(kSection, QStringLiteral("ThumbSize"), kDefaultThumbSize));
    FileList_FullScreenThumbnails->setThumbSizeIndex(thumbSize_);
}

void TFrmFullScreenThumb::Place(QRect workArea)
{
    workAreaHeight_ = workArea.height();
    setMinimumHeight(80);
    // The window's own resize bounds match ClampStripHeight; max(80, ...) keeps the maximum from
    // dropping below the minimum when the work area is under 240 pixels high.
    setMaximumHeight(std::max(80, workArea.height() / 3));
    stripHeight_ = ClampStripHeight(stripHeight_, workArea.height());
    setGeometry(workArea.left(), workArea.top(), workArea.width(), stripHeight_);
}

void TFrmFullScreenThumb::SetThumbSize(int index)
{
    index = ClampThumbSize(index);
    // An unchanged index returns early, with no grid update and no registry write.
    if (index == thumbSize_)
        return;
    thumbSize_ = index;
    FileList_FullScreenThumbnails->setThumbSizeIndex(index);
    // Without LoadSettings or SetRegistry, a new size lives only in memory.
    if (registry_)
        registry_->WriteInteger(kSection, QStringLiteral("ThumbSize"), index);
}

void TFrmFullScreenThumb::Fill(const QString& folder, const QStringList& paths, int selected)
{
    auto* grid = FileList_FullScreenThumbnails;
    // A changed count rebuilds too, so a list that changed inside the same folder is refilled.
    if (grid->folder() != folder || grid->count() != paths.size()) {
        grid->clear();
        for (const QString& p : paths)
            grid->addEntry(p);
        grid->setFolder(folder);
    } else {
        grid->clearSelection();
    }
    // An out-of-range selection such as -1 leaves nothing selected, but the caption is still set
    // and then shows position 0.
    if (selected >= 0 && selected < grid->count()) {
        grid->selectOnly(selected);
        grid->setCurrentIndex(selected);
        grid->scrollToIndex(selected);
    }
    setWindowTitle(StripCaption(folder, selected, grid->count()));
}

void TFrmFullScreenThumb::Empty()
{
    FileList_FullScreenThumbnails->clear();
    // Clearing the folder makes the next Fill rebuild even for the same folder and count.
    FileList_FullScreenThumbnails->setFolder(QString());
}

QString TFrmFullScreenThumb::Folder() const
{
    return FileList_FullScreenThumbnails->folder();
}

void TFrmFullScreenThumb::showEvent(QShowEvent* event)
{
    KeepOffTaskbar(this);
    QWidget::showEvent(event);
    kx::settings::Program().FullScreenThumbShown = true;
}

void TFrmFullScreenThumb::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The visibility test ignores the geometry Place sets before the strip is shown, so
    // stripHeight_ follows only resizes of the shown window, clamped to the same range.
    if (isVisible() && workAreaHeight_ > 0)
        stripHeight_ = ClampStripHeight(height(), workAreaHeight_);
}

void TFrmFullScreenThumb::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    kx::settings::Program().FullScreenThumbShown = false;
    // Writing once on hide turns a whole drag resize into a single registry write.
    if (registry_ && stripHeight_ != savedHeight_) {
        registry_->WriteInteger(kSection, QStringLiteral("WindowHeight"), stripHeight_);
        savedHeight_ = stripHeight_;
    }
}

} // namespace kx::fullscreen
