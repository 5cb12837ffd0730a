/*
 * Tells picture files apart by extension and lists them, and looks rows up in a listing with
 * letter case ignored. The set of extensions is built once from the codec name filters. Each
 * look-up folds only the listed names whose length matches a wanted name.
 */
#include "browse/FolderListing.h"

#include "common/FolderNames.h"
#include "imaging/ImageCodecs.h"

#include <QSet>

namespace kx::browse {

bool IsPictureFileName(const QString& name)
{
    // Built on the first call; static initialisation also makes it safe on workers. Each pattern
    // keeps its text from the first dot, lowercased, so "*.JPG" gives ".jpg".
    static const QSet<QString> extensions = [] {
        QSet<QString> set;
        for (const QString& p : kx::imaging::pictureNameFilters())
            set.insert(p.mid(p.indexOf(QLatin1Char('.'))).toLower());
        return set;
    }();
    // Only the last extension counts: "a.tar.jpg" tests ".jpg". A name without a dot fails.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && extensions.contains(name.mid(dot).toLower());
}

QStringList ListPictureFiles(const QString& folder)
{
    QStringList names = kx::common::ListEntries(folder, kx::common::TEntryKind::File, &IsPictureFileName);
    kx::common::SortNames(names, kx::common::TNameOrder::Plain);
    return names;
}

namespace {

// Calls found(row, folded name) for each row of names whose folded name may be wanted: folding
// keeps a name's length in UTF-16 units, so only names of a wanted length are folded.
template <typename Found>
void ForFoldedNames(const QStringList& names, const QSet<qsizetype>& lengths, Found found)
{
    for (int i = 0; i < names.size(); ++i)
        if (lengths.contains(names[i].size()))
            found(i, names[i].toCaseFolded());
}

} // namespace

QHash<QString, int> FirstRowsOf(const QStringList& names, const QStringList& lookUp)
{
    QHash<QString, int> rows;
    QSet<qsizetype> lengths;
    for (const QString& name : lookUp) {
        // A name given twice in lookUp makes one key.
        rows.insert(name.toCaseFolded(), -1);
        lengths.insert(name.size());
    }
    if (rows.isEmpty())
        return rows;
    ForFoldedNames(names, lengths, [&](int row, const QString& folded) {
        const auto at = rows.find(folded);
        // Only the first match is kept: with names "A.jpg" and "a.JPG", looking up "a.jpg" gives
        // 0.
        if (at != rows.end() && *at < 0)
            *at = row;
    });
    return rows;
}

QList<int> RowsOf(const QStringList& names, const QStringList& wanted)
{
    QList<int> rows;
    QSet<QString> folded;
    QSet<qsizetype> lengths;
    folded.reserve(wanted.size());
    for (const QString& name : wanted) {
        folded.insert(name.toCaseFolded());
        lengths.insert(name.size());
    }
    if (folded.isEmpty())
        return rows;
    ForFoldedNames(names, lengths, [&](int row, const QString& name) {
        // Rows come out ascending because the scan goes in order. A name given twice in wanted
        // does not repeat a row.
        if (folded.contains(name))
            rows.append(row);
    });
    return rows;
}

} // namespace kx::browse
