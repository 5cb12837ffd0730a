// How long a batch run holds the window's thread, run offscreen through the real windows:
//  1. "调整图片大小" over RESIZE_COUNT pictures (default 200) of 1600 x 1200, to half size;
//  2. the print export of EXPORT_COUNT pictures (default 100) of 2000 x 1500 at the default size.
// Between the click on 开始处理 and the run's results in the list, a 1 ms timer on the window's
// thread notes every gap between two of its ticks: the longest gap is the longest time the
// window could not paint, move or take a click. The same probe on an idle window first shows what
// the machine's load alone costs (on a busy machine a thread waits for a core now and then). The window's own dialogs (the process dialog, the
// auto-crop question, the summary) are answered at once by the same thread.
// Usage: bench_window_run [RESIZE_COUNT] [EXPORT_COUNT]
// With KX_BENCH_TRACE=MS every event the window's thread takes MS or longer to serve is printed
// (receiver, event type, nesting depth, time): the trace that shows what holds the thread.
#include "settings/VxRegistryControl.h"
#include "common/ui/BatchFileListPanel.h"
#include "common/ui/BatchToolServices.h"
#include "common/ui/KLX_DataModule.h"
#include "exif/ExifInfo.h"
#include "export/ExportPicAndVideoBase.h"
#include "export/ExportPicSizeDefine.h"
#include "export/ui/FrmExportPic.h"
#include "export/ui/FrmExportPicAndVideo_ProcessDialog.h"
#include "export/ui/FrmExportPicAndVideo_TextEffectSet.h"
#include "export/ui/FrmExportPic_PreProcess.h"
#include "imagetools/ui/FrmResizeImage.h"
#include "imagetools/ui/FrmResizeImage_Process.h"
#include "imagetools/ui/OutputFolderPart.h"
#include "platform/MemoryRegistryBackend.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace kx::exporter;
using namespace kx::exporter::ui;

