// Try the slide show and the full-screen windows by hand: a full-screen show over the pictures
// of a folder, with the companions at the edges. Space pauses, E forces the EXIF window,
// O opens the preferences, Esc ends.
#include "settings/VxRegistryControl.h"
#include "browse/slideshow/SlideShowStyle.h"
#include "browse/fullscreen/FrmFullScreenExifInfo.h"
#include "browse/fullscreen/FrmFullScreenFileInfo.h"
#include "browse/fullscreen/FrmFullScreenThumb.h"
#include "browse/fullscreen/FrmFullScreenView.h"
#include "browse/fullscreen/FullScreenSwitch.h"
#include "browse/fullscreen/PicShowWidget.h"
#include "browse/slideshow/SlideShowController.h"
#include "browse/slideshow/SlideShowHost.h"
#include "desktop/ui/FrmKaleidopixOption.h"
#include "platform/MemoryRegistryBackend.h"
#include "platform/ScreenSaverInhibitor.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

using namespace kx;

namespace {

// Serves the slide show controller over a fixed, name-sorted list of paths, keeping the last
// decoded picture in next; main must set show, change, thumb and info before Start, since the
// overrides call them without checks.
class TryHost final : public slideshow::TSlideShowHost {
public:
    int PictureCount() const override { return int(paths.size()); }
    int SelectedIndex() const override { return selected; }
    QString EntryPath(int index) const override { return paths.at(index); }
    // A hand-run tool: the picture is read at once and its outcome handed back on the next turn
    // of the event loop, as the main window's preloader does when its decode arrives.
    void RequestPicture(const QString& path) override
    {
        // The decode runs synchronously, scaled to fit the active player with aspect kept: a 4000
        // x 3000 file in a 1920 x 1080 player comes out 1440 x 1080.
        QImageReader reader(path);
        reader.setAutoTransform(true);
        const QSize area = change->ActivePlayer().size();
        if (reader.size().isValid())
            reader.setScaledSize(reader.size().scaled(area, Qt::KeepAspectRatio));
        next = reader.read();
        // A null image reports outcome 4 and any successful read reports 0.
        const int outcome = next.isNull() ? 4 : 0;
        // With show as the context object, the delivery is dropped if the controller is gone; a
        // cancel that arrives before this runs suppresses the delivery, and the flag is then
        // cleared.
        QTimer::singleShot(0, show, [this, path, outcome] {
            if (!cancelled)
                show->PictureLoaded(path, outcome);
            cancelled = false;
        });
    }
    void CancelPictureRequest() override { cancelled = true; }
    void SetLoadMeter(int) override {}
    void RefreshExif() override {}
    void MoveSelection(int, int n) override
    {
        selected = n;
        // The strip is refilled with every path and n as current; the position is one-based, so n
        // = 0 of 12 reads "1/12".
        thumb->Fill(QFileInfo(paths.at(n)).absolutePath(), paths, n);
        browse::TPictureStatusTexts s;
        s.FileName = QFileInfo(paths.at(n)).fileName();
        s.Position = QStringLiteral("%1/%2").arg(n + 1).arg(paths.size());
        // The size shown is that of the scaled decode, not of the file, and it is empty when the
        // read failed.
        s.Resolution = next.isNull() ? QString() : QStringLiteral("%1 x %2").arg(next.width()).arg(next.height());
        info->SetStatus(s);
    }
    void ShowPicture(int effect) override
    {
        fullscreen::TPicShowWidget& p = change->ActivePlayer();
        p.Player().SetEffect(effect);
        // Centres the picture in the player: 1440 x 1080 in a 1920 x 1080 player lands at x = 240.
        QRect r(QPoint(0, 0), next.size());
        r.moveCenter(p.rect().center());
        p.ShowBitmap(next, r);
    }
    // Both queries go to whichever player the switch has active, so they follow the show between
    // windows.
    bool PlayerPlaying() const override { return change->ActivePlayer().Player().Playing(); }
    void StopPlayer() override { change->ActivePlayer().Player().Stop(); }
    void EnterSlideMode() override {}
    // The show's end is the end of this tool.
    void LeaveSlideMode() override { qApp->quit(); }
    void ShowStartWarning(const QString& text, const QString& caption) override
    {
        QMessageBox::warning(nullptr, caption, text);
    }

