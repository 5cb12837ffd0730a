/*
 * Tests of the EXIF panel model against an in-memory settings store: which item groups load with
 * and without stored settings, how panel lines are formatted and parsed, how the change and
 * non-default highlights compare values, how a line is painted, and how the panel is copied. The
 * fixture builds the engine, a store over a memory backend, the model bound to both, and a list
 * that shows the model. nextPicture mimics a new read by switching value sets, so each test sets
 * values through the engine before asking the model. Settings changed through the model are
 * checked by reading the store back.
 */
#include "settings/VxRegistryControl.h"
#include "browse/exifpanel/ExifPanelList.h"
#include "browse/exifpanel/ExifPanelModel.h"
#include "exif/ExifInfo.h"
#include "platform/MemoryRegistryBackend.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <set>

using namespace kx::browse;
using kx::settings::TVxRegistryControl;
using kx::exif::CExifInfo;

namespace {

class PanelTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so engine and store exist before the model that is
    // bound to them. The 100 and 180 column widths are the ones the paint test measures against.
    PanelTest() : store(std::make_unique<kx::platform::MemoryRegistryBackend>()), model(engine, store)
    {
        list.resize(300, 400);
        list.SetColumnWidths(100, 180);
        list.SetModel(&model);
        model.MainList = &list;
    }
    QStringList lines() const
    {
        QStringList out;
        for (int i = 0; i < list.count(); ++i)
            out << list.item(i)->text();
        return out;
    }
    void writeChain(int n, std::vector<unsigned char> bytes)
    {
        // Each chain entry is one byte holding an item number, stored under the key Group<n>Item.
        store.WriteBinary(kExifInfoSection, QStringLiteral("Group%1Item").arg(n), int(bytes.size()), bytes.data());
    }
    // The next "read": switches the value set like a full read and clears it.
    void nextPicture(bool hasExif)
    {
        // PrevHasExif keeps the flag of the read before, which ChangeHighlighted consults. The set
        // index then flips between 1 and 2, and only the newly current set and the defaults are
        // cleared, so the other set keeps the previous picture's values.
        engine.PrevHasExif = engine.HasExif;
        engine.CurrentSet = engine.CurrentSet == 1 ? 2 : 1;
        for (auto& it : engine.Items) {
            it.HasValue[engine.SetIndex()] = false;
            it.Value[engine.SetIndex()][0].clear();
            it.Value[engine.SetIndex()][1].clear();
            it.DefaultValue[0].clear();
            it.DefaultValue[1].clear();
        }
        engine.HasExif = hasExif;
    }

    CExifInfo engine;
    TVxRegistryControl store;
    TExifPanelModel model;
    TExifPanelList list;
};

} // namespace

TEST_F(PanelTest, WithoutSettingsTheBuiltInGroupsLoad)
{
    model.LoadSettings();
    // The built-in chains give groups 1 to 5 three, two, nine, four and two items, groups 6 to 9
    // none, and group 0 131 distinct items.
    EXPECT_EQ(model.GroupChain(1), (std::vector<int>{2, 3, 8}));
    EXPECT_EQ(model.GroupChain(2), (std::vector<int>{22, 9}));
    EXPECT_EQ(model.GroupChain(3), (std::vector<int>{19, 26, 29, 18, 20, 35, 32, 33, 34}));
    EXPECT_EQ(model.GroupChain(4), (std::vector<int>{43, 44, 25, 106}));
    EXPECT_EQ(model.GroupChain(5), (std::vector<int>{15, 37}));
    for (int n = 6; n <= 9; ++n)
        EXPECT_TRUE(model.GroupChain(n).empty());
    const auto zero = model.GroupChain(0);
    EXPECT_EQ(zero.size(), 131u);
    EXPECT_EQ(std::set<int>(zero.begin(), zero.end()).size(), 131u);
    EXPECT_EQ(zero.front(), 2);
    EXPECT_EQ(zero.back(), 104);
    EXPECT_EQ(model.Group(3).BackColor, QColor(232, 232, 208));
    EXPECT_EQ(model.Group(0).BackColor, QColor(174, 215, 215));
    EXPECT_FALSE(model.Group(0).NoValueDisplayFlag);
    EXPECT_TRUE(model.Group(5).NoValueDisplayFlag);
    EXPECT_EQ(model.Group(2).FontColor, QColor(Qt::black));
    EXPECT_EQ(engine.Items[26].Group, 3);
    EXPECT_EQ(engine.Items[1].Group, -1);
    EXPECT_FALSE(model.DispAllItem());
    EXPECT_TRUE(model.NotDefHL());
    EXPECT_EQ(model.NameLang(), kx::exif::kLangChinese);

    // Preset mode, picture without EXIF: the titles of groups 1 to 5 with empty values.
    model.FillPanel();
    const QStringList l = lines();
    // 3 + 2 + 9 + 4 + 2 = 20 lines. Each line is the group digit, the three-digit item number, the
    // title, a semicolon and the value, so l[5] is group 3's first item, 19, after the five lines
    // of groups 1 and 2.
    ASSERT_EQ(l.size(), 20);
    EXPECT_EQ(l[0], QStringLiteral("1002相机厂家;"));
    EXPECT_EQ(l[5], QStringLiteral("3019曝光模式;"));
    // All-items mode hides items without values in group 0.
    model.SetDispAllItem(true);
    // Without EXIF no group 0 item has a value, so nothing is listed, and the mode is written to
    // the store at once.
    EXPECT_EQ(list.count(), 0);
    EXPECT_TRUE(store.ReadBool(kExifInfoSection, QStringLiteral("DispAllItem"), false));
}

