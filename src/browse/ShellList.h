#pragma once
#include <QHash>
#include <QItemSelection>
#include <QListView>
#include <QPersistentModelIndex>
#include <QString>
#include <QStringList>

#include <utility>

namespace kx::browse {

class TNameListModel;

// The name list of the current folder's pictures (ShellList_MainWindow): files only, filtered by
// the picture name patterns, sorted by name; multi-selection with a focused entry; label editing
// renames the file on disk. The names sit in one list model (no item object per entry), and the
// folder is read and sorted on a worker: SetFolder and Refresh return at once, and folderListed
// (or refreshed) tells when the new names are in.
class TShellList : public QListView {
    Q_OBJECT
public:
    explicit TShellList(QWidget* parent = nullptr);
    ~TShellList() override;

    // Lists folder (with trailing '/'); an empty or missing folder gives an empty list. The names in
    // `lookUp` are found beside the listing: IndexOfName answers them at once.
    void SetFolder(const QString& folder, const QStringList& lookUp = {});
    // Re-reads the current folder; announce: folderListed when done, refreshed otherwise. The rows
    // of the names in `keep` are found beside the listing, for TakeKeptRows.
    void Refresh(bool announce = true, const QStringList& lookUp = {}, const QStringList& keep = {});
    // A listing under way is not wanted any more: its names are dropped when they come.
    void DropListing() { ++listingGeneration_; }
    const QString& Folder() const { return folder_; }
    // True while a folder is being read.
    bool Listing() const { return listing_ > 0; }

    // The picture files of a folder, sorted by name (letter case ignored, locale order).
    static QStringList ListFolder(const QString& folder);
    // Whether a file name passes the picture filter.
    static bool IsPictureName(const QString& name);

    int Count() const;
    // The names in the list's order (shared, not copied).
    const QStringList& Names() const;
    QString Name(int index) const;
    QString FullPath(int index) const { return folder_ + Name(index); }
    bool IsSelected(int index) const;
    void SetSelected(int index, bool on);
    // The focused entry (-1 for none) and the selected index: the focused one when also selected.
    int FocusedIndex() const;
    void SetFocused(int index);
    int SelectedIndex() const;
    // First and last row of each run of selected entries, in order, runs apart.
    using RowRange = std::pair<int, int>;
    QList<RowRange> SelectedRanges() const;
    QList<int> SelectedIndexes() const;
    int SelectedCount() const;
    QStringList SelectedPaths() const;
    // Selects exactly the given runs (ascending, apart) in one selection change.
    void SelectRanges(const QList<RowRange>& ranges);
    // Runs of the ascending rows given.
    static QList<RowRange> RangesOf(const QList<int>& ascendingRows);
    // The same rows as runs in order, overlapping and touching ones joined.
    static QList<RowRange> Merged(QList<RowRange> ranges);
    int IndexOfName(const QString& name) const;  // letter case ignored, -1 when absent
    // The rows of the last listing's names that equal one of its `keep` (letter case ignored),
    // ascending; empty once taken.
    QList<int> TakeKeptRows() { return std::exchange(keptRows_, {}); }
    // Brings the entry into view; a hidden list does it when it is shown, a list still laying out
    // its rows once they are laid out.
    void ScrollToEntry(int index);

    // In-place rename of an entry's label.
    void EditLabel(int index);
    bool Editing() const { return editing_; }

signals:
    void folderListed();
    // A Refresh(false) has put the re-read names in.
    void refreshed();
    void entriesSelectionChanged();
    void entryDoubleClicked(int index);
    // The user's rename was refused; the text says why.
    void renameFailed(const QString& message);
    void editingChanged(bool on);

protected:
    // Shift with the left button selects from the focused entry (wherever the focus came from)
    // to the clicked one; with Ctrl as well, the entries selected before stay selected.
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void commitRename(int row);
    void scrollWhenLaidOut();
    void fill(const QString& folder, bool announce, const QStringList& lookUp, const QStringList& keep);
    void listed(quint64 generation, const QString& folder, QStringList names, QHash<QString, int> found,
                QList<int> keptRows, bool announce);

    TNameListModel* model_;
    QString folder_;
    QString editingOldName_;
    // What the listing worker found of the names it was given: the first row of each name to look
    // up (keyed case-folded), and the rows of the names to keep.
    QHash<QString, int> found_;
    QList<int> keptRows_;
    // The entry to bring into view once the list is shown and its rows laid out (laying out a
    // hidden list of 200,000 rows for it would cost the GUI thread frames, and be done again on
    // showing).
    QPersistentModelIndex scrollWhenShown_;
    bool editing_ = false;
    int listing_ = 0;
    quint64 listingGeneration_ = 0;
};

} // namespace kx::browse
