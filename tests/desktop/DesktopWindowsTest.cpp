// The desktop windows driven through their controls: associations ticked and unticked, the
// external-program list and item window, the menus' signals, the wallpaper window from preview to
// the desktop's command, and the launcher commands with their questions.
// With KX_DESKTOP_SHOTS set to a folder, each window is saved there as a picture to look at.
#include "settings/VxRegistryControl.h"
#include "desktop/DesktopShortcut.h"
#include "desktop/ui/DesktopCommands.h"
#include "desktop/ui/ExecProgramMenus.h"
#include "desktop/ui/FrmExecProgramSet.h"
#include "desktop/ui/FrmExecProgramSet_New.h"
#include "desktop/ui/FrmFileAssociation.h"
#include "desktop/ui/FrmSetWallPaper.h"
#include "desktop/ui/WallpaperPreview.h"
#include "imaging/ImageCodecs.h"
#include "platform/FakeCommandRunner.h"
#include "platform/MemoryRegistryBackend.h"
#include "support/TestImages.h"
#include "support/WaitFor.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QUrl>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

using namespace kx::desktop;
using kx::settings::TVxRegistryControl;
using kx::test::FakeCommandRunner;

// Builds a settings store held in memory under a fixed root path, so each test starts from an
// empty store and writes nothing outside the process. Each call returns a new store that shares
// nothing with the others.
std::unique_ptr<TVxRegistryControl> memoryStore()
{
    auto reg = std::make_unique<TVxRegistryControl>(std::make_unique<kx::platform::MemoryRegistryBackend>());
    reg->SetRootPath(QStringLiteral("\\Software\\Zoma\\Kaleidopix"));
    return reg;
}

// One recorded dialog: the text and caption the window passed to the messages interface.
struct Message {
    QString text, caption;
};

// Records every question and notice the windows raise instead of showing a dialog, so the tests
// can check their wording and how many there were. AskYesNo returns the preset answer.
class RecordingMessages final : public TDesktopMessages {
public:
    bool AskYesNo(QWidget*, const QString& text, const QString& caption, QMessageBox::Icon) override
    {
        // The question is logged before the answer is returned, so asked counts questions even
        // when the answer is no.
        asked.push_back({text, caption});
        return answer;
    }
    void Show(QWidget*, const QString& text, const QString& caption, QMessageBox::Icon) override
    {
        shown.push_back({text, caption});
    }
    std::vector<Message> asked, shown;
    // Defaults to yes. A test that needs a refusal sets it before the call, as the first-run test
    // does.
    bool answer = true;
};

