/*
 * Drives the EXIF display configuration dialog over a model and an in-memory store: its captions
 * and group 0 controls, the warnings its buttons raise, editing a group's chain, and how
 * ExecuteExifInfoDispSet brackets the modal dialog through a tool-window host. Cancel is expected
 * to restore the stored groups, and OK to save them and refill the panel. Warning boxes and the
 * dialog itself block inside exec(), so whenModalShows polls on a timer for the active modal
 * widget and acts on it from inside that loop.
 */
#include "settings/VxRegistryControl.h"
#include "browse/exifpanel/ExifPanelList.h"
#include "browse/exifpanel/ExifPanelModel.h"
#include "browse/exifpanel/FrmExifInfoDispSet.h"
#include "exif/ExifInfo.h"
#include "platform/MemoryRegistryBackend.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace kx::browse;

namespace {

// Runs `act` on the next modal widget once it shows (exec() blocks the caller meanwhile).
void whenModalShows(std::function<void(QWidget*)> act)
{
    // The shared pointer lets the function reschedule itself every 5 ms until a modal widget is
    // active, because the call that opens that widget does not return meanwhile.
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [act, poll] {
        if (QWidget* w = QApplication::activeModalWidget())
            act(w);
        else
            QTimer::singleShot(5, *poll);
    };
    QTimer::singleShot(0, *poll);
}

// The main window's side of the tool-window bracket, as far as the dialog needs it.
struct ToolHost : IToolWindowHost {
    bool SlideShowRunning() const override { return false; }
    // The host supplies a null owner and no files.
    QWidget* ToolOwner() override { return nullptr; }
    QStringList ToolFileList(ToolFiles) override { return {}; }
    // Begin and End only record the bracket: busy while it is open, and how many times it ended.
    void BeginToolWindow() override { busy = true; }
    void EndToolWindow() override
    {
        busy = false;
        ++ended;
    }
    bool busy = false;
    int ended = 0;
};

class DispSetTest : public ::testing::Test {
protected:
    DispSetTest() : store(std::make_unique<kx::platform::MemoryRegistryBackend>()), model(engine, store)
    {
        model.MainList = &list;
        list.SetModel(&model);
        model.LoadSettings();
        dlg = std::make_unique<TFrmExifInfoDispSet>(model);
    }
    template <class T> T* child(const char* name) { return dlg->findChild<T*>(QLatin1String(name)); }
    void click(const char* name) { QTest::mouseClick(child<QPushButton>(name), Qt::LeftButton); }
    // Clicks a button and returns the text of the warning it shows ("" when none).
    QString clickForMessage(const char* name)
    {
        // The warning box blocks inside the click, so the poller reads its text and caption and
        // accepts it. When no box appears, the text stays empty and the caption is not checked.
        QString text, caption;
        whenModalShows([&](QWidget* w) {
            if (auto* box = qobject_cast<QMessageBox*>(w)) {
                text = box->text();
                caption = box->windowTitle();
                box->accept();
            }
        });
        click(name);
        QApplication::processEvents();
        if (!text.isEmpty()) {
            EXPECT_EQ(caption, QStringLiteral("提示"));
        }
        return text;
    }
    void selectItem(int item)
    {
        auto* tree = child<QTreeWidget>("ListView_ExifItems");
        // Tree rows carry their item number under Qt::UserRole + 1, so rows are matched by item
        // rather than by position.
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            if (tree->topLevelItem(i)->data(0, Qt::UserRole + 1).toInt() == item)
                tree->setCurrentItem(tree->topLevelItem(i));
    }
    QStringList groupTitles()
    {
        QStringList out;
        auto* l = child<QListWidget>("ListBox_GroupExifItem");
        for (int i = 0; i < l->count(); ++i)
            out << l->item(i)->text();
        return out;
    }

    kx::exif::CExifInfo engine;
    kx::settings::TVxRegistryControl store;
    TExifPanelModel model;
    TExifPanelList list;
    std::unique_ptr<TFrmExifInfoDispSet> dlg;
};

} // namespace

