#pragma once
#include <QCollator>
#include <QString>
#include <QStringList>

#include <functional>

class QThreadPool;

// Reading and ordering the names of a folder, on workers of its own.
namespace kx::common {

// The workers a folder's listing, its watcher's snapshots and the freeing of a large listing run
// on. Not Qt's global pool: Qt's own painting hands parts of its work to that pool and waits for
// them, so a listing there could hold a paint of the window for as long as it reads.
QThreadPool& FolderWorkPool();

// The names of a folder's files or folders that `wanted` accepts, in the directory's order. One
// pass over the entries; an entry is asked about (stat) only when the directory does not say what
// it is, or it is a link (which counts as what it leads to), and only once `wanted` has accepted its
// name. Empty when the folder cannot be read.
enum class TEntryKind { File, Folder };
QStringList ListEntries(const QString& folder, TEntryKind kind, const std::function<bool(const QString& name)>& wanted);

// The folders in a folder, hidden ones (named with a leading dot) left out unless asked for,
// sorted by name as folder trees show them (letter case ignored, numbers by their value). One
// pass over the entries: those of 200,000 files are passed over without asking about each.
enum class TSubfolders { Visible, WithHidden };
QStringList ListSubfolders(const QString& folder, TSubfolders which);

// How names are ordered: letter case ignored, locale order, the plain code order between names
// that collate alike; folder trees also order the digits within names by their value ("2" before
// "10").
enum class TNameOrder { Plain, NumbersByValue };
void SortNames(QStringList& names, TNameOrder order);
QCollator NameCollator(TNameOrder order);
// Whether `a` comes before `b` in the order of SortNames, with a collator from NameCollator.
bool NameBefore(const QCollator& collator, const QString& a, const QString& b);

} // namespace kx::common
