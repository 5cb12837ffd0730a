#include "browse/exifpanel/ExifPanelList.h"

#include "browse/exifpanel/ExifPanelModel.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QToolTip>

namespace kx::browse {

namespace {

class PanelLineDelegate : public QStyledItemDelegate {
public:
    explicit PanelLineDelegate(TExifPanelList* list) : QStyledItemDelegate(list), m_list(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        int group = 0, item = 0;
        if (!m_list->Model() || !TExifPanelList::ParseLine(index.data().toString(), group, item))
            return;
        m_list->Model()->DrawPanelLine(*m_list, *painter, option.rect, group, item);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        if (m_list->ItemHeight() > 0)
            s.setHeight(m_list->ItemHeight());
        s.setWidth(m_list->TitleWidth() + m_list->ValueWidth());
        return s;
    }

private:
    TExifPanelList* m_list;
};

} // namespace

TExifPanelList::TExifPanelList(QWidget* parent) : QListWidget(parent)
{
    setItemDelegate(new PanelLineDelegate(this));
    setSelectionMode(QAbstractItemView::NoSelection);
    setUniformItemSizes(true);
    setMouseTracking(true);

    auto* headerModel = new QStandardItemModel(0, 2, this);
    headerModel->setHorizontalHeaderLabels({QStringLiteral("名称"), QStringLiteral("内容")});
    m_header = new QHeaderView(Qt::Horizontal, this);
    m_header->setModel(headerModel);
    m_header->setSectionsClickable(false);
    m_header->setStretchLastSection(false);  // fitValueColumn stretches it, by the viewport
    m_header->resizeSection(0, 65);
    m_header->resizeSection(1, 120);
    connect(m_header, &QHeaderView::sectionResized, this, [this](int section) {
        if (section == 0)
            fitValueColumn();
        // The lines are as wide as the two columns: lay them out again, or a stale width keeps a
        // horizontal scroll bar.
        scheduleDelayedItemsLayout();
        viewport()->update();
        emit columnWidthsChanged(TitleWidth(), ValueWidth());
    });
    placeHeader();
}

int TExifPanelList::TitleWidth() const
{
    return m_header->sectionSize(0);
}

int TExifPanelList::ValueWidth() const
{
    return m_header->sectionSize(1);
}

void TExifPanelList::SetColumnWidths(int title, int value)
{
    // The value column takes the rest of the list's width; a stored value width only counts
    // while the list has no width of its own yet.
    m_header->resizeSection(1, std::max(value, 0));
    m_header->resizeSection(0, std::max(title, 0));
    fitValueColumn();
}

void TExifPanelList::fitValueColumn()
{
    // The values take whatever room the side bar gives the list (once it is shown and has one).
    if (!isVisible())
        return;
    const int rest = std::max(viewport()->width() - m_header->sectionSize(0), m_header->minimumSectionSize());
    if (m_header->sectionSize(1) != rest)
        m_header->resizeSection(1, rest);
}

void TExifPanelList::SetItemHeight(int height)
{
    m_itemHeight = height;
    doItemsLayout();
}

bool TExifPanelList::ParseLine(const QString& line, int& group, int& item)
{
    if (line.size() < 4)
        return false;
    for (int i = 0; i < 4; ++i)
        if (!line[i].isDigit() || line[i].unicode() > '9')
            return false;
    group = line[0].unicode() - '0';
    item = line.mid(1, 3).toInt();
    return true;
}

void TExifPanelList::placeHeader()
{
    const int h = m_header->sizeHint().height();
    setViewportMargins(0, h, 0, 0);
    const QRect vg = viewport()->geometry();
    m_header->setGeometry(vg.left(), vg.top() - h, vg.width(), h);
    fitValueColumn();
}

void TExifPanelList::resizeEvent(QResizeEvent* event)
{
    QListWidget::resizeEvent(event);
    placeHeader();
}

void TExifPanelList::scrollContentsBy(int dx, int dy)
{
    QListWidget::scrollContentsBy(dx, dy);
    m_header->setOffset(horizontalScrollBar()->value());
}

bool TExifPanelList::viewportEvent(QEvent* event)
{
    // The viewport narrows without the list resizing when the vertical bar appears: the header
    // (and so the stretched value column) follows it.
    if (event->type() == QEvent::Resize)
        placeHeader();
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        int group = 0, item = 0;
        if (m_model && index.isValid() && ParseLine(index.data().toString(), group, item))
            QToolTip::showText(help->globalPos(), m_model->GetItemHint(item), viewport(), visualRect(index));
        else
            QToolTip::hideText();
        return true;
    }
    return QListWidget::viewportEvent(event);
}

} // namespace kx::browse
