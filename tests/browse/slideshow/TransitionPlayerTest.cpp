/*
 * Drives the transition player with solid 64x48 pictures and watches its frameChanged and finished
 * signals with spies. Play shows the old picture first and steps to the new one. Effect 0 swaps to
 * the new picture at once but still reports the end only from the event loop. A second Play, or
 * Stop, ends the running transition on its new picture with one finished each. A Stop with nothing
 * playing emits nothing.
 */
#include "browse/slideshow/TransitionPlayer.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using kx::slideshow::TTransitionPlayer;

QImage Solid(QColor c)
{
    QImage img(64, 48, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

TEST(TransitionPlayer, StepsFromTheOldToTheNewPictureAndAnnouncesTheEnd)
{
    TTransitionPlayer player;
    // Zero delay lets every step run well inside the 5-second wait.
    player.SetStepDelay(0);
    player.SetEffect(2);
    QSignalSpy frames(&player, &TTransitionPlayer::frameChanged);
    QSignalSpy finished(&player, &TTransitionPlayer::finished);
    player.Play(Solid(Qt::red), Solid(Qt::blue));
    EXPECT_TRUE(player.Playing());
    EXPECT_EQ(player.CurrentFrame().pixelColor(0, 0), QColor(Qt::red));
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_FALSE(player.Playing());
    EXPECT_EQ(finished.count(), 1);
    // One frameChanged per step, plus one more.
    EXPECT_EQ(frames.count(), TTransitionPlayer::kStepCount + 1);
    EXPECT_EQ(player.CurrentFrame(), Solid(Qt::blue));
}

TEST(TransitionPlayer, EffectZeroReplacesAtOnceButStillAnnouncesTheEnd)
{
    TTransitionPlayer player;
    player.SetEffect(0);
    QSignalSpy finished(&player, &TTransitionPlayer::finished);
    player.Play(Solid(Qt::red), Solid(Qt::green));
    EXPECT_EQ(player.CurrentFrame(), Solid(Qt::green));
    EXPECT_EQ(finished.count(), 0);  // after returning to the event loop, like any other end
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(finished.count(), 1);
}

TEST(TransitionPlayer, StopEndsOnTheNewPictureAndANewPlayEndsTheOldOne)
{
    TTransitionPlayer player;
    // A 10-second step delay keeps the first transition running, so the second Play must be the
    // thing that ends it.
    player.SetStepDelay(10000);
    player.SetEffect(58);
    QSignalSpy finished(&player, &TTransitionPlayer::finished);
    player.Play(Solid(Qt::red), Solid(Qt::blue));
    player.Play(player.CurrentFrame(), Solid(Qt::green));  // the first one ends on blue first
    EXPECT_EQ(finished.count(), 1);
    // The first transition has been forced to its end picture, blue, before the green one starts
    // from it.
    EXPECT_EQ(player.CurrentFrame().pixelColor(0, 0), QColor(Qt::blue));
    player.Stop();
    EXPECT_EQ(finished.count(), 2);
    EXPECT_FALSE(player.Playing());
    EXPECT_EQ(player.CurrentFrame(), Solid(Qt::green));
    player.Stop();  // nothing left to end
    EXPECT_EQ(finished.count(), 2);
}

TEST(TransitionPlayer, NegativeStepDelayCountsAsZero)
{
    TTransitionPlayer player;
    // Negative delays are clamped on the way in, not only when used.
    player.SetStepDelay(-5);
    EXPECT_EQ(player.StepDelay(), 0);
}

} // namespace
