#pragma once
// "自动旋转-开始处理": the name prefix and the optional new folder of an automatic rotation run.
// OK checks and creates the folder; the caller stores the choices and runs.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace kx::common {
struct TBatchToolServices;
}

namespace kx::exiftools {

class TFrmAutoRotateImage_Process : public QDialog {
    Q_OBJECT
public:
    TFrmAutoRotateImage_Process(kx::common::TBatchToolServices& services, const QString& section,
                                QWidget* parent = nullptr);

    bool PrefixOn() const;
    bool UseNewPath() const;
    // The checked folder (trailing '/') after OK; empty without a new folder.
    const QString& NewFolder() const { return m_folder; }
    QComboBox* FolderBox() const { return m_path; }

    void Button_OKClick();

private:
    void enableFolder(bool on);

    kx::common::TBatchToolServices& m_services;
    QCheckBox* m_prefix;
    QCheckBox* m_useNewPath;
    QComboBox* m_path;
    QPushButton* m_selectPath;
    QString m_folder;
};

} // namespace kx::exiftools
