#pragma once
#include "workshop/ui/FrmGlowbench_OptionsBase.h"

class QCheckBox;
class QComboBox;

namespace kx::workshop {

class TGlowbench_SliderBox;

// "照片偏色调整": its settings are written at every change and shown again at the next opening.
class TFrmGlowbench_PSTZ_Options : public TFrmGlowbench_OptionsBase {
    Q_OBJECT
public:
    TFrmGlowbench_PSTZ_Options(IGlowbenchWorkbench& workbench, QWidget* parent = nullptr);
    QComboBox* ComboBox_Type;
    TGlowbench_SliderBox* TrackBar_Amout;
protected:
    void Adjust(QImage& picture) override;
    void ApplyDefaults() override;
};

} // namespace kx::workshop
