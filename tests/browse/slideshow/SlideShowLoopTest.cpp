/*
 * Tests the slide-show controller against a scripted host and a clock that the test moves by hand,
 * so every timing is exact. The host records each request, move and shown picture. It answers
 * loads and transitions on a later event-loop turn, or holds them until the test releases them,
 * and reaches the controller through its controller pointer. The cases cover picture order and
 * effects, display delays, failed loads, pause, stop and destruction at any moment, the
 * screen-saver hold, and that no command blocks or runs the event loop. TDisplayClock is checked
 * on its own with scripted steps.
 */
#include "browse/slideshow/SlideShowStyle.h"
#include "browse/slideshow/DisplayClock.h"
#include "browse/slideshow/SlideShowController.h"
#include "browse/slideshow/SlideShowHost.h"
#include "platform/ScreenSaverInhibitor.h"
#include "support/WaitFor.h"

#include <QSignalSpy>
#include <QTimer>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace {

using namespace kx::slideshow;

class FakeTicks final : public TTickSource {
public:
    qint64 Now() const override { return now; }
    // Starts at a nonzero time; tests only ever add to it.
    std::atomic<qint64> now{100000};
};

// A folder of pictures with a player whose transitions end on the next turn of the event loop.
// Loads answer on the next turn too, or, with holdLoads, only when the test lets them finish.
class FakeHost final : public TSlideShowHost {
public:
    struct Shown {
        int index, effect;
    };
    int PictureCount() const override { return int(paths.size()); }
    int SelectedIndex() const override { return selected; }
    QString EntryPath(int index) const override { return paths.at(size_t(index)); }
    // Records the path and counts the request. Unless loads are held, the answer is posted with
    // context as its receiver, so it is dropped if the host is destroyed first.
    void RequestPicture(const QString& path) override
    {
        loaded = path;
        ++requests;
        if (holdLoads)
            return;
        QTimer::singleShot(0, &context, [this, path] { FinishLoad(path); });
    }
    void CancelPictureRequest() override { ++cancels; }
    // What the display does when a decode has come in.
    void FinishLoad(const QString& path)
    {
        if (controller)
            controller->PictureLoaded(path, failing.count(path) ? 4 : 0);
    }
    void SetLoadMeter(int) override {}
    void RefreshExif() override {}
    void MoveSelection(int current, int next) override
    {
        moves.push_back({current, next});
        selected = next;
    }
    // Records the selected index together with the effect and marks the player busy. The next
    // event-loop turn reports the transition finished, unless holdTransitions keeps it playing.
    void ShowPicture(int effect) override
    {
        shown.push_back({selected, effect});
        playing = true;
        if (holdTransitions)
            return;
        QTimer::singleShot(0, &context, [this] {
            playing = false;
            if (controller)
                controller->TransitionFinished();
        });
    }
    bool PlayerPlaying() const override { return playing; }
    void StopPlayer() override { playing = false; }
    void EnterSlideMode() override { inSlideMode = true; }
    void LeaveSlideMode() override
    {
        inSlideMode = false;
        ++leaves;
    }
    void ShowStartWarning(const QString& text, const QString& caption) override { warnings.push_back(text + "|" + caption); }

    std::vector<QString> paths;
    std::set<QString> failing;
    int selected = 0;
    QString loaded;
    bool holdLoads = false;
    bool holdTransitions = false;
    int requests = 0, cancels = 0, leaves = 0;
    bool playing = false;
    bool inSlideMode = false;
    std::vector<std::pair<int, int>> moves;
    std::vector<Shown> shown;
    std::vector<QString> warnings;
    TSlideShowController* controller = nullptr;
    QObject context;  // what is still due to this host goes with it
};

