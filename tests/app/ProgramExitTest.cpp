// The whole program from start to exit, in a child process each time: the start sequence creates
// and owns the program-wide objects and the windows, a timer inside the running program takes
// the chosen way out once the window is up, and the process must end normally with code 0 after
// the windows and objects were released.
#include "app/ProgramStart.h"
#include "browse/FrmMain.h"
#include "browse/ui/MainBrowser.h"
#include "browse/ShellList.h"
#include "browse/PictureDisplay.h"
#include "browse/ProgramObjects.h"

#include <QAbstractButton>
#include <QAction>
#include <QMessageBox>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

namespace {

enum class Exit { FileMenu, EscKey, ToolButton, CloseWindow, CloseDuringSlideShow };
constexpr int kNeverReady = 99;
constexpr int kWrongLauncherQuestions = 98;
constexpr int kOfferNotStoredFirst = 97;
constexpr int kSettingsWrittenOnTheWayToThePicture = 96;

// Chosen by the test before the child process starts; read by the startup hook inside it.
int g_expectedLauncherQuestions = 1;
int g_launcherQuestions = 0;

Exit g_exit = Exit::FileMenu;
bool g_waitForPicture = false;

// The settings file of the child's home, and what it was before the start (checked when set).
QByteArray g_settingsFile;
bool g_checkSettingsUntouched = false;
struct stat g_settingsBefore {};

// The store keeps its key and value names as plain text.
bool settingsFileNames(const char* name)
{
    QFile file(QFile::decodeName(g_settingsFile));
    return file.open(QIODevice::ReadOnly) && file.readAll().contains(name);
}

bool settingsFileUntouched()
{
    struct stat st {};
    return ::stat(g_settingsFile.constData(), &st) == 0 && st.st_ino == g_settingsBefore.st_ino &&
           st.st_mtim.tv_sec == g_settingsBefore.st_mtim.tv_sec && st.st_mtim.tv_nsec == g_settingsBefore.st_mtim.tv_nsec;
}

kx::browse::TFrmMain* mainWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* frm = qobject_cast<kx::browse::TFrmMain*>(w); frm && frm->isVisible())
            return frm;
    return nullptr;
}

// The first start asks about the desktop launcher before the window shows; the answer is No, so
// nothing is written to the desktop folder.
bool answerLauncherQuestion()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box || !box->isVisible() || !box->text().startsWith(QStringLiteral("是否在桌面上创建")))
            continue;
        if (!g_settingsFile.isEmpty() && !settingsFileNames("Shortcut"))
            std::_Exit(kOfferNotStoredFirst);
        ++g_launcherQuestions;
        box->button(QMessageBox::No)->click();
        return true;
    }
    return false;
}

void takeTheWayOut(kx::browse::TFrmMain& frm)
{
    if (g_launcherQuestions != g_expectedLauncherQuestions)
        std::_Exit(kWrongLauncherQuestions);
    switch (g_exit) {
    case Exit::FileMenu:
        frm.findChild<QAction*>(QStringLiteral("MenuItem_File_Exit"))->trigger();
        break;
    case Exit::EscKey: {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &frm;
        QCoreApplication::sendEvent(target, &press);
        break;
    }
    case Exit::ToolButton:
        frm.findChild<QAbstractButton*>(QStringLiteral("SpeedButton_Exit"))->click();
        break;
    case Exit::CloseWindow:
        frm.close();
        break;
    case Exit::CloseDuringSlideShow: {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_S, Qt::NoModifier);
        QCoreApplication::sendEvent(&frm, &press);
        // Closed once the show has shown a picture of its own.
        auto* poll = new QTimer(qApp);
        QObject::connect(poll, &QTimer::timeout, qApp, [poll, &frm] {
            const auto& display = kx::browse::Objects().PictureDisplay;
            if (!display || !display->SlideShowRunning() || !display->FileName().endsWith(QLatin1String("two.png")))
                return;
            poll->stop();
            frm.close();
        });
        poll->start(20);
        break;
    }
    }
}

// Runs inside the child's application object as soon as it exists.
void armExit()
{
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, qApp, [poll] {
        if (answerLauncherQuestion())
            return;
        kx::browse::TFrmMain* frm = mainWindow();
        if (!frm || !frm->Ready())
            return;
        const auto& display = kx::browse::Objects().PictureDisplay;
        if (g_waitForPicture && !(display && display->Loaded()))
            return;
        if (g_checkSettingsUntouched && !settingsFileUntouched())
            std::_Exit(kSettingsWrittenOnTheWayToThePicture);
        // The named picture shows before its folder is listed; a show needs the listed folder.
        if (g_exit == Exit::CloseDuringSlideShow && frm->Browser()->ShellList()->Count() < 2)
            return;
        poll->stop();
        takeTheWayOut(*frm);
    });
    poll->start(20);
    // A program that never gets ready (or never shows the picture) fails instead of hanging.
    QTimer::singleShot(30000, qApp, [] { std::_Exit(kNeverReady); });
}
Q_COREAPP_STARTUP_FUNCTION(armExit)