// Saves a picture of the window only when KX_DESKTOP_SHOTS names a folder. Without it the call
// does nothing, so the tests behave the same either way.
void shoot(QWidget& window, const char* name)
{
    const QByteArray folder = qgetenv("KX_DESKTOP_SHOTS");
    if (folder.isEmpty())
        return;
    // The picture is saved as folder/name.png. The folder bytes go through QFile::decodeName so
    // that file names in the local encoding survive.
    window.grab().save(QFile::decodeName(folder) + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

TEST(FrmFileAssociation, TicksShowWhatIsOursAndOkAssociatesAndRestores)
{
    QTemporaryDir dir;
    auto reg = memoryStore();
    FakeCommandRunner runner;
    // The engine writes its list file and its application entries inside the temporary folder, so
    // no real user configuration is touched. The runner records commands instead of running them.
    TFileAssociation engine(*reg, "/opt/kx/kaleidopix", runner, dir.filePath("mimeapps.list"), dir.filePath("apps"));
    engine.Associate(".BMP");

    TFrmFileAssociation window(engine);
    window.show();
    shoot(window, "FrmFileAssociation");
    EXPECT_EQ(window.windowTitle(), "文件关联设置");
    QListWidget* list = window.ListBox_FileAssociation;
    // Ten extensions are expected, with .BMP in row 0, which the untick below relies on.
    ASSERT_EQ(list->count(), 10);
    QStringList checked;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            checked << list->item(i)->text();
    EXPECT_EQ(checked, QStringList{".BMP"});

    list->item(0)->setCheckState(Qt::Unchecked);                                  // .BMP
    list->findItems(".JPG", Qt::MatchExactly).first()->setCheckState(Qt::Checked);
    window.Button_OK->click();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_FALSE(engine.Read(".BMP").ours);
    EXPECT_TRUE(engine.Read(".JPG").ours);
    EXPECT_FALSE(engine.Read(".TIF").ours);
}

// Ticking row 3 and pressing Cancel must leave the engine saying that extension is not ours.
TEST(FrmFileAssociation, CancelChangesNothing)
{
    QTemporaryDir dir;
    auto reg = memoryStore();
    FakeCommandRunner runner;
    TFileAssociation engine(*reg, "/opt/kx/kaleidopix", runner, dir.filePath("mimeapps.list"), dir.filePath("apps"));
    TFrmFileAssociation window(engine);
    window.ListBox_FileAssociation->item(3)->setCheckState(Qt::Checked);
    window.Button_Cancel->click();
    EXPECT_FALSE(engine.Read(window.ListBox_FileAssociation->item(3)->text()).ours);
    // The list file never being created shows that Cancel wrote nothing at all, not merely that it
    // undid its changes.
    EXPECT_FALSE(QFile::exists(dir.filePath("mimeapps.list")));
}

// Each test starts with three slots, A, B and C, saved to the store and loaded back. Only slot B
// has empty arguments.
class ExecSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TExecProgramSlots::Save(*reg, {{"A", "/x/a", "-a"}, {"B", "/x/b", ""}, {"C", "/x/c", "-c 1"}});
        programSlots.Load(*reg, runner, {});
    }
    // The window's item titles in order, so that moves and deletes can be compared as plain lists.
    QStringList titles(const TFrmExecProgramSet& w) const
    {
        QStringList out;
        for (const auto& item : w.Items())
            out << item.title;
        return out;
    }
    std::unique_ptr<TVxRegistryControl> reg = memoryStore();
    FakeCommandRunner runner;
    TExecProgramSlots programSlots;
    RecordingMessages messages;
};

TEST_F(ExecSetTest, ListMovesDeletesAndOkWritesEverySlot)
{
    TFrmExecProgramSet window(*reg, programSlots, nullptr, &messages);
    window.show();
    shoot(window, "FrmExecProgramSet");
    EXPECT_EQ(window.windowTitle(), "执行外部程序设置");
    EXPECT_EQ(titles(window), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(window.ListView_ProgList->topLevelItem(2)->toolTip(2), "-c 1");

    // Each button that needs a selected row, paired with the exact notice it must show when no row
    // is selected.
    struct Step {
        QPushButton* button;
        const char* message;
    } withoutSelection[] = {
        {window.Button_Delete, "请先选定需要移除的可执行文件项!"},
        {window.Button_Modify, "请先选定待修改的可执行文件项!"},
        {window.Button_MoveUp, "请先选定需要上移的可执行文件项!"},
        {window.Button_MoveDown, "请先选定需要下移的可执行文件项!"},
    };
    // shown is cleared on each round, so a size of 1 proves each click raised exactly one notice.
    // The unchanged A, B, C order after the loop shows that none of the buttons acted.
    for (const auto& step : withoutSelection) {
        messages.shown.clear();
        step.button->click();
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, QString::fromUtf8(step.message));
    }
    EXPECT_EQ(titles(window), (QStringList{"A", "B", "C"}));

    // Selects C in row 2. Two MoveUp clicks bring it to row 0, and a third click at the top
    // changes nothing.
    window.ListView_ProgList->setCurrentItem(window.ListView_ProgList->topLevelItem(2));
    window.Button_MoveUp->click();
    EXPECT_EQ(titles(window), (QStringList{"A", "C", "B"}));
    window.Button_MoveUp->click();
    window.Button_MoveUp->click();  // at the top: nothing
    EXPECT_EQ(titles(window), (QStringList{"C", "A", "B"}));
    // Deleting C leaves A current, the row that moved into C's place.
    window.Button_Delete->click();
    EXPECT_EQ(titles(window), (QStringList{"A", "B"}));
    EXPECT_EQ(window.ListView_ProgList->currentItem()->text(0), "A");

    window.Button_OK->click();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(reg->ReadString(kExecProgSection, "ProgTitle1"), "A");
    EXPECT_EQ(reg->ReadString(kExecProgSection, "ProgArguments1"), "-a");
    EXPECT_EQ(reg->ReadString(kExecProgSection, "ProgTitle2"), "B");
    EXPECT_EQ(reg->ReadString(kExecProgSection, "ProgTitle3", "<none>"), "");
    EXPECT_EQ(reg->ReadString(kExecProgSection, "ProgName3", "<none>"), "");
}