class SlideShowLoop : public ::testing::Test {
protected:
    // Paths follow /pics/<i>.jpg, so each index has its own path.
    void SetUpFolder(int count)
    {
        for (int i = 0; i < count; ++i)
            host.paths.push_back(QStringLiteral("/pics/%1.jpg").arg(i));
    }
    // The tick source and the back link are set before any Start, so the host's answers reach this
    // controller.
    void MakeController()
    {
        controller = std::make_unique<TSlideShowController>(host, style);
        controller->SetTickSource(ticks);
        host.controller = controller.get();
    }
    // stopped is expected once when the show was running and not at all for a stop on an idle
    // controller.
    void StopAndWait()
    {
        QSignalSpy stopped(controller.get(), &TSlideShowController::stopped);
        const bool running = controller->Running();
        controller->Stop();
        // Stopping waits for nothing: the show has ended when Stop returns.
        EXPECT_FALSE(controller->Running());
        EXPECT_EQ(stopped.count(), running ? 1 : 0);
    }
    void TearDown() override
    {
        if (controller)
            StopAndWait();
    }
    FakeTicks ticks;
    FakeHost host;
    kx::browse::TSlideShowStyle style;
    std::unique_ptr<TSlideShowController> controller;
};

TEST_F(SlideShowLoop, RefusesAnEmptyFolderAndASinglePicture)
{
    struct Case {
        int count;
        QString text;
    };
    // Zero pictures and one picture are both refused before slide mode is entered, each with its
    // own text and the same caption.
    for (const Case& c : {Case{0, TSlideShowController::kNoPicture}, Case{1, TSlideShowController::kOnePicture}}) {
        FakeHost h;
        for (int i = 0; i < c.count; ++i)
            h.paths.push_back("/a.jpg");
        TSlideShowController ctl(h, style);
        EXPECT_FALSE(ctl.Start());
        EXPECT_FALSE(ctl.Running());
        EXPECT_FALSE(h.inSlideMode);
        ASSERT_EQ(h.warnings.size(), 1u);
        EXPECT_EQ(h.warnings[0], c.text + "|错误");
    }
}

TEST_F(SlideShowLoop, WrapsFromTheLastPictureToTheFirstWithADifferentEffectEachTime)
{
    SetUpFolder(3);
    // Starting from selection 1 with no delay, the show begins with the picture after the
    // selection and wraps: 2, 0, 1, 2, 0. All five effects are enabled in the style and all
    // differ, and the first move goes from 1 to 2.
    host.selected = 1;
    style.Delay = 0;
    MakeController();
    ASSERT_TRUE(controller->Start());
    EXPECT_TRUE(host.inSlideMode);
    KX_WAIT_TRUE(host.shown.size() >= 5, 5000);
    StopAndWait();
    EXPECT_FALSE(host.inSlideMode);
    const int expected[] = {2, 0, 1, 2, 0};
    std::set<int> effects;
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(host.shown[size_t(i)].index, expected[i]) << i;
        EXPECT_TRUE(style.IsEnabled(host.shown[size_t(i)].effect)) << host.shown[size_t(i)].effect;
        effects.insert(host.shown[size_t(i)].effect);
    }
    EXPECT_EQ(effects.size(), 5u);
    EXPECT_EQ(host.moves[0], std::make_pair(1, 2));
}

TEST_F(SlideShowLoop, WithoutTransitionsPicturesChangeWithoutEffectEveryDelay)
{
    SetUpFolder(4);
    style.SlideTransitions = false;
    style.Delay = 1000;
    MakeController();
    ASSERT_TRUE(controller->Start());
    // The first picture comes at once, and the next waits the full 1000 ms: 999 ms shows nothing,
    // and the last 1 ms brings it.
    KX_WAIT_TRUE(host.shown.size() == 1 && controller->AtSafePoint(), 5000);  // waits for its time
    ticks.now += 999;
    KX_WAIT_TRUE(controller->AtSafePoint(), 5000);
    EXPECT_EQ(host.shown.size(), 1u);
    ticks.now += 1;
    KX_WAIT_TRUE(host.shown.size() == 2, 5000);
    for (const auto& s : host.shown)
        EXPECT_EQ(s.effect, 0);
}

