// The rename and copy/move windows and their shared file list, used as a user would (offscreen).
#include "support/ModalResponder.h"
#include "support/WaitFor.h"
#include "support/WindowRun.h"
#include "PictureFixtures.h"

#include "settings/VxRegistryControl.h"
#include "common/batch/BatchFileList.h"
#include "common/batch/OverwritePolicy.h"
#include "common/ui/BatchFileListPanel.h"
#include "common/ui/BatchToolServices.h"
#include "common/ui/ConfimOverwriteDlg.h"
#include "common/ui/KLX_DataModule.h"
#include "exif/ExifInfo.h"
#include "filetools/RenameFiles.h"
#include "filetools/RenameJournal.h"
#include "filetools/ui/FrmKaleidopixCopyFile.h"
#include "filetools/ui/FrmKaleidopixRenameFile.h"
#include "filetools/ui/FrmKaleidopixRenameFile_Counter.h"
#include "platform/MemoryRegistryBackend.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace kx::filetools;
using kx::common::OverwriteAnswer;

namespace {

// Message boxes are recorded and closed (No, or their only button); the overwrite question gets
// the next scripted answer (No when none is left).
struct ModalAnswerer : kx::test::ModalResponder {
    explicit ModalAnswerer(std::vector<OverwriteAnswer> answers = {})
    {
        boxDefault = QMessageBox::No;
        rejectOthers = false;
        overwrite.assign(answers.begin(), answers.end());
    }
};

// Box texts in the order they were shown, for comparing whole message sequences.
QStringList texts(const std::vector<kx::test::ShownBox>& boxes)
{
    QStringList out;
    for (const kx::test::ShownBox& b : boxes)
        out << b.text;
    return out;
}

// Shared by every window test. Settings go to an in-memory registry backend, and services bundles
// the store, the EXIF engine, the data module, the basket and the program folder for the windows.
class WindowTest : public ::testing::Test {
protected:
    // services takes store, engine, dataModule and basket, which are declared before it and so are
    // already built when it is initialized.
    WindowTest()
        : store(std::make_unique<kx::platform::MemoryRegistryBackend>()),
          services{store, engine, dataModule, nullptr, &basket, QStringLiteral("/opt/kaleidopix/")}
    {
    }
    QTemporaryDir tmp, journalDir;
    kx::settings::TVxRegistryControl store;
    kx::exif::CExifInfo engine;
    kx::common::TKLX_DataModule dataModule;
    kx::common::TBasketFiles basket;
    kx::common::TBatchToolServices services;

    QString dir() const { return tmp.path() + QLatin1Char('/'); }
    // Looks up a child by object name, and gives null when the window has none.
    template <class T> static T* child(QWidget* w, const char* name) { return w->findChild<T*>(QLatin1String(name)); }
    // The window takes the keyboard as a clicked-on window does, so keys go where the focus is.
    static void activate(QWidget& w)
    {
        w.show();
        w.activateWindow();
        // A failed ASSERT inside this helper ends only the helper, not the calling test.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    // A key pressed on the keyboard: it goes to the active window's focus.
    static void press(QWidget& w, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The key goes to the window handle, not to a widget, so it reaches whichever widget
        // really has focus, as a typed key would.
        QTest::keyClick(w.windowHandle(), key, modifiers);
    }
    static void click(QWidget* w, const char* name)
    {
        QPushButton* b = child<QPushButton>(w, name);
        ASSERT_NE(b, nullptr) << name;
        // click() emits clicked at once, so the button's handler has already run when this
        // returns.
        b->click();
    }
};

class RenameWindowTest : public WindowTest {
protected:
    // The journal goes to a temporary folder, so the undo tests start with no runs.
    RenameWindowTest() : window(services)
    {
        window.SetJournalFolder(journalDir.path());
        window.show();
    }
    TFrmKaleidopixRenameFile window;

    QPushButton* start() { return child<QPushButton>(&window, "Button_StartOperate"); }
    void setPattern(const QString& p) { child<QComboBox>(&window, "ComboBox_NewFileName")->setEditText(p); }
    // The answerer lives only for this click, so it records just the boxes the preview showed.
    std::vector<kx::test::ShownBox> previewMessages()
    {
        ModalAnswerer answers;
        click(&window, "Button_PreViewNewName");
        return answers.boxes;
    }
};

} // namespace

TEST_F(RenameWindowTest, StartChecksComeBeforeAnyPreview)
{
    // Start stays off until a preview succeeds. The empty-list check is reported before any
    // pattern check.
    EXPECT_FALSE(start()->isEnabled());
    setPattern("<N>_s");
    auto boxes = previewMessages();
    ASSERT_EQ(boxes.size(), 1u);
    // The start checks use the hint caption.
    EXPECT_EQ(boxes[0].caption, QStringLiteral("提 示"));
    EXPECT_EQ(boxes[0].text, kx::common::kMsgListEmpty);

    kx::test::WritePicture(dir() + "IMG_0001.JPG");
    window.List().AddRow(dir() + "IMG_0001.JPG", false);
    // Once the list has a row, a blank pattern is refused with its own message.
    setPattern("   ");
    boxes = previewMessages();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kMsgNoPattern);
    EXPECT_FALSE(start()->isEnabled());
}

