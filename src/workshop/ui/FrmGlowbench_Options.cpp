/*
 * Builds the hidden left-edge options panel that holds the JPEG save quality scroll bar. Every
 * move of the bar writes "JPEGQ" under "Glowbench" and refreshes the label. The panel's size is
 * read from its own section and clamped to the screen. It is written back on destruction only when
 * the user resized the panel. ShowAt places the panel beside the mouse and shows it.
 */
#include "workshop/ui/FrmGlowbench_Options.h"

#include "settings/VxRegistryControl.h"
#include "workshop/ui/GlowbenchEdgeResizer.h"

#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

namespace kx::workshop {

namespace {
const QString kSection = QStringLiteral("Glowbench\\Options");
constexpr int kMinWidth = 80, kMinHeight = 100;
constexpr int kDefaultWidth = 180, kDefaultHeight = 120;
constexpr int kAboveMouse = 30;
}

TFrmGlowbench_Options::TFrmGlowbench_Options(kx::settings::TVxRegistryControl& registry, QWidget* parent)
    : QWidget(parent), m_registry(registry)
{
    setObjectName(QStringLiteral("TFrmGlowbench_Options"));
    setAutoFillBackground(true);
    setWindowTitle(QStringLiteral("选项"));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("选项"), this);
    layout->addWidget(title);
    Label_JPEGQ = new QLabel(this);
    layout->addWidget(Label_JPEGQ);
    ScrollBar_JPEGQ = new QScrollBar(Qt::Horizontal, this);
    ScrollBar_JPEGQ->setRange(1, 100);
    // A stored value outside 1 to 100 is clamped into the bar's range before it is shown; with
    // nothing stored, 95 is used.
    ScrollBar_JPEGQ->setValue(std::clamp(registry.ReadInteger(QStringLiteral("Glowbench"), QStringLiteral("JPEGQ"), 95), 1, 100));
    layout->addWidget(ScrollBar_JPEGQ);
    layout->addStretch();
    auto show = [this](int v) { Label_JPEGQ->setText(QStringLiteral("JPEG 保存质量: %1").arg(v)); };
    show(ScrollBar_JPEGQ->value());
    connect(ScrollBar_JPEGQ, &QScrollBar::valueChanged, this, [this, show](int v) {
        m_registry.WriteInteger(QStringLiteral("Glowbench"), QStringLiteral("JPEGQ"), v);
        show(v);
    });
    // Without a parent or screen, a 1024×768 area is assumed. Width is capped at a third of the
    // screen, so 1920 wide allows at most 640, but never below the 80 minimum. Height is capped at
    // the screen height.
    const QRect screen = parent && parent->screen() ? parent->screen()->geometry() : QRect(0, 0, 1024, 768);
    m_readSize = QSize(std::clamp(registry.ReadInteger(kSection, QStringLiteral("WindowWidth"), kDefaultWidth), kMinWidth,
                                  std::max(kMinWidth, screen.width() / 3)),
                       std::clamp(registry.ReadInteger(kSection, QStringLiteral("WindowHeight"), kDefaultHeight), kMinHeight,
                                  std::max(kMinHeight, screen.height())));
    resize(m_readSize);
    new TGlowbench_EdgeResizer(this, Qt::RightEdge | Qt::BottomEdge, QSize(kMinWidth, kMinHeight),
                               QSize(std::max(kMinWidth, screen.width() / 3), std::max(kMinHeight, screen.height())));
    hide();
}

TFrmGlowbench_Options::~TFrmGlowbench_Options()
{
    // Comparing with the size as read skips the write when the user never resized the panel.
    if (size() == m_readSize)
        return;
    m_registry.WriteInteger(kSection, QStringLiteral("WindowWidth"), width());
    m_registry.WriteInteger(kSection, QStringLiteral("WindowHeight"), height());
}

void TFrmGlowbench_Options::ShowAt(int mouseY)
{
    // With mouseY 20 the top would be −10, so it is held at 0.
    move(0, std::max(0, mouseY - kAboveMouse));
    show();
    raise();
}

} // namespace kx::workshop
