#pragma once
#include "workshop/Glowbench_ColorBalanceClass.h"
#include "workshop/ui/FrmGlowbench_OptionsBase.h"

class QCheckBox;
class QRadioButton;

namespace kx::workshop {

class TGlowbench_SliderBox;

// "色彩平衡": opens neutral; the values are stored only on OK and recalled by "恢复".
class TFrmGlowbench_ColorBalance_Options : public TFrmGlowbench_OptionsBase {
    Q_OBJECT
public:
    TFrmGlowbench_ColorBalance_Options(IGlowbenchWorkbench& workbench, QWidget* parent = nullptr);

    // Loads the values last confirmed with OK and previews.
    void RestoreSetting();
    const TGlowbench_ColorBalanceClass& Balance() const { return m_balance; }

    QRadioButton* RadioButton_Range[3];
    TGlowbench_SliderBox* TrackBar_CR;
    TGlowbench_SliderBox* TrackBar_MG;
    TGlowbench_SliderBox* TrackBar_YB;
    QCheckBox* CheckBox_KLut;

protected:
    void Adjust(QImage& picture) override;
    void ApplyDefaults() override;
    void WriteOnOk() override;

private:
    int Range() const;
    void ShowRange();

    TGlowbench_ColorBalanceClass m_balance;
};

} // namespace kx::workshop
