#include "support/WaitFor.h"
#include "BrowseTestProgram.h"
#include "settings/ProgramValues.h"
#include "browse/FileListDisplay.h"
#include "browse/FrmMain.h"
#include "browse/ImageBasket.h"
#include "browse/ui/MainBrowser.h"
#include "browse/PictureDisplay.h"
#include "browse/ProgramObjects.h"
#include "browse/ShellList.h"
#include "imaging/ImageCodecs.h"
#include "imaging/ThumbGrid.h"
#include "platform/MemoryRegistryBackend.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace kx::browse;

// The name list of a shown main window over five small JPEGs a to e, clicked with the mouse.
class NameListSelection : public ::testing::Test {
protected:
    void SetUp() override
    {
        kx::browse::test::InstallBrowsingObjects(temp.path());
        folder = pictures.path() + "/";
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"}) {
            kx::imaging::Bitmap bm = kx::imaging::makeBitmap(40, 30);
            bm.fill(Qt::gray);
            ASSERT_EQ(kx::imaging::encodeFile(folder + name, bm), kx::imaging::ImageError::None);
        }
        window = std::make_unique<TFrmMain>();
        window->PrepareAtStart();
        window->resize(900, 700);
        b = window->Browser();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // The first show goes to the most recent folder; this folder comes after it.
        KX_WAIT_TRUE(!window->CurrentFolder().isEmpty(), 5000);
        b->GoToFolder(folder);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !b->ListingFolder(); }, 5000));
        list = b->ShellList();
        ASSERT_EQ(list->Count(), 5);
    }
    void TearDown() override
    {
        window.reset();
        auto& o = Objects();
        o.ImageBasket.reset();
        o.FileListDisplay.reset();
        o.PictureDisplay.reset();
        kx::settings::Program().Registry.reset();
    }
    void click(int row, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        const QRect r = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, mods, r.center());
        // The clicked picture is decoded on a worker; what it shows is checked once it has come.
        const auto& d = *Objects().PictureDisplay;
        EXPECT_TRUE(QTest::qWaitFor([&d] { return !d.Loading(); }, 10000)) << "the picture never came";
    }
    QString selected() const
    {
        QString s;
        for (int i : list->SelectedIndexes())
            s += list->Name(i).left(1);
        return s;
    }
    QString focused() const { return list->FocusedIndex() < 0 ? QString() : list->Name(list->FocusedIndex()).left(1); }
    QString shown() const
    {
        const auto& d = *Objects().PictureDisplay;
        return d.Loaded() ? d.FileName().mid(folder.size()).left(1) : QString();
    }

    QTemporaryDir temp;
    QTemporaryDir pictures;
    QString folder;
    std::unique_ptr<TFrmMain> window;
    TMainBrowser* b = nullptr;
    TShellList* list = nullptr;
};

TEST_F(NameListSelection, CtrlClicksAddAndRemoveAndTheFocusFollows)
{
    click(0);
    EXPECT_EQ(selected(), "a");
    EXPECT_EQ(shown(), "a");
    click(2, Qt::ControlModifier);
    EXPECT_EQ(selected(), "ac");
    EXPECT_EQ(focused(), "c");
    EXPECT_EQ(shown(), "c");
    click(4, Qt::ControlModifier);
    EXPECT_EQ(selected(), "ace");
    EXPECT_EQ(shown(), "e");
    EXPECT_EQ(b->StatusField("Info_SelectCount")->text(), QString::fromUtf8("选中:3"));

    // The focused entry taken out: the last selected one before it takes the focus.
    click(4, Qt::ControlModifier);
    EXPECT_EQ(selected(), "ac");
    EXPECT_EQ(focused(), "c");
    EXPECT_EQ(shown(), "c");
    // A selected entry that is not focused taken out: it had become the focused one, so the
    // first selected entry after it takes the focus, else the last one before it.
    click(4, Qt::ControlModifier);
    EXPECT_EQ(selected(), "ace");
    click(2, Qt::ControlModifier);
    EXPECT_EQ(selected(), "ae");
    EXPECT_EQ(focused(), "e");
    EXPECT_EQ(shown(), "e");
    EXPECT_EQ(b->StatusField("Info_ImageFileIndex")->text(), "5/5");
    // The last ones taken out: nothing is shown.
    click(4, Qt::ControlModifier);
    EXPECT_EQ(selected(), "a");
    EXPECT_EQ(shown(), "a");
    click(0, Qt::ControlModifier);
    EXPECT_EQ(selected(), "");
    EXPECT_EQ(shown(), "");
    EXPECT_EQ(b->StatusField("Info_ImageFileIndex")->text(), "0/5");
}

TEST_F(NameListSelection, ShiftClickSelectsFromTheFocusedEntryToTheClickedOne)
{
    // The focus comes from the keyboard's next-picture command, not from a click.
    b->NextPicture();
    b->NextPicture();
    ASSERT_EQ(focused(), "b");
    click(3, Qt::ShiftModifier);
    EXPECT_EQ(selected(), "bcd");
    EXPECT_EQ(focused(), "d");
    EXPECT_EQ(shown(), "d");
    // And backwards from there.
    b->LastPicture();
    ASSERT_EQ(focused(), "e");
    click(1, Qt::ShiftModifier);
    EXPECT_EQ(selected(), "bcde");
    EXPECT_EQ(focused(), "b");
    EXPECT_EQ(shown(), "b");
    // A plain click starts over.
    click(2);
    EXPECT_EQ(selected(), "c");
    EXPECT_EQ(shown(), "c");
    // With Ctrl held as well, the range joins what was selected.
    click(0, Qt::ControlModifier);
    click(4, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(selected(), "abcde");
    click(2);
    click(0, Qt::ControlModifier);
    ASSERT_EQ(focused(), "a");
    click(4, Qt::ControlModifier);
    click(3, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(selected(), "acde");
    EXPECT_EQ(focused(), "d");
    EXPECT_EQ(shown(), "d");
}

// Clicks in the thumbnail grid reach the name list: after each, the names selected are the
// cells selected, the clicked one focused and shown.
TEST_F(NameListSelection, GridClicksAreMirroredInTheNameList)
{
    Objects().FileListDisplay->ShowThumbnails();
    kx::imaging::ThumbGrid* grid = b->Thumbnails();
    ASSERT_EQ(grid->count(), 5);
    const auto gridSelected = [grid, this] {
        QString s;
        for (int i = 0; i < grid->count(); ++i)
            if (grid->isSelected(i))
                s += list->Name(i).left(1);
        return s;
    };
    const struct {
        int cell;
        Qt::KeyboardModifiers mods;
        const char* selectedAfter;
        const char* focusedAfter;
    } clicks[] = {
        {1, Qt::NoModifier, "b", "b"},
        {3, Qt::ShiftModifier, "bcd", "d"},
        {0, Qt::ControlModifier, "abcd", "a"},
        {4, Qt::NoModifier, "e", "e"},
        {1, Qt::ShiftModifier, "bcde", "b"},
    };
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.cell);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, c.mods, grid->cellRect(c.cell).center());
        const auto& d = *Objects().PictureDisplay;
        ASSERT_TRUE(QTest::qWaitFor([&d] { return !d.Loading(); }, 10000)) << "the picture never came";
        EXPECT_EQ(gridSelected(), c.selectedAfter);
        EXPECT_EQ(selected(), c.selectedAfter);
        EXPECT_EQ(focused(), c.focusedAfter);
        EXPECT_EQ(shown(), c.focusedAfter);
    }
}

} // namespace
