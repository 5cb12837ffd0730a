#include "support/WaitFor.h"
#include "BrowsingFixture.h"
#include "browse/MainLayoutStore.h"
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
#include "platform/SingleInstance.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include "common/ui/FolderTreeModel.h"
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBox>
#include <QTreeView>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

using namespace kx::browse;
using kx::browse::test::Browsing;

TEST_F(Browsing, ListsTheFolderSortedAndFollowsNextAndPrevious)
{
    ASSERT_EQ(b->ShellList()->Count(), 3);
    EXPECT_EQ(window->CurrentFolder(), folder);
    b->NextPicture();
    waitShown();
    EXPECT_EQ(b->ShellList()->SelectedIndex(), 0);
    EXPECT_EQ(display().FileName(), folder + "a.jpg");
    b->PreviousPicture();
    waitShown();
    EXPECT_EQ(b->ShellList()->SelectedIndex(), 2);  // wraps to the last
    EXPECT_EQ(b->StatusField("Info_ImageFileIndex")->text(), "3/3");
    EXPECT_EQ(b->StatusField("Info_SelectCount")->text(), QString::fromUtf8("选中:1"));
    // The folder tree's nodes carry the style's folder icon.
    EXPECT_FALSE(b->TreeModel()->data(b->TreeModel()->index(0, 0), Qt::DecorationRole).value<QIcon>().isNull());
}

TEST_F(Browsing, RefreshAfterDeletingTheSelectedFileSelectsTheNextOrThePrevious)
{
    b->NextPicture();
    b->NextPicture();  // b.jpg
    ASSERT_EQ(display().FileName(), folder + "b.jpg");
    ASSERT_TRUE(QFile::remove(folder + "b.jpg"));
    b->RefreshKeepingSelection();
    waitListed();
    EXPECT_EQ(b->ShellList()->Count(), 2);
    EXPECT_EQ(b->ShellList()->Name(b->ShellList()->SelectedIndex()), "c.jpg");
    EXPECT_EQ(display().FileName(), folder + "c.jpg");
    ASSERT_TRUE(QFile::remove(folder + "c.jpg"));
    b->RefreshKeepingSelection();
    waitListed();
    EXPECT_EQ(b->ShellList()->Name(b->ShellList()->SelectedIndex()), "a.jpg");
}

TEST_F(Browsing, FolderWatcherRefreshesAndDefersWhileNotReady)
{
    window->SetReady(false);
    writeJpeg(folder + "d.jpg");
    KX_WAIT_TRUE(Objects().FileListDisplay->RefreshPending, 5000);
    EXPECT_EQ(b->ShellList()->Count(), 3);
    window->SetReady(true);
    b->EndBusy();
    waitListed();
    EXPECT_EQ(b->ShellList()->Count(), 4);
    EXPECT_FALSE(Objects().FileListDisplay->RefreshPending);
}

TEST_F(Browsing, SplitterBarOneRule)
{
    EXPECT_EQ(TMainLayoutStore::Bar1Position(0, 800, 700), 265);
    EXPECT_EQ(TMainLayoutStore::Bar1Position(0, 600, 500), 191);
    EXPECT_EQ(TMainLayoutStore::Bar1Position(30, 600, 500), 60);
    EXPECT_EQ(TMainLayoutStore::Bar1Position(300, 600, 500), 300);
}

TEST_F(Browsing, RecentFoldersMoveToTheFront)
{
    QTemporaryDir a, c;
    goTo(a.path());
    goTo(c.path());
    goTo(a.path());
    const QStringList recent = b->RecentFolders();
    EXPECT_EQ(recent.value(0), a.path() + "/");
    EXPECT_EQ(recent.value(1), c.path() + "/");
    EXPECT_EQ(recent.value(2), folder);
    EXPECT_TRUE(recent.value(3).isEmpty());
    KX_WAIT_EQ(kx::settings::Registry().ReadString("DirArea", "RecentViewDirectory01"), a.path() + "/", 5000);
    EXPECT_EQ(kx::settings::Registry().ReadString("DirArea", "RecentViewDirectory02"), c.path() + "/");
}

