#pragma once
#include <QWidget>

class QLabel;
class QScrollBar;
namespace kx::settings { class TVxRegistryControl; }

namespace kx::workshop {

// "选项": the panel at the left edge with the JPEG save quality.
class TFrmGlowbench_Options : public QWidget {
    Q_OBJECT
public:
    TFrmGlowbench_Options(kx::settings::TVxRegistryControl& registry, QWidget* parent = nullptr);
    ~TFrmGlowbench_Options() override;

    // Shows the panel at the left edge with its top 30 pixels above the mouse.
    void ShowAt(int mouseY);

    QScrollBar* ScrollBar_JPEGQ;
    QLabel* Label_JPEGQ;

protected:
    void leaveEvent(QEvent*) override { hide(); }

private:
    kx::settings::TVxRegistryControl& m_registry;
    QSize m_readSize;
};

} // namespace kx::workshop
