#pragma once
// "批量转换文件": the file list, the target type with its preselection, lower-case extensions
// and the JPEG quality. The run is CConvertFile's.
#include "common/ui/BatchToolWindow.h"
#include "imagetools/ConvertFile.h"

class QCheckBox;
class QComboBox;

namespace kx::imagetools {

class TFrmKaleidopixConvertFile_Process;
class TJpegQualityPart;

class TFrmKaleidopixConvertFile : public kx::common::TBatchToolWindow {
    Q_OBJECT
public:
    // browsingFolder: the main window's current folder (empty when none).
    TFrmKaleidopixConvertFile(kx::common::TBatchToolServices& services, const QString& browsingFolder,
                              QWidget* parent = nullptr);

    // Opens the tool modally with the files (taken as they come).
    static int Run(QWidget* parent, const QStringList& files, kx::common::TBatchToolServices& services,
                   const QString& browsingFolder);

    ConvertTarget Target() const;

signals:
    void processDialogShown(kx::imagetools::TFrmKaleidopixConvertFile_Process* dialog);

protected:
    void StartOperate() override;

private:
    QString m_browsingFolder;
    QComboBox* m_target;
    QCheckBox* m_lowerCase;
    TJpegQualityPart* m_quality;
};

} // namespace kx::imagetools
