// Jumping in the thumbnail grid of a large folder (bench_browse --grid-jump FOLDER [ROUNDS]), run
// offscreen: the folder is opened in the multi-line grid of the main window at its first picture
// and, once the visible cells are filled, each round does
//  (a) End, as the key is pressed on the grid;
//  (b) a drag of the scroll bar from top to bottom in 30 steps 4 ms apart;
//  (c) Home;
// and reports for each the time from the key (or the drag's last step) until every visible cell
// has its thumbnail, and the GUI thread's longest block meanwhile (largest gap of a 5 ms
// heartbeat timer, counted from the key or the drag's first step). Before each phase the grid
// drops every thumbnail it holds beyond the shown cells, so no phase lands on cells a former one
// left decoded. The pictures' embedded thumbnails come from the page cache after the first
// round, as they would for a user who has been in the folder.
#include "BenchWindow.h"
#include "settings/ProgramValues.h"
#include "browse/FileListDisplay.h"
#include "browse/FolderListing.h"
#include "browse/FrmMain.h"
#include "browse/ui/MainBrowser.h"
#include "browse/PictureDisplay.h"
#include "browse/ProgramObjects.h"
#include "imaging/ThumbGrid.h"
#include "platform/MemoryRegistryBackend.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMessageBox>
#include <QScrollBar>
#include <QSize>
#include <QSplitter>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

using namespace kx::browse;

namespace {

constexpr int kHeartbeatMs = 5;
constexpr int kDragSteps = 30;
constexpr int kDragStepMs = 4;
constexpr int kPhaseLimitMs = 30000;
// Quiet time between phases, so the picture the key selected is decoded before the next one.
constexpr int kSettleMs = 400;
constexpr QSize kWindowSize{1600, 1000};

struct Phase {
    double fillMs = -1;   // -1: not filled within the limit
    double blockMs = 0;
};

class Jumper {
public:
    explicit Jumper(kx::imaging::ThumbGrid* grid) : grid_(grid)
    {
        heartbeat_.setInterval(kHeartbeatMs);
        QObject::connect(&heartbeat_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            maxGap_ = std::max(maxGap_, now - lastBeat_);
            lastBeat_ = now;
        });
        QObject::connect(grid_, &kx::imaging::ThumbGrid::thumbnailArrived, [this](int index) {
            if (grid_->thumbnail(index).isNull())
                failed_.push_back(index);
            check();
        });
        poll_.setInterval(1);
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            closeModal();
            check();
        });
    }

    void reportMissing() const
    {
        const QRect view = grid_->viewport()->rect();
        const int from = std::max(0, grid_->indexAt(QPoint(0, 0)));
        std::printf("not filled within %d ms; cells without a thumbnail:", kPhaseLimitMs);
        for (int i = from; i < grid_->count() && grid_->cellRect(i).intersects(view); ++i)
            if (grid_->thumbnail(i).isNull() && std::find(failed_.begin(), failed_.end(), i) == failed_.end())
                std::printf(" %d", i);
        std::printf("\n");
        std::fflush(stdout);
    }

    bool visibleFilled() const
    {
        const QRect view = grid_->viewport()->rect();
        const int from = std::max(0, grid_->indexAt(QPoint(0, 0)));
        for (int i = from; i < grid_->count() && grid_->cellRect(i).intersects(view); ++i)
            if (grid_->thumbnail(i).isNull() && std::find(failed_.begin(), failed_.end(), i) == failed_.end())
                return false;
        return grid_->count() > 0;
    }

    // Runs `start` (which may keep acting from timers and calls `done` when its last step is
    // made) and waits for the visible cells.
    Phase run(const std::function<void(std::function<void()> done)>& start)
    {
        // Everything beyond the shown cells goes, so this phase decodes what it shows.
        const qint64 budget = grid_->thumbnailBudget();
        grid_->setThumbnailBudget(0);
        grid_->setThumbnailBudget(budget);
        failed_.clear();
        Phase out;
        QEventLoop loop;
        loop_ = &loop;
        lastStepNs_ = -1;
        filledNs_ = -1;
        clock_.start();
        lastBeat_ = 0;
        maxGap_ = 0;
        heartbeat_.start();
        QTimer::singleShot(0, [&] {
            start([this] {
                lastStepNs_ = clock_.nsecsElapsed();
                check();
            });
        });
        QTimer::singleShot(kPhaseLimitMs, &loop, &QEventLoop::quit);
        poll_.start();
        loop.exec();
        poll_.stop();
        heartbeat_.stop();
        loop_ = nullptr;
        out.blockMs = double(maxGap_) / 1e6;
        if (filledNs_ >= 0)
            out.fillMs = double(filledNs_ - lastStepNs_) / 1e6;
        else
            reportMissing();
        return out;
    }

private:
    // A window that waits for an answer would hold the phase forever offscreen: it is named
    // and closed, and the phase goes on.
    static void closeModal()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        QString text = modal->windowTitle();
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            text += QStringLiteral(": ") + box->text();
        std::printf("a window asked for an answer and was closed: %s\n", qPrintable(text));
        std::fflush(stdout);
        modal->close();
    }

    void check()
    {
        if (!loop_ || lastStepNs_ < 0 || filledNs_ >= 0 || !visibleFilled())
            return;
        filledNs_ = clock_.nsecsElapsed();
        loop_->quit();
    }

    kx::imaging::ThumbGrid* grid_;
    QTimer heartbeat_;
    QTimer poll_;
    QElapsedTimer clock_;
    qint64 lastBeat_ = 0;
    qint64 maxGap_ = 0;
    qint64 lastStepNs_ = -1;
    qint64 filledNs_ = -1;
    std::vector<int> failed_;
    QEventLoop* loop_ = nullptr;
};

void pumpFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void pressKey(QWidget* target, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
}

double median(std::vector<double> v)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int gridJumpBench(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s --grid-jump FOLDER [ROUNDS]\n", argv[0]);
        return 2;
    }
    const QString folder = QDir(QString::fromLocal8Bit(argv[2])).absolutePath() + QLatin1Char('/');
    const int rounds = argc > 3 ? std::max(1, atoi(argv[3])) : 3;

    QTemporaryDir temp;
    auto window = OpenBenchWindow(temp.path());
    auto& o = Objects();
    // A common desktop window, so that the grid shows a screenful of cells.
    window->resize(kWindowSize);
    window->show();
    pumpFor(200);
    kx::imaging::ThumbGrid* grid = window->Browser()->Thumbnails();
    // The file list's pane given most of the window's right side, as a user browsing the grid sets it.
    if (auto* split = qobject_cast<QSplitter*>(grid->parentWidget()->parentWidget())) {
        const int total = split->height();
        split->setSizes({total * 3 / 4, total - total * 3 / 4});
    }
    o.FileListDisplay->SetMultiLine(true);
    pumpFor(50);

    QStringList names;
    std::thread([&] { names = ListPictureFiles(folder); }).join();
    if (names.isEmpty()) {
        std::fprintf(stderr, "no pictures in %s\n", qPrintable(folder));
        return 1;
    }
    Jumper jumper(grid);
    const auto onFolder = [&] { return grid->folder().compare(folder, Qt::CaseInsensitive) == 0; };
    const Phase open = jumper.run([&](std::function<void()> done) {
        window->OpenFileRequest(folder + names.first());
        // The phase's clock starts with the request; the cells count once the grid holds the folder.
        auto* wait = new QTimer(grid);
        wait->setInterval(1);
        QObject::connect(wait, &QTimer::timeout, [=] {
            if (onFolder() && grid->count() > 0) {
                wait->deleteLater();
                wait->stop();
                done();
            }
        });
        wait->start();
    });
    std::printf("window %dx%d, grid: %d pictures, %d columns, viewport %dx%d, cell %dx%d\n", window->width(), window->height(), grid->count(), grid->columns(),
                grid->viewport()->width(), grid->viewport()->height(), grid->cellSize().width(),
                grid->cellSize().height());
    std::printf("open: visible cells filled %.1f ms after the folder was in the grid, longest block %.1f ms\n",
                open.fillMs, open.blockMs);
    std::fflush(stdout);
    if (open.fillMs < 0 || grid->count() != names.size())
        return 1;

    std::vector<double> endFill, endBlock, dragFill, dragBlock, homeFill, homeBlock;
    bool complete = true;
    for (int round = 1; round <= rounds; ++round) {
        pumpFor(kSettleMs);
        grid->setFocus();
        const Phase end = jumper.run([&](std::function<void()> done) {
            pressKey(grid, Qt::Key_End);
            done();
        });
        pumpFor(kSettleMs);
        // The drag starts at the top, filled, so that its end lands on cells no phase left decoded.
        grid->verticalScrollBar()->setValue(0);
        QElapsedTimer atTop;
        atTop.start();
        while (!jumper.visibleFilled() && !atTop.hasExpired(kPhaseLimitMs))
            pumpFor(5);
        pumpFor(kSettleMs);
        const Phase drag = jumper.run([&](std::function<void()> done) {
            QScrollBar* bar = grid->verticalScrollBar();
            auto* step = new QTimer(grid);
            step->setInterval(kDragStepMs);
            auto n = std::make_shared<int>(0);
            QObject::connect(step, &QTimer::timeout, [=] {
                ++*n;
                // As a mouse drags the slider: the bar moves, the view follows at once.
                bar->setSliderDown(true);
                bar->setSliderPosition(int(qint64(bar->maximum()) * *n / kDragSteps));
                if (*n == kDragSteps) {
                    bar->setSliderDown(false);
                    step->stop();
                    step->deleteLater();
                    done();
                }
            });
            bar->setSliderDown(true);
            bar->setSliderPosition(0);
            step->start();
        });
        pumpFor(kSettleMs);
        const Phase home = jumper.run([&](std::function<void()> done) {
            pressKey(grid, Qt::Key_Home);
            done();
        });
        std::printf("round %d: End %.1f ms (block %.1f ms), drag %.1f ms (block %.1f ms), Home %.1f ms (block %.1f ms)\n",
                    round, end.fillMs, end.blockMs, drag.fillMs, drag.blockMs, home.fillMs, home.blockMs);
        std::fflush(stdout);
        for (const Phase* p : {&end, &drag, &home})
            complete = complete && p->fillMs >= 0;
        endFill.push_back(end.fillMs);
        endBlock.push_back(end.blockMs);
        dragFill.push_back(drag.fillMs);
        dragBlock.push_back(drag.blockMs);
        homeFill.push_back(home.fillMs);
        homeBlock.push_back(home.blockMs);
    }
    std::printf("median of %d rounds: End %.1f ms (block %.1f ms), end of drag %.1f ms (block %.1f ms), Home %.1f ms "
                "(block %.1f ms)\n",
                rounds, median(endFill), median(endBlock), median(dragFill), median(dragBlock), median(homeFill),
                median(homeBlock));
    std::fflush(stdout);
    // The last key's picture may still be decoding on the global pool, and a decode that scales
    // while that pool is torn down at exit never ends.
    QElapsedTimer drain;
    drain.start();
    while (o.PictureDisplay->PreloadRunning() && !drain.hasExpired(kPhaseLimitMs))
        pumpFor(5);
    QThreadPool::globalInstance()->waitForDone(kPhaseLimitMs);
    window.reset();
    return complete ? 0 : 1;
}
