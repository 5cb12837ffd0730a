/*
 * A modal dialog that edits the EXIF panel model's display groups in place. The left tree lists
 * every named EXIF item, whether it is in group 0 and its group number from 1 to 9. The right list
 * shows the item chain of the group chosen in the group combo, and the buttons append, remove or
 * reorder entries through GroupChain and SetGroupChain. After each edit the affected lists are
 * rebuilt from the model, so the widgets hold nothing but the selection. Group flags and colours
 * go into the model as soon as a control changes, and m_loading blocks those writes while
 * rebuildGroupList refills the controls.
 */
#include "browse/exifpanel/FrmExifInfoDispSet.h"

#include "browse/exifpanel/ExifPanelList.h"
#include "browse/exifpanel/ExifPanelModel.h"
#include "exif/ExifInfo.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace kx::browse {

namespace {
// Data role that holds the EXIF item index, on column 0 of the tree and on the group list rows; it
// maps a selected row back to the model.
constexpr int kItemRole = Qt::UserRole + 1;
// Data role on colour combo entries that holds the entry's setting code as produced by
// ColorToSetting.
constexpr int kColorRole = Qt::UserRole + 2;
// Code stored on the trailing "other" entry; colorChosen treats it as a request to open the colour
// dialog.
constexpr int kOtherColor = -1;

// Draws a 16×12 icon filled with the colour, with a black outline along its outer edge.
QIcon swatch(const QColor& c)
{
    QPixmap pm(16, 12);
    pm.fill(c);
    QPainter p(&pm);
    p.setPen(Qt::black);
    p.drawRect(0, 0, 15, 11);
    return QIcon(pm);
}
} // namespace

// A function-local static, built on the first call and shared by every dialog. It has 22 colours.
// fillColorCombo copies it before adding to it, so the shared list itself is never changed.
const QList<QColor>& TFrmExifInfoDispSet::ColorPalette()
{
    static const QList<QColor> palette = {
        QColor(0, 0, 0),       QColor(128, 0, 0),     QColor(0, 128, 0),     QColor(128, 128, 0),
        QColor(0, 0, 128),     QColor(128, 0, 128),   QColor(0, 128, 128),   QColor(128, 128, 128),
        QColor(192, 192, 192), QColor(255, 0, 0),     QColor(0, 255, 0),     QColor(255, 255, 0),
        QColor(0, 0, 255),     QColor(255, 0, 255),   QColor(0, 255, 255),   QColor(255, 255, 255),
        QColor(174, 215, 215), QColor(218, 209, 184), QColor(232, 232, 208), QColor(235, 214, 214),
        QColor(206, 206, 206), QColor(189, 189, 255),
    };
    return palette;
}

