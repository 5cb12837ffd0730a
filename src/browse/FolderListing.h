#pragma once
#include <QCollator>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class QThreadPool;

namespace kx::browse {

// The workers a folder's listing, its watcher's snapshots and the freeing of a large listing run
// on. Not Qt's global pool: Qt's own painting hands parts of its work to that pool and waits for
// them, so a listing there could hold a paint of the window for as long as it reads.
QThreadPool& FolderWorkPool();

// The picture files of a folder, sorted by name (letter case ignored, locale order, the plain
// code order between names that collate alike). The directory is read once; a file is only asked
// about (stat) when the directory entry does not say what it is, so a folder of 200,000 pictures
// costs one pass over its entries, not 200,000 file look-ups. Touches no program-wide object:
// it runs on a worker.
QStringList ListPictureFiles(const QString& folder);

// The folders in a folder, hidden ones left out, sorted by name as the folder tree shows them
// (letter case ignored, numbers by their value). Read as ListPictureFiles reads: the entries of
// 200,000 files are passed over without asking about each.
QStringList ListSubfolders(const QString& folder);

// How names are ordered: letter case ignored, locale order, the plain code order between names
// that collate alike; the tree also orders the digits within names by their value ("2" before
// "10").
enum class TNameOrder { Plain, NumbersByValue };
void SortNames(QStringList& names, TNameOrder order);
QCollator NameCollator(TNameOrder order);
// Whether `a` comes before `b` in the order of SortNames, with a collator from NameCollator.
bool NameBefore(const QCollator& collator, const QString& a, const QString& b);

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
