// Refresh benchmark (bench_browse --refresh FOLDER [names]): the folder is opened on a picture
// from its middle, shown in the thumbnail grid (or in the name list with "names"); once it is
// quiet, another process (cp) adds 1,000 picture files spread through the name order, and later
// removes them again. Reported for each change: the time from the change until the refreshed names
// are in and the selection is back on the picture, and the GUI thread's longest block meanwhile
// (largest gap of a 5 ms heartbeat). Then everything selected in the name list and a click on a
// name, and a Shift click to the grid's end and a click: how long each took and the longest block
// in the second after it.
// The opening itself is timed as well: until the picture is listed and selected, and the longest
// block meanwhile. Run it on a copy of a folder (cp -al): the files it adds are hard links of the folder's own.
// KX_BENCH_TRACE=1 prints when each longest block ended, in CLOCK_MONOTONIC seconds.
#include "BenchWindow.h"
#include "settings/ProgramValues.h"
#include "browse/FileListDisplay.h"
#include "browse/FolderListing.h"
#include "browse/FrmMain.h"
#include "browse/ProgramObjects.h"
#include "browse/PictureDisplay.h"
#include "browse/ShellList.h"
#include "browse/ui/MainBrowser.h"
#include "imaging/ThumbGrid.h"
#include "platform/MemoryRegistryBackend.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

using namespace kx::browse;

namespace {

constexpr int kAddedFiles = 1000;
constexpr int kHeartbeatMs = 5;
constexpr int kChangeLimitMs = 120000;

double monotonicSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The GUI thread's longest block while it runs: the largest gap between heartbeats.
class Heartbeat {
public:
    Heartbeat()
    {
        timer_.setInterval(kHeartbeatMs);
        QObject::connect(&timer_, &QTimer::timeout, [this] { beat(); });
    }
    void Start()
    {
        clock_.start();
        last_ = 0;
        maxGap_ = 0;
        gapEnd_ = 0;
        timer_.start();
    }
    void Stop()
    {
        beat();
        timer_.stop();
    }
    double MaxGapMs() const { return double(maxGap_) / 1e6; }
    double GapEndMonotonic() const { return gapEnd_; }

private:
    void beat()
    {
        const qint64 now = clock_.nsecsElapsed();
        if (now - last_ > maxGap_) {
            maxGap_ = now - last_;
            gapEnd_ = monotonicSeconds();
        }
        last_ = now;
    }
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 maxGap_ = 0;
    double gapEnd_ = 0;
};

// Runs the event loop until done() holds or limitMs pass; false on the limit.
bool runUntil(const std::function<bool()>& done, int limitMs)
{
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    poll.start();
    if (!done())
        loop.exec();
    return done();
}

void settle(int ms)
{
    runUntil([] { return false; }, ms);
}

void trace(const char* what, const Heartbeat& beat)
{
    if (qEnvironmentVariableIsSet("KX_BENCH_TRACE"))
        std::printf("TRACE %s: longest block ended at %.6f s monotonic\n", what, beat.GapEndMonotonic());
}

// An outside program changes the folder; the time until the list has count names with the
// picture selected again, and the longest block meanwhile.
bool timeChange(const char* what, const QString& program, const QStringList& args, TShellList& list, int count,
                const QString& selected, bool grid, kx::imaging::ThumbGrid& thumbs)
{
    Heartbeat beat;
    QElapsedTimer clock;
    beat.Start();
    clock.start();
    // Started from a thread of its own: forking this large process is no work of the program's
    // GUI thread, which meets the change as one made by any other program.
    std::thread child([&] { QProcess::execute(program, args); });
    const auto back = [&] {
        const int index = list.SelectedIndex();
        return !list.Listing() && list.Count() == count && index >= 0 && list.Name(index) == selected &&
               (!grid || (thumbs.count() == count && thumbs.isSelected(index)));
    };
    const bool ok = runUntil(back, kChangeLimitMs);
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    beat.Stop();
    child.join();
    if (!ok) {
        std::printf("%s: selection not back within %d s (%d names)\n", what, kChangeLimitMs / 1000, list.Count());
        return false;
    }
    std::printf("%s: %d names, selection back after %.1f ms; GUI thread longest block %.1f ms\n", what, count, ms,
                beat.MaxGapMs());
    trace(what, beat);
    return true;
}

// Runs one user action and reports how long it took and the longest block in the second after.
void timeAction(const char* what, const std::function<void()>& action, const std::function<QString()>& outcome)
{
    Heartbeat beat;
    beat.Start();
    QElapsedTimer clock;
    clock.start();
    action();
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    settle(1000);
    beat.Stop();
    std::printf("%s: took %.1f ms; GUI thread longest block %.1f ms (%s)\n", what, ms, beat.MaxGapMs(),
                qPrintable(outcome()));
    trace(what, beat);
}

void click(QWidget* viewport, QPoint at, Qt::KeyboardModifiers mods, const char* what,
           const std::function<QString()>& outcome)
{
    timeAction(
        what,
        [&] {
            QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, mods);
            QApplication::sendEvent(viewport, &press);
            QMouseEvent release(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, mods);
            QApplication::sendEvent(viewport, &release);
        },
        outcome);
}

} // namespace