TFrmExifInfoDispSet::TFrmExifInfoDispSet(TExifPanelModel& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setObjectName(QStringLiteral("FrmExifInfoDispSet"));
    setWindowTitle(QStringLiteral("Exif信息显示配置"));
    setModal(true);

    m_lang = new QComboBox(this);
    m_lang->setObjectName(QStringLiteral("ComboBox_DispLanguage"));
    m_lang->addItems({QStringLiteral("English"), QStringLiteral("简体中文")});
    // Starts at index 1. dialogLang maps index 0 to English and any other index to Chinese.
    m_lang->setCurrentIndex(1);

    m_items = new QTreeWidget(this);
    m_items->setObjectName(QStringLiteral("ListView_ExifItems"));
    m_items->setColumnCount(3);
    m_items->setHeaderLabels({QStringLiteral("Exif项目"), QStringLiteral("全部"), QStringLiteral("组")});
    m_items->setRootIsDecorated(false);
    m_items->setSelectionMode(QAbstractItemView::SingleSelection);
    m_items->header()->resizeSection(0, 170);
    m_items->header()->resizeSection(1, 40);
    m_items->header()->resizeSection(2, 30);
    m_items->setMinimumSize(280, 360);

    m_groupIndex = new QComboBox(this);
    m_groupIndex->setObjectName(QStringLiteral("ComboBox_GroupIndex"));
    // One entry per group, numbered from 0. The combo index is the group number that editedGroup
    // returns.
    for (int n = 0; n < kExifGroupCount; ++n)
        m_groupIndex->addItem(QString::number(n));

    m_groupItems = new QListWidget(this);
    m_groupItems->setObjectName(QStringLiteral("ListBox_GroupExifItem"));
    m_groupItems->setMinimumSize(200, 200);

    m_descEnglish = new QPlainTextEdit(this);
    m_descEnglish->setObjectName(QStringLiteral("Memo_ItemDescription_English"));
    m_descEnglish->setReadOnly(true);
    m_descEnglish->setToolTip(QStringLiteral("选定项目的英文解释"));
    m_descEnglish->setMaximumHeight(60);
    m_descChinese = new QPlainTextEdit(this);
    m_descChinese->setObjectName(QStringLiteral("Memo_ItemDescription_Chinese"));
    m_descChinese->setReadOnly(true);
    m_descChinese->setToolTip(QStringLiteral("选定项目的简体中文解释"));
    m_descChinese->setMaximumHeight(60);

    m_allowDisplay = new QCheckBox(QStringLiteral("允许该组显示"), this);
    m_allowDisplay->setObjectName(QStringLiteral("CheckBox_AllowGroupDisplay"));
    m_noValueHidden = new QCheckBox(QStringLiteral("无值项目不显示"), this);
    m_noValueHidden->setObjectName(QStringLiteral("CheckBox_NoValueItemNotDisplay"));

    auto* backBox = new QGroupBox(QStringLiteral("背景色"), this);
    m_backColor = new QComboBox(backBox);
    m_backColor->setObjectName(QStringLiteral("ComboBox_BackColor"));
    (new QVBoxLayout(backBox))->addWidget(m_backColor);
    auto* fontBox = new QGroupBox(QStringLiteral("字体颜色"), this);
    m_fontColor = new QComboBox(fontBox);
    m_fontColor->setObjectName(QStringLiteral("ComboBox_FontColor"));
    (new QVBoxLayout(fontBox))->addWidget(m_fontColor);

    auto button = [this](const QString& text, const char* name, const QString& hint) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        if (!hint.isEmpty())
            b->setToolTip(hint);
        // With autoDefault off, focusing one of these buttons does not make it the default, so
        // Enter keeps going to OK.
        b->setAutoDefault(false);
        return b;
    };
    QPushButton* append = button(QStringLiteral("添加"), "Button_AppendItem", QStringLiteral("将选定项目添加到选定组"));
    QPushButton* remove = button(QStringLiteral("移除"), "Button_Remove", QStringLiteral("将选定项目移除出选定组"));
    QPushButton* up = button(QStringLiteral("上 移"), "Button_MoveUp", QStringLiteral("将选定项目在组中的显示位置上移一位"));
    QPushButton* down =
        button(QStringLiteral("下 移"), "Button_MoveDown", QStringLiteral("将选定项目在组中的显示位置下移一位"));
    QPushButton* defaults = button(QStringLiteral("缺省值"), "Button_Default", QString());
    QPushButton* ok = button(QStringLiteral("确　定"), "Button_OK", QString());
    QPushButton* cancel = button(QStringLiteral("取　消"), "Button_Cancel", QString());
    ok->setDefault(true);

    // Layout: item panel | middle buttons | group panel; OK and Cancel under it.
    auto* itemPanel = new QVBoxLayout;
    auto* langRow = new QHBoxLayout;
    langRow->addWidget(new QLabel(QStringLiteral("显示语言:"), this));
    langRow->addWidget(m_lang, 1);
    itemPanel->addLayout(langRow);
    itemPanel->addWidget(m_items, 1);
    itemPanel->addWidget(m_descEnglish);
    itemPanel->addWidget(m_descChinese);

    auto* middle = new QVBoxLayout;
    middle->addStretch();
    for (QPushButton* b : {append, remove, up, down})
        middle->addWidget(b);
    middle->addStretch();
    middle->addWidget(defaults);

    auto* groupPanel = new QVBoxLayout;
    auto* groupRow = new QHBoxLayout;
    groupRow->addWidget(new QLabel(QStringLiteral("组号:"), this));
    groupRow->addWidget(m_groupIndex, 1);
    groupPanel->addLayout(groupRow);
    groupPanel->addWidget(m_groupItems, 1);
    groupPanel->addWidget(m_allowDisplay);
    groupPanel->addWidget(m_noValueHidden);
    groupPanel->addWidget(backBox);
    groupPanel->addWidget(fontBox);

    auto* top = new QHBoxLayout;
    top->addLayout(itemPanel, 3);
    top->addLayout(middle);
    top->addLayout(groupPanel, 2);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);
    layout->setContentsMargins(6, 6, 6, 6);

    // A language change retitles both lists, and the group list keeps its selected row.
    connect(m_lang, &QComboBox::currentIndexChanged, this, [this] {
        rebuildItemList();
        rebuildGroupList(m_groupItems->currentRow());
    });
    connect(m_groupIndex, &QComboBox::currentIndexChanged, this, [this] { rebuildGroupList(); });
    connect(m_items, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* cur) {
        if (cur)
            showDescriptions(cur->data(0, kItemRole).toInt());
    });
    connect(m_groupItems, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* cur) {
        if (cur)
            showDescriptions(cur->data(kItemRole).toInt());
    });
    // m_loading keeps the setChecked calls in rebuildGroupList from writing back into the model.
    connect(m_allowDisplay, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_loading)
            m_model.Group(editedGroup()).DispFlag = on;
    });
    // The checkbox means "hide items without a value", so the model's NoValueDisplayFlag holds its
    // inverse.
    connect(m_noValueHidden, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_loading)
            m_model.Group(editedGroup()).NoValueDisplayFlag = !on;
    });
    // activated fires only on a user choice, not on the setCurrentIndex in fillColorCombo, so
    // refilling the combo does not re-enter colorChosen.
    connect(m_backColor, &QComboBox::activated, this, [this] { colorChosen(m_backColor, true); });
    connect(m_fontColor, &QComboBox::activated, this, [this] { colorChosen(m_fontColor, false); });
    connect(append, &QPushButton::clicked, this, &TFrmExifInfoDispSet::Button_AppendItemClick);
    connect(remove, &QPushButton::clicked, this, &TFrmExifInfoDispSet::Button_RemoveClick);
    connect(up, &QPushButton::clicked, this, &TFrmExifInfoDispSet::Button_MoveUpClick);
    connect(down, &QPushButton::clicked, this, &TFrmExifInfoDispSet::Button_MoveDownClick);
    connect(defaults, &QPushButton::clicked, this, &TFrmExifInfoDispSet::Button_DefaultClick);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // First fill: the group shown is group 0, and no row is selected.
    rebuildItemList();
    rebuildGroupList();
    // Just large enough for both panels and the OK button.
    adjustSize();
}

