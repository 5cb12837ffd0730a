/*
 * Keeps the rename journal as a JSON file of runs, each run a list of entries holding old path,
 * new path and the new file's size, modification time and inode. AppendRun and UndoLast each read
 * the whole journal, change the list of runs and rewrite it through an atomic file replace, all
 * while an exclusive flock on a ".lock" file beside the journal is held. Writing trims the oldest
 * runs. UndoLast takes the last run and renames its files back in reverse order, pictures before
 * their info files, checking each file's fingerprint and never overwriting an existing name.
 */
#include "filetools/RenameJournal.h"

#include "common/base/AtomicReplace.h"
#include "common/base/Helpers.h"

#include "exif/ExifInfoFile.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kx::filetools {

namespace {

const QString kJournalName = QStringLiteral("rename-journal.json");
constexpr int kJournalVersion = 1;

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

bool statOf(const QString& path, struct stat& st)
{
    return ::lstat(native(path).constData(), &st) == 0;
}

std::int64_t modifiedNs(const struct stat& st)
{
    // Nanoseconds since the epoch; for example, 2 s and 5 ns give 2000000005.
    return std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

bool existsOrLink(const QString& path)
{
    // lstat, so a symlink counts as present even when its target is gone, and such a name is
    // treated as taken.
    struct stat st;
    return statOf(path, st);
}

// Renames without ever replacing a file that holds the target name.
bool renameNoReplace(const QString& from, const QString& to, int& error)
{
#ifdef RENAME_NOREPLACE
    // With RENAME_NOREPLACE the call fails with EEXIST when the target name exists. EINVAL or
    // ENOSYS mean the file system or kernel does not offer the flag, so the hard-link path below
    // is tried instead.
    if (::renameat2(AT_FDCWD, native(from).constData(), AT_FDCWD, native(to).constData(), RENAME_NOREPLACE) == 0)
        return true;
    error = errno;
    if (error != EINVAL && error != ENOSYS)
        return false;
#endif
    // Without kernel support: a hard link fails when the name is taken, and is undone on error.
    if (::link(native(from).constData(), native(to).constData()) != 0) {
        error = errno;
        return false;
    }
    // The file now has both names. If the old one cannot be removed, the new link is dropped
    // again, so the file keeps only its old name.
    if (::unlink(native(from).constData()) != 0) {
        error = errno;
        ::unlink(native(to).constData());
        return false;
    }
    return true;
}

QJsonObject toJson(const TRenameJournal::Entry& e)
{
    QJsonObject o;
    o[QStringLiteral("old")] = e.oldPath;
    o[QStringLiteral("new")] = e.newPath;
    // The 64-bit numbers are stored as strings, because JSON numbers are read as doubles and would
    // lose digits above 2^53, as a large inode could.
    o[QStringLiteral("size")] = QString::number(e.size);
    o[QStringLiteral("mtime")] = QString::number(e.modifiedNs);
    o[QStringLiteral("inode")] = QString::number(e.inode);
    return o;
}

TRenameJournal::Entry fromJson(const QJsonObject& o)
{
    TRenameJournal::Entry e;
    e.oldPath = o[QStringLiteral("old")].toString();
    e.newPath = o[QStringLiteral("new")].toString();
    // A missing or non-numeric field reads as 0.
    e.size = o[QStringLiteral("size")].toString().toLongLong();
    e.modifiedNs = o[QStringLiteral("mtime")].toString().toLongLong();
    e.inode = o[QStringLiteral("inode")].toString().toULongLong();
    return e;
}

// Holds the journal's lock file for one read-change-write, so that two programs renaming at the
// same time never drop each other's runs.
class JournalLock {
public:
    explicit JournalLock(const QString& journalFile)
    {
        const QString folder = QFileInfo(journalFile).absolutePath();
        QDir().mkpath(folder);
        // The lock file is created with mode 0600. The flock wait is retried when a signal
        // interrupts it. When the file cannot be opened, m_fd stays negative and no lock is held.
        m_fd = ::open(native(journalFile + QStringLiteral(".lock")).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd >= 0)
            while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~JournalLock()
    {
        // Closing the descriptor releases the flock.
        if (m_fd >= 0)
            ::close(m_fd);
    }
    JournalLock(const JournalLock&) = delete;
    JournalLock& operator=(const JournalLock&) = delete;

private:
    int m_fd = -1;
};

// For "<folder>/Exif Info/<picture>.DEI" the picture's path "<folder>/<picture>", else empty.
QString pictureOfInfoFile(const QString& path)
{
    const QString infoFolder = QString::fromUtf8(kx::exif::kInfoFileFolder.data(), qsizetype(kx::exif::kInfoFileFolder.size()));
    const QString infoExt = QString::fromUtf8(kx::exif::kInfoFileExtension.data(), qsizetype(kx::exif::kInfoFileExtension.size()));
    const QFileInfo fi(path);
    const QString name = fi.fileName();
    // For example, "/p/Exif Info/a.jpg.DEI" gives "/p/a.jpg". A bare ".DEI", or a parent folder
    // other than the info folder, gives an empty string.
    if (!name.endsWith(infoExt) || name.size() == infoExt.size() || QFileInfo(fi.path()).fileName() != infoFolder)
        return {};
    return QFileInfo(fi.path()).path() + QLatin1Char('/') + name.left(name.size() - infoExt.size());
}

} // namespace

TRenameJournal::TRenameJournal(const QString& folder)
{
    QString dir = folder;
    // An empty folder falls back to the generic data location plus "/kaleidopix".
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/kaleidopix");
    m_file = QDir(dir).filePath(kJournalName);
}

TRenameJournal::Entry TRenameJournal::MakeEntry(const QString& oldPath, const QString& newPath)
{
    Entry e;
    e.oldPath = oldPath;
    e.newPath = newPath;
    struct stat st;
    // The file is looked at under its new name, after the rename. If lstat fails, the entry keeps
    // size -1 and inode 0, which no file matches, so undo reports it as changed.
    if (statOf(newPath, st)) {
        e.size = std::int64_t(st.st_size);
        e.modifiedNs = modifiedNs(st);
        e.inode = std::uint64_t(st.st_ino);
    }
    return e;
}

bool TRenameJournal::ParseRuns(const QByteArray& bytes, std::vector<std::vector<Entry>>& runs, QString* error)
{
    runs.clear();
    QJsonParseError perr;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &perr);
    if (perr.error != QJsonParseError::NoError || !doc.isObject()) {
        if (error)
            *error = perr.error != QJsonParseError::NoError ? perr.errorString() : QStringLiteral("not a journal");
        return false;
    }
    // A missing "runs" key reads as an empty array, which means zero runs and success. A
    // non-object run or entry reads as empty.
    for (const QJsonValue& run : doc.object()[QStringLiteral("runs")].toArray()) {
        std::vector<Entry> entries;
        for (const QJsonValue& e : run.toObject()[QStringLiteral("entries")].toArray())
            entries.push_back(fromJson(e.toObject()));
        runs.push_back(std::move(entries));
    }
    return true;
}

QByteArray TRenameJournal::Serialize(const std::vector<std::vector<Entry>>& runs)
{
    QJsonArray runArray;
    for (const std::vector<Entry>& run : runs) {
        QJsonArray entries;
        for (const Entry& e : run)
            entries.append(toJson(e));
        QJsonObject o;
        o[QStringLiteral("entries")] = entries;
        runArray.append(o);
    }
    QJsonObject root;
    root[QStringLiteral("version")] = kJournalVersion;
    root[QStringLiteral("runs")] = runArray;
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

bool TRenameJournal::IsSound(const Entry& e)
{
    const auto usableName = [](const QString& path) {
        const QString name = QFileInfo(path).fileName();
        return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..");
    };
    // A rename of this program keeps a file in its folder, and names it by an absolute path.
    return e.oldPath.startsWith(QLatin1Char('/')) && e.newPath.startsWith(QLatin1Char('/'))
           && !e.oldPath.contains(QChar(u'\0')) && !e.newPath.contains(QChar(u'\0'))
           && usableName(e.oldPath) && usableName(e.newPath) && e.oldPath != e.newPath
           && QDir::cleanPath(QFileInfo(e.oldPath).path()) == QDir::cleanPath(QFileInfo(e.newPath).path());
}

bool TRenameJournal::read(std::vector<std::vector<Entry>>& runs) const
{
    runs.clear();
    QFile f(m_file);
    // No journal file yet means zero runs, not an error.
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly)) {
        m_error = f.errorString();
        return false;
    }
    // The size is checked before reading. The read is also capped at one byte past the limit, so a
    // file that grows in between still fails to parse rather than being read whole.
    if (f.size() > kMaxJournalBytes) {
        m_error = QStringLiteral("damaged journal (too large): ") + m_file;
        return false;
    }
    QString why;
    if (!ParseRuns(f.read(kMaxJournalBytes + 1), runs, &why)) {
        m_error = QStringLiteral("damaged journal: ") + m_file + QStringLiteral(" (") + why + QLatin1Char(')');
        return false;
    }
    return true;
}

