#pragma once
#include "browse/slideshow/PictureSlideShowThread.h"

#include <QObject>
#include <QPointer>
#include <atomic>

namespace kx::browse {
class TSlideShowStyle;
}
namespace kx::platform {
class TScreenSaverInhibitor;
}

namespace kx::slideshow {

class TSlideShowHost;

// Starts, pauses and stops slide shows for the main window. One show at a time; the worker of a
// running show ends by itself once asked to stop, and the controller never blocks waiting for
// it (only its own destruction waits, while still serving the worker's calls).
class TSlideShowController : public QObject, private TSlideShowSteps {
    Q_OBJECT
public:
    static inline const QString kNoPicture = QStringLiteral("选定路径下没有可以查看的图片!");
    static inline const QString kOnePicture =
        QStringLiteral("选定路径下只有一张可以查看的图片, 不能使用幻灯方式!");
    static inline const QString kErrorCaption = QStringLiteral("错误");

    // `inhibitor` may be null: the show then leaves the screen saver alone.
    TSlideShowController(TSlideShowHost& host, kx::browse::TSlideShowStyle& style,
                         kx::platform::TScreenSaverInhibitor* inhibitor = nullptr, QObject* parent = nullptr);
    ~TSlideShowController() override;

    // For tests: the clock the display time is read from.
    void SetTickSource(const TTickSource& ticks) { ticks_ = &ticks; }

    bool Running() const { return thread_ != nullptr; }
    bool Paused() const { return thread_ && thread_->Paused(); }
    bool AtSafePoint() const { return !thread_ || thread_->AtSafePoint(); }
    int CurrentIndex() const { return thread_ ? thread_->CurrentIndex() : -1; }
    // How long the picture on display has been shown (pauses not counted); 0 without a show.
    qint64 DisplayElapsed() const { return thread_ ? thread_->DisplayElapsed() : 0; }

public slots:
    // Key S, the tool-bar button, View and picture menus. False when nothing started.
    bool Start();
    // Keys T and Esc, the stop button and menu, "单张模式", closing the main window.
    void Stop();
    // Space.
    void TogglePause();
    void SetPaused(bool paused);
    // Pauses and serves events until the worker waits between pictures, so the caller can move
    // the picture between the two players. Returns with the show paused; SetPaused(false) after.
    void PauseAtSafePoint();
    // Connected to each transition player's finished signal.
    void TransitionFinished();

signals:
    void started();
    void stopped();
    void pictureShown(int index, int effect);

private:
    int NextEffect() override;
    int DelayMs() const override;
    void ThreadEnded();

    TSlideShowHost& host_;
    kx::browse::TSlideShowStyle& style_;
    kx::platform::TScreenSaverInhibitor* inhibitor_;
    const TTickSource* ticks_;
    TPictureSlideShowThread* thread_ = nullptr;
    std::atomic<int> delayMs_{0};  // read by the worker; taken from the style at start
};

} // namespace kx::slideshow