int TFrmExifInfoDispSet::dialogLang() const
{
    return m_lang->currentIndex() == 0 ? kx::exif::kLangEnglish : kx::exif::kLangChinese;
}

// Clamps to 0, so an empty combo (index -1) still names group 0.
int TFrmExifInfoDispSet::editedGroup() const
{
    return std::max(m_groupIndex->currentIndex(), 0);
}

// Refills the tree from the model's item table and keeps the current item selected by its item
// index. This lets the selection survive appends, removals and language changes; if that item is
// no longer listed, nothing is selected.
void TFrmExifInfoDispSet::rebuildItemList()
{
    const int keep = m_items->currentItem() ? m_items->currentItem()->data(0, kItemRole).toInt() : -1;
    m_items->clear();
    const auto& items = m_model.Engine().Items;
    QTreeWidgetItem* reselect = nullptr;
    // Indices run from 1 through kExifItemCount, so Items needs kExifItemCount + 1 entries, and
    // index 0 is never listed. Entries with an empty KeyName are skipped.
    for (int i = 1; i <= kx::exif::kExifItemCount; ++i) {
        if (items[size_t(i)].KeyName.empty())
            continue;
        auto* row = new QTreeWidgetItem(m_items);
        const QString title = m_model.ItemTitle(i, dialogLang());
        row->setText(0, title);
        row->setToolTip(0, title);
        row->setData(0, kItemRole, i);
        // Column 1 marks group-0 membership. Column 2 shows the item's group only when it is 1 to
        // 9, so 0 or any other value leaves it blank.
        row->setText(1, m_model.InGroupZero(i) ? QStringLiteral("是") : QString());
        const int g = items[size_t(i)].Group;
        row->setText(2, g >= 1 && g <= 9 ? QString::number(g) : QString());
        if (i == keep)
            reselect = row;
    }
    if (reselect)
        m_items->setCurrentItem(reselect);
}

