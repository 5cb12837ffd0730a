#pragma once
// The copy/move tool window: the file list, the destination with its history and the folder
// chooser, and the opt-out of the EXIF info files. The run is CCopyFiles'; the window shows it.
#include "common/batch/BatchFileList.h"
#include "common/batch/BatchListSettings.h"
#include "filetools/CopyFiles.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace kx::common {
class TBatchFileListPanel;
struct TBatchToolServices;
}

namespace kx::filetools {

class TFrmKaleidopixCopyFile : public QDialog {
    Q_OBJECT
public:
    TFrmKaleidopixCopyFile(CopyMode mode, kx::common::TBatchToolServices& services, QWidget* parent = nullptr);

    // Opens the tool modally in its mode with the files (taken as they come).
    static int Run(QWidget* parent, const QStringList& files, CopyMode mode, kx::common::TBatchToolServices& services);

    CopyMode Mode() const { return m_mode; }
    kx::common::TBatchFileList& List() { return m_list; }
    kx::common::TBatchFileListPanel* Panel() const { return m_panel; }

    void Button_StartOperateClick();
    void Button_SelectPathClick();

private:
    CopyMode m_mode;
    kx::common::TBatchToolServices& m_services;
    kx::common::TBatchFileList m_list;
    kx::common::TBatchListSettings m_settings;
    kx::common::TBatchFileListPanel* m_panel;
    QComboBox* m_destination;
    QPushButton* m_selectPath;
    QCheckBox* m_noInfoFiles;
    QPushButton* m_start;
    QPushButton* m_exit;
};

} // namespace kx::filetools
