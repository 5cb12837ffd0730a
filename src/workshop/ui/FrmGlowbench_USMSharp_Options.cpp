/*
 * Unsharp-mask sharpening dialog with its own picture view. On first show it converts the working
 * bitmap into Lab planes through the process module. Each Adjust blurs a copy of the lightness
 * plane by the radius slider, then hands the planes and the threshold and amount sliders to
 * UnsharpLab. The zoom mode (actual size or fit) is kept in the registry and is switched by a
 * double click or the view's context menu. Every preview shows the working bitmap again at the
 * current zoom.
 */
#include "workshop/ui/FrmGlowbench_USMSharp_Options.h"

#include "settings/VxRegistryControl.h"
#include "imaging/ImageView.h"
#include "workshop/Glowbench_LabPlanes.h"
#include "workshop/Glowbench_ProcModule.h"
#include "workshop/GlowbenchZoom.h"
#include "workshop/ui/GlowbenchSliderBox.h"
#include "workshop/ui/GlowbenchWorkbench.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kx::workshop {

namespace {
const QString kSection = QStringLiteral("Glowbench\\USMS");
const QString kZoomMode = QStringLiteral("ZoomMode");
constexpr int kAmount = 100, kRadius = 20, kThreshold = 2;
// Divides the radius slider value into the blur sigma: the default 20 gives 2.0, the maximum 40
// gives 4.0.
constexpr double kRadiusToSigma = 10.0;   // the radius box counts tenths
}

TFrmGlowbench_USMSharp_Options::TFrmGlowbench_USMSharp_Options(IGlowbenchWorkbench& workbench, TGlowbench_LabPlanes& planes,
                                                               QWidget* parent)
    : TFrmGlowbench_OptionsBase(workbench, QStringLiteral("超级锐化"), kSection, Opening::OwnView, parent), m_planes(planes)
{
    ImageView_Picture = new kx::imaging::ImageView(this);
    ImageView_Picture->setObjectName(QStringLiteral("ImageView_Picture"));
    ImageView_Picture->setMinimumSize(480, 360);
    // The filter on the viewport is what lets eventFilter catch double clicks and context menus on
    // the picture.
    ImageView_Picture->viewport()->installEventFilter(this);
    Content()->addWidget(ImageView_Picture, 1);
    TrackBar_Amount = AddStoredSlider(QStringLiteral("锐化程度(%):"), QStringLiteral("Amount2"), kAmount, 1, 500);
    Content()->addWidget(new QLabel(QStringLiteral("(建议只调整此参数)"), this));
    TrackBar_Radius = AddStoredSlider(QStringLiteral("锐化半径:"), QStringLiteral("Radius2"), kRadius, 1, 40, 1);
    TrackBar_Threshold = AddStoredSlider(QStringLiteral("锐化阈值:"), QStringLiteral("Threshold"), kThreshold, 0, 255);
    auto* rest = new QPushButton(QStringLiteral("复位"), this);
    rest->setObjectName(QStringLiteral("Button_Rest"));
    rest->setToolTip(QStringLiteral("将设置值恢复为系统缺省值"));
    Content()->addWidget(rest);
    // Connected to the base class's ResetToDefaults slot.
    connect(rest, &QPushButton::clicked, this, &TFrmGlowbench_OptionsBase::ResetToDefaults);
    SetHintText(QStringLiteral("只锐化亮度而不改变颜色；阈值以下的细小差异不被加强，以免放大噪点。"));
    // The clamp turns any stored value into a valid ZoomMode: 7 becomes 1 (FitWindow), -3 becomes
    // 0 (ActualSize).
    m_zoomMode = std::clamp(Workbench().Registry().ReadInteger(kSection, kZoomMode, ActualSize), 0, 1);
    // The view is refreshed after each preview, so it shows the adjusted working bitmap.
    connect(this, &TFrmGlowbench_OptionsBase::previewed, this, &TFrmGlowbench_USMSharp_Options::ShowPicture);
}