TEST_F(RenameWindowTest, CleanPreviewEnablesStartAndEveryChangeDisablesIt)
{
    kx::test::WritePicture(dir() + "IMG_0001.JPG", kx::test::Dated("2004:05:06 07:08:09"));
    kx::test::WritePicture(dir() + "IMG_0002.JPG", kx::test::Dated("2004:05:06 07:08:10"));
    window.List().AddRows({dir() + "IMG_0001.JPG", dir() + "IMG_0002.JPG"}, false);
    // Each change comes after a clean preview and must turn Start off again. The pattern differs
    // every round, so each preview really has something new to check.
    const std::function<void()> changes[] = {
        [&] { setPattern("<N>_t"); },
        [&] { child<QComboBox>(&window, "ComboBox_ExtProcess")->setCurrentIndex(2); },
        [&] { child<QCheckBox>(&window, "CheckBox_ResetCounterByDate")->toggle(); },
        [&] { child<QSpinBox>(&window, "SpinEdit_CounterBeginValueAfterReset")->setValue(7); },
        [&] { window.List().SwapRows(0, 1); },
        [&] { window.List().AddRow(dir() + "IMG_0001.JPG", true); /* refused: no change */ window.List().RemoveRow(1); },
    };
    int i = 0;
    for (const auto& change : changes) {
        setPattern(QStringLiteral("<N>_%1").arg(i++));
        EXPECT_TRUE(previewMessages().empty());
        // i has already been incremented here, so failures report the rounds as 1 to 6.
        EXPECT_TRUE(start()->isEnabled()) << i;
        change();
        EXPECT_FALSE(start()->isEnabled()) << i;
    }
}

TEST_F(RenameWindowTest, MakerAndModelTextsNeverLeadOutOfTheFolder)
{
    kx::test::WritePicture(dir() + "a.jpg", {"", "../../ESC", "sub/dir"});
    window.List().AddRow(dir() + "a.jpg", false);
    setPattern("<F>-<E>");
    EXPECT_TRUE(previewMessages().empty());
    // ToolText(row, 0) holds the new name the preview gave that row.
    EXPECT_EQ(window.List().ToolText(0, 0), QStringLiteral(".._.._ESC-sub_dir.jpg"));
    ASSERT_TRUE(start()->isEnabled());
    ModalAnswerer answers;
    click(&window, "Button_StartOperate");
    // The run continues after the click, so the check polls for up to 5 seconds until the new name
    // appears.
    KX_WAIT_TRUE(QFileInfo::exists(dir() + ".._.._ESC-sub_dir.jpg"), 5000);
    // The new name starts with a dot, which Qt treats as hidden on Unix, so Hidden is needed to
    // list it. It is the only file there.
    EXPECT_EQ(QDir(dir()).entryList(QDir::Files | QDir::Hidden), QStringList{".._.._ESC-sub_dir.jpg"});
}

TEST_F(RenameWindowTest, ProblemsShowTheirMessagesInOrderAndKeepStartDisabled)
{
    kx::test::WritePicture(dir() + "undated.jpg");
    kx::test::WritePicture(dir() + "a.jpg", kx::test::Dated("2004:05:06 07:08:09"));
    kx::test::WritePicture(dir() + "20040506_07.jpg");
    kx::test::WritePicture(dir() + "b.jpg", kx::test::Dated("2004:05:06 08:00:00"));
    kx::test::WritePicture(dir() + "c.jpg", kx::test::Dated("2004:05:06 08:30:00"));
    // 20040506_07.jpg is written but not listed, so only the check against existing names finds
    // it.
    window.List().AddRows({dir() + "undated.jpg", dir() + "a.jpg", dir() + "b.jpg", dir() + "c.jpg"}, false);
    setPattern("<Y:4><M><D>_<H>");
    const auto boxes = previewMessages();
    EXPECT_EQ(texts(boxes), (QStringList{kMsgNoShotTime, kMsgNameExists, kMsgNameDuplicate}));
    for (const kx::test::ShownBox& b : boxes)
        EXPECT_EQ(b.caption, QStringLiteral("错误"));
    EXPECT_FALSE(start()->isEnabled());
    // b.jpg gets its new name, while c.jpg's duplicate name is left empty.
    EXPECT_EQ(window.List().ToolText(2, 0), "20040506_08.jpg");
    EXPECT_EQ(window.List().ToolText(3, 0), "");

    // A forbidden character gives the pattern message alone.
    setPattern("a/b");
    EXPECT_EQ(texts(previewMessages()), QStringList{kPatternMessage});
}

