/*
 * Drives a TTransitionRenderer from a repeating QTimer. Play prepares the renderer and shows frame
 * 0. Each timeout shows Frame(step_/kStepCount), and step 20 calls Finish, which stops the timer
 * and emits finished. Stop first jumps to the last frame, so an interrupted transition still ends
 * on the new picture. With nothing to blend, the new picture shows at once and finished follows
 * from the event loop.
 */
#include "browse/slideshow/TransitionPlayer.h"

#include <algorithm>

namespace kx::slideshow {

TTransitionPlayer::TTransitionPlayer(QObject* parent) : QObject(parent)
{
    timer_.setSingleShot(false);
    connect(&timer_, &QTimer::timeout, this, &TTransitionPlayer::Step);
}

void TTransitionPlayer::SetStepDelay(int ms)
{
    stepDelay_ = std::max(0, ms);
    timer_.setInterval(stepDelay_);
}

void TTransitionPlayer::Play(const QImage& from, const QImage& to)
{
    if (playing_)
        Stop();
    playing_ = true;
    step_ = 0;
    if (effect_ == 0 || from.isNull() || from.size() != to.size()) {
        // Nothing to blend: the new picture stands at once.
        frame_ = to;
        emit frameChanged(frame_);
        timer_.stop();
        // Skipped when a Stop has already finished this play.
        QTimer::singleShot(0, this, [this] {
            if (playing_)
                Finish();
        });
        return;
    }
    renderer_.Begin(from, to, effect_);
    frame_ = renderer_.Frame(0);
    emit frameChanged(frame_);
    timer_.start(stepDelay_);
}

void TTransitionPlayer::Step()
{
    if (!playing_)
        return;
    ++step_;
    frame_ = renderer_.Frame(double(step_) / kStepCount);
    emit frameChanged(frame_);
    if (step_ >= kStepCount)
        Finish();
}

void TTransitionPlayer::Stop()
{
    if (!playing_)
        return;
    if (step_ < kStepCount && renderer_.Size().isValid() && effect_ != 0) {
        step_ = kStepCount;
        frame_ = renderer_.Frame(1);
        emit frameChanged(frame_);
    }
    Finish();
}

void TTransitionPlayer::Finish()
{
    timer_.stop();
    playing_ = false;
    emit finished();
}

} // namespace kx::slideshow