TEST_F(SlideShowLoop, APictureThatFailsToLoadIsPassedAtOnceWithoutEffect)
{
    SetUpFolder(4);
    host.failing.insert(host.paths[2]);
    style.Delay = 1000;
    MakeController();
    ASSERT_TRUE(controller->Start());
    // Picture 1 comes at once, picture 2 fails and follows without any time passing, picture 3
    // then waits for the display time that started with picture 1.
    KX_WAIT_TRUE(host.shown.size() == 2 && controller->AtSafePoint() && host.loaded == host.paths[3], 5000);
    EXPECT_EQ(host.shown[0].index, 1);
    EXPECT_NE(host.shown[0].effect, 0);
    EXPECT_EQ(host.shown[1].index, 2);
    EXPECT_EQ(host.shown[1].effect, 0);
    EXPECT_EQ(style.UsedCount(), 1);  // the failed picture took no effect from the cycle
    ticks.now += 1000;
    KX_WAIT_TRUE(host.shown.size() == 3, 5000);
    EXPECT_EQ(host.shown[2].index, 3);
    EXPECT_NE(host.shown[2].effect, 0);
}

TEST_F(SlideShowLoop, PauseKeepsTheRemainingDisplayTime)
{
    SetUpFolder(3);
    style.Delay = 1000;
    MakeController();
    ASSERT_TRUE(controller->Start());
    KX_WAIT_TRUE(host.shown.size() == 1 && controller->AtSafePoint() && !host.playing, 5000);
    // Worked: 400 ms pass before the pause, and the 60000 ms spent paused count for nothing. Then
    // 599 more reach 999 ms of display time, and 1 ms more reaches the 1000 ms delay.
    ticks.now += 400;
    controller->TogglePause();
    EXPECT_TRUE(controller->Paused());
    ticks.now += 60000;  // a long pause shows nothing new
    KX_WAIT_TRUE(controller->AtSafePoint(), 5000);
    EXPECT_EQ(host.shown.size(), 1u);
    controller->TogglePause();
    EXPECT_FALSE(controller->Paused());
    ticks.now += 599;
    KX_WAIT_TRUE(controller->AtSafePoint(), 5000);
    EXPECT_EQ(host.shown.size(), 1u);
    ticks.now += 1;
    KX_WAIT_TRUE(host.shown.size() == 2, 5000);
}

TEST_F(SlideShowLoop, StopEndsTheShowAndAnotherCanStart)
{
    SetUpFolder(2);
    style.Delay = 1000;
    MakeController();
    ASSERT_TRUE(controller->Start());
    EXPECT_FALSE(controller->Start());  // one at a time
    KX_WAIT_TRUE(host.shown.size() == 1 && controller->AtSafePoint(), 5000);
    StopAndWait();
    EXPECT_FALSE(controller->Running());
    EXPECT_FALSE(host.inSlideMode);
    // The picture loaded for its turn is the one the show ends on, selected, without an effect.
    ASSERT_EQ(host.shown.size(), 2u);
    // Index 0 is the one after picture 1 in a two-picture folder, wrapping around.
    EXPECT_EQ(host.shown[1].index, 0);
    EXPECT_EQ(host.shown[1].effect, 0);
    EXPECT_EQ(host.selected, 0);
    ASSERT_TRUE(controller->Start());
    EXPECT_TRUE(host.inSlideMode);
}

// Records what the show asks of the screen saver.
class RecordingInhibitor final : public kx::platform::TScreenSaverInhibitor {
public:
    // Always succeeds and records the reason, so the test can count how often the show asked.
    bool Inhibit(const QString& reason) override
    {
        reasons.push_back(reason);
        held_ = true;
        return true;
    }
    void Release() override { held_ = false; }
    std::vector<QString> reasons;
};

// Lets the show take every step it has due, including a look at its clock.
void LetTheShowRun()
{
    // Waits three clock-look periods on a plain timer, which gives the show time for every step it
    // would take. passed is set only after the event loop has run that long.
    bool passed = false;
    QTimer::singleShot(3 * TSlideShowController::kClockLookMs, [&] { passed = true; });
    KX_WAIT_TRUE(passed, 5000);
}

