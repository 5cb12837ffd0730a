#pragma once
// "导入Exif信息": writes EXIF blocks from info side files back into the listed pictures (or into
// every picture of a folder). The run is CExifInfoImport's; failures go to the error list.
#include "exiftools/ui/ExifInfoFileWindow.h"

namespace kx::exiftools {

class TFrmInportExifInfo_Process;

class TFrmInportExifInfo : public TExifInfoFileWindow {
    Q_OBJECT
public:
    explicit TFrmInportExifInfo(kx::common::TBatchToolServices& services, QWidget* parent = nullptr);

    static int Run(QWidget* parent, const QStringList& files, kx::common::TBatchToolServices& services);
    void AddFiles(const QStringList& files);

    // "导　　入".

signals:
    void startDialogShown(kx::exiftools::TFrmInportExifInfo_Process* dialog);

protected:
    void StartOperate() override;
};

} // namespace kx::exiftools
