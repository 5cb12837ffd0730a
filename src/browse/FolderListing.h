#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace kx::browse {

// The picture files of a folder, sorted by name (letter case ignored, locale order, the plain
// code order between names that collate alike). The directory is read once; a file is only asked
// about (stat) when the directory entry does not say what it is, so a folder of 200,000 pictures
// costs one pass over its entries, not 200,000 file look-ups. Touches no program-wide object:
// it runs on a worker.
QStringList ListPictureFiles(const QString& folder);

// Look-ups in a listing, letter case ignored, meant for the listing worker: the GUI thread then
// finds what it looks for in a fresh listing of hundreds of thousands of names without comparing
// against each of them.
// The first row of each of `lookUp` in `names`, keyed by the name case-folded (-1 when absent).
QHash<QString, int> FirstRowsOf(const QStringList& names, const QStringList& lookUp);
// Every row of `names` that equals one of `wanted`, ascending.
QList<int> RowsOf(const QStringList& names, const QStringList& wanted);

// Whether a file name passes the picture filter (every pattern is "*." + an extension, letter
// case ignored).
bool IsPictureFileName(const QString& name);

} // namespace kx::browse