namespace {

QStringList writePictures(const QString& folder, const QString& prefix, int count, QSize size)
{
    QStringList out;
    QImage image(size, QImage::Format_RGB888);
    for (int i = 0; i < count; ++i) {
        QPainter p(&image);
        p.fillRect(image.rect(), QColor::fromHsv((i * 37) % 360, 160, 200));
        p.setPen(Qt::black);
        p.drawEllipse(image.rect().adjusted(size.width() / 10, size.height() / 10, -size.width() / 10, -size.height() / 10));
        p.end();
        const QString path = QStringLiteral("%1/%2%3.jpg").arg(folder, prefix).arg(i, 3, 10, QLatin1Char('0'));
        image.save(path, "JPEG", 90);
        out << path;
    }
    return out;
}

// This thread's time on a core and its time waiting for one (the kernel's schedstat), in ms.
struct ThreadTimes {
    double onCpu = 0;
    double waitingForCpu = 0;
};

ThreadTimes threadTimes()
{
    ThreadTimes t;
    QFile f(QStringLiteral("/proc/thread-self/schedstat"));
    if (f.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> parts = f.readAll().simplified().split(' ');
        if (parts.size() >= 2) {
            t.onCpu = parts[0].toDouble() / 1e6;
            t.waitingForCpu = parts[1].toDouble() / 1e6;
        }
    }
    return t;
}

// Times each event served on the window's thread; those at or over the threshold are printed
// once served, innermost first, with their nesting depth (a modal dialog's loop nests).
class TracingApplication : public QApplication {
public:
    TracingApplication(int& argc, char** argv) : QApplication(argc, argv)
    {
        m_thresholdMs = qEnvironmentVariableIntValue("KX_BENCH_TRACE");
        m_clock.start();
    }
    bool notify(QObject* receiver, QEvent* event) override
    {
        if (m_thresholdMs <= 0 || QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        const QEvent::Type type = event->type();
        const QByteArray what = QByteArray(receiver->metaObject()->className()) + ' ' + receiver->objectName().toUtf8();
        const qint64 start = m_clock.nsecsElapsed();
        const ThreadTimes before = threadTimes();
        ++m_depth;
        const bool result = QApplication::notify(receiver, event);
        --m_depth;
        const double ms = (m_clock.nsecsElapsed() - start) / 1e6;
        if (ms >= m_thresholdMs) {
            const ThreadTimes after = threadTimes();
            std::printf("  trace: %7.1f ms (%.1f on a core, %.1f waiting for one) at %8.1f ms depth %d: %s, event %d\n",
                        ms, after.onCpu - before.onCpu, after.waitingForCpu - before.waitingForCpu, start / 1e6, m_depth,
                        what.constData(), int(type));
        }
        return result;
    }

private:
    int m_thresholdMs = 0;
    int m_depth = 0;
    QElapsedTimer m_clock;
};

// Notes the longest gap between two ticks of a 1 ms timer on this thread, and of that gap how
// long the thread ran and how long it waited for a core (the rest it was blocked or asleep).
class BlockProbe {
public:
    BlockProbe()
    {
        m_timer.setInterval(1);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const double now = m_clock.nsecsElapsed() / 1e6;
            const ThreadTimes times = threadTimes();
            const double waited = times.waitingForCpu - m_lastTimes.waitingForCpu;
            if (now - m_last > m_longest) {
                m_longest = now - m_last;
                m_longestEnd = now;
                m_longestOnCpu = times.onCpu - m_lastTimes.onCpu;
                m_longestWaiting = waited;
            }
            // What the thread itself held: the gap less its time waiting for a core.
            m_longestHeld = std::max(m_longestHeld, now - m_last - waited);
            m_waitedTotal += waited;
            ++m_ticks;
            m_over16 += now - m_last > 16 ? 1 : 0;
            m_last = now;
            m_lastTimes = times;
        });
    }
    void Start()
    {
        m_clock.start();
        m_last = 0;
        m_longest = 0;
        m_longestEnd = 0;
        m_over16 = 0;
        m_longestHeld = 0;
        m_waitedTotal = 0;
        m_ticks = 0;
        m_lastTimes = threadTimes();
        m_timer.start();
    }
    double Stop()
    {
        m_timer.stop();
        const double now = m_clock.nsecsElapsed() / 1e6;
        if (now - m_last > m_longest) {
            m_longest = now - m_last;
            m_longestEnd = now;
        }
        return m_longest;
    }
    // When the longest gap ended, from the start; how many gaps were longer than a frame (16 ms).
    double LongestEnd() const { return m_longestEnd; }
    int Over16() const { return m_over16; }
    double LongestOnCpu() const { return m_longestOnCpu; }
    // The longest gap less the part of it spent waiting for a core: what the window's own work
    // (or a lock) held the thread.
    double LongestHeld() const { return m_longestHeld; }
    // The mean wait for a core at each wake-up.
    double MeanWakeWait() const { return m_ticks ? m_waitedTotal / m_ticks : 0; }
    double LongestWaitingForCpu() const { return m_longestWaiting; }

private:
    ThreadTimes m_lastTimes;
    double m_longestOnCpu = 0;
    double m_longestWaiting = 0;
    double m_longestHeld = 0;
    double m_waitedTotal = 0;
    int m_ticks = 0;
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_last = 0;
    double m_longest = 0;
    double m_longestEnd = 0;
    int m_over16 = 0;
};

// Answers the modal windows of a run as they show; `onDialog` gets any other dialog.
class Answerer {
public:
    explicit Answerer(std::function<bool(QDialog*)> onDialog) : m_onDialog(std::move(onDialog))
    {
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || !w->isVisible() || w == m_handled)
                return;
            m_handled = w;
            QTimer::singleShot(0, w, [this, w] {
                if (auto* box = qobject_cast<QMessageBox*>(w)) {
                    if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                        yes->click();
                    else
                        box->accept();
                } else if (auto* d = qobject_cast<QDialog*>(w)) {
                    if (!m_onDialog(d))
                        d->reject();
                }
                m_handled = nullptr;
            });
        });
        m_timer.start();
    }