// Two appends bring the list to five. Add must then show the limit notice instead of opening the
// item window, and the count stays at five.
TEST_F(ExecSetTest, NoMoreThanFiveItems)
{
    TFrmExecProgramSet window(*reg, programSlots, nullptr, &messages);
    window.AppendItem({"D", "/x/d", ""});
    window.AppendItem({"E", "/x/e", ""});
    window.Button_Add->click();  // would open the item window below five
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "最多只允许添加5个可执行文件项!");
    EXPECT_EQ(window.Items().size(), 5);
}

TEST_F(ExecSetTest, ItemWindowNeedsTitleAndFileAndTakesAChosenFile)
{
    // true opens the window for adding; the call at the end with false and an item opens it for
    // changing, with its own title and fields already filled.
    TFrmExecProgramSet_New item(true, {}, nullptr, &messages);
    item.show();
    EXPECT_EQ(item.windowTitle(), "添加可执行文件项");
    // The title is checked first, so with everything empty the title notice comes alone and the
    // window is not accepted.
    item.Button_OK->click();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "\"显示名称\"项不能为空!");
    EXPECT_NE(item.result(), QDialog::Accepted);

    // A title of spaces around "Ed" passes the title check, so the file-name check fires next.
    item.Edit_ProgTitle->setText("  Ed  ");
    item.Button_OK->click();
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].text, "\"文件名\"项不能为空!");

    // With the title cleared, TakeChosenFile quotes the path because it holds a space, and takes
    // the base name without its suffix as the title: "/opt/my tools/photo-edit.bin" gives
    // "photo-edit".
    item.Edit_ProgTitle->clear();
    item.TakeChosenFile("/opt/my tools/photo-edit.bin");
    EXPECT_EQ(item.Edit_ProgName->text(), "\"/opt/my tools/photo-edit.bin\"");
    EXPECT_EQ(item.Edit_ProgTitle->text(), "photo-edit");
    item.Edit_ProgArguments->setText(" --new ");
    shoot(item, "FrmExecProgramSet_New");
    item.Button_OK->click();
    EXPECT_EQ(item.result(), QDialog::Accepted);
    // Item() trims the arguments, so " --new " becomes "--new". The file name keeps its quotes.
    EXPECT_EQ(item.Item(), (ExecProgramSlot{"photo-edit", "\"/opt/my tools/photo-edit.bin\"", "--new"}));

    TFrmExecProgramSet_New change(false, {"T", "/p", "-x"}, nullptr, &messages);
    EXPECT_EQ(change.windowTitle(), "修改可执行文件项");
    EXPECT_EQ(change.Edit_ProgArguments->text(), "-x");
}