TEST_F(PanelTest, PanelLineFormatAndLanguages)
{
    model.LoadSettings();
    engine.HasExif = true;
    engine.SetItemValue(26, "1/125 sec", "1/125秒");
    EXPECT_EQ(model.PanelLineText(3, 26), QStringLiteral("3026快门速度;1/125秒"));
    model.FillPanel();
    model.SetNameLang(kx::exif::kLangEnglish);
    model.SetValueLang(kx::exif::kLangEnglish);
    EXPECT_TRUE(lines().contains(QStringLiteral("3026ShutterSpeed;1/125 sec"))) << "the panel is refilled";
    EXPECT_EQ(store.ReadInteger(kExifInfoSection, QStringLiteral("NameLang"), 0), 1);
    EXPECT_EQ(store.ReadInteger(kExifInfoSection, QStringLiteral("ValueLang"), 0), 1);
    // The hint is the name, a colon and the value; it is empty after the colon when the item has
    // no value.
    EXPECT_EQ(model.GetItemHint(26), QStringLiteral("ShutterSpeed:1/125 sec"));
    EXPECT_EQ(model.GetItemHint(1), QStringLiteral("ImageDescription:"));

    int group = 0, item = 0;
    // The first digit is the group and the next three the item, so "3026" gives 3 * 1000 + 26; a
    // non-digit among those four makes parsing fail.
    EXPECT_TRUE(TExifPanelList::ParseLine(QStringLiteral("3026x;y"), group, item));
    EXPECT_EQ(group * 1000 + item, 3026);
    EXPECT_FALSE(TExifPanelList::ParseLine(QStringLiteral("3a26"), group, item));
}

TEST_F(PanelTest, StoredGroupsLoadAndAZeroByteChainStaysEmpty)
{
    // 200, 0 and the repeated 3 are dropped, leaving {3, 2}.
    writeChain(1, {3, 2, 200, 0, 3}); // out-of-range and repeated entries are dropped
    writeChain(3, {});
    store.WriteInteger(kExifInfoSection, QStringLiteral("Group3BackColor"), 0x0000FF);
    writeChain(4, {2, 43}); // Make is already in group 1
    store.WriteInteger(kExifInfoSection, QStringLiteral("Group1BackColor"), 0x102030);
    store.WriteBool(kExifInfoSection, QStringLiteral("Group1DispFlag"), false);
    store.WriteInteger(kExifInfoSection, QStringLiteral("NameLang"), 7);
    model.LoadSettings();
    EXPECT_EQ(model.NameLang(), kx::exif::kLangChinese) << "a language outside 1..2 reads as Chinese";
    EXPECT_EQ(model.GroupChain(1), (std::vector<int>{3, 2}));
    // Colours are stored with red in the low byte: 0x102030 reads as red 0x30, green 0x20, blue
    // 0x10.
    EXPECT_EQ(model.Group(1).BackColor, QColor(0x30, 0x20, 0x10));
    EXPECT_FALSE(model.Group(1).DispFlag);
    EXPECT_TRUE(model.GroupChain(3).empty());
    EXPECT_EQ(model.Group(3).BackColor, QColor(189, 189, 255)) << "a zero-byte group reads nothing else";
    // An item stays in one group: item 2 already went to group 1, so only 43 remains in group 4.
    EXPECT_EQ(model.GroupChain(4), (std::vector<int>{43}));
    // Once stored settings exist, group 0, which has no stored chain here, stays empty instead of
    // taking the built-ins.
    EXPECT_TRUE(model.GroupChain(0).empty());
}

