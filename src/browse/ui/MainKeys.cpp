/*
 * Turns key presses and wheel turns that reach the main window or the slide show's full-screen
 * view into browsing commands. An application-wide event filter converts each key to a scan code
 * and passes it to KeyPressed. KeyPressed either dispatches at once or holds the key while the
 * window is not ready or a picture is loading. Wheel turns over the picture view are only
 * recorded. Held keys and wheel turns are served by Idle, which runs from a single-shot timer and
 * re-arms every 20 ms until nothing blocks. One key and one wheel delta are held at a time, and a
 * newer one replaces the older.
 */
#include "browse/ui/MainKeys.h"

#include "browse/FrmMain.h"
#include "browse/KeyScanCodes.h"
#include "browse/MainSlideShow.h"
#include "browse/PictureDisplay.h"
#include "browse/ShellList.h"
#include "browse/fullscreen/FrmFullScreenView.h"
#include "browse/ui/MainBrowser.h"
#include "imaging/ImageView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <QTreeView>
#include <QWheelEvent>

namespace kx::browse {

namespace {
// How often a held key or wheel turn looks again whether the window is free.
constexpr int kIdleRetryMs = 20;
} // namespace

TMainKeys::TMainKeys(TMainBrowser& browser, TFrmMain& window) : QObject(&browser), b_(browser), w_(window)
{
    // Single shot with zero interval: start() runs Idle on the next pass of the event loop, and
    // Idle restarts it with the retry delay while blocked.
    idle_ = new QTimer(this);
    idle_->setSingleShot(true);
    idle_->setInterval(0);
    connect(idle_, &QTimer::timeout, this, &TMainKeys::Idle);
    // Sees the events of every object in the application; the destructor removes the filter again.
    qApp->installEventFilter(this);
}

TMainKeys::~TMainKeys()
{
    qApp->removeEventFilter(this);
}

void TMainKeys::ServeHeldLater()
{
    // Only a held key re-arms the timer here; a held wheel turn alone does not.
    if (pendingKey_)
        idle_->start();
}

bool TMainKeys::KeyPressed(int code, bool shift)
{
    // Unknown keys, and keys that arrive while a label is being edited or the window is busy, go
    // back unhandled to the widget.
    if (code == kScanNone || w_.EditingLabel() || b_.ShellList()->Editing() || w_.Busy())
        return false;
    // Stopping and pausing a show only set its flags: they never wait behind a picture being
    // loaded (the idle handler serves no pending key while a show runs).
    if (b_.Display().SlideShowRunning() && (code == kScanEsc || code == kScanT || code == kScanSpace))
        return DispatchKey(code, shift);
    // Holds the key, overwriting any earlier held one, and reports it consumed so the widget does
    // not act on it as well.
    if (!w_.Ready() || b_.Display().Loading()) {
        pendingKey_ = code;
        pendingShift_ = shift;
        idle_->start();
        return true;
    }
    return DispatchKey(code, shift);
}

bool TMainKeys::DispatchKey(int code, bool shift)
{
    TPictureDisplay& d = b_.Display();
    if (d.SlideShowRunning()) {
        // Stopping, pausing and full screen belong to the slide show; every other key is consumed.
        if (!b_.SlideShow())
            return true;
        switch (code) {
        case kScanEsc:
        case kScanT:
            b_.SlideShow()->Stop();
            break;
        case kScanSpace:
            b_.SlideShow()->TogglePause();
            break;
        case kScanF:
            b_.SlideShow()->ToggleFullScreen();
            break;
        case kScanE:
            b_.SlideShow()->ToggleExifWindow();
            break;
        default:
            break;
        }
        return true;
    }
    // Read before the switch: when the list has focus outside full screen, left and right are left
    // to the list to move its selection.
    const bool listFocused = b_.ShellList()->hasFocus();
    switch (code) {
    case kScanEsc:
        // Escape leaves full screen first; only outside full screen does it end the program.
        if (d.FullScreen() && b_.SlideShow())
            b_.SlideShow()->LeaveFullScreen();
        else
            w_.ExitApplication();
        return true;
    case kScanT:
        // T only stops a running show; otherwise it is consumed with no effect.
        return true;
    case kScanS:
        if (b_.SlideShow())
            b_.SlideShow()->Start();
        return true;
    case kScanF:
        if (b_.SlideShow())
            b_.SlideShow()->ToggleFullScreen();
        return true;
    case kScanSpace:
    case kScanDown:
    case kScanPageDown:
        b_.NextPicture();
        return true;
    case kScanRight:
        if (listFocused && !d.FullScreen())
            return false;
        b_.NextPicture();
        return true;
    case kScanUp:
    case kScanPageUp:
        b_.PreviousPicture();
        return true;
    case kScanLeft:
        if (listFocused && !d.FullScreen())
            return false;
        b_.PreviousPicture();
        return true;
    case kScanHome:
        b_.FirstPicture();
        return true;
    case kScanEnd:
        b_.LastPicture();
        return true;
    case kScanA:
        // Any zoom other than fit, such as actual size or a zoomed-in view, switches to fit; fit
        // switches to actual size.
        if (d.Loaded())
            b_.PictureOperation([&d] {
                d.SetZoomMode(d.Zoom() != TPictureDisplay::FitWindow ? TPictureDisplay::FitWindow : TPictureDisplay::ActualSize);
            });
        return true;
    case kScanE:
        // E outside full screen is no command here and goes on to the focused widget.
        if (!d.FullScreen() || !b_.SlideShow())
            return false;
        b_.SlideShow()->ToggleExifWindow();
        return true;
    case kScanSlash:
        b_.PictureOperation([&d] { d.SetZoomMode(TPictureDisplay::FitWindow); });
        return true;
    case kScanAsterisk:
        b_.PictureOperation([&d] { d.SetZoomMode(TPictureDisplay::ActualSize); });
        return true;
    case kScanMinus:
        b_.PictureOperation([&d] { d.ZoomOut(); });
        return true;
    case kScanPlus:
        b_.PictureOperation([&d] { d.ZoomIn(); });
        return true;
    case kScanF1:
        b_.ShowHelp();
        return true;
    case kScanF2:
        b_.RenameSelected(shift);
        return true;
    case kScanDelete:
        // Delete never removes a folder: with the tree focused it warns and consumes the key.
        if (b_.ShellTree()->hasFocus()) {
            b_.ShowWarning(QStringLiteral("抱歉，不能使用Del键删除文件夹，请使用右键菜单!"), QStringLiteral("错误"));
            return true;
        }
        // Shift+Delete asks for permanent deletion of the list's selection.
        b_.DeleteSelected(false, shift);
        return true;
    default:
        return false;
    }
}

void TMainKeys::Idle()
{
    // A running slide show also blocks, so input held before a show starts waits until it ends.
    // Something held retries after kIdleRetryMs; with nothing held the step just ends.
    if (!w_.Ready() || w_.Busy() || b_.Display().SlideShowRunning() || w_.EditingLabel() || b_.Display().Loading() ||
        b_.ShellList()->Listing()) {
        if (pendingKey_ || wheelDelta_)
            idle_->start(kIdleRetryMs);
        return;
    }
    // A held key wins over a wheel turn: when both are held, the key is served and the wheel delta
    // is discarded at the end.
    if (pendingKey_) {
        const int code = pendingKey_;
        pendingKey_ = 0;
        DispatchKey(code, pendingShift_);
    } else if (wheelDelta_) {
        // The view's rectangle in global coordinates is compared with the position recorded when
        // the wheel turned; a turn made outside that rectangle is dropped.
        const QRect pane(b_.SingleView()->mapToGlobal(QPoint(0, 0)), b_.SingleView()->size());
        if (pane.contains(wheelPos_)) {
            // With wheel zoom on, a negative delta (turning toward the user) zooms in. Otherwise a
            // negative delta goes to the next picture and a positive one to the previous.
            if (b_.Display().MWZoom()) {
                const bool in = wheelDelta_ < 0;
                b_.PictureOperation([this, in] { in ? b_.Display().ZoomIn() : b_.Display().ZoomOut(); });
            } else if (wheelDelta_ < 0) {
                b_.NextPicture();
            } else {
                b_.PreviousPicture();
            }
        }
    }
    // Cleared in every served case, so one recorded turn acts at most once.
    wheelDelta_ = 0;
}

bool TMainKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        // Only widgets of the main window or of the full-screen view are handled; other windows
        // and non-widget objects pass through.
        auto* widget = qobject_cast<QWidget*>(watched);
        // The full-screen view's keys are the window's keys.
        if (!widget || (widget->window() != &w_ && !(b_.SlideShow() && widget->window() == &b_.SlideShow()->View())))
            return false;
        // Editors (labels, menus) keep their keys.
        if (qobject_cast<QMenu*>(widget) || widget->inherits("QLineEdit"))
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // The dialog is deferred to the event loop, so it does not run nested inside the filter;
        // the key is consumed even when the window is busy and nothing opens.
        if (key->matches(QKeySequence::Open)) {
            // The menu item's shortcut did not take it (no window counts as active, as under a
            // bare X server): the key opens the dialog all the same.
            if (!w_.Busy() && !w_.EditingLabel() && !b_.ShellList()->Editing())
                QTimer::singleShot(0, &b_, &TMainBrowser::OpenPicture);
            return true;
        }
        // Only the keypad modifier goes into the scan code; Shift travels separately as the second
        // argument.
        const int code = ScanCodeOf(key->key(), key->modifiers() & Qt::KeypadModifier);
        return KeyPressed(code, key->modifiers() & Qt::ShiftModifier);
    }
    // Every wheel event on the picture view's viewport is consumed, even one with zero vertical
    // delta, which starts nothing.
    if (event->type() == QEvent::Wheel && watched == b_.SingleView()->viewport()) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        wheelPos_ = wheel->globalPosition().toPoint();
        // Each event replaces the delta rather than adding to it, so several turns before Idle
        // runs act as the last one.
        wheelDelta_ = wheel->angleDelta().y();
        if (wheelDelta_)
            idle_->start();
        return true;
    }
    return false;
}


} // namespace kx::browse
