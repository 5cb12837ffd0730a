// Commands of the main window as a user gives them: deleting to the trash, zooming and turning
// with the picture kept fitted, the grid's wheel, the menus' choices, deferred folder refreshes
// and the basket's hint.
#include "BrowsingFixture.h"
#include "support/WaitFor.h"
#include "browse/FrmKaleidopixHelp.h"
#include "browse/ShellList.h"
#include "imaging/ImageView.h"
#include "imaging/ThumbGrid.h"
#include "support/WaitFor.h"
#include "browse/exifpanel/ExifPanelList.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QDir>
#include <QAbstractItemView>
#include <QPointer>
#include <QCompleter>
#include <QFileSystemModel>
#include "common/ui/FolderTreeModel.h"
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>
#include <QTextBrowser>
#include <QToolBox>
#include <QTreeView>
#include <QWheelEvent>

#include <functional>
#include "UrlRecorder.h"

namespace {

using namespace kx::browse;
using kx::browse::test::Browsing;
using kx::browse::test::EnvSet;

// A picture much larger than the view, so fit window shrinks it.
void writeBigJpeg(const QString& path, int w = 1600, int h = 900)
{
    // Any size is accepted; the default 1600×900 is larger than the view, so fit window decodes it
    // reduced, which the zoom test asserts as a Scale above 1. A failed ASSERT here returns only
    // from this helper, so the calling test goes on running.
    kx::imaging::Bitmap bm = kx::imaging::makeBitmap(w, h);
    bm.fill(Qt::darkRed);
    ASSERT_EQ(kx::imaging::encodeFile(path, bm), kx::imaging::ImageError::None);
}

// Gives each trash test its own home and work folders under the fixture's temp folder, with work
// as the current directory, so the tests can check that no trash folders appear relative to the
// current directory.
class Trash : public Browsing {
protected:
    void SetUp() override
    {
        Browsing::SetUp();
        home = temp.path() + "/home";
        work = temp.path() + "/work";
        QDir().mkpath(home);
        QDir().mkpath(work);
        // The current directory is process-wide, so it is saved here and restored in TearDown;
        // otherwise it would stay changed for the tests that follow.
        oldCwd = QDir::currentPath();
        QDir::setCurrent(work);
    }
    void TearDown() override
    {
        // Restored before the base teardown, the reverse of the order in SetUp.
        QDir::setCurrent(oldCwd);
        Browsing::TearDown();
    }
    QString home, work, oldCwd;
};

TEST_F(Trash, DeleteGoesToTheHomeTrashWhenTheDataFolderIsMissing)
{
    // The HOME value is passed as file-name bytes, the form the environment holds.
    const QByteArray homeBytes = QFile::encodeName(home);
    EnvSet h("HOME", &homeBytes);
    // With XDG_DATA_HOME given no value, the checks below expect the trash under
    // HOME/.local/share, the freedesktop default location for the data folder.
    EnvSet d("XDG_DATA_HOME", nullptr);
    // From no selection, the first step selects a.jpg, the file the checks below expect to find in
    // the trash.
    b->NextPicture();
    b->DeleteSelected(false, false);
    EXPECT_TRUE(warnings.isEmpty()) << qPrintable(warnings.join("\n"));
    EXPECT_FALSE(QFile::exists(folder + "a.jpg"));
    // Under the freedesktop trash layout, the file goes into files/ and its record goes into info/
    // as a .trashinfo file named after it.
    EXPECT_TRUE(QFileInfo(home + "/.local/share/Trash/files/a.jpg").isFile());
    EXPECT_TRUE(QFileInfo(home + "/.local/share/Trash/info/a.jpg.trashinfo").isFile());
    // Neither trash folder may be resolved against the current directory, which here is the work
    // folder.
    EXPECT_FALSE(QFileInfo::exists(work + "/files"));
    EXPECT_FALSE(QFileInfo::exists(work + "/info"));
}

TEST_F(Trash, FilesAndFoldersThatCannotReachTheTrashStayAndTheUserIsTold)
{
    // A file where the data folder should be: no trash can be made.
    QFile blocker(temp.path() + "/blocker");
    // An empty regular file named blocker is made. With XDG_DATA_HOME set to blocker/share, no
    // folder can be created under it, so moving to the trash must fail.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QByteArray data = QFile::encodeName(temp.path() + "/blocker/share");
    EnvSet d("XDG_DATA_HOME", &data);

    b->NextPicture();
    b->DeleteSelected(false, false);
    // The fixture records each warning as a caption and a message joined by '|'. Exactly one is
    // expected, naming the file.
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith(QString::fromUtf8("错误|无法移到回收站: ") + folder + "a.jpg")) << qPrintable(warnings[0]);
    // A failed move leaves the file where it was.
    EXPECT_TRUE(QFile::exists(folder + "a.jpg"));