TEST_F(ExecSetTest, MenusShowUsedSlotsAndSignalTheChoice)
{
    TExecProgramMenus menus;
    QWidget host;
    QToolButton* button = menus.CreateExecButton(&host);
    EXPECT_EQ(button->objectName(), "SpeedButton_Exec");
    EXPECT_EQ(button->toolTip(), "执行外部程序");
    QMenu basket;
    menus.AddBasketEntries(&basket);
    TExecProgramSlots partial;
    // Slot 2 is saved empty, so the menus must hide it. The visible entries keep their slot
    // numbers, "1." and "3.".
    TExecProgramSlots::Save(*reg, {{"A", "/x/a", ""}, {"", "", ""}, {"C", "/x/c", ""}});
    partial.Load(*reg, runner, {});
    menus.SetSlots(partial);

    QStringList visible;
    for (QAction* a : menus.PopupMenu_Exec()->actions())
        if (a->isVisible())
            visible << a->text();
    EXPECT_EQ(visible, (QStringList{"1.  A", "3.  C"}));
    QStringList basketVisible;
    for (QAction* a : menus.BasketExecMenu()->actions())
        if (a->isVisible())
            basketVisible << a->text();
    // The basket submenu must show the same visible entries as the button's popup.
    EXPECT_EQ(basketVisible, visible);
    EXPECT_EQ(menus.BasketExecMenu()->title(), "外部程序处理");

    QSignalSpy chosen(&menus, &TExecProgramMenus::slotChosen);
    // Index 2 is slot 3 even though slot 2 is hidden, because hidden actions stay in the list. The
    // signal carries the slot number and whether it came from the basket: {3, false} from the
    // popup, {1, true} from the basket.
    menus.PopupMenu_Exec()->actions()[2]->trigger();
    menus.BasketExecMenu()->actions()[0]->trigger();
    ASSERT_EQ(chosen.size(), 2);
    EXPECT_EQ(chosen[0], (QList<QVariant>{3, false}));
    EXPECT_EQ(chosen[1], (QList<QVariant>{1, true}));

    // siblingChosen carries the program and the same basket flag. The print action made on the
    // host gives false, and the framing entry added to the basket gives true.
    QSignalSpy sibling(&menus, &TExecProgramMenus::siblingChosen);
    QAction* print = menus.CreatePrintAction(&host);
    EXPECT_EQ(print->text(), "打　　印 ...");
    print->trigger();
    for (QAction* a : basket.actions())
        if (a->text() == "为照片加边框 ...")
            a->trigger();
    ASSERT_EQ(sibling.size(), 2);
    EXPECT_EQ(sibling[0][0].value<SiblingProgram>(), SiblingProgram::Printing);
    EXPECT_FALSE(sibling[0][1].toBool());
    EXPECT_EQ(sibling[1][0].value<SiblingProgram>(), SiblingProgram::Framing);
    EXPECT_TRUE(sibling[1][1].toBool());

    // Clicking the button itself, not its menu, must ask for the setup window.
    QSignalSpy setup(&menus, &TExecProgramMenus::setupRequested);
    button->click();
    EXPECT_EQ(setup.size(), 1);
}

// With no slots, opening the popup must emit setupRequested instead of listing nothing, and the
// popup must close itself. Both the signal and the close are awaited through the event loop for up
// to two seconds.
TEST_F(ExecSetTest, ArrowWithoutProgramsOpensTheSetup)
{
    TExecProgramMenus menus;
    QWidget host;
    menus.CreateExecButton(&host);
    menus.SetSlots(TExecProgramSlots{});
    QSignalSpy setup(&menus, &TExecProgramMenus::setupRequested);
    menus.PopupMenu_Exec()->popup(QPoint(10, 10));
    ASSERT_TRUE(setup.wait(2000));
    KX_WAIT_TRUE(!menus.PopupMenu_Exec()->isVisible(), 2000);
}

