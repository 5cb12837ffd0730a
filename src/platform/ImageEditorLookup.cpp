/*
 * Looks through desktop entries, folder by folder, for an application that edits raster images,
 * and prefers a file whose name contains "gimp". ApplicationFolders gives the search order,
 * readEntry parses each candidate's [Desktop Entry] keys, isEditor filters them, and
 * SplitDesktopExec turns Exec into a program and its arguments; the runner resolves a program
 * named without a path. A rank kept across all folders lets a later file replace an earlier find
 * only when it ranks better, so the result is the first usable gimp entry, else the first usable
 * other one.
 */
#include "platform/ImageEditorLookup.h"

#include "platform/DesktopEntryFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace kx::platform {

namespace {

// The keys of the [Desktop Entry] group, values with the string escapes undone.
QHash<QString, QString> readEntry(const QString& path)
{
    QHash<QString, QString> keys;
    QFile file(path);
    // A file over 256 KiB, or one that cannot be opened, gives no keys, so isEditor rejects it.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 256 * 1024)
        return keys;
    bool inGroup = false;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            // Only keys between "[Desktop Entry]" and the next header count; keys of any other
            // group are skipped.
            inGroup = line == "[Desktop Entry]";
            continue;
        }
        const int eq = line.indexOf('=');
        if (!inGroup || eq <= 0)
            continue;
        const QString key = QString::fromUtf8(line.left(eq).trimmed());
        // The first occurrence of a key wins, and later duplicates are ignored.
        if (keys.contains(key))
            continue;
        QString value;
        const QString text = QString::fromUtf8(line.mid(eq + 1).trimmed());
        // Undoes backslash escapes: "\s" becomes a space and "\t" a tab, and any other escaped
        // character is kept without its backslash, so `My\sEditor` gives "My Editor". A lone
        // backslash at the end is kept.
        for (int i = 0; i < text.size(); ++i) {
            if (text[i] == QLatin1Char('\\') && i + 1 < text.size()) {
                const QChar n = text[++i];
                value += n == QLatin1Char('s') ? QChar(' ') : n == QLatin1Char('t') ? QChar('\t') : n;
            } else {
                value += text[i];
            }
        }
        keys.insert(key, value);
    }
    return keys;
}

// An entry counts only when it is a shown Application whose Categories list RasterGraphics and
// whose MimeType lists at least one image/ type.
bool isEditor(const QHash<QString, QString>& keys)
{
    if (keys.value(QStringLiteral("Type")) != QLatin1String("Application"))
        return false;
    if (keys.value(QStringLiteral("Hidden")) == QLatin1String("true")
        || keys.value(QStringLiteral("NoDisplay")) == QLatin1String("true"))
        return false;
    const QStringList categories = keys.value(QStringLiteral("Categories")).split(QLatin1Char(';'));
    if (!categories.contains(QLatin1String("RasterGraphics")))
        return false;
    for (const QString& type : keys.value(QStringLiteral("MimeType")).split(QLatin1Char(';')))
        if (type.startsWith(QLatin1String("image/")))
            return true;
    return false;
}

int rank(const QString& fileName)
{
    // Gives 0 for a file name containing "gimp" in any case and 1 otherwise; FindImageEditor
    // treats the lower number as better.
    return fileName.contains(QLatin1String("gimp"), Qt::CaseInsensitive) ? 0 : 1;
}

} // namespace

QStringList ApplicationFolders()
{
    // The user's folder comes first, so its entries hide same-named ones in the system folders;
    // relative entries in XDG_DATA_DIRS are dropped.
    QStringList folders{XdgDataHome() + QStringLiteral("/applications")};
    QString dirs = QFile::decodeName(qgetenv("XDG_DATA_DIRS"));
    if (dirs.isEmpty())
        dirs = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString& dir : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(dir))
            folders << QDir::cleanPath(dir) + QStringLiteral("/applications");
    return folders;
}

// Splits on spaces and tabs outside double quotes, and inside quotes a backslash takes the next
// character literally. `any` marks that a word has begun, so `""` yields an empty word while a run
// of blanks yields none; `gimp "my file" %U` gives gimp, my file and %U.
QStringList SplitDesktopExec(const QString& exec)
{
    QStringList words;
    QString word;
    bool quoted = false, any = false;
    for (int i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            if (c == QLatin1Char('\\') && i + 1 < exec.size())
                word += exec[++i];
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                word += c;
        } else if (c == QLatin1Char('"')) {
            quoted = any = true;
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            if (any)
                words << word;
            word.clear();
            any = false;
        } else {
            word += c;
            any = true;
        }
    }
    if (any)
        words << word;
    return words;
}

std::optional<InstalledEditor> FindImageEditor(ICommandRunner& runner, const QStringList& folders)
{
    std::optional<InstalledEditor> best;
    // 2 is worse than any rank, so the first usable entry is always accepted.
    int bestRank = 2;
    QStringList seen;  // a desktop id found first hides the same id in later folders
    for (const QString& folder : folders) {
        const QDir dir(folder);
        for (const QString& name : dir.entryList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name)) {
            if (seen.contains(name))
                continue;
            seen << name;
            // A name is recorded as seen before this check, so a skipped file still hides the same
            // name in later folders. Checking the rank before reading saves parsing entries that
            // could not beat the current find.
            if (name == QLatin1String("kaleidopix.desktop") || rank(name) >= bestRank)
                continue;
            const auto keys = readEntry(dir.filePath(name));
            if (!isEditor(keys))
                continue;
            QStringList words = SplitDesktopExec(keys.value(QStringLiteral("Exec")));
            if (words.isEmpty())
                continue;
            QString program = words.takeFirst();
            // A bare command name is looked up through the runner; an empty result or a file that
            // is not executable makes the entry unusable.
            if (!QDir::isAbsolutePath(program))
                program = runner.FindExecutable(program);
            if (program.isEmpty() || !QFileInfo(program).isExecutable())
                continue;
            QStringList arguments;
            // Two-character words beginning with '%' are field codes such as %f or %U, and they
            // are left out.
            for (const QString& w : words)
                if (!(w.size() == 2 && w[0] == QLatin1Char('%')))
                    arguments << w;
            best = InstalledEditor{keys.value(QStringLiteral("Name")), program, arguments, dir.filePath(name)};
            bestRank = rank(name);
        }
    }
    return best;
}

} // namespace kx::platform