private:
    std::function<bool(QDialog*)> m_onDialog;
    QWidget* m_handled = nullptr;
    QTimer m_timer;
};

void waitUntil(const std::function<bool()>& condition)
{
    QEventLoop loop;
    QTimer check;
    check.setInterval(5);
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (condition())
            loop.quit();
    });
    check.start();
    loop.exec();
}

bool allResultsIn(kx::common::TBatchFileList& list)
{
    for (int i = 0; i < list.Count(); ++i)
        if (list.Status(i).isEmpty())
            return false;
    return true;
}

struct Figures {
    double runMs;
    double longestBlockMs;
    double longestEndMs;
    double longestOnCpuMs;
    double longestWaitingMs;
    double longestHeldMs;
    double meanWakeWaitMs;
    int over16;
    int done;
};

Figures resizeRun(kx::common::TBatchToolServices& services, const QStringList& files, const QString& out)
{
    kx::imagetools::TFrmResizeImage window(services);
    window.resize(1100, 700);
    window.show();
    window.List().AddRows(files, false);
    Answerer answerer([out](QDialog* d) {
        auto* process = qobject_cast<kx::imagetools::TFrmResizeImage_Process*>(d);
        if (!process)
            return false;
        process->OutputPart()->UseNewPath()->setChecked(true);
        process->OutputPart()->SetFolderText(out);
        process->Button_OKClick();
        return true;
    });
    BlockProbe probe;
    QElapsedTimer run;
    run.start();
    probe.Start();
    if (qEnvironmentVariableIsSet("KX_BENCH_TRACE"))
        std::printf("  trace: resize run starts\n");
    window.findChild<QPushButton*>(QStringLiteral("Button_StartOperate"))->click();
    waitUntil([&] { return allResultsIn(window.List()) && !QApplication::activeModalWidget(); });
    const double longest = probe.Stop();
    int done = 0;
    for (int i = 0; i < window.List().Count(); ++i)
        done += window.List().Status(i) == QLatin1String("v") ? 1 : 0;
    return {run.nsecsElapsed() / 1e6, longest, probe.LongestEnd(), probe.LongestOnCpu(), probe.LongestWaitingForCpu(),
            probe.LongestHeld(), probe.MeanWakeWait(), probe.Over16(), done};
}