TEST_F(PanelTest, SavingEmptyGroupsBringsTheBuiltInGroupsBack)
{
    model.LoadSettings();
    for (int n = 0; n < kExifGroupCount; ++n)
        model.SetGroupChain(n, {});
    model.Group(2).BackColor = QColor(1, 2, 3);
    model.SaveGroups();
    unsigned char buf[150];
    // Empty chains are saved as zero bytes, and QColor(1, 2, 3) is saved as 0x030201, red lowest.
    EXPECT_EQ(store.ReadBinary(kExifInfoSection, QStringLiteral("Group0Item"), 150, buf), 0);
    EXPECT_EQ(store.ReadInteger(kExifInfoSection, QStringLiteral("Group2BackColor"), 0), 0x030201);
    // A store whose chains are all empty loads as the built-in groups.
    model.LoadGroups();
    EXPECT_EQ(model.GroupChain(1), (std::vector<int>{2, 3, 8}));

    // A saved configuration comes back as saved; nothing is saved while the program is not active.
    model.SetGroupChain(6, {1, 4});
    model.SaveGroups();
    // A host reporting the program inactive makes SaveGroups write nothing, so loading gives back
    // the {1, 4} saved before.
    struct Closing : TExifPanelHost {
        bool AppActive() const override { return false; }
    } closing;
    model.SetHost(&closing);
    model.SetGroupChain(6, {5});
    model.SaveGroups();
    model.LoadGroups();
    EXPECT_EQ(model.GroupChain(6), (std::vector<int>{1, 4}));
}

TEST_F(PanelTest, ChangeHighlightComparesTheTwoValueSets)
{
    model.LoadSettings();
    // Two reads fill the two value sets: item 20 goes from 100 to 200, item 22 is a time stamp,
    // item 2 is equal in both, and item 3 is only in the second.
    nextPicture(true);
    engine.SetItemValue(20, "100");
    engine.SetItemValue(22, "2004/05/06 07:08:09");
    engine.SetItemValue(2, "Canon");
    nextPicture(true);
    engine.SetItemValue(20, "200");
    engine.SetItemValue(22, "2004/05/06 07:09:00");
    engine.SetItemValue(2, "Canon");
    engine.SetItemValue(3, "EOS");

    EXPECT_FALSE(model.ChangeHighlighted(20)) << "off by default";
    model.SetChangeHighlight(true);
    EXPECT_TRUE(model.ChangeHighlighted(20));
    EXPECT_FALSE(model.ChangeHighlighted(22)) << "time stamps always differ";
    EXPECT_FALSE(model.ChangeHighlighted(2));
    EXPECT_TRUE(model.ChangeHighlighted(3)) << "a value in one set only";
    EXPECT_FALSE(model.ChangeHighlighted(1));

    // The same picture again highlights nothing.
    nextPicture(true);
    engine.SetItemValue(20, "200");
    engine.SetItemValue(2, "Canon");
    engine.SetItemValue(3, "EOS");
    for (int i : {2, 3, 20})
        EXPECT_FALSE(model.ChangeHighlighted(i)) << i;
    // The previous read without EXIF turns it off.
    nextPicture(false);
    nextPicture(true);
    engine.SetItemValue(20, "400");
    EXPECT_FALSE(model.ChangeHighlighted(20));
}

TEST_F(PanelTest, NonDefaultHighlight)
{
    model.LoadSettings();
    nextPicture(true);
    // A value is compared with its defaults: item 34 differs from its only default, and item 33
    // equals the second of its two.
    engine.SetItemValue(34, "flash fired", "闪光");
    engine.SetItemDefault(34, "flash did not fire");
    engine.SetItemValue(33, "auto");
    engine.SetItemDefault(33, "manual", "auto");
    engine.SetItemValue(2, "Canon");
    EXPECT_TRUE(model.NotDefaultHighlighted(34));
    EXPECT_FALSE(model.NotDefaultHighlighted(33)) << "equals the second default";
    EXPECT_FALSE(model.NotDefaultHighlighted(2)) << "no defaults: never highlighted";
    model.SetNotDefHL(false);
    EXPECT_FALSE(model.NotDefaultHighlighted(34));
    EXPECT_FALSE(store.ReadBool(kExifInfoSection, QStringLiteral("NotDefHL"), true));
}

