#pragma once
// "拍摄时间平移": moves the shooting date/time of the listed pictures forward or backward by one
// distance, or from one UTC offset to another (setting the offset tag a picture carries). With the
// zone shift on, the zone pair sets the distance, which the window shows in the distance row (not
// to be edited) instead of the user's own; the run is CShiftDateTime's.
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
    // The distance row shows the zones' distance with the zone shift on, else the user's own.
    void showDistance();
    // What the run moves the dates by: the zones' distance, or the user's own.
    bool zonesBackward() const;
    DateFields zonesDistance() const;

    TDateTimeEdits m_edits;
    QComboBox* m_direction;
    QCheckBox* m_zoneShift;
    QComboBox* m_zoneFrom;
    QComboBox* m_zoneTo;
    // The user's own distance, kept while the row shows the zones'.
    DateFields m_ownDistance{};
    bool m_ownBackward = false;
};

} // namespace kx::exiftools