void TFrmGlowbench_USMSharp_Options::showEvent(QShowEvent* event)
{
    // The planes are made once: every preview starts again from the original lightness.
    if (!m_converted) {
        // m_converted is true only when RgbToLab reports Done. After a failure Adjust leaves every
        // preview unchanged, and the next show tries again. The radius is reset so the first
        // Adjust builds the blurred plane from these fresh planes.
        m_converted = Workbench().ProcModule().RgbToLab(Workbench().WorkingBitmap(), m_planes) == TGlowbench_ProcModule::Done;
        m_blurredRadius = 0;
    }
    TFrmGlowbench_OptionsBase::showEvent(event);
    // Runs after the base showEvent so the fit percentage uses the viewport's shown size.
    ShowPicture();
}

void TFrmGlowbench_USMSharp_Options::SetZoomMode(int mode)
{
    // Any value other than FitWindow counts as ActualSize. The choice is stored at once.
    m_zoomMode = mode == FitWindow ? FitWindow : ActualSize;
    Workbench().Registry().WriteInteger(kSection, kZoomMode, m_zoomMode);
    ShowPicture();
}

void TFrmGlowbench_USMSharp_Options::ShowPicture()
{
    const QImage& picture = Workbench().WorkingBitmap();
    ImageView_Picture->setBitmap(picture);
    // Fit mode derives the percentage from the current viewport and picture sizes; actual size is
    // always 100.
    ImageView_Picture->setZoom(m_zoomMode == FitWindow
                                   ? GlowbenchFitPercent(ImageView_Picture->viewport()->size(), picture.size(), false)
                                   : 100);
}

void TFrmGlowbench_USMSharp_Options::Adjust(QImage& picture)
{
    // Without planes there is nothing to sharpen, so the picture passes through untouched.
    if (!m_converted)
        return;
    auto& module = Workbench().ProcModule();
    // The blurred plane only depends on the radius; it is made again when the radius changed.
    if (m_blurredRadius != TrackBar_Radius->value()) {
        // Multiplied in size_t so the pixel count of a large picture cannot overflow int.
        const size_t n = size_t(m_planes.width()) * size_t(m_planes.height());
        // The blur works in place on the plane it is given, so L is copied first and stays the
        // original lightness.
        std::copy(m_planes.L(), m_planes.L() + n, m_planes.Blurred());
        module.BlurPlane(m_planes.Blurred(), m_planes.width(), TrackBar_Radius->value() / kRadiusToSigma, m_planes.height());
        // Remembering the radius lets changes of only amount or threshold reuse the existing
        // blurred plane.
        m_blurredRadius = TrackBar_Radius->value();
    }
    module.UnsharpLab(picture, m_planes, TrackBar_Threshold->value(), TrackBar_Amount->value(), m_planes.Blurred());
}

void TFrmGlowbench_USMSharp_Options::ApplyDefaults()
{
    auto& reg = Workbench().Registry();
    TrackBar_Amount->setValue(kAmount);
    TrackBar_Radius->setValue(kRadius);
    TrackBar_Threshold->setValue(kThreshold);
    // The same keys that AddStoredSlider was given, so the defaults are also what the next opening
    // loads.
    reg.WriteInteger(kSection, QStringLiteral("Amount2"), kAmount);
    reg.WriteInteger(kSection, QStringLiteral("Radius2"), kRadius);
    reg.WriteInteger(kSection, QStringLiteral("Threshold"), kThreshold);
}

void TFrmGlowbench_USMSharp_Options::keyPressEvent(QKeyEvent* event)
{
    // Escape closes the dialog as a rejection before the base class sees the key.
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    TFrmGlowbench_OptionsBase::keyPressEvent(event);
}

bool TFrmGlowbench_USMSharp_Options::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ImageView_Picture->viewport()) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            // A double click toggles between the two zoom modes and consumes the event.
            SetZoomMode(m_zoomMode == FitWindow ? ActualSize : FitWindow);
            return true;
        }
        if (event->type() == QEvent::ContextMenu) {
            QMenu menu(this);
            menu.addAction(QStringLiteral("实际大小"), this, [this] { SetZoomMode(ActualSize); });
            menu.addAction(QStringLiteral("适合窗口"), this, [this] { SetZoomMode(FitWindow); });
            // exec blocks until an item is chosen or the menu is dismissed; the event is consumed
            // either way.
            menu.exec(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
    }
    return TFrmGlowbench_OptionsBase::eventFilter(watched, event);
}

} // namespace kx::workshop
