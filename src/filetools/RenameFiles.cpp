#include "filetools/RenameFiles.h"

#include "common/base/AtomicReplace.h"
#include "common/batch/FileOperation.h"
#include "common/batch/OverwritePolicy.h"
#include "common/batch/ScopedFileOperationOptions.h"
#include "exif/ExifInfo.h"
#include "exif/ExifInfoFile.h"
#include "filetools/RenameJournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <sys/stat.h>

#include <algorithm>
#include <array>

namespace kx::filetools {

namespace {

// A maker or model text may hold anything a camera or an editor wrote; in a new name it must not
// reach another folder.
QString safeFieldText(QString text)
{
    text.replace(QLatin1Char('/'), QLatin1Char('_'));
    text.replace(QChar(u'\0'), QLatin1Char('_'));
    return text;
}

// A name the file system takes for a file in the folder: not empty, not "." or "..", within its
// length limit, without a folder separator or NUL.
bool isUsableName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || name.contains(QLatin1Char('/')) || name.contains(QChar(u'\0')))
        return false;
    return QFile::encodeName(name).size() <= kMaxNameBytes;
}

bool lstatOf(const QString& path, struct stat& st)
{
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// Compares names as the folder they are in does: letter case matters unless the file system
// ignores it there (a FAT stick, a case-folding folder). Probed once per folder with a listed
// file, whose name in the other case then reaches the same entry.
// The folder itself is named by its identity, so that two spellings of one folder (a link to it,
// "./") give one key.
class FolderNameRule {
public:
    QString Key(const TRenameRow& row, const QString& name)
    {
        return folderId(row.folder) + (ignoresCase(row) ? name.toCaseFolded() : name);
    }

private:
    QString folderId(const QString& folder)
    {
        auto it = m_folderIds.constFind(folder);
        if (it == m_folderIds.constEnd()) {
            struct stat st {};
            const QString id = ::stat(QFile::encodeName(folder).constData(), &st) == 0
                                   ? QStringLiteral("#%1:%2/").arg(quint64(st.st_dev)).arg(quint64(st.st_ino))
                                   : QDir::cleanPath(folder) + QLatin1Char('/');
            it = m_folderIds.insert(folder, id);
        }
        return *it;
    }

    bool ignoresCase(const TRenameRow& row)
    {
        const auto it = m_ignoresCase.constFind(row.folder);
        if (it != m_ignoresCase.constEnd())
            return *it;
        bool ignores = false;
        QString other = row.oldName.toUpper();
        if (other == row.oldName)
            other = row.oldName.toLower();
        struct stat a {}, b {};
        if (other != row.oldName && lstatOf(row.OldPath(), a) && lstatOf(row.folder + other, b))
            ignores = a.st_dev == b.st_dev && a.st_ino == b.st_ino;
        else if (other == row.oldName)
            return false;  // nothing to probe with (no letters); asked again for the next file
        m_ignoresCase.insert(row.folder, ignores);
        return ignores;
    }

    QHash<QString, bool> m_ignoresCase;
    QHash<QString, QString> m_folderIds;
};

// The extension with its dot, cut as NameWithoutExt cuts it.
QString extensionOf(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

QString baseOf(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString twoDigits(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

struct DateKey {
    int year = 0, month = 0, day = 0;
};

bool differsAt(const DateKey& a, const DateKey& b, DateUnit unit)
{
    switch (unit) {
    case DateUnit::Day: if (a.day != b.day) return true; [[fallthrough]];
    case DateUnit::Month: if (a.month != b.month) return true; [[fallthrough]];
    case DateUnit::Year: return a.year != b.year;
    case DateUnit::None: return false;
    }
    return false;
}

} // namespace

QString InfoFilePath(const QString& folder, const QString& pictureName)
{
    return folder + QString::fromUtf8(kx::exif::kInfoFileFolder.data(), qsizetype(kx::exif::kInfoFileFolder.size()))
           + QLatin1Char('/') + pictureName
           + QString::fromUtf8(kx::exif::kInfoFileExtension.data(), qsizetype(kx::exif::kInfoFileExtension.size()));
}

TOneFileInfoInRenameOperate TOneFileInfoInRenameOperate::Read(kx::exif::CExifInfo& engine, const QString& path)
{
    TOneFileInfoInRenameOperate info;
    std::string time;
    engine.CameraMake.clear();
    engine.CameraModel.clear();
    engine.GetShotDateTime(QFile::encodeName(path).toStdString(), false, time, 0, true);
    info.shotTime = QString::fromUtf8(time).trimmed();
    info.maker = QString::fromUtf8(engine.CameraMake).trimmed();
    info.model = QString::fromUtf8(engine.CameraModel).trimmed();
    return info;
}

bool CRenameFiles::SplitTime(const QString& time, int& year, int& month, int& day, int& hour, int& minute, int& second)
{
    year = month = day = hour = minute = second = 0;
    if (time.size() < 10)
        return false;
    bool ok1 = false, ok2 = false, ok3 = false;
    year = time.mid(0, 4).toInt(&ok1);
    month = time.mid(5, 2).toInt(&ok2);
    day = time.mid(8, 2).toInt(&ok3);
    if (!ok1 || !ok2 || !ok3)
        return false;
    if (time.size() >= 19) {
        hour = time.mid(11, 2).toInt();
        minute = time.mid(14, 2).toInt();
        second = time.mid(17, 2).toInt();
    }
    return true;
}

QStringList TRenamePreview::Messages() const
{
    if (parse != PatternResult::Ok)
        return {kPatternMessage};
    QStringList out;
    if (missingData)
        out << kMsgNoShotTime;
    if (exists)
        out << kMsgNameExists;
    if (duplicate)
        out << kMsgNameDuplicate;
    if (invalidName)
        out << kMsgNameInvalid;
    if (listedTwice)
        out << kMsgFileListedTwice;
    return out;
}

TRenamePreview CRenameFiles::Preview(const std::vector<TRenameRow>& rows, const TRenameOptions& options)
{
    TRenamePreview preview;
    TRenamePattern pattern;
    preview.parse = pattern.Parse(options.pattern);
    if (preview.parse != PatternResult::Ok)
        return preview;

    const bool needTime = pattern.NeedsTime();
    const bool needMaker = pattern.NeedsMaker();
    const bool needModel = pattern.NeedsModel();
    const DateUnit unit = pattern.ResetUnit();

    QString prevMaker, prevModel;
    DateKey prevDate;
    FolderNameRule names;
    QSet<QString> earlierNewPaths;  // full paths named by earlier rows
    QSet<QString> earlierOldPaths;  // old full paths of earlier rows that get a name
    QSet<QString> listed;           // old full paths of every earlier row
    preview.newNames.reserve(qsizetype(rows.size()));

    for (const TRenameRow& row : rows) {
        const QString oldBase = baseOf(row.oldName);
        QString ext = extensionOf(row.oldName);
        if (options.extCase == ExtCase::Upper)
            ext = ext.toUpper();
        else if (options.extCase == ExtCase::Lower)
            ext = ext.toLower();

        DateKey date;
        int hour = 0, minute = 0, second = 0;
        const bool hasTime = CRenameFiles::SplitTime(row.info.shotTime, date.year, date.month, date.day, hour, minute, second)
                             && date.year != 0 && date.month != 0 && date.day != 0;

        QString name;
        bool missing = false;
        for (PatternElement& e : pattern.Elements()) {
            if (e.kind == ElementKind::Literal) {
                name += e.text;
                continue;
            }
            if ((needMaker && row.info.maker.isEmpty()) || (needModel && row.info.model.isEmpty())
                || (needTime && !hasTime)) {
                missing = true;
                break;
            }
            bool reset = false;
            if (options.resetByMaker && needMaker) {
                if (row.info.maker != prevMaker && !prevMaker.isEmpty())
                    reset = true;
                prevMaker = row.info.maker;
            }
            if (options.resetByModel && needModel) {
                if (row.info.model != prevModel && !prevModel.isEmpty())
                    reset = true;
                prevModel = row.info.model;
            }
            if (options.resetByDate && unit != DateUnit::None) {
                if (differsAt(prevDate, date, unit))
                    reset = true;
                prevDate = date;
            }
            if (reset)
                pattern.ResetCounters(options.valueAfterReset);

            switch (e.kind) {
            case ElementKind::Counter:
                name += QStringLiteral("%1").arg(e.current, e.width, 10, QLatin1Char('0'));
                e.current += e.step;
                break;
            case ElementKind::Year4: name += QStringLiteral("%1").arg(date.year, 4, 10, QLatin1Char('0')); break;
            case ElementKind::Year2: name += twoDigits(date.year % 100); break;
            case ElementKind::Month: name += twoDigits(date.month); break;
            case ElementKind::Day: name += twoDigits(date.day); break;
            case ElementKind::Hour: name += twoDigits(hour); break;
            case ElementKind::Minute: name += twoDigits(minute); break;
            case ElementKind::Second: name += twoDigits(second); break;
            case ElementKind::Maker: name += safeFieldText(row.info.maker); break;
            case ElementKind::Model: name += safeFieldText(row.info.model); break;
            case ElementKind::OldName: name += oldBase; break;
            case ElementKind::OldNameUpper: name += oldBase.toUpper(); break;
            case ElementKind::OldNameLower: name += oldBase.toLower(); break;
            case ElementKind::Literal: break;
            }
        }

        QString newName;
        if (missing) {
            preview.missingData = true;
        } else if (!isUsableName(name + ext)) {
            preview.invalidName = true;
        } else {
            newName = name + ext;
        }

        // The same file twice would be renamed once and then fail as missing.
        const QString oldKey = names.Key(row, row.oldName);
        if (listed.contains(oldKey)) {
            newName.clear();
            preview.listedTwice = true;
        }
        listed.insert(oldKey);

        if (!newName.isEmpty() && names.Key(row, newName) != oldKey) {
            const QString newPath = row.folder + newName;
            struct stat existing {}, old {};
            // An existing entry under the new name, unless it is this very entry in another
            // letter case (a folder that ignores case) or an earlier row renames it away first.
            const bool taken = lstatOf(newPath, existing)
                               && !(lstatOf(row.OldPath(), old) && old.st_dev == existing.st_dev
                                    && old.st_ino == existing.st_ino
                                    && newName.compare(row.oldName, Qt::CaseInsensitive) == 0);
            if (earlierNewPaths.contains(names.Key(row, newName))) {
                newName.clear();
                preview.duplicate = true;
            } else if (taken && !earlierOldPaths.contains(names.Key(row, newName))) {
                newName.clear();
                preview.exists = true;
            }
        }
        if (!newName.isEmpty()) {
            earlierNewPaths.insert(names.Key(row, newName));
            earlierOldPaths.insert(oldKey);
        }
        preview.newNames << newName;
    }
    return preview;
}

std::vector<int> CRenameFiles::SortOrder(const std::vector<TRenameRow>& rows, int first, int second, int third)
{
    const int keys[3] = {first + 1, second, third};
    // Folded once, not at every comparison.
    std::vector<std::array<QString, 5>> texts(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const TRenameRow& r = rows[i];
        texts[i] = {QString(), r.OldPath().toLower(), r.info.shotTime.toLower(), r.info.maker.toLower(),
                    r.info.model.toLower()};
    }
    std::vector<int> order(rows.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        for (int key : keys) {
            if (key <= SortNone || key > SortModel)
                return false;
            const int c = QString::localeAwareCompare(texts[size_t(a)][size_t(key)], texts[size_t(b)][size_t(key)]);
            if (c != 0)
                return c < 0;
        }
        return false;
    });
    return order;
}

bool TRenameRunResult::AnyFailed() const
{
    for (const QString& s : status)
        if (!s.isEmpty() && !kx::common::IsResultDone(s))
            return true;
    return false;
}

QString TRenameRunResult::ShownStatus(size_t i) const
{
    const QString s = i < status.size() ? status[i] : QString();
    const QString reason = i < reasons.size() ? reasons[i] : QString();
    return reason.isEmpty() ? s : s + QStringLiteral(" (") + reason + QLatin1Char(')');
}

TRenameRunResult CRenameFiles::Run(const std::vector<TRenameRow>& rows, const QStringList& newNames,
                                   kx::common::IBatchHost& host, kx::common::TFileOperation& fileOp,
                                   TRenameJournal* journal)
{
    using kx::common::TFileOperation;
    TRenameRunResult result;
    result.status.assign(rows.size(), QString());
    result.reasons.assign(rows.size(), QString());
    // An existing file is never replaced: the preview rules one out, and one that appeared since
    // must not be lost.
    const kx::common::TScopedFileOperationOptions scoped(
        fileOp, TFileOperation::AllowUndo | TFileOperation::FilesOnly | TFileOperation::NoConfirmMkDir
                    | TFileOperation::NoErrorUI | TFileOperation::Silent);
    // An interrupt of the command line ends the run after the file in hand, as a cancel does;
    // what was done is still journaled below.
    const kx::base::InterruptibleWork interruptible;
    std::vector<TRenameJournal::Entry> done;
    const int count = int(rows.size());
    host.BeginRun(kRenameCaption, count);
    for (int i = 0; i < count; ++i) {
        if (host.IsCancelled() || kx::base::InterruptRequested()) {
            result.cancelled = true;
            break;
        }
        const TRenameRow& row = rows[size_t(i)];
        host.ReportFile(i + 1, row.oldName);
        const QString newName = i < newNames.size() ? newNames[i] : QString();
        if (newName.isEmpty()) {
            result.status[size_t(i)] = kRenameFailed;
            continue;
        }
        const QString from = row.OldPath();
        const QString to = row.folder + newName;
        if (fileOp.RenamePairs({{from, to}})) {
            result.status[size_t(i)] = kx::common::kResultDone;
            if (from != to)
                done.push_back(TRenameJournal::MakeEntry(from, to));
        } else {
            result.status[size_t(i)] = kRenameFailed;
            result.reasons[size_t(i)] = fileOp.LastError();
        }
    }
    // The info files follow their pictures, also those renamed before a cancel or an interrupt:
    // stopping early never parts a picture from its info file. A stale info file under the new
    // name belongs to no picture any more and is replaced.
    for (int i = 0; i < count; ++i) {
        if (!kx::common::IsResultDone(result.status[size_t(i)]))
            continue;
        const TRenameRow& row = rows[size_t(i)];
        const QString from = InfoFilePath(row.folder, row.oldName);
        const QString to = InfoFilePath(row.folder, newNames[i]);
        if (from == to || !QFileInfo::exists(from))
            continue;
        fileOp.options |= TFileOperation::NoConfirmation;
        const bool ok = fileOp.MovePairs({{from, to}});
        fileOp.options &= ~unsigned(TFileOperation::NoConfirmation);
        if (ok) {
            done.push_back(TRenameJournal::MakeEntry(from, to));
        } else {
            result.status[size_t(i)] = kInfoFileFailed;
            result.reasons[size_t(i)] = fileOp.LastError();
        }
    }
    host.EndRun();
    if (journal && !done.empty() && !journal->AppendRun(done))
        result.journalError = journal->LastError();
    return result;
}

} // namespace kx::filetools
