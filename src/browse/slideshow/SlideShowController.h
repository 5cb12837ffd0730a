#pragma once
#include "browse/slideshow/DisplayClock.h"

#include <QObject>
#include <QString>
#include <QTimer>

namespace kx::browse {
class TSlideShowStyle;
}
namespace kx::platform {
class TScreenSaverInhibitor;
}

namespace kx::slideshow {

class TSlideShowHost;

// Starts, pauses and stops slide shows for the main window, one at a time. The show is a small
// state machine on the window's thread: it asks the host for the next picture while the current
// one is on display, waits out the display time (counted from the end of the transition, stopped
// while paused), moves the selection and starts the transition. Every step is one turn of the
// event loop, so a stop, a pause or the window closing is served between steps and never waits
// for one: a load still under way when the show stops is called off and its outcome dropped. A
// picture that fails to load is passed at once and without an effect.
class TSlideShowController : public QObject {
    Q_OBJECT
public:
    static inline const QString kNoPicture = QStringLiteral("选定路径下没有可以查看的图片!");
    static inline const QString kOnePicture =
        QStringLiteral("选定路径下只有一张可以查看的图片, 不能使用幻灯方式!");
    static inline const QString kErrorCaption = QStringLiteral("错误");
    // How often a waiting show looks at its clock again (the clock may be a test's own).
    static constexpr int kClockLookMs = 20;

    // `inhibitor` may be null: the show then leaves the screen saver alone.
    TSlideShowController(TSlideShowHost& host, kx::browse::TSlideShowStyle& style,
                         kx::platform::TScreenSaverInhibitor* inhibitor = nullptr, QObject* parent = nullptr);
    // A running show ends here (the host leaves slide mode), without the stopped signal.
    ~TSlideShowController() override;

    // For tests: the clock the display time is read from.
    void SetTickSource(const TTickSource& ticks) { ticks_ = &ticks; }

    bool Running() const { return state_ != State::Idle; }
    bool Paused() const { return Running() && clock_.Paused(); }
    // True while the show waits between two pictures (no load asked for, no transition playing),
    // and without a show.
    bool AtSafePoint() const { return state_ == State::Idle || state_ == State::Waiting; }
    // True while the host is loading the next picture for the show.
    bool LoadPending() const { return state_ == State::Loading; }
    int CurrentIndex() const { return Running() ? current_ : -1; }
    // How long the picture on display has been shown (pauses not counted); 0 without a show.
    qint64 DisplayElapsed() const { return Running() ? clock_.Elapsed(ticks_->Now()) : 0; }

public slots:
    // Key S, the tool-bar button, View and picture menus. False when nothing started.
    bool Start();
    // Keys T and Esc, the stop button and menu, "单张模式", closing the main window. The show
    // has ended (stopped emitted) when this returns, unless it is called from inside one of the
    // show's own calls to the host; it then ends as soon as that call returns.
    void Stop();
    // Space.
    void TogglePause();
    void SetPaused(bool paused);
    // Pauses and ends a transition in progress at its last frame, so the caller can move the
    // picture between the two players. Returns with the show paused; SetPaused(false) after.
    void PauseAtSafePoint();
    // Connected to each transition player's finished signal.
    void TransitionFinished();
    // The host's answer to RequestPicture: 0 when the picture is ready to be shown. An answer
    // for any other path than the one asked for last is dropped.
    void PictureLoaded(const QString& path, int result);

signals:
    void started();
    void stopped();
    void pictureShown(int index, int effect);

private:
    enum class State { Idle, Loading, Waiting, Playing };

    void requestNext();
    void lookAtClock();
    void showNext();
    void afterPicture();
    void finish(bool tell);
    // Runs one step of the show; a stop asked for inside it is served once the step is over.
    template <typename Step>
    void step(Step&& work);

    TSlideShowHost& host_;
    kx::browse::TSlideShowStyle& style_;
    kx::platform::TScreenSaverInhibitor* inhibitor_;
    const TTickSource* ticks_;
    State state_ = State::Idle;
    TDisplayClock clock_;
    QTimer clockTimer_;
    QString requested_;
    int count_ = 0;
    int current_ = -1;
    int next_ = 0;
    int delayMs_ = 0;
    bool loaded_ = false;
    bool inStep_ = false;
    bool stopWanted_ = false;
};

} // namespace kx::slideshow
