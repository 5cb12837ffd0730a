#pragma once
#include <QtGlobal>

namespace kx::slideshow {

// Where the slide show reads the time, in milliseconds of a clock that never goes back.
class TTickSource {
public:
    virtual ~TTickSource() = default;
    virtual qint64 Now() const = 0;
    // The clock of the machine.
    static const TTickSource& Steady();
};

// How long the current picture has been on display. A pause stops the count, so a resumed
// show keeps the picture only for the time it had left.
class TDisplayClock {
public:
    // The display time starts at `now` minus `alreadyShown` milliseconds.
    void Restart(qint64 now, qint64 alreadyShown = 0);
    void Pause(qint64 now);
    void Resume(qint64 now);
    bool Paused() const { return paused_; }
    qint64 Elapsed(qint64 now) const;

private:
    qint64 reference_ = 0;
    qint64 pausedAt_ = 0;
    bool paused_ = false;
};

} // namespace kx::slideshow
