#pragma once
#include "browse/slideshow/DisplayClock.h"

#include <QMutex>
#include <QThread>
#include <atomic>
#include <functional>

namespace kx::slideshow {

class TSlideShowHost;

// What the worker asks of the main thread besides the host: the next effect number and the
// picture's display time.
class TSlideShowSteps {
public:
    virtual ~TSlideShowSteps() = default;
    virtual int NextEffect() = 0;
    virtual int DelayMs() const = 0;
};

// The slide-show loop. Loads the next picture while the current one is on display, waits out the
// display time (counted from the end of the transition, stopped while paused), moves the
// selection and starts the transition. Everything that touches the windows runs on the main
// thread through `context`; the thread itself only waits and counts. A picture that fails to
// load is passed at once and without an effect. Ends by itself when asked to stop.
class TPictureSlideShowThread : public QThread {
    Q_OBJECT
public:
    TPictureSlideShowThread(TSlideShowHost& host, TSlideShowSteps& steps, QObject& context,
                            const TTickSource& ticks);

    void RequestStop() { stop_ = true; }
    bool StopRequested() const { return stop_; }
    void SetPaused(bool paused);
    bool Paused() const { return paused_; }
    // True while the loop waits between two pictures, and after it has ended.
    bool AtSafePoint() const { return atSafePoint_; }
    // Told when the active player has finished a transition: the display time starts now.
    void TransitionFinished();
    // Indexes of the entry on display and the one to come (for the windows' captions).
    int CurrentIndex() const { return current_; }
    qint64 DisplayElapsed() const;

signals:
    void pictureShown(int index, int effect);

protected:
    void run() override;

private:
    void OnMain(const std::function<void()>& work);
    void YieldWhile(const std::function<bool()>& condition);

    TSlideShowHost& host_;
    TSlideShowSteps& steps_;
    QObject& context_;
    const TTickSource& ticks_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> paused_{false};
    std::atomic<bool> atSafePoint_{false};
    std::atomic<int> current_{-1};
    mutable QMutex clockLock_;
    TDisplayClock clock_;
};

} // namespace kx::slideshow