bool TRenameJournal::write(const std::vector<std::vector<Entry>>& runs)
{
    size_t first = runs.size();
    size_t entries = 0;
    // Walks back from the newest run. The newest is always kept, because the break test needs
    // first < runs.size(). Older runs are added until kMaxRuns runs are kept or the next run would
    // push the count past kMaxEntries. Example, oldest to newest: 60000, 30000, 80000 entries.
    // 80000 is kept, then 80000 + 30000 > 100000 stops the walk, so only the newest run is
    // written.
    while (first > 0) {
        const size_t size = runs[first - 1].size();
        if (first < runs.size() && (runs.size() - first >= size_t(kMaxRuns) || entries + size > size_t(kMaxEntries)))
            break;
        entries += size;
        --first;
    }
    const QByteArray bytes = Serialize(std::vector<std::vector<Entry>>(runs.begin() + std::ptrdiff_t(first), runs.end()));

    if (!QDir().mkpath(QFileInfo(m_file).absolutePath())) {
        m_error = QStringLiteral("cannot create ") + QFileInfo(m_file).absolutePath();
        return false;
    }
    std::string reason;
    // The replace is atomic, so readers see either the old bytes or the new, never a partial file.
    const bool ok = kx::base::WriteFileAtomically(
        native(m_file).toStdString(),
        [&](int fd) { return kx::base::WriteAll(fd, bytes.constData(), size_t(bytes.size())); }, &reason);
    if (!ok)
        m_error = QString::fromStdString(reason);
    return ok;
}

