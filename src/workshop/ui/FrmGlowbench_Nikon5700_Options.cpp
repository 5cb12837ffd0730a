/*
 * Sets up the Nikon5700 correction dialog on the shared options base. It has one stored strength
 * slider (0 to 100, default 10) and a "复位" button wired to the base reset. Adjust passes the
 * slider value to ApplyCameraCorrection on whatever picture the base hands in, for previews and
 * for OK alike.
 */
#include "workshop/ui/FrmGlowbench_Nikon5700_Options.h"

#include "settings/VxRegistryControl.h"
#include "workshop/Glowbench_Recipes.h"
#include "workshop/ui/GlowbenchSliderBox.h"
#include "workshop/ui/GlowbenchWorkbench.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace kx::workshop {

namespace {
const QString kSection = QStringLiteral("Glowbench\\N5700");
constexpr int kDefaultAmount = 10;
}

TFrmGlowbench_Nikon5700_Options::TFrmGlowbench_Nikon5700_Options(IGlowbenchWorkbench& workbench, QWidget* parent)
    : TFrmGlowbench_OptionsBase(workbench, QStringLiteral("Nikon5700人像偏红修正"), kSection, Opening::StoredPreview, parent)
{
    TrackBar_Amout = AddStoredSlider(QStringLiteral("调整强度"), QStringLiteral("Amout"), kDefaultAmount, 0, 100);
    auto* rest = new QPushButton(QStringLiteral("复位"), this);
    rest->setObjectName(QStringLiteral("Button_Rest"));
    rest->setToolTip(QStringLiteral("将设置值恢复为系统缺省值"));
    Content()->addWidget(rest);
    connect(rest, &QPushButton::clicked, this, &TFrmGlowbench_OptionsBase::ResetToDefaults);
    SetHintText(QStringLiteral("修正该型号相机所拍人像偏红的问题。"));
}

void TFrmGlowbench_Nikon5700_Options::Adjust(QImage& picture)
{
    ApplyCameraCorrection(Workbench().ProcModule(), picture, TrackBar_Amout->value());
}

void TFrmGlowbench_Nikon5700_Options::ApplyDefaults()
{
    TrackBar_Amout->setValue(kDefaultAmount);
    // The base calls ApplyDefaults with m_guard set, so the slider's own change handler skips its
    // registry write; this line stores the default instead.
    Workbench().Registry().WriteInteger(kSection, QStringLiteral("Amout"), kDefaultAmount);
}

} // namespace kx::workshop
