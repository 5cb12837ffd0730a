/*
 * Builds the hue, saturation and lightness dialog on the shared options base. A combo box picks
 * one of seven colour entries, and three sliders edit that entry's values inside m_hueSat. Slider
 * changes write into the current entry's array slot and call SettingChanged. Changing the entry
 * only reloads the sliders through ShowEntry. Values reach the registry only in WriteOnOk, with
 * one key per entry and field, and RestoreSetting reads them back into all seven entries.
 */
#include "workshop/ui/FrmGlowbench_HueSaturation_Options.h"

#include "settings/VxRegistryControl.h"
#include "workshop/Glowbench_ProcModule.h"
#include "workshop/ui/GlowbenchSliderBox.h"
#include "workshop/ui/GlowbenchWorkbench.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kx::workshop {

namespace {
const QString kSection = QStringLiteral("Glowbench\\HueSat");
// Seven matches the seven combo items and the size of each value array indexed by the combo.
constexpr int kEntries = 7;
// Key names are the prefix plus the entry number, e.g. "Sat3" for the fourth entry's saturation.
QString key(const char* prefix, int entry) { return QString::fromLatin1(prefix) + QString::number(entry); }
}

TFrmGlowbench_HueSaturation_Options::TFrmGlowbench_HueSaturation_Options(IGlowbenchWorkbench& workbench, QWidget* parent)
    : TFrmGlowbench_OptionsBase(workbench, QStringLiteral("色相/饱和度"), kSection, Opening::Neutral, parent)
{
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("编辑:"), this));
    ComboBox_Edit = new QComboBox(this);
    ComboBox_Edit->setObjectName(QStringLiteral("ComboBox_Edit"));
    ComboBox_Edit->addItems({QStringLiteral("全图"), QStringLiteral("红色"), QStringLiteral("黄色"), QStringLiteral("绿色"),
                             QStringLiteral("青色"), QStringLiteral("蓝色"), QStringLiteral("洋红")});
    row->addWidget(ComboBox_Edit);
    Content()->addLayout(row);
    connect(ComboBox_Edit, &QComboBox::currentIndexChanged, this, &TFrmGlowbench_HueSaturation_Options::ShowEntry);
    TrackBar_Hue = AddSlider(QStringLiteral("色相:"), -180, 180, 0);
    TrackBar_Sat = AddSlider(QStringLiteral("饱和度:"), -100, 100, 0);
    TrackBar_Light = AddSlider(QStringLiteral("明度:"), -100, 100, 0);
    // Each slot is bound to one of the three arrays but reads the combo index when the signal
    // fires, so a value always lands in the entry shown at that moment.
    auto take = [this](std::array<int32_t, 7>& values) {
        return [this, &values](int v) {
            values[size_t(ComboBox_Edit->currentIndex())] = v;
            SettingChanged();
        };
    };
    connect(TrackBar_Hue, &TGlowbench_SliderBox::valueChanged, this, take(m_hueSat.hue));
    connect(TrackBar_Sat, &TGlowbench_SliderBox::valueChanged, this, take(m_hueSat.saturation));
    connect(TrackBar_Light, &TGlowbench_SliderBox::valueChanged, this, take(m_hueSat.lightness));
    auto* buttons = new QHBoxLayout;
    auto* restore = new QPushButton(QStringLiteral("恢复"), this);
    restore->setObjectName(QStringLiteral("Button_RestoreSetting"));
    restore->setToolTip(QStringLiteral("恢复上一次按“确定”时的设置值"));
    auto* rest = new QPushButton(QStringLiteral("复位"), this);
    rest->setObjectName(QStringLiteral("Button_Rest"));
    rest->setToolTip(QStringLiteral("将所有通道的设置值复位为缺省设置"));
    buttons->addWidget(restore);
    buttons->addWidget(rest);
    Content()->addLayout(buttons);
    connect(restore, &QPushButton::clicked, this, &TFrmGlowbench_HueSaturation_Options::RestoreSetting);
    connect(rest, &QPushButton::clicked, this, &TFrmGlowbench_OptionsBase::ResetToDefaults);
    SetHintText(QStringLiteral("“全图”作用于所有颜色，其余各项只改变该颜色范围内的像素。"));
    // The dialog opens on defaults; stored values are read only when the restore button calls
    // RestoreSetting.
    m_hueSat.Reset();
}

void TFrmGlowbench_HueSaturation_Options::ShowEntry()
{
    const auto i = size_t(ComboBox_Edit->currentIndex());
    TrackBar_Hue->setValue(m_hueSat.hue[i]);
    TrackBar_Sat->setValue(m_hueSat.saturation[i]);
    TrackBar_Light->setValue(m_hueSat.lightness[i]);
}

// The progress object of the processing module is passed so a long adjustment can report its
// progress there.
void TFrmGlowbench_HueSaturation_Options::Adjust(QImage& picture) { m_hueSat.Apply(picture, &Workbench().ProcModule().progress()); }

void TFrmGlowbench_HueSaturation_Options::ApplyDefaults()
{
    // Every entry is reset, not just the one shown, and the sliders are then refreshed for the
    // current entry.
    m_hueSat.Reset();
    ShowEntry();
}

void TFrmGlowbench_HueSaturation_Options::RestoreSetting()
{
    auto& reg = Workbench().Registry();
    for (int e = 0; e < kEntries; ++e) {
        // A missing key gives 0 and a stored value outside the slider range is clamped, e.g. a hue
        // of 250 becomes 180.
        m_hueSat.hue[size_t(e)] = std::clamp(reg.ReadInteger(kSection, key("Hue", e), 0), -180, 180);
        m_hueSat.saturation[size_t(e)] = std::clamp(reg.ReadInteger(kSection, key("Sat", e), 0), -100, 100);
        m_hueSat.lightness[size_t(e)] = std::clamp(reg.ReadInteger(kSection, key("Light", e), 0), -100, 100);
    }
    ShowEntry();
    // The sliders show only the current entry, so Preview is needed for the restored values of the
    // other entries to reach the picture.
    Preview();
}

void TFrmGlowbench_HueSaturation_Options::WriteOnOk()
{
    auto& reg = Workbench().Registry();
    for (int e = 0; e < kEntries; ++e) {
        reg.WriteInteger(kSection, key("Hue", e), m_hueSat.hue[size_t(e)]);
        reg.WriteInteger(kSection, key("Sat", e), m_hueSat.saturation[size_t(e)]);
        reg.WriteInteger(kSection, key("Light", e), m_hueSat.lightness[size_t(e)]);
    }
}

} // namespace kx::workshop
