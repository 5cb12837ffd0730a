// A batch run on a worker as its window sees it: progress in the busy dialog, 取消 stopping after
// the file in hand, the overwrite question asked on the window's thread while the worker waits,
// a second start refused, and a window going away in the middle of a question.
#include "support/ModalResponder.h"
#include "support/WaitFor.h"

#include "common/batch/OverwritePolicy.h"
#include "common/ui/BatchRun.h"
#include "common/ui/ConfimOverwriteDlg.h"
#include "common/ui/ProcessHintDialog.h"

#include <QApplication>
#include <QPushButton>
#include <QSemaphore>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <vector>

using namespace kx::common;

namespace {

// An engine loop whose every file waits until the test lets it through, so the test knows which
// file is in hand when it acts.
struct GatedEngine {
    // Starts with no permits; each release(n) lets n more files finish, so the test decides how
    // far the worker can go.
    QSemaphore gate;
    // Written on the worker and read by the test on the window thread, hence atomic.
    std::atomic<bool> onWorker{false};

    std::vector<int> Run(IBatchHost& host, int count)
    {
        onWorker = QThread::currentThread() != qApp->thread();
        std::vector<int> done;
        host.BeginRun(QStringLiteral("复制文件"), count);
        for (int i = 1; i <= count; ++i) {
            // Cancel is only looked at between files, so a file already reported still finishes
            // once its gate opens.
            if (host.IsCancelled())
                break;
            host.ReportFile(i, QStringLiteral("f%1.jpg").arg(i));
            // Blocks after ReportFile, so the busy dialog already shows file i while the worker
            // waits here.
            gate.acquire();
            done.push_back(i);
        }
        host.EndRun();
        return done;
    }
};

QPushButton* cancelButton(TBatchRun& run)
{
    // Found by object name; if the dialog's button is renamed, this returns null.
    return run.Busy()->findChild<QPushButton*>(QStringLiteral("Button_Cancel"));
}

} // namespace

