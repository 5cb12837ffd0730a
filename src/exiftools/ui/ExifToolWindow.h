#pragma once
// The EXIF batch tool windows: the batch-window base with the EXIF run tail (the engine on a
// worker with an EXIF engine of its own, the results as a BatchReport), and the date edits.
#include "common/ui/BatchToolServices.h"
#include "common/ui/BatchToolWindow.h"
#include "exiftools/DateShift.h"
#include "exiftools/ExifBatch.h"
#include "exif/ExifInfo.h"

#include <array>

class QGroupBox;
class QSpinBox;

namespace kx::settings {
class TVxRegistryControl;
}

namespace kx::exiftools {

class TExifToolWindow : public kx::common::TBatchToolWindow {
    Q_OBJECT
public:
    using TBatchToolWindow::TBatchToolWindow;

protected:
    // Runs job(host, engine) on a worker over an engine of its own, then shows the report.
    template <class Job>
    void RunReport(Job job)
    {
        auto engine = kx::common::WorkerEngineLike(m_services.engine);
        RunOnWorker([job = std::move(job), engine](kx::common::IBatchHost& host) { return job(host, *engine); },
                    [this](const BatchReport& report) { ShowReport(report); });
    }
    // Writes each reached file's result into the list and tells when any failed or the run was
    // stopped before the end.
    void ShowReport(const BatchReport& report);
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
    // The same values of another date than the one shown.
    static void Save(kx::settings::TVxRegistryControl& store, const QString& section, const DateFields& value);

private:
    QGroupBox* m_row;
    std::array<QSpinBox*, FieldCount> m_edits{};
};

} // namespace kx::exiftools
