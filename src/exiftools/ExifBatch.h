#pragma once
// What every EXIF batch engine shares: the per-file results of a run and the run loop.
#include "common/batch/BatchHost.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

namespace kx::exiftools {

// Results of one run, one per input file in order: "v", the failure reason, or empty for a file
// that was passed over without an error (export/import) or not reached (cancelled run).
struct BatchReport {
    std::vector<QString> results;
    // Beside a failure, why the system refused (no space left, read-only file ...); may be empty.
    std::vector<QString> reasons;
    int processed = 0;       // files reached before the end or the cancel
    bool cancelled = false;

    bool AnyFailed() const;  // any reached file with a text other than "v" and not empty
    // File i's result as windows and the command line show it: the text, then the reason in
    // brackets when there is one.
    QString ShownResult(int i) const;
};

// The common loop: BeginRun, cancel test and ReportFile before every file, EndRun.
// `process` returns the file's result text; `stop` set by it ends the run after that file.
// `failureReason`, when given, is emptied before each file and read after a failure: the engine's
// LastWriteReason, which its writer fills.
BatchReport RunBatch(const QStringList& files, common::IBatchHost& host, const QString& caption,
                     const std::function<QString(int index, bool& stop)>& process,
                     std::string* failureReason = nullptr);

// Native path bytes for the EXIF engine.
std::string NativePath(const QString& path);
// Native path bytes back to a path.
QString QtPath(const std::string& native);
// The name part of a path.
QString FileNameOf(const QString& path);
// "YYYY:MM:DD HH:MM:SS" with a four-digit year and two-digit fields.
QString ExifDateText(int year, int month, int day, int hour, int minute, int second);
// True for the picture extensions the EXIF engine reads.
bool IsJpegPath(const QString& path);

} // namespace kx::exiftools
