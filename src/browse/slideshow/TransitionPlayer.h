#pragma once
#include "browse/slideshow/TransitionRenderer.h"

#include <QImage>
#include <QObject>
#include <QTimer>

namespace kx::slideshow {

// Plays one numbered transition at a time: each step delay a new frame is drawn from the old
// and the new picture, and the end is announced once the new picture stands alone. Effect 0
// replaces the picture at once (still announced, after returning to the event loop).
class TTransitionPlayer : public QObject {
    Q_OBJECT
public:
    static constexpr int kStepCount = 20;

    explicit TTransitionPlayer(QObject* parent = nullptr);

    // Milliseconds between two steps; negative values count as 0.
    void SetStepDelay(int ms);
    int StepDelay() const { return stepDelay_; }
    // The effect the next Play uses (0 = none).
    void SetEffect(int effect) { effect_ = effect; }
    int Effect() const { return effect_; }

    // Starts the transition from `from` to `to`; a transition still playing ends first.
    void Play(const QImage& from, const QImage& to);
    // Ends a running transition on its last frame and announces the end.
    void Stop();
    bool Playing() const { return playing_; }
    const QImage& CurrentFrame() const { return frame_; }

signals:
    void frameChanged(const QImage& frame);
    void finished();

private:
    void Step();
    void Finish();

    TTransitionRenderer renderer_;
    QTimer timer_;
    QImage frame_;
    int effect_ = 0;
    int stepDelay_ = 40;
    int step_ = 0;
    bool playing_ = false;
};

} // namespace kx::slideshow