TEST_F(PanelTest, DrawPanelLinePaintsBackgroundBulletHighlightAndGrid)
{
    model.LoadSettings();
    nextPicture(true);
    engine.SetItemValue(34, "flash fired", "闪光");
    engine.SetItemDefault(34, "flash did not fire");
    engine.SetItemValue(2, "Canon");
    // Row one spans y 0 to 19 and row two y 20 to 39. With the fixture's 100 and 180 column
    // widths, the title edge falls at x 99 and the value edge at 279.
    QImage img(300, 40, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        model.DrawPanelLine(list, p, QRect(0, 0, 300, 20), 3, 34);
        model.DrawPanelLine(list, p, QRect(0, 20, 300, 20), 1, 2);
    }
    const QColor back3(232, 232, 208);
    EXPECT_EQ(img.pixelColor(1, 2), back3);
    EXPECT_EQ(img.pixelColor(5, 9), QColor(Qt::yellow)) << "bullet centre";
    EXPECT_EQ(img.pixelColor(298, 2), back3) << "row filled beyond the columns";
    EXPECT_EQ(img.pixelColor(278, 2), QColor(248, 248, 175)) << "highlighted value cell";
    EXPECT_EQ(img.pixelColor(150, 19), QColor(152, 152, 152)) << "bottom grid line";
    EXPECT_EQ(img.pixelColor(99, 5), QColor(152, 152, 152)) << "title column edge";
    EXPECT_EQ(img.pixelColor(279, 5), QColor(152, 152, 152)) << "value column edge";
    EXPECT_EQ(img.pixelColor(278, 22), QColor(174, 215, 215)) << "plain value on the row colour";
}

TEST_F(PanelTest, FindItemByName)
{
    using kx::exif::kLangChinese;
    using kx::exif::kLangEnglish;
    EXPECT_EQ(model.FindItemByName(QStringLiteral("Make"), kLangEnglish), 2);
    EXPECT_EQ(model.FindItemByName(QStringLiteral("相机厂家"), kLangChinese), 2);
    // Matching is exact and case-sensitive, and any language other than English searches the
    // Chinese names.
    EXPECT_EQ(model.FindItemByName(QStringLiteral("相机厂家"), 5), 2) << "anything but English is Chinese";
    EXPECT_EQ(model.FindItemByName(QStringLiteral("Make"), kLangChinese), -1);
    EXPECT_EQ(model.FindItemByName(QStringLiteral("make"), kLangEnglish), -1);
    EXPECT_EQ(model.FindItemByName(QStringLiteral("Artist(Misc)"), kLangChinese), 77);
}

TEST_F(PanelTest, FullScreenTargetAndNoRefillDuringASlideShow)
{
    model.LoadSettings();
    TExifPanelList fs;
    model.FullScreenList = &fs;
    // In full screen the model fills only FullScreenList, and only while the host reports the
    // full-screen EXIF as shown. The first FillPanel therefore leaves both lists empty, and the
    // second puts the 20 preset lines into the full-screen list.
    struct State : TExifPanelHost {
        bool full = true, shown = false, slideShow = false;
        bool IsFullScreen() const override { return full; }
        bool FullScreenExifShown() const override { return shown; }
        bool SlideShowRunning() const override { return slideShow; }
    } state;
    bool& full = state.full;
    bool& shown = state.shown;
    bool& slideShow = state.slideShow;
    model.SetHost(&state);
    model.FillPanel();
    EXPECT_EQ(fs.count(), 0);
    EXPECT_EQ(list.count(), 0);
    shown = true;
    model.FillPanel();
    EXPECT_EQ(fs.count(), 20);
    slideShow = true;
    model.SetDispAllItem(true);
    EXPECT_EQ(fs.count(), 20) << "not refilled while a slide show runs";
    slideShow = false;
    full = false;
    model.SetDispAllItem(false);
    EXPECT_EQ(list.count(), 0) << "an empty panel is not refilled";
}

TEST_F(PanelTest, CopyStopsBeforeTheLineThatPassesTheLimit)
{
    model.LoadSettings();
    EXPECT_FALSE(model.CopyPanelToClipboard()) << "nothing to copy from an empty panel";
    engine.HasExif = true;
    engine.SetItemValue(26, "1/125 sec", "1/125秒");
    model.FillPanel();
    ASSERT_TRUE(model.CopyPanelToClipboard());
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith(QStringLiteral("相机厂家: \r\n")));
    EXPECT_TRUE(QApplication::clipboard()->text().contains(QStringLiteral("快门速度: 1/125秒\r\n")));

    list.clear();
    // Each row copies as "T: " plus 100 characters plus CRLF, 105 bytes. 156 rows make 16380
    // bytes, and a 157th would reach 16485, past 16383, so copying stops before it.
    const QString value(100, QLatin1Char('x')); // each row: "T: " + 100 + CRLF = 105 bytes
    for (int i = 0; i < 200; ++i)
        list.addItem(QStringLiteral("1002T;") + value);
    const QString text = model.PanelCopyText();
    EXPECT_EQ(text.toUtf8().size(), 156 * 105); // 157 rows would pass 16383
    EXPECT_LE(text.toUtf8().size(), 16383);
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
}