// Refills the right list from the edited group's chain, then loads that group's flags and colours
// into the controls. selectRow is clamped to the last row: removing the last of 3 rows passes 2,
// and row 1 is selected. Passing -1, or an empty list, leaves nothing selected.
void TFrmExifInfoDispSet::rebuildGroupList(int selectRow)
{
    const int n = editedGroup();
    m_groupItems->clear();
    for (int item : m_model.GroupChain(n)) {
        auto* row = new QListWidgetItem(m_model.ItemTitle(item, dialogLang()), m_groupItems);
        row->setData(kItemRole, item);
    }
    if (selectRow >= 0 && m_groupItems->count() > 0)
        m_groupItems->setCurrentRow(std::min(selectRow, m_groupItems->count() - 1));

    // Set for the whole refill, so the toggled handlers ignore these programmatic changes.
    m_loading = true;
    const TExifDisplayGroup& g = m_model.Group(n);
    // Group 0 always shows as displayable and its checkbox is disabled, whatever its stored
    // DispFlag.
    m_allowDisplay->setChecked(n == 0 ? true : g.DispFlag);
    m_allowDisplay->setEnabled(n != 0);
    m_noValueHidden->setChecked(!g.NoValueDisplayFlag);
    fillColorCombo(m_backColor, g.BackColor);
    fillColorCombo(m_fontColor, g.FontColor);
    m_loading = false;
}

// Fills the combo with the palette and puts `current` in front when the palette lacks it, so
// indexOf at the end always finds an entry. Every colour entry also carries its setting code, and
// a last "other" entry carries kOtherColor. For example, a group colour not in the palette gives
// 24 entries: the colour at 0, the palette at 1–22 and "other" at 23.
void TFrmExifInfoDispSet::fillColorCombo(QComboBox* combo, const QColor& current)
{
    combo->clear();
    QList<QColor> colors = ColorPalette();
    if (!colors.contains(current))
        colors.prepend(current);
    for (const QColor& c : colors)
        combo->addItem(swatch(c), c.name().toUpper(), QVariant::fromValue(c));
    for (int i = 0; i < combo->count(); ++i)
        combo->setItemData(i, ColorToSetting(colors[i]), kColorRole);
    combo->addItem(QStringLiteral("其他..."), QVariant());
    combo->setItemData(combo->count() - 1, kOtherColor, kColorRole);
    combo->setCurrentIndex(int(colors.indexOf(current)));
}

// Writes the chosen colour straight into the edited group. For "other", the colour dialog starts
// at the current colour. A cancelled dialog returns an invalid colour, which leaves the target
// unchanged, and a picked colour is rebuilt from red, green and blue only, which drops alpha. Any
// other entry is converted back from its stored code. The combo is then refilled, so a new custom
// colour gets its own entry and is selected instead of "other".
void TFrmExifInfoDispSet::colorChosen(QComboBox* combo, bool back)
{
    TExifDisplayGroup& g = m_model.Group(editedGroup());
    QColor& target = back ? g.BackColor : g.FontColor;
    const int code = combo->currentData(kColorRole).toInt();
    if (code == kOtherColor) {
        const QColor picked = QColorDialog::getColor(target, this);
        if (picked.isValid())
            target = QColor(picked.red(), picked.green(), picked.blue());
    } else {
        target = ColorFromSetting(code);
    }
    m_loading = true;
    fillColorCombo(combo, target);
    m_loading = false;
}

// Shows both languages whatever language the dialog is set to.
void TFrmExifInfoDispSet::showDescriptions(int item)
{
    m_descEnglish->setPlainText(m_model.ItemDescription(item, kx::exif::kLangEnglish));
    m_descChinese->setPlainText(m_model.ItemDescription(item, kx::exif::kLangChinese));
}

void TFrmExifInfoDispSet::warn(const QString& text)
{
    QMessageBox::warning(this, QStringLiteral("提示"), text);
}

