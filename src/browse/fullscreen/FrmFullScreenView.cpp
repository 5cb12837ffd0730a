/*
 * Implements the modal, frameless full-screen dialog that stacks a picture view and a slide-show
 * player and watches the mouse on both through an event filter. Each move takes a snapshot of the
 * three companion windows (thumbnail strip, EXIF window, file bar) and lets CompanionsForMouse
 * choose what to show or hide; only moves in none of their zones feed the right-edge gesture.
 * Presses, double clicks and keys become signals for the main window to carry out. SetCompanions
 * must come before Place for the strip and bar to be positioned, and hiding the dialog hides every
 * companion and releases the task-bar cover.
 */
#include "browse/fullscreen/FrmFullScreenView.h"

#include "browse/fullscreen/FrmFullScreenExifInfo.h"
#include "browse/fullscreen/FrmFullScreenFileInfo.h"
#include "browse/fullscreen/FrmFullScreenThumb.h"
#include "browse/fullscreen/PicShowWidget.h"
#include "imaging/ImageView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QStackedLayout>

namespace kx::fullscreen {

TFrmFullScreenView::TFrmFullScreenView(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FrmFullScreenView"));
    setModal(true);
    // Black around the picture, through the palette so dialogs opened over the view keep their look.
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
    Image_FullScreenView = new kx::imaging::ImageView(this);
    Image_FullScreenView->setObjectName(QStringLiteral("Image_FullScreenView"));
    PicShow_FullScreenView = new TPicShowWidget(this);
    PicShow_FullScreenView->setObjectName(QStringLiteral("PicShow_FullScreenView"));
    auto* stack = new QStackedLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(Image_FullScreenView);
    stack->addWidget(PicShow_FullScreenView);
    Image_FullScreenView->viewport()->setMouseTracking(true);
    // Mouse events of the picture view arrive at its viewport, so the filter sits there; the
    // player is watched directly.
    Image_FullScreenView->viewport()->installEventFilter(this);
    PicShow_FullScreenView->installEventFilter(this);
    // The gesture's timestamps are milliseconds since this start.
    clock_.start();
}

void TFrmFullScreenView::SetCompanions(TFrmFullScreenThumb* thumb, TFrmFullScreenExifInfo* exif,
                                       TFrmFullScreenFileInfo* info)
{
    thumb_ = thumb;
    exif_ = exif;
    info_ = info;
    if (exif_)
        connect(exif_, &TFrmFullScreenExifInfo::hidden, this, [this] { forceExif_ = false; });
}

void TFrmFullScreenView::Place(QRect screen, QRect workArea)
{
    workArea_ = workArea;
    // FullScreenViewRect starts at (0,0); translating by the screen's top-left puts the view on
    // that screen when several screens are laid out.
    setGeometry(FullScreenViewRect(screen, workArea).translated(screen.topLeft()));
    if (thumb_)
        thumb_->Place(workArea);
    if (info_)
        info_->Place(screen);
}

void TFrmFullScreenView::ShowPlayer(bool player)
{
    // The constructor installed a QStackedLayout, so the cast holds; index 0 is the picture view,
    // 1 the player.
    auto* stack = static_cast<QStackedLayout*>(layout());
    stack->setCurrentWidget(player ? static_cast<QWidget*>(PicShow_FullScreenView) : Image_FullScreenView);
}

QWidget* TFrmFullScreenView::ActiveSurface() const
{
    return static_cast<QStackedLayout*>(layout())->currentWidget();
}

void TFrmFullScreenView::ShowExifWindow()
{
    if (!exif_)
        return;
    // Placing before each show applies the current show-all mode.
    exif_->Place(exifShowsAll_);
    exif_->show();
    exif_->raise();
}

void TFrmFullScreenView::HideExifWindow()
{
    if (exif_ && exif_->isVisible())
        exif_->hide();
}

void TFrmFullScreenView::Leave()
{
    // done() hides the dialog and so runs hideEvent; a hidden dialog is left alone.
    if (isVisible())
        done(QDialog::Accepted);
}

void TFrmFullScreenView::Apply(Show change, QWidget* window, const std::function<void()>& show)
{
    if (!window)
        return;
    // A change applies only when it alters visibility, so repeated moves inside a zone do not show
    // or raise a window again.
    if (change == Show::Show && !window->isVisible())
        show();
    else if (change == Show::Hide && window->isVisible())
        window->hide();
}

void TFrmFullScreenView::MouseMoved(QPoint pos, qint64 nowMs)
{
    CompanionState s;
    // Absent companions count as hidden and zero-sized; Apply ignores any change for them.
    s.stripHeight = thumb_ ? thumb_->StripHeight() : 0;
    s.stripShown = thumb_ && thumb_->isVisible();
    s.exifWidth = exif_ ? exif_->Settings().width : 0;
    s.exifShown = exif_ && exif_->isVisible();
    s.exifForced = forceExif_;
    s.infoBarHeight = info_ ? info_->height() : 0;
    s.infoBarShown = info_ && info_->isVisible();
    const QSize view = ActiveSurface()->size();
    const CompanionChanges c = CompanionsForMouse(pos, view, s);
    Apply(c.strip, thumb_, [this] {
        thumb_->show();
        thumb_->raise();
    });
    Apply(c.exif, exif_, [this] { ShowExifWindow(); });
    Apply(c.infoBar, info_, [this] {
        info_->show();
        info_->raise();
    });
    // Moves that fall in a companion zone return here and never reach the gesture.
    if (!c.inRightEdgeZone)
        return;
    switch (gesture_.Move(pos, view, nowMs)) {
    case TRightEdgeGesture::ToggleZoom:
        emit zoomToggleRequested();
        break;
    case TRightEdgeGesture::ToggleExif:
        // A visible EXIF window hides unless forced; a forced visible one stays, and a hidden one
        // is shown.
        if (exif_ && exif_->isVisible() && !forceExif_)
            HideExifWindow();
        else if (exif_ && !exif_->isVisible())
            ShowExifWindow();
        break;
    default:
        break;
    }
}

void TFrmFullScreenView::MousePressed(QPoint pos, Qt::MouseButton button, QPoint globalPos)
{
    switch (ActionForButton(pos, ActiveSurface()->size(), button)) {
    case ButtonAction::ZoomIn: emit zoomInRequested(); break;
    case ButtonAction::NextPicture: emit nextPictureRequested(); break;
    case ButtonAction::ZoomOut: emit zoomOutRequested(); break;
    case ButtonAction::PreviousPicture: emit previousPictureRequested(); break;
    case ButtonAction::PictureMenu: emit pictureMenuRequested(globalPos); break;
    case ButtonAction::None: break;
    }
}

void TFrmFullScreenView::MouseDoubleClicked(QPoint pos)
{
    const QSize view = ActiveSurface()->size();
    if (DoubleClickRunsPictureAction(pos, view))
        emit pictureDoubleClicked(pos, view);
}

bool TFrmFullScreenView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Image_FullScreenView->viewport() || watched == PicShow_FullScreenView) {
        switch (event->type()) {
        case QEvent::MouseMove:
            MouseMoved(static_cast<QMouseEvent*>(event)->position().toPoint(), clock_.elapsed());
            break;
        case QEvent::MouseButtonPress: {
            auto* m = static_cast<QMouseEvent*>(event);
            const QPoint pos = m->position().toPoint();
            // Only presses that map to an action are consumed; a left press outside the right edge
            // goes on to the view.
            const ButtonAction a = ActionForButton(pos, ActiveSurface()->size(), m->button());
            if (a != ButtonAction::None) {
                MousePressed(pos, m->button(), m->globalPosition().toPoint());
                return true;
            }
            break;
        }
        case QEvent::MouseButtonDblClick:
            MouseDoubleClicked(static_cast<QMouseEvent*>(event)->position().toPoint());
            // Double clicks are always consumed, including inside the right-edge strip where no
            // action runs.
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmFullScreenView::keyPressEvent(QKeyEvent* event)
{
    // Esc would reject the dialog by itself; the main window decides what each key does.
    emit keyPressed(event->key(), event->modifiers());
    event->accept();
}

void TFrmFullScreenView::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    taskbar_.Cover();
    emit entered();
}

void TFrmFullScreenView::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    taskbar_.Release();
    if (thumb_) {
        thumb_->hide();
        // Emptying forgets the strip's folder, so the next time full screen is entered the strip
        // is refilled.
        thumb_->Empty();
    }
    HideExifWindow();
    if (info_)
        info_->hide();
    // left() is emitted after every companion is hidden.
    emit left();
}

} // namespace kx::fullscreen