TEST_F(DispSetTest, OpensWithChineseTitlesGroupZeroAndItsControls)
{
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Exif信息显示配置"));
    EXPECT_EQ(child<QComboBox>("ComboBox_DispLanguage")->currentText(), QStringLiteral("简体中文"));
    EXPECT_EQ(child<QComboBox>("ComboBox_GroupIndex")->currentText(), QStringLiteral("0"));
    auto* tree = child<QTreeWidget>("ListView_ExifItems");
    // The tree has one row for each of group 0's 131 items. Row 1 is Make, shown with group 1,
    // while row 0 shows no group.
    ASSERT_EQ(tree->topLevelItemCount(), 131);
    EXPECT_EQ(tree->topLevelItem(1)->text(0), QStringLiteral("相机厂家"));
    EXPECT_EQ(tree->topLevelItem(1)->text(1), QStringLiteral("是"));
    EXPECT_EQ(tree->topLevelItem(1)->text(2), QStringLiteral("1"));
    EXPECT_EQ(tree->topLevelItem(0)->text(2), QString());
    auto* allow = child<QCheckBox>("CheckBox_AllowGroupDisplay");
    EXPECT_TRUE(allow->isChecked());
    EXPECT_FALSE(allow->isEnabled()) << "group 0 always shows";
    EXPECT_TRUE(child<QCheckBox>("CheckBox_NoValueItemNotDisplay")->isChecked())
        << "group 0 hides items without values";
    EXPECT_EQ(child<QPushButton>("Button_OK")->text(), QStringLiteral("确　定"));
    EXPECT_EQ(child<QPushButton>("Button_MoveUp")->text(), QStringLiteral("上 移"));

    // Index 0 is English, so both the tree and the group list switch to English names.
    child<QComboBox>("ComboBox_DispLanguage")->setCurrentIndex(0);
    EXPECT_EQ(tree->topLevelItem(1)->text(0), QStringLiteral("Make"));
    EXPECT_EQ(groupTitles().first(), QStringLiteral("Make"));

    selectItem(1);
    EXPECT_EQ(child<QPlainTextEdit>("Memo_ItemDescription_English")->toPlainText(), QStringLiteral("Describes image."));
    EXPECT_EQ(child<QPlainTextEdit>("Memo_ItemDescription_Chinese")->toPlainText(), QStringLiteral("照片的简单描述."));
}

TEST_F(DispSetTest, WarningsForMissingSelectionsAndDuplicates)
{
    child<QComboBox>("ComboBox_GroupIndex")->setCurrentIndex(4);
    EXPECT_EQ(clickForMessage("Button_AppendItem"), QStringLiteral("请先选定需要添加的Exif信息项目!"));
    EXPECT_EQ(clickForMessage("Button_Remove"), QStringLiteral("请先选定需要移除的Exif信息项目!"));
    EXPECT_EQ(clickForMessage("Button_MoveUp"), QStringLiteral("请先选定需要上移的Exif信息项目!"));
    EXPECT_EQ(clickForMessage("Button_MoveDown"), QStringLiteral("请先选定需要下移的Exif信息项目!"));
    // Make already belongs to group 1, so appending it to group 4, or to group 0, warns.
    selectItem(2); // Make, in group 1
    EXPECT_EQ(clickForMessage("Button_AppendItem"), QStringLiteral("选定的项目已经存在于组中!"));
    child<QComboBox>("ComboBox_GroupIndex")->setCurrentIndex(0);
    EXPECT_EQ(clickForMessage("Button_AppendItem"), QStringLiteral("选定的项目已经存在于组中!"));

    child<QComboBox>("ComboBox_GroupIndex")->setCurrentIndex(4);
    auto* group = child<QListWidget>("ListBox_GroupExifItem");
    // The first entry cannot move up, and the last cannot move down.
    group->setCurrentRow(0);
    EXPECT_EQ(clickForMessage("Button_MoveUp"), QStringLiteral("选定项目不能上移!"));
    group->setCurrentRow(group->count() - 1);
    EXPECT_EQ(clickForMessage("Button_MoveDown"), QStringLiteral("选定项目不能下移!"));
}

