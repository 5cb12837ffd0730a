/*
 * Sets up the skin-tone dialog with two stored sliders: red gain (0 to 100) and amount (1 to 50).
 * Their values fill a SkinToneSettings that goes to ApplySkinTone on each preview and on OK. The
 * defaults for both come from a default-constructed SkinToneSettings.
 */
#include "workshop/ui/FrmGlowbench_RXFSMH_Options.h"

#include "settings/VxRegistryControl.h"
#include "workshop/Glowbench_Recipes.h"
#include "workshop/ui/GlowbenchSliderBox.h"
#include "workshop/ui/GlowbenchWorkbench.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace kx::workshop {

namespace {
const QString kSection = QStringLiteral("Glowbench\\RXFS");
}

TFrmGlowbench_RXFSMH_Options::TFrmGlowbench_RXFSMH_Options(IGlowbenchWorkbench& workbench, QWidget* parent)
    : TFrmGlowbench_OptionsBase(workbench, QStringLiteral("人像肤色调整"), kSection, Opening::StoredPreview, parent)
{
    const SkinToneSettings defaults;
    TrackBar_RedG = AddStoredSlider(QStringLiteral("红色加强"), QStringLiteral("RedG"), defaults.redGain, 0, 100);
    // A stored amount of 0 is raised to 1, the slider's minimum.
    TrackBar_Amount = AddStoredSlider(QStringLiteral("调整幅度"), QStringLiteral("Amount"), defaults.amount, 1, 50);
    auto* rest = new QPushButton(QStringLiteral("复位"), this);
    rest->setObjectName(QStringLiteral("Button_Rest"));
    rest->setToolTip(QStringLiteral("将设置值恢复为系统缺省值"));
    Content()->addWidget(rest);
    connect(rest, &QPushButton::clicked, this, &TFrmGlowbench_OptionsBase::ResetToDefaults);
    SetHintText(QStringLiteral("使人像的肤色白里透红；调整幅度越大变化越明显。"));
}

void TFrmGlowbench_RXFSMH_Options::Adjust(QImage& picture)
{
    SkinToneSettings s;
    s.redGain = TrackBar_RedG->value();
    s.amount = TrackBar_Amount->value();
    ApplySkinTone(Workbench().ProcModule(), picture, s);
}

void TFrmGlowbench_RXFSMH_Options::ApplyDefaults()
{
    const SkinToneSettings d;
    TrackBar_RedG->setValue(d.redGain);
    TrackBar_Amount->setValue(d.amount);
    // The writes are explicit because ApplyDefaults runs under m_guard, which keeps the sliders'
    // handlers from storing these values.
    Workbench().Registry().WriteInteger(kSection, QStringLiteral("RedG"), d.redGain);
    Workbench().Registry().WriteInteger(kSection, QStringLiteral("Amount"), d.amount);
}

} // namespace kx::workshop
