#pragma once
#include "workshop/Glowbench_HistogramBase.h"
#include "workshop/Glowbench_LevelsClass.h"
#include "workshop/ui/FrmGlowbench_OptionsBase.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFrame;
class QSpinBox;

namespace kx::workshop {

class TGlowbench_LevelSlider;

// "色阶调整": input levels with gamma and output levels per channel, over the histogram of the
// picture as the dialog opened. The levels start at their defaults every time.
class TFrmGlowbench_Levels_Options : public TFrmGlowbench_OptionsBase {
    Q_OBJECT
public:
    enum Channel { Master = 0, Red = 1, Green = 2, Blue = 3 };

    TFrmGlowbench_Levels_Options(IGlowbenchWorkbench& workbench, QWidget* parent = nullptr);

    const TGlowbench_LevelsClass& Levels() const { return m_levels; }
    int CurrentChannel() const;
    QColor SeparatorColor() const;

    QComboBox* ComboBox_Channel;
    QCheckBox* CheckBox_DAC;
    QWidget* PaintBox_Input;
    TGlowbench_LevelSlider* Slider_Input;    // low, gamma, high
    TGlowbench_LevelSlider* Slider_Output;   // low, high
    QSpinBox* SpinEdit_LowInput;
    QDoubleSpinBox* Edit_Gamma;
    QSpinBox* SpinEdit_HighInput;
    QSpinBox* SpinEdit_LowOutput;
    QSpinBox* SpinEdit_HighOutput;
    QFrame* Bevel_Separator;

protected:
    void Adjust(QImage& picture) override;
    void ApplyDefaults() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LoadChannel();
    void InputThumbMoved(int thumb, int value);
    void OutputThumbMoved(int thumb, int value);
    void TypedLowInput(int v);
    void TypedGamma(double g);
    void TypedHighInput(int v);
    void TypedLowOutput(int v);
    void TypedHighOutput(int v);
    void ResetFocusedBox();
    void PaintHistogram();

    TGlowbench_LevelsClass m_levels;
    TGlowbench_HistogramBase m_histogram;
};

} // namespace kx::workshop
