#pragma once
// "重建缩略图": replaces the embedded EXIF thumbnail of the listed pictures by one made from the
// picture. The run is CRebuildThumb's.
#include "exiftools/ui/ExifToolWindow.h"

namespace kx::exiftools {

class TFrmRebuildThumb : public TExifToolWindow {
    Q_OBJECT
public:
    explicit TFrmRebuildThumb(kx::common::TBatchToolServices& services, QWidget* parent = nullptr);

    static int Run(QWidget* parent, const QStringList& files, kx::common::TBatchToolServices& services);

protected:
    void StartOperate() override;
};

} // namespace kx::exiftools
