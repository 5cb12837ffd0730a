#include "browse/FrmMain.h"

#include "settings/ProgramValues.h"
#include "browse/ui/MainBrowser.h"
#include "browse/MainLayoutStore.h"
#include "browse/ProgramObjects.h"
#include "browse/ShellList.h"
#include "common/PathText.h"
#include "platform/SingleInstance.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include <cstdio>

namespace kx::browse {

const QString TFrmMain::kCaption = QStringLiteral("Zoma数码照片浏览器 v5.8");

TFrmMain::TFrmMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(kCaption);
    setMinimumSize(640, 480);
    browser_ = new TMainBrowser(*this);
}

TFrmMain::~TFrmMain()
{
    // The browsing panes have hooked themselves into the program-wide objects, and the window's
    // widgets (the EXIF lists and menus among them) point at those objects too: both go while
    // the objects still exist, and only then are the objects freed.
    delete browser_;
    browser_ = nullptr;
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    if (ownsProgramObjects_)
        ReleaseAtMainWindowEnd();
}

bool TFrmMain::SlideShowRunning() const
{
    const auto& display = Objects().PictureDisplay;
    return display && display->SlideShowRunning();
}

bool TFrmMain::FullScreenMode() const
{
    const auto& display = Objects().PictureDisplay;
    return display && display->FullScreen();
}

void TFrmMain::SetCurrentFolder(const QString& folder)
{
    currentFolder_ = kx::common::WithTrailingBackslash(folder);
}

void TFrmMain::ClearFileToSelect()
{
    selectFolder_.clear();
    selectName_.clear();
}

void TFrmMain::PrepareAtStart()
{
    ready_ = true;
    busy_ = false;
    setWindowTitle(kCaption);
    QGuiApplication::setApplicationDisplayName(kCaption);
}

void TFrmMain::LoadLayout()
{
    TMainLayoutStore store(kx::settings::Registry());
    recentFolders_ = store.RecentFolders();
    QRect work(0, 0, 1024, 768);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        work = screen->availableGeometry();
    const QSize size = store.WindowSize(work);
    setMaximumSize(std::max(TMainLayoutStore::kMinimumWindow.width(), work.width()),
                   std::max(TMainLayoutStore::kMinimumWindow.height(), work.height()));
    resize(size);
    move(work.left() + std::max(0, (work.width() - size.width()) / 2),
         work.top() + std::max(0, (work.height() - size.height()) / 2));
    browser_->LoadLayout();
}

void TFrmMain::Trace(const QString& line) const
{
    if (qEnvironmentVariable("KALEIDOPIX_TRACE_HANDOVER") != QLatin1String("1"))
        return;
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void TFrmMain::OpenFileRequest(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty())
        return;
    if (info.isDir()) {
        // A folder is opened itself, with nothing to select in it.
        selectFolder_ = kx::common::WithTrailingBackslash(QDir::cleanPath(info.absoluteFilePath()));
        selectName_.clear();
    } else if (info.isFile()) {
        selectFolder_ = kx::common::WithTrailingBackslash(info.absolutePath());
        selectName_ = info.fileName();
    } else {
        return;
    }
    const bool otherFolder = selectFolder_.compare(currentFolder_, Qt::CaseInsensitive) != 0;
    Trace(QStringLiteral("open-file\t%1\t%2\t%3")
              .arg(selectFolder_, selectName_, otherFolder ? QStringLiteral("navigate") : QStringLiteral("refresh")));
    // The named picture is decoded and shown while its folder is still being listed; the
    // listing selects it when it gets there. A file the list will not hold is not shown ahead.
    if (!selectName_.isEmpty() && browser_ && TShellList::IsPictureName(selectName_))
        browser_->Display().ShowAhead(selectFolder_ + selectName_);
    if (otherFolder)
        emit navigateRequested(selectFolder_);
    else
        emit refreshRequested();
}

void TFrmMain::HandOverMessage(quint32 message)
{
    if (message == kx::platform::kHandOverMessage)
        ReceiveHandOver();
}

void TFrmMain::ReceiveHandOver()
{
    const QString tempFolder = kx::settings::Program().TempFolder;
    if (tempFolder.isEmpty())
        return;
    const QString file = tempFolder + QString::fromLatin1(kx::platform::kHandOverFileName);
    if (!QFileInfo::exists(file) && !QFileInfo(file).isSymLink())
        return;
    if (!ready_ || busy_ || SlideShowRunning() || editingLabel_) {
        QFile::remove(file);
        Trace(QStringLiteral("dropped\tnot ready"));
        return;
    }
    QByteArray bytes;
    switch (kx::platform::TakeHandOverFile(file, &bytes)) {
    case kx::platform::HandOverRead::Missing:
        return;
    case kx::platform::HandOverRead::Unreadable:
        Trace(QStringLiteral("dropped\tunreadable"));
        return;
    case kx::platform::HandOverRead::TooLong:
        Trace(QStringLiteral("dropped\ttoo long"));
        return;
    case kx::platform::HandOverRead::Ok:
        break;
    }
    OpenFileRequest(QFile::decodeName(bytes));
    BringToFront();
}

void TFrmMain::BringToFront()
{
    if (FullScreenMode()) {
        emit fullScreenToFrontRequested();
        return;
    }
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void TFrmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (shownOnce_)
        return;
    shownOnce_ = true;
    // A named file or folder that is gone leaves nothing to open: the window starts as without
    // one rather than on no folder at all.
    const QFileInfo named(commandLineFile_);
    if (!commandLineFile_.isEmpty() && (named.isFile() || named.isDir())) {
        OpenFileRequest(commandLineFile_);
        startedWithFile_ = named.isFile();
        return;
    }
    // Without a file: the most recent folder, or the home folder when it is gone.
    QString folder = recentFolders_.isEmpty() ? QString() : recentFolders_.first();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = kx::common::WithTrailingBackslash(QDir::homePath());
    emit navigateRequested(folder);
}

void TFrmMain::closeEvent(QCloseEvent* event)
{
    // The show ends at once, whatever step it was at.
    if (SlideShowRunning())
        emit stopSlideShowRequested();
    kx::settings::Program().AppActive = false;
    event->accept();
}

void TFrmMain::ExitApplication()
{
    kx::settings::Program().AppActive = false;
    QCoreApplication::exit(0);
}

} // namespace kx::browse