// Entering folders does not wait for the disk: the recent folders are written once, a little
// later, or when the window ends, whichever comes first.
TEST_F(Browsing, RecentFoldersAreWrittenLaterAndAtTheEnd)
{
    auto& reg = kx::settings::Registry();
    KX_WAIT_EQ(reg.ReadString("DirArea", "RecentViewDirectory01"), folder, 5000);
    QTemporaryDir a, c;
    for (bool endFirst : {false, true}) {
        goTo(a.path());
        goTo(c.path());
        EXPECT_EQ(reg.ReadString("DirArea", "RecentViewDirectory01"), endFirst ? c.path() + "/" : folder) << endFirst;
        if (endFirst) {
            goTo(a.path());
            window.reset();
            EXPECT_EQ(reg.ReadString("DirArea", "RecentViewDirectory01"), a.path() + "/");
            EXPECT_EQ(reg.ReadString("DirArea", "RecentViewDirectory02"), c.path() + "/");
        } else {
            KX_WAIT_EQ(reg.ReadString("DirArea", "RecentViewDirectory01"), c.path() + "/", 5000);
            EXPECT_EQ(reg.ReadString("DirArea", "RecentViewDirectory02"), a.path() + "/");
        }
    }
}

TEST_F(Browsing, DeleteWithTheTreeFocusedNeverDeletes)
{
    window->show();
    b->NextPicture();
    waitShown();
    b->ShellTree()->setFocus();
    KX_WAIT_TRUE(b->ShellTree()->hasFocus(), 5000);
    QTest::keyClick(b->ShellTree(), Qt::Key_Delete);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings[0], QString::fromUtf8("错误|抱歉，不能使用Del键删除文件夹，请使用右键菜单!"));
    EXPECT_TRUE(QFile::exists(folder + "a.jpg"));
    EXPECT_TRUE(QDir(folder).exists());
}

TEST_F(Browsing, DeleteWithoutSelectionWarnsAndWithSelectionRemovesTheFile)
{
    b->DeleteSelected(false, true);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings[0], QString::fromUtf8("提 示|请先选定需要删除的文件!"));
    b->NextPicture();
    b->DeleteSelected(false, true);
    EXPECT_FALSE(QFile::exists(folder + "a.jpg"));
}

TEST_F(Browsing, AKeyPressedWhileNotReadyIsServedAfterwards)
{
    window->SetReady(false);
    EXPECT_TRUE(b->Keys().KeyPressed(kx::browse::ScanCodeOf(Qt::Key_Down, false), false));
    EXPECT_EQ(b->Keys().PendingKey(), 80);
    EXPECT_EQ(b->ShellList()->SelectedIndex(), -1);
    window->SetReady(true);
    KX_WAIT_EQ(b->Keys().PendingKey(), 0, 5000);
    EXPECT_EQ(b->ShellList()->SelectedIndex(), 0);
}

TEST_F(Browsing, KeypadDigitsShareTheNavigationCodes)
{
    EXPECT_EQ(kx::browse::ScanCodeOf(Qt::Key_2, true), kx::browse::ScanCodeOf(Qt::Key_Down, false));
    EXPECT_EQ(kx::browse::ScanCodeOf(Qt::Key_7, true), 71);
    EXPECT_EQ(kx::browse::ScanCodeOf(Qt::Key_2, false), 0);
    EXPECT_EQ(kx::browse::ScanCodeOf(Qt::Key_Plus, true), 78);
    EXPECT_EQ(kx::browse::ScanCodeOf(Qt::Key_Slash, false), 53);
}

