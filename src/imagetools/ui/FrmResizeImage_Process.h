/*
 * Declares the dialog that collects a resize run's output options. It starts from a
 * TResizeProcessValues. Once Button_OKClick has accepted, Values() returns the choices and
 * OutputPart() returns the folder widget.
 */
#pragma once
// "调整图片大小-开始处理": the output options of a resize run.
#include <QDialog>

class QCheckBox;
class QComboBox;

namespace kx::common {
struct TBatchToolServices;
}

namespace kx::imagetools {

class TJpegQualityPart;
class TOutputFolderPart;

// The values passed into the dialog and read back out of it. The member defaults apply wherever a
// caller builds the struct without filling it from stored settings.
struct TResizeProcessValues {
    int filter = 2;
    int extIndex = 1;
    int jpegQuality = 95;
    bool prefix = true;
    bool appendWidth = true;
    bool useNewPath = true;
    QString folder;  // prepared, with trailing separator, after OK
};

class TFrmResizeImage_Process : public QDialog {
    Q_OBJECT
public:
    TFrmResizeImage_Process(const TResizeProcessValues& values, kx::common::TBatchToolServices& services,
                            QWidget* parent = nullptr);

    TResizeProcessValues Values() const { return m_values; }
    TOutputFolderPart* OutputPart() const { return m_output; }

    void Button_OKClick();

private:
    void updateQualityEnabled();

    TResizeProcessValues m_values;
    QComboBox* m_filter;
    QComboBox* m_ext;
    TJpegQualityPart* m_quality;
    QCheckBox* m_prefix;
    QCheckBox* m_appendWidth;
    TOutputFolderPart* m_output;
};

} // namespace kx::imagetools
