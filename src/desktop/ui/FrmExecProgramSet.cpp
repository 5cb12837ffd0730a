/*
 * Shows the external-program slots as rows of a three-column list and lets the user add, change,
 * delete and reorder them. The rows themselves hold the working copy, and Items() reads them back
 * in display order. Adding and changing go through TFrmExecProgramSet_New, whose accepted item is
 * written into a row by AppendItem or ReplaceItem. Nothing reaches the registry until OK, which
 * saves Items() and accepts. Run then reloads the caller's slots from the registry, so Cancel
 * leaves both untouched.
 */
#include "desktop/ui/FrmExecProgramSet.h"

#include "desktop/ui/DesktopMessages.h"
#include "desktop/ui/FrmExecProgramSet_New.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kx::desktop {

namespace {

// The column order matches the header labels and the field order that fill and Items use;
// kColumnCount sizes fill's text array.
enum Column { kTitleColumn = 0, kProgramColumn = 1, kArgumentsColumn = 2, kColumnCount = 3 };

QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QString& hint)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    return b;
}

void fill(QTreeWidgetItem* row, const ExecProgramSlot& item)
{
    // The array follows the Column order: title, program, arguments.
    const QString texts[kColumnCount] = {item.title, item.program, item.arguments};
    for (int c = 0; c < kColumnCount; ++c) {
        row->setText(c, texts[c]);
        row->setToolTip(c, texts[c]);  // the full text over a cut cell
    }
}

} // namespace

