#pragma once
// "导出Exif信息": saves the EXIF block of the listed pictures (or of every picture of a folder)
// into info side files. The run is CExifInfoExport's; failures go to the error list.
#include "exiftools/ui/ExifInfoFileWindow.h"

namespace kx::exiftools {

class TFrmExportExifInfo_Process;

class TFrmExportExifInfo : public TExifInfoFileWindow {
    Q_OBJECT
public:
    explicit TFrmExportExifInfo(kx::common::TBatchToolServices& services, QWidget* parent = nullptr);

    static int Run(QWidget* parent, const QStringList& files, kx::common::TBatchToolServices& services);
    // Fills the list as the main window does before showing the tool.
    void AddFiles(const QStringList& files);

    // "导 出".

signals:
    void startDialogShown(kx::exiftools::TFrmExportExifInfo_Process* dialog);

protected:
    void StartOperate() override;
};

} // namespace kx::exiftools
