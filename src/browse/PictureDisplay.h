#pragma once
#include "browse/PictureFacts.h"
#include "browse/PicturePreloader.h"
#include "imaging/Bitmap.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <cstdint>

class QPainter;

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
class TPictureDisplay : public QObject, private TPreloaderHost {
    Q_OBJECT
public:
    enum ZoomMode { FitWindow = 0, ActualSize = 1, FitHeight = 2, FitWidth = 3, FillWindow = 4, Percentage = 5 };
    enum LoadResult { Unchanged = -1, Done = 0, FileMissing = 1, UnknownFormat = 2, ZeroSize = 3, DecodeFailed = 4 };

    struct StatusTexts {
        QString Resolution, FileName, Zoom, Size, Position, Selection;
        bool FileNameRed = false;
    };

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
    kx::imaging::ImageView* View = nullptr;            // Image_SingleView
    kx::imaging::ImageView* FullScreenView = nullptr;  // the full-screen view, when it exists
    // The list the pictures come from; without one nothing is selected and the folder is empty.
    void SetHost(TPictureDisplayHost* host) { host_ = host; }
    TPictureDisplayHost* Host() const { return host_; }

    // ---- Loading ----
    int LoadPicture(const QString& path);
    void PreloadPicture(const QString& path);
    void ShowPicture();
    void ClearPicture();
    void StashCurrent();
    // Decodes path on the preload worker and shows it as soon as it is decoded, while the list
    // it belongs to may still be filling (the picture named on the command line). Loading any
    // picture before then cancels it; a later LoadPicture of path finds it shown or takes it.
    void ShowAhead(const QString& path);
    // Starts PreloadPicture(path) once the view has painted the picture now shown (at once when
    // nothing will be painted), so decoding the next picture does not compete with that paint.
    void PreloadAfterPaint(const QString& path);
    // Told by the view's paint hook after each paint.
    void ViewPainted();
    // Blocks (pumping paint and timer events) until a running or waiting preload has finished.
    void WaitForPreload();
    bool PreloadRunning() const;
    bool Loading() const { return loading_; }
    // The shown picture's facts, and the preloaded one's.
    const TPictureFacts& Shown() const { return shown_.Facts; }
    const TPictureFacts& Cache() const { return preloader_.Cache().Facts; }
    const kx::imaging::Bitmap& CurrentBitmap() const { return shown_.Bitmap; }
    // The current bitmap already reduced for fit window by the decode worker; null when there is
    // none or the bitmap has changed since.
    QImage CurrentScaledCopy() const { return shown_.ReducedCopy(); }

    // ---- Zoom and rotation ----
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

    // ---- Options ----
    void ToggleAutoRotate();
    void ToggleAutoDispTime();
    void ToggleDCRotateByArea();
    void ToggleMWZoom();
    void ToggleDisSBInImage();
    void SetDCFunc(int value);
    void SetDCRotateAngle(int value);
    void ApplyScrollBars();

    // ---- Rules, open for tests ----
    static int ZoomInTarget(double d);
    static int ZoomOutTarget(double d);
    static QString SizeText(qint64 bytes);
    static int OverlayFontSize(int displayedWidth, bool lowDpi);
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

public:
    bool SlideShowRunning = false;
    // Which of the data module's two viewing IO objects holds the shown picture (0 or 1); the
    // other holds the preloaded one, and taking the preloaded picture switches them.
    int ShownSlot = 0;
    bool FullScreen = false;
    // What a double click on the picture does ("DCFunc"; the menu items PopupMenu_Image_DC0..2
    // in this order; other stored values act as the last one).
    enum DoubleClickFunction : int {
        kDCFullScreen = 0,       // full screen / window
        kDCAddToBasket = 1,      // put the picture into the basket
        kDCRotateOrBasket = 2,   // upper half turns the picture, lower half puts it into the basket
        kDCFunctionCount = 3,
    };
    int DCFunc = kDCRotateOrBasket;
    bool PreloadRequested = false;
    bool ForceFullScale = false;
    int DCRotateAngle = 0;
    bool DCRotateByArea = true;
    bool AutoRotate = true;
    bool ZoomChanged = false;
    bool DisSBInImage = false;
    bool MWZoom = false;
    bool DisplayDisabled = false;
    bool AutoDispTime = true;
    int Zoom = FitWindow;
    int ZoomPercent = 100;
    qint64 FileSize = 0;
    QString ShootingTimeText;
    bool Loaded = false;
    bool InfoValid = false;

private:
    // The shown picture with its facts, and the preloader that holds the next one.
    TDecodedPicture shown_;
    TPicturePreloader preloader_{*this};

public:
    // The shown picture's full path (also after a failed load: the path that was asked for).
    const QString& FileName = shown_.Facts.FileName;

private:
    TViewWants wants(bool fullScale) const;
    TViewWants PreloadWants() const override { return wants(false); }
    void PreloadCacheChanged() override { publishBitmaps(); }
    void PreloadFinished(const QString& path) override;
    // Reads the record into the engine; the orientation, or 0 without an engine.
    int readExif(const QString& path);
    // ClearPicture without touching the EXIF record.
    void clearFacts();
    void reloadAtFullScale();
    void turnUpright();
    void writeBool(const char* name, bool value);
    void publishBitmaps();

    kx::settings::TVxRegistryControl* registry_ = nullptr;
    kx::exif::CExifInfo* exif_ = nullptr;
    TPictureDisplayHost* host_ = nullptr;
    QString ahead_;  // the picture ShowAhead shows once decoded
    bool loading_ = false;
};

} // namespace kx::browse
