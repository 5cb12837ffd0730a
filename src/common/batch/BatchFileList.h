#pragma once
// The file list of every batch tool window, without the window: rows of folder, file name, the
// tool's own columns and a status, with the shared commands (add with the duplicate check,
// remove, compact, clear, move, sort) and the hint text of each cell. The list widget shows it
// through Qt's item views.
#include <QAbstractTableModel>
#include <QSet>
#include <QStringList>

#include <functional>
#include <vector>

namespace kx::common {

inline const QString kMsgListEmpty = QStringLiteral("请先在文件列表中添加你准备处理的文件!");
inline const QString kMsgBasketEmpty = QStringLiteral("收集篮为空!    ");
inline const QString kMsgSelectRowToRemove = QStringLiteral("请先在文件列表区选定需要移除的文件!");

// The image basket's files as the main window hands them to a tool. The tool sets `taken` when
// it added them, and the caller then sets the basket's ask-before-adding flag.
struct TBasketFiles {
    QStringList files;
    bool taken = false;
};

class TBatchFileList : public QAbstractTableModel {
    Q_OBJECT
public:
    // toolColumns: titles of the tool's columns between the file name and the status.
    explicit TBatchFileList(const QStringList& toolColumns = {}, QObject* parent = nullptr);

    enum FixedColumn { ColumnFolder = 0, ColumnName = 1 };
    int StatusColumn() const { return 2 + int(m_toolColumns.size()); }
    int ToolColumnCount() const { return int(m_toolColumns.size()); }

    // Splits the path into folder (with trailing '/') and name and appends a row; with
    // checkDuplicates nothing happens when a row names the same file (device and inode; the same
    // path for a file that does not exist). True when a row was added.
    bool AddRow(const QString& path, bool checkDuplicates);
    // AddRow for each path; returns how many rows were added.
    int AddRows(const QStringList& paths, bool checkDuplicates);

    int Count() const { return int(m_rows.size()); }
    bool IsEmpty() const { return m_rows.empty(); }
    QString Folder(int row) const { return m_rows[size_t(row)].folder; }
    QString FileName(int row) const { return m_rows[size_t(row)].name; }
    QString FullPath(int row) const { return m_rows[size_t(row)].folder + m_rows[size_t(row)].name; }
    QStringList FullPaths() const;
    QString Status(int row) const { return m_rows[size_t(row)].status; }
    void SetStatus(int row, const QString& status);
    // Tool columns count from 0.
    QString ToolText(int row, int toolColumn) const;
    void SetToolText(int row, int toolColumn, const QString& text);
    // Empties the tool columns and the status of every row.
    void ClearResults();
    // The row with this full path, else the row of the same file, -1 when none.
    int FindRow(const QString& path) const;

    void RemoveRow(int row);
    // Removes every row whose status is "v"; returns how many.
    int Compact();
    void Clear();
    // Exchanges two rows with all their columns.
    void SwapRows(int a, int b);
    // Orders the rows by `less` (rows keep their order where it finds them equal).
    void Sort(const std::function<bool(int a, int b)>& less);

    // The hint over a cell: the cell's full text; the status is no hint when it is "v"; nothing
    // outside the rows and columns.
    QString HintAt(int row, int column) const;

    // The start check of every tool: the message to show, empty when the list has rows.
    QString StartCheck() const { return IsEmpty() ? kMsgListEmpty : QString(); }

    // QAbstractTableModel
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    // Rows were added, removed, cleared or reordered (not: results written).
    void contentChanged();

private:
    struct Row {
        QString folder;
        QString name;
        QStringList tool;
        QString status;
        QString key;  // the file's identity when the row was added
    };
    static QString key(const QString& path);
    Row makeRow(const QString& path) const;
    QString cellText(int row, int column) const;

    QStringList m_toolColumns;
    std::vector<Row> m_rows;
    QSet<QString> m_keys;  // the rows' keys; a path given twice by the main window counts once
};

} // namespace kx::common
