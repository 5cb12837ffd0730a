#pragma once
#include "browse/PictureFacts.h"
#include "browse/PicturePreloader.h"
#include "browse/PictureStatus.h"
#include "browse/ZoomRules.h"
#include "browse/fullscreen/FullScreenSwitch.h"
#include "imaging/Bitmap.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>

class QPainter;
class QTimer;

namespace kx::settings {
class TVxRegistryControl;
}
namespace kx::imaging {
class ImageView;
}
namespace kx::exif {
class CExifInfo;
}

namespace kx::browse {

// What the display asks of the list it shows pictures from (the main window's name list).
class TPictureDisplayHost {
public:
    virtual ~TPictureDisplayHost() = default;
    virtual int SelectedIndex() const = 0;  // -1 for none
    virtual int PictureCount() const = 0;
    virtual int SelectedCount() const = 0;
    // The transition player's zoom in percent while a slide show runs; negative when none.
    virtual double SlideShowZoom() const { return -1; }
};

// Shows one picture at a time in the main window or the full-screen view, and owns the flags
// that tell the rest of the program whether a slide show runs and whether full screen is on.
// The shown picture and the preloaded one (TPicturePreloader) each come with their facts; the
// preloaded one is taken by moving it over, so no decoding is needed. Every decode runs on a
// worker (DecodePicture) so browsing stays responsive.
//
// Its rules live apart: the zoom steps and modes in ZoomRules.h, the status texts in
// PictureStatus.h, the shooting-time overlay in ui/PictureOverlay.h.
class TPictureDisplay : public QObject, public kx::fullscreen::TFullScreenFlag, private TPreloaderHost {
    Q_OBJECT
public:
    using ZoomMode = zoom::Mode;
    static constexpr int FitWindow = zoom::FitWindow;
    static constexpr int ActualSize = zoom::ActualSize;
    static constexpr int FitHeight = zoom::FitHeight;
    static constexpr int FitWidth = zoom::FitWidth;
    static constexpr int FillWindow = zoom::FillWindow;
    static constexpr int Percentage = zoom::Percentage;
    enum LoadResult { Pending = -2, Unchanged = -1, Done = 0, FileMissing = 1, UnknownFormat = 2, ZeroSize = 3, DecodeFailed = 4 };

    using StatusTexts = TPictureStatusTexts;

    TPictureDisplay();
    ~TPictureDisplay() override;
    // The engine whose record is the shown picture's (the EXIF panel shows it; the shooting time
    // and orientation come from it). Without one the orientation is read from the file alone.
    void SetExifEngine(kx::exif::CExifInfo* engine) { exif_ = engine; }
    TPictureDisplay(const TPictureDisplay&) = delete;
    TPictureDisplay& operator=(const TPictureDisplay&) = delete;

    // Reads section "PicDisp"; the zoom always starts as fit window at 100 percent.
    void LoadSettings(kx::settings::TVxRegistryControl& registry);
    // The windowed single-picture state the main window starts in.
    void EnterWindowedState();

    // ---- Where the picture goes (set by the windows) ----
    kx::imaging::ImageView* View() const { return view_; }  // Image_SingleView
    void SetView(kx::imaging::ImageView* view) { view_ = view; }
    // The full-screen view, when it exists.
    kx::imaging::ImageView* FullScreenView() const { return fullScreenView_; }
    void SetFullScreenView(kx::imaging::ImageView* view) { fullScreenView_ = view; }

    // ---- View modes ----
    bool SlideShowRunning() const { return slideShowRunning_; }
    void SetSlideShowRunning(bool on) { slideShowRunning_ = on; }
    bool FullScreen() const override { return fullScreen_; }
    void SetFullScreen(bool on) override { fullScreen_ = on; }
    // Which of the data module's two viewing IO objects holds the shown picture (0 or 1); the
    // other holds the preloaded one, and taking the preloaded picture switches them.
    int ShownSlot() const { return shownSlot_; }

    // ---- The shown picture ----
    bool Loaded() const { return loaded_; }
    // The header was read (resolution and size are known), even when decoding failed.
    bool InfoValid() const { return infoValid_; }
    // The shown picture's full path (also after a failed load: the path that was asked for).
    const QString& FileName() const { return shown_.Facts.FileName; }
    qint64 FileSize() const { return fileSize_; }
    const QString& ShootingTimeText() const { return shootingTime_; }
    // The list the pictures come from; without one nothing is selected and the folder is empty.
    void SetHost(TPictureDisplayHost* host) { host_ = host; }
    TPictureDisplayHost* Host() const { return host_; }