int RunRefreshBench(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s --refresh FOLDER [names]\n", argv[0]);
        return 2;
    }
    const QString folder = QDir(QString::fromLocal8Bit(argv[2])).absolutePath() + QLatin1Char('/');
    const bool grid = !(argc > 3 && QByteArray(argv[3]) == "names");
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    QTemporaryDir temp;
    auto window = OpenBenchWindow(temp.path());
    auto& o = Objects();
    window->resize(1200, 800);
    window->show();
    settle(200);
    TMainBrowser* b = window->Browser();
    TShellList& list = *b->ShellList();
    kx::imaging::ThumbGrid& thumbs = *b->Thumbnails();
    if (grid)
        o.FileListDisplay->ShowThumbnails();
    else
        o.FileListDisplay->ShowNames();

    // ---- The folder, opened on a picture from its middle ----
    // Listed on a thread of its own, as the program lists: what a listing frees on the GUI thread
    // would make the program's next large allocation there pay for consolidating it.
    QStringList names;
    std::thread([&] { names = kx::browse::ListPictureFiles(folder); }).join();
    if (names.size() < 2) {
        std::fprintf(stderr, "%s: too few files\n", qPrintable(folder));
        return 2;
    }
    const QString named = names[names.size() / 2];
    Heartbeat opening;
    QElapsedTimer openClock;
    opening.Start();
    openClock.start();
    window->OpenFileRequest(folder + named);
    const bool opened = runUntil(
        [&] {
            const int index = list.SelectedIndex();
            return !b->ListingFolder() && index >= 0 && list.Name(index) == named && o.PictureDisplay->Loaded();
        },
        kChangeLimitMs);
    if (!opened) {
        std::fprintf(stderr, "%s was not opened\n", qPrintable(named));
        return 1;
    }
    const double openMs = double(openClock.nsecsElapsed()) / 1e6;
    opening.Stop();
    const int files = list.Count();
    // The watcher's first snapshot and the thumbnails of the visible cells come in meanwhile.
    settle(3000);
    std::printf("folder: %d pictures, %s shown, %s\n", files, qPrintable(named), grid ? "grid" : "name list");
    std::printf("opened on it: listed and selected after %.1f ms; GUI thread longest block %.1f ms\n", openMs,
                opening.MaxGapMs());
    trace("opening", opening);

    // ---- 1,000 files added by another program, spread through the order, then taken away ----
    QTemporaryDir staging;
    QStringList added;
    const int stride = std::max<int>(1, int(names.size()) / kAddedFiles);
    for (int i = 0; i < kAddedFiles; ++i) {
        const QString& from = names[(qsizetype(i) * stride) % names.size()];
        const int dot = int(from.lastIndexOf(QLatin1Char('.')));
        const QString name = from.left(dot) + QStringLiteral("_r%1").arg(i) + from.mid(dot);
        if (::link(QFile::encodeName(folder + from).constData(),
                   QFile::encodeName(staging.path() + QLatin1Char('/') + name).constData()) != 0) {
            std::fprintf(stderr, "cannot link %s\n", qPrintable(name));
            return 1;
        }
        added << name;
    }
    int failed = 0;
    QStringList copyArgs{QStringLiteral("-l")};
    for (const QString& name : added)
        copyArgs << staging.path() + QLatin1Char('/') + name;
    copyArgs << folder;
    if (!timeChange("1,000 files added", QStringLiteral("cp"), copyArgs, list, files + kAddedFiles, named, grid, thumbs))
        ++failed;
    settle(1000);
    QStringList removeArgs{QStringLiteral("-f")};
    for (const QString& name : added)
        removeArgs << folder + name;
    if (!timeChange("1,000 files removed", QStringLiteral("rm"), removeArgs, list, files, named, grid, thumbs))
        ++failed;
    settle(1000);

    // ---- Everything selected in the name list (Ctrl+A of the list view; the window's own keys take
    // A as the zoom key) and a click; a Shift click to the end of the grid and a click ----
    const auto selectedCount = [&] { return QStringLiteral("%1 selected").arg(list.SelectedCount()); };
    o.FileListDisplay->ShowNames();
    settle(300);
    timeAction("select all in the name list", [&] { list.selectAll(); }, selectedCount);
    const auto nameAt = [&](int row) { return list.visualRect(list.model()->index(row, 0)).center(); };
    const int top = std::max(0, list.indexAt(QPoint(5, 5)).row());
    click(list.viewport(), nameAt(top), Qt::NoModifier, "a click on a name after all were selected", selectedCount);
    o.FileListDisplay->ShowThumbnails();
    settle(500);
    const int first = std::max(0, thumbs.indexAt(QPoint(10, 10)));
    click(thumbs.viewport(), thumbs.cellRect(first).center(), Qt::NoModifier, "a click on a cell", selectedCount);
    thumbs.scrollToIndex(thumbs.count() - 1);
    settle(300);
    click(thumbs.viewport(), thumbs.cellRect(thumbs.count() - 1).center(), Qt::ShiftModifier,
          "a Shift click on the grid's last cell", selectedCount);
    thumbs.scrollToIndex(first);
    settle(300);
    click(thumbs.viewport(), thumbs.cellRect(first).center(), Qt::NoModifier, "a click on a cell after it",
          selectedCount);
    window.reset();
    return failed ? 1 : 0;
}