    // The folder menu's delete goes the same way.
    ASSERT_TRUE(QDir(folder).mkdir("album"));
    // The fixture's folder is shown first, so that the album folder is reached inside it.
    showOnFolder();
    goTo(folder + "album");
    // The row has no valid rectangle until the tree has expanded and laid it out, so the menu
    // cannot be aimed at it before then.
    ASSERT_TRUE(QTest::qWaitFor([&] { return b->ShellTree()->visualRect(b->TreeModel()->index(folder + "album")).isValid(); }, 5000));
    // Emitting the signal opens the folder menu at the album row's centre, as a right click there
    // would. The menu is hidden at once so that it does not stay open, and its delete action is
    // triggered directly.
    emit b->ShellTree()->customContextMenuRequested(b->ShellTree()->visualRect(b->TreeModel()->index(folder + "album")).center());
    window->findChild<QMenu*>("PopupMenu_Dir")->hide();
    window->findChild<QAction*>("PopupMenu_Dir_Delete")->trigger();
    // The user was asked to confirm for that folder only, before the move to the trash was tried.
    EXPECT_EQ(messages.foldersAsked, QStringList{folder + "album"});
    ASSERT_EQ(warnings.size(), 2);
    // The second warning names the folder, which must still exist afterwards.
    EXPECT_TRUE(warnings[1].startsWith(QString::fromUtf8("错误|无法移到回收站: ") + folder + "album")) << qPrintable(warnings[1]);
    EXPECT_TRUE(QDir(folder + "album").exists());
    EXPECT_FALSE(QFileInfo::exists(work + "/files"));
}

TEST_F(Browsing, RenameInTheFolderMenuWithoutAFolderAsksForOne)
{
    // (-20, -20) lies outside every row, so the menu opens with no folder under it.
    emit b->ShellTree()->customContextMenuRequested(QPoint(-20, -20));
    window->findChild<QMenu*>("PopupMenu_Dir")->hide();
    window->findChild<QAction*>("PopupMenu_Dir_Rename")->trigger();
    // The only outcome is the warning asking for a path to be chosen first; no name edit begins.
    EXPECT_EQ(warnings, QStringList{QString::fromUtf8("错误|请先选定路径!")});
    EXPECT_FALSE(window->EditingLabel());
}

TEST_F(Browsing, DoubleClickFunctionIsAOneOfThreeChoice)
{
    QList<QAction*> items;
    for (int i = 0; i < 3; ++i)
        items << window->findChild<QAction*>(QString("PopupMenu_Image_DC%1").arg(i));
    // The three actions are looked up by the names PopupMenu_Image_DC0 to PopupMenu_Image_DC2, in
    // that order.
    ASSERT_TRUE(items[0] && items[1] && items[2]);
    QActionGroup* group = items[0]->actionGroup();
    ASSERT_TRUE(group);
    EXPECT_TRUE(group->isExclusive());
    // The group must hold exactly these three actions, in this order, so that an action's index is
    // the value DCFunc reports.
    EXPECT_EQ(group->actions(), items);
    // The order 1, 0, 2 makes every trigger a change away from the previous choice.
    for (int i : {1, 0, 2}) {
        items[i]->trigger();
        EXPECT_EQ(display().DCFunc(), i);
        // After each choice exactly one item is checked, the chosen one.
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(items[j]->isChecked(), i == j) << "chose " << i << ", item " << j;
    }
}

TEST_F(Browsing, BasketHintIsPositionThenPath)
{
    TImageBasket& basket = *Objects().ImageBasket;
    basket.Add(folder + "a.jpg");
    basket.Add(folder + "c.jpg");
    // The group bar's second page is the one whose grid the checks below expect to see: the
    // basket's grid.
    b->GroupBar()->setCurrentIndex(1);
    showOnFolder();
    ASSERT_TRUE(QTest::qWaitFor([&] { return b->BasketGrid()->isVisible(); }, 5000));
    // A hint is the 1-based position over the basket's count, then CRLF, then the full path. For
    // example, the second of two gives "2/2\r\n" followed by the path of c.jpg. Cell 1 is read
    // before cell 0, so each hint must come from its own cell.
    EXPECT_EQ(b->BasketGrid()->hintAt(b->BasketGrid()->cellRect(1).center()), "2/2\r\n" + folder + "c.jpg");
    EXPECT_EQ(b->BasketGrid()->hintAt(b->BasketGrid()->cellRect(0).center()), "1/2\r\n" + folder + "a.jpg");
}