    QStringList paths;
    slideshow::TSlideShowController* show = nullptr;
    bool cancelled = false;
    int selected = 0;
    QImage next;
    fullscreen::TFullScreenSwitch* change = nullptr;
    fullscreen::TFrmFullScreenThumb* thumb = nullptr;
    fullscreen::TFrmFullScreenFileInfo* info = nullptr;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    TryHost host;
    // The match order becomes the show order; other file types are skipped.
    for (const QFileInfo& f : QDir(folder).entryInfoList({"*.jpg", "*.JPG", "*.jpeg", "*.png"}, QDir::Files, QDir::Name))
        host.paths << f.absoluteFilePath();

    settings::TVxRegistryControl registry(std::make_unique<platform::MemoryRegistryBackend>());
    browse::TSlideShowStyle style;
    style.LoadSettings(registry);
    // Set after LoadSettings, so it overrides the loaded delay.
    style.Delay = 1500;
    platform::TScreenSaverInhibitor inhibitor;
    slideshow::TSlideShowController show(host, style, &inhibitor);
    // The host needs the controller before Start, because requests are answered through it.
    host.show = &show;

    const QRect screen = app.primaryScreen()->geometry();
    const QRect work = app.primaryScreen()->availableGeometry();
    fullscreen::TFrmFullScreenThumb thumb;
    fullscreen::TFrmFullScreenExifInfo exif;
    fullscreen::TFrmFullScreenFileInfo info;
    fullscreen::TFrmFullScreenView view;
    thumb.LoadSettings(registry, work.height());
    exif.LoadSettings(registry, screen.size(), work.height());
    view.SetCompanions(&thumb, &exif, &info);
    view.Place(screen, work);
    view.ShowPlayer(true);
    fullscreen::TPicShowWidget mainPlayer;
    struct : fullscreen::TFullScreenFlag {
        bool FullScreen() const override { return on; }
        void SetFullScreen(bool value) override { on = value; }
        bool on = true;
    } fullScreen;
    // The switch chooses between the main player and the view's own, starting full screen.
    fullscreen::TFullScreenSwitch change(show, fullScreen, mainPlayer, *view.PicShow_FullScreenView);
    host.change = &change;
    host.thumb = &thumb;
    host.info = &info;
    // Both players get the same step delay and report finishing to the controller, so it advances
    // whichever one is active.
    for (auto* p : {&mainPlayer, view.PicShow_FullScreenView}) {
        p->Player().SetStepDelay(style.Speed);
        QObject::connect(&p->Player(), &slideshow::TTransitionPlayer::finished, &show,
                         &slideshow::TSlideShowController::TransitionFinished);
    }
    QObject::connect(&view, &fullscreen::TFrmFullScreenView::keyPressed, [&](int key, Qt::KeyboardModifiers) {
        switch (key) {
        case Qt::Key_Space: show.TogglePause(); break;
        case Qt::Key_E:
            // Only switching the flag on shows the window at once.
            view.SetForceExif(!view.ForceExif());
            if (view.ForceExif())
                view.ShowExifWindow();
            break;
        case Qt::Key_O: {
            // style.Speed is only read once, at startup, so step-delay changes reach the players
            // through this connection.
            desktop::TFrmKaleidopixOption options(style, registry, &view);
            QObject::connect(&options, &desktop::TFrmKaleidopixOption::stepDelayChanged, [&](int ms) {
                mainPlayer.Player().SetStepDelay(ms);
                view.PicShow_FullScreenView->Player().SetStepDelay(ms);
            });
            // The show stays paused while the modal dialog runs and resumes after it closes.
            show.SetPaused(true);
            options.exec();
            show.SetPaused(false);
            break;
        }
        case Qt::Key_Escape:
            show.Stop();
            // If the show is still running after Stop, the quit is left to LeaveSlideMode.
            if (!show.Running())
                app.quit();
            break;
        default: break;
        }
    });
    view.show();
    info.show();
    // If the show cannot start, the tool exits with 1 before entering the event loop.
    if (!show.Start())
        return 1;
    return app.exec();
}