TEST_F(Browsing, BasketAddsOnceIgnoringCaseAndAsksAfterAHandOver)
{
    TImageBasket& basket = *Objects().ImageBasket;
    struct Answers : TImageBasketQuestions {
        int asked = 0;
        int Ask(const QString& text, const QString& caption) override
        {
            ++asked;
            EXPECT_EQ(caption, QString::fromUtf8("提示"));
            EXPECT_EQ(text, QString::fromUtf8("收集篮内有图像，是否清空？   "));
            return QMessageBox::Cancel;
        }
    } answers;
    basket.SetQuestions(&answers);
    const int& asked = answers.asked;
    basket.Add(folder + "a.jpg");
    EXPECT_EQ(asked, 0);  // empty basket: nothing to ask
    basket.Add(folder + "A.JPG");
    EXPECT_EQ(basket.Count(), 1);
    EXPECT_TRUE(basket.IsSelected(0));
    EXPECT_EQ(b->BasketGrid()->count(), 1);
    EXPECT_EQ(b->GroupBar()->itemText(1), QString::fromUtf8("图像收集篮 - 1"));
    basket.MarkHandedOver();
    basket.Add(folder + "b.jpg");
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(basket.Count(), 1);  // Cancel adds nothing
    basket.Add(folder + "b.jpg");
    EXPECT_EQ(asked, 1);  // no second question
    EXPECT_EQ(basket.Count(), 2);
    EXPECT_EQ(basket.HintText(1), "2/2\r\n" + folder + "b.jpg");
    ASSERT_TRUE(QFile::remove(folder + "a.jpg"));
    basket.RemoveMissing();
    EXPECT_EQ(basket.Files(), QStringList{folder + "b.jpg"});
    basket.SetQuestions(nullptr);
}

TEST_F(Browsing, ThumbnailModeMirrorsTheListAndSizeChangeRebuilds)
{
    b->NextPicture();
    Objects().FileListDisplay->ShowThumbnails();
    EXPECT_EQ(b->Thumbnails()->count(), 3);
    EXPECT_TRUE(b->Thumbnails()->isSelected(0));
    Objects().FileListDisplay->ChangeThumbSize(5);
    EXPECT_EQ(b->Thumbnails()->cellSize(), QSize(120, 90));
    EXPECT_EQ(kx::settings::Registry().ReadInteger("FileListClass", "ThumbSizeIndex", 0), 5);
    EXPECT_EQ(TFileListDisplay::HintText("a.jpg", ""), "a.jpg");
    EXPECT_EQ(TFileListDisplay::HintText("a.jpg", "x"), "a.jpg\r\nx");
}

} // namespace

namespace {

TEST_F(Browsing, RenamingTheFolderInTheTreeHoldsHandOversAndEntersTheNewName)
{
    ASSERT_TRUE(QDir(folder).mkdir("album"));
    writeJpeg(folder + "album/x.jpg");
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    KX_WAIT_TRUE(!window->CurrentFolder().isEmpty(), 5000);
    goTo(folder + "album");
    ASSERT_EQ(window->CurrentFolder(), folder + "album/");
    const QModelIndex node = b->TreeModel()->index(folder + "album");
    KX_WAIT_TRUE(b->ShellTree()->visualRect(node).isValid(), 5000);

    // The folder menu on the node, then its rename command.
    emit b->ShellTree()->customContextMenuRequested(b->ShellTree()->visualRect(node).center());
    auto* menu = window->findChild<QMenu*>("PopupMenu_Dir");
    ASSERT_TRUE(menu);
    menu->hide();
    auto* rename = window->findChild<QAction*>("PopupMenu_Dir_Rename");
    ASSERT_TRUE(rename);
    rename->trigger();
    ASSERT_TRUE(window->EditingLabel());

    // A hand-over meanwhile is dropped.
    const QString handOverFile = kx::settings::Program().TempFolder + "~filetomess.tmp";
    ASSERT_TRUE(kx::platform::WriteHandOverFile(handOverFile, QFile::encodeName(folder + "a.jpg")));
    window->HandOverMessage(kx::platform::kHandOverMessage);
    EXPECT_FALSE(QFile::exists(handOverFile));
    EXPECT_EQ(window->CurrentFolder(), folder + "album/");

    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(editor);
    editor->setText("holiday");
    QTest::keyClick(editor, Qt::Key_Return);
    KX_WAIT_TRUE(!window->EditingLabel(), 5000);
    EXPECT_TRUE(QDir(folder + "holiday").exists());
    EXPECT_EQ(window->CurrentFolder(), folder + "holiday/");
    EXPECT_EQ(b->ShellList()->Count(), 1);
    EXPECT_EQ(b->RecentFolders().value(0), folder + "holiday/");
}

} // namespace

