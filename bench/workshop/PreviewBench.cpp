// What the user waits for in the workshop: the preview of each adjustment dialog after a control
// change, on a 1920 x 1080 working copy (a full-HD screen's reduced copy), and the workshop's undo
// and redo. Goals: table adjustments 16 ms, unsharp mask and fill light 150 ms, undo/redo 16 ms.
// Besides the mean, each line reports the median, the 95th percentile and the fastest of single
// steps (p50_ms, p95_ms, best_ms, wall clock) and the CPU time of all threads per step (cpu_ms),
// which says more than the clock when other work shares the machine.
//
//   kx_workshop_preview_bench [--benchmark_filter=...] [--benchmark_min_time=2s]
#include "settings/VxRegistryControl.h"
#include "imaging/ImageCodecs.h"
#include "imaging/ImageView.h"
#include "platform/MemoryRegistryBackend.h"
#include "workshop/Glowbench_LabPlanes.h"
#include "workshop/Glowbench_ProcModule.h"
#include "workshop/ui/FrmGlowbench_AddSomeLight_Options.h"
#include "workshop/ui/FrmGlowbench_Brightness_Options.h"
#include "workshop/ui/FrmGlowbench_ChannelMixer_Options.h"
#include "workshop/ui/FrmGlowbench_ColorBalance_Options.h"
#include "workshop/ui/FrmGlowbench_FileList.h"
#include "workshop/ui/FrmGlowbench_HueSaturation_Options.h"
#include "workshop/ui/FrmGlowbench_Levels_Options.h"
#include "workshop/ui/FrmGlowbench_Main.h"
#include "workshop/ui/FrmGlowbench_USMSharp_Options.h"
#include "workshop/ui/GlowbenchLevelSlider.h"
#include "workshop/ui/GlowbenchSliderBox.h"
#include "workshop/ui/GlowbenchWorkbench.h"

#include <QApplication>
#include <QComboBox>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

using namespace kx::workshop;

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

QImage makePicture()
{
    QImage p(kWidth, kHeight, QImage::Format_BGR888);
    for (int y = 0; y < kHeight; ++y) {
        uint8_t* row = p.scanLine(y);
        for (int x = 0; x < kWidth; ++x) {
            row[3 * x] = uint8_t((x + y) * 255 / (kWidth + kHeight));
            row[3 * x + 1] = uint8_t(y * 255 / kHeight);
            row[3 * x + 2] = uint8_t((x * 7 + (y / 90) * 40) & 255);
        }
    }
    return p;
}

double processCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + ts.tv_nsec * 1e-6;
}

// Times every step on its own, so that the percentiles are those of single previews.
class StepTimes {
public:
    explicit StepTimes(benchmark::State& state) : m_state(state) {}
    StepTimes(const StepTimes&) = delete;
    StepTimes& operator=(const StepTimes&) = delete;
    ~StepTimes()
    {
        if (m_wall.empty())
            return;
        std::sort(m_wall.begin(), m_wall.end());
        const auto at = [&](double q) { return m_wall[static_cast<size_t>(q * static_cast<double>(m_wall.size() - 1) + 0.5)]; };
        m_state.counters["best_ms"] = m_wall.front();
        m_state.counters["p50_ms"] = at(0.5);
        m_state.counters["p95_ms"] = at(0.95);
        m_state.counters["cpu_ms"] = m_cpu / static_cast<double>(m_wall.size());
    }

    template <typename Fn>
    void step(Fn&& fn)
    {
        const double c0 = processCpuMs();
        const auto t0 = std::chrono::steady_clock::now();
        fn();
        m_wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        m_cpu += processCpuMs() - c0;
    }

private:
    benchmark::State& m_state;
    std::vector<double> m_wall;
    double m_cpu = 0;
};

// The workshop as a dialog sees it, holding the working copy and its undo step; painting is
// left out so that the figure is the dialog's own work.
class BenchWorkbench : public IGlowbenchWorkbench {
public:
    BenchWorkbench() : registry(std::make_unique<kx::platform::MemoryRegistryBackend>())
    {
        picture = makePicture();
        undo = picture;
    }
    QImage& WorkingBitmap() override { return picture; }
    QImage& RestoreFullAndRecordUndo() override { picture = undo; return picture; }
    void UndoPreview() override { picture = undo; }
    void RepaintView() override {}
    double ReductionFactor() const override { return 1.0; }
    QTimer* PreviewTimer() override { return nullptr; }
    TGlowbench_ProcModule& ProcModule() override { return module; }
    kx::settings::TVxRegistryControl& Registry() override { return registry; }

    kx::settings::TVxRegistryControl registry;
    TGlowbench_ProcModule module;
    QImage picture, undo;
};

// Each iteration moves a control by the user's path (the change handler runs the preview at once,
// there being no timer), alternating between two values so that every preview has work to do.
template <typename Dialog>
void previewAfterChange(benchmark::State& state, std::function<void(Dialog&, int)> change, int a, int b)
{
    BenchWorkbench wb;
    Dialog dialog(wb);
    dialog.SetAutoPreview(true);
    bool flip = false;
    StepTimes times(state);
    for (auto _ : state) {
        times.step([&] { change(dialog, flip ? a : b); });
        flip = !flip;
        benchmark::DoNotOptimize(wb.picture.constBits());
    }
}

void slider(TGlowbench_SliderBox* box, int v) { box->slider()->setValue(v); }

