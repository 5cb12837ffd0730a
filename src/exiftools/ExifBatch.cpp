/*
 * Holds the per-file results of a batch run and the loop that drives each engine through the host.
 * The loop fills one result slot per file through the engine's callback and pairs each failure
 * with the writer's reason. The path helpers convert between Qt paths and the native bytes the
 * EXIF engine takes.
 */
#include "exiftools/ExifBatch.h"

#include "common/batch/OverwritePolicy.h"
#include "common/base/AtomicReplace.h"
#include "exif/ExifInfo.h"
#include "exiftools/plain/DateWrite.h"

#include <QFile>
#include <QFileInfo>

namespace kx::exiftools {

bool BatchReport::AnyFailed() const
{
    // Only reached files count, and an empty result is a file passed over, not a failure.
    for (int i = 0; i < processed && i < int(results.size()); ++i) {
        if (!results[size_t(i)].isEmpty() && !common::IsResultDone(results[size_t(i)]))
            return true;
    }
    return false;
}

QString BatchReport::ShownResult(int i) const
{
    // An index outside either vector reads as empty text, and so does a negative one, which
    // becomes huge after the size_t cast.
    const QString result = size_t(i) < results.size() ? results[size_t(i)] : QString();
    const QString reason = size_t(i) < reasons.size() ? reasons[size_t(i)] : QString();
    return reason.isEmpty() ? result : result + QStringLiteral(" (") + reason + QLatin1Char(')');
}

BatchReport RunBatch(const QStringList& files, common::IBatchHost& host, const QString& caption,
                     const std::function<QString(int index, bool& stop)>& process, std::string* failureReason)
{
    const base::InterruptibleWork interruptible;
    BatchReport report;
    // Both vectors are sized up front, so files that are never reached keep empty entries.
    report.results.resize(size_t(files.size()));
    report.reasons.resize(size_t(files.size()));
    host.BeginRun(caption, int(files.size()));
    for (int i = 0; i < files.size(); ++i) {
        if (host.IsCancelled() || base::InterruptRequested()) {
            report.cancelled = true;
            break;
        }
        host.ReportFile(i + 1, FileNameOf(files[i]));
        bool stop = false;
        // Cleared before each file so that a reason left by an earlier file is not attached to
        // this one. A reason is kept only beside a failed result.
        if (failureReason)
            failureReason->clear();
        report.results[size_t(i)] = process(i, stop);
        const QString& result = report.results[size_t(i)];
        if (failureReason && !failureReason->empty() && !result.isEmpty() && !common::IsResultDone(result))
            report.reasons[size_t(i)] = QString::fromStdString(*failureReason);
        // A file that asked to stop still counts as processed and keeps its result.
        report.processed = i + 1;
        if (stop) {
            report.cancelled = true;
            break;
        }
    }
    host.EndRun();
    return report;
}

std::string NativePath(const QString& path)
{
    const QByteArray n = QFile::encodeName(path);
    return std::string(n.constData(), size_t(n.size()));
}

QString QtPath(const std::string& native)
{
    return QFile::decodeName(QByteArray(native.data(), qsizetype(native.size())));
}

QString FileNameOf(const QString& path)
{
    return QFileInfo(path).fileName();
}

QString ExifDateText(int year, int month, int day, int hour, int minute, int second)
{
    return QString::fromStdString(ExifDateString(year, month, day, hour, minute, second));
}

bool IsJpegPath(const QString& path)
{
    return exif::CExifInfo::IsJpegFileName(NativePath(path));
}

} // namespace kx::exiftools