Figures printRun(kx::common::TBatchToolServices& services, kx::settings::TVxRegistryControl& store, const QStringList& files,
                 const QString& out)
{
    CExportPicSizeDefine sizes(store);
    CExportPicAndVideoBase stamping(store, ExportMode::Print);
    stamping.ParseDateFormat(CExportPicAndVideoBase::kDefaultPrintDateFormat);
    TFrmExportPicAndVideo_TextEffectSet effects(ExportMode::Print);
    TFrmExportPic_PreProcess pre(sizes, stamping, effects, store);
    TExportPicDefaultSet defaults;
    sizes.ComputePixels(defaults.ExportDPI);
    defaults.GapPx = TenthMmToPixels(defaults.BlankBP, defaults.ExportDPI);
    TFrmExportPic window(services, sizes, stamping, pre, effects, defaults);
    pre.ConfigureForWindow(false);
    window.resize(1280, 900);
    window.show();
    window.findChild<QCheckBox*>(QStringLiteral("CheckBox_NoSizeWarning"))->setChecked(true);
    window.AddFiles(files);
    waitUntil([&] { return window.CurrentLoaded(); });

    Answerer answerer([out](QDialog* d) {
        auto* process = qobject_cast<TFrmExportPicAndVideo_ProcessDialog*>(d);
        if (!process)
            return false;
        process->ComboBox_NewFileExt->setCurrentIndex(0);
        process->CheckBox_UseNewPath->setChecked(true);
        process->ComboBox_NewFileSavePath->setEditText(out);
        process->Button_OKClick();
        return true;
    });
    bool finished = false;
    QObject::connect(&window, &TFrmExportPic::runFinished, [&] { finished = true; });
    BlockProbe probe;
    QElapsedTimer run;
    run.start();
    probe.Start();
    if (qEnvironmentVariableIsSet("KX_BENCH_TRACE"))
        std::printf("  trace: print run starts\n");
    window.findChild<QPushButton*>(QStringLiteral("Button_StartOperate"))->click();
    waitUntil([&] { return finished && !QApplication::activeModalWidget(); });
    const double longest = probe.Stop();
    int done = 0;
    for (int i = 0; i < window.List().Count(); ++i)
        done += window.List().Status(i) == QLatin1String("v") ? 1 : 0;
    return {run.nsecsElapsed() / 1e6, longest, probe.LongestEnd(), probe.LongestOnCpu(), probe.LongestWaitingForCpu(),
            probe.LongestHeld(), probe.MeanWakeWait(), probe.Over16(), done};
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TracingApplication app(argc, argv);
    const int resizeCount = argc > 1 ? std::max(1, atoi(argv[1])) : 200;
    const int exportCount = argc > 2 ? std::max(1, atoi(argv[2])) : 100;
    QTemporaryDir temp;
    const QString root = temp.path();
    QDir().mkpath(root + QStringLiteral("/resize-out"));
    QDir().mkpath(root + QStringLiteral("/print-out"));
    const QStringList resizeFiles = writePictures(root, QStringLiteral("r"), resizeCount, QSize(1600, 1200));
    const QStringList printFiles = writePictures(root, QStringLiteral("p"), exportCount, QSize(2000, 1500));

    auto store = std::make_unique<kx::settings::TVxRegistryControl>(std::make_unique<kx::platform::MemoryRegistryBackend>());
    kx::exif::CExifInfo engine;
    kx::common::TKLX_DataModule dataModule;
    kx::common::TBatchToolServices services{*store, engine, dataModule, nullptr, nullptr, QString()};
    store->WriteBool(QStringLiteral("ResizeImage"), QStringLiteral("Preview"), false);

    // The same probe with nothing to do: what the machine's own load costs the thread.
    {
        BlockProbe idle;
        idle.Start();
        QEventLoop wait;
        QTimer::singleShot(3000, &wait, &QEventLoop::quit);
        wait.exec();
        const double longest = idle.Stop();
        std::printf("idle, 3000 ms: window's thread: longest block %.1f ms, %d blocks over 16 ms; longest held by the "
                    "thread itself %.1f ms, mean wait for a core at a wake-up %.2f ms\n",
                    longest, idle.Over16(), idle.LongestHeld(), idle.MeanWakeWait());
    }
    const Figures resize = resizeRun(services, resizeFiles, root + QStringLiteral("/resize-out"));
    std::printf("batch resize, %d pictures 1600x1200: run %.0f ms, %d done; window's thread: longest block %.1f ms "
                "(ending at %.0f ms; %.1f ms on a core, %.1f ms waiting for one), %d blocks over 16 ms; longest held by "
                "the thread itself %.1f ms, mean wait for a core at a wake-up %.2f ms\n",
                resizeCount, resize.runMs, resize.done, resize.longestBlockMs, resize.longestEndMs, resize.longestOnCpuMs,
                resize.longestWaitingMs, resize.over16, resize.longestHeldMs, resize.meanWakeWaitMs);
    const Figures print = printRun(services, *store, printFiles, root + QStringLiteral("/print-out"));
    std::printf("print export, %d pictures 2000x1500: run %.0f ms, %d done; window's thread: longest block %.1f ms "
                "(ending at %.0f ms; %.1f ms on a core, %.1f ms waiting for one), %d blocks over 16 ms; longest held by "
                "the thread itself %.1f ms, mean wait for a core at a wake-up %.2f ms\n",
                exportCount, print.runMs, print.done, print.longestBlockMs, print.longestEndMs, print.longestOnCpuMs,
                print.longestWaitingMs, print.over16, print.longestHeldMs, print.meanWakeWaitMs);
    return 0;
}
