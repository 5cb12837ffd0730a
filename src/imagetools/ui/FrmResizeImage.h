#pragma once
// "调整图片大小": the file list with its preview and size panel, the size and aspect rules. The
// run is CResizeImage's; the window collects the options and shows the results.
#include "common/ui/BatchToolWindow.h"
#include "imagetools/ResizeImage.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace kx::imagetools {

class TFrmResizeImage_Process;

class TFrmResizeImage : public kx::common::TBatchToolWindow {
    Q_OBJECT
public:
    explicit TFrmResizeImage(kx::common::TBatchToolServices& services, QWidget* parent = nullptr);

    // Opens the tool modally with the files (taken as they come).
    static int Run(QWidget* parent, const QStringList& files, kx::common::TBatchToolServices& services);

    // The size and aspect rules as the controls show them.
    TResizeSize SizeRule() const;
    TAspectFilter AspectRule() const;

signals:
    // The process dialog is about to be shown modally (tests fill it in).
    void processDialogShown(kx::imagetools::TFrmResizeImage_Process* dialog);

protected:
    void StartOperate() override;

private:
    void applyModeState();
    void applyKeepRatioState();
    void applyAspectState();
    void showSize(int row);

    QRadioButton* m_percentMode;
    QRadioButton* m_pixelMode;
    QSpinBox* m_percent;
    QSpinBox* m_width;
    QSpinBox* m_height;
    QComboBox* m_keepRatio;
    QCheckBox* m_onlyZoomOut;
    bool m_onlyZoomOutState = true;  // the pixel mode's last state
    QRadioButton* m_aspect[4];
    QDoubleSpinBox* m_between1;
    QDoubleSpinBox* m_between2;
    QDoubleSpinBox* m_atLeast;
    QDoubleSpinBox* m_atMost;
    QLabel* m_sizePanel;
};

} // namespace kx::imagetools
