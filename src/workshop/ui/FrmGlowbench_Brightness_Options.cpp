/*
 * Builds the brightness/contrast dialog: a channel box that chooses the whole picture or one of
 * red, green and blue, and two stored sliders running from -100 to 100. The channel is written to
 * the registry when the user picks an entry, and it is read back at opening. Adjust sends the
 * whole-picture case to BrightnessContrastAll and a single channel to BrightnessContrastChannel.
 */
#include "workshop/ui/FrmGlowbench_Brightness_Options.h"

#include "settings/VxRegistryControl.h"
#include "workshop/Glowbench_ProcModule.h"
#include "workshop/ui/GlowbenchSliderBox.h"
#include "workshop/ui/GlowbenchWorkbench.h"

#include <QComboBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace kx::workshop {

namespace {
const QString kSection = QStringLiteral("Glowbench\\Bright");
constexpr int kWholePicture = 0;   // channel box entry 0; 1..3 are red, green, blue
}

TFrmGlowbench_Brightness_Options::TFrmGlowbench_Brightness_Options(IGlowbenchWorkbench& workbench, QWidget* parent)
    : TFrmGlowbench_OptionsBase(workbench, QStringLiteral("亮度/对比度"), kSection, Opening::StoredPreview, parent)
{
    ComboBox_Channel = new QComboBox(this);
    ComboBox_Channel->setObjectName(QStringLiteral("ComboBox_Channel"));
    ComboBox_Channel->addItems({QStringLiteral("全图"), QStringLiteral("红色"), QStringLiteral("绿色"), QStringLiteral("蓝色")});
    // A stored channel outside 0..3 is clamped, so a stored 7 opens on blue and -2 opens on the
    // whole picture.
    ComboBox_Channel->setCurrentIndex(std::clamp(Workbench().Registry().ReadInteger(kSection, QStringLiteral("Ch"), 0), 0, 3));
    Content()->addWidget(ComboBox_Channel);
    // activated fires only on a choice by the user, not on the setCurrentIndex above, so opening
    // the dialog writes nothing.
    connect(ComboBox_Channel, &QComboBox::activated, this, [this](int index) {
        Workbench().Registry().WriteInteger(kSection, QStringLiteral("Ch"), index);
        SettingChanged();
    });
    TrackBar_Bright = AddStoredSlider(QStringLiteral("亮度:"), QStringLiteral("Bright"), 0, -100, 100);
    TrackBar_Cont = AddStoredSlider(QStringLiteral("对比度:"), QStringLiteral("Cont"), 0, -100, 100);
    auto* rest = new QPushButton(QStringLiteral("复位"), this);
    rest->setObjectName(QStringLiteral("Button_Rest"));
    rest->setToolTip(QStringLiteral("将设置值恢复为系统缺省值"));
    Content()->addWidget(rest);
    connect(rest, &QPushButton::clicked, this, &TFrmGlowbench_OptionsBase::ResetToDefaults);
    SetHintText(QStringLiteral("选择“全图”同时调整三个通道，或只调整红、绿、蓝其中一个通道。"));
}

void TFrmGlowbench_Brightness_Options::Adjust(QImage& picture)
{
    auto& module = Workbench().ProcModule();
    const int channel = ComboBox_Channel->currentIndex();
    if (channel == kWholePicture)
        module.BrightnessContrastAll(picture, TrackBar_Bright->value(), TrackBar_Cont->value());
    else
        module.BrightnessContrastChannel(picture, channel - 1, TrackBar_Cont->value(), TrackBar_Bright->value());
}

void TFrmGlowbench_Brightness_Options::ApplyDefaults()
{
    // Reset leaves the channel choice and its stored value as they are.
    TrackBar_Bright->setValue(0);
    TrackBar_Cont->setValue(0);
    Workbench().Registry().WriteInteger(kSection, QStringLiteral("Bright"), 0);
    Workbench().Registry().WriteInteger(kSection, QStringLiteral("Cont"), 0);
}

} // namespace kx::workshop
