/*
 * Runs the tool that shifts the shooting dates of the listed pictures, either by a distance and
 * direction the user types or by the difference between two UTC offsets. In zone mode the distance
 * edits and the direction box are disabled and only show the zone difference, while the user's own
 * distance and direction are kept in `m_ownDistance` and `m_ownBackward` and come back when zone
 * mode is switched off. The store keeps the direction, distance, zone flag and zone pair;
 * StartOperate saves them and runs CShiftDateTime on a copy of the options and the paths.
 */
#include "exiftools/ui/FrmShiftDateTime.h"

#include "settings/VxRegistryControl.h"
#include "common/ui/BatchFileListPanel.h"
#include "common/ui/BatchToolServices.h"
#include "common/ui/KLX_DataModule.h"
#include "common/ui/WidgetHelpers.h"
#include "exiftools/ShiftDateTime.h"
#include "exiftools/plain/TimeZoneShift.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cstdlib>
#include <vector>

namespace kx::exiftools {

namespace {
const QString kSection = QStringLiteral("ShiftDateTime");
const QString kDirect = QStringLiteral("Direct");
const QString kZoneShift = QStringLiteral("TimeZoneShift");
const QString kZoneFrom = QStringLiteral("TimeZoneFrom");
const QString kZoneTo = QStringLiteral("TimeZoneTo");
// The default distance is 8 hours, and the direction defaults to forward.
const DateFields kDefaultDistance{0, 0, 0, 8, 0, 0};
enum Direction { Forward = 0, Backward = 1 };
constexpr int kZoneStepMinutes = 15;
// The list starts at −12:00 (−720 minutes) and goes up in 15-minute steps to kMaxUtcOffsetMinutes;
// −720 is a multiple of 15, so 0 (UTC+0) is among the entries.
constexpr int kWestmostZone = -12 * 60;

QComboBox* zoneBox(QWidget* parent, const char* name, int selected)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    for (int minutes : TFrmShiftDateTime::ZoneOffsets())
        box->addItem(QStringLiteral("UTC") + QString::fromStdString(UtcOffsetText(minutes)), minutes);
    const int at = box->findData(selected);
    // A stored offset that is not in the list falls back to the UTC+0 entry.
    box->setCurrentIndex(at >= 0 ? at : box->findData(0));
    return box;
}
} // namespace

QList<int> TFrmShiftDateTime::ZoneOffsets()
{
    QList<int> offsets;
    for (int m = kWestmostZone; m <= kMaxUtcOffsetMinutes; m += kZoneStepMinutes)
        offsets << m;
    return offsets;
}

TFrmShiftDateTime::TFrmShiftDateTime(kx::common::TBatchToolServices& services, QWidget* parent)
    : TExifToolWindow(QStringLiteral("FrmShiftDateTime"), QStringLiteral("拍摄时间平移"), kSection, services, parent),
      m_edits(this, true)
{
    auto* group = new QGroupBox(QStringLiteral("拍摄时间"), this);
    m_direction = new QComboBox(group);
    m_direction->setObjectName(QStringLiteral("ComboBox_ShiftDirect"));
    m_direction->addItems({QStringLiteral("+"), QStringLiteral("-")});
    auto* distance = new QHBoxLayout;
    distance->addWidget(new QLabel(QStringLiteral("平移方向:"), group));
    distance->addWidget(m_direction);
    distance->addWidget(new QLabel(QStringLiteral("平移距离:"), group));
    distance->addWidget(m_edits.Row(), 1);

    m_zoneShift = new QCheckBox(QStringLiteral("按时区平移: 从"), group);
    m_zoneShift->setObjectName(QStringLiteral("CheckBox_ShiftTimeZone"));
    m_zoneShift->setToolTip(QStringLiteral("照片拍摄时间按原时区记录, 改为按新时区记录; 平移距离由两个时区决定; 照片中的时区字段一并修改"));
    m_zoneFrom = zoneBox(group, "ComboBox_TimeZoneFrom", services.store.ReadInteger(kSection, kZoneFrom, 0));
    m_zoneTo = zoneBox(group, "ComboBox_TimeZoneTo", services.store.ReadInteger(kSection, kZoneTo, 0));
    auto* zones = new QHBoxLayout;
    zones->addWidget(m_zoneShift);
    zones->addWidget(m_zoneFrom);
    zones->addWidget(new QLabel(QStringLiteral("到"), group));
    zones->addWidget(m_zoneTo);
    zones->addStretch(1);

    auto* layout = new QVBoxLayout(group);
    layout->addLayout(distance);
    layout->addLayout(zones);
    OptionsLayout()->addWidget(group);

    // Off while the zones set it, the distance row still has to be read: its text keeps its colour.
    std::vector<QWidget*> distanceControls{m_direction};
    for (int f = 0; f < TDateTimeEdits::FieldCount; ++f)
        distanceControls.push_back(m_edits.Edit(TDateTimeEdits::Field(f)));
    for (QWidget* control : distanceControls) {
        // The active text colours are copied into the disabled role, so the zone-driven distance
        // stays readable while its controls are disabled.
        QPalette pal = control->palette();
        for (QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText})
            pal.setColor(QPalette::Disabled, role, pal.color(QPalette::Active, role));
        control->setPalette(pal);
    }

    m_edits.Load(services.store, kSection, kDefaultDistance);
    // Any stored direction other than 1 reads as forward.
    m_direction->setCurrentIndex(services.store.ReadInteger(kSection, kDirect, Forward) == Backward ? Backward : Forward);
    // The user's own values are taken before enableZones runs, since in zone mode it overwrites
    // the edits.
    m_ownDistance = m_edits.Value();
    m_ownBackward = m_direction->currentIndex() == Backward;
    m_zoneShift->setChecked(services.store.ReadBool(kSection, kZoneShift, false));
    enableZones(m_zoneShift->isChecked());

    connect(m_direction, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Only the user's own direction is stored, never the one the zones show.
        if (!m_zoneShift->isChecked())
            Store().WriteInteger(kSection, kDirect, index);
    });
    connect(m_zoneShift, &QCheckBox::toggled, this, &TFrmShiftDateTime::enableZones);
    for (QComboBox* zone : {m_zoneFrom, m_zoneTo})
        connect(zone, &QComboBox::currentIndexChanged, this, &TFrmShiftDateTime::showDistance);
}