TEST_F(RenameWindowTest, StartRenamesRemembersThePatternAndUndoPutsNamesBack)
{
    kx::test::WritePicture(dir() + "p1.JPG", kx::test::Dated("2004:05:06 10:00:00"));
    kx::test::WritePicture(dir() + "p2.JPG", kx::test::Dated("2004:05:07 10:00:00"));
    kx::test::WriteText(kx::filetools::InfoFilePath(dir(), "p1.JPG"), "info");
    window.List().AddRows({dir() + "p1.JPG", dir() + "p2.JPG"}, false);
    setPattern("<Y:4><M><D>_<C1+1:2>");
    ASSERT_TRUE(previewMessages().empty());
    {
        ModalAnswerer answers;
        click(&window, "Button_StartOperate");
        kx::test::WaitForRunEnd(window);
        EXPECT_TRUE(answers.boxes.empty());
    }
    EXPECT_TRUE(window.List().IsEmpty());  // renamed rows leave the list
    EXPECT_TRUE(QFileInfo::exists(dir() + "20040506_01.JPG"));
    EXPECT_TRUE(QFileInfo::exists(dir() + "20040507_02.JPG"));
    EXPECT_EQ(kx::test::ReadText(kx::filetools::InfoFilePath(dir(), "20040506_01.JPG")), QByteArray("info"));
    // After a run the pattern is remembered under RenameFile/NewName01.
    EXPECT_EQ(store.ReadString("RenameFile", "NewName01", ""), "<Y:4><M><D>_<C1+1:2>");

    ModalAnswerer undo;
    // Undo shows one summary box and puts back both pictures and p1's info file.
    click(&window, "Button_UndoLastRename");
    ASSERT_EQ(undo.boxes.size(), 1u);
    EXPECT_TRUE(QFileInfo::exists(dir() + "p1.JPG"));
    EXPECT_TRUE(QFileInfo::exists(dir() + "p2.JPG"));
    EXPECT_EQ(kx::test::ReadText(kx::filetools::InfoFilePath(dir(), "p1.JPG")), QByteArray("info"));
}

TEST_F(RenameWindowTest, AFileAddedUnderANameARunReusedShowsItsOwnFacts)
{
    // B.jpg steps aside to zz.jpg, then A.jpg takes the name B.jpg: the file now called B.jpg is A's.
    kx::test::WritePicture(dir() + "A.jpg", {"2001:01:01 10:00:00", "B", "ModelA"});
    kx::test::WritePicture(dir() + "B.jpg", {"2002:02:02 10:00:00", "zz", "ModelB"});
    // B.jpg is row 0, so it moves away before A.jpg takes its name.
    window.List().AddRows({dir() + "B.jpg", dir() + "A.jpg"}, false);
    window.Panel()->SelectRow(0);
    // The info panel fills in later, hence the wait of up to 5 seconds for B.jpg's maker.
    KX_WAIT_EQ(child<QLabel>(&window, "Panel_Maker")->text(), QStringLiteral("zz"), 5000);
    setPattern("<F>");
    ASSERT_TRUE(previewMessages().empty());
    EXPECT_EQ(window.List().ToolText(0, 0), "zz.jpg");
    EXPECT_EQ(window.List().ToolText(1, 0), "B.jpg");
    {
        ModalAnswerer answers;
        click(&window, "Button_StartOperate");
        kx::test::WaitForRunEnd(window);
        EXPECT_TRUE(answers.boxes.empty()) << texts(answers.boxes).join('|').toStdString();
    }
    ASSERT_TRUE(window.List().IsEmpty());
    ASSERT_TRUE(QFileInfo::exists(dir() + "zz.jpg"));

    // The file now called B.jpg holds A's picture. The panel and the preview must show A's date,
    // maker and model, not what was read earlier for the old B.jpg.
    window.Panel()->AddChosenFiles({dir() + "B.jpg"});
    ASSERT_EQ(window.List().Count(), 1);
    window.Panel()->SelectRow(0);
    KX_WAIT_EQ(child<QLabel>(&window, "Panel_ImageDate")->text(), QStringLiteral("2001/01/01 10:00:00"), 5000);
    KX_WAIT_EQ(child<QLabel>(&window, "Panel_Maker")->text(), QStringLiteral("B"), 5000);
    EXPECT_EQ(child<QLabel>(&window, "Panel_Model")->text(), QStringLiteral("ModelA"));
    setPattern("<F>_<E>_<Y:4>");
    EXPECT_TRUE(previewMessages().empty());
    EXPECT_EQ(window.List().ToolText(0, 0), "B_ModelA_2001.jpg");
}

TEST_F(RenameWindowTest, APictureReplacedUnderItsNameIsReadAgain)
{
    kx::test::WritePicture(dir() + "p.jpg", {"2001:01:01 10:00:00", "Old", "X"});
    window.List().AddRow(dir() + "p.jpg", false);
    setPattern("<F>");
    ASSERT_TRUE(previewMessages().empty());
    EXPECT_EQ(window.List().ToolText(0, 0), "Old.jpg");
    // Another program saves its own version of the picture while the window is open.
    kx::test::WritePicture(dir() + "p.tmp", {"2001:01:01 10:00:00", "Newer", "X"});
    ASSERT_TRUE(QFile::remove(dir() + "p.jpg"));
    ASSERT_TRUE(QFile::rename(dir() + "p.tmp", dir() + "p.jpg"));
    // The second preview must use the new maker, not the record from the first preview.
    EXPECT_TRUE(previewMessages().empty());
    EXPECT_EQ(window.List().ToolText(0, 0), "Newer.jpg");
}