// Writes a 1600x1200 JPEG whose file name has a space, and loads its preview for a 360x270 box. It
// points the copy folder at walls in the temporary folder and sets the desktop up as Gnome.
class WallPaperWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        picture = dir.filePath("sea view.jpg");
        ASSERT_EQ(kx::imaging::encodeFile(picture, kx::imaging::test::smoothBitmap(1600, 1200)),
                  kx::imaging::ImageError::None);
        // LoadPreview reports the shrink divisor and the picture's full size through the two
        // pointers. A null preview means loading failed.
        preview = TFrmSetWallPaper::LoadPreview(picture, QSize(360, 270), &divisor, &pictureSize);
        ASSERT_FALSE(preview.isNull());
        reg->WriteString(kWallPaperSection, "FileCopyToPath", dir.filePath("walls"));
        options = std::make_unique<TVxWallPaper>(*reg);
        options->SetDesktop(runner, kx::platform::DesktopKind::Gnome);
    }
    QTemporaryDir dir;
    QString picture;
    kx::imaging::Bitmap preview;
    int divisor = 0;
    QSize pictureSize;
    std::unique_ptr<TVxRegistryControl> reg = memoryStore();
    // The runner reports gsettings as the only tool present, which is what the Gnome desktop needs
    // according to the messages tested below.
    FakeCommandRunner runner{{QStringLiteral("gsettings")}};
    RecordingMessages messages;
    std::unique_ptr<TVxWallPaper> options;
};

TEST_F(WallPaperWindowTest, DefaultsCropTheLargestAreaAndOkSetsTheShrunkBmp)
{
    EXPECT_EQ(divisor, 4);
    EXPECT_EQ(pictureSize, QSize(1600, 1200));
    // A 320x240 screen has the same 4:3 aspect as the picture, so the largest crop is the whole
    // picture, given in full-picture coordinates.
    TFrmSetWallPaper window(*options, picture, preview, divisor, pictureSize, QSize(320, 240), nullptr, &messages);
    window.show();
    shoot(window, "FrmSetWallPaper");
    EXPECT_EQ(window.windowTitle(), "设置墙纸");
    EXPECT_EQ(window.CropInPicture(), QRect(0, 0, 1600, 1200));
    EXPECT_EQ(window.Label_ScreenSize->text(), "屏幕尺寸: 320x240 (1.333:1)");
    EXPECT_EQ(window.Label_SelectSize->text(), "选择尺寸: 1600x1200 (1.333:1)");
    EXPECT_FALSE(window.CheckBox_ConvertToBMP->isEnabled());
    EXPECT_FALSE(window.ScrollBar_JPEGQuality->isEnabled());  // ".bmp" is chosen

    // Best size takes a screen-sized area from the centre: (1600-320)/2 = 640 and (1200-240)/2 =
    // 480. Max size then brings back the whole picture before OK.
    window.Button_BestSizeClick();
    EXPECT_EQ(window.CropInPicture(), QRect(640, 480, 320, 240));
    window.Button_MaxSizeClick();

    window.Button_OK->click();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_TRUE(messages.shown.empty()) << qPrintable(messages.shown.empty() ? QString() : messages.shown[0].text);
    // With resizing and BMP conversion on, the result is a prefixed .bmp in the copy folder,
    // shrunk to the 320x240 screen size.
    const QString file = dir.filePath("walls/WallPaper_sea view.bmp");
    EXPECT_EQ(window.WallpaperFile(), file);
    EXPECT_EQ(kx::imaging::decodeFile(file).bitmap.size(), QSize(320, 240));
    const auto writes = runner.writes();
    ASSERT_FALSE(writes.empty());
    // Index 3 is the value argument. The first desktop command sets the file's encoded URL, and
    // the last sets the display type "stretched".
    EXPECT_EQ(writes[0].arguments.value(3), QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded));
    EXPECT_EQ(writes.back().arguments.value(3), "stretched");
    // The folder is stored back with a trailing slash added.
    EXPECT_EQ(reg->ReadString(kWallPaperSection, "FileCopyToPath"), dir.filePath("walls") + "/");
}

