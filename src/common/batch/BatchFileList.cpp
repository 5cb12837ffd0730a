/*
 * A Qt table model of the files in a batch run. Each file gets one row holding its folder, its
 * name, one text per tool column and a status, with the tool columns starting at model column 2.
 * Each row carries a key that identifies its file on disk, and m_keys holds the keys of all rows
 * so AddRows can skip duplicates without scanning the rows; RemoveRow, Compact and Clear keep that
 * set in step. Structural changes go through the matching begin/end or layout signals and then
 * emit contentChanged, while cell edits emit only dataChanged for the cells they touch.
 */
#include "common/batch/BatchFileList.h"

#include "common/PathText.h"
#include "common/batch/OverwritePolicy.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

#include <algorithm>
#include <numeric>

namespace kx::common {

TBatchFileList::TBatchFileList(const QStringList& toolColumns, QObject* parent)
    : QAbstractTableModel(parent), m_toolColumns(toolColumns)
{
}

QString TBatchFileList::key(const QString& path)
{
    // One file to the file system is one row: the same file by another spelling (a folder that
    // ignores letter case, a link to it) counts once; "a.jpg" and "A.jpg" are two files where
    // case counts.
    struct stat st {};
    // A file that exists is keyed by device and inode, so every spelling or link that reaches it
    // gives the same key. A path that stat cannot resolve is keyed by its cleaned spelling, and
    // the '#' and '=' prefixes keep the two kinds apart.
    if (::stat(QFile::encodeName(path).constData(), &st) == 0)
        return QStringLiteral("#%1:%2").arg(quint64(st.st_dev)).arg(quint64(st.st_ino));
    return QLatin1Char('=') + QDir::cleanPath(path);
}

TBatchFileList::Row TBatchFileList::makeRow(const QString& path) const
{
    // The path is trimmed and cleaned first, so "/pics//a.jpg " splits into a folder made from
    // "/pics/" and the name "a.jpg". A path without '/' gets an empty folder and is all name.
    const QString clean = QDir::cleanPath(path.trimmed());
    const qsizetype slash = clean.lastIndexOf(QLatin1Char('/'));
    Row r;
    r.folder = slash < 0 ? QString() : WithTrailingBackslash(clean.left(slash + 1));
    r.name = clean.mid(slash + 1);
    // One empty text per tool column, so every tool index below ToolColumnCount is valid for every
    // row.
    r.tool = QStringList(m_toolColumns.size(), QString());
    return r;
}

bool TBatchFileList::AddRow(const QString& path, bool checkDuplicates)
{
    // True only when this one path was added; false when it was skipped as a duplicate.
    return AddRows({path}, checkDuplicates) == 1;
}

int TBatchFileList::AddRows(const QStringList& paths, bool checkDuplicates)
{
    std::vector<Row> fresh;
    for (const QString& path : paths) {
        Row r = makeRow(path);
        // The key is built from the cleaned folder + name rather than from the raw argument.
        // m_keys is updated for each path, so duplicates within one call are caught as well. With
        // checkDuplicates false, a repeated file is added again; its key is already in the set.
        r.key = key(r.folder + r.name);
        if (checkDuplicates && m_keys.contains(r.key))
            continue;
        m_keys.insert(r.key);
        fresh.push_back(std::move(r));
    }
    if (fresh.empty())
        return 0;
    // One insertion for the whole batch keeps views from laying out row by row.
    const int at = Count();
    beginInsertRows({}, at, at + int(fresh.size()) - 1);
    for (Row& r : fresh)
        m_rows.push_back(std::move(r));
    endInsertRows();
    emit contentChanged();
    return int(fresh.size());
}

QStringList TBatchFileList::FullPaths() const
{
    QStringList out;
    out.reserve(Count());
    for (const Row& r : m_rows)
        out << r.folder + r.name;
    return out;
}

void TBatchFileList::SetStatus(int row, const QString& status)
{
    if (row < 0 || row >= Count())
        return;
    m_rows[size_t(row)].status = status;
    emit dataChanged(index(row, StatusColumn()), index(row, StatusColumn()));
}

QString TBatchFileList::ToolText(int row, int toolColumn) const
{
    if (row < 0 || row >= Count() || toolColumn < 0 || toolColumn >= ToolColumnCount())
        return {};
    return m_rows[size_t(row)].tool[toolColumn];
}

void TBatchFileList::SetToolText(int row, int toolColumn, const QString& text)
{
    if (row < 0 || row >= Count() || toolColumn < 0 || toolColumn >= ToolColumnCount())
        return;
    m_rows[size_t(row)].tool[toolColumn] = text;
    // Tool column t is model column 2 + t.
    emit dataChanged(index(row, 2 + toolColumn), index(row, 2 + toolColumn));
}

void TBatchFileList::ClearResults()
{
    for (Row& r : m_rows) {
        for (QString& t : r.tool)
            t.clear();
        r.status.clear();
    }
    if (!m_rows.empty())
        emit dataChanged(index(0, 2), index(Count() - 1, StatusColumn()));
}

int TBatchFileList::FindRow(const QString& path) const
{
    // A match by spelling is tried first because it needs no file-system call. Only after that is
    // the path stat'ed once, for a match by file identity that finds a row added under another
    // spelling.
    const QString clean = QDir::cleanPath(path);
    for (int i = 0; i < Count(); ++i)
        if (FullPath(i) == clean)
            return i;
    const QString k = key(clean);
    for (int i = 0; i < Count(); ++i)
        if (m_rows[size_t(i)].key == k)
            return i;
    return -1;
}

void TBatchFileList::RemoveRow(int row)
{
    if (row < 0 || row >= Count())
        return;
    // The row is erased between beginRemoveRows and endRemoveRows, as Qt requires. Its key is
    // copied first because the erase destroys the row.
    beginRemoveRows({}, row, row);
    const QString k = m_rows[size_t(row)].key;
    m_rows.erase(m_rows.begin() + row);
    // Rows added without the duplicate check may share a key, so the key leaves the set only when
    // no remaining row has it.
    if (std::none_of(m_rows.begin(), m_rows.end(), [&](const Row& r) { return r.key == k; }))
        m_keys.remove(k);
    endRemoveRows();
    emit contentChanged();
}

int TBatchFileList::Compact()
{
    int removed = 0;
    beginResetModel();
    // Walks backwards so that erasing row i does not shift rows still to be checked; rows whose
    // status IsResultDone accepts are dropped. The key set is then rebuilt from the rows that
    // remain.
    for (int i = Count() - 1; i >= 0; --i) {
        if (IsResultDone(m_rows[size_t(i)].status)) {
            m_rows.erase(m_rows.begin() + i);
            ++removed;
        }
    }
    m_keys.clear();
    for (const Row& r : m_rows)
        m_keys.insert(r.key);
    endResetModel();
    // The model is reset in any case, but contentChanged is emitted only when rows were actually
    // removed.
    if (removed)
        emit contentChanged();
    return removed;
}

void TBatchFileList::Clear()
{
    beginResetModel();
    m_rows.clear();
    m_keys.clear();
    endResetModel();
    emit contentChanged();
}

void TBatchFileList::SwapRows(int a, int b)
{
    if (a < 0 || b < 0 || a >= Count() || b >= Count() || a == b)
        return;
    std::swap(m_rows[size_t(a)], m_rows[size_t(b)]);
    // The reported range covers every row from the lower index to the higher one and all columns,
    // not only the two swapped rows.
    emit dataChanged(index(std::min(a, b), 0), index(std::max(a, b), StatusColumn()));
    emit contentChanged();
}

void TBatchFileList::Sort(const std::function<bool(int a, int b)>& less)
{
    // less receives original row indexes and can read m_rows, which stays untouched during the
    // sort; stable_sort keeps rows that compare equal in their current order.
    std::vector<int> order(m_rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), less);
    std::vector<Row> sorted;
    sorted.reserve(m_rows.size());
    for (int i : order)
        sorted.push_back(std::move(m_rows[size_t(i)]));
    emit layoutAboutToBeChanged();
    m_rows = std::move(sorted);
    emit layoutChanged();
    emit contentChanged();
}