TEST_F(RenameWindowTest, ANameTakenAfterThePreviewFailsWithTheSystemsReason)
{
    kx::test::WritePicture(dir() + "a.jpg");
    kx::test::WritePicture(dir() + "b.jpg");
    window.List().AddRows({dir() + "a.jpg", dir() + "b.jpg"}, false);
    setPattern("<N>_x");
    ASSERT_TRUE(previewMessages().empty());
    // This file is created after the clean preview, so only the run meets it.
    kx::test::WriteText(dir() + "b_x.jpg", "came later");
    ModalAnswerer answers;
    click(&window, "Button_StartOperate");
    kx::test::WaitForRunEnd(window);
    EXPECT_EQ(texts(answers.boxes), QStringList{kx::common::kSomeOperationsFailed});
    // a.jpg succeeded and left the list. Only b.jpg remains, with the failure status followed by
    // the system's reason in parentheses.
    ASSERT_EQ(window.List().Count(), 1);
    const QString status = window.List().Status(0);
    EXPECT_TRUE(status.startsWith(kRenameFailed + QStringLiteral(" ("))) << status.toStdString();
    EXPECT_TRUE(status.endsWith(QLatin1Char(')'))) << status.toStdString();
    EXPECT_EQ(kx::test::ReadText(dir() + "b_x.jpg"), QByteArray("came later"));
    EXPECT_TRUE(QFileInfo::exists(dir() + "b.jpg"));
}

TEST_F(RenameWindowTest, MoveAndSortKeepRowsWhole)
{
    ModalAnswerer none;
    // With no row selected, each move button shows its own message and changes nothing.
    click(&window, "Button_MoveUp");
    click(&window, "Button_MoveDown");
    EXPECT_EQ(texts(none.boxes), (QStringList{"请先选定需要上移的文件项!", "请先选定需要下移的文件项!"}));

    kx::test::WritePicture(dir() + "a.jpg", {"2004:05:07 10:00:00", "Nikon", "D70"});
    kx::test::WritePicture(dir() + "b.jpg", {"2004:05:06 10:00:00", "Canon", "10D"});
    kx::test::WritePicture(dir() + "c.jpg", {"2004:05:06 10:00:00", "Agfa", "X"});
    window.List().AddRows({dir() + "a.jpg", dir() + "b.jpg", dir() + "c.jpg"}, false);
    // Moving the selected row down takes the selection along with it.
    window.Panel()->SelectRow(0);
    click(&window, "Button_MoveDown");
    EXPECT_EQ(window.List().FileName(1), "a.jpg");
    EXPECT_EQ(window.Panel()->CurrentRow(), 1);
    // Date first, then maker; the selected file stays selected.
    window.SortRows(1, 3, 0);
    EXPECT_EQ(window.List().FullPaths(), (QStringList{dir() + "c.jpg", dir() + "b.jpg", dir() + "a.jpg"}));
    EXPECT_EQ(window.Panel()->CurrentRow(), 2);
    KX_WAIT_EQ(child<QLabel>(&window, "Panel_Maker")->text(), QStringLiteral("Nikon"), 5000);
    KX_WAIT_EQ(child<QLabel>(&window, "Panel_ImageDate")->text(), QStringLiteral("2004/05/07 10:00:00"), 5000);
}

TEST_F(RenameWindowTest, FieldMenuInsertReplacesTheSelection)
{
    auto* combo = child<QComboBox>(&window, "ComboBox_NewFileName");
    setPattern("IMG_xx_end");
    // This selects the two x's at positions 4 and 5. The field replaces them and the cursor lands
    // right after it: 4 + 5 = 9.
    combo->lineEdit()->setSelection(4, 2);
    window.InsertField("<Y:4>");
    EXPECT_EQ(combo->currentText(), "IMG_<Y:4>_end");
    EXPECT_EQ(combo->lineEdit()->cursorPosition(), 9);
}