namespace {

TEST_F(Browsing, GridHintGivesTheNameAndTheShootingDate)
{
    // d.jpg carries an EXIF block with DateTimeOriginal; a.jpg carries none.
    kx::exif::CExifInfo engine;
    std::vector<std::uint8_t> segment(256);
    const int size = engine.MakeEmptyExifSegment(segment);
    ASSERT_GT(size, 0);
    segment.resize(size_t(size));
    ASSERT_EQ(engine.SetDateTimeOriginal(segment, "2024:05:06 07:08:09"), 0);
    writeJpeg(folder + "d.jpg");
    QFile f(folder + "d.jpg");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray jpeg = f.readAll();
    f.close();
    jpeg.insert(2, reinterpret_cast<const char*>(segment.data()), qsizetype(segment.size()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(jpeg);
    f.close();

    goTo(folder);
    Objects().FileListDisplay->ShowThumbnails();
    ASSERT_EQ(b->Thumbnails()->count(), 4);
    EXPECT_EQ(b->Thumbnails()->hintAt(b->Thumbnails()->cellRect(3).center()), "d.jpg\r\n2024/05/06 07:08:09");
    EXPECT_EQ(b->Thumbnails()->hintAt(b->Thumbnails()->cellRect(0).center()), "a.jpg");
}

} // namespace

namespace {

// A right click on a folder only names the folder its menu works on; the window stays where it
// is and the folder does not join the recent ones.
TEST_F(Browsing, RightClickOnATreeFolderOnlyNamesItForTheMenu)
{
    ASSERT_TRUE(QDir(folder).mkdir("album"));
    writeJpeg(folder + "album/x.jpg");
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    b->GoToFolder(folder);
    const QStringList recent = b->RecentFolders();
    b->ShellTree()->expand(b->TreeModel()->index(QDir::cleanPath(folder)));
    // The node comes with the reading of its level.
    const auto node = [&] { return b->TreeModel()->index(folder + "album"); };
    KX_WAIT_TRUE(b->ShellTree()->visualRect(node()).isValid() && !b->ShellTree()->visualRect(node()).isEmpty(), 5000);
    b->ShellTree()->scrollTo(node());
    const QPoint at = b->ShellTree()->visualRect(node()).center();
    QTest::mouseClick(b->ShellTree()->viewport(), Qt::RightButton, {}, at);
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, b->ShellTree()->viewport()->mapToGlobal(at));
    QApplication::sendEvent(b->ShellTree()->viewport(), &menuEvent);
    auto* menu = window->findChild<QMenu*>("PopupMenu_Dir");
    ASSERT_TRUE(menu);
    KX_WAIT_TRUE(menu->isVisible(), 5000);
    menu->hide();
    EXPECT_EQ(window->CurrentFolder(), folder);
    EXPECT_EQ(b->ShellList()->Count(), 3);
    EXPECT_EQ(b->RecentFolders(), recent);
    EXPECT_NE(b->ShellTree()->currentIndex(), node());
    // The menu's commands work on the folder clicked.
    window->findChild<QAction*>("PopupMenu_Dir_Copy")->trigger();
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->urls(), QList<QUrl>{QUrl::fromLocalFile(folder + "album")});
}

// A folder clicked in the tree stays under the mouse: the tree does not scroll to bring it to
// the middle when its contents come in.
TEST_F(Browsing, TheTreeStaysPutAfterAClickOnAFolder)
{
    for (int i = 0; i < 80; ++i) {
        const QString name = QStringLiteral("f%1").arg(i, 2, 10, QLatin1Char('0'));
        ASSERT_TRUE(QDir(folder).mkdir(name));
        ASSERT_TRUE(QDir(folder + name).mkdir("inner"));
    }
    window->resize(800, 600);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QTreeView* tree = b->ShellTree();
    b->GoToFolder(folder + "f00");
    const QModelIndex first = b->TreeModel()->index(folder + "f00");
    KX_WAIT_TRUE(tree->currentIndex() == first && tree->visualRect(first).isValid(), 5000);
    // Every folder of the level is in before the rows are measured.
    const QModelIndex level = b->TreeModel()->index(QDir::cleanPath(folder));
    KX_WAIT_TRUE(b->TreeModel()->rowCount(level) == 80, 5000);
    tree->scrollTo(first, QAbstractItemView::PositionAtTop);
    // Let the tree finish following the folder it went to.
    bool settled = false;
    QTimer::singleShot(300, [&] { settled = true; });
    KX_WAIT_TRUE(settled, 5000);
    tree->scrollTo(first, QAbstractItemView::PositionAtTop);
    const int scroll = tree->verticalScrollBar()->value();
    // A folder row low in the view, well away from its middle (rows the model still adds above
    // it may move it a little, never out of view).
    QModelIndex low;
    for (int i = 0; i < 80; ++i) {
        const QModelIndex node = b->TreeModel()->index(folder + QStringLiteral("f%1").arg(i, 2, 10, QLatin1Char('0')));
        const QRect r = tree->visualRect(node);
        if (r.isValid() && r.bottom() < tree->viewport()->height() * 3 / 4)
            low = node;
    }
    ASSERT_TRUE(low.isValid());
    const QRect before = tree->visualRect(low);
    QSignalSpy loaded(b->TreeModel(), &kx::common::TFolderTreeModel::directoryLoaded);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, before.center());
    EXPECT_EQ(window->CurrentFolder(), b->TreeModel()->filePath(low) + "/");
    waitListed();
    // The tree reads the folder's children only when it has not done so yet (an empty folder the
    // model already knows brings no new signal), so their arrival is waited for but not required.
    QTest::qWaitFor([&] { return loaded.count() > 0; }, 1000);
    bool later = false;
    QTimer::singleShot(300, [&] { later = true; });
    KX_WAIT_TRUE(later, 5000);
    EXPECT_EQ(tree->verticalScrollBar()->value(), scroll);
    EXPECT_TRUE(tree->viewport()->rect().contains(tree->visualRect(low)));
}

