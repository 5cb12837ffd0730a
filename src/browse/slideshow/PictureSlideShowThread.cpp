/*
 * Runs the slide show on a worker thread. Every call into the host or the steps object is sent to
 * the thread of `context` as a blocking queued call, while the worker itself only sleeps in 1 ms
 * polls. The display clock is shared with the main thread, which reports transition ends, so every
 * access to it holds clockLock_. Each loop turn loads the next entry, waits out the delay and any
 * pause, moves the selection, starts the transition and waits until the player stops, then
 * advances with wrap-around.
 */
#include "browse/slideshow/PictureSlideShowThread.h"

#include "browse/slideshow/SlideShowHost.h"

#include <QMetaObject>

namespace kx::slideshow {

TPictureSlideShowThread::TPictureSlideShowThread(TSlideShowHost& host, TSlideShowSteps& steps, QObject& context,
                                                 const TTickSource& ticks)
    : host_(host), steps_(steps), context_(context), ticks_(ticks)
{
}

void TPictureSlideShowThread::OnMain(const std::function<void()>& work)
{
    // Running the work directly when already on the context's thread avoids a blocking queued call
    // to its own thread, which would deadlock.
    if (QThread::currentThread() == context_.thread())
        work();
    else
        QMetaObject::invokeMethod(&context_, work, Qt::BlockingQueuedConnection);
}

void TPictureSlideShowThread::YieldWhile(const std::function<bool()>& condition)
{
    // A short sleep instead of a pure spin: the machine keeps its cores for decoding and painting.
    while (condition())
        QThread::msleep(1);
}

void TPictureSlideShowThread::SetPaused(bool paused)
{
    {
        QMutexLocker lock(&clockLock_);
        if (paused)
            clock_.Pause(ticks_.Now());
        else
            clock_.Resume(ticks_.Now());
    }
    paused_ = paused;
}

void TPictureSlideShowThread::TransitionFinished()
{
    QMutexLocker lock(&clockLock_);
    clock_.Restart(ticks_.Now());
}

qint64 TPictureSlideShowThread::DisplayElapsed() const
{
    QMutexLocker lock(&clockLock_);
    return clock_.Elapsed(ticks_.Now());
}

void TPictureSlideShowThread::run()
{
    int count = 0, current = -1;
    SetPaused(false);
    OnMain([&] {
        count = host_.PictureCount();
        current = host_.SelectedIndex();
    });
    {
        // The first picture comes without waiting.
        QMutexLocker lock(&clockLock_);
        clock_.Restart(ticks_.Now(), steps_.DelayMs());
    }
    current_ = current;
    // With count 5 and current 4 the first pick is 0; a current of -1 also gives 0, and the guard
    // below catches a negative remainder.
    int next = count > 0 ? (current + 1) % count : 0;
    if (next < 0)
        next = 0;
    atSafePoint_ = false;

    while (!stop_ && count > 0) {
        OnMain([&] { host_.SetLoadMeter(0); });
        QString path;
        int loadResult = -1;
        OnMain([&] {
            path = host_.EntryPath(next);
            loadResult = host_.LoadPicture(path);
        });
        atSafePoint_ = true;
        const bool loaded = loadResult == 0;
        if (loaded)
            YieldWhile([&] { return !stop_ && (paused_ || DisplayElapsed() < steps_.DelayMs()); });
        // Even a failed load waits out a pause before the selection moves.
        YieldWhile([&] { return !stop_ && paused_; });
        atSafePoint_ = false;

        OnMain([&] { host_.RefreshExif(); });
        int effect = 0;
        if (loaded && !stop_)
            OnMain([&] { effect = steps_.NextEffect(); });
        OnMain([&] {
            host_.MoveSelection(current, next);
            host_.ShowPicture(effect);
        });
        current_ = next;
        emit pictureShown(next, effect);
        // A picture that failed to load has no transition and gets no display time of its own:
        // the display time keeps counting from the last shown picture's transition.
        if (loaded)
            YieldWhile([&] {
                bool playing = false;
                if (stop_)
                    return false;
                // Each poll asks the main thread whether the player is still playing, so the loop
                // goes on once the transition has ended.
                OnMain([&] { playing = host_.PlayerPlaying(); });
                return playing;
            });
        OnMain([&] { host_.SetLoadMeter(0); });
        current = next;
        next = (next + 1) % count;
    }
    OnMain([&] {
        if (host_.PlayerPlaying())
            host_.StopPlayer();
    });
    atSafePoint_ = true;
    OnMain([&] { host_.LeaveSlideMode(); });
}

} // namespace kx::slideshow
