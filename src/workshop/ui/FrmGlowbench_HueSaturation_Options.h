/*
 * Declares the hue, saturation and lightness dialog, whose three sliders edit one entry of
 * m_hueSat at a time as chosen by ComboBox_Edit. RestoreSetting is public as well as wired to the
 * restore button. HueSat gives read-only access to all the entries.
 */
#pragma once
#include "workshop/Glowbench_HueSaturationClass.h"
#include "workshop/ui/FrmGlowbench_OptionsBase.h"

class QComboBox;

namespace kx::workshop {

class TGlowbench_SliderBox;

// "色相/饱和度": opens neutral; the values are stored only on OK and recalled by "恢复".
class TFrmGlowbench_HueSaturation_Options : public TFrmGlowbench_OptionsBase {
    Q_OBJECT
public:
    TFrmGlowbench_HueSaturation_Options(IGlowbenchWorkbench& workbench, QWidget* parent = nullptr);

    void RestoreSetting();
    const TGlowbench_HueSaturationClass& HueSat() const { return m_hueSat; }

    QComboBox* ComboBox_Edit;
    TGlowbench_SliderBox* TrackBar_Hue;
    TGlowbench_SliderBox* TrackBar_Sat;
    TGlowbench_SliderBox* TrackBar_Light;

protected:
    void Adjust(QImage& picture) override;
    void ApplyDefaults() override;
    void WriteOnOk() override;

private:
    void ShowEntry();

    TGlowbench_HueSaturationClass m_hueSat;
};

} // namespace kx::workshop
