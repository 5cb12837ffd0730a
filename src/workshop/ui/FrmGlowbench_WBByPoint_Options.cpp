/*
 * White balance by a sampled point, shown in the dialog's own view with a cross cursor. Moving the
 * mouse over the picture shows the colour under it in a swatch. A left click takes the preview
 * back, sets the three sliders to the sampled RGB, stores them and previews again. A right click
 * only takes the preview back. Adjust passes the three slider values to WhiteBalanceByPoint. m_fit
 * remembers the last zoom choice, so every preview and every right click redraws at the same zoom.
 */
#include "workshop/ui/FrmGlowbench_WBByPoint_Options.h"

#include "settings/VxRegistryControl.h"
#include "imaging/ImageView.h"
#include "workshop/Glowbench_ProcModule.h"
#include "workshop/GlowbenchZoom.h"
#include "workshop/ui/GlowbenchSliderBox.h"
#include "workshop/ui/GlowbenchWorkbench.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace kx::workshop {

namespace {
const QString kSection = QStringLiteral("Glowbench\\WBP");
// Default for each channel slider, also used by ApplyDefaults.
constexpr int kNeutral = 255;
}

TFrmGlowbench_WBByPoint_Options::TFrmGlowbench_WBByPoint_Options(IGlowbenchWorkbench& workbench, QWidget* parent)
    : TFrmGlowbench_OptionsBase(workbench, QStringLiteral("白平衡单点取样调整"), kSection, Opening::OwnView, parent)
{
    ImageView_Picture = new kx::imaging::ImageView(this);
    ImageView_Picture->setObjectName(QStringLiteral("ImageView_Picture"));
    ImageView_Picture->setMinimumSize(480, 360);
    ImageView_Picture->viewport()->setCursor(Qt::CrossCursor);
    // Mouse tracking makes MouseMove reach the filter with no button held, which the hover swatch
    // needs.
    ImageView_Picture->viewport()->setMouseTracking(true);
    ImageView_Picture->viewport()->installEventFilter(this);
    Content()->addWidget(ImageView_Picture, 1);
    auto* zoom = new QHBoxLayout;
    Button_ActualSize = new QPushButton(QStringLiteral("实际大小"), this);
    Button_FitWindow = new QPushButton(QStringLiteral("适合窗口"), this);
    zoom->addWidget(Button_ActualSize);
    zoom->addWidget(Button_FitWindow);
    zoom->addStretch();
    auto* swatchRow = new QHBoxLayout;
    swatchRow->addWidget(new QLabel(QStringLiteral("选中颜色:"), this));
    Label_Swatch = new QLabel(this);
    Label_Swatch->setFixedSize(40, 20);
    Label_Swatch->setAutoFillBackground(true);
    swatchRow->addWidget(Label_Swatch);
    Label_SwatchText = new QLabel(this);
    Label_SwatchText->setObjectName(QStringLiteral("Label_SwatchText"));
    swatchRow->addWidget(Label_SwatchText);
    zoom->addLayout(swatchRow);
    Content()->addLayout(zoom);
    connect(Button_ActualSize, &QPushButton::clicked, this, [this] { ShowFit(false); });
    connect(Button_FitWindow, &QPushButton::clicked, this, [this] { ShowFit(true); });
    // The registry keys "Red", "Green" and "Blue" match the ones PickAt writes.
    TrackBar_Red = AddStoredSlider(QStringLiteral("红色分量:"), QStringLiteral("Red"), kNeutral, 0, 255);
    TrackBar_Green = AddStoredSlider(QStringLiteral("绿色分量:"), QStringLiteral("Green"), kNeutral, 0, 255);
    TrackBar_Blue = AddStoredSlider(QStringLiteral("蓝色分量:"), QStringLiteral("Blue"), kNeutral, 0, 255);
    SetHintText(QStringLiteral("在图片中本应是白色或灰色的地方点击鼠标左键取样；点击右键取消预览。"));
    // The swatch starts black, the same colour ColorAt gives outside the picture.
    ShowSwatch(QColor(0, 0, 0));
    // Previews keep the zoom last chosen instead of going back to fit.
    connect(this, &TFrmGlowbench_OptionsBase::previewed, this, [this] { ShowFit(m_fit); });
}