TEST_F(SlideShowLoop, StopDuringAPendingLoadEndsAtOnceAndDropsTheLateAnswer)
{
    SetUpFolder(3);
    style.Delay = 1000;
    host.holdLoads = true;
    MakeController();
    ASSERT_TRUE(controller->Start());
    // The first request is for index 1 and stays unanswered, so Stop comes in the middle of a load
    // and cancels it once.
    ASSERT_TRUE(controller->LoadPending());
    EXPECT_EQ(host.loaded, host.paths[1]);
    StopAndWait();
    EXPECT_FALSE(host.inSlideMode);
    EXPECT_EQ(host.cancels, 1);
    // The decode comes in after the show has gone: nothing moves, nothing more is asked for.
    host.FinishLoad(host.paths[1]);
    LetTheShowRun();
    EXPECT_TRUE(host.shown.empty());
    EXPECT_TRUE(host.moves.empty());
    EXPECT_EQ(host.requests, 1);
    EXPECT_EQ(host.leaves, 1);
    // A new show does not take the old answer for its own.
    host.holdLoads = false;
    // The new show asks again, so its picture comes from its own answer: index 1, the one after
    // the unchanged selection 0.
    ASSERT_TRUE(controller->Start());
    KX_WAIT_TRUE(host.shown.size() == 1, 5000);
    EXPECT_EQ(host.shown[0].index, 1);
}

TEST_F(SlideShowLoop, PauseDuringAPendingLoadHoldsThePictureBackUntilResumed)
{
    SetUpFolder(3);
    style.Delay = 1000;
    host.holdLoads = true;
    MakeController();
    ASSERT_TRUE(controller->Start());
    ASSERT_TRUE(controller->LoadPending());
    // The answer arrives while the show is paused and is kept, but nothing is shown even after
    // 60000 ms, and the controller reports a safe point meanwhile.
    controller->TogglePause();
    EXPECT_TRUE(controller->Paused());
    host.FinishLoad(host.paths[1]);
    ticks.now += 60000;
    LetTheShowRun();
    EXPECT_TRUE(host.shown.empty());
    EXPECT_TRUE(controller->AtSafePoint());
    controller->TogglePause();
    KX_WAIT_TRUE(host.shown.size() == 1, 5000);  // the first picture had no time to wait out
    // The next load was asked for; an answer for some other path is not taken for it.
    KX_WAIT_TRUE(controller->LoadPending() && host.loaded == host.paths[2], 5000);
    // An answer for paths[0] while paths[2] is pending leaves the load pending; only the matching
    // path ends it.
    host.FinishLoad(host.paths[0]);
    EXPECT_TRUE(controller->LoadPending());
    host.FinishLoad(host.paths[2]);
    EXPECT_FALSE(controller->LoadPending());
    ticks.now += 1000;
    KX_WAIT_TRUE(host.shown.size() == 2, 5000);
    EXPECT_EQ(host.shown[1].index, 2);
}