TEST_F(WallPaperWindowTest, ControlsFollowTheChoicesAndAFailureSetsNothing)
{
    TFrmSetWallPaper window(*options, picture, preview, divisor, pictureSize, QSize(320, 240), nullptr, &messages);
    // Turning resizing off enables BMP conversion, disables Max size and empties the crop. Turning
    // conversion off then disables the name prefix, and turning copying off disables the path
    // field.
    window.CheckBox_ResizeImage->setChecked(false);
    EXPECT_TRUE(window.CheckBox_ConvertToBMP->isEnabled());
    EXPECT_FALSE(window.Button_MaxSize->isEnabled());
    EXPECT_TRUE(window.CropInPicture().isEmpty());
    window.CheckBox_ConvertToBMP->setChecked(false);
    EXPECT_FALSE(window.CheckBox_AddPreName->isEnabled());
    window.CheckBox_CopyToOtherPath->setChecked(false);
    EXPECT_FALSE(window.Edit_NewFileSavePath->isEnabled());
    window.CheckBox_CopyToOtherPath->setChecked(true);
    window.RadioButton_Center->setChecked(true);

    // A path of spaces only is refused before any desktop command runs, with the error caption.
    window.Edit_NewFileSavePath->setText("  ");
    window.Button_OK->click();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "复制到的路径名不能为空!");
    EXPECT_EQ(messages.shown[0].caption, "错 误");
    EXPECT_NE(window.result(), QDialog::Accepted);
    EXPECT_TRUE(runner.calls.empty());

    // A plain copy, twice: the second finds the file and sets nothing.
    window.Edit_NewFileSavePath->setText(dir.filePath("copies"));
    // Without resizing or conversion the picture is copied under its own name, and Center maps to
    // the display type "centered".
    window.Button_OK->click();
    EXPECT_EQ(window.WallpaperFile(), dir.filePath("copies/sea view.jpg"));
    EXPECT_EQ(runner.writes().back().arguments.value(3), "centered");
    const auto callsAfterFirst = runner.calls.size();
    window.Button_OK->click();
    EXPECT_EQ(messages.shown.back().text, "复制文件失败!");
    // The failed second copy sends no desktop command at all.
    EXPECT_EQ(runner.calls.size(), callsAfterFirst);
    // After the OKs, the store holds the choices: resizing off and display type 0 for centring.
    EXPECT_FALSE(reg->ReadBool(kWallPaperSection, "ResizeImage", true));
    EXPECT_EQ(reg->ReadInteger(kWallPaperSection, "WallpaperDispType", -1), 0);
}

TEST_F(WallPaperWindowTest, ADesktopThatCannotBeSetGetsNoFileMade)
{
    // Each desktop that cannot take a wallpaper, with the one notice it must produce.
    const struct {
        const char* name;
        kx::platform::DesktopKind desktop;
        QSet<QString> tools;
        const char* message;
    } cases[] = {
        {"unknown desktop", kx::platform::DesktopKind::Unknown, {"gsettings"}, "无法识别当前的桌面环境, 不能设置墙纸, 墙纸未改变!"},
        {"no gsettings", kx::platform::DesktopKind::Gnome, {"xfconf-query"}, "未找到设置墙纸所需的程序 gsettings, 墙纸未改变!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own runner with the listed tools. SetDesktop rebinds the options to
        // it before the window is built.
        FakeCommandRunner desktop(c.tools);
        options->SetDesktop(desktop, c.desktop);
        messages.shown.clear();
        TFrmSetWallPaper window(*options, picture, preview, divisor, pictureSize, QSize(320, 240), nullptr, &messages);
        window.show();
        QTest::mouseClick(window.Button_OK, Qt::LeftButton);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, QString::fromUtf8(c.message));
        EXPECT_TRUE(window.WallpaperFile().isEmpty());
        // Neither the copy folder nor the temporary folder gains a file, and the runner sees no
        // call, so the check happens before any conversion or copy.
        EXPECT_TRUE(QDir(dir.filePath("walls")).entryList(QDir::Files).isEmpty()) << "no shrunk BMP left behind";
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"sea view.jpg"});
        EXPECT_TRUE(desktop.calls.empty());
    }
}