TEST(BatchRun, CancelStopsAfterTheFileInHandAndTheResultsStillArrive)
{
    QWidget window;
    TBatchRun run(&window);
    qint64 now = 0;
    // Each reading of the clock moves a second on, so the dialog's show delay has always passed
    // when progress arrives, and it appears without real waiting.
    run.Busy()->setClock([&now] { return now += 1000; });  // every look at the clock: a second later
    GatedEngine engine;
    std::optional<std::vector<int>> result;
    std::vector<bool> states;
    // A run that starts and ends once leaves exactly {true, false}.
    QObject::connect(&run, &TBatchRun::runningChanged, [&](bool on) { states.push_back(on); });

    // Start hands the engine the host on a worker and passes its return value to the second
    // callback on completion; it returns false when no run is started.
    ASSERT_TRUE(run.Start([&](IBatchHost& h) { return engine.Run(h, 10); },
                          [&](std::vector<int> done) { result = std::move(done); }));
    EXPECT_TRUE(run.Running());
    // Refused while the first run is on, so neither lambda here is ever called.
    EXPECT_FALSE(run.Start([](IBatchHost&) { return 0; }, [](int) {})) << "a second run while one is on";

    // Three files pass. The worker reports file 4 and blocks at the gate, so the dialog shows
    // position 4 with f4.jpg.
    engine.gate.release(3);
    KX_WAIT_EQ(run.Busy()->position(), 4, 5000);
    EXPECT_TRUE(run.Busy()->isVisible());
    EXPECT_EQ(run.Busy()->fileLine(), QStringLiteral("f4.jpg"));
    EXPECT_EQ(run.Busy()->maximum(), 10);

    // The click sets the cancel request at once, while the worker is still blocked on file 4.
    QTest::mouseClick(cancelButton(run), Qt::LeftButton);
    EXPECT_TRUE(run.CancelRequested());
    // File 4 completes; the check before file 5 sees the cancel, giving {1, 2, 3, 4}.
    engine.gate.release(1);  // the file in hand finishes
    KX_WAIT_TRUE(result.has_value(), 5000);
    EXPECT_EQ(*result, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(engine.onWorker);
    EXPECT_FALSE(run.Running());
    EXPECT_FALSE(run.Busy()->isVisible());
    EXPECT_EQ(states, (std::vector<bool>{true, false}));

    // The next run starts uncancelled.
    result.reset();
    // Start must clear the earlier cancel, or the check before file 1 would stop this run with an
    // empty result.
    ASSERT_TRUE(run.Start([&](IBatchHost& h) { return engine.Run(h, 2); },
                          [&](std::vector<int> done) { result = std::move(done); }));
    engine.gate.release(2);
    KX_WAIT_TRUE(result.has_value(), 5000);
    EXPECT_EQ(*result, (std::vector<int>{1, 2}));
}

TEST(BatchRun, EscapeOnTheBusyDialogCancelsLikeTheButton)
{
    QWidget window;
    TBatchRun run(&window);
    qint64 now = 0;
    run.Busy()->setClock([&now] { return now += 1000; });  // every look at the clock: a second later
    GatedEngine engine;
    std::optional<std::vector<int>> result;
    ASSERT_TRUE(run.Start([&](IBatchHost& h) { return engine.Run(h, 5); },
                          [&](std::vector<int> done) { result = std::move(done); }));
    // One file passes, so Escape arrives with file 2 in hand, and one more release ends the run
    // with {1, 2}.
    engine.gate.release(1);
    KX_WAIT_EQ(run.Busy()->position(), 2, 5000);
    KX_WAIT_TRUE(run.Busy()->isVisible(), 5000);
    QTest::keyClick(run.Busy(), Qt::Key_Escape);
    engine.gate.release(1);
    KX_WAIT_TRUE(result.has_value(), 5000);
    EXPECT_EQ(*result, (std::vector<int>{1, 2}));
}

TEST(BatchRun, OverwriteQuestionIsAskedOnTheWindowThreadWhileTheWorkerWaits)
{
    QWidget window;
    TBatchRun run(&window);
    qint64 now = 0;
    run.Busy()->setClock([&now] { return now += 1000; });  // every look at the clock: a second later
    std::atomic<bool> answered{false};
    std::atomic<bool> workerWaitedForAnswer{true};
    bool busyVisibleDuringQuestion = true;
    bool askedOnWindowThread = false;

    kx::test::ModalResponder modal;
    // The responder answers the overwrite dialog with YesToAll and calls beforeAnswer just before
    // answering, on the thread showing the dialog.
    modal.overwriteDefault = OverwriteAnswer::YesToAll;
    modal.beforeAnswer = [&](int) {
        askedOnWindowThread = QThread::currentThread() == qApp->thread();
        busyVisibleDuringQuestion = run.Busy()->isVisible();
        // Stays true only if every question came before the worker set answered, which shows the
        // worker was blocked in Decide while the dialog was up.
        workerWaitedForAnswer = workerWaitedForAnswer && !answered;
    };

    std::optional<std::vector<OverwriteDecision>> result;
    ASSERT_TRUE(run.Start(
        [&](IBatchHost& host) {
            TOverwritePolicy policy;
            std::vector<OverwriteDecision> out;
            host.BeginRun(QStringLiteral("复制文件"), 3);
            host.ReportFile(1, QStringLiteral("a.jpg"));
            host.ReportFile(2, QStringLiteral("b.jpg"));
            // This Decide asks through the host, which carries the question to the window thread
            // and returns its answer. The local policy then remembers YesToAll.
            out.push_back(policy.Decide(true, OverwriteQuestionText(QStringLiteral("b.jpg")), host));
            answered = true;
            host.ReportFile(3, QStringLiteral("c.jpg"));
            // Decided from the remembered YesToAll, so the responder sees only the b.jpg question.
            out.push_back(policy.Decide(true, OverwriteQuestionText(QStringLiteral("c.jpg")), host));
            host.EndRun();
            return out;
        },
        [&](std::vector<OverwriteDecision> d) { result = std::move(d); }));
    KX_WAIT_TRUE(result.has_value(), 5000);
    EXPECT_EQ(*result, (std::vector<OverwriteDecision>{OverwriteDecision::Overwrite, OverwriteDecision::Overwrite}));
    EXPECT_EQ(modal.questions, QStringList{QStringLiteral("文件[b.jpg]已经存在, 是否覆盖?")}) << "yes to all is remembered";
    EXPECT_TRUE(askedOnWindowThread);
    EXPECT_TRUE(workerWaitedForAnswer);
    EXPECT_FALSE(busyVisibleDuringQuestion) << "the busy dialog steps aside for the question";
}

TEST(BatchRun, GoingAwayDuringAQuestionEndsTheRunWithoutShowingIt)
{
    // Owned here so it can be destroyed while the worker is still waiting in AskOverwrite.
    auto run = std::make_unique<TBatchRun>(nullptr);
    QSemaphore asking;
    std::atomic<int> answer{-1};
    std::atomic<bool> reachedSecondFile{false};
    ASSERT_TRUE(run->Start(
        [&](IBatchHost& host) {
            host.BeginRun(QStringLiteral("复制文件"), 2);
            host.ReportFile(1, QStringLiteral("a.jpg"));
            // Signals the test that the worker has reached the question, so the reset below
            // happens while it waits.
            asking.release();
            answer = int(host.AskOverwrite(QStringLiteral("q")));
            reachedSecondFile = !host.IsCancelled();
            host.EndRun();
            return 0;
        },
        [](int) {}));
    // No event is served here, so the question never shows; the run must still end.
    ASSERT_TRUE(asking.tryAcquire(1, 5000));
    // The checks that follow expect the worker to have finished when reset returns. It should have
    // got Closed and seen the run cancelled.
    run.reset();
    EXPECT_EQ(answer, int(OverwriteAnswer::Closed));
    EXPECT_FALSE(reachedSecondFile);
}

TEST(BatchRun, AFastEngineDoesNotFloodTheWindow)
{
    QWidget window;
    TBatchRun run(&window);
    int progressEvents = 0;
    // Counts the progress signals that reach this thread.
    QObject::connect(&run, &TBatchRun::progress, [&](int, int, const QString&) { ++progressEvents; });
    constexpr int kFiles = 200000;
    std::optional<int> result;
    ASSERT_TRUE(run.Start(
        [](IBatchHost& host) {
            host.BeginRun(QStringLiteral("修改Exif信息"), kFiles);
            // 200000 reports with no gate, as fast as the worker can go.
            for (int i = 1; i <= kFiles; ++i)
                host.ReportFile(i, QStringLiteral("f.jpg"));
            host.EndRun();
            return kFiles;
        },
        [&](int n) { result = n; }));
    KX_WAIT_TRUE(result.has_value(), 10000);
    EXPECT_EQ(run.Busy()->position(), kFiles) << "the last position is shown";
    // Fewer than 20000 signals for 200000 reports, so reports are coalesced, yet position shows
    // the final file.
    EXPECT_LT(progressEvents, kFiles / 10);
}