void BM_Preview_Levels(benchmark::State& s)
{
    previewAfterChange<TFrmGlowbench_Levels_Options>(s, [](auto& d, int v) { d.Slider_Input->dragTo(0, v); }, 20, 40);
}
void BM_Preview_BrightnessContrast(benchmark::State& s)
{
    previewAfterChange<TFrmGlowbench_Brightness_Options>(s, [](auto& d, int v) { slider(d.TrackBar_Bright, v); }, 20, 40);
}
void BM_Preview_ColorBalance(benchmark::State& s)
{
    previewAfterChange<TFrmGlowbench_ColorBalance_Options>(s, [](auto& d, int v) { slider(d.TrackBar_CR, v); }, 20, 40);
}
void BM_Preview_HueSaturation(benchmark::State& s)
{
    previewAfterChange<TFrmGlowbench_HueSaturation_Options>(s, [](auto& d, int v) { slider(d.TrackBar_Sat, v); }, 20, 40);
}
void BM_Preview_ChannelMixer(benchmark::State& s)
{
    previewAfterChange<TFrmGlowbench_ChannelMixer_Options>(s, [](auto& d, int v) { slider(d.TrackBar_Input[1], v); }, 20, 40);
}
void BM_Preview_FillLight(benchmark::State& s)
{
    previewAfterChange<TFrmGlowbench_AddSomeLight_Options>(s, [](auto& d, int v) { slider(d.TrackBar_Threshold, v); }, 90, 110);
}
// The amount changes (the blurred plane stays); the radius change that blurs again is the next one.
void BM_Preview_Unsharp_Amount(benchmark::State& s)
{
    BenchWorkbench wb;
    TGlowbench_LabPlanes planes;
    planes.Allocate(kWidth, kHeight);
    TFrmGlowbench_USMSharp_Options d(wb, planes);
    d.SetAutoPreview(true);
    d.show();   // the planes are made when the dialog shows
    d.Preview();
    bool flip = false;
    StepTimes times(s);
    for (auto _ : s) {
        times.step([&] { slider(d.TrackBar_Amount, flip ? 120 : 140); });
        flip = !flip;
    }
}
void BM_Preview_Unsharp_Radius(benchmark::State& s)
{
    BenchWorkbench wb;
    TGlowbench_LabPlanes planes;
    planes.Allocate(kWidth, kHeight);
    TFrmGlowbench_USMSharp_Options d(wb, planes);
    d.SetAutoPreview(true);
    d.show();
    bool flip = false;
    StepTimes times(s);
    for (auto _ : s) {
        times.step([&] { slider(d.TrackBar_Radius, flip ? 18 : 22); });
        flip = !flip;
    }
}

// Undo and redo in the real window, with its view and status bar.
void BM_UndoRedo(benchmark::State& s)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.jpg"));
    kx::imaging::encodeFile(path, makePicture());
    kx::settings::TVxRegistryControl registry(std::make_unique<kx::platform::MemoryRegistryBackend>());
    TFrmGlowbench_Main w(registry, nullptr);
    w.FileList().AddFiles({path});
    w.show();
    while (w.Busy())   // the picture loads on a worker
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    w.Rotate(kx::imaging::Turn::MirrorLeftRight);
    bool undo = true;
    StepTimes times(s);
    for (auto _ : s) {
        times.step([&] {
            if (undo)
                w.Undo();
            else
                w.Redo();
            QCoreApplication::processEvents();   // the repaint belongs to the step
        });
        undo = !undo;
    }
}

// Loading and saving a camera-size picture through the real window: the longest the window's
// thread goes without serving its events while the job runs on the worker (the picture shown when
// the load ends, its view and histogram, belong to that thread and count).
void BM_LoadSave_LongestGuiBlock(benchmark::State& s)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("camera.jpg"));
    kx::imaging::encodeFile(path, makePicture().scaled(6000, 4000));
    const QString other = dir.filePath(QStringLiteral("small.jpg"));
    kx::imaging::encodeFile(other, makePicture().scaled(320, 240));
    kx::settings::TVxRegistryControl registry(std::make_unique<kx::platform::MemoryRegistryBackend>());
    TFrmGlowbench_Main w(registry, nullptr);
    w.FileList().AddFiles({other, path});
    w.show();
    auto settle = [&] {
        while (w.Busy())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    };
    settle();
    double longestLoad = 0, longestSave = 0;
    auto watch = [&](double& longest, const std::function<void()>& start) {
        QTimer tick;
        tick.setInterval(1);
        auto last = std::chrono::steady_clock::now();
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const auto now = std::chrono::steady_clock::now();
            longest = std::max(longest, std::chrono::duration<double, std::milli>(now - last).count());
            last = now;
        });
        tick.start();
        start();
        last = std::chrono::steady_clock::now();
        settle();
        // What the end of the job brings to the window (the new picture painted) counts too.
        w.View().viewport()->repaint();
        QCoreApplication::processEvents();
        tick.stop();
    };
    for (auto _ : s) {
        watch(longestLoad, [&] { w.FileList().Select(1); });
        w.Rotate(kx::imaging::Turn::Half);
        w.View().viewport()->repaint();   // the turned picture's first paint belongs to the turn
        QCoreApplication::processEvents();
        watch(longestSave, [&] { w.SaveNumbered(); });
        w.FileList().Select(0);
        settle();
    }
    s.counters["longest_gui_block_load_ms"] = longestLoad;
    s.counters["longest_gui_block_save_ms"] = longestSave;
}

BENCHMARK(BM_Preview_Levels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Preview_BrightnessContrast)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Preview_ColorBalance)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Preview_HueSaturation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Preview_ChannelMixer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Preview_FillLight)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Preview_Unsharp_Amount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Preview_Unsharp_Radius)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoRedo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSave_LongestGuiBlock)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
