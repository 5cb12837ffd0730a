#pragma once
// "批量转换文件": the file list, the target type with its preselection, lower-case extensions
// and the JPEG quality. The run is CConvertFile's.
#include "common/batch/BatchFileList.h"
#include "common/batch/BatchListSettings.h"
#include "imagetools/ConvertFile.h"

#include <QDialog>

class QCheckBox;
class QComboBox;

namespace kx::common {
class TBatchFileListPanel;
struct TBatchToolServices;
}

namespace kx::imagetools {

class TFrmKaleidopixConvertFile_Process;
class TJpegQualityPart;

class TFrmKaleidopixConvertFile : public QDialog {
    Q_OBJECT
public:
    // browsingFolder: the main window's current folder (empty when none).
    TFrmKaleidopixConvertFile(kx::common::TBatchToolServices& services, const QString& browsingFolder,
                              QWidget* parent = nullptr);

    // Opens the tool modally with the files (taken as they come).
    static int Run(QWidget* parent, const QStringList& files, kx::common::TBatchToolServices& services,
                   const QString& browsingFolder);

    kx::common::TBatchFileList& List() { return m_list; }
    kx::common::TBatchFileListPanel* Panel() const { return m_panel; }
    ConvertTarget Target() const;

    void Button_StartOperateClick();

signals:
    void processDialogShown(kx::imagetools::TFrmKaleidopixConvertFile_Process* dialog);

private:
    kx::common::TBatchToolServices& m_services;
    QString m_browsingFolder;
    kx::common::TBatchFileList m_list;
    kx::common::TBatchListSettings m_settings;
    kx::common::TBatchFileListPanel* m_panel;
    QComboBox* m_target;
    QCheckBox* m_lowerCase;
    TJpegQualityPart* m_quality;
};

} // namespace kx::imagetools
