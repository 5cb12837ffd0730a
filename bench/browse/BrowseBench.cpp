// Browsing benchmark, run offscreen on a folder prepared by prepare_folder.sh:
//  1. opening a picture of the folder in thumbnail mode, as the command line does: the time until
//     that picture is shown (the first picture, which does not wait for the listing), until the
//     visible cells have their thumbnails, and until every cell
//     has had its thumbnail (ms per file), scrolling the grid on as a user would once the visible
//     cells are filled (KX_BENCH_FILL_ALL=0 stops after the visible cells);
//  2. the GUI thread's longest block meanwhile (largest gap of a 5 ms heartbeat timer), and the
//     process's peak memory; then its longest block from there until the folder watcher has watched
//     the folder's contents and taken its first snapshot, which it leaves until after the load;
//  3. stepping to the next picture when it is preloaded, until it is shown and painted;
//  4. switching the loaded folder to the thumbnail grid and back to the name list as the tool bar's
//     button does: the GUI thread's longest block from the click until the visible cells are filled.
// KX_BENCH_START=names opens the folder in the name list instead of the grid.
// Usage: bench_browse FOLDER [STEPS]
//        bench_browse --first-show PROGRAM PICTURE [RUNS]
//        bench_browse --grid-jump FOLDER [ROUNDS]   (GridJumpBench.cpp)
//        bench_browse --refresh FOLDER [names]   (RefreshBench.cpp)
// The second form starts the real program as a user does (a fresh home, the picture named on its
// command line, the platform of the environment) and reports the time from the process start to
// the program's "shown" trace line, written when the view has painted the picture, and the
// process's peak memory a few seconds later: the same measurement as tools/first-show.sh.
// KX_BENCH_TRACE=1 also prints when the longest block and every step over 15 ms ended, in
// CLOCK_MONOTONIC seconds, to find them in `perf record -k CLOCK_MONOTONIC` data.
#include "BenchWindow.h"
#include "settings/ProgramValues.h"
#include "browse/FileListDisplay.h"
#include "browse/FolderListing.h"
#include "browse/FolderWatcher.h"
#include "browse/FrmMain.h"
#include "browse/ui/MainBrowser.h"
#include "browse/PictureDisplay.h"
#include "browse/ProgramObjects.h"
#include "browse/ShellList.h"
#include "imaging/ImageCodecs.h"
#include "imaging/ImageView.h"
#include "imaging/ThumbGrid.h"
#include "platform/MemoryRegistryBackend.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

using namespace kx::browse;

namespace {

qint64 monotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void pump(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Starts program on picture with home as its home; the milliseconds until it traced the picture
// shown (-1: not within the limit) and its peak memory in MB after holdMs.
std::pair<double, double> startOnce(const QString& program, const QString& picture, const QString& home, int holdMs)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/.config");
    env.insert("XDG_DATA_HOME", home + "/.local/share");
    env.insert("XDG_RUNTIME_DIR", home);
    env.insert("KALEIDOPIX_TRACE_HANDOVER", "1");
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer clock;
    clock.start();
    p.start(program, {picture});
    double shownMs = -1;
    QByteArray out;
    while (clock.elapsed() < 10000 && p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(5);
        out += p.readAllStandardOutput();
        if (out.startsWith("shown") || out.contains("\nshown")) {
            shownMs = double(clock.nsecsElapsed()) / 1e6;
            break;
        }
    }
    QThread::msleep(holdMs);
    double peakMb = 0;
    QFile status(QStringLiteral("/proc/%1/status").arg(p.processId()));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                peakMb = line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    p.kill();
    p.waitForFinished(5000);
    return {shownMs, peakMb};
}

int firstShow(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s --first-show PROGRAM PICTURE [RUNS]\n", argv[0]);
        return 2;
    }
    const QString program = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    const QString picture = QFileInfo(QString::fromLocal8Bit(argv[3])).absoluteFilePath();
    const int runs = argc > 4 ? std::max(1, atoi(argv[4])) : 3;
    const int holdMs = qEnvironmentVariableIsSet("HOLD") ? qEnvironmentVariableIntValue("HOLD") * 1000 : 3000;
    QTemporaryDir home;
    QDir(home.path()).mkpath(".config");
    QDir(home.path()).mkpath(".local/share");
    // An untimed start answers the first-run question (its answer is stored before it is asked).
    startOnce(program, picture, home.path(), 1000);
    int failed = 0;
    for (int r = 1; r <= runs; ++r) {
        const auto [shownMs, peakMb] = startOnce(program, picture, home.path(), holdMs);
        if (shownMs < 0) {
            std::printf("run %d: not shown within 10 s\n", r);
            ++failed;
        } else {
            std::printf("run %d: shown after %.0f ms, peak memory %.0f MB\n", r, shownMs, peakMb);
        }
        std::fflush(stdout);
    }
    return failed ? 1 : 0;
}

} // namespace