// The desktop refuses the display type, or its tool answers 0 and keeps nothing: the window says it
// failed and the desktop shows the picture it showed before.
TEST_F(WallPaperWindowTest, AFailedSettingLeavesTheDesktopsPictureAsItWas)
{
    // The runner's settings are keyed by this schema-and-key text. before holds the picture the
    // desktop showed earlier.
    const QString pictureKey = QStringLiteral("org.gnome.desktop.background picture-uri");
    const QString before = QStringLiteral("file:///usr/share/backgrounds/before.png");
    for (const bool forgets : {false, true}) {
        SCOPED_TRACE(forgets);
        FakeCommandRunner desktop({QStringLiteral("gsettings")});
        desktop.settings[pictureKey] = before;
        // In one pass the runner accepts writes but keeps nothing. In the other, any command whose
        // argument at index 2 is "picture-options" fails.
        if (forgets) {
            desktop.forgetsWrites = true;
        } else {
            desktop.failing = {QStringLiteral("picture-options")};
            desktop.failOnArgument = 2;
        }
        options->SetDesktop(desktop, kx::platform::DesktopKind::Gnome);
        messages.shown.clear();
        TFrmSetWallPaper window(*options, picture, preview, divisor, pictureSize, QSize(320, 240), nullptr, &messages);
        window.show();
        QTest::mouseClick(window.Button_OK, Qt::LeftButton);
        ASSERT_EQ(messages.shown.size(), 1u);
        // The notice may add detail after its opening words, so only its start is compared.
        EXPECT_TRUE(messages.shown[0].text.startsWith(QStringLiteral("设置墙纸失败!"))) << qPrintable(messages.shown[0].text);
        EXPECT_EQ(messages.shown[0].caption, QStringLiteral("错误"));
        EXPECT_EQ(desktop.settings.value(pictureKey), before);
    }
    // A desktop that keeps what it is told: no message.
    FakeCommandRunner keeps({QStringLiteral("gsettings")});
    options->SetDesktop(keeps, kx::platform::DesktopKind::Gnome);
    messages.shown.clear();
    TFrmSetWallPaper window(*options, picture, preview, divisor, pictureSize, QSize(320, 240), nullptr, &messages);
    window.show();
    QTest::mouseClick(window.Button_OK, Qt::LeftButton);
    EXPECT_TRUE(messages.shown.empty());
    // The kept picture is the made file's encoded URL.
    EXPECT_EQ(keeps.settings.value(pictureKey), QUrl::fromLocalFile(window.WallpaperFile()).toString(QUrl::FullyEncoded));
}

// With no picture path, Run shows the first notice. With a file whose bytes are not an image, it
// shows the second. In both cases the window never opens and Rejected comes back.
TEST(WallPaperRun, WithoutPictureOrWithAnUnreadableOneTheWindowDoesNotOpen)
{
    auto reg = memoryStore();
    RecordingMessages messages;
    EXPECT_EQ(TFrmSetWallPaper::Run(nullptr, *reg, QString(), true, &messages), QDialog::Rejected);
    QTemporaryDir dir;
    QFile bad(dir.filePath("bad.jpg"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("nothing");
    bad.close();
    EXPECT_EQ(TFrmSetWallPaper::Run(nullptr, *reg, bad.fileName(), true, &messages), QDialog::Rejected);
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].text, "请先选定图片!");
    EXPECT_EQ(messages.shown[1].text, "选定图片未能正确载入, 不能进行处理!");
}

