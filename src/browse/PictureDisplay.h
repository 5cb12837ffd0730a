#pragma once
#include "imaging/Bitmap.h"

#include <QColor>
#include <QFuture>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>

class QPainter;

namespace kx::app {
class TVxRegistryControl;
}
namespace kx::imaging {
class ImageView;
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
// The shown picture and the preloaded one live in two bitmaps that change roles when the
// preloaded one is taken; the preload decodes on a worker so browsing stays responsive.
class TPictureDisplay : public QObject {
    Q_OBJECT
public:
    enum ZoomMode { FitWindow = 0, ActualSize = 1, FitHeight = 2, FitWidth = 3, FillWindow = 4, Percentage = 5 };
    enum LoadResult { Unchanged = -1, Done = 0, FileMissing = 1, UnknownFormat = 2, ZeroSize = 3, DecodeFailed = 4 };

    struct StatusTexts {
        QString Resolution, FileName, Zoom, Size, Position, Selection;
        bool FileNameRed = false;
    };

    // Facts of one picture, current or preloaded.
    struct Facts {
        QString FileName;
        qint64 FileTime = 0;
        int Orientation = 1;
        bool Rotated = false;
        bool AutoRotate = true;
        QString BitsText;
        int FileWidth = 0, FileHeight = 0;
        int BitmapWidth = 0, BitmapHeight = 0;
        int Scale = 1;
    };

    TPictureDisplay();
    ~TPictureDisplay() override;
    TPictureDisplay(const TPictureDisplay&) = delete;
    TPictureDisplay& operator=(const TPictureDisplay&) = delete;

    // Reads section "PicDisp"; the zoom always starts as fit window at 100 percent.
    void LoadSettings(kx::app::TVxRegistryControl& registry);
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
    // Starts PreloadPicture(path) once the view has painted the picture now shown (at once when
    // nothing will be painted), so decoding the next picture does not compete with that paint.
    void PreloadAfterPaint(const QString& path);
    // Told by the view's paint hook after each paint.
    void ViewPainted();
    // Blocks (pumping paint and timer events) until a running or waiting preload has finished.
    void WaitForPreload();
    bool PreloadRunning() const;
    bool Loading() const { return loading_; }
    const Facts& Cache() const { return cache_; }
    const kx::imaging::Bitmap& CurrentBitmap() const { return bitmaps_[ShownSlot]; }
    // The current bitmap already reduced for fit window, made by the preload worker; null when
    // there is none or the bitmap has changed since.
    QImage CurrentScaledCopy() const;
    // The size fit window shows a bitmap of this size at in a view area (the bitmap's own size
    // when it fits).
    static QSize FitWindowSize(QSize bitmap, QSize area);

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
    static int DecodeScale(bool jpeg, int zoomMode, bool forceFull, int fileW, int fileH, QSize view);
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

public:
    bool SlideShowRunning = false;
    // Which of the two bitmaps holds the shown picture (0 or 1); the other holds the preloaded one,
    // and showing the preloaded picture swaps them.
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
    int Orientation = 1;
    bool Rotated = false;
    int FileWidth = 0, FileHeight = 0;
    int BitmapWidth = 0, BitmapHeight = 0;
    int Scale = 1;
    QString BitsText;
    qint64 FileSize = 0;
    qint64 FileTime = 0;
    QString ShootingTimeText;
    QString FileName;
    bool Loaded = false;
    bool InfoValid = false;

private:
    struct Decoded;
    bool scalePassesZoomTest(int scale, int bitmapW, int bitmapH) const;
    void readExif(const QString& path);
    // ClearPicture without touching the EXIF record.
    void clearFacts();
    void reloadAtFullScale();
    void turnUpright();
    void takePreload();
    void writeBool(const char* name, bool value);
    void publishToDataModule();
    Decoded waitFor(QFuture<Decoded>& future, const std::shared_ptr<std::atomic<int>>& progress);

    kx::app::TVxRegistryControl* registry_ = nullptr;
    TPictureDisplayHost* host_ = nullptr;
    kx::imaging::Bitmap bitmaps_[2];
    kx::imaging::Bitmap& shownBitmap() { return bitmaps_[ShownSlot]; }
    kx::imaging::Bitmap& preloadBitmap() { return bitmaps_[1 - ShownSlot]; }
    const kx::imaging::Bitmap& shownBitmap() const { return bitmaps_[ShownSlot]; }
    Facts cache_;
    QString preloadPending_;  // path the running preload decodes
    QString deferredPreload_; // path PreloadAfterPaint holds back until the next paint
    void startDeferredPreload();
    void startDeferredPreloadIn(int ms);  // on a timer of the view
    // Timers that start a held-back preload check this first: the display may be gone by then.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::unique_ptr<QFuture<Decoded>> preload_;
    // A reduced copy and the cache key of the bitmap it was made from.
    struct ScaledCopy {
        QImage image;
        qint64 sourceKey = 0;
    };
    ScaledCopy shownScaled_, preloadScaled_;
    bool loading_ = false;
};

} // namespace kx::browse
