/*
 * Edits a list of size entries that come from CExportPicSizeDefine, as rows of text in a tree
 * widget. The tree is the working copy: fill loads EditRows into it, and adding, editing, deleting
 * and moving change only the tree. OK hands Rows() back through TakeFromEditList. Restoring the
 * defaults writes to the store at once and refills the tree, so a later Cancel keeps the defaults.
 * A row named kOriginalSizeName cannot be edited or deleted, and names must differ
 * case-insensitively.
 */
#include "export/ui/FrmExportPicSizeDefineModify.h"

#include "export/ui/ExportMessages.h"
#include "export/ui/FrmExportPicSizeDefineModify_New.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPushButton>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kx::exporter::ui {

namespace {

// Column 0 is an empty pad column narrowed to one pixel. The seven data columns follow in the
// order that setRow and Rows use.
enum Column : int { kColPad = 0, kColName, kColWidth, kColHeight, kColLeft, kColRight, kColTop, kColBottom, kColCount };

// autoDefault is off for every button, OK included, so no button is pressed by Enter because it
// has focus.
QPushButton* button(QWidget* parent, const char* text, const char* name)
{
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

TFrmExportPicSizeDefineModify::TFrmExportPicSizeDefineModify(CExportPicSizeDefine& sizes, QWidget* parent)
    : QDialog(parent), m_sizes(sizes)
{
    setObjectName(QStringLiteral("FrmExportPicSizeDefineModify"));
    setWindowTitle(QStringLiteral("冲印尺寸规格设置"));
    ListView_SizeList = new QTreeWidget(this);
    ListView_SizeList->setObjectName(QStringLiteral("ListView_SizeList"));
    ListView_SizeList->setRootIsDecorated(false);
    ListView_SizeList->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView_SizeList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView_SizeList->setHeaderLabels({QString(), QStringLiteral("尺寸名称"), QStringLiteral("宽  度"), QStringLiteral("高 度"),
                                        QStringLiteral("左空白"), QStringLiteral("右空白"), QStringLiteral("上空白"),
                                        QStringLiteral("下空白")});
    ListView_SizeList->header()->resizeSection(kColPad, 1);

    auto* add = button(this, "添 加", "Button_AddItem");
    m_edit = button(this, "修 改", "Button_Edit");
    m_delete = button(this, "删 除", "Button_DelItem");
    auto* up = button(this, "上 移", "Button_UpItem");
    auto* down = button(this, "下 移", "Button_DownItem");
    auto* restore = button(this, "恢复缺省", "Buton_RestoreDefault");
    auto* ok = button(this, "确　定", "Button_OK");
    auto* cancel = button(this, "取　消", "Button_Cancel");
    connect(add, &QPushButton::clicked, this, &TFrmExportPicSizeDefineModify::Button_AddItemClick);
    connect(m_edit, &QPushButton::clicked, this, &TFrmExportPicSizeDefineModify::Button_EditClick);
    connect(m_delete, &QPushButton::clicked, this, &TFrmExportPicSizeDefineModify::Button_DelItemClick);
    connect(up, &QPushButton::clicked, this, &TFrmExportPicSizeDefineModify::Button_UpItemClick);
    connect(down, &QPushButton::clicked, this, &TFrmExportPicSizeDefineModify::Button_DownItemClick);
    connect(restore, &QPushButton::clicked, this, &TFrmExportPicSizeDefineModify::Buton_RestoreDefaultClick);
    connect(ok, &QPushButton::clicked, this, &TFrmExportPicSizeDefineModify::Button_OKClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ListView_SizeList, &QTreeWidget::itemSelectionChanged, this, &TFrmExportPicSizeDefineModify::selectionChanged);

    auto* side = new QVBoxLayout;
    for (QPushButton* b : {add, m_edit, m_delete, up, down, restore})
        side->addWidget(b);
    side->addStretch(1);
    side->addWidget(ok);
    side->addWidget(cancel);
    auto* root = new QHBoxLayout(this);
    root->addWidget(ListView_SizeList, 1);
    root->addLayout(side);
    resize(620, 360);
    // fill runs last because its selectionChanged call needs the edit and delete buttons to exist.
    fill();
}

void TFrmExportPicSizeDefineModify::fill()
{
    ListView_SizeList->clear();
    for (const TSizeEditRow& row : m_sizes.EditRows()) {
        auto* item = new QTreeWidgetItem(ListView_SizeList);
        Q_UNUSED(item);
        // The new item is last, so its index is count − 1. setRow then fills it by that index.
        setRow(ListView_SizeList->topLevelItemCount() - 1, row);
    }
    selectionChanged();
}

void TFrmExportPicSizeDefineModify::setRow(int row, const TSizeEditRow& v)
{
    QTreeWidgetItem* item = ListView_SizeList->topLevelItem(row);
    // The seven texts follow the columns from kColName onward, which is why the loop runs over 7
    // columns.
    const QString texts[] = {v.name, v.width, v.height, v.left, v.right, v.top, v.bottom};
    for (int c = 0; c < 7; ++c) {
        item->setText(kColName + c, texts[c]);
        // Every tooltip is cleared first. A row that now holds the original-size entry after a
        // move therefore keeps none of the size or margin tooltips from its earlier contents.
        item->setToolTip(kColName + c, QString());
    }
    if (v.name == CExportPicSizeDefine::kOriginalSizeName) {
        item->setToolTip(kColName, v.name);
        return;
    }
    // For example, name "A", width "3" and height "5" give "A(3x5寸)" on the name, width and height
    // columns.
    const QString size = v.name + QStringLiteral("(") + v.width + QStringLiteral("x") + v.height + QStringLiteral("寸)");
    for (int c : {kColName, kColWidth, kColHeight})
        item->setToolTip(c, size);
    const std::pair<int, const char*> margins[] = {{kColLeft, "左边空白(0.1mm): "},
                                                   {kColRight, "右边空白(0.1mm): "},
                                                   {kColTop, "上边空白(0.1mm): "},
                                                   {kColBottom, "下边空白(0.1mm): "}};
    // Each margin tooltip reads the cell text that the loop above has just written.
    for (const auto& [c, label] : margins)
        item->setToolTip(c, v.name + QStringLiteral(",") + QString::fromUtf8(label) + item->text(c));
}

// Reads the rows back in display order, which is the order OK hands to the store.
std::vector<TSizeEditRow> TFrmExportPicSizeDefineModify::Rows() const
{
    std::vector<TSizeEditRow> rows;
    for (int i = 0; i < ListView_SizeList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* it = ListView_SizeList->topLevelItem(i);
        rows.push_back({it->text(kColName), it->text(kColWidth), it->text(kColHeight), it->text(kColLeft),
                        it->text(kColRight), it->text(kColTop), it->text(kColBottom)});
    }
    return rows;
}

int TFrmExportPicSizeDefineModify::SelectedRow() const
{
    const QList<QTreeWidgetItem*> sel = ListView_SizeList->selectedItems();
    return sel.isEmpty() ? -1 : ListView_SizeList->indexOfTopLevelItem(sel.first());
}

void TFrmExportPicSizeDefineModify::SelectRow(int row)
{
    ListView_SizeList->clearSelection();
    // topLevelItem returns null for an out-of-range row, for example −1 after the last row is
    // deleted. Nothing is then selected.
    if (QTreeWidgetItem* it = ListView_SizeList->topLevelItem(row)) {
        ListView_SizeList->setCurrentItem(it);
        it->setSelected(true);
        ListView_SizeList->scrollToItem(it);
        ListView_SizeList->setFocus();
    }
}

void TFrmExportPicSizeDefineModify::selectionChanged()
{
    const int row = SelectedRow();
    // The buttons stay disabled with no selection and on the original-size row.
    const bool editable =
        row >= 0 && ListView_SizeList->topLevelItem(row)->text(kColName) != CExportPicSizeDefine::kOriginalSizeName;
    m_delete->setEnabled(editable);
    m_edit->setEnabled(editable);
}

bool TFrmExportPicSizeDefineModify::nameTaken(const QString& name) const
{
    // The match ignores case, so "3R" and "3r" clash. The edited row itself is among the rows
    // checked.
    for (const TSizeEditRow& row : Rows())
        if (row.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool TFrmExportPicSizeDefineModify::AddRow(const TSizeEditRow& row)
{
    if (nameTaken(row.name)) {
        ShowExportMessage(this, kCaptionError, QStringLiteral("指定尺寸名称已经存在!"));
        return false;
    }
    new QTreeWidgetItem(ListView_SizeList);
    setRow(ListView_SizeList->topLevelItemCount() - 1, row);
    // The new row is selected, which also runs selectionChanged through the selection signal.
    SelectRow(ListView_SizeList->topLevelItemCount() - 1);
    return true;
}

bool TFrmExportPicSizeDefineModify::EditRow(int row, const TSizeEditRow& values)
{
    const QString old = ListView_SizeList->topLevelItem(row)->text(kColName);
    // The edited row takes part in the comparison: "3R" cannot become "3r".
    if (values.name != old && nameTaken(values.name)) {
        ShowExportMessage(this, kCaptionError, QStringLiteral("指定尺寸名称已经存在!"));
        return false;
    }
    // Rewrites every column and tooltip of the row, including the name.
    setRow(row, values);
    return true;
}

void TFrmExportPicSizeDefineModify::Button_AddItemClick()
{
    // kSlotCount caps the list; the check runs before the input dialog opens.
    if (ListView_SizeList->topLevelItemCount() >= CExportPicSizeDefine::kSlotCount) {
        ShowExportMessage(this, kCaptionError,
                          QStringLiteral("最多只允许设置%1种尺寸规格!").arg(CExportPicSizeDefine::kSlotCount));
        return;
    }
    TFrmExportPicSizeDefineModify_New form(this);
    form.setWindowTitle(QStringLiteral("添加新的尺寸规格"));
    if (form.exec() == QDialog::Accepted)
        AddRow(form.Row());
}

void TFrmExportPicSizeDefineModify::Button_EditClick()
{
    const int row = SelectedRow();
    if (row < 0) {
        ShowExportMessage(this, kCaptionHint, QStringLiteral("请先选定待修改的项目!"));
        return;
    }
    TFrmExportPicSizeDefineModify_New form(this);
    form.setWindowTitle(QStringLiteral("修改尺寸规格"));
    form.SetRow(Rows()[size_t(row)]);
    if (form.exec() == QDialog::Accepted)
        EditRow(row, form.Row());
}

void TFrmExportPicSizeDefineModify::Button_DelItemClick()
{
    const int row = SelectedRow();
    if (row < 0) {
        ShowExportMessage(this, kCaptionError, QStringLiteral("请先选定需要删除的项目!"));
        return;
    }
    if (ListView_SizeList->topLevelItem(row)->text(kColName) == CExportPicSizeDefine::kOriginalSizeName) {
        ShowExportMessage(this, kCaptionError, QStringLiteral("选定项目不能被删除!"));
        return;
    }
    // takeTopLevelItem gives up ownership, so the item is deleted here. The same index then
    // selects the next row, or the new last row when the last one was removed.
    delete ListView_SizeList->takeTopLevelItem(row);
    SelectRow(std::min(row, ListView_SizeList->topLevelItemCount() - 1));
}

void TFrmExportPicSizeDefineModify::moveSelected(int delta, const QString& noSelection)
{
    const int row = SelectedRow();
    if (row < 0) {
        ShowExportMessage(this, kCaptionError, noSelection);
        return;
    }
    const int other = row + delta;
    // Moving past either end does nothing and shows no message.
    if (other < 0 || other >= ListView_SizeList->topLevelItemCount())
        return;
    // The snapshot is needed because the first setRow overwrites the row that the second setRow
    // must copy from.
    const std::vector<TSizeEditRow> rows = Rows();
    setRow(row, rows[size_t(other)]);
    setRow(other, rows[size_t(row)]);
    SelectRow(other);
}

void TFrmExportPicSizeDefineModify::Button_UpItemClick()
{
    moveSelected(-1, QStringLiteral("请先选定需要上移的项目!"));
}

void TFrmExportPicSizeDefineModify::Button_DownItemClick()
{
    moveSelected(1, QStringLiteral("请先选定需要下移的项目!"));
}

void TFrmExportPicSizeDefineModify::Buton_RestoreDefaultClick()
{
    if (!AskExportYesNo(this, kCaptionHintSpaced, QStringLiteral("是否确实要恢复缺省设置?")))
        return;
    // The store changes before OK or Cancel. fill then shows its fresh EditRows.
    m_sizes.RestoreDefaultSizes();
    fill();
}

void TFrmExportPicSizeDefineModify::Button_OKClick()
{
    // The store takes the tree's rows in display order. Validation beyond unique names is left to
    // TakeFromEditList.
    m_sizes.TakeFromEditList(Rows());
    accept();
}

} // namespace kx::exporter::ui
