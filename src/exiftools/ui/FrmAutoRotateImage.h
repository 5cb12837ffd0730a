#pragma once
// "自动旋转图片": turns the listed pictures upright by their Orientation value into new files
// with a rebuilt thumbnail and Orientation 1. The run is CAutoRotateImage's.
#include "exiftools/ui/ExifToolWindow.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QScrollBar;

namespace kx::exiftools {

class TFrmAutoRotateImage_Process;

class TFrmAutoRotateImage : public TExifToolWindow {
    Q_OBJECT
public:
    explicit TFrmAutoRotateImage(kx::common::TBatchToolServices& services, QWidget* parent = nullptr);

    static int Run(QWidget* parent, const QStringList& files, kx::common::TBatchToolServices& services);

signals:
    // The start dialog is about to show (tests fill it in here).
    void startDialogShown(kx::exiftools::TFrmAutoRotateImage_Process* dialog);

protected:
    void StartOperate() override;

private:
    void extensionChanged(int index);
    void qualityChanged(int value);

    QComboBox* m_extension;
    QGroupBox* m_qualityGroup;
    QScrollBar* m_quality;
    QLabel* m_qualityLabel;
};

} // namespace kx::exiftools
