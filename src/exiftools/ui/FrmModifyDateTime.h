#pragma once
// "修改拍摄时间": sets DateTimeOriginal of the listed pictures to one given date/time, or to the
// date of each picture's own record. The run is CModifyDateTime's.
#include "exiftools/ui/ExifToolWindow.h"

class QRadioButton;

namespace kx::exiftools {

class TFrmModifyDateTime : public TExifToolWindow {
    Q_OBJECT
public:
    explicit TFrmModifyDateTime(kx::common::TBatchToolServices& services, QWidget* parent = nullptr);

    // Opens the tool modally with the files (taken as they come).
    static int Run(QWidget* parent, const QStringList& files, kx::common::TBatchToolServices& services);

protected:
    void StartOperate() override;

private:
    enum Mode { ModeZomaTime = 0, ModeGivenTime = 1 };
    void modeChanged(Mode mode);

    TDateTimeEdits m_edits;
    QRadioButton* m_given;
    QRadioButton* m_zoma;
};

} // namespace kx::exiftools