TEST_F(RenameWindowTest, AFieldChosenWithTheMouseReplacesWhatTheKeysSelected)
{
    struct Case {
        const char* what;
        std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys;
        QString expected;
    };
    // Repeats one key, with the same modifiers, the given number of times.
    const auto keys = [](Qt::Key key, int times, Qt::KeyboardModifiers m = Qt::NoModifier) {
        return std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>>(size_t(times), {key, m});
    };
    const auto join = [](std::initializer_list<std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>>> parts) {
        std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> all;
        for (const auto& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    // In "IMG_xx_end", Home and then four Rights put the caret before xx, and two Shift+Rights
    // select it. End and then four Lefts stop after xx, and two Shift+Lefts select it backward.
    // Without Shift the field is only inserted at position 4.
    const Case cases[] = {
        {"selected forward", join({keys(Qt::Key_Home, 1), keys(Qt::Key_Right, 4), keys(Qt::Key_Right, 2, Qt::ShiftModifier)}),
         "IMG_<Y:4>_end"},
        {"selected backward", join({keys(Qt::Key_End, 1), keys(Qt::Key_Left, 4), keys(Qt::Key_Left, 2, Qt::ShiftModifier)}),
         "IMG_<Y:4>_end"},
        {"caret only", join({keys(Qt::Key_Home, 1), keys(Qt::Key_Right, 4)}), "IMG_<Y:4>xx_end"},
    };
    // Real key presses need the window to be active.
    activate(window);
    auto* combo = child<QComboBox>(&window, "ComboBox_NewFileName");
    auto* menu = window.findChild<QMenu*>("PopupMenu_Field");
    ASSERT_NE(menu, nullptr);
    QAction* year = nullptr;
    // The year action is found by its text; if several match, the last one wins.
    for (QAction* a : menu->actions())
        if (a->text().startsWith("<Y:4>"))
            year = a;
    ASSERT_NE(year, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setPattern("IMG_xx_end");
        // A mouse click puts the focus into the pattern's line edit.
        QTest::mouseClick(combo->lineEdit(), Qt::LeftButton);
        for (const auto& [key, modifiers] : c.keys)
            press(window, key, modifiers);
        // The Counter button opens the field menu. Clicking it and then the menu moves the focus
        // away, yet the text selected with the keys must still be replaced.
        QTest::mouseClick(child<QPushButton>(&window, "Button_Counter"), Qt::LeftButton);
        KX_WAIT_TRUE(menu->isVisible(), 5000);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(year).center());
        KX_WAIT_TRUE(!menu->isVisible(), 5000);
        EXPECT_EQ(combo->currentText(), c.expected);
        EXPECT_EQ(combo->lineEdit()->cursorPosition(), 9);
        // Typing goes on in the pattern, after the field.
        press(window, Qt::Key_Z);
        // z lands at position 9, right after the field, which shows the focus is back in the line
        // edit.
        EXPECT_EQ(combo->currentText(), QString(c.expected).insert(9, QLatin1Char('z')));
    }
}

TEST_F(WindowTest, ListPanelAddsFromBasketAndFolderWithoutDuplicates)
{
    kx::common::TBatchFileList list;
    // The list settings use the ResizeImage section.
    kx::common::TBatchListSettings settings(store, "ResizeImage", services.exeFolder);
    kx::common::TBatchFileListPanel panel(list, settings, services);
    panel.show();
    ModalAnswerer answers;
    // An empty basket shows an error and leaves the basket untaken.
    panel.AddFromBasket(false);
    EXPECT_EQ(texts(answers.boxes), QStringList{kx::common::kMsgBasketEmpty});
    EXPECT_EQ(answers.boxes[0].caption, QStringLiteral("错误"));
    EXPECT_FALSE(basket.taken);

    kx::test::WritePicture(dir() + "a.jpg");
    kx::test::WritePicture(dir() + "b.jpg");
    list.AddRow(dir() + "a.jpg", false);  // handed over by the main window
    // The same file under another name (a link) is a duplicate; one differing in case would not be.
    ASSERT_TRUE(QFile::link(dir() + "a.jpg", dir() + "same-a.jpg"));
    basket.files = QStringList{dir() + "same-a.jpg", dir() + "b.jpg"};
    // same-a.jpg is the already listed a.jpg under another name, so only b.jpg is added.
    panel.AddFromBasket(false);
    EXPECT_TRUE(basket.taken);
    EXPECT_EQ(list.FullPaths(), (QStringList{dir() + "a.jpg", dir() + "b.jpg"}));
    // b.jpg is already listed, so one row is added. The folder of the chosen files is remembered
    // under AddFilePath, with its trailing slash.
    panel.AddChosenFiles({dir() + "b.jpg", dir() + "c.jpg"});
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(store.ReadString("ResizeImage", "AddFilePath", ""), dir());
    // With true, the call ends with two rows instead of adding to the three.
    panel.AddFromBasket(true);
    EXPECT_EQ(list.Count(), 2);

    // Remove without a selection, then with one on the last row.
    panel.SelectRow(-1);
    panel.RemoveSelected();
    EXPECT_EQ(texts(answers.boxes).last(), kx::common::kMsgSelectRowToRemove);
    // Removing the last row moves the selection to row 0. That picture has no date, so the date
    // label is empty.
    panel.SelectRow(1);
    panel.RemoveSelected();
    EXPECT_EQ(panel.CurrentRow(), 0);
    EXPECT_EQ(panel.DatePanel()->text(), "");

    // Compact after a run in which every row succeeded: empty list, grey preview.
    list.SetStatus(0, "v");
    // Compacting drops the row marked "v". The check reads the centre pixel of the preview, 128 in
    // each channel.
    panel.CompactList();
    EXPECT_TRUE(list.IsEmpty());
    const QImage preview = panel.PreviewImage()->pixmap().toImage();
    EXPECT_EQ(preview.pixelColor(preview.width() / 2, preview.height() / 2), QColor(128, 128, 128));

    // Unchecking the preview box stores false and hides the preview area.
    auto* box = panel.findChild<QCheckBox*>("CheckBox_Preview");
    box->setChecked(false);
    EXPECT_FALSE(store.ReadBool("ResizeImage", "Preview", true));
    EXPECT_FALSE(panel.findChild<QWidget*>("Panel_Preview")->isVisible());
}

namespace {

class CopyWindowTest : public WindowTest {
protected:
    // The sources are plain text files named like pictures. Their contents are new-<name>, so a
    // copy can be told apart from the old destination files. withInfo adds an info file for each.
    void makeSource(const QStringList& names, bool withInfo)
    {
        for (const QString& n : names) {
            kx::test::WriteText(dir() + "src/" + n, "new-" + n.toUtf8());
            if (withInfo)
                kx::test::WriteText(kx::filetools::InfoFilePath(dir() + "src/", n), "info-" + n.toUtf8());
            files << dir() + "src/" + n;
        }
    }
    QStringList files;
};

} // namespace

TEST_F(CopyWindowTest, ModesHaveTheirCaptionsSectionsAndCheckBoxes)
{
    // Move and copy keep separate settings sections. Only MoveFile's opt-out is cleared here, so
    // copy's unset opt-out shows as checked.
    store.WriteBool("MoveFile", "NoExifFile", false);
    TFrmKaleidopixCopyFile copy(CopyMode::Copy, services);
    TFrmKaleidopixCopyFile move(CopyMode::Move, services);
    EXPECT_EQ(copy.windowTitle(), "复制文件");
    EXPECT_EQ(move.windowTitle(), "移动文件");
    EXPECT_EQ(child<QCheckBox>(&copy, "CheckBox_NoProcessExifFile")->text(), "不复制导出的Exif信息文件");
    EXPECT_EQ(child<QCheckBox>(&move, "CheckBox_NoProcessExifFile")->text(), "不移动导出的Exif信息文件");
    EXPECT_TRUE(child<QCheckBox>(&copy, "CheckBox_NoProcessExifFile")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(&move, "CheckBox_NoProcessExifFile")->isChecked());
    // Compact is available for copy but not for move.
    EXPECT_TRUE(child<QPushButton>(&copy, "Button_CompactFileList")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(&move, "Button_CompactFileList")->isEnabled());
    // Clicking the box stores its new state under CopyFile.
    child<QCheckBox>(&copy, "CheckBox_NoProcessExifFile")->click();
    EXPECT_FALSE(store.ReadBool("CopyFile", "NoExifFile", true));
}

TEST_F(CopyWindowTest, AMouseClickShowsTheClickedRowInThePreview)
{
    // A wide and a tall picture: the preview's shape tells which row it shows.
    QDir().mkpath(dir() + "src");
    const QString wide = dir() + "src/wide.png";
    const QString tall = dir() + "src/tall.png";
    // The pictures are 60×30 and 30×60, so the preview's shape tells which row it shows.
    ASSERT_TRUE(QImage(60, 30, QImage::Format_RGB32).save(wide));
    ASSERT_TRUE(QImage(30, 60, QImage::Format_RGB32).save(tall));
    TFrmKaleidopixCopyFile window(CopyMode::Copy, services);
    window.List().AddRows({wide, tall}, false);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // -2 matches no row, so the first wait cannot pass before any preview is shown.
    int lastShown = -2;
    QObject::connect(window.Panel(), &kx::common::TBatchFileListPanel::previewShown, [&](int row) { lastShown = row; });
    QTreeView* view = window.Panel()->View();
    const auto clickRow = [&](int row) {
        const QRect cell = view->visualRect(view->model()->index(row, kx::common::TBatchFileList::ColumnName));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    };
    const auto previewIsWide = [&] {
        const QPixmap shown = window.Panel()->PreviewImage()->pixmap();
        return shown.width() > shown.height();
    };
    // Alternating the rows makes each click change the preview.
    for (int row : {0, 1, 0, 1}) {
        SCOPED_TRACE(row);
        clickRow(row);
        KX_WAIT_EQ(lastShown, row, 3000);
        EXPECT_EQ(previewIsWide(), row == 0);
    }
}

TEST_F(CopyWindowTest, SameFolderMarksRowsAndKeepsTheWindowOpen)
{
    makeSource({"a.jpg"}, false);
    TFrmKaleidopixCopyFile window(CopyMode::Copy, services);
    window.List().AddRows(files, false);
    window.show();
    // The destination is the source folder itself.
    child<QComboBox>(&window, "ComboBox_NewFileSavePath")->setEditText(dir() + "src");
    ModalAnswerer answers;
    click(&window, "Button_StartOperate");
    kx::test::WaitForRunEnd(window);
    EXPECT_EQ(texts(answers.boxes), QStringList{kx::common::kSomeOperationsFailed});
    // The row is marked with kStatusSameFolder, and a run with a failure keeps the window open.
    EXPECT_EQ(window.List().Status(0), kStatusSameFolder);
    EXPECT_TRUE(window.isVisible());
}

TEST_F(CopyWindowTest, YesToAllThroughTheQuestionThenTheWindowCloses)
{
    // a and c already exist in dst, and b's info file already exists in dst's Exif Info folder.
    // Info files are copied because NoExifFile is set to false.
    makeSource({"a.jpg", "b.jpg", "c.jpg"}, true);
    for (const char* n : {"a.jpg", "c.jpg"})
        kx::test::WriteText(dir() + "dst/" + n, "old");
    kx::test::WriteText(dir() + "dst/Exif Info/b.jpg.DEI", "old-info");
    store.WriteBool("CopyFile", "NoExifFile", false);
    TFrmKaleidopixCopyFile window(CopyMode::Copy, services);
    window.List().AddRows(files, false);
    window.show();
    child<QComboBox>(&window, "ComboBox_NewFileSavePath")->setEditText(dir() + "dst");
    // One YesToAll answer to the first question, about a.jpg, also covers c.jpg and b's info file,
    // so no further question is asked.
    ModalAnswerer answers({OverwriteAnswer::YesToAll});
    click(&window, "Button_StartOperate");
    kx::test::WaitForRunEnd(window);
    EXPECT_EQ(answers.questions, QStringList{"文件[a.jpg]已经存在, 是否覆盖?"});
    EXPECT_TRUE(answers.boxes.empty());
    EXPECT_EQ(kx::test::ReadText(dir() + "dst/c.jpg"), QByteArray("new-c.jpg"));
    EXPECT_EQ(kx::test::ReadText(dir() + "dst/Exif Info/b.jpg.DEI"), QByteArray("info-b.jpg"));
    // A run without failures closes the window as accepted and remembers the destination with a
    // trailing slash.
    KX_WAIT_TRUE(!window.isVisible(), 5000);
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(store.ReadString("CopyFile", "DestPath01", ""), dir() + "dst/");
}

TEST_F(CopyWindowTest, NoToAllInMoveModeSkipsAndKeepsOnlyTheSkippedRows)
{
    makeSource({"a.jpg", "b.jpg", "c.jpg"}, false);
    for (const char* n : {"a.jpg", "c.jpg"})
        kx::test::WriteText(dir() + "dst/" + n, "old");
    TFrmKaleidopixCopyFile window(CopyMode::Move, services);
    window.List().AddRows(files, false);
    window.show();
    child<QComboBox>(&window, "ComboBox_NewFileSavePath")->setEditText(dir() + "dst");
    // NoToAll at the first question skips both a and c without asking again, while b is moved.
    ModalAnswerer answers({OverwriteAnswer::NoToAll});
    click(&window, "Button_StartOperate");
    kx::test::WaitForRunEnd(window);
    EXPECT_EQ(answers.questions.size(), 1);
    EXPECT_EQ(texts(answers.boxes), QStringList{kx::common::kSomeOperationsFailed});
    // Moved rows leave the list. The skipped a and c stay, and c is marked as not overwritten.
    EXPECT_EQ(window.List().FullPaths(), (QStringList{dir() + "src/a.jpg", dir() + "src/c.jpg"}));
    EXPECT_EQ(window.List().Status(1), kStatusNotOverwritten);
    EXPECT_EQ(kx::test::ReadText(dir() + "dst/c.jpg"), QByteArray("old"));
    EXPECT_FALSE(QFileInfo::exists(dir() + "src/b.jpg"));
    EXPECT_FALSE(QFileInfo::exists(dir() + "dst/Exif Info"));  // the opt-out is on by default
}

TEST_F(CopyWindowTest, EmptyDestinationIsRefusedBeforeAnyFile)
{
    makeSource({"a.jpg"}, false);
    TFrmKaleidopixCopyFile window(CopyMode::Copy, services);
    window.show();
    ModalAnswerer answers;
    click(&window, "Button_StartOperate");
    kx::test::WaitForRunEnd(window);
    // The first click came with an empty list. Rows are added only now, together with a blank
    // destination.
    window.List().AddRows(files, false);
    child<QComboBox>(&window, "ComboBox_NewFileSavePath")->setEditText("   ");
    click(&window, "Button_StartOperate");
    kx::test::WaitForRunEnd(window);
    // Both refusals come as boxes, and the empty-destination box uses the hint caption.
    EXPECT_EQ(texts(answers.boxes), (QStringList{kx::common::kMsgListEmpty, kMsgEmptyDestination}));
    EXPECT_EQ(answers.boxes[1].caption, QStringLiteral("提 示"));
}

TEST_F(WindowTest, CounterDialogStartsFromItsSettingsAndStoresThemAfterOk)
{
    // Begin and step come from the settings. Width has no stored value and shows as 3.
    store.WriteInteger("RenameFile", "CounterBeginValue", 5);
    store.WriteInteger("RenameFile", "CounterStep", 2);
    kx::filetools::TFrmKaleidopixRenameFile_Counter dialog(store);
    EXPECT_EQ(dialog.Field(), "<C5+2:3>");
    dialog.findChild<QSpinBox*>("SpinEdit_Width")->setValue(4);
    dialog.findChild<QSpinBox*>("SpinEdit_Step")->setValue(-3);
    EXPECT_EQ(dialog.Field(), "<C5+-3:4>");  // the next preview reports it
    // After accept() the new width and step are stored.
    dialog.accept();
    EXPECT_EQ(store.ReadInteger("RenameFile", "CounterWidth", 0), 4);
    EXPECT_EQ(store.ReadInteger("RenameFile", "CounterStep", 0), -3);
}

TEST_F(RenameWindowTest, EnterInThePatternBoxRunsThePreview)
{
    kx::test::WritePicture(dir() + "IMG_0001.JPG");
    window.List().AddRow(dir() + "IMG_0001.JPG", false);
    activate(window);
    auto* combo = child<QComboBox>(&window, "ComboBox_NewFileName");
    // Both Return and Enter run the preview instead of the dialog's default action: the window
    // stays open and Start becomes enabled.
    for (Qt::Key enter : {Qt::Key_Return, Qt::Key_Enter}) {
        setPattern(enter == Qt::Key_Return ? "<N>_s" : "<N>_k");
        QTest::mouseClick(combo->lineEdit(), Qt::LeftButton);
        ModalAnswerer answers;
        press(window, enter);
        EXPECT_TRUE(answers.boxes.empty());
        EXPECT_EQ(window.List().ToolText(0, 0), enter == Qt::Key_Return ? "IMG_0001_s.JPG" : "IMG_0001_k.JPG");
        EXPECT_TRUE(start()->isEnabled());
        EXPECT_TRUE(window.isVisible());
    }
    // Enter previews again; it never renames.
    press(window, Qt::Key_Return);
    EXPECT_TRUE(QFileInfo::exists(dir() + "IMG_0001.JPG"));
    // Enter leaves the pattern text as it was.
    EXPECT_EQ(combo->currentText(), "<N>_k");
}

TEST_F(CopyWindowTest, EnterInTheDestinationBoxStartsTheRun)
{
    makeSource({"a.jpg"}, false);
    TFrmKaleidopixCopyFile window(CopyMode::Copy, services);
    window.List().AddRows(files, false);
    activate(window);
    auto* destination = child<QComboBox>(&window, "ComboBox_NewFileSavePath");
    destination->setEditText(dir() + "dst");
    QTest::mouseClick(destination->lineEdit(), Qt::LeftButton);
    ModalAnswerer answers;
    // Return in the destination box starts the run, which then closes the window as accepted.
    press(window, Qt::Key_Return);
    kx::test::WaitForRunEnd(window);
    EXPECT_TRUE(answers.boxes.empty());
    EXPECT_EQ(kx::test::ReadText(dir() + "dst/a.jpg"), QByteArray("new-a.jpg"));
    KX_WAIT_TRUE(!window.isVisible(), 5000);
    EXPECT_EQ(window.result(), QDialog::Accepted);
}

TEST_F(WindowTest, TheRenameToolForOneFileStartsFromItsName)
{
    // A stored last pattern, which is shown when the tool gets anything other than exactly one
    // file.
    store.WriteString("RenameFile", "NewName01", "<N>_old");
    kx::test::WritePicture(dir() + "IMG_0001.JPG");
    kx::test::WritePicture(dir() + "holiday.2004.jpg");
    struct Case {
        QStringList files;
        QString pattern;
    };
    // For one file the pattern is its name without the last extension, so holiday.2004.jpg gives
    // holiday.2004.
    const Case cases[] = {
        {{dir() + "IMG_0001.JPG"}, "IMG_0001"},
        {{dir() + "holiday.2004.jpg"}, "holiday.2004"},
        {{dir() + "IMG_0001.JPG", dir() + "holiday.2004.jpg"}, "<N>_old"},  // several: the last pattern
        {{}, "<N>_old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files.join(',').toStdString());
        QString shown;
        int history = -1;
        QString previewed;
        // Runs when the modal window shows. It records the pattern and the history count, previews
        // when there is one file, and then rejects the window so that Run returns.
        kx::test::WhenModalShows([&](QWidget* w) {
            auto* combo = w->findChild<QComboBox*>("ComboBox_NewFileName");
            shown = combo->currentText();
            history = combo->count();
            if (c.files.size() == 1) {
                // Unchanged, the name previews to the file's own name.
                ModalAnswerer answers;
                w->findChild<QPushButton*>("Button_PreViewNewName")->click();
                previewed = static_cast<TFrmKaleidopixRenameFile*>(w)->List().ToolText(0, 0);
            }
            static_cast<QDialog*>(w)->reject();
        });
        TFrmKaleidopixRenameFile::Run(nullptr, c.files, services);
        EXPECT_EQ(shown, c.pattern);
        // The stored pattern remains the combo's single history item, even when the text shows the
        // file's name.
        EXPECT_EQ(history, 1) << "the history stays offered";
        if (c.files.size() == 1)
            EXPECT_EQ(previewed, QFileInfo(c.files[0]).fileName());
    }
}

TEST_F(RenameWindowTest, UndoTellsItsOutcomeWithTheFittingIcon)
{
    {
        // With nothing journaled yet, an information box says there is nothing to undo.
        ModalAnswerer nothing;
        click(&window, "Button_UndoLastRename");
        ASSERT_EQ(nothing.boxes.size(), 1u);
        EXPECT_EQ(nothing.boxes[0].text, QStringLiteral("没有可以撤销的重命名!"));
        EXPECT_EQ(nothing.boxes[0].icon, QMessageBox::Information);
    }
    kx::test::WritePicture(dir() + "p1.JPG");
    window.List().AddRow(dir() + "p1.JPG", false);
    setPattern("<N>_x");
    ASSERT_TRUE(previewMessages().empty());
    {
        ModalAnswerer answers;
        click(&window, "Button_StartOperate");
        kx::test::WaitForRunEnd(window);
    }
    ASSERT_TRUE(QFileInfo::exists(dir() + "p1_x.JPG"));
    {
        ModalAnswerer undone;
        click(&window, "Button_UndoLastRename");
        ASSERT_EQ(undone.boxes.size(), 1u);
        // After one rename, undo reports one restored file with the hint caption and an
        // information icon.
        EXPECT_EQ(undone.boxes[0].text, QStringLiteral("已恢复 1 个文件的原文件名."));
        EXPECT_EQ(undone.boxes[0].caption, QStringLiteral("提 示"));
        EXPECT_EQ(undone.boxes[0].icon, QMessageBox::Information);
        EXPECT_TRUE(QFileInfo::exists(dir() + "p1.JPG"));
    }

    // A journal that cannot be read is an error.
    kx::test::WriteText(journalDir.path() + "/rename-journal.json", "{ not json");
    ModalAnswerer broken;
    click(&window, "Button_UndoLastRename");
    ASSERT_EQ(broken.boxes.size(), 1u);
    // A damaged journal file in journalDir makes undo show a critical box whose text starts with
    // the journal error prefix.
    EXPECT_TRUE(broken.boxes[0].text.startsWith(QStringLiteral("无法读写重命名记录: "))) << broken.boxes[0].text.toStdString();
    EXPECT_EQ(broken.boxes[0].icon, QMessageBox::Critical);
}