int TFrmShiftDateTime::Run(QWidget* parent, const QStringList& files, kx::common::TBatchToolServices& services)
{
    TFrmShiftDateTime window(services, parent);
    window.List().AddRows(files, false);
    return window.exec();
}

void TFrmShiftDateTime::enableZones(bool on)
{
    kx::common::EnableControl(m_zoneFrom, on);
    kx::common::EnableControl(m_zoneTo, on);
    if (on) {
        // The own values are saved only when zone mode turns on; when it turns off, showDistance
        // puts them back into the edits.
        m_ownDistance = m_edits.Value();
        m_ownBackward = m_direction->currentIndex() == Backward;
    }
    m_edits.SetEnabled(!on);
    kx::common::EnableControl(m_direction, !on);
    showDistance();
}

bool TFrmShiftDateTime::zonesBackward() const
{
    // From +8:00 (480) to +9:00 (540) moves forward; from +9:00 to +8:00 moves backward, and equal
    // zones count as forward.
    return m_zoneTo->currentData().toInt() < m_zoneFrom->currentData().toInt();
}

DateFields TFrmShiftDateTime::zonesDistance() const
{
    // From −5:00 (−300) to +5:30 (330), the difference is 630 minutes, which shows as 10 h 30 min.
    const int minutes = std::abs(m_zoneTo->currentData().toInt() - m_zoneFrom->currentData().toInt());
    return DateFields{0, 0, 0, minutes / 60, minutes % 60, 0};
}

void TFrmShiftDateTime::showDistance()
{
    const bool zones = m_zoneShift->isChecked();
    m_edits.SetValue(zones ? zonesDistance() : m_ownDistance);
    m_direction->setCurrentIndex((zones ? zonesBackward() : m_ownBackward) ? Backward : Forward);
}

void TFrmShiftDateTime::StartOperate()
{
    if (!m_panel->CheckStart())
        return;
    CShiftDateTime::Options options;
    options.zoneShift = m_zoneShift->isChecked();
    if (!options.zoneShift) {
        // The own distance is refreshed from the edits only in manual mode; in zone mode it keeps
        // the value saved when the zones were switched on.
        m_ownDistance = m_edits.Value();
        options.backward = m_direction->currentIndex() == Backward;
        options.distance = m_ownDistance;
    } else {
        // The zone pair alone moves the dates: no distance of the user's is added to it.
        options.distance = DateFields{};
    }
    // The zone pair is passed in both modes; what CShiftDateTime does with it depends on
    // `zoneShift`.
    options.zoneFrom = m_zoneFrom->currentData().toInt();
    options.zoneTo = m_zoneTo->currentData().toInt();
    // The user's own distance is what is stored, whichever moved the dates.
    TDateTimeEdits::Save(Store(), kSection, m_ownDistance);
    Store().WriteBool(kSection, kZoneShift, options.zoneShift);
    if (options.zoneShift) {
        // The zones are stored only when they were used, so a manual run keeps the last zone pair.
        Store().WriteInteger(kSection, kZoneFrom, options.zoneFrom);
        Store().WriteInteger(kSection, kZoneTo, options.zoneTo);
    }
    m_list.ClearResults();
    RunReport([options, files = m_list.FullPaths()](kx::common::IBatchHost& host, kx::exif::CExifInfo& engine) {
        return CShiftDateTime(engine, options).Run(files, host);
    });
}

} // namespace kx::exiftools
