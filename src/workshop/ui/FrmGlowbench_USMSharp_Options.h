#pragma once
#include "workshop/ui/FrmGlowbench_OptionsBase.h"

namespace kx::imaging { class ImageView; }

namespace kx::workshop {

class TGlowbench_LabPlanes;
class TGlowbench_SliderBox;

// "超级锐化": unsharp masking of the lightness plane of the full picture, shown in the dialog's
// own view. The workshop allocates the planes before opening it.
class TFrmGlowbench_USMSharp_Options : public TFrmGlowbench_OptionsBase {
    Q_OBJECT
public:
    enum ZoomMode { ActualSize = 0, FitWindow = 1 };

    TFrmGlowbench_USMSharp_Options(IGlowbenchWorkbench& workbench, TGlowbench_LabPlanes& planes, QWidget* parent = nullptr);

    int ZoomModeShown() const { return m_zoomMode; }
    void SetZoomMode(int mode);

    kx::imaging::ImageView* ImageView_Picture;
    TGlowbench_SliderBox* TrackBar_Amount;
    TGlowbench_SliderBox* TrackBar_Radius;
    TGlowbench_SliderBox* TrackBar_Threshold;

protected:
    void Adjust(QImage& picture) override;
    void ApplyDefaults() override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowPicture();

    TGlowbench_LabPlanes& m_planes;
    bool m_converted = false;
    int m_blurredRadius = 0;   // radius of the blurred plane; 0 = none yet
    int m_zoomMode = ActualSize;
};

} // namespace kx::workshop