[[noreturn]] void runProgram(const QString& root, const QString& picture, bool keepRoot = false)
{
    for (const char* sub : {"home", "run", "config", "cache"})
        QDir().mkpath(root + "/" + sub);
    ::chmod(QFile::encodeName(root + "/run").constData(), 0700);
    qputenv("HOME", QFile::encodeName(root + "/home"));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root + "/run"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + "/config"));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(root + "/cache"));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QByteArray program = "kaleidopix";
    static QByteArray argument = QFile::encodeName(picture);
    static char* argv[] = {program.data(), argument.data(), nullptr};
    static int argc = picture.isEmpty() ? 1 : 2;
    int code = 0;
    {
        kx::app::TProgramStart start(argc, argv);
        code = start.Run();
    }
    if (!keepRoot)
        QDir(root).removeRecursively();
    std::exit(code);
}

struct ExitCase {
    Exit how;
    bool withPicture;
    const char* name;
    bool secondPicture = false;
};

void PrintTo(const ExitCase& c, std::ostream* os)
{
    *os << c.name;
}

class ProgramExit : public ::testing::TestWithParam<ExitCase> {};

TEST_P(ProgramExit, EndsWithCodeZero)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString picture;
    if (GetParam().withPicture) {
        QDir().mkpath(dir.path() + "/pictures");
        picture = dir.path() + "/pictures/one.png";
        QImage image(64, 48, QImage::Format_RGB888);
        image.fill(Qt::darkCyan);
        ASSERT_TRUE(image.save(picture, "PNG"));
        if (GetParam().secondPicture) {
            ASSERT_TRUE(image.save(dir.path() + "/pictures/two.png", "PNG"));
        }
    }
    g_exit = GetParam().how;
    g_expectedLauncherQuestions = 1;
    g_waitForPicture = GetParam().withPicture;
    EXPECT_EXIT(runProgram(dir.path(), picture), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Ways, ProgramExit,
                         ::testing::Values(ExitCase{Exit::FileMenu, false, "FileMenu"},
                                           ExitCase{Exit::EscKey, false, "EscKey"},
                                           ExitCase{Exit::ToolButton, true, "ToolButtonWithPicture"},
                                           ExitCase{Exit::EscKey, true, "EscKeyWithPicture"},
                                           ExitCase{Exit::CloseWindow, true, "CloseWindowWithPicture"},
                                           ExitCase{Exit::CloseDuringSlideShow, true, "CloseWindowDuringSlideShow", true}),
                         [](const ::testing::TestParamInfo<ExitCase>& info) { return std::string(info.param.name); });

// The launcher question comes at the first start only: its answer is stored before it is asked,
// so the next start in the same home goes straight to the window.
TEST(ProgramStartOffer, LauncherIsOfferedAtTheFirstStartOnly)
{
    // Both starts must share one home; a re-executed child would make a temporary folder of its
    // own, a forked one keeps the parent's.
    ::testing::FLAGS_gtest_death_test_style = "fast";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    g_exit = Exit::FileMenu;
    g_waitForPicture = false;
    g_expectedLauncherQuestions = 1;
    EXPECT_EXIT(runProgram(dir.path(), QString(), true), ::testing::ExitedWithCode(0), "");
    g_expectedLauncherQuestions = 0;
    EXPECT_EXIT(runProgram(dir.path(), QString(), true), ::testing::ExitedWithCode(0), "");
    EXPECT_FALSE(QDir(dir.path() + "/home/Desktop").exists() &&
                 !QDir(dir.path() + "/home/Desktop").entryList({"*.desktop"}, QDir::Files).isEmpty())
        << "a declined offer wrote a launcher";
}

// The first start stores the launcher answer before asking; a later start writes nothing to
// the settings file until its window is up with the named picture shown (what the start changes
// is written once it has settled, and at the end).
TEST(ProgramStartWrites, OnlyTheLauncherAnswerGoesToDiskBeforeThePictureIsShown)
{
    ::testing::FLAGS_gtest_death_test_style = "fast";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir().mkpath(dir.path() + "/pictures");
    const QString picture = dir.path() + "/pictures/one.png";
    QImage image(64, 48, QImage::Format_RGB888);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(picture, "PNG"));
    g_settingsFile = QFile::encodeName(dir.path() + "/config/kaleidopix/current_user.kxreg");
    g_exit = Exit::FileMenu;
    g_waitForPicture = true;
    g_expectedLauncherQuestions = 1;
    EXPECT_EXIT(runProgram(dir.path(), picture, true), ::testing::ExitedWithCode(0), "");
    ASSERT_EQ(::stat(g_settingsFile.constData(), &g_settingsBefore), 0);
    g_expectedLauncherQuestions = 0;
    g_checkSettingsUntouched = true;
    EXPECT_EXIT(runProgram(dir.path(), picture, true), ::testing::ExitedWithCode(0), "");
    g_checkSettingsUntouched = false;
    g_settingsFile.clear();
}

} // namespace
