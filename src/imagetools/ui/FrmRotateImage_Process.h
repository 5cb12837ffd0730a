#pragma once
// "旋转图片-开始处理": the output options of a rotate/flip run.
#include <QDialog>

class QCheckBox;
class QComboBox;

namespace kx::common {
struct TBatchToolServices;
}

namespace kx::imagetools {

class TJpegQualityPart;
class TOutputFolderPart;

struct TRotateProcessValues {
    int extIndex = 1;
    int jpegQuality = 95;
    bool prefix = true;
    bool useNewPath = true;
    bool updateThumbnail = true;
    bool updateOrientation = true;
    bool lossless = false;
    bool allowTrim = false;
    QString folder;  // prepared, with trailing separator, after OK
};

class TFrmRotateImage_Process : public QDialog {
    Q_OBJECT
public:
    TFrmRotateImage_Process(const TRotateProcessValues& values, kx::common::TBatchToolServices& services,
                            QWidget* parent = nullptr);

    TRotateProcessValues Values() const { return m_values; }
    TOutputFolderPart* OutputPart() const { return m_output; }

    void Button_OKClick();

private:
    void updateJpegOptions();

    TRotateProcessValues m_values;
    bool m_orientState;  // the orientation box's last state while thumbnails are updated
    QComboBox* m_ext;
    TJpegQualityPart* m_quality;
    QCheckBox* m_prefix;
    QCheckBox* m_updateThumb;
    QCheckBox* m_updateOrient;
    QCheckBox* m_lossless;
    QCheckBox* m_trim;
    TOutputFolderPart* m_output;
};

} // namespace kx::imagetools
