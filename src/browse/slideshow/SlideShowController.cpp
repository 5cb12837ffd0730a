#include "browse/slideshow/SlideShowController.h"

#include "browse/slideshow/SlideShowStyle.h"
#include "browse/slideshow/SlideShowHost.h"
#include "platform/ScreenSaverInhibitor.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace kx::slideshow {

TSlideShowController::TSlideShowController(TSlideShowHost& host, kx::browse::TSlideShowStyle& style,
                                           kx::platform::TScreenSaverInhibitor* inhibitor, QObject* parent)
    : QObject(parent), host_(host), style_(style), inhibitor_(inhibitor), ticks_(&TTickSource::Steady())
{
}

TSlideShowController::~TSlideShowController()
{
    if (!thread_)
        return;
    // The worker calls back into this object; keep serving it until it has gone. Its end is
    // taken here, not by ThreadEnded, which would free it while it is still waited for.
    TPictureSlideShowThread* thread = thread_;
    disconnect(thread, &QThread::finished, this, nullptr);
    thread->RequestStop();
    thread->SetPaused(false);
    while (!thread->wait(QDeadlineTimer(5)))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    delete thread;
    thread_ = nullptr;
    if (inhibitor_)
        inhibitor_->Release();
}

bool TSlideShowController::Start()
{
    if (thread_)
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
    host_.EnterSlideMode();
    thread_ = new TPictureSlideShowThread(host_, *this, *this, *ticks_);
    connect(thread_, &TPictureSlideShowThread::pictureShown, this, &TSlideShowController::pictureShown);
    connect(thread_, &QThread::finished, this, &TSlideShowController::ThreadEnded);
    if (inhibitor_)
        inhibitor_->Inhibit(QStringLiteral("幻灯方式浏览"));
    thread_->start(QThread::IdlePriority);
    emit started();
    return true;
}

void TSlideShowController::Stop()
{
    if (thread_) {
        thread_->RequestStop();
        thread_->SetPaused(false);
    }
}

void TSlideShowController::TogglePause()
{
    if (thread_)
        SetPaused(!thread_->Paused());
}

void TSlideShowController::SetPaused(bool paused)
{
    if (thread_)
        thread_->SetPaused(paused);
}

void TSlideShowController::PauseAtSafePoint()
{
    if (!thread_)
        return;
    thread_->SetPaused(true);
    while (thread_ && !thread_->AtSafePoint() && !thread_->isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void TSlideShowController::TransitionFinished()
{
    if (thread_)
        thread_->TransitionFinished();
}

int TSlideShowController::NextEffect()
{
    return style_.NextTransition();
}

int TSlideShowController::DelayMs() const
{
    return delayMs_;
}

void TSlideShowController::ThreadEnded()
{
    if (!thread_)
        return;
    thread_->deleteLater();
    thread_ = nullptr;
    if (inhibitor_)
        inhibitor_->Release();
    emit stopped();
}

} // namespace kx::slideshow