// Membership is checked per group. For group 0 the model's group-0 test is used. For any other
// group, an item whose Group is already above 0 is refused, so an item in group 0 can still join
// one numbered group. The item goes to the end of the chain and that last row is selected. Both
// lists are rebuilt because the tree's membership columns change.
void TFrmExifInfoDispSet::Button_AppendItemClick()
{
    QTreeWidgetItem* sel = m_items->currentItem();
    if (!sel) {
        warn(QStringLiteral("请先选定需要添加的Exif信息项目!"));
        return;
    }
    const int item = sel->data(0, kItemRole).toInt();
    const int n = editedGroup();
    const bool present = n == 0 ? m_model.InGroupZero(item) : m_model.Engine().Items[size_t(item)].Group > 0;
    if (present) {
        warn(QStringLiteral("选定的项目已经存在于组中!"));
        return;
    }
    std::vector<int> chain = m_model.GroupChain(n);
    chain.push_back(item);
    m_model.SetGroupChain(n, chain);
    rebuildItemList();
    rebuildGroupList(int(chain.size()) - 1);
}

// A row past the end of the chain is ignored. The same row index is reselected and
// rebuildGroupList clamps it, so the next item down, or the new last item, becomes selected.
void TFrmExifInfoDispSet::Button_RemoveClick()
{
    const int row = m_groupItems->currentRow();
    if (row < 0) {
        warn(QStringLiteral("请先选定需要移除的Exif信息项目!"));
        return;
    }
    std::vector<int> chain = m_model.GroupChain(editedGroup());
    if (row >= int(chain.size()))
        return;
    chain.erase(chain.begin() + row);
    m_model.SetGroupChain(editedGroup(), chain);
    rebuildItemList();
    rebuildGroupList(row);
}

// Swaps the selected entry with the one `step` rows away. The callers have already checked that
// both rows lie inside the chain, which limits step to -1 or 1 here. Only the group list is
// rebuilt, because the tree does not show order.
void TFrmExifInfoDispSet::moveSelected(int step)
{
    const int row = m_groupItems->currentRow();
    std::vector<int> chain = m_model.GroupChain(editedGroup());
    const int to = row + step;
    std::swap(chain[size_t(row)], chain[size_t(to)]);
    m_model.SetGroupChain(editedGroup(), chain);
    rebuildGroupList(to);
}

void TFrmExifInfoDispSet::Button_MoveUpClick()
{
    const int row = m_groupItems->currentRow();
    if (row < 0) {
        warn(QStringLiteral("请先选定需要上移的Exif信息项目!"));
        return;
    }
    if (row == 0) {
        warn(QStringLiteral("选定项目不能上移!"));
        return;
    }
    moveSelected(-1);
}

void TFrmExifInfoDispSet::Button_MoveDownClick()
{
    const int row = m_groupItems->currentRow();
    if (row < 0) {
        warn(QStringLiteral("请先选定需要下移的Exif信息项目!"));
        return;
    }
    if (row >= m_groupItems->count() - 1) {
        warn(QStringLiteral("选定项目不能下移!"));
        return;
    }
    moveSelected(1);
}

// Replaces every group with the model's defaults. Like the other edits, this stays unsaved until
// OK.
void TFrmExifInfoDispSet::Button_DefaultClick()
{
    m_model.SetDefaultGroups();
    rebuildItemList();
    rebuildGroupList();
}

// make ignores the string list it is given and builds the dialog for the owner widget the host
// supplies. No files are involved (ToolFiles::None).
bool ExecuteExifInfoDispSet(TExifPanelModel& model, IToolWindowHost& host)
{
    const auto make = [&model](QWidget* owner, const QStringList&) {
        return std::make_unique<TFrmExifInfoDispSet>(model, owner);
    };
    // The dialog changed the model as the user worked, so any result other than Accepted must
    // reload the stored groups to discard those changes.
    const auto finish = [&model](TFrmExifInfoDispSet&, int result) {
        if (result != QDialog::Accepted) {
            model.LoadGroups();
            return;
        }
        model.SaveGroups();
        if (TExifPanelList* list = model.TargetList(); list && list->count() > 0)
            model.FillPanel();
    };
    return OpenToolWindow(host, ToolFiles::None, make, finish) == QDialog::Accepted;
}

} // namespace kx::browse
