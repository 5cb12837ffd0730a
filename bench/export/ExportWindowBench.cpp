// The print export window on a list of camera-size pictures, run offscreen:
//  1. opening the window with the list until the first preview is shown;
//  2. "下图" through the whole list: from the click until the next preview (picture reduced for
//     the view, its crop area, area check and stamps) is shown and painted, per picture.
// Usage: bench_export_window [FOLDER] [COUNT] [LOOK_MS]
// FOLDER holds JPEG pictures (a camera's folder); they are used in turn up to COUNT entries
// (default 100). Without a folder ("-"), 4000 x 3000 pictures are written to a temporary folder.
// LOOK_MS (default 0) is how long the window stays idle on each picture before the next click,
// as a user looks at it; 0 clicks through as fast as the previews come. Besides the wall-clock
// times, the process's CPU time per step is reported: it does not depend on what else the
// machine is doing.
#include "settings/VxRegistryControl.h"
#include "common/ui/BatchToolServices.h"
#include "common/ui/KLX_DataModule.h"
#include "exif/ExifInfo.h"
#include "export/ExportPicAndVideoBase.h"
#include "export/ExportPicSizeDefine.h"
#include "export/ui/FrmExportPic.h"
#include "export/ui/FrmExportPicAndVideo_TextEffectSet.h"
#include "export/ui/FrmExportPic_PreProcess.h"
#include "imaging/ImageView.h"
#include "platform/MemoryRegistryBackend.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QEventLoop>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <sys/resource.h>

using namespace kx::exporter;
using namespace kx::exporter::ui;

namespace {

QStringList picturesIn(const QString& folder)
{
    QStringList out;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("*.jpg"), QStringLiteral("*.jpeg")}, QDir::Files, QDir::Name)) {
        const QString path = dir.filePath(name);
        // Only whole camera pictures: the damaged samples of a test corpus say nothing about speed.
        QImageReader reader(path);
        if (!name.startsWith(QLatin1String("broken")) && reader.size().width() >= 1600)
            out << path;
    }
    return out;
}

QStringList writePictures(const QString& folder, int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i) {
        QImage image(4000, 3000, QImage::Format_RGB888);
        QPainter p(&image);
        p.fillRect(image.rect(), QColor::fromHsv((i * 37) % 360, 160, 200));
        p.setPen(Qt::black);
        p.drawEllipse(image.rect().adjusted(400, 300, -400, -300));
        p.end();
        const QString path = QStringLiteral("%1/p%2.jpg").arg(folder).arg(i, 3, 10, QLatin1Char('0'));
        image.save(path, "JPEG", 90);
        out << path;
    }
    return out;
}

// User and system time of the whole process so far.
double processCpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 2 ? std::max(1, atoi(argv[2])) : 100;
    const int lookMs = argc > 3 ? std::max(0, atoi(argv[3])) : 0;
    QTemporaryDir temp;
    const bool ownFolder = argc > 1 && QString::fromLocal8Bit(argv[1]) != QLatin1String("-");
    QStringList sources = ownFolder ? picturesIn(QString::fromLocal8Bit(argv[1])) : QStringList();
    if (sources.isEmpty())
        sources = writePictures(temp.path(), 8);
    // The same picture may come back in a long list; each entry is its own file, as a user's are.
    QStringList files;
    for (int i = 0; i < count; ++i) {
        const QString path = QStringLiteral("%1/e%2.jpg").arg(temp.path()).arg(i, 3, 10, QLatin1Char('0'));
        QFile::copy(sources[i % sources.size()], path);
        files << path;
    }

    auto store = std::make_unique<kx::settings::TVxRegistryControl>(std::make_unique<kx::platform::MemoryRegistryBackend>());
    kx::exif::CExifInfo engine;
    kx::common::TKLX_DataModule dataModule;
    kx::common::TBatchToolServices services{*store, engine, dataModule, nullptr, nullptr, QString()};
    CExportPicSizeDefine sizes(*store);
    CExportPicAndVideoBase stamping(*store, ExportMode::Print);
    stamping.ParseDateFormat(CExportPicAndVideoBase::kDefaultPrintDateFormat);
    TFrmExportPicAndVideo_TextEffectSet effects(ExportMode::Print);
    TFrmExportPic_PreProcess pre(sizes, stamping, effects, *store);
    TExportPicDefaultSet defaults;
    sizes.ComputePixels(defaults.ExportDPI);
    defaults.GapPx = TenthMmToPixels(defaults.BlankBP, defaults.ExportDPI);

    QElapsedTimer open;
    open.start();
    TFrmExportPic window(services, sizes, stamping, pre, effects, defaults);
    pre.ConfigureForWindow(false);
    window.resize(1280, 900);
    window.show();
    window.findChild<QCheckBox*>(QStringLiteral("CheckBox_NoSizeWarning"))->setChecked(true);
    window.AddFiles(files);
    while (!window.CurrentLoaded())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    settle();
    const double openMs = open.nsecsElapsed() / 1e6;

    std::vector<double> steps;
    const double cpuBefore = processCpuMs();
    for (int i = 0; i < count; ++i) {
        QElapsedTimer t;
        t.start();
        // The picture comes from a worker: the step ends when it is shown.
        const int next = (window.CurrentRow() + 1) % count;
        bool shown = false;
        const QMetaObject::Connection ready =
            QObject::connect(&window, &TFrmExportPic::previewReady, [&](int row) { shown = shown || row == next; });
        window.findChild<QPushButton*>(QStringLiteral("Button_NextPic"))->click();
        while (!shown)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QObject::disconnect(ready);
        window.View()->viewport()->repaint();
        steps.push_back(t.nsecsElapsed() / 1e6);
        settle();
        if (lookMs > 0) {
            QEventLoop idle;
            QTimer::singleShot(lookMs, &idle, &QEventLoop::quit);
            idle.exec();
        }
    }
    const double cpuPerStep = (processCpuMs() - cpuBefore) / count;
    std::vector<double> sorted = steps;
    std::sort(sorted.begin(), sorted.end());
    const auto at = [&](double q) { return sorted[std::min(sorted.size() - 1, size_t(q * double(sorted.size())))]; };
    std::printf("pictures: %d (%s), looking %d ms at each\n", count, ownFolder ? argv[1] : "4000x3000 written", lookMs);
    std::printf("open with first preview: %.1f ms\n", openMs);
    std::printf("next picture until shown: median %.1f ms, p95 %.1f ms, max %.1f ms\n", at(0.5), at(0.95), sorted.back());
    std::printf("CPU time of the process per step (all threads, looking included): %.1f ms\n", cpuPerStep);
    std::printf("over 100 ms: %d of %d\n", int(std::count_if(steps.begin(), steps.end(), [](double v) { return v > 100; })),
                int(steps.size()));
    return 0;
}
