#pragma once
#include <QAbstractScrollArea>
#include <QHash>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <list>
#include <utility>
#include <vector>

namespace kx::imaging {

class ThumbProvider;

// A grid of thumbnail cells: one row with a horizontal scroll bar, or several columns with a
// vertical one. Entries can be multi-selected and one of them carries the focus. Clicks and keys
// change the selection and emit selectionChanged unless the program has suppressed selection
// events. Thumbnails come from a ThumbProvider on its worker pool; the grid asks only for entries
// it shows, never waits, and at each paint lets the provider drop what it asked for cells the
// view has left, so a jump is served before the cells passed on the way. Decoded thumbnails are
// kept within a memory budget, least recently shown first out (the shown cells always stay), so
// that a folder of tens of thousands of pictures holds only those around the view; a dropped one
// is asked for again when shown.
class ThumbGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    using HintFn = std::function<QString(int index)>;

    // Without a provider the grid makes its own with the default embedded-thumbnail reader.
    explicit ThumbGrid(QWidget* parent = nullptr, ThumbProvider* provider = nullptr);
    ~ThumbGrid() override;

    // Cell of thumbnail size index n (1..7): (n + 1) * 20 by (n + 1) * 15.
    void setThumbSizeIndex(int n);
    void setCellSize(QSize cell);
    QSize cellSize() const { return m_cell; }
    // Space between neighbouring cells (the frame around each cell).
    static constexpr int kCellBorder = 6;

    // One row (horizontal scroll bar) or `columns` columns (vertical scroll bar).
    void setMultiLine(bool on, int columns = 1);
    bool multiLine() const { return m_multiLine; }
    int columns() const { return m_multiLine ? m_columns : 0; }
    // Columns that fit a pane: trunc((width - scroll bar width - 12) / (cell width + border) + 0.1), at least 1.
    int columnsForWidth(int paneWidth) const;

    // Entries.
    void clear();
    int addEntry(const QString& path, bool selected = false);
    // Many entries at once (a whole folder), none selected.
    void addEntries(const QStringList& paths);
    // The entries of one folder by name: the names are shared with the caller's list, not
    // copied into paths (a folder may hold hundreds of thousands). Only on an empty grid, and
    // not mixed with addEntry or addEntries until the next clear.
    void addNames(const QString& folder, const QStringList& names);
    int count() const { return int(m_flags.size()); }
    QString path(int index) const;
    QImage thumbnail(int index) const;
    // Memory the decoded thumbnails may take together (the shown cells are kept beyond it).
    static constexpr qint64 kDefaultThumbBudget = 64LL * 1024 * 1024;
    void setThumbnailBudget(qint64 bytes);
    qint64 thumbnailBudget() const { return m_budget; }
    // Thumbnails held now and their bytes.
    int thumbnailsHeld() const { return int(m_lru.size()); }
    qint64 thumbnailBytes() const { return m_heldBytes; }
    // Folder the entries were filled from (kept for the caller's rebuild test).
    void setFolder(const QString& folder) { m_folder = folder; }
    QString folder() const { return m_folder; }

    // Selection and focus; programmatic changes never emit selectionChanged.
    void setSelected(int index, bool selected);
    bool isSelected(int index) const;
    QList<int> selectedIndexes() const;
    // The selection as runs of neighbouring entries, first and last of each, in order: a
    // selection of a whole folder is one pair.
    QList<std::pair<int, int>> selectedRanges() const;
    void selectOnly(int index);
    void clearSelection();
    void setCurrentIndex(int index);   // focused entry, -1 for none
    int currentIndex() const { return m_current; }
    // The focused entry when it is also selected, else -1.
    int selectedIndex() const;

    void setSelectionEventsSuppressed(bool on) { m_suppressed = on; }
    bool selectionEventsSuppressed() const { return m_suppressed; }

    // Hint texts: per entry, or from a callback when set.
    void setHintText(int index, const QString& text);
    QString hintText(int index) const;
    // With withName the hint is the file name, CR LF and the provider's text; without it the
    // provider's text is the whole hint.
    void setHintProvider(HintFn fn, bool withName = true)
    {
        m_hintFn = std::move(fn);
        m_hintWithName = withName;
    }
    void setHintsEnabled(bool on) { m_hintsEnabled = on; }
    bool hintsEnabled() const { return m_hintsEnabled; }
    // The hint for a viewport position: file name, CR LF and the hint text (just the name when
    // the text is empty); empty when no entry is there.
    QString hintAt(QPoint viewportPos) const;

    // Geometry in viewport coordinates.
    QRect cellRect(int index) const;
    int indexAt(QPoint viewportPos) const;
    bool isFullyVisible(int index) const;
    void scrollToIndex(int index);

    ThumbProvider* provider() const { return m_provider; }

signals:
    // The user changed the selection; `index` is the entry clicked or moved to.
    void selectionChanged(int index);
    void entryDoubleClicked(int index);
    void thumbnailArrived(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // What the grid knows of each entry, a byte each: a folder of 200,000 names costs a
    // memset, not an object per name.
    enum EntryFlag : quint8 { Selected = 1, Requested = 2, Failed = 4 };
    // A decoded thumbnail and its place in m_lru; only entries that have one are in m_thumbs.
    struct Held {
        QImage thumb;
        std::list<int>::iterator lruPos;
    };
    bool hasFlag(int index, EntryFlag flag) const { return m_flags[size_t(index)] & flag; }
    void setFlag(int index, EntryFlag flag, bool on);
    // Clears `flags` on every entry.
    void clearFlags(quint8 flags);
    QSize pitch() const { return QSize(m_cell.width() + kCellBorder, m_cell.height() + kCellBorder); }
    QPoint cellPosition(int index) const; // content coordinates
    // First and last entries a viewport rectangle touches (first > last when none).
    std::pair<int, int> indexesIn(const QRect& viewportRect) const;
    void updateScrollBars();
    void requestVisible();
    void userSelect(int index, Qt::KeyboardModifiers mods);
    void onThumbnail(int index, const QString& path, const QImage& image, int source);
    // Most recently shown first; the thumbnails beyond the budget are dropped from the back.
    void touch(int index);
    void dropThumbnail(int index);
    void trimThumbnails();
    void forgetThumbnails();
    bool isShown(int index) const;

    // The entries' names or paths (each after m_pathPrefix), shared with the caller's list.
    QStringList m_names;
    std::vector<quint8> m_flags;
    QHash<int, Held> m_thumbs;
    QHash<int, QString> m_hints;
    QSize m_cell{80, 60};
    bool m_multiLine = false;
    int m_columns = 1;
    int m_current = -1;
    int m_anchor = -1;
    bool m_suppressed = false;
    bool m_hintsEnabled = true;
    HintFn m_hintFn;
    bool m_hintWithName = true;
    QString m_folder;
    // What goes before each entry's path: the folder of addNames, empty otherwise.
    QString m_pathPrefix;
    ThumbProvider* m_provider = nullptr;
    bool m_ownsProvider = false;
    std::list<int> m_lru;
    qint64 m_heldBytes = 0;
    qint64 m_budget = kDefaultThumbBudget;
};

} // namespace kx::imaging