TEST_F(Browsing, WheelScrollsTheSingleRowGrid)
{
    // arg(i, 2, 10, '0') pads with zeros to two digits, e.g. 7 gives x07.jpg, so the names sort in
    // the order they were written.
    for (int i = 0; i < 30; ++i)
        writeJpeg(folder + QString("x%1.jpg").arg(i, 2, 10, QChar('0')));
    showOnFolder();
    Objects().FileListDisplay->ShowThumbnails();
    // The grid starts on a single row, so the wheel has to act on the horizontal bar.
    ASSERT_FALSE(b->Thumbnails()->multiLine());
    QScrollBar* bar = b->Thumbnails()->horizontalScrollBar();
    // The bar gets a range only once the grid has been laid out wider than its viewport.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > 0; }, 5000));
    ASSERT_EQ(bar->value(), 0);
    const QPointF at(b->Thumbnails()->viewport()->rect().center());
    const auto wheel = [&](int dy) {
        // The angle delta is (0, dy) and the pixel delta is empty. 120 is one standard wheel
        // notch. The event is sent straight to the viewport, so the mouse pointer plays no part.
        QWheelEvent e(at, b->Thumbnails()->viewport()->mapToGlobal(at), QPoint(), QPoint(0, dy), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(b->Thumbnails()->viewport(), &e);
    };
    wheel(-120);  // towards the user: on to later entries
    const int after = bar->value();
    EXPECT_GT(after, 0);
    wheel(-120);
    EXPECT_GT(bar->value(), after);
    // Two notches the other way bring the bar back to 0, at most undoing the two steps taken.
    wheel(240);
    EXPECT_EQ(bar->value(), 0);
}

// The multi-line grid lays its cells out again whenever its pane changes width (the window made
// narrower or wider, the splitter moved): no column is cut off, and rows that do not fit get a bar.
TEST_F(Browsing, MultiLineGridReflowsWhenItsPaneChangesWidth)
{
    // Forty pictures plus the folder's three give more rows than the view holds once the grid is
    // multi-line.
    for (int i = 0; i < 40; ++i)
        writeJpeg(folder + QString("x%1.jpg").arg(i, 2, 10, QChar('0')));
    showOnFolder();
    // The wide window comes first, so its column count is the largest and every later width must
    // give fewer columns.
    window->resize(1200, 700);
    window->findChild<QAction*>("PopupMenu_FileList_MultiLine")->trigger();
    kx::imaging::ThumbGrid* grid = b->Thumbnails();
    ASSERT_TRUE(grid->multiLine());
    const auto lastColumnFits = [grid] {
        // The last column ends inside the viewport, and cell number columns() starts a new row,
        // left of the last column. With 5 columns, for example, cell 5 must lie left of cell 4. So
        // the layout wraps after exactly columns() cells.
        return grid->columns() >= 1 && grid->cellRect(grid->columns() - 1).right() < grid->viewport()->width() &&
               (grid->columns() == 1 || grid->cellRect(grid->columns()).left() < grid->cellRect(grid->columns() - 1).left());
    };
    // The grid lays itself out again asynchronously, so the test waits rather than reading it at
    // once.
    KX_WAIT_TRUE(lastColumnFits(), 5000);
    const int wide = grid->columns();
    // The window made narrower and wider, and the folder tree's bar moved to the right.
    QSplitter* main = b->Panes().SplitMain();
    // A width of 0 stands for the splitter move; width then takes the window's current width, used
    // only in the failure messages.
    for (int width : {700, 1000, 640, 0}) {
        if (width > 0) {
            window->resize(width, 700);
        } else {
            width = window->width();
            // The first two panes' sizes are added and shared again with 220 for the second pane.
            // A total of 1000, for example, becomes {780, 220}, which makes the grid's pane
            // narrower.
            const int total = main->sizes().value(0) + main->sizes().value(1);
            main->setSizes({total - 220, 220});
        }
        // Beyond fitting, the column count must match what columnsForWidth gives for the pane's
        // current width, so an old layout that still fits is not accepted.
        KX_WAIT_TRUE(lastColumnFits() && grid->columns() == grid->columnsForWidth(grid->parentWidget()->width()), 5000);
        EXPECT_LT(grid->columns(), wide) << width;
        // More rows than the viewport holds: the vertical bar is there to reach them.
        const int rows = (grid->count() + grid->columns() - 1) / grid->columns();
        // The bar is required only when the rows overflow the viewport's height.
        if (rows * grid->cellRect(0).height() > grid->viewport()->height()) {
            EXPECT_TRUE(grid->verticalScrollBar()->isVisible()) << width;
            EXPECT_GT(grid->verticalScrollBar()->maximum(), 0) << width;
        }
    }
}

// The window asks for the stepped-to picture and goes on serving events while it decodes; a
// step taken meanwhile replaces it, and the newest picture is the one shown.
TEST_F(Browsing, SteppingOnWhileASlowPictureDecodesShowsTheNewestAndTheWindowStaysLive)
{
    // A 6000×4000 picture, so the decode at full scale lasts long enough for the event loop to be
    // observed during it.
    writeBigJpeg(folder + "z_big.jpg", 6000, 4000);
    showOnFolder();
    // Actual size: decoded at full scale, the slowest decode there is.
    window->findChild<QAction*>("MenuItem_Zoom_1")->trigger();
    // A 1 ms timer counts its ticks that fall while a decode is under way. Ticks can only fire if
    // the event loop keeps running during the decode.
    int ticksWhileLoading = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (display().Loading())
            ++ticksWhileLoading;
    });
    ticker.start();
    b->LastPicture();  // z_big.jpg
    // The step has to return while the picture is still loading, which shows the decode does not
    // block the caller.
    ASSERT_TRUE(display().Loading()) << "the step returned before its picture was decoded";
    // The wait ends at two ticks or when the decode ends, whichever comes first. The two checks
    // after it tell which one happened.
    KX_WAIT_TRUE(ticksWhileLoading >= 2 || !display().Loading(), 10000);
    EXPECT_GE(ticksWhileLoading, 2) << "a timer fired while the picture decoded";
    // The decode must still be running, so that the next step really overlaps it.
    ASSERT_TRUE(display().Loading());
    b->NextPicture();  // wraps to a.jpg while z_big.jpg is still on its way
    waitShown();
    // Index 0 is a.jpg. The status shows it as "1/4": the position is 1-based, and the folder
    // holds a, b, c and z_big.
    EXPECT_EQ(b->ShellList()->SelectedIndex(), 0);
    EXPECT_EQ(display().FileName(), folder + "a.jpg");
    EXPECT_TRUE(display().Loaded());
    EXPECT_EQ(b->StatusField("Info_ImageFileName")->text(), "a.jpg");
    EXPECT_EQ(b->StatusField("Info_ImageFileIndex")->text(), "1/4");
    // Actual-size mode stays in force for the newly shown picture, so its zoom is 100.
    EXPECT_EQ(b->SingleView()->zoom(), 100);
    EXPECT_TRUE(window->Ready());
}

