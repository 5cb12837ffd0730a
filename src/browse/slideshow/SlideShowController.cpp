#include "browse/slideshow/SlideShowController.h"

#include "browse/slideshow/SlideShowHost.h"
#include "browse/slideshow/SlideShowStyle.h"
#include "platform/ScreenSaverInhibitor.h"

#include <algorithm>

namespace kx::slideshow {

TSlideShowController::TSlideShowController(TSlideShowHost& host, kx::browse::TSlideShowStyle& style,
                                           kx::platform::TScreenSaverInhibitor* inhibitor, QObject* parent)
    : QObject(parent), host_(host), style_(style), inhibitor_(inhibitor), ticks_(&TTickSource::Steady())
{
    clockTimer_.setSingleShot(true);
    connect(&clockTimer_, &QTimer::timeout, this, [this] { step([this] { lookAtClock(); }); });
}

TSlideShowController::~TSlideShowController()
{
    if (Running())
        finish(false);
}

template <typename Step>
void TSlideShowController::step(Step&& work)
{
    if (inStep_) {
        work();
        return;
    }
    inStep_ = true;
    work();
    inStep_ = false;
    if (stopWanted_ && Running())
        finish(true);
    stopWanted_ = false;
}

bool TSlideShowController::Start()
{
    if (Running())
        return false;
    const int count = host_.PictureCount();
    if (count == 0) {
        host_.ShowStartWarning(kNoPicture, kErrorCaption);
        return false;
    }
    if (count == 1) {
        host_.ShowStartWarning(kOnePicture, kErrorCaption);
        return false;
    }
    delayMs_ = style_.Delay;
    stopWanted_ = false;
    step([this] {
        host_.EnterSlideMode();
        // Read after slide mode has reduced the list to its focused entry.
        count_ = host_.PictureCount();
        current_ = host_.SelectedIndex();
        next_ = count_ > 0 ? std::max(0, (current_ + 1) % count_) : 0;
        clock_ = TDisplayClock();
        // The first picture comes without waiting.
        clock_.Restart(ticks_->Now(), delayMs_);
        if (inhibitor_)
            inhibitor_->Inhibit(QStringLiteral("幻灯方式浏览"));
        emit started();
        requestNext();
    });
    return true;
}

void TSlideShowController::requestNext()
{
    if (count_ <= 0) {
        stopWanted_ = true;
        return;
    }
    state_ = State::Loading;
    host_.SetLoadMeter(0);
    requested_ = host_.EntryPath(next_);
    host_.RequestPicture(requested_);
}

void TSlideShowController::PictureLoaded(const QString& path, int result)
{
    if (state_ != State::Loading || path != requested_)
        return;
    requested_.clear();
    loaded_ = result == 0;
    state_ = State::Waiting;
    // An answer given inside RequestPicture itself starts the wait on the next turn; one from the
    // event loop shows a picture that is due at once.
    if (inStep_)
        clockTimer_.start(0);
    else
        step([this] { lookAtClock(); });
}

void TSlideShowController::lookAtClock()
{
    if (state_ != State::Waiting || clock_.Paused())
        return;
    if (loaded_) {
        const qint64 left = qint64(delayMs_) - clock_.Elapsed(ticks_->Now());
        if (left > 0) {
            clockTimer_.start(int(std::min<qint64>(left, kClockLookMs)));
            return;
        }
    }
    showNext();
}

void TSlideShowController::showNext()
{
    host_.RefreshExif();
    const int effect = loaded_ ? style_.NextTransition() : 0;
    host_.MoveSelection(current_, next_);
    state_ = State::Playing;
    host_.ShowPicture(effect);
    current_ = next_;
    emit pictureShown(current_, effect);
    if (!Running())
        return;
    // A picture that failed to load has no transition and gets no display time of its own:
    // the display time keeps counting from the last shown picture's transition.
    if (!loaded_ || !host_.PlayerPlaying())
        afterPicture();
}

void TSlideShowController::afterPicture()
{
    host_.SetLoadMeter(0);
    next_ = (current_ + 1) % count_;
    requestNext();
}

void TSlideShowController::TransitionFinished()
{
    // Only the show's own transitions count: the picture the show started from is handed to the
    // player too, and its end must not hold the first picture back for a whole display time.
    if (state_ != State::Playing)
        return;
    clock_.Restart(ticks_->Now());
    step([this] { afterPicture(); });
}

void TSlideShowController::Stop()
{
    if (!Running())
        return;
    if (inStep_) {
        stopWanted_ = true;
        return;
    }
    finish(true);
}

void TSlideShowController::finish(bool tell)
{
    const State was = state_;
    state_ = State::Idle;
    clockTimer_.stop();
    requested_.clear();
    inStep_ = true;  // what the host does now cannot start another step
    if (was == State::Loading)
        host_.CancelPictureRequest();
    // The next picture is in the display already: the show ends on it, without an effect, so
    // that the picture shown is the one selected.
    if (was == State::Waiting) {
        host_.RefreshExif();
        host_.MoveSelection(current_, next_);
        host_.ShowPicture(0);
        current_ = next_;
    }
    if (host_.PlayerPlaying())
        host_.StopPlayer();
    host_.LeaveSlideMode();
    inStep_ = false;
    stopWanted_ = false;
    if (inhibitor_)
        inhibitor_->Release();
    if (tell)
        emit stopped();
}

void TSlideShowController::TogglePause()
{
    if (Running())
        SetPaused(!clock_.Paused());
}

void TSlideShowController::SetPaused(bool paused)
{
    if (!Running())
        return;
    if (paused) {
        clock_.Pause(ticks_->Now());
        clockTimer_.stop();
        return;
    }
    clock_.Resume(ticks_->Now());
    if (state_ == State::Waiting)
        clockTimer_.start(0);
}

void TSlideShowController::PauseAtSafePoint()
{
    if (!Running())
        return;
    SetPaused(true);
    if (state_ == State::Playing && host_.PlayerPlaying())
        host_.StopPlayer();
}

} // namespace kx::slideshow
