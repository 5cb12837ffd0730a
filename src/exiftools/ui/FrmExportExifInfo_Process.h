#pragma once
// "导出Exif信息-开始处理": where the info files go, the default folder or another one below
// which an "Exif Info" subfolder is made. OK checks and creates it.
#include <QDialog>

class QCheckBox;
class QLineEdit;

namespace kx::exiftools {

class TFrmExportExifInfo_Process : public QDialog {
    Q_OBJECT
public:
    TFrmExportExifInfo_Process(bool useNewPath, const QString& newPath, QWidget* parent = nullptr);

    bool UseNewPath() const;
    // The checked folder (trailing '/', without the subfolder) after OK.
    const QString& NewPath() const { return m_folder; }

    void Button_OKClick();

private:
    QCheckBox* m_useNewPath;
    QLineEdit* m_path;
    QString m_folder;
};

} // namespace kx::exiftools