int gridJumpBench(int argc, char** argv);
int RunRefreshBench(int argc, char** argv);

int main(int argc, char** argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "--first-show") {
        QCoreApplication app(argc, argv);
        return firstShow(argc, argv);
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "--grid-jump")
        return gridJumpBench(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "--refresh")
        return RunRefreshBench(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER [STEPS]\n", argv[0]);
        return 2;
    }
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + QLatin1Char('/');
    const int steps = argc > 2 ? std::max(1, atoi(argv[2])) : 40;

    QTemporaryDir temp;
    auto window = OpenBenchWindow(temp.path());
    auto& o = Objects();
    window->show();
    pump(200);
    TMainBrowser* b = window->Browser();
    kx::imaging::ThumbGrid* grid = b->Thumbnails();
    const bool startInNames = qEnvironmentVariable("KX_BENCH_START") == QLatin1String("names");
    if (startInNames)
        o.FileListDisplay->ShowNames();
    else
        o.FileListDisplay->ShowThumbnails();
    pump(50);
    if (qEnvironmentVariableIsSet("KX_BENCH_TRACE"))
        std::printf("TRACE start folder %s, %d cells\n", qPrintable(grid->folder()), grid->count());

    // ---- 1 and 2: open the folder, fill every cell, watch the heartbeat ----
    // Listed as the program lists, on a thread of its own: what the listing frees would otherwise
    // sit in the GUI thread's malloc arena, and the program's next large allocation there would pay
    // for consolidating it (60 ms with QDir's file-info objects), a cost the real program never meets.
    QStringList names;
    std::thread([&] { names = ListPictureFiles(folder); }).join();
    const int files = int(names.size());
    // The picture named on the command line: one from the middle of the folder.
    const QString named = names.isEmpty() ? QString() : folder + names[names.size() / 2];
    const bool fillAll = qEnvironmentVariable("KX_BENCH_FILL_ALL") != QLatin1String("0");
    qint64 shownNs = -1, visibleNs = -1;
    QSet<int> arrived;
    QElapsedTimer clock;
    qint64 lastBeat = 0, maxGap = 0, gapEnd = 0, gapEndAbs = 0;
    QTimer heartbeat;
    heartbeat.setInterval(5);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (shownNs < 0 && o.PictureDisplay->FileName() == named && o.PictureDisplay->Loaded())
            shownNs = now;
        if (now - lastBeat > maxGap) {
            maxGap = now - lastBeat;
            gapEnd = now;
            gapEndAbs = monotonicNs();
        }
        lastBeat = now;
    });
    QEventLoop loop;
    // Only the cells of the named picture's folder count (the grid first shows the start folder).
    const auto onFolder = [&] { return grid->folder().compare(folder, Qt::CaseInsensitive) == 0; };
    auto visibleFilled = [&] {
        if (grid->count() == 0 || !onFolder())
            return false;
        const int from = std::max(0, grid->indexAt(QPoint(0, 0)));
        for (int i = from; i < grid->count() && grid->cellRect(i).intersects(grid->viewport()->rect()); ++i)
            if (!arrived.contains(i))
                return false;
        return true;
    };
    auto moveOn = [&] {
        if (startInNames) {
            if (shownNs >= 0 && !b->ListingFolder())
                loop.quit();
            return;
        }
        if (visibleNs < 0 && visibleFilled()) {
            visibleNs = clock.nsecsElapsed();
            if (!fillAll) {
                loop.quit();
                return;
            }
        }
        if (onFolder() && grid->count() > 0 && arrived.size() >= grid->count()) {
            loop.quit();
            return;
        }
        if (visibleNs < 0)
            return;
        int first = 0;
        while (first < grid->count() && arrived.contains(first))
            ++first;
        // The visible cells are all in: scroll on to the first empty one.
        if (first < grid->count() && !grid->cellRect(first).intersects(grid->viewport()->rect()))
            grid->scrollToIndex(first);
    };
    const QMetaObject::Connection fillWatch = QObject::connect(grid, &kx::imaging::ThumbGrid::thumbnailArrived, [&](int index) {
        if (!onFolder())
            return;
        arrived.insert(index);
        moveOn();
    });
    QTimer nudge;
    nudge.setInterval(20);
    QObject::connect(&nudge, &QTimer::timeout, moveOn);
    qint64 fillNs = 0;
    qint64 listNs = 0;
    QTimer::singleShot(0, [&] {
        clock.start();
        lastBeat = 0;
        heartbeat.start();
        nudge.start();
        const qint64 before = clock.nsecsElapsed();
        window->OpenFileRequest(named);
        listNs = clock.nsecsElapsed() - before;
    });
    QTimer::singleShot(600000, &loop, &QEventLoop::quit);
    loop.exec();
    fillNs = clock.nsecsElapsed();
    // The named picture may still be on its way when the cells were quicker.
    QElapsedTimer shownWait;
    shownWait.start();
    while (shownNs < 0 && shownWait.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    heartbeat.stop();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double loadGapMs = double(maxGap) / 1e6;
    const qint64 loadGapEnd = gapEnd, loadGapEndAbs = gapEndAbs;

    // ---- 2b: after the load, the folder's contents watched and its first snapshot taken ----
    // Both wait until the list and its first thumbnails are in; the blocks they cause fall here.
    double settleGapMs = -1;
    if (kx::browse::TFolderWatcher* watcher = b->FolderWatcher()) {
        lastBeat = clock.nsecsElapsed();
        maxGap = 0;
        heartbeat.start();
        QElapsedTimer settle;
        settle.start();
        while (!(watcher->HasSnapshot() && !watcher->ContentWatchedDirectories().isEmpty()) && !settle.hasExpired(30000))
            pump(5);
        pump(30);
        heartbeat.stop();
        settleGapMs = double(maxGap) / 1e6;
        if (qEnvironmentVariableIsSet("KX_BENCH_TRACE"))
            std::printf("TRACE settle gap ends at %.6f s monotonic\n", double(gapEndAbs) / 1e9);
    }
    nudge.stop();
    // Past this phase nothing may scroll the grid on to its empty cells.
    QObject::disconnect(fillWatch);
    QObject::connect(grid, &kx::imaging::ThumbGrid::thumbnailArrived, [&](int index) { arrived.insert(index); });
    const int listed = b->ShellList()->Count();

    // ---- 3: next picture when preloaded ----
    o.FileListDisplay->ShowNames();
    pump(50);
    b->FirstPicture();
    std::vector<double> stepMs;
    for (int i = 0; i < steps; ++i) {
        // The step is timed with its picture already preloaded, as a user stepping at reading pace meets it.
        for (QElapsedTimer preload; o.PictureDisplay->PreloadRunning() && !preload.hasExpired(10000);)
            pump(5);
        pump(20);
        QElapsedTimer t;
        t.start();
        b->NextPicture();
        b->SingleView()->viewport()->repaint();
        stepMs.push_back(double(t.nsecsElapsed()) / 1e6);
        if (qEnvironmentVariableIsSet("KX_BENCH_TRACE") && stepMs.back() > 15)
            std::printf("TRACE step %d took %.1f ms, ended at %.6f s monotonic\n", i, stepMs.back(),
                        double(monotonicNs()) / 1e9);
    }
    std::sort(stepMs.begin(), stepMs.end());

    std::printf("folder: %d picture files, %d listed, %d thumbnails arrived\n", files, listed, int(arrived.size()));
    std::printf("named picture shown: %.1f ms\n", double(shownNs) / 1e6);
    std::printf("visible thumbnail cells filled: %.1f ms\n", double(visibleNs) / 1e6);
    if (fillAll)
        std::printf("fill every thumbnail cell: %.1f ms total, %.3f ms per file\n", double(fillNs) / 1e6,
                    listed ? double(fillNs) / 1e6 / listed : 0.0);
    std::printf("open-file request returned after: %.1f ms\n", double(listNs) / 1e6);
    std::printf("peak memory (max RSS): %.1f MB\n", double(usage.ru_maxrss) / 1024.0);
    std::printf("GUI thread longest block while loading (5 ms heartbeat max gap): %.1f ms\n", loadGapMs);
    std::printf("GUI thread longest block until the folder's contents are watched and first snapshot taken: %.1f ms\n",
                settleGapMs);
    if (qEnvironmentVariableIsSet("KX_BENCH_TRACE"))
        std::printf("TRACE gap ends at %.6f s monotonic, %.1f ms into load\n", double(loadGapEndAbs) / 1e9,
                    double(loadGapEnd) / 1e6);
    if (!stepMs.empty())
        std::printf("next picture, preloaded, %d steps: median %.2f ms, 90%% %.2f ms, 95%% %.2f ms, max %.2f ms\n",
                    int(stepMs.size()), stepMs[stepMs.size() / 2], stepMs[stepMs.size() * 9 / 10],
                    stepMs[stepMs.size() * 19 / 20], stepMs.back());
    // ---- 4: the list-mode button, there and back ----
    const auto switchMode = [&](bool toGrid) {
        QEventLoop switched;
        arrived.clear();
        lastBeat = clock.nsecsElapsed();
        maxGap = 0;
        heartbeat.start();
        const qint64 from = clock.nsecsElapsed();
        qint64 filledNs = -1;
        QTimer check;
        check.setInterval(5);
        QObject::connect(&check, &QTimer::timeout, [&] {
            // The cells already held count as filled: the grid paints them without asking again.
            if (!toGrid || grid->count() == 0) {
                switched.quit();
                return;
            }
            const int top = std::max(0, grid->indexAt(QPoint(0, 0)));
            for (int i = top; i < grid->count() && grid->cellRect(i).intersects(grid->viewport()->rect()); ++i)
                if (grid->thumbnail(i).isNull() && !arrived.contains(i))
                    return;
            filledNs = clock.nsecsElapsed() - from;
            switched.quit();
        });
        QTimer::singleShot(0, [&] {
            // The bench chose the start mode without the button: the first toggle may only bring
            // the button in line with the mode.
            b->ToggleListMode();
            if ((o.FileListDisplay->Mode == TFileListDisplay::kThumbnailGrid) != toGrid)
                b->ToggleListMode();
            check.start();
        });
        QTimer::singleShot(60000, &switched, &QEventLoop::quit);
        switched.exec();
        check.stop();
        pump(30);
        heartbeat.stop();
        std::printf("switch to the %s: longest GUI block %.1f ms%s\n", toGrid ? "thumbnail grid" : "name list",
                    double(maxGap) / 1e6,
                    toGrid ? qPrintable(QStringLiteral(", visible cells filled after %1 ms").arg(double(filledNs) / 1e6, 0, 'f', 1))
                           : "");
    };
    // The steps left the name list showing.
    switchMode(true);
    switchMode(false);

    window.reset();
    const bool complete = fillAll ? arrived.size() >= listed : visibleNs >= 0;
    return complete && listed > 0 && shownNs >= 0 ? 0 : 1;
}