// Every way of zooming is a picture operation: ready is off while it runs and on afterwards.
TEST_F(Browsing, ZoomCommandsHoldReadyWhileTheyRun)
{
    writeBigJpeg(folder + "z_big.jpg");
    showOnFolder();
    b->LastPicture();  // big.jpg, decoded reduced for fit window
    waitShown();
    ASSERT_TRUE(display().Loaded());
    // Scale above 1 means the bitmap was decoded reduced, so the commands below have a full-scale
    // decode to ask for.
    ASSERT_GT(display().Shown().Scale, 1);
    int calls = 0;
    bool readyWhileRunning = true;
    // The flag is ANDed on every status change, so it stays true only if the window reported ready
    // at each of them. The test expects it false: at least one change came while ready was off.
    const QMetaObject::Connection watch = QObject::connect(&display(), &TPictureDisplay::statusChanged, [&] {
        ++calls;
        readyWhileRunning = readyWhileRunning && window->Ready();
    });
    const struct {
        const char* what;
        std::function<void()> run;
    } commands[] = {
        {"zoom mode actual size (reloads at full scale)", [&] { window->findChild<QAction*>("MenuItem_Zoom_1")->trigger(); }},
        {"zoom button", [&] { window->findChild<QAbstractButton*>("SpeedButton_Zoom")->click(); }},
        {"picture menu zoom out", [&] { window->findChild<QAction*>("PopupMenu_Image_ZoomOut")->trigger(); }},
        {"picture menu zoom in", [&] { window->findChild<QAction*>("PopupMenu_Image_ZoomIn")->trigger(); }},
        {"keypad minus", [&] { b->Keys().DispatchKey(74); }},
        {"keypad plus", [&] { b->Keys().DispatchKey(78); }},
        {"percentage", [&] { window->findChild<QAction*>("MenuItem_Zoom_P50")->trigger(); }},
        {"fit window key", [&] { b->Keys().DispatchKey(53); }},
    };
    for (const auto& c : commands) {
        // Both counters are reset, so each command is judged on its own status changes only.
        calls = 0;
        readyWhileRunning = true;
        c.run();
        // Ready and still loading at once, right after the command, would mean ready was given
        // back before the decode finished.
        EXPECT_FALSE(window->Ready() && display().Loading()) << c.what << ": ready before its decode came";
        waitShown();
        // Without at least one status change, the ready check below would be true by default and
        // prove nothing.
        EXPECT_GT(calls, 0) << c.what;
        EXPECT_FALSE(readyWhileRunning) << c.what;
        EXPECT_TRUE(window->Ready()) << c.what;
    }
    // The lambda captures these locals by reference. Disconnecting keeps later status changes,
    // such as those during teardown, from reaching them.
    QObject::disconnect(watch);
}

// Fit window follows every change of the picture or of the view area.
TEST_F(Browsing, FitWindowIsAppliedAgainAfterTurnsResizesAndSplitterMoves)
{
    writeBigJpeg(folder + "z_big.jpg");
    showOnFolder();
    b->LastPicture();
    waitShown();
    ASSERT_TRUE(display().Loaded());
    const auto fitted = [&] {
        // Fit is computed from the decoded bitmap's size, not from the file's, because the picture
        // may have been decoded reduced.
        const QSize bitmap(display().Shown().BitmapWidth, display().Shown().BitmapHeight);
        const QSize shown = b->SingleView()->displayedSize();
        const QSize want = kx::browse::FitWindowSize(bitmap, display().ViewArea());
        // A 1-pixel tolerance allows for rounding in the scaled size.
        return std::abs(shown.width() - want.width()) <= 1 && std::abs(shown.height() - want.height()) <= 1;
    };
    ASSERT_TRUE(QTest::qWaitFor(fitted, 5000));
    const struct {
        const char* what;
        std::function<void()> run;
    } changes[] = {
        {"turn clockwise", [&] { window->findChild<QAction*>("PopupMenu_Image_RotateCW")->trigger(); }},
        {"larger window", [&] { window->resize(1000, 760); }},
        {"turn counter-clockwise", [&] { window->findChild<QAction*>("PopupMenu_Image_RotateCCW")->trigger(); }},
        {"smaller window", [&] { window->resize(700, 520); }},
        {"left column wider", [&] { b->Panes().SplitMain()->setSizes({400, 300}); }},
        {"list pane taller", [&] { b->Panes().SplitRight()->setSizes({300, 150}); }},
    };
    for (const auto& c : changes) {
        c.run();
        // Each change must lead to a new fit; the two checks after it also keep the picture inside
        // the view area.
        EXPECT_TRUE(QTest::qWaitFor(fitted, 5000)) << c.what;
        EXPECT_LE(b->SingleView()->displayedSize().width(), display().ViewArea().width()) << c.what;
        EXPECT_LE(b->SingleView()->displayedSize().height(), display().ViewArea().height()) << c.what;
    }
}

