/*
 * Implements the display clock as plain arithmetic on millisecond ticks passed in by the caller,
 * and a process-wide steady tick source built on QElapsedTimer.
 */
#include "browse/slideshow/DisplayClock.h"

#include <QElapsedTimer>

namespace kx::slideshow {

namespace {
class SteadyTicks final : public TTickSource {
public:
    SteadyTicks() { timer_.start(); }
    qint64 Now() const override { return timer_.elapsed(); }

private:
    QElapsedTimer timer_;
};
} // namespace

const TTickSource& TTickSource::Steady()
{
    static const SteadyTicks ticks;
    return ticks;
}

void TDisplayClock::Restart(qint64 now, qint64 alreadyShown)
{
    reference_ = now - alreadyShown;
    if (paused_)
        pausedAt_ = now;
}

void TDisplayClock::Pause(qint64 now)
{
    if (paused_)
        return;
    paused_ = true;
    pausedAt_ = now;
}

void TDisplayClock::Resume(qint64 now)
{
    if (!paused_)
        return;
    paused_ = false;
    // Shifting the reference by the paused span (paused at 500, resumed at 800) makes Elapsed skip
    // those 300 ms.
    reference_ += now - pausedAt_;
}

qint64 TDisplayClock::Elapsed(qint64 now) const
{
    return (paused_ ? pausedAt_ : now) - reference_;
}

} // namespace kx::slideshow
