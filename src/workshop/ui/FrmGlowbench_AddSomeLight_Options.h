#pragma once
#include "workshop/ui/FrmGlowbench_OptionsBase.h"

class QCheckBox;
class QComboBox;

namespace kx::workshop {

class TGlowbench_SliderBox;

// "补光板": its settings are written at every change and shown again at the next opening.
class TFrmGlowbench_AddSomeLight_Options : public TFrmGlowbench_OptionsBase {
    Q_OBJECT
public:
    TFrmGlowbench_AddSomeLight_Options(IGlowbenchWorkbench& workbench, QWidget* parent = nullptr);
    TGlowbench_SliderBox* TrackBar_Threshold;
    TGlowbench_SliderBox* TrackBar_Feather;
    TGlowbench_SliderBox* TrackBar_Trans;
    QCheckBox* CheckBox_DisFeather;
protected:
    void Adjust(QImage& picture) override;
    void ApplyDefaults() override;
};

} // namespace kx::workshop