TEST_F(Browsing, FolderChangeDuringAClickedPictureLoadIsServedAfterIt)
{
    // The change arrived while the clicked picture was loading, so it was kept pending.
    writeJpeg(folder + "d.jpg");
    // Setting the flag by hand puts the list in the state it would be in had a change come during
    // a load.
    Objects().FileListDisplay->RefreshPending = true;
    // ClearAndSelect on row 1 selects it as a click would. The load of b.jpg has already started
    // by the next line.
    b->ShellList()->selectionModel()->setCurrentIndex(b->ShellList()->model()->index(1, 0), QItemSelectionModel::ClearAndSelect);
    ASSERT_EQ(display().FileName(), folder + "b.jpg");
    // The pending refresh is served only after the picture is shown, so the test waits for the
    // display first and then for the listing.
    waitShown();
    waitListed();
    EXPECT_FALSE(Objects().FileListDisplay->RefreshPending);
    EXPECT_EQ(b->ShellList()->Count(), 4);
    // After the refresh lists d.jpg, the selection is still on b.jpg, found by its name.
    EXPECT_EQ(b->ShellList()->Name(b->ShellList()->SelectedIndex()), "b.jpg");
}

TEST_F(Browsing, FolderChangeDuringANameEditIsServedWhenTheEditEnds)
{
    showOnFolder();
    b->NextPicture();
    // The name edit starts on the entry the step selected.
    b->RenameSelected(false);
    ASSERT_TRUE(window->EditingLabel());
    writeJpeg(folder + "d.jpg");
    // The folder watcher noticing d.jpg during the edit only marks a refresh pending; the list
    // keeps its three entries.
    ASSERT_TRUE(QTest::qWaitFor([] { return Objects().FileListDisplay->RefreshPending; }, 5000));
    EXPECT_EQ(b->ShellList()->Count(), 3);
    // During the edit the inline editor has the keyboard focus, so the Escape below goes to it.
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(editor);
    QTest::keyClick(editor, Qt::Key_Escape);
    // Cancelling the edit ends it. The pending refresh is then served, bringing in d.jpg and
    // clearing the flag.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->EditingLabel(); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return b->ShellList()->Count() == 4; }, 5000));
    EXPECT_FALSE(Objects().FileListDisplay->RefreshPending);
}

TEST_F(Browsing, MainKeyboardPlusAndMinusZoomLikeTheKeypad)
{
    // The main keyboard's Plus, Equal and Minus keys must give the same scan codes as the keypad's
    // Plus and Minus, so both reach the same zoom commands.
    EXPECT_EQ(kx::browse::ScanCodeOf(Qt::Key_Plus, false), kx::browse::ScanCodeOf(Qt::Key_Plus, true));
    EXPECT_EQ(kx::browse::ScanCodeOf(Qt::Key_Equal, false), kx::browse::ScanCodeOf(Qt::Key_Plus, true));
    EXPECT_EQ(kx::browse::ScanCodeOf(Qt::Key_Minus, false), kx::browse::ScanCodeOf(Qt::Key_Minus, true));
    writeBigJpeg(folder + "z_big.jpg");
    showOnFolder();
    b->LastPicture();
    waitShown();
    // The true percentage: the view's zoom of a bitmap decoded at 1/scale.
    const auto percent = [&] { return b->SingleView()->zoom() / display().Shown().Scale; };
    const double fit = percent();
    // The keys are sent to the name list, which has the focus while browsing.
    QTest::keyClick(b->ShellList(), Qt::Key_Plus);
    waitShown();
    const double in = percent();
    EXPECT_GT(in, fit);
    QTest::keyClick(b->ShellList(), Qt::Key_Minus);
    waitShown();
    EXPECT_LT(percent(), in);
}

TEST_F(Browsing, F2RenamesTheSelectedFileInPlace)
{
    showOnFolder();
    b->NextPicture();
    waitShown();
    // F2 on the list starts an in-place edit of the selected name, which is a.jpg.
    QTest::keyClick(b->ShellList(), Qt::Key_F2);
    EXPECT_TRUE(b->ShellList()->Editing());
    EXPECT_TRUE(window->EditingLabel());
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(editor);
    editor->setText("renamed.jpg");
    QTest::keyClick(editor, Qt::Key_Return);
    // The rename happens on disk after Return, so the test waits for the new file to appear.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(folder + "renamed.jpg"); }, 5000));
    EXPECT_FALSE(QFile::exists(folder + "a.jpg"));
}

// Runs `inspect` on the next modal window that opens (while its exec() runs), then closes it.
template <typename Window>
void whenModal(const std::function<void(Window*)>& inspect, bool* seen)
{
    // The timer is made on the heap because it must outlive this call. It polls every 10 ms, which
    // works because a modal exec() runs its own event loop that still serves timers.
    auto* poll = new QTimer;
    // With the timer as the connection's context, the connection ends when the timer is deleted.
    QObject::connect(poll, &QTimer::timeout, poll, [poll, inspect, seen] {
        auto* w = qobject_cast<Window*>(QApplication::activeModalWidget());
        if (!w)
            return;
        // The timer is stopped before inspect runs, so a wait inside inspect cannot fire this slot
        // a second time.
        poll->stop();
        poll->deleteLater();
        *seen = true;
        inspect(w);
        // The window is rejected only if inspect left it open. Closing it ends its exec() and lets
        // the command that opened it return.
        if (w->isVisible())
            w->reject();
    });
    poll->start(10);
}

