#pragma once
#include "workshop/Glowbench_HistogramBase.h"

#include <QWidget>

namespace kx::settings { class TVxRegistryControl; }

namespace kx::workshop {

// "曝光直方图": the sum histogram of the workshop's picture, on top of the workshop.
class TFrmGlowbench_HistogramView : public QWidget {
    Q_OBJECT
public:
    TFrmGlowbench_HistogramView(kx::settings::TVxRegistryControl& registry, QWidget* parent = nullptr);
    ~TFrmGlowbench_HistogramView() override;

    void Compute(const QImage& picture) { m_histogram.Compute(picture); update(); }
    void Clear() { m_histogram.Clear(); update(); }
    // Shows histograms made elsewhere (on a worker, with the picture).
    void SetHistogram(const TGlowbench_HistogramBase& histogram) { m_histogram = histogram; update(); }
    const TGlowbench_HistogramBase& Histogram() const { return m_histogram; }

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    kx::settings::TVxRegistryControl& m_registry;
    TGlowbench_HistogramBase m_histogram;
};

} // namespace kx::workshop
