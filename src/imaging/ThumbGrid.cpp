/*
 * A scrolling grid of thumbnail cells, each entry kept as a name plus one flag byte. Geometry
 * comes from the pitch (cell plus border) and the scroll bar values. Each paint draws the dirty
 * cells, marks them most recently used and calls requestVisible. requestVisible trims the
 * provider's queue with keepOnly and asks for shown cells not yet Requested. The provider's
 * thumbnailReady reaches onThumbnail, which stores the image, links it into m_lru, adds its bytes
 * and trims to the budget. Mouse and key input go through userSelect, which sets flags, focus and
 * anchor, scrolls and emits selectionChanged. Dropping a thumbnail clears Requested, so the next
 * paint asks for it again.
 */
#include "imaging/ThumbGrid.h"

#include "imaging/ThumbProvider.h"

#include <QApplication>
#include <QFileInfo>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <iterator>

namespace kx::imaging {

// A provider the grid makes is parented to it, so Qt deletes it with the grid.
ThumbGrid::ThumbGrid(QWidget* parent, ThumbProvider* provider) : QAbstractScrollArea(parent), m_provider(provider)
{
    setObjectName(QStringLiteral("ThumbGrid"));
    if (!m_provider) {
        m_provider = new ThumbProvider(defaultEmbeddedThumbnailReader(), this);
        m_ownsProvider = true;
    }
    m_provider->setCellSize(m_cell);
    connect(m_provider, &ThumbProvider::thumbnailReady, this, &ThumbGrid::onThumbnail);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    setMultiLine(false);
}

ThumbGrid::~ThumbGrid()
{
    // Only a provider from outside outlives the grid, so only its connections to this grid are cut
    // here.
    if (m_provider && !m_ownsProvider)
        disconnect(m_provider, nullptr, this, nullptr);
}

void ThumbGrid::setThumbSizeIndex(int n)
{
    // Out-of-range indexes are pinned: 0 becomes 1 and 9 becomes 7.
    setCellSize(thumbCellSize(std::clamp(n, 1, 7)));
}

void ThumbGrid::setCellSize(QSize cell)
{
    // An unchanged or empty size does nothing, and nothing is forgotten.
    if (cell == m_cell || cell.isEmpty())
        return;
    m_cell = cell;
    m_provider->setCellSize(cell); // drops results of the old size
    // Every held thumbnail has the old size. All are forgotten, and Requested and Failed are
    // cleared so the next paint asks for every shown cell again.
    forgetThumbnails();
    clearFlags(Requested | Failed);
    updateScrollBars();
    viewport()->update();
}

void ThumbGrid::setMultiLine(bool on, int columns)
{
    m_multiLine = on;
    // At least one column, because cellPosition, indexAt and updateScrollBars divide by it.
    m_columns = std::max(1, columns);
    setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    updateScrollBars();
    viewport()->update();
}

int ThumbGrid::columnsForWidth(int paneWidth) const
{
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // The 0.1 lets a width just short of one more cell count it. For example, pane 500, bar 17 and
    // cell 80 give 471 / 86 = 5.48, plus 0.1, which is 5 columns.
    const int n = int(double(paneWidth - bar - 12) / double(m_cell.width() + kCellBorder) + 0.1);
    return std::max(1, n);
}

void ThumbGrid::clear()
{
    // Pending requests are cancelled before the entries go. A late result is still rejected by
    // onThumbnail's path test.
    m_provider->cancelAll();
    forgetThumbnails();
    m_names = QStringList();
    m_flags.clear();
    m_hints.clear();
    m_pathPrefix.clear();
    m_current = -1;
    m_anchor = -1;
    updateScrollBars();
    viewport()->update();
}

int ThumbGrid::addEntry(const QString& path, bool selected)
{
    m_names << path;
    m_flags.push_back(selected ? Selected : 0);
    updateScrollBars();
    viewport()->update();
    return count() - 1;
}

void ThumbGrid::addEntries(const QStringList& paths)
{
    // An empty grid takes the caller's list as it is (shared by Qt), instead of appending a copy.
    if (m_names.isEmpty())
        m_names = paths;
    else
        m_names << paths;
    // Added entries start unselected, unrequested and not failed.
    m_flags.resize(m_flags.size() + size_t(paths.size()), 0);
    updateScrollBars();
    viewport()->update();
}

void ThumbGrid::addNames(const QString& folder, const QStringList& names)
{
    // Ignored unless the grid is empty, since the prefix would apply to every existing entry too.
    if (count() > 0)
        return;
    m_pathPrefix = folder;
    m_names = names;
    m_flags.assign(size_t(names.size()), 0);
    updateScrollBars();
    viewport()->update();
}

QString ThumbGrid::path(int index) const
{
    return index >= 0 && index < count() ? m_pathPrefix + m_names[index] : QString();
}

QImage ThumbGrid::thumbnail(int index) const
{
    const auto it = m_thumbs.constFind(index);
    return it == m_thumbs.cend() ? QImage() : it->thumb;
}

void ThumbGrid::setFlag(int index, EntryFlag flag, bool on)
{
    // No range check here; every caller checks the index first.
    quint8& f = m_flags[size_t(index)];
    f = on ? quint8(f | flag) : quint8(f & ~flag);
}

void ThumbGrid::clearFlags(quint8 flags)
{
    const quint8 keep = quint8(~flags);
    for (quint8& f : m_flags)
        f &= keep;
}

void ThumbGrid::setSelected(int index, bool selected)
{
    if (index < 0 || index >= count() || hasFlag(index, Selected) == selected)
        return;
    setFlag(index, Selected, selected);
    viewport()->update();
}

bool ThumbGrid::isSelected(int index) const
{
    return index >= 0 && index < count() && hasFlag(index, Selected);
}

QList<int> ThumbGrid::selectedIndexes() const
{
    QList<int> out;
    for (int i = 0; i < count(); ++i)
        if (hasFlag(i, Selected))
            out << i;
    return out;
}

QList<std::pair<int, int>> ThumbGrid::selectedRanges() const
{
    QList<std::pair<int, int>> out;
    const int n = count();
    // For example, entries 2, 3, 4 and 7 selected give (2, 4) and (7, 7).
    for (int i = 0; i < n;) {
        if (!hasFlag(i, Selected)) {
            ++i;
            continue;
        }
        const int first = i;
        while (i < n && hasFlag(i, Selected))
            ++i;
        out.append({first, i - 1});
    }
    return out;
}

void ThumbGrid::selectOnly(int index)
{
    clearFlags(Selected);
    if (index >= 0 && index < count())
        setFlag(index, Selected, true);
    viewport()->update();
}

void ThumbGrid::clearSelection()
{
    selectOnly(-1);
}

void ThumbGrid::setCurrentIndex(int index)
{
    // An index out of range clears the focus but keeps the old anchor.
    m_current = index >= 0 && index < count() ? index : -1;
    // The anchor follows the focus, so a later Shift selection ranges from here.
    if (m_current >= 0)
        m_anchor = m_current;
    viewport()->update();
}

int ThumbGrid::selectedIndex() const
{
    return isSelected(m_current) ? m_current : -1;
}

void ThumbGrid::setHintText(int index, const QString& text)
{
    if (index < 0 || index >= count())
        return;
    // Empty text removes the entry's hint instead of storing an empty string.
    if (text.isEmpty())
        m_hints.remove(index);
    else
        m_hints.insert(index, text);
}

QString ThumbGrid::hintText(int index) const
{
    if (index < 0 || index >= count())
        return {};
    // A callback, when set, replaces the stored texts entirely.
    return m_hintFn ? m_hintFn(index) : m_hints.value(index);
}

QString ThumbGrid::hintAt(QPoint viewportPos) const
{
    const int i = indexAt(viewportPos);
    if (i < 0)
        return {};
    const QString info = hintText(i);
    // A callback set without withName gives its text alone, even when that text is empty.
    if (m_hintFn && !m_hintWithName)
        return info;
    const QString name = QFileInfo(path(i)).fileName();
    return info.isEmpty() ? name : name + QStringLiteral("\r\n") + info;
}

QPoint ThumbGrid::cellPosition(int index) const
{
    const QSize p = pitch();
    // In one row, every cell sits at y 0.
    if (!m_multiLine)
        return QPoint(index * p.width(), 0);
    // For example, 4 columns and index 9 give column 1, row 2.
    return QPoint((index % m_columns) * p.width(), (index / m_columns) * p.height());
}

QRect ThumbGrid::cellRect(int index) const
{
    if (index < 0 || index >= count())
        return {};
    const QPoint c = cellPosition(index);
    // Content position minus the scroll values gives viewport coordinates.
    return QRect(c.x() - horizontalScrollBar()->value(), c.y() - verticalScrollBar()->value(), pitch().width(),
                 pitch().height());
}

int ThumbGrid::indexAt(QPoint pos) const
{
    const QSize p = pitch();
    const int x = pos.x() + horizontalScrollBar()->value();
    const int y = pos.y() + verticalScrollBar()->value();
    // Negative positions are rejected here; integer division would map x = -5 to cell 0.
    if (x < 0 || y < 0)
        return -1;
    int index;
    if (!m_multiLine) {
        // In one row, nothing lies below the first pitch height.
        if (y >= p.height())
            return -1;
        index = x / p.width();
    } else {
        const int col = x / p.width();
        // Space to the right of the last column holds no cell.
        if (col >= m_columns)
            return -1;
        index = (y / p.height()) * m_columns + col;
    }
    return index < count() ? index : -1;
}

bool ThumbGrid::isFullyVisible(int index) const
{
    const QRect r = cellRect(index);
    // An out-of-range index yields an empty rect and so counts as not visible.
    return !r.isEmpty() && viewport()->rect().contains(r);
}

void ThumbGrid::scrollToIndex(int index)
{
    if (index < 0 || index >= count() || isFullyVisible(index))
        return;
    const QPoint c = cellPosition(index);
    const QSize p = pitch();
    const QSize v = viewport()->size();
    if (!m_multiLine) {
        QScrollBar* bar = horizontalScrollBar();
        // Scrolls as little as needed. A cell left of the view aligns to its left edge; otherwise
        // its right edge meets the view's right. Pitch 86, view 400 and index 10 give 860 + 86 -
        // 400 = 546. The bar clamps to its range.
        bar->setValue(c.x() < bar->value() ? c.x() : c.x() + p.width() - v.width());
    } else {
        QScrollBar* bar = verticalScrollBar();
        bar->setValue(c.y() < bar->value() ? c.y() : c.y() + p.height() - v.height());
    }
}

void ThumbGrid::updateScrollBars()
{
    const QSize p = pitch();
    const QSize v = viewport()->size();
    if (!m_multiLine) {
        // The range is the content length minus the view: 20 entries at pitch 86 in a 400-pixel
        // view give 0..1320.
        horizontalScrollBar()->setRange(0, std::max(0, count() * p.width() - v.width()));
        horizontalScrollBar()->setPageStep(std::max(1, v.width()));
        horizontalScrollBar()->setSingleStep(p.width());
        verticalScrollBar()->setRange(0, 0);
    } else {
        // Rows round up: 9 entries in 4 columns make 3 rows.
        const int rows = (count() + m_columns - 1) / m_columns;
        verticalScrollBar()->setRange(0, std::max(0, rows * p.height() - v.height()));
        verticalScrollBar()->setPageStep(std::max(1, v.height()));
        verticalScrollBar()->setSingleStep(p.height());
        horizontalScrollBar()->setRange(0, 0);
    }
}

std::pair<int, int> ThumbGrid::indexesIn(const QRect& rect) const
{
    // Clipped to the viewport first, so indexes are never computed for space outside it.
    const QRect r = rect.intersected(viewport()->rect());
    if (r.isEmpty() || count() == 0)
        return {0, -1};
    const QSize p = pitch();
    const int x0 = r.left() + horizontalScrollBar()->value(), x1 = r.right() + horizontalScrollBar()->value();
    const int y0 = r.top() + verticalScrollBar()->value(), y1 = r.bottom() + verticalScrollBar()->value();
    int first, last;
    if (!m_multiLine) {
        if (y0 >= p.height())
            return {0, -1};
        first = x0 / p.width();
        last = x1 / p.width();
    } else {
        // Whole rows: a cell of a row the rectangle crosses but to its side is passed over
        // by the caller's own intersection test.
        first = (y0 / p.height()) * m_columns;
        last = (y1 / p.height()) * m_columns + m_columns - 1;
    }
    // Clamped to the entries. A rectangle past the last entry yields first > last, so callers loop
    // over nothing.
    return {std::max(0, first), std::min(count() - 1, last)};
}

void ThumbGrid::requestVisible()
{
    const QRect view = viewport()->rect();
    const auto [first, last] = indexesIn(view);
    // Cells the view passed on its way are no longer wanted: dropped from the queue, asked for
    // again should they be shown.
    for (int gone : m_provider->keepOnly(first, last))
        if (gone >= 0 && gone < count())
            setFlag(gone, Requested, false);
    // The provider serves the newest request first: asked from the last cell back, the first
    // cells come first.
    for (int i = last; i >= first; --i) {
        // indexesIn gives whole rows in multi-line mode, so cells beside the view are filtered out
        // here.
        if (!hasFlag(i, Requested) && cellRect(i).intersects(view)) {
            setFlag(i, Requested, true);
            m_provider->request(i, path(i));
        }
    }
}

void ThumbGrid::onThumbnail(int index, const QString& path, const QImage& image, int source)
{
    if (index < 0 || index >= count() || path != m_pathPrefix + m_names.at(index))
        return; // the entries changed meanwhile
    // Any older copy goes first, so its bytes are not counted twice.
    dropThumbnail(index);
    setFlag(index, Failed, ThumbSource(source) == ThumbSource::Failed);
    // Requested is set even when the image is null, so a failed cell is not asked for again until
    // dropped or resized.
    setFlag(index, Requested, true);
    if (!image.isNull()) {
        // The newest thumbnail goes to the front. Held keeps its list iterator, so touch and
        // dropThumbnail need no search.
        m_lru.push_front(index);
        m_thumbs.insert(index, Held{image, m_lru.begin()});
        m_heldBytes += image.sizeInBytes();
        trimThumbnails();
    }
    viewport()->update(cellRect(index));
    emit thumbnailArrived(index);
}

void ThumbGrid::setThumbnailBudget(qint64 bytes)
{
    // A negative budget counts as 0; then only thumbnails of shown cells survive trimming.
    m_budget = std::max<qint64>(0, bytes);
    trimThumbnails();
}

bool ThumbGrid::isShown(int index) const
{
    return cellRect(index).intersects(viewport()->rect());
}

void ThumbGrid::touch(int index)
{
    const auto it = m_thumbs.find(index);
    // A thumbnail already at the front stays put; entries without one are ignored.
    if (it != m_thumbs.end() && it->lruPos != m_lru.begin())
        m_lru.splice(m_lru.begin(), m_lru, it->lruPos);
}

void ThumbGrid::dropThumbnail(int index)
{
    const auto it = m_thumbs.find(index);
    if (it != m_thumbs.end()) {
        // Bytes, list node and hash entry are removed together, keeping m_heldBytes equal to the
        // held images' total.
        m_heldBytes -= it->thumb.sizeInBytes();
        m_lru.erase(it->lruPos);
        m_thumbs.erase(it);
    }
    // Asked for again when it is shown next.
    setFlag(index, Requested, false);
}

void ThumbGrid::trimThumbnails()
{
    // From the least recently shown on; a shown cell is passed over (it goes to the front).
    for (size_t looked = 0, held = m_lru.size(); m_heldBytes > m_budget && looked < held; ++looked) {
        const int oldest = m_lru.back();
        if (isShown(oldest))
            m_lru.splice(m_lru.begin(), m_lru, std::prev(m_lru.end()));
        else
            dropThumbnail(oldest);
    }
}

void ThumbGrid::forgetThumbnails()
{
    // Flags are left as they are; callers clear Requested where they need to.
    m_thumbs.clear();
    m_lru.clear();
    m_heldBytes = 0;
}

void ThumbGrid::paintEvent(QPaintEvent* event)
{
    QPainter p(viewport());
    const QPalette& pal = palette();
    // An arriving thumbnail repaints its own cell only.
    const QRect dirty = event->rect();
    // Only the dirty rectangle is cleared and redrawn.
    p.fillRect(dirty, pal.color(QPalette::Base));
    const auto [first, last] = indexesIn(dirty);
    for (int i = first; i <= last; ++i) {
        const QRect r = cellRect(i);
        if (!r.intersects(dirty))
            continue;
        // Touched before drawing, so every painted cell becomes most recent and trimming reaches
        // it last.
        touch(i);
        // The cell is inset by half the border on each side. The highlight fill, inset by only 1,
        // shows as a 2-pixel ring around a selected cell.
        const QRect cell = r.adjusted(kCellBorder / 2, kCellBorder / 2, -kCellBorder / 2, -kCellBorder / 2);
        if (hasFlag(i, Selected))
            p.fillRect(r.adjusted(1, 1, -1, -1), pal.color(QPalette::Highlight));
        p.fillRect(cell, pal.color(QPalette::Window));
        const auto held = m_thumbs.constFind(i);
        if (held != m_thumbs.cend()) {
            const QImage& thumb = held->thumb;
            const QPoint at(cell.left() + (cell.width() - thumb.width()) / 2,
                            cell.top() + (cell.height() - thumb.height()) / 2);
            p.drawImage(at, thumb);
        } else if (hasFlag(i, Failed)) {
            p.setPen(pal.color(QPalette::PlaceholderText));
            p.drawText(cell, Qt::AlignCenter, QStringLiteral("?"));
        }
        // The dotted focus frame is drawn only while the grid has focus.
        if (i == m_current && hasFocus()) {
            p.setPen(QPen(pal.color(QPalette::Text), 1, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r.adjusted(0, 0, -1, -1));
        }
    }
    // Requests use the whole viewport, even when only one cell was repainted.
    requestVisible();
}
void ThumbGrid::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The scroll ranges depend on the viewport size.
    updateScrollBars();
}

void ThumbGrid::userSelect(int index, Qt::KeyboardModifiers mods)
{
    if (index < 0 || index >= count())
        return;
    if (mods & Qt::ShiftModifier) {
        // Without an anchor, the range is just the clicked entry.
        const int a = m_anchor >= 0 ? m_anchor : index;
        const int lo = std::min(a, index), hi = std::max(a, index);
        // Ctrl with Shift adds the range to the existing selection; Shift alone replaces it.
        if (!(mods & Qt::ControlModifier))
            clearFlags(Selected);
        for (int i = lo; i <= hi; ++i)
            setFlag(i, Selected, true);
        // The anchor stays, so repeated Shift selections extend from the same start.
        m_current = index;
    } else if (mods & Qt::ControlModifier) {
        // Ctrl alone toggles one entry and moves the anchor to it.
        setFlag(index, Selected, !hasFlag(index, Selected));
        m_current = index;
        m_anchor = index;
    } else {
        selectOnly(index);
        m_current = index;
        m_anchor = index;
    }
    scrollToIndex(index);
    viewport()->update();
    // The signal is skipped while selection events are suppressed, but the selection still
    // changes.
    if (!m_suppressed)
        emit selectionChanged(index);
}

void ThumbGrid::mousePressEvent(QMouseEvent* event)
{
    // Other buttons fall through to the base class.
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton)
        return QAbstractScrollArea::mousePressEvent(event);
    const int i = indexAt(event->position().toPoint());
    if (i < 0)
        return;
    // A right click on a selected entry keeps the selection for the context menu.
    if (event->button() == Qt::RightButton && isSelected(i))
        return;
    userSelect(i, event->modifiers());
}

void ThumbGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    const int i = indexAt(event->position().toPoint());
    if (i >= 0)
        emit entryDoubleClicked(i);
}

void ThumbGrid::keyPressEvent(QKeyEvent* event)
{
    if (count() == 0)
        return QAbstractScrollArea::keyPressEvent(event);
    // With no focus, arrows move from the first entry.
    const int cur = m_current < 0 ? 0 : m_current;
    const int perRow = m_multiLine ? m_columns : count();
    int next = -1;
    switch (event->key()) {
    case Qt::Key_Left: next = cur - 1; break;
    case Qt::Key_Right: next = cur + 1; break;
    case Qt::Key_Up: next = m_multiLine ? cur - perRow : cur - 1; break;
    case Qt::Key_Down: next = m_multiLine ? cur + perRow : cur + 1; break;
    case Qt::Key_Home: next = 0; break;
    case Qt::Key_End: next = count() - 1; break;
    default: return QAbstractScrollArea::keyPressEvent(event);
    }
    // Moves past either end are pinned: Left on entry 0 stays on 0.
    next = std::clamp(next, 0, count() - 1);
    // Already focused and selected: nothing changes and no signal goes out.
    if (next == m_current && isSelected(next))
        return;
    // Only Shift is passed on, so keys never toggle with Ctrl.
    userSelect(next, event->modifiers() & Qt::ShiftModifier);
}

