/*
 * Builds the fill-light options dialog on the shared options base: three stored sliders, a
 * checkbox that turns the edge feather off, and a reset button. The checkbox writes its state to
 * the registry at every click and calls SettingChanged. Adjust first turns the strength and
 * feather into passes, opacity and feather through FillLightFromDialog, using the disable flag and
 * the workbench's reduction factor, then runs AddSomeLight with the threshold.
 */
#include "workshop/ui/FrmGlowbench_AddSomeLight_Options.h"

#include "settings/VxRegistryControl.h"
#include "workshop/Glowbench_ProcModule.h"
#include "workshop/ui/GlowbenchSliderBox.h"
#include "workshop/ui/GlowbenchWorkbench.h"

#include <QCheckBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace kx::workshop {

namespace {
const QString kSection = QStringLiteral("Glowbench\\ADDSL");
struct Default { const char* name; int value; };
// Registry defaults written by ApplyDefaults. They match the defaults given to AddStoredSlider and
// the values ApplyDefaults puts on the sliders, so these three places must change together.
constexpr Default kDefaults[] = {{"Threshold", 100}, {"Feather", 5}, {"Trans", 60}};
}

TFrmGlowbench_AddSomeLight_Options::TFrmGlowbench_AddSomeLight_Options(IGlowbenchWorkbench& workbench, QWidget* parent)
    : TFrmGlowbench_OptionsBase(workbench, QStringLiteral("补光板"), kSection, Opening::StoredPreview, parent)
{
    TrackBar_Threshold = AddStoredSlider(QStringLiteral("补光阈值:"), QStringLiteral("Threshold"), 100, 0, 255);
    TrackBar_Trans = AddStoredSlider(QStringLiteral("补光强度:"), QStringLiteral("Trans"), 60, 1, 400);
    TrackBar_Feather = AddStoredSlider(QStringLiteral("边缘过渡:"), QStringLiteral("Feather"), 5, 0, 100);
    CheckBox_DisFeather = new QCheckBox(QStringLiteral("禁止边缘过渡"), this);
    CheckBox_DisFeather->setObjectName(QStringLiteral("CheckBox_DisFeather"));
    CheckBox_DisFeather->setChecked(Workbench().Registry().ReadBool(kSection, QStringLiteral("DisFeather"), false));
    // The feather slider is disabled while feathering is off, both at opening and on each click
    // below.
    TrackBar_Feather->setEnabled(!CheckBox_DisFeather->isChecked());
    Content()->addWidget(CheckBox_DisFeather);
    connect(CheckBox_DisFeather, &QCheckBox::clicked, this, [this](bool on) {
        Workbench().Registry().WriteBool(kSection, QStringLiteral("DisFeather"), on);
        TrackBar_Feather->setEnabled(!on);
        SettingChanged();
    });
    auto* rest = new QPushButton(QStringLiteral("复位"), this);
    rest->setObjectName(QStringLiteral("Button_Rest"));
    rest->setToolTip(QStringLiteral("将设置值恢复为系统缺省值"));
    Content()->addWidget(rest);
    connect(rest, &QPushButton::clicked, this, &TFrmGlowbench_OptionsBase::ResetToDefaults);
    SetHintText(QStringLiteral("阈值以下的暗部被提亮；强度越大补光越多，边缘过渡使亮暗交界柔和。"));
}

void TFrmGlowbench_AddSomeLight_Options::Adjust(QImage& picture)
{
    const auto args = TGlowbench_ProcModule::FillLightFromDialog(TrackBar_Trans->value(), TrackBar_Feather->value(),
                                                                 CheckBox_DisFeather->isChecked(),
                                                                 Workbench().ReductionFactor());
    // Only strength and feather pass through FillLightFromDialog and the reduction factor; the
    // threshold goes straight to AddSomeLight.
    Workbench().ProcModule().AddSomeLight(picture, TrackBar_Threshold->value(), args.passes, args.opacity, args.feather);
}

void TFrmGlowbench_AddSomeLight_Options::ApplyDefaults()
{
    TrackBar_Threshold->setValue(100);
    TrackBar_Feather->setValue(5);
    TrackBar_Trans->setValue(60);
    for (const auto& d : kDefaults)
        Workbench().Registry().WriteInteger(kSection, QString::fromLatin1(d.name), d.value);
    // setChecked does not emit clicked, so the feather slider is enabled and the stored flag is
    // written by hand here.
    CheckBox_DisFeather->setChecked(false);
    TrackBar_Feather->setEnabled(true);
    Workbench().Registry().WriteBool(kSection, QStringLiteral("DisFeather"), false);
}

} // namespace kx::workshop
