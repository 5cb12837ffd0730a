#include "app/ProgramStart.h"

#include "app/EventLoopHeartbeat.h"
#include "app/KaleidopixApplication.h"
#include "app/ProgramIcon.h"
#include "settings/ProgramValues.h"
#include "app/SettingsFailureNotice.h"
#include "settings/SettingsMigration.h"
#include "browse/FrmMain.h"
#include "browse/ProgramHints.h"
#include "browse/ProgramObjects.h"
#include "common/PathText.h"
#include "platform/PrivateTempFolder.h"
#include "platform/SingleInstance.h"

#include "browse/DesktopToolCommands.h"
#include "browse/ui/MainBrowser.h"
#include "common/ui/FrmSelectPathForm.h"
#include "common/ui/KLX_DataModule.h"

#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTimer>

#include <cstdio>

namespace kx::app {

using kx::settings::Program;
using kx::settings::Registry;
using kx::settings::kSettingsRoot;
using kx::settings::TVxRegistryControl;

namespace {

void trace(const char* line)
{
    if (qEnvironmentVariable("KALEIDOPIX_TRACE_HANDOVER") == QLatin1String("1")) {
        std::puts(line);
        std::fflush(stdout);
    }
}

} // namespace

TProgramStart::TProgramStart(int& argc, char** argv) : argc_(argc), argv_(argv)
{
    if (argc > 1 && argv[1][0] != '\0') {
        const QString arg = QFile::decodeName(argv[1]);
        // A relative path means the folder this start was run in; the first instance runs
        // elsewhere, so it gets the full path.
        fileArgument_ = QDir::isAbsolutePath(arg) ? QByteArray(argv[1]) : QFile::encodeName(QDir::current().absoluteFilePath(arg));
    }
}

TProgramStart::~TProgramStart() = default;

int TProgramStart::Run()
{
    // 1. The application object.
    app_ = std::make_unique<TKaleidopixApplication>(argc_, argv_);
    TEventLoopHeartbeat::StartFromEnvironment(app_.get());
    Program().AppActive = false;

    // 2. Global set-up; 3. the start-up check ends a later instance before any window exists.
    GlobalSetUp();
    if (StartUpCheck() != kContinue) {
        Program().InstanceMutex.reset();
        return 0;
    }
    // 4. Application title.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Zoma数码照片浏览器"));
    // Every window's icon, and the desktop entry a Wayland desktop matches the windows with.
    QGuiApplication::setWindowIcon(ProgramIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("kaleidopix"));
    // 5.-7. Windows, their preparation, settings. What building and opening the windows changes
    // (their sizes, columns and bars, the start folder among the recent ones) is written once the
    // start has settled, off the way to the first picture.
    Registry().HoldWrites();
    CreateWindows();
    PrepareMainWindow();
    AfterCreation();
    // 8. Run.
    Program().AppActive = true;
    if (!fileArgument_.isEmpty())
        frmMain_->SetCommandLineFile(QFile::decodeName(fileArgument_));
    frmMain_->show();
    trace("ready");
    QTimer::singleShot(kStartSettleMs, app_.get(), [] {
        if (auto& registry = Program().Registry)
            registry->ReleaseWrites();
    });
    const int code = app_->exec();
    if (auto& registry = Program().Registry)
        registry->ReleaseWrites();
    Program().AppActive = false;
    ReleaseWindows();
    return code;
}

void TProgramStart::GlobalSetUp()
{
    auto& program = Program();
    auto& objects = kx::browse::Objects();
    objects.SlideShowStyle = std::make_unique<kx::browse::TSlideShowStyle>();
    program.Registry = std::make_unique<TVxRegistryControl>();
    program.Registry->SetRootPath(kSettingsRoot);
    MigrateSettings(*program.Registry);
    program.FullScreenThumbShown = false;
    program.FullScreenFileInfoShown = false;
    program.FullScreenExifShown = false;
    program.ExeFolder = kx::common::WithTrailingBackslash(QCoreApplication::applicationDirPath());
    int screenWidth = 1280;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        screenWidth = screen->geometry().width();
    kx::browse::CreateEngines(*program.Registry, screenWidth);
    QString why;
    program.TempFolder = kx::platform::PrivateTempFolder(&why);
    if (program.TempFolder.isEmpty())
        qWarning("kaleidopix: no private temporary folder (%s)", qPrintable(why));
}

int TProgramStart::StartUpCheck()
{
    // The Windows 9x refusal has no meaning on Linux: that check always passes.
    auto& program = Program();
    if (program.TempFolder.isEmpty())
        return kContinue;  // without a private folder there is no lock to share: run alone
    program.InstanceMutex = std::make_unique<kx::platform::InstanceLock>(program.TempFolder);
    if (!program.InstanceMutex->alreadyHeld())
        return kContinue;

    // A later instance: hand the file over when the first one answers, then end silently.
    kx::platform::InstanceClient client(kx::platform::InstanceSocketPath(program.TempFolder));
    if (client.connectToFirst() && !fileArgument_.isEmpty()) {
        const QString file = program.TempFolder + QString::fromLatin1(kx::platform::kHandOverFileName);
        if (kx::platform::WriteHandOverFile(file, fileArgument_))
            client.post(kx::platform::kHandOverMessage);
    }
    return kSecondInstance;
}

void TProgramStart::CreateWindows()
{
    // The four full-screen windows follow the folder chooser here as they are built.
    frmMain_ = new kx::browse::TFrmMain;
    frmMain_->SetOwnsProgramObjects(true);
    auto& objects = kx::browse::Objects();
    objects.DataModule = new kx::common::TKLX_DataModule(frmMain_);
    QObject::connect(objects.DataModule, &kx::common::TKLX_DataModule::destroying, [] { Program().AppActive = false; });
    if (auto& display = objects.PictureDisplay) {
        kx::common::TKLX_DataModule* dm = objects.DataModule;
        QObject::connect(display.get(), &kx::browse::TPictureDisplay::bitmapsChanged, dm,
                         [dm](const kx::imaging::Bitmap& shown, const kx::imaging::Bitmap& preloaded) {
                             dm->DisplayBitmap = shown;
                             dm->PreloadBitmap = preloaded;
                         });
    }
    objects.SelectPathForm = new kx::common::TFrmSelectPathForm(frmMain_);
}

void TProgramStart::PrepareMainWindow()
{
    new kx::browse::TProgramHints(app_.get());
    frmMain_->PrepareAtStart();
    ShowSettingsFailureOver(Registry(), frmMain_);
    if (auto& display = kx::browse::Objects().PictureDisplay)
        display->EnterWindowedState();
    // A later instance finds this window through the socket from now on.
    if (!Program().TempFolder.isEmpty()) {
        server_ = new kx::platform::InstanceServer(kx::platform::InstanceSocketPath(Program().TempFolder), frmMain_);
        QObject::connect(server_, &kx::platform::InstanceServer::messageReceived, frmMain_,
                         &kx::browse::TFrmMain::HandOverMessage);
        if (!server_->listen())
            qWarning("kaleidopix: cannot receive files from later starts: %s", qPrintable(server_->errorString()));
    }
}

void TProgramStart::AfterCreation()
{
    auto& reg = Registry();
    auto& objects = kx::browse::Objects();
    // Asked once, before the objects load their settings: the answer is stored first, so a
    // program killed while the question is open does not ask again.
    if (auto* browser = frmMain_->Browser(); browser && browser->DesktopTools())
        browser->DesktopTools()->OfferDesktopShortcutAtFirstRun();
    if (objects.PictureDisplay)
        objects.PictureDisplay->LoadSettings(reg);
    if (objects.ExifPanel)
        objects.ExifPanel->LoadSettings();
    if (objects.SlideShowStyle)
        objects.SlideShowStyle->LoadSettings(reg);
    if (objects.FileListDisplay)
        objects.FileListDisplay->LoadSettings();
    frmMain_->LoadLayout();
    objects.ExecProgramSlots.Load(reg, kx::platform::DefaultCommandRunner());
    if (auto* browser = frmMain_->Browser(); browser && browser->DesktopTools())
        browser->DesktopTools()->ShowExecSlots();
}

void TProgramStart::ReleaseWindows()
{
    // Reverse order of creation; the main window goes last and frees the program-wide objects.
    auto& objects = kx::browse::Objects();
    delete objects.SelectPathForm;
    objects.SelectPathForm = nullptr;
    delete objects.DataModule;
    objects.DataModule = nullptr;
    delete frmMain_;
    frmMain_ = nullptr;
    server_ = nullptr;
}

} // namespace kx::app
