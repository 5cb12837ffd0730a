#pragma once
#include "workshop/ui/FrmGlowbench_OptionsBase.h"

class QLabel;
class QPushButton;
namespace kx::imaging { class ImageView; }

namespace kx::workshop {

class TGlowbench_SliderBox;

// "白平衡单点取样调整": the workshop's picture in the dialog's own view; a left click picks the
// colour that should be neutral, and the picture is balanced by it.
class TFrmGlowbench_WBByPoint_Options : public TFrmGlowbench_OptionsBase {
    Q_OBJECT
public:
    TFrmGlowbench_WBByPoint_Options(IGlowbenchWorkbench& workbench, QWidget* parent = nullptr);

    // The colour under a picture position, (0, 0, 0) outside the picture.
    QColor ColorAt(QPoint picturePos) const;
    // What moving the mouse over a picture position shows.
    void HoverAt(QPoint picturePos);
    // A left click on a picture position: take the preview back, pick, store and preview.
    void PickAt(QPoint picturePos);
    QString SwatchText() const;
    // Zoom of the own view: fit (never above 100 %) or actual size.
    void ShowFit(bool fit);

    kx::imaging::ImageView* ImageView_Picture;
    QLabel* Label_Swatch;
    QLabel* Label_SwatchText;
    TGlowbench_SliderBox* TrackBar_Red;
    TGlowbench_SliderBox* TrackBar_Green;
    TGlowbench_SliderBox* TrackBar_Blue;
    QPushButton* Button_ActualSize;
    QPushButton* Button_FitWindow;

protected:
    void Adjust(QImage& picture) override;
    void ApplyDefaults() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void ShowSwatch(const QColor& c);
    bool m_fit = true;
};

} // namespace kx::workshop
