/*
 * Sets up the colour-cast dialog. A four-entry combo of cast types and a stored strength slider
 * fill a ColorCastSettings, which Adjust hands to ApplyColorCast. The combo index ("Type") and the
 * strength ("Amout") are both read from the dialog's section at construction. Each is written
 * whenever the user changes it.
 */
#include "workshop/ui/FrmGlowbench_PSTZ_Options.h"

#include "settings/VxRegistryControl.h"
#include "workshop/Glowbench_Recipes.h"
#include "workshop/ui/GlowbenchSliderBox.h"
#include "workshop/ui/GlowbenchWorkbench.h"

#include <QComboBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace kx::workshop {

namespace {
const QString kSection = QStringLiteral("Glowbench\\PSTZ");
}

TFrmGlowbench_PSTZ_Options::TFrmGlowbench_PSTZ_Options(IGlowbenchWorkbench& workbench, QWidget* parent)
    : TFrmGlowbench_OptionsBase(workbench, QStringLiteral("照片偏色调整"), kSection, Opening::StoredPreview, parent)
{
    const ColorCastSettings defaults;
    ComboBox_Type = new QComboBox(this);
    ComboBox_Type->setObjectName(QStringLiteral("ComboBox_Type"));
    ComboBox_Type->addItems({QStringLiteral("偏红"), QStringLiteral("偏黄"), QStringLiteral("偏蓝"), QStringLiteral("偏绿")});
    // A stored type outside the four entries is clamped; 7, for example, becomes 3, the last
    // entry.
    ComboBox_Type->setCurrentIndex(std::clamp(Workbench().Registry().ReadInteger(kSection, QStringLiteral("Type"), defaults.type), 0, 3));
    Content()->addWidget(ComboBox_Type);
    // activated fires only on a user's choice, so the initial setCurrentIndex above writes nothing
    // and triggers no preview.
    connect(ComboBox_Type, &QComboBox::activated, this, [this](int index) {
        Workbench().Registry().WriteInteger(kSection, QStringLiteral("Type"), index);
        SettingChanged();
    });
    TrackBar_Amout = AddStoredSlider(QStringLiteral("调校强度"), QStringLiteral("Amout"), defaults.amount, 0, 100);
    auto* rest = new QPushButton(QStringLiteral("复位"), this);
    rest->setObjectName(QStringLiteral("Button_Rest"));
    rest->setToolTip(QStringLiteral("将设置值恢复为系统缺省值"));
    Content()->addWidget(rest);
    connect(rest, &QPushButton::clicked, this, &TFrmGlowbench_OptionsBase::ResetToDefaults);
    SetHintText(QStringLiteral("先选择照片偏向的颜色，再调整校正的强度。"));
}

void TFrmGlowbench_PSTZ_Options::Adjust(QImage& picture)
{
    ColorCastSettings s;
    s.type = ComboBox_Type->currentIndex();
    s.amount = TrackBar_Amout->value();
    ApplyColorCast(Workbench().ProcModule(), picture, s);
}

void TFrmGlowbench_PSTZ_Options::ApplyDefaults()
{
    // Only the strength returns to its default; the chosen cast type is kept.
    const ColorCastSettings d;
    TrackBar_Amout->setValue(d.amount);
    Workbench().Registry().WriteInteger(kSection, QStringLiteral("Amout"), d.amount);
}

} // namespace kx::workshop