    // ---- Loading ----
    // Shows path's picture at once when that needs no decode (already shown, preloaded, missing)
    // and returns the outcome; otherwise decodes it on a worker and returns Pending. A later load
    // replaces a pending one, whose answer is then dropped. Windows use RequestPicture instead.
    int LoadPicture(const QString& path);
    void PreloadPicture(const QString& path);
    void ShowPicture();
    void ClearPicture();
    void StashCurrent();
    // Decodes path on the preload worker and shows it as soon as it is decoded, while the list
    // it belongs to may still be filling (the picture named on the command line). Loading any
    // picture before then cancels it; a later LoadPicture of path finds it shown or takes it.
    void ShowAhead(const QString& path);
    // Loads path without waiting for it (the picture a window is to show next): it is decoded on
    // a worker, or taken from the preload, and pictureRequestDone tells the outcome on a later
    // turn of the event loop. A later request or CancelPictureRequest drops it.
    void RequestPicture(const QString& path);
    // The same, served at once: the outcome when no decode was needed (nothing more follows), or
    // Pending, when pictureRequestDone tells it once the worker has decoded the picture.
    int RequestPictureNow(const QString& path);
    void CancelPictureRequest();
    // Starts PreloadPicture(path) once the view has painted the picture now shown (at once when
    // nothing will be painted), so decoding the next picture does not compete with that paint.
    void PreloadAfterPaint(const QString& path);
    // Told by the view's paint hook after each paint.
    void ViewPainted();
    bool PreloadRunning() const;
    // The last served request found its picture already shown as wanted (it was answered Done).
    bool LastRequestUnchanged() const { return lastRequestUnchanged_; }
    bool Loading() const { return loading_; }
    // The shown picture's facts, and the preloaded one's.
    const TPictureFacts& Shown() const { return shown_.Facts; }
    const TPictureFacts& Cache() const { return preloader_.Cache().Facts; }
    const kx::imaging::Bitmap& CurrentBitmap() const { return shown_.Bitmap; }
    // The current bitmap already reduced for fit window by the decode worker; null when there is
    // none or the bitmap has changed since.
    QImage CurrentScaledCopy() const { return shown_.ReducedCopy(); }

    // ---- Zoom and rotation ----
    int Zoom() const { return zoom_; }
    int ZoomPercent() const { return zoomPercent_; }
    void SetZoomMode(int mode, int percent = 100);
    void ApplyZoomMode();
    void UpdateStatus();
    StatusTexts CurrentStatus() const;
    void ZoomIn();
    void ZoomOut();
    // Quarter turn of the view (the file is not changed); false when the turn failed.
    bool RotateView(bool clockwise);
    void DoubleClick(QPoint viewPos, QSize viewSize);
    // The view area: the image pane's client size minus 2 (the full-screen view's in full screen).
    QSize ViewArea() const;
    // The view that shows the picture now.
    kx::imaging::ImageView* ActiveView() const;

    // ---- Options ("PicDisp") ----
    // What a double click on the picture does ("DCFunc"; the menu items PopupMenu_Image_DC0..2
    // in this order; other stored values act as the last one).
    enum DoubleClickFunction : int {
        kDCFullScreen = 0,       // full screen / window
        kDCAddToBasket = 1,      // put the picture into the basket
        kDCRotateOrBasket = 2,   // upper half turns the picture, lower half puts it into the basket
        kDCFunctionCount = 3,
    };
    int DCFunc() const { return dcFunc_; }
    int DCRotateAngle() const { return dcRotateAngle_; }
    bool DCRotateByArea() const { return dcRotateByArea_; }
    bool AutoRotate() const { return autoRotate_; }
    bool AutoDispTime() const { return autoDispTime_; }
    bool MWZoom() const { return mwZoom_; }
    bool DisSBInImage() const { return disSBInImage_; }
    // The picture pane shows no picture (names only); not stored.
    bool DisplayDisabled() const { return displayDisabled_; }
    void SetDisplayDisabled(bool on) { displayDisabled_ = on; }
    void SetAutoRotate(bool on);
    void ToggleAutoRotate();
    void ToggleAutoDispTime();
    void ToggleDCRotateByArea();
    void ToggleMWZoom();
    void ToggleDisSBInImage();
    void SetDCFunc(int value);
    void SetDCRotateAngle(int value);
    void ApplyScrollBars();

