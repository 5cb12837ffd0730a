#pragma once
// "拍摄时间平移": moves the shooting date/time of the listed pictures forward or backward by one
// distance, and optionally from one UTC offset to another (setting the offset tags a picture
// carries). The run is CShiftDateTime's.
#include "exiftools/ui/ExifToolWindow.h"

class QCheckBox;
class QComboBox;

namespace kx::exiftools {

class TFrmShiftDateTime : public TExifToolWindow {
    Q_OBJECT
public:
    explicit TFrmShiftDateTime(kx::common::TBatchToolServices& services, QWidget* parent = nullptr);

    static int Run(QWidget* parent, const QStringList& files, kx::common::TBatchToolServices& services);

    // The offsets offered, in minutes east of UTC (quarter hours from -12:00 to +14:00).
    static QList<int> ZoneOffsets();

protected:
    void StartOperate() override;

private:
    void enableZones(bool on);

    TDateTimeEdits m_edits;
    QComboBox* m_direction;
    QCheckBox* m_zoneShift;
    QComboBox* m_zoneFrom;
    QComboBox* m_zoneTo;
};

} // namespace kx::exiftools