TEST_F(Browsing, HelpPagesBesideTheProgramOpenWithTheDesktop)
{
    QTemporaryDir exe;
    // Program() settings are shared across tests, so the folder is cleared again at the end of the
    // test.
    kx::settings::Program().ExeFolder = exe.path() + "/";
    ASSERT_TRUE(QDir(exe.path()).mkdir("help"));
    QFile page(exe.path() + "/help/index.html");
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    // The recorder takes in file URLs handed to the desktop, instead of letting them open.
    kx::browse::test::UrlRecorder opened("file");
    // DispatchKey returns true when the key was handled.
    EXPECT_TRUE(b->Keys().DispatchKey(kx::browse::ScanCodeOf(Qt::Key_F1, false)));
    EXPECT_EQ(opened.urls, QList<QUrl>{QUrl::fromLocalFile(exe.path() + "/help/index.html")});
    EXPECT_TRUE(warnings.isEmpty());
    // This is cleared only when the test reaches its end; a failed ASSERT earlier would skip it.
    kx::settings::Program().ExeFolder.clear();
}

TEST_F(Browsing, MissingHelpShowsTheHelpWindowInsideTheBusyBracket)
{
    QTemporaryDir exe;
    // No help folder is created, so no help page can be found.
    kx::settings::Program().ExeFolder = exe.path() + "/";
    bool seen = false;
    bool busyMeanwhile = false;
    QString caption, text;
    whenModal<TFrmKaleidopixHelp>(
        [&](TFrmKaleidopixHelp* help) {
            // This runs inside the modal window's exec(), so the window must still be busy at this
            // point; after the help closes it must not be.
            busyMeanwhile = window->Busy();
            caption = help->windowTitle();
            text = help->Memo_Info->toPlainText();
            help->Button_OK->click();
        },
        &seen);
    b->ShowHelp();
    ASSERT_TRUE(seen);
    EXPECT_TRUE(busyMeanwhile);
    EXPECT_FALSE(window->Busy());
    EXPECT_EQ(caption, QString::fromUtf8("Zoma数码照片浏览器帮助"));
    EXPECT_TRUE(text.startsWith(QString::fromUtf8("未找到帮助文件，请到主页重新下载，地址为：\n\n"))) << qPrintable(text);
    // The text after the first blank line must be the program's home page exactly.
    EXPECT_EQ(text.mid(text.indexOf("\n\n") + 2), kx::browse::ProgramHomePage());
    kx::settings::Program().ExeFolder.clear();
}

