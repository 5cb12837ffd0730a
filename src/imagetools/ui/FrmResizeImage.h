#pragma once
// "调整图片大小": the file list with its preview and size panel, the size and aspect rules. The
// run is CResizeImage's; the window collects the options and shows the results.
#include "common/batch/BatchFileList.h"
#include "common/batch/BatchListSettings.h"
#include "imagetools/ResizeImage.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace kx::common {
class TBatchFileListPanel;
struct TBatchToolServices;
}

namespace kx::imagetools {

class TFrmResizeImage_Process;

class TFrmResizeImage : public QDialog {
    Q_OBJECT
public:
    explicit TFrmResizeImage(kx::common::TBatchToolServices& services, QWidget* parent = nullptr);

    // Opens the tool modally with the files (taken as they come).
    static int Run(QWidget* parent, const QStringList& files, kx::common::TBatchToolServices& services);

    kx::common::TBatchFileList& List() { return m_list; }
    kx::common::TBatchFileListPanel* Panel() const { return m_panel; }
    // The size and aspect rules as the controls show them.
    TResizeSize SizeRule() const;
    TAspectFilter AspectRule() const;

    void Button_StartOperateClick();

signals:
    // The process dialog is about to be shown modally (tests fill it in).
    void processDialogShown(kx::imagetools::TFrmResizeImage_Process* dialog);

private:
    void applyModeState();
    void applyKeepRatioState();
    void applyAspectState();
    void showSize(int row);

    kx::common::TBatchToolServices& m_services;
    kx::common::TBatchFileList m_list;
    kx::common::TBatchListSettings m_settings;
    kx::common::TBatchFileListPanel* m_panel;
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
    QPushButton* m_start;
    QPushButton* m_exit;
};

} // namespace kx::imagetools
