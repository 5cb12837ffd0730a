/*
 * Implements the EXIF window's report display and the six-spin date row. The kFields table drives
 * every TDateTimeEdits loop: index f gives one spin box's object name, its settings value name,
 * its label and its range. So the order of the Field enum, the DateFields members packed into
 * arrays and the table rows must all match. ShowReport turns a BatchReport into the per-row texts
 * the base window lists.
 */
#include "exiftools/ui/ExifToolWindow.h"

#include "settings/VxRegistryControl.h"
#include "common/ui/BatchToolServices.h"
#include "common/ui/WidgetHelpers.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kx::exiftools {

namespace {

struct FieldInfo {
    const char* objectName;
    const char* valueName;
    const char* label;
    int minimum;
    int maximum;
};

// Rows follow Year..Sec; the constructor, Value, SetValue, Load and Save all index this table by
// the same f.
constexpr FieldInfo kFields[TDateTimeEdits::FieldCount] = {
    {"Edit_Year", "Year", "年", 1, 65535}, {"Edit_Month", "Month", "月", 1, 12}, {"Edit_Day", "Day", "日", 1, 31},
    {"Edit_Hour", "Hour", "时", 0, 23},    {"Edit_Min", "Min", "分", 0, 59},     {"Edit_Sec", "Sec", "秒", 0, 59},
};
// Used for every field of a distance, so a shift such as 0 years 14 months can be entered.
constexpr int kDistanceMaximum = 65535;

} // namespace

void TExifToolWindow::ShowReport(const BatchReport& report)
{
    // A failure says why where the system told (a read-only file, a full disk), as on the
    // command line. A stopped run left files undone: it ends with the summary, as the picture
    // tools' runs do.
    std::vector<QString> shown;
    shown.reserve(report.results.size());
    // ShownResult(i) gives row i's text; one entry is produced per result the report holds.
    for (int i = 0; i < int(report.results.size()); ++i)
        shown.push_back(report.ShownResult(i));
    // The final flag is set when any file failed or the run was cancelled; `processed` tells how
    // many files were reached.
    ShowResults(shown, report.processed, report.AnyFailed() || report.cancelled);
}

TDateTimeEdits::TDateTimeEdits(QWidget* parent, bool distance)
{
    m_row = new QGroupBox(parent);
    auto* layout = new QHBoxLayout(m_row);
    for (int f = 0; f < FieldCount; ++f) {
        auto* edit = new QSpinBox(m_row);
        edit->setObjectName(QLatin1String(kFields[f].objectName));
        // Example: a date's Month edit accepts 1..12, while a distance's Month edit accepts
        // 0..65535.
        edit->setRange(distance ? 0 : kFields[f].minimum, distance ? kDistanceMaximum : kFields[f].maximum);
        m_edits[size_t(f)] = edit;
        layout->addWidget(edit);
        layout->addWidget(new QLabel(QString::fromUtf8(kFields[f].label), m_row));
    }
    layout->addStretch(1);
}

DateFields TDateTimeEdits::Value() const
{
    return {Edit(Year)->value(), Edit(Month)->value(), Edit(Day)->value(),
            Edit(Hour)->value(), Edit(Min)->value(),   Edit(Sec)->value()};
}

void TDateTimeEdits::SetValue(const DateFields& v)
{
    // Packs the struct in Field order so the loop matches kFields rows: the month goes to
    // Edit_Month, the minute to Edit_Min.
    const int values[FieldCount] = {v.year, v.month, v.day, v.hour, v.minute, v.second};
    for (int f = 0; f < FieldCount; ++f)
        m_edits[size_t(f)]->setValue(values[f]);
}

void TDateTimeEdits::SetEnabled(bool on)
{
    for (QSpinBox* edit : m_edits)
        kx::common::EnableControl(edit, on);
}

void TDateTimeEdits::Load(kx::settings::TVxRegistryControl& store, const QString& section, const DateFields& d)
{
    const int defaults[FieldCount] = {d.year, d.month, d.day, d.hour, d.minute, d.second};
    for (int f = 0; f < FieldCount; ++f)
        m_edits[size_t(f)]->setValue(store.ReadInteger(section, QLatin1String(kFields[f].valueName), defaults[f]));
}

void TDateTimeEdits::Save(kx::settings::TVxRegistryControl& store, const QString& section) const
{
    // Goes through the static overload so both saves use the same value names.
    Save(store, section, Value());
}

void TDateTimeEdits::Save(kx::settings::TVxRegistryControl& store, const QString& section, const DateFields& v)
{
    const int values[FieldCount] = {v.year, v.month, v.day, v.hour, v.minute, v.second};
    for (int f = 0; f < FieldCount; ++f)
        store.WriteInteger(section, QLatin1String(kFields[f].valueName), values[f]);
}

} // namespace kx::exiftools