    // The shooting time over the picture, when that option is on.
    void PaintOverlay(QPainter& painter, const kx::imaging::ImageView& view) const;

signals:
    // The status fields of the main window changed.
    void statusChanged(const kx::browse::TPictureDisplay::StatusTexts& status);
    // The same, in full screen (for the full-screen file window).
    void fullScreenStatusChanged(const kx::browse::TPictureDisplay::StatusTexts& status);
    // Decoding progress in percent (at 0, 1, 2, 100 and multiples of 20).
    void meterChanged(int percent);
    // A picture (or none) is shown: the EXIF panel is filled again.
    void exifRefreshRequested();
    // The double click's basket function.
    void addToBasketRequested(const QString& path);
    void toggleFullScreenRequested();
    void warningRequested(const QString& text, const QString& caption);
    // The shown and the preloaded bitmap changed (the data module's two viewing IO objects).
    void bitmapsChanged(const kx::imaging::Bitmap& shown, const kx::imaging::Bitmap& preloaded);
    // A RequestPicture has been served: result as LoadPicture's, Done when the picture was
    // already the one shown.
    void pictureRequestDone(const QString& path, int result);
    // A load that waited for its decode has come in (or failed), and what followed it is done.
    void pendingLoadFinished();

private:
    // The shown picture with its facts, and the preloader that holds the next one.
    TDecodedPicture shown_;
    TPicturePreloader preloader_{*this};

    TViewWants wants(bool fullScale) const;
    TViewWants PreloadWants() const override { return wants(false); }
    void PreloadCacheChanged() override { publishBitmaps(); }
    void PreloadFinished(const QString& path) override;
    void PreloadDropped(const QString& path) override;
    // What follows when the pending load of the shown picture has come in.
    enum class Then { Nothing, AnswerRequest, Show, ZoomIn, ZoomOut, TurnClockwise, TurnCounterClockwise };
    // LoadPicture, with what is to follow when it comes back Pending.
    int loadThen(const QString& path, Then then);
    void startDecode(const QString& path, qint64 fileTime, int orientation);
    void decoded();
    // Takes over a finished decode as the shown picture; the LoadPicture result.
    int applyDecoded(const QString& path, TDecodeOutcome done);
    void loadCameBack(const QString& path, int result, Then then);
    void dropPendingLoad();
    void followMeter(std::shared_ptr<std::atomic<int>> progress);
    void pollMeter();
    void stopMeter();
    void answerRequest(const QString& path, int result);
    // Reads the record into the engine; the orientation, or 0 without an engine.
    int readExif(const QString& path);
    // ClearPicture without touching the EXIF record.
    void clearFacts();
    // Decodes the shown picture again at full scale; true when that is pending (then follows).
    bool reloadAtFullScale(Then then);
    // A turn of the view failed: the user hears of it and the picture comes in afresh.
    void turnFailed();
    void turnUpright();
    void writeBool(const char* name, bool value);
    void publishBitmaps();

    kx::settings::TVxRegistryControl* registry_ = nullptr;
    kx::exif::CExifInfo* exif_ = nullptr;
    TPictureDisplayHost* host_ = nullptr;
    QString ahead_;  // the picture ShowAhead shows once decoded
    QString requested_;  // the picture RequestPicture takes once decoded
    void serveRequestLater(const QString& path);
    bool lastRequestUnchanged_ = false;
    bool loading_ = false;
    // The load of the shown picture under way: its own decode, or the preload it waits for.
    QFutureWatcher<TDecodeOutcome>* decode_ = nullptr;
    QString loadingPath_;
    bool awaitsPreload_ = false;
    Then then_ = Then::Nothing;
    QTimer* meter_ = nullptr;
    std::shared_ptr<std::atomic<int>> meterProgress_;
    int meterLast_ = -1;
    static constexpr int kMeterPollMs = 10;

    kx::imaging::ImageView* view_ = nullptr;
    kx::imaging::ImageView* fullScreenView_ = nullptr;
    bool slideShowRunning_ = false;
    bool fullScreen_ = false;
    int shownSlot_ = 0;
    bool forceFullScale_ = false;
    int zoom_ = FitWindow;
    int zoomPercent_ = 100;
    bool loaded_ = false;
    bool infoValid_ = false;
    qint64 fileSize_ = 0;
    QString shootingTime_;
    int dcFunc_ = kDCRotateOrBasket;
    int dcRotateAngle_ = 0;
    bool dcRotateByArea_ = true;
    bool autoRotate_ = true;
    bool autoDispTime_ = true;
    bool mwZoom_ = false;
    bool disSBInImage_ = false;
    bool displayDisabled_ = false;
};

} // namespace kx::browse