// With no program of the desktop to open web pages, F1 still shows the installed help: in the
// program's own window, links inside the pages followed there.
TEST_F(Browsing, F1WithoutAWebBrowserShowsTheInstalledHelpInTheHelpWindow)
{
    QTemporaryDir exe;
    kx::settings::Program().ExeFolder = exe.path() + "/";
    ASSERT_TRUE(QDir(exe.path()).mkdir("help"));
    QFile page(exe.path() + "/help/index.html");
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    // The second paragraph is pushed 4000 px down, so following the #keys link has to scroll the
    // help view.
    page.write(QString::fromUtf8("<html><body><h1>浏览照片</h1><p><a href=\"#keys\">快捷键</a></p>"
                                 "<p style=\"margin-top:4000px\" id=\"keys\"><a name=\"keys\"></a>按F1打开帮助</p>"
                                 "</body></html>")
                   .toUtf8());
    page.close();
    // A precondition of the test: opening the page with the desktop must fail here, so that F1
    // takes the path through the program's own window.
    ASSERT_FALSE(QDesktopServices::openUrl(QUrl::fromLocalFile(page.fileName())))
        << "this test needs a desktop without a program for web pages";
    bool seen = false;
    QString text, memo;
    bool memoShown = true;
    int scrolled = -1;
    whenModal<TFrmKaleidopixHelp>(
        [&](TFrmKaleidopixHelp* help) {
            ASSERT_NE(help->Browser_Help, nullptr);
            text = help->Browser_Help->toPlainText();
            memoShown = help->Memo_Info->isVisible();
            const int before = help->Browser_Help->verticalScrollBar()->value();
            // A fragment-only source moves within the current page to the anchor named keys.
            help->Browser_Help->setSource(QUrl("#keys"));
            scrolled = help->Browser_Help->verticalScrollBar()->value() - before;
            help->Button_OK->click();
        },
        &seen);
    EXPECT_TRUE(b->Keys().DispatchKey(kx::browse::ScanCodeOf(Qt::Key_F1, false)));
    ASSERT_TRUE(seen);
    EXPECT_TRUE(warnings.isEmpty()) << qPrintable(warnings.join('|'));
    EXPECT_TRUE(text.contains(QString::fromUtf8("浏览照片"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QString::fromUtf8("按F1打开帮助")));
    EXPECT_FALSE(memoShown);
    // A positive change of the scroll value shows the view moved down to the anchor.
    EXPECT_GT(scrolled, 0);  // the anchor was followed inside the window
    kx::settings::Program().ExeFolder.clear();
}

// The home page comes from the build; the window never offers one it was not given.
TEST(HelpWindow, OffersTheHomePageOnlyWhenOneIsGiven)
{
    const struct {
        QString homePage;
        bool offered;
    } cases[] = {{QString(), false}, {"   ", false}, {"https://zoma.example.org/kaleidopix/", true}};
    for (const auto& c : cases) {
        kx::browse::TFrmKaleidopixHelp help(c.homePage);
        help.show();
        EXPECT_EQ(help.windowTitle(), QString::fromUtf8("Zoma数码照片浏览器帮助"));
        EXPECT_EQ(help.Memo_Info->toPlainText(),
                  QString::fromUtf8("未找到帮助文件，请到主页重新下载，地址为：\n\n") + c.homePage.trimmed());
        EXPECT_TRUE(help.Memo_Info->isReadOnly());
        EXPECT_EQ(help.Button_OK->text(), QString::fromUtf8("确　定"));
        EXPECT_EQ(help.Button_VisitHomePage->text(), QString::fromUtf8("访问主页"));
        EXPECT_EQ(help.Button_VisitHomePage->isVisible(), c.offered) << qPrintable(c.homePage);
        EXPECT_EQ(help.Label_HomePage->isVisible(), c.offered) << qPrintable(c.homePage);
        if (c.offered) {
            EXPECT_TRUE(help.Label_HomePage->text().contains(c.homePage));
            // The recorder takes in https URLs, so clicking the button records the page instead of
            // opening it.
            kx::browse::test::UrlRecorder opened("https");
            help.Button_VisitHomePage->click();
            EXPECT_EQ(opened.urls, QList<QUrl>{QUrl(c.homePage)});
        }
        help.Button_OK->click();
        // OK closes the window in every case.
        EXPECT_FALSE(help.isVisible());
    }
}

TEST_F(Browsing, CtrlOOpensThePictureDialogAndShowsTheChosenPicture)
{
    QTemporaryDir other;
    writeJpeg(other.path() + "/picked.jpg");
    showOnFolder();
    // The window has to be active for Ctrl+O to reach its shortcut.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    auto* item = window->findChild<QAction*>("MenuItem_File_OpenPicture");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->text(), QString::fromUtf8("打开图片 ..."));
    EXPECT_EQ(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    bool seen = false;
    whenModal<QFileDialog>(
        [&](QFileDialog* dialog) {
            // Typed as a user types it: selectFile leaves the name box alone while it has the
            // keyboard focus, which the dialog may or may not have given it yet.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_TRUE(name);
            name->setText(other.path() + "/picked.jpg");
            // accept is invoked by name, as the dialog's slot, so the dialog goes through its
            // usual accept path.
            QMetaObject::invokeMethod(dialog, "accept");

        },
        &seen);
    QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(seen);
    // Once the dialog has closed, the window must no longer be busy.
    EXPECT_FALSE(window->Busy());
    EXPECT_TRUE(QTest::qWaitFor([&] { return display().FileName() == other.path() + "/picked.jpg"; }, 5000))
        << qPrintable(display().FileName());
    // Opening a picture elsewhere moves the browser to that picture's folder, kept with a trailing
    // slash.
    EXPECT_EQ(window->CurrentFolder(), other.path() + "/");
}

// The load meter tells of a decode under way: after the picture is decoded again for a zoom or
// a turn it goes back to empty, as after stepping to a picture.
TEST_F(Browsing, TheLoadMeterEmptiesAfterAZoomOrATurnDecodesAgain)
{
    const struct {
        const char* command;
    } cases[] = {{"PopupMenu_Image_ZoomIn"}, {"PopupMenu_Image_RotateCW"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // The temporary folder is new on each pass and is removed at the end of that pass.
        QTemporaryDir big;
        // 3200×2400 in a 700×500 window is decoded reduced, so zooming in or turning has to decode
        // again.
        kx::imaging::Bitmap bm = kx::imaging::makeBitmap(3200, 2400);
        bm.fill(Qt::darkBlue);
        ASSERT_EQ(kx::imaging::encodeFile(big.path() + "/large.jpg", bm), kx::imaging::ImageError::None);
        window->resize(700, 500);
        showOnFolder();
        b->GoToFolder(big.path());
        KX_WAIT_EQ(b->ShellList()->Count(), 1, 5000);
        b->SelectEntry(0);
        KX_WAIT_TRUE(display().Loaded(), 5000);
        QProgressBar* meter = b->LoadIndicator();
        EXPECT_EQ(meter->value(), 0);
        // The spy starts after the first load, so it sees only the meter changes caused by the
        // command.
        QSignalSpy moved(&display(), &TPictureDisplay::meterChanged);
        window->findChild<QAction*>(c.command)->trigger();
        waitShown();
        bool filled = false;
        // A value above 0 in any signal shows that the command decoded again; the last check then
        // wants the meter back at 0.
        for (const QList<QVariant>& args : moved)
            filled = filled || args.at(0).toInt() > 0;
        EXPECT_TRUE(filled) << "the command decoded nothing again";
        EXPECT_EQ(meter->value(), 0);
    }
}

// In the smallest window the status fields stand side by side, each inside the bar, however
// long the texts they hold.
TEST_F(Browsing, StatusFieldsDoNotOverlapInTheSmallestWindow)
{
    // The name is longer than the bar can show, to test that the file-name field does not push
    // into the others.
    const QString name = QStringLiteral("一张名字很长很长的照片_IMG_20240101_120000_holiday_at_the_seaside_with_family.jpg");
    writeJpeg(folder + name);
    window->resize(640, 480);
    showOnFolder();
    KX_WAIT_EQ(b->ShellList()->Count(), 4, 5000);
    b->SelectEntry(b->ShellList()->IndexOfName(name));
    KX_WAIT_TRUE(display().Loaded() && display().FileName() == folder + name, 5000);
    // The size checks need the small window to have taken effect.
    KX_WAIT_TRUE(window->width() <= 700, 5000);
    QStatusBar* bar = window->statusBar();
    // Running the layout now makes the fields' positions current before they are read.
    if (bar->layout())
        bar->layout()->activate();
    QList<QWidget*> fields;
    for (const char* f : {"Info_ImageResolution", "Info_ZoomPercent", "Info_ImageFileSize", "Info_ImageFileIndex",
                          "Info_SelectCount", "Info_ImageFileName"})
        fields << b->StatusField(f);
    fields << b->LoadIndicator();
    EXPECT_FALSE(b->StatusField("Info_ImageFileName")->text().isEmpty());
    // Each field must be visible and inside the bar, and each pair is checked once for overlap,
    // the pair taken with i below j.
    for (int i = 0; i < fields.size(); ++i) {
        QWidget* f = fields[i];
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(f->isVisible()) << qPrintable(f->objectName());
        EXPECT_TRUE(bar->rect().contains(f->geometry())) << qPrintable(f->objectName());
        for (int j = i + 1; j < fields.size(); ++j)
            EXPECT_FALSE(f->geometry().intersects(fields[j]->geometry()))
                << qPrintable(f->objectName()) << " over " << qPrintable(fields[j]->objectName());
    }
}

// The picture chosen with Ctrl+O after typing part of its name: the completion list goes with
// the dialog, and the keys work on the browser at once.
TEST_F(Browsing, AfterCtrlOTheKeysWorkAtOnceAndNoCompletionListStays)
{
    QTemporaryDir other;
    // Two names start with "pic", so typing "pic" gives the completer more than one match.
    for (const char* name : {"picked.jpg", "pickle.jpg", "zebra.jpg"})
        writeJpeg(other.path() + "/" + name);
    showOnFolder();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // The user had clicked the picture last.
    b->SingleView()->setFocus();
    // A QPointer turns null if the popup is destroyed, so the checks below do not read a deleted
    // widget.
    QPointer<QWidget> completion;
    bool seen = false;
    whenModal<QFileDialog>(
        [&](QFileDialog* dialog) {
            dialog->setDirectory(other.path());
            // The folder is read before the typing, as when a user types.
            auto* files = dialog->findChild<QFileSystemModel*>();
            ASSERT_NE(files, nullptr);
            // The file model reads the folder in the background; the completer has no names to
            // offer until all three are listed.
            KX_WAIT_TRUE(files->rowCount(files->index(other.path())) == 3, 5000);
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(name, nullptr);
            name->setFocus();
            QTest::keyClicks(name, "pic");
            ASSERT_NE(name->completer(), nullptr);
            // The popup belongs to the name box's completer and is kept here so it can be checked
            // after the dialog closes.
            completion = name->completer()->popup();
            KX_WAIT_TRUE(completion && completion->isVisible(), 5000);
            // The name finished while the list is still up, then 打开.
            name->setText("picked.jpg");
            QMetaObject::invokeMethod(dialog, "accept");
        },
        &seen);
    QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(seen);
    // The completion list must be gone both when the dialog returns and after the new folder has
    // been listed.
    EXPECT_TRUE(!completion || !completion->isVisible());
    KX_WAIT_TRUE(display().FileName() == other.path() + "/picked.jpg", 5000);
    KX_WAIT_TRUE(!b->ShellList()->Listing(), 5000);
    EXPECT_TRUE(!completion || !completion->isVisible());
    // The main window must be active again, with the keyboard on the list or the grid, without a
    // click.
    EXPECT_EQ(QApplication::activeWindow(), window.get());
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus == b->ShellList() || focus == b->Thumbnails()) << (focus ? qPrintable(focus->objectName()) : "none");
    // Down goes to the next picture without a click first.
    QTest::keyClick(focus ? focus : window.get(), Qt::Key_Down);
    // picked.jpg is followed by pickle.jpg in the listed order, so Down must step to it.
    KX_WAIT_TRUE(display().FileName() == other.path() + "/pickle.jpg", 5000);
}

TEST_F(Browsing, WideScreensGetTheSmallerExifFont)
{
    const int before = b->ExifList()->font().pointSize();
    // At a width of 1024 the EXIF font is left as it was.
    b->Panes().ApplyScreenWidth(1024);
    EXPECT_EQ(b->ExifList()->font().pointSize(), before);
    b->Panes().ApplyScreenWidth(1280);
    // At 1280 the EXIF font becomes 8 points, and the load meter's margins become 4 on every side.
    EXPECT_EQ(b->ExifList()->font().pointSize(), 8);
    EXPECT_EQ(b->LoadIndicator()->contentsMargins(), QMargins(4, 4, 4, 4));
}

} // namespace
