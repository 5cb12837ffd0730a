#pragma once
#include <QDialog>

class QCheckBox;
class QLabel;
class QScrollBar;

namespace kx::settings {
class TVxRegistryControl;
}
namespace kx::browse {
class TSlideShowStyle;
}

namespace kx::desktop {

// The preferences window: the slide show's transitions, step delay and display time. OK stores
// the three values and tells the transition players their new step delay; Cancel changes nothing.
class TFrmKaleidopixOption : public QDialog {
    Q_OBJECT
public:
    TFrmKaleidopixOption(kx::browse::TSlideShowStyle& style, kx::settings::TVxRegistryControl& registry,
                         QWidget* parent = nullptr);

    QCheckBox* CheckBox_SlideTransitions = nullptr;
    QScrollBar* ScrollBar_SlidePictureSpeed = nullptr;
    QLabel* Label_SlidePictureSpeed = nullptr;
    QScrollBar* ScrollBar_SlidePictureDelay = nullptr;
    QLabel* Label_SlidePictureDelay = nullptr;

signals:
    // After OK: the step delay both transition players (main window and full screen) take.
    void stepDelayChanged(int ms);

private:
    void UpdateLabels();
    void Button_OKClick();

    kx::browse::TSlideShowStyle& style_;
    kx::settings::TVxRegistryControl& registry_;
};

} // namespace kx::desktop