bool TRenameJournal::AppendRun(const std::vector<Entry>& entries)
{
    // The lock spans the read and the write, so a run appended by another process in between
    // cannot be overwritten.
    JournalLock lock(m_file);
    std::vector<std::vector<Entry>> runs;
    // A damaged journal is started afresh rather than blocking every later rename.
    if (!read(runs))
        runs.clear();
    // An empty entries list is still appended as a run.
    runs.push_back(entries);
    return write(runs);
}

std::vector<std::vector<TRenameJournal::Entry>> TRenameJournal::Runs() const
{
    std::vector<std::vector<Entry>> runs;
    // On a read error the list comes back empty and LastError holds the reason.
    read(runs);
    return runs;
}

TRenameJournal::UndoResult TRenameJournal::UndoLast()
{
    UndoResult result;
    JournalLock lock(m_file);
    std::vector<std::vector<Entry>> runs;
    // An unreadable journal is left untouched here, unlike in AppendRun.
    if (!read(runs)) {
        result.journalError = true;
        return result;
    }
    if (runs.empty())
        return result;
    result.hadRun = true;
    // The run leaves the journal whatever happens below. Its skipped entries are dropped with it
    // when the journal is rewritten.
    const std::vector<Entry> run = runs.back();
    runs.pop_back();

    // An info file goes back only with its picture: pictures first, then the info files of the
    // pictures that went back (and those whose picture is not in the run).
    QHash<QString, size_t> pictureOf;  // the picture entry's new path -> its index
    for (size_t i = 0; i < run.size(); ++i)
        pictureOf.insert(run[i].newPath, i);
    std::vector<qsizetype> pictureOfInfo(run.size(), -1);
    for (size_t i = 0; i < run.size(); ++i) {
        // For example, an entry renamed to "/p/Exif Info/b.jpg.DEI" is tied to the picture entry
        // whose new path is "/p/b.jpg".
        const QString picture = pictureOfInfoFile(run[i].newPath);
        const auto it = picture.isEmpty() ? pictureOf.constEnd() : pictureOf.constFind(picture);
        if (it != pictureOf.constEnd())
            pictureOfInfo[i] = qsizetype(*it);
    }
    std::vector<bool> restored(run.size(), false);
    const auto undoOne = [&](size_t i) {
        const Entry& e = run[i];
        if (!IsSound(e)) {
            result.skipped << e.newPath + QStringLiteral(": not a rename of this program (edited journal)");
            return;
        }
        struct stat st;
        if (!statOf(e.newPath, st)) {
            result.skipped << e.newPath + QStringLiteral(": removed since the rename");
            return;
        }
        // Size, modification time and inode must all match what MakeEntry recorded right after the
        // rename.
        if (std::int64_t(st.st_size) != e.size || modifiedNs(st) != e.modifiedNs || std::uint64_t(st.st_ino) != e.inode) {
            result.skipped << e.newPath + QStringLiteral(": changed since the rename");
            return;
        }
        if (existsOrLink(e.oldPath)) {
            result.skipped << e.newPath + QStringLiteral(": the old name is taken by ") + e.oldPath;
            return;
        }
        int error = 0;
        // The no-replace rename still guards against the old name being taken after the check
        // above.
        if (!renameNoReplace(e.newPath, e.oldPath, error)) {
            result.skipped << e.newPath + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
            return;
        }
        restored[i] = true;
        result.restored << e.newPath + QStringLiteral(" -> ") + e.oldPath;
    };
    // Reverse order unwinds chains. For a->b then b->c, c goes back to b first, which frees b for
    // b->a.
    for (size_t i = run.size(); i-- > 0;)
        if (pictureOfInfo[i] < 0)
            undoOne(i);
    // Info files go last, each only after its own picture was restored in the pass above.
    for (size_t i = run.size(); i-- > 0;) {
        if (pictureOfInfo[i] < 0)
            continue;
        if (!restored[size_t(pictureOfInfo[i])]) {
            result.skipped << run[i].newPath + QStringLiteral(": its picture keeps its new name");
            continue;
        }
        undoOne(i);
    }
    // The shortened journal is written even when every file was skipped.
    if (!write(runs))
        result.journalError = true;
    return result;
}

} // namespace kx::filetools