TFrmExecProgramSet::TFrmExecProgramSet(kx::settings::TVxRegistryControl& registry, const TExecProgramSlots& current,
                                       QWidget* parent, TDesktopMessages* messages)
    : QDialog(parent), registry_(registry), messages_(messages ? messages : &TDesktopMessages::Boxes())
{
    setObjectName(QStringLiteral("FrmExecProgramSet"));
    setWindowTitle(QStringLiteral("执行外部程序设置"));
    ListView_ProgList = new QTreeWidget(this);
    ListView_ProgList->setObjectName(QStringLiteral("ListView_ProgList"));
    ListView_ProgList->setHeaderLabels({QStringLiteral("显示名称"), QStringLiteral("可执行文件"), QStringLiteral("额外参数")});
    ListView_ProgList->setRootIsDecorated(false);
    ListView_ProgList->setSelectionMode(QAbstractItemView::SingleSelection);
    Button_Add = button(this, "Button_Add", QStringLiteral("添 加"), QStringLiteral("添加一个可执行文件项"));
    Button_Delete = button(this, "Button_Delete", QStringLiteral("删 除"), QStringLiteral("删除一个可执行文件项"));
    Button_Modify = button(this, "Button_Modify", QStringLiteral("修 改"), QStringLiteral("修改选定可执行文件项"));
    Button_MoveUp = button(this, "Button_MoveUp", QStringLiteral("上 移"), QStringLiteral("将选定可执行文件项上移一个位置"));
    Button_MoveDown = button(this, "Button_MoveDown", QStringLiteral("下 移"), QStringLiteral("将选定可执行文件项下移一个位置"));
    Button_OK = button(this, "Button_OK", QStringLiteral("确 定"), QString());
    Button_Cancel = button(this, "Button_Cancel", QStringLiteral("取 消"), QString());

    auto* side = new QVBoxLayout;
    for (QPushButton* b : {Button_Add, Button_Delete, Button_Modify, Button_MoveUp, Button_MoveDown})
        side->addWidget(b);
    side->addStretch();
    side->addWidget(Button_OK);
    side->addWidget(Button_Cancel);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(ListView_ProgList, 1);
    layout->addLayout(side);
    resize(560, 260);

    // Only the used slots get rows; empty slots never appear in the list.
    for (const ExecProgramSlot& slot : current.UsedSlots())
        AppendItem(slot);
    // The title and program columns get starting widths of 120 and 220 pixels once the rows exist.
    ListView_ProgList->header()->resizeSection(kTitleColumn, 120);
    ListView_ProgList->header()->resizeSection(kProgramColumn, 220);

    connect(Button_Add, &QPushButton::clicked, this, &TFrmExecProgramSet::Button_AddClick);
    connect(Button_Delete, &QPushButton::clicked, this, &TFrmExecProgramSet::Button_DeleteClick);
    connect(Button_Modify, &QPushButton::clicked, this, &TFrmExecProgramSet::Button_ModifyClick);
    connect(Button_MoveUp, &QPushButton::clicked, this, &TFrmExecProgramSet::Button_MoveUpClick);
    connect(Button_MoveDown, &QPushButton::clicked, this, &TFrmExecProgramSet::Button_MoveDownClick);
    connect(Button_OK, &QPushButton::clicked, this, &TFrmExecProgramSet::Button_OKClick);
    connect(Button_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Reads every row back as a slot in display order. This list, not the slots passed in, is what OK
// saves and what Modify and swapRows read.
QList<ExecProgramSlot> TFrmExecProgramSet::Items() const
{
    QList<ExecProgramSlot> items;
    for (int i = 0; i < ListView_ProgList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = ListView_ProgList->topLevelItem(i);
        items << ExecProgramSlot{row->text(kTitleColumn), row->text(kProgramColumn), row->text(kArgumentsColumn)};
    }
    return items;
}

void TFrmExecProgramSet::AppendItem(const ExecProgramSlot& item)
{
    fill(new QTreeWidgetItem(ListView_ProgList), item);
}

// A row outside the list gives a null item from topLevelItem, so the call then does nothing.
void TFrmExecProgramSet::ReplaceItem(int row, const ExecProgramSlot& item)
{
    if (QTreeWidgetItem* r = ListView_ProgList->topLevelItem(row))
        fill(r, item);
}

// Gives the index of the single selected row, or -1 when nothing is selected; the modify, delete
// and move buttons all warn on -1.
int TFrmExecProgramSet::selectedRow() const
{
    const auto selected = ListView_ProgList->selectedItems();
    return selected.isEmpty() ? -1 : ListView_ProgList->indexOfTopLevelItem(selected.first());
}

void TFrmExecProgramSet::Button_AddClick()
{
    // The list may hold at most kExecSlotCount rows; at the limit the item window is not even
    // opened.
    if (ListView_ProgList->topLevelItemCount() >= kExecSlotCount) {
        messages_->Show(this, QStringLiteral("最多只允许添加5个可执行文件项!"), QStringLiteral("提示"), QMessageBox::Warning);
        return;
    }
    // true gives the item window its adding caption and empty fields; only an accepted window adds
    // a row.
    TFrmExecProgramSet_New item(true, {}, this, messages_);
    if (item.exec() == QDialog::Accepted)
        AppendItem(item.Item());
}

void TFrmExecProgramSet::Button_ModifyClick()
{
    const int row = selectedRow();
    if (row < 0) {
        messages_->Show(this, QStringLiteral("请先选定待修改的可执行文件项!"), QStringLiteral("提示"), QMessageBox::Warning);
        return;
    }
    // The item window starts from a copy of the selected row, and only an accepted window
    // overwrites that row, so Cancel keeps it.
    TFrmExecProgramSet_New item(false, Items().value(row), this, messages_);
    if (item.exec() == QDialog::Accepted)
        ReplaceItem(row, item.Item());
}

void TFrmExecProgramSet::Button_DeleteClick()
{
    const int row = selectedRow();
    if (row < 0) {
        messages_->Show(this, QStringLiteral("请先选定需要移除的可执行文件项!"), QStringLiteral("错误"), QMessageBox::Warning);
        return;
    }
    // takeTopLevelItem detaches the row and hands back ownership, so it is deleted here.
    delete ListView_ProgList->takeTopLevelItem(row);
    const int count = ListView_ProgList->topLevelItemCount();
    // The selection stays at the same index, or moves to the new last row when the last one was
    // removed: with 3 rows, deleting row 2 selects min(2, 1) = 1.
    if (count > 0)
        ListView_ProgList->setCurrentItem(ListView_ProgList->topLevelItem(std::min(row, count - 1)));
}

void TFrmExecProgramSet::swapRows(int a, int b)
{
    // The snapshot is taken before either write, so the second ReplaceItem copies the original row
    // a rather than the one just overwritten. Row contents move, not the items, and the selection
    // follows to b: moving row 2 up swaps rows 2 and 1 and selects 1.
    const auto items = Items();
    ReplaceItem(a, items[b]);
    ReplaceItem(b, items[a]);
    ListView_ProgList->setCurrentItem(ListView_ProgList->topLevelItem(b));
}

void TFrmExecProgramSet::Button_MoveUpClick()
{
    const int row = selectedRow();
    if (row < 0) {
        messages_->Show(this, QStringLiteral("请先选定需要上移的可执行文件项!"), QStringLiteral("错误"), QMessageBox::Warning);
        return;
    }
    // At the top row the button does nothing and shows no message.
    if (row > 0)
        swapRows(row, row - 1);
}

void TFrmExecProgramSet::Button_MoveDownClick()
{
    const int row = selectedRow();
    if (row < 0) {
        messages_->Show(this, QStringLiteral("请先选定需要下移的可执行文件项!"), QStringLiteral("错误"), QMessageBox::Warning);
        return;
    }
    if (row + 1 < ListView_ProgList->topLevelItemCount())
        swapRows(row, row + 1);
}

void TFrmExecProgramSet::Button_OKClick()
{
    // Saved in display order, so the list's order becomes the slot order.
    TExecProgramSlots::Save(registry_, Items());
    accept();
}

int TFrmExecProgramSet::Run(QWidget* parent, kx::settings::TVxRegistryControl& registry, TExecProgramSlots& programSlots,
                            kx::platform::ICommandRunner& runner)
{
    // The window starts from the caller's current slots; programSlots is reloaded only after OK,
    // which has already saved the list.
    TFrmExecProgramSet window(registry, programSlots, parent);
    const int result = window.exec();
    if (result == QDialog::Accepted)
        programSlots.Load(registry, runner);
    return result;
}

} // namespace kx::desktop