bool ThumbGrid::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // Disabled hints give an empty text, which hides any tooltip.
        const QString text = m_hintsEnabled ? hintAt(help->pos()) : QString();
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, viewport(), cellRect(indexAt(help->pos())));
        // Tooltip events are consumed here and never reach the base class.
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void ThumbGrid::wheelEvent(QWheelEvent* event)
{
    if (m_multiLine) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // One row has only its horizontal bar: the wheel's usual turn moves along the row, a notch
    // (120) a cell, turning towards the user going on to later entries.
    const QPoint angle = event->angleDelta();
    // The vertical wheel is preferred; a horizontal-only wheel is used when that is all there is.
    const int delta = angle.y() != 0 ? angle.y() : angle.x();
    QScrollBar* bar = horizontalScrollBar();
    const int before = bar->value();
    // For example, a delta of -240 at pitch 86 moves the bar 172 pixels on, which is two cells.
    bar->setValue(before - delta * pitch().width() / 120);
    // When the bar did not move, the event is ignored so an enclosing widget can scroll.
    if (bar->value() != before || delta == 0)
        event->accept();
    else
        event->ignore();
}

void ThumbGrid::scrollContentsBy(int, int)
{
    // Cell positions are read from the scroll bars at paint time, so the whole viewport is
    // repainted instead of shifting pixels.
    viewport()->update();
}

} // namespace kx::imaging
