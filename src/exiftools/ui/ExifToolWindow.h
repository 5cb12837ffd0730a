#pragma once
// What every EXIF batch tool window shares: the file list panel with its settings section, the
// tool's own controls below it, the start and exit buttons, and showing a run's results.
#include "common/batch/BatchFileList.h"
#include "common/batch/BatchListSettings.h"
#include "exiftools/DateShift.h"
#include "exiftools/ExifBatch.h"

#include <QDialog>

#include <array>

class QGroupBox;
class QPushButton;
class QSpinBox;
class QVBoxLayout;

namespace kx::common {
class TBatchFileListPanel;
struct TBatchToolServices;
}
namespace kx::settings {
class TVxRegistryControl;
}

namespace kx::exiftools {

class TExifToolWindow : public QDialog {
    Q_OBJECT
public:
    // section: the settings section; toolColumns: the columns between the file name and the result.
    TExifToolWindow(const QString& objectName, const QString& caption, const QString& section,
                    kx::common::TBatchToolServices& services, QWidget* parent, const QStringList& toolColumns = {});

    kx::common::TBatchFileList& List() { return m_list; }
    kx::common::TBatchFileListPanel* Panel() const { return m_panel; }
    const QString& Section() const { return m_section; }

    virtual void Button_StartOperateClick() = 0;

protected:
    // Where a tool puts its own groups, between the list and the buttons.
    QVBoxLayout* OptionsLayout() const { return m_options; }
    kx::settings::TVxRegistryControl& Store();
    // Tools whose start button has another name and caption.
    void SetStartButton(const QString& objectName, const QString& caption, const QString& hint);
    // Writes each reached file's result into the list and tells when any failed.
    void ShowReport(const BatchReport& report);

    kx::common::TBatchToolServices& m_services;
    kx::common::TBatchFileList m_list;
    kx::common::TBatchListSettings m_settings;
    kx::common::TBatchFileListPanel* m_panel;
    QPushButton* m_start;
    QPushButton* m_exit;

private:
    QString m_section;
    QVBoxLayout* m_options;
};

// The six date/time spin edits ("年" ... "秒") of the date tools, with their settings values.
class TDateTimeEdits {
public:
    enum Field { Year, Month, Day, Hour, Min, Sec, FieldCount };
    // Ranges: the given date's (1..65535, 1..12, 1..31, 0..23, 0..59, 0..59), or 0..65535 for
    // every field of a distance.
    TDateTimeEdits(QWidget* parent, bool distance);

    QGroupBox* Row() const { return m_row; }
    QSpinBox* Edit(Field f) const { return m_edits[size_t(f)]; }
    DateFields Value() const;
    void SetValue(const DateFields& value);
    void SetEnabled(bool on);
    // "Year", "Month", ... in the section, with the defaults.
    void Load(kx::settings::TVxRegistryControl& store, const QString& section, const DateFields& defaults);
    void Save(kx::settings::TVxRegistryControl& store, const QString& section) const;

private:
    QGroupBox* m_row;
    std::array<QSpinBox*, FieldCount> m_edits{};
};

} // namespace kx::exiftools