void TFrmGlowbench_WBByPoint_Options::showEvent(QShowEvent* event)
{
    TFrmGlowbench_OptionsBase::showEvent(event);
    // Fitting after the base showEvent uses the viewport's shown size. Each opening starts in fit
    // mode.
    ShowFit(true);
}

void TFrmGlowbench_WBByPoint_Options::ShowFit(bool fit)
{
    m_fit = fit;
    const QImage& picture = Workbench().WorkingBitmap();
    ImageView_Picture->setBitmap(picture);
    // Actual size is 100 %; fit takes its percentage from the viewport and picture sizes.
    ImageView_Picture->setZoom(fit ? GlowbenchFitPercent(ImageView_Picture->viewport()->size(), picture.size(), false) : 100);
}

QColor TFrmGlowbench_WBByPoint_Options::ColorAt(QPoint p) const
{
    const QImage& picture = Workbench().WorkingBitmap();
    // Positions off the picture, such as the margin around a small picture, read as black instead
    // of reaching pixelColor.
    if (!picture.rect().contains(p))
        return QColor(0, 0, 0);
    return picture.pixelColor(p);
}

void TFrmGlowbench_WBByPoint_Options::ShowSwatch(const QColor& c)
{
    QPalette pal = Label_Swatch->palette();
    pal.setColor(QPalette::Window, c);
    Label_Swatch->setPalette(pal);
    // Each component is padded to width 3, so (7, 12, 255) shows as "(  7, 12,255)".
    Label_SwatchText->setText(QStringLiteral("(%1,%2,%3)").arg(c.red(), 3).arg(c.green(), 3).arg(c.blue(), 3));
}

QString TFrmGlowbench_WBByPoint_Options::SwatchText() const { return Label_SwatchText->text(); }

void TFrmGlowbench_WBByPoint_Options::HoverAt(QPoint p) { ShowSwatch(ColorAt(p)); }

void TFrmGlowbench_WBByPoint_Options::PickAt(QPoint p)
{
    // The preview is taken back before the colour is read and the sliders change.
    RestorePreview();
    const QColor c = ColorAt(p);
    TrackBar_Red->setValue(c.red());
    TrackBar_Green->setValue(c.green());
    TrackBar_Blue->setValue(c.blue());
    auto& reg = Workbench().Registry();
    reg.WriteInteger(kSection, QStringLiteral("Red"), c.red());
    reg.WriteInteger(kSection, QStringLiteral("Green"), c.green());
    reg.WriteInteger(kSection, QStringLiteral("Blue"), c.blue());
    ShowSwatch(c);
    Preview();
}

void TFrmGlowbench_WBByPoint_Options::Adjust(QImage& picture)
{
    Workbench().ProcModule().WhiteBalanceByPoint(picture, TrackBar_Red->value(), TrackBar_Green->value(),
                                                 TrackBar_Blue->value());
}

void TFrmGlowbench_WBByPoint_Options::ApplyDefaults()
{
    for (auto* box : {TrackBar_Red, TrackBar_Green, TrackBar_Blue}) {
        box->setValue(kNeutral);
        // Each box's object name serves as its registry key.
        Workbench().Registry().WriteInteger(kSection, box->objectName(), kNeutral);
    }
}

bool TFrmGlowbench_WBByPoint_Options::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ImageView_Picture->viewport()) {
        if (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress) {
            auto* me = static_cast<QMouseEvent*>(event);
            // floor, unlike truncation toward zero, sends -0.5 to -1, so a point just left of or
            // above the picture falls outside it rather than onto row or column 0.
            const QPointF bp = ImageView_Picture->viewToBitmap(me->position());
            const QPoint p(int(std::floor(bp.x())), int(std::floor(bp.y())));
            if (event->type() == QEvent::MouseMove) {
                // Hover is not consumed, so the base filter still sees the move.
                HoverAt(p);
            } else if (me->button() == Qt::LeftButton) {
                PickAt(p);
                return true;
            } else if (me->button() == Qt::RightButton) {
                // The right click takes the preview back and redraws the view at the current zoom.
                RestorePreview();
                ShowFit(m_fit);
                return true;
            }
        }
    }
    return TFrmGlowbench_OptionsBase::eventFilter(watched, event);
}

} // namespace kx::workshop