TEST_F(SlideShowLoop, TheWindowClosingDuringAShowEndsItWhereverItStands)
{
    struct Case {
        const char* moment;
        bool holdLoads, holdTransitions;
        std::function<bool(const FakeHost&, const TSlideShowController&)> reached;
    };
    // Each case destroys the controller at a different point: with a held load, with a picture
    // waiting out its time, or with a transition that never ends on its own.
    const Case cases[] = {
        {"a load under way", true, false, [](const FakeHost&, const TSlideShowController& c) { return c.LoadPending(); }},
        {"a picture on display", false, false,
         [](const FakeHost& h, const TSlideShowController& c) { return h.shown.size() == 1 && c.AtSafePoint(); }},
        {"a transition playing", false, true, [](const FakeHost& h, const TSlideShowController&) { return h.playing; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moment);
        FakeHost h;
        h.paths = {"/a.jpg", "/b.jpg", "/c.jpg"};
        h.holdLoads = c.holdLoads;
        h.holdTransitions = c.holdTransitions;
        RecordingInhibitor inhibitor;
        auto ctl = std::make_unique<TSlideShowController>(h, style, &inhibitor);
        ctl->SetTickSource(ticks);
        h.controller = ctl.get();
        QSignalSpy stopped(ctl.get(), &TSlideShowController::stopped);
        ASSERT_TRUE(ctl->Start());
        KX_WAIT_TRUE(c.reached(h, *ctl), 5000);
        // Destroying the controller is expected to do what Stop does: leave slide mode once, stop
        // the player, release the screen saver, and cancel a load only when one was held.
        ctl.reset();
        // The back link is cleared by hand because the host outlives the controller, so answers
        // still queued on its context must find no controller.
        h.controller = nullptr;
        EXPECT_FALSE(h.inSlideMode);
        EXPECT_EQ(h.leaves, 1);
        EXPECT_FALSE(h.playing);
        EXPECT_FALSE(inhibitor.Held());
        EXPECT_EQ(h.cancels, c.holdLoads ? 1 : 0);
        const size_t shown = h.shown.size();
        LetTheShowRun();  // whatever was under way has nobody left to tell
        EXPECT_EQ(h.shown.size(), shown);
    }
}

TEST_F(SlideShowLoop, NoCommandWaitsForTheShowOrServesEventsInsideItself)
{
    SetUpFolder(3);
    style.Delay = 1000;
    host.holdLoads = true;
    MakeController();
    struct Case {
        const char* command;
        std::function<void()> run;
    };
    // The commands run in order on one controller, so pause, resume and stop all act on the show
    // started first while its single load stays held.
    const Case cases[] = {
        {"start", [this] { ASSERT_TRUE(controller->Start()); }},
        {"pause", [this] { controller->SetPaused(true); }},
        {"pause at a safe point", [this] { controller->PauseAtSafePoint(); }},
        {"resume", [this] { controller->SetPaused(false); }},
        {"stop", [this] { controller->Stop(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // A load stays under way the whole time: a command that waited for it would never return.
        bool served = false;
        // A zero-time timer is queued before each command, so a command that ran the event loop
        // would set served before returning.
        QTimer::singleShot(0, [&] { served = true; });
        c.run();
        EXPECT_FALSE(served);
        KX_WAIT_TRUE(served, 5000);
    }
    EXPECT_FALSE(controller->Running());
    // There is one request across all five commands: nothing restarted or repeated the held load.
    EXPECT_EQ(host.requests, 1);
}


TEST_F(SlideShowLoop, TheScreenSaverIsHeldOffExactlyWhileTheShowRuns)
{
    SetUpFolder(3);
    style.Delay = 1000;
    RecordingInhibitor inhibitor;
    // Built by hand here because MakeController passes no inhibitor.
    controller = std::make_unique<TSlideShowController>(host, style, &inhibitor);
    controller->SetTickSource(ticks);
    host.controller = controller.get();
    EXPECT_FALSE(inhibitor.Held());
    ASSERT_TRUE(controller->Start());
    EXPECT_TRUE(inhibitor.Held());
    StopAndWait();
    EXPECT_FALSE(inhibitor.Held());
    // A single Inhibit covers the whole show, and the stop releases it.
    EXPECT_EQ(inhibitor.reasons.size(), 1u);
}

TEST(DisplayClock, PausesStopTheCount)
{
    struct Step {
        char what;  // r restart, p pause, c continue, e check elapsed
        qint64 at, value;
    };
    // Worked: a pause at 400 freezes elapsed at 400 until 9000, and resuming there makes 9600 read
    // 1000. Runs from 0 to 100 and from 200 to 300 total 200. Restart's second value is a starting
    // elapsed, so 2000 is read at once. A pause made before Restart still holds after it, so time
    // counts only from the resume at 5000.
    const std::vector<std::vector<Step>> cases = {
        {{'r', 0, 0}, {'e', 700, 700}},
        {{'r', 0, 0}, {'p', 400, 0}, {'e', 9000, 400}, {'c', 9000, 0}, {'e', 9600, 1000}},
        {{'r', 0, 0}, {'p', 100, 0}, {'c', 200, 0}, {'p', 300, 0}, {'c', 500, 0}, {'e', 500, 200}},
        {{'r', 50, 2000}, {'e', 50, 2000}},
        {{'p', 0, 0}, {'r', 10, 0}, {'e', 5000, 0}, {'c', 5000, 0}, {'e', 5100, 100}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        TDisplayClock clock;
        for (const Step& s : cases[i]) {
            switch (s.what) {
            case 'r': clock.Restart(s.at, s.value); break;
            case 'p': clock.Pause(s.at); break;
            case 'c': clock.Resume(s.at); break;
            default: EXPECT_EQ(clock.Elapsed(s.at), s.value) << "case " << i; break;
            }
        }
    }
}

} // namespace