QString TBatchFileList::cellText(int row, int column) const
{
    // There is no bounds check here; callers pass rows already checked against Count. A tool
    // column past the list gives an empty text through QStringList::value.
    const Row& r = m_rows[size_t(row)];
    if (column == ColumnFolder)
        return r.folder;
    if (column == ColumnName)
        return r.name;
    if (column == StatusColumn())
        return r.status;
    return r.tool.value(column - 2);
}

QString TBatchFileList::HintAt(int row, int column) const
{
    if (row < 0 || row >= Count() || column < 0 || column > StatusColumn())
        return {};
    // A status that counts as done gets no tooltip, the same as an empty cell.
    if (column == StatusColumn() && IsResultDone(Status(row)))
        return {};
    return cellText(row, column);
}

int TBatchFileList::rowCount(const QModelIndex& parent) const
{
    // The table is flat: any valid parent has no rows under it, and its columnCount is 0 as well.
    return parent.isValid() ? 0 : Count();
}

int TBatchFileList::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : StatusColumn() + 1;
}

QVariant TBatchFileList::data(const QModelIndex& idx, int role) const
{
    if (!idx.isValid() || idx.row() >= Count())
        return {};
    if (role == Qt::DisplayRole)
        return cellText(idx.row(), idx.column());
    if (role == Qt::ToolTipRole) {
        const QString hint = HintAt(idx.row(), idx.column());
        // An empty hint becomes a null QVariant, so the view shows no tooltip.
        return hint.isEmpty() ? QVariant() : QVariant(hint);
    }
    return {};
}

QVariant TBatchFileList::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // The folder, name and status columns have fixed labels; tool columns show the names given at
    // construction.
    if (section == ColumnFolder)
        return QStringLiteral("文件夹");
    if (section == ColumnName)
        return QStringLiteral("文件名");
    if (section == StatusColumn())
        return QStringLiteral("状态");
    return m_toolColumns.value(section - 2);
}

} // namespace kx::common