TEST_F(DispSetTest, EditingTheChainAppendRemoveMove)
{
    // Group 6 starts empty, and each append sets that item's group to 6.
    child<QComboBox>("ComboBox_GroupIndex")->setCurrentIndex(6);
    selectItem(1);
    EXPECT_EQ(clickForMessage("Button_AppendItem"), QString());
    selectItem(4);
    EXPECT_EQ(clickForMessage("Button_AppendItem"), QString());
    selectItem(5);
    EXPECT_EQ(clickForMessage("Button_AppendItem"), QString());
    EXPECT_EQ(model.GroupChain(6), (std::vector<int>{1, 4, 5}));
    EXPECT_EQ(engine.Items[4].Group, 6);

    auto* group = child<QListWidget>("ListBox_GroupExifItem");
    group->setCurrentRow(2);
    // A move keeps the moved entry selected. Removing the last entry selects the new last one and
    // resets the removed item's group to -1.
    click("Button_MoveUp");
    EXPECT_EQ(model.GroupChain(6), (std::vector<int>{1, 5, 4}));
    EXPECT_EQ(group->currentRow(), 1) << "the moved entry stays selected";
    click("Button_MoveDown");
    EXPECT_EQ(model.GroupChain(6), (std::vector<int>{1, 4, 5}));
    EXPECT_EQ(group->currentRow(), 2);

    click("Button_Remove");
    EXPECT_EQ(model.GroupChain(6), (std::vector<int>{1, 4}));
    EXPECT_EQ(group->currentRow(), 1) << "moves to the new last entry";
    EXPECT_EQ(engine.Items[5].Group, -1);
    group->setCurrentRow(0);
    click("Button_Remove");
    EXPECT_EQ(model.GroupChain(6), (std::vector<int>{4}));
    EXPECT_EQ(group->currentRow(), 0);

    // Flags and colours apply at once.
    child<QCheckBox>("CheckBox_AllowGroupDisplay")->setChecked(false);
    // The no-value checkbox is the inverse of NoValueDisplayFlag: checking it leaves the flag
    // false.
    child<QCheckBox>("CheckBox_NoValueItemNotDisplay")->setChecked(true);
    EXPECT_FALSE(model.Group(6).DispFlag);
    EXPECT_FALSE(model.Group(6).NoValueDisplayFlag);
    auto* back = child<QComboBox>("ComboBox_BackColor");
    const int red = back->findText(QStringLiteral("#FF0000"));
    ASSERT_GE(red, 0);
    back->setCurrentIndex(red);
    // setCurrentIndex does not emit activated, so the test emits it to have the colour taken.
    emit back->activated(red);
    EXPECT_EQ(model.Group(6).BackColor, QColor(255, 0, 0));

    // A one-item group 0 still counts its item as present.
    child<QComboBox>("ComboBox_GroupIndex")->setCurrentIndex(0);
    // Even with a single item, group 0 must report item 7 as already present.
    model.SetGroupChain(0, {7});
    selectItem(7);
    EXPECT_EQ(clickForMessage("Button_AppendItem"), QStringLiteral("选定的项目已经存在于组中!"));
    EXPECT_EQ(model.GroupChain(0), (std::vector<int>{7}));

    // Default restores the built-in groups: group 6 is empty again and group 0 has its 131 items
    // back.
    click("Button_Default");
    EXPECT_TRUE(model.GroupChain(6).empty());
    EXPECT_EQ(model.GroupChain(0).size(), 131u);
}

TEST_F(DispSetTest, CancelRestoresTheStoredConfigurationAndOkSavesIt)
{
    // Saving first makes the built-in groups the stored ones that Cancel returns to. The added
    // panel line makes the list non-empty, so OK refills it.
    model.SaveGroups(); // the built-in groups are the stored ones
    list.addItem(QStringLiteral("1002x;"));
    ToolHost host;
    bool busyMeanwhile = false;
    whenModalShows([&](QWidget* w) {
        busyMeanwhile = host.busy;
        auto* d = static_cast<TFrmExifInfoDispSet*>(w);
        d->findChild<QComboBox*>(QStringLiteral("ComboBox_GroupIndex"))->setCurrentIndex(3);
        auto* g = d->findChild<QListWidget*>(QStringLiteral("ListBox_GroupExifItem"));
        // Every entry of group 3 is removed before Cancel, yet afterwards group 3 has its nine
        // items back and item 26 belongs to group 3 again.
        while (g->count() > 0) {
            g->setCurrentRow(0);
            d->Button_RemoveClick();
        }
        d->findChild<QPushButton*>(QStringLiteral("Button_Cancel"))->click();
    });
    EXPECT_FALSE(ExecuteExifInfoDispSet(model, host));
    EXPECT_TRUE(busyMeanwhile) << "the main window is busy while the dialog is open";
    EXPECT_FALSE(host.busy);
    EXPECT_EQ(host.ended, 1);
    EXPECT_EQ(model.GroupChain(3).size(), 9u);
    EXPECT_EQ(engine.Items[26].Group, 3);

    whenModalShows([](QWidget* w) {
        auto* d = static_cast<TFrmExifInfoDispSet*>(w);
        d->findChild<QComboBox*>(QStringLiteral("ComboBox_GroupIndex"))->setCurrentIndex(1);
        auto* g = d->findChild<QListWidget*>(QStringLiteral("ListBox_GroupExifItem"));
        g->setCurrentRow(0);
        d->Button_RemoveClick();
        d->findChild<QPushButton*>(QStringLiteral("Button_OK"))->click();
    });
    EXPECT_TRUE(ExecuteExifInfoDispSet(model, host));
    EXPECT_FALSE(host.busy);
    EXPECT_EQ(model.GroupChain(1), (std::vector<int>{3, 8}));
    EXPECT_EQ(list.item(0)->text(), QStringLiteral("1003相机型号;")) << "the panel is refilled";
    model.LoadGroups();
    EXPECT_EQ(model.GroupChain(1), (std::vector<int>{3, 8})) << "saved";
}