// Dragging from (10,10) to (110,30) with a fixed 4:3 aspect gives a 100 wide area whose height
// follows the aspect: 100*3/4 = 75, so the drag's y is not used. A press about five pixels from
// that area's corner keeps it, and a press at (300,250) removes it at once.
TEST(WallpaperPreview, DrawnAreaKeepsTheAspectAndAFarPressRemovesIt)
{
    TWallpaperPreview preview;
    preview.resize(400, 300);
    preview.SetBitmap(kx::imaging::test::smoothBitmap(400, 300));
    preview.SetDrawing(true);
    preview.SetFixedAspect(QSize(4, 3));
    preview.show();
    QTest::mousePress(&preview, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(&preview, QPoint(110, 30));
    QTest::mouseRelease(&preview, Qt::LeftButton, {}, QPoint(110, 30));
    EXPECT_EQ(preview.Area(), QRect(10, 10, 100, 75));
    QTest::mousePress(&preview, Qt::LeftButton, {}, QPoint(115, 80));  // within 10 pixels: kept
    QTest::mouseRelease(&preview, Qt::LeftButton, {}, QPoint(115, 80));
    EXPECT_EQ(preview.Area(), QRect(10, 10, 100, 75));
    QTest::mousePress(&preview, Qt::LeftButton, {}, QPoint(300, 250));
    EXPECT_TRUE(preview.Area().isEmpty());
}

// The answer is no both times. Only the first call asks, because the store's Shortcut is set to 1
// after the question whatever the answer. Each call returns false and shows no notice.
TEST(DesktopCommands, FirstRunOfferIsAskedOnceWhateverTheAnswer)
{
    auto reg = memoryStore();
    RecordingMessages messages;
    messages.answer = false;
    FakeCommandRunner runner;
    EXPECT_FALSE(OfferDesktopShortcutAtFirstRun(nullptr, *reg, "/usr/bin/kaleidopix", "/usr/bin/", &messages, runner));
    EXPECT_FALSE(OfferDesktopShortcutAtFirstRun(nullptr, *reg, "/usr/bin/kaleidopix", "/usr/bin/", &messages, runner));
    ASSERT_EQ(messages.asked.size(), 1u);
    EXPECT_EQ(messages.asked[0].text, QStringLiteral("是否在桌面上创建Zoma数码照片浏览器的快捷方式？\u3000\u3000"));
    EXPECT_EQ(messages.asked[0].caption, "提示");
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(reg->ReadInteger("MainWindow", "Shortcut", 0), 1);
}

// XDG_CONFIG_HOME points at the temporary folder, where user-dirs.dirs names a Desktop folder
// inside it, so the launcher is made there. The variable is restored right after the call.
TEST(DesktopCommands, MenuFormMakesTheLauncherAndSaysSo)
{
    QTemporaryDir dir;
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
    QFile dirs(dir.filePath("user-dirs.dirs"));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_DESKTOP_DIR=\"" + QFile::encodeName(dir.filePath("Desktop")) + "\"\n");
    dirs.close();
    RecordingMessages messages;
    FakeCommandRunner runner;
    const bool made = RunDesktopShortcutCommand(nullptr, "/usr/bin/kaleidopix", "/usr/bin/", &messages, runner);
    qputenv("XDG_CONFIG_HOME", oldConfig);
    EXPECT_TRUE(made);
    EXPECT_TRUE(QFile::exists(dir.filePath("Desktop/") + kShortcutFileName));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "已成功在桌面上创建Zoma数码照片浏览器的快捷方式！");
}

// A script marked executable is placed where SiblingExecutable says, so only the print system is
// absent. The run must return NoPrinter, show the notice with the error caption, run no command
// and leave the temporary folder empty.
TEST(DesktopCommands, PrintingWithoutPrinterIsToldAndNothingStarts)
{
    QTemporaryDir exeDir, temp;
    const QString printing = SiblingExecutable(SiblingProgram::Printing, exeDir.path());
    QDir().mkpath(QFileInfo(printing).path());
    QFile exe(printing);
    ASSERT_TRUE(exe.open(QIODevice::WriteOnly));
    exe.write("#!/bin/sh\n");
    exe.close();
    exe.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    FakeCommandRunner runner;  // no lpstat: no print system
    kx::platform::ExecProgramControl control(runner);
    RecordingMessages messages;
    EXPECT_EQ(RunSiblingProgram(nullptr, SiblingProgram::Printing, {"/p/a.jpg"}, exeDir.path(), temp.path(),
                                temp.path(), control, &messages),
              SiblingStart::NoPrinter);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "系统中未安装打印机!  ");
    EXPECT_EQ(messages.shown[0].caption, "错 误");
    EXPECT_TRUE(runner.calls.empty());
    EXPECT_TRUE(QDir(temp.path()).isEmpty());
}

} // namespace
