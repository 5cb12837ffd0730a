#pragma once
#include "browse/exifpanel/ExifPanelModel.h"
#include "browse/slideshow/SlideShowHost.h"
#include "browse/ui/BusyGuards.h"

#include <QObject>
#include <QRect>
#include <memory>

class QMenu;

namespace kx::fullscreen {
class TFrmFullScreenExifInfo;
class TFrmFullScreenFileInfo;
class TFrmFullScreenThumb;
class TFrmFullScreenView;
class TFullScreenSwitch;
class TPicShowWidget;
}
namespace kx::platform {
class TScreenSaverInhibitor;
}
namespace kx::slideshow {
class TSlideShowController;
}

namespace kx::browse {

class TMainBrowser;
class TFrmMain;
class TSlideShowStyle;

// The main window's slide show and full screen: the show's controller and its host, the two
// transition players (PicShow beside Image_SingleView, PicShow_FullScreenView in the full-screen
// view), the full-screen view with its three companions, and moving the picture between the
// window and full screen, also while a show runs. The show runs on the name list of the
// browser; the screen saver stays away while it runs.
class TMainSlideShow : public QObject, public kx::slideshow::TSlideShowHost, public TExifPanelHost {
    Q_OBJECT
public:
    TMainSlideShow(TMainBrowser& browser, TFrmMain& window);
    ~TMainSlideShow() override;

    bool Running() const;
    bool Paused() const;
    bool FullScreen() const;
    kx::slideshow::TSlideShowController& Controller() { return *controller_; }
    kx::fullscreen::TPicShowWidget& MainPlayer() const { return *mainPlayer_; }
    kx::fullscreen::TFrmFullScreenView& View() const { return *view_; }
    kx::fullscreen::TFrmFullScreenThumb& Strip() const { return *thumb_; }
    kx::fullscreen::TFrmFullScreenExifInfo& ExifWindow() const { return *exif_; }
    kx::fullscreen::TFrmFullScreenFileInfo& InfoBar() const { return *info_; }
    // The player the show draws into now.
    kx::fullscreen::TPicShowWidget& ActivePlayer() const;
    // The shown picture's zoom in the active player, in percent; negative when no show runs.
    double PlayerZoom() const;

    // Replaces the screen-saver service (tests); only while no show runs.
    void SetScreenSaverInhibitor(std::unique_ptr<kx::platform::TScreenSaverInhibitor> inhibitor);

    // ---- Commands ----
    void Start();
    void Stop();
    void TogglePause();
    void EnterFullScreen();
    void LeaveFullScreen();
    void ToggleFullScreen();
    // Key E in full screen: hides the EXIF window when shown, else shows it and keeps it shown.
    void ToggleExifWindow();
    // Both players step at the slide-show style's speed.
    void ApplyStepDelay();
    // The strip shows the folder again when it is visible.
    void UpdateStrip();
    bool StripShown() const;
    // The file list menu's size command while the strip is shown: the strip's own size
    // ("FSThumb\ThumbSize"), its cells refilled at it.
    void SetStripThumbSize(int index);

    // ---- TSlideShowHost ----
    int PictureCount() const override;
    int SelectedIndex() const override;
    QString EntryPath(int index) const override;
    void RequestPicture(const QString& path) override;
    void CancelPictureRequest() override;
    void SetLoadMeter(int percent) override;
    void RefreshExif() override;
    void MoveSelection(int current, int next) override;
    void ShowPicture(int effect) override;
    bool PlayerPlaying() const override;
    void StopPlayer() override;
    void EnterSlideMode() override;
    void LeaveSlideMode() override;
    void ShowStartWarning(const QString& text, const QString& caption) override;

    // ---- TExifPanelHost ----
    bool IsFullScreen() const override;
    bool FullScreenExifShown() const override;
    bool SlideShowRunning() const override;

signals:
    void slideModeChanged(bool on);
    void fullScreenChanged(bool on);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildFullScreenWindows();
    void makeController(kx::platform::TScreenSaverInhibitor* inhibitor);
    void fullScreenLeft();
    void stripEntrySelected(int index);
    void placeView();
    // A folder listed in full screen shows its first picture when nothing was selected there.
    void folderListed();
    // After a command of the file list menu opened from the strip, while the strip stays: the
    // mouse goes back inside it, so the strip does not hide under the menu's last position.
    void stripMenuCommandDone();
    // The rectangle a picture of `size` takes in `player`: fitted into it when larger, centred.
    static QRect FitRect(QSize picture, QSize player);

    TMainBrowser& b_;
    TFrmMain& w_;
    TSlideShowStyle* style_ = nullptr;
    std::unique_ptr<kx::platform::TScreenSaverInhibitor> inhibitor_;
    std::unique_ptr<kx::slideshow::TSlideShowController> controller_;
    std::unique_ptr<kx::fullscreen::TFullScreenSwitch> switch_;
    kx::fullscreen::TPicShowWidget* mainPlayer_ = nullptr;
    kx::fullscreen::TFrmFullScreenView* view_ = nullptr;
    kx::fullscreen::TFrmFullScreenThumb* thumb_ = nullptr;
    kx::fullscreen::TFrmFullScreenExifInfo* exif_ = nullptr;
    kx::fullscreen::TFrmFullScreenFileInfo* info_ = nullptr;
    bool slideMode_ = false;
    // The wait cursor over the program while the show runs.
    std::unique_ptr<TWaitCursor> wait_;
    bool leaving_ = false;
    bool stripMenu_ = false;  // the file list menu was opened from the strip
};

} // namespace kx::browse
