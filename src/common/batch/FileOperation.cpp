#include "common/batch/FileOperation.h"

#include "common/base/AtomicReplace.h"
#include "common/base/Helpers.h"

#include "platform/TrashService.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kx::common {

namespace {

bool existsOrLink(const QString& path)
{
    const QFileInfo fi(path);
    return fi.exists() || fi.isSymLink();
}

bool hasWildcard(const QString& name)
{
    return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
}

// Entries of the folder that match the wildcard of the last component, letter case ignored
// as the shell does.
QStringList expandWildcard(const QString& pattern, bool filesOnly)
{
    const QFileInfo fi(pattern);
    QDir dir(fi.path());
    QDir::Filters filters = QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    if (!filesOnly)
        filters |= QDir::Dirs;
    dir.setFilter(filters);
    dir.setNameFilters({fi.fileName()});
    QStringList out;
    for (const QString& name : dir.entryList(filters, QDir::Name))
        out << dir.filePath(name);
    return out;
}

// The program's free name: base + "_(" + counter of at least three digits + ")" + extension.
QString freeName(const QString& path)
{
    return QFile::decodeName(QByteArray::fromStdString(base::UniqueFileName(QFile::encodeName(path).toStdString())));
}

bool lstatOf(const QString& path, struct stat& st)
{
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// Both names are one file to the file system (a hard link, or a spelling that a folder ignoring
// letter case takes for the same entry); links are not followed, so a link to a file is not it.
bool sameFile(const QString& a, const QString& b)
{
    struct stat sa {}, sb {};
    return lstatOf(a, sa) && lstatOf(b, sb) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// A folder itself, not a link to one: a link at a destination name is replaced, never entered.
bool isRealFolder(const QString& path)
{
    struct stat st {};
    return lstatOf(path, st) && S_ISDIR(st.st_mode);
}

// The two names are one entry of a folder that ignores letter case (a case-only rename there),
// not two names of one file (hard links), which a rename would silently leave both in place.
bool sameEntry(const QString& a, const QString& b)
{
    return sameFile(a, b) && a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

void TFileOperation::begin()
{
    m_errors.clear();
}

bool TFileOperation::fail(const QString& text)
{
    m_lastError = text;
    m_errors << text;
    if (onError)
        onError(text);
    return false;
}

std::vector<TFileOperation::Pair> TFileOperation::ParseLines(const QStringList& lines, const QString& destFolder)
{
    bool pairMode = false;
    for (const QString& l : lines)
        pairMode = pairMode || l.contains(QLatin1Char('='));

    std::vector<Pair> out;
    for (const QString& line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        if (pairMode && line.contains(QLatin1Char('='))) {
            qsizetype split = line.indexOf(QLatin1Char('='));
            for (qsizetype at = split; at >= 0; at = line.indexOf(QLatin1Char('='), at + 1)) {
                if (existsOrLink(line.left(at))) {
                    split = at;
                    break;
                }
            }
            out.emplace_back(line.left(split), line.mid(split + 1));
        } else {
            // No own destination: the entry goes into the destination folder under its own name.
            const QString folder = destFolder.isEmpty() ? QString() : QDir(destFolder).absolutePath();
            out.emplace_back(line, folder.isEmpty() ? QString() : QDir(folder).filePath(QFileInfo(line).fileName()));
        }
    }
    return out;
}

bool TFileOperation::Copy(const QStringList& lines, const QString& destFolder)
{
    return run(ParseLines(lines, destFolder), false);
}

bool TFileOperation::Move(const QStringList& lines, const QString& destFolder)
{
    return run(ParseLines(lines, destFolder), true);
}

bool TFileOperation::CopyPairs(const std::vector<Pair>& pairs)
{
    return run(pairs, false);
}

bool TFileOperation::MovePairs(const std::vector<Pair>& pairs)
{
    return run(pairs, true);
}

bool TFileOperation::run(const std::vector<Pair>& pairs, bool move)
{
    begin();
    bool allOk = true;
    for (const auto& [source, destination] : pairs) {
        if (hasWildcard(QFileInfo(source).fileName())) {
            const QStringList matches = expandWildcard(source, options & FilesOnly);
            for (const QString& m : matches) {
                // A wildcard source names a folder as its destination.
                const QString dest = QDir(destination).filePath(QFileInfo(m).fileName());
                allOk = transferOne(m, dest, move) && allOk;
            }
            continue;
        }
        allOk = transferOne(source, destination, move) && allOk;
    }
    return allOk;
}

bool TFileOperation::transferOne(const QString& source, QString destination, bool move)
{
    if (destination.isEmpty())
        return fail(QStringLiteral("没有指定目标: ") + source);
    const QFileInfo src(source);
    if (!src.exists() && !src.isSymLink())
        return fail(QStringLiteral("源文件不存在: ") + source);

    // A destination that is an existing folder receives the source under its own name.
    if (isRealFolder(destination) && !src.isDir())
        destination = QDir(destination).filePath(src.fileName());
    // Also a hard link of the source: a rename onto it would do nothing and report success.
    if (sameFile(source, destination))
        return fail(QStringLiteral("源文件与目标文件相同: ") + source);

    const QString folder = QFileInfo(destination).absolutePath();
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("无法创建目标文件夹: ") + folder);

    if (existsOrLink(destination)) {
        if (options & RenameOnCollision) {
            destination = freeName(destination);
            if (existsOrLink(destination))
                return fail(QStringLiteral("没有空闲的文件名: ") + destination);
        } else {
            const bool replace = (options & NoConfirmation) || (confirmReplace && confirmReplace(destination));
            if (!replace)
                return fail(QStringLiteral("目标文件已存在: ") + destination);
            if (isRealFolder(destination) != (src.isDir() && !src.isSymLink()))
                return fail(QStringLiteral("无法覆盖目标: ") + destination);
        }
    }

    if (src.isDir() && !src.isSymLink()) {
        if (move && !existsOrLink(destination) && QDir().rename(source, destination))
            return true;
        if (!copyTree(source, destination))
            return false;
        if (move && !QDir(source).removeRecursively())
            return fail(QStringLiteral("无法删除源文件夹: ") + source);
        return true;
    }

    if (move) {
        // Same file system: a rename replaces the destination name in one step (a link there is
        // replaced, not followed); across file systems the copy below does the same.
        if (::rename(QFile::encodeName(source).constData(), QFile::encodeName(destination).constData()) == 0)
            return true;
    }
    if (!copyFileAtomic(source, destination))
        return false;
    if (move && !QFile::remove(source))
        return fail(QStringLiteral("无法删除源文件: ") + source);
    return true;
}

bool TFileOperation::copyTree(const QString& source, const QString& destination)
{
    if (!QDir().mkpath(destination))
        return fail(QStringLiteral("无法创建目标文件夹: ") + destination);
    bool ok = true;
    QDirIterator it(source, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo fi = it.fileInfo();
        const QString target = QDir(destination).filePath(fi.fileName());
        if (fi.isDir() && !fi.isSymLink())
            ok = copyTree(path, target) && ok;
        else
            ok = copyFileAtomic(path, target) && ok;
    }
    return ok;
}

bool TFileOperation::copyFileAtomic(const QString& source, const QString& destination)
{
    // A FIFO or device named like a picture is refused rather than waited on.
    const int in = base::OpenRegularFileForRead(QFile::encodeName(source).toStdString());
    if (in < 0)
        return fail(QStringLiteral("无法读取源文件: ") + source);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closeIn{in};
    struct stat sourceStat {};
    ::fstat(in, &sourceStat);

    // The destination appears complete or not at all; an existing one is replaced in one step.
    // A link at the destination name is replaced itself: the file it points to may lie anywhere.
    base::AtomicReplace out(QFile::encodeName(destination).toStdString(), base::LinkAtTarget::ReplaceName);
    if (!out.Begin())
        return fail(QStringLiteral("无法写入目标文件: ") + destination + QStringLiteral(" (")
                    + QString::fromStdString(out.Reason()) + QLatin1Char(')'));
    bool copied = true;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            out.Abandon();
            return fail(QStringLiteral("无法读取源文件: ") + source);
        }
        if (n == 0)
            break;
        if (!base::WriteAll(out.Fd(), buffer, std::size_t(n))) {
            out.SetWriteFailed(errno);
            copied = false;
            break;
        }
    }
    if (copied) {
        // A copy carries the source's permission bits and modification time.
        ::fchmod(out.Fd(), sourceStat.st_mode & 07777);
        const timespec times[2] = {sourceStat.st_atim, sourceStat.st_mtim};
        ::futimens(out.Fd(), times);
    }
    if (!copied || !out.Commit())
        return fail(QStringLiteral("无法写入目标文件: ") + destination + QStringLiteral(" (")
                    + QString::fromStdString(out.Reason()) + QLatin1Char(')'));
    return true;
}

bool TFileOperation::Delete(const QStringList& paths)
{
    begin();
    bool allOk = true;
    for (const QString& line : paths) {
        if (line.trimmed().isEmpty())
            continue;
        if (hasWildcard(QFileInfo(line).fileName())) {
            for (const QString& m : expandWildcard(line, options & FilesOnly))
                allOk = deleteOne(m) && allOk;
            continue;
        }
        allOk = deleteOne(line) && allOk;
    }
    return allOk;
}

bool TFileOperation::deleteOne(const QString& path)
{
    const QFileInfo fi(path);
    if (!fi.exists() && !fi.isSymLink())
        return fail(QStringLiteral("文件不存在: ") + path);
    if (options & AllowUndo) {
        const kx::platform::TrashResult trashed = kx::platform::MoveToTrash(path);
        return trashed.ok || fail(trashed.error);
    }
    const bool ok = (fi.isDir() && !fi.isSymLink()) ? QDir(path).removeRecursively() : QFile::remove(path);
    if (!ok)
        return fail(QStringLiteral("无法删除文件: ") + path);
    return true;
}

bool TFileOperation::Rename(const QStringList& lines)
{
    std::vector<Pair> pairs;
    for (const QString& line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        if (!line.contains(QLatin1Char('='))) {
            pairs.emplace_back(line, QString());
            continue;
        }
        const auto parsed = ParseLines({line}, {});
        pairs.push_back(parsed.front());
    }
    return RenamePairs(pairs);
}

bool TFileOperation::RenamePairs(const std::vector<Pair>& pairs)
{
    begin();
    bool allOk = true;
    for (auto [from, to] : pairs) {
        if (to.isEmpty()) {
            allOk = fail(QStringLiteral("没有指定新文件名: ") + from) && allOk;
            continue;
        }
        if (!to.contains(QLatin1Char('/')))
            to = QFileInfo(from).dir().filePath(to);
        if (!existsOrLink(from)) {
            allOk = fail(QStringLiteral("源文件不存在: ") + from) && allOk;
            continue;
        }
        if (from == to)
            continue;
        if (existsOrLink(to) && !sameEntry(from, to)) {
            if (options & RenameOnCollision)
                to = freeName(to);
            if (existsOrLink(to)) {
                allOk = fail(QStringLiteral("目标文件已存在: ") + to) && allOk;
                continue;
            }
        }
        QFile file(from);
        if (!file.rename(to) && !QDir().rename(from, to))
            allOk = fail(QStringLiteral("无法重命名文件: ") + from + QStringLiteral(" (") + file.errorString()
                         + QLatin1Char(')')) && allOk;
    }
    return allOk;
}

} // namespace kx::common