// The tree's node moves to a neighbour when the model drops the current one: the folder was
// removed by another program, or the model's background listing, taken a moment before, did not
// have it yet. Only the user's own pick enters a folder.
TEST_F(Browsing, TheTreeLosingTheShownFolderDoesNotEnterItsNeighbour)
{
    ASSERT_TRUE(QDir(folder).mkdir("a-shown"));
    ASSERT_TRUE(QDir(folder).mkdir("b-neighbour"));
    const QString shown = folder + "a-shown/";
    QTreeView* tree = b->ShellTree();
    kx::common::TFolderTreeModel* model = b->TreeModel();
    goTo(shown);
    const QModelIndex level = model->index(QDir::cleanPath(folder));
    KX_WAIT_TRUE(model->rowCount(level) == 2 && tree->currentIndex() == model->index(folder + "a-shown"), 5000);
    ASSERT_TRUE(QDir(shown).removeRecursively());
    KX_WAIT_TRUE(model->rowCount(level) == 1, 5000);
    EXPECT_EQ(window->CurrentFolder(), shown);
    EXPECT_FALSE(b->RecentFolders().contains(folder + "b-neighbour/"));
    EXPECT_TRUE(tree->selectionModel()->selectedIndexes().isEmpty());
    // A folder made again under the same name is followed by the tree once the model has it.
    ASSERT_TRUE(QDir(folder).mkdir("a-shown"));
    KX_WAIT_TRUE(tree->currentIndex() == model->index(folder + "a-shown"), 5000);
    EXPECT_EQ(window->CurrentFolder(), shown);
    // The user's pick of the neighbour, once the shown folder has gone again, still enters it.
    ASSERT_TRUE(QDir(shown).removeRecursively());
    KX_WAIT_TRUE(model->rowCount(level) == 1, 5000);
    tree->setCurrentIndex(model->index(folder + "b-neighbour"));
    EXPECT_EQ(window->CurrentFolder(), folder + "b-neighbour/");
}

} // namespace
