#pragma once
#include "browse/fullscreen/FullScreenRules.h"
#include "common/ui/TaskbarCover.h"

#include <QDialog>
#include <QElapsedTimer>

namespace kx::imaging {
class ImageView;
}

namespace kx::fullscreen {

class TPicShowWidget;
class TFrmFullScreenThumb;
class TFrmFullScreenExifInfo;
class TFrmFullScreenFileInfo;

// The full-screen picture view, shown modally over the whole screen. The companions appear when
// the mouse nears their edge; the right-edge strip zooms and steps with the mouse buttons.
// Commands go out as signals for the main window to carry out.
class TFrmFullScreenView : public QDialog {
    Q_OBJECT
public:
    explicit TFrmFullScreenView(QWidget* parent = nullptr);

    void SetCompanions(TFrmFullScreenThumb* thumb, TFrmFullScreenExifInfo* exif, TFrmFullScreenFileInfo* info);
    // Covers `screen` (one pixel less high when the work area is as high as the screen) and
    // places the strip and the bar.
    void Place(QRect screen, QRect workArea);
    // The picture view or, during a slide show, the transition player.
    void ShowPlayer(bool player);
    // "强制显示Exif窗口" (key E): the EXIF window does not hide by itself; cleared when it hides.
    void SetForceExif(bool on) { forceExif_ = on; }
    bool ForceExif() const { return forceExif_; }
    // The EXIF panel shows all items: the EXIF window stands over the work area's height.
    void SetExifShowsAll(bool on) { exifShowsAll_ = on; }
    void ShowExifWindow();
    void HideExifWindow();
    // Ends the modal state (key F, Esc, the picture menu, a double click with DCFunc 0).
    void Leave();

    // The mouse at `pos` (view coordinates) at `nowMs`; open for tests.
    void MouseMoved(QPoint pos, qint64 nowMs);
    void MousePressed(QPoint pos, Qt::MouseButton button, QPoint globalPos);
    void MouseDoubleClicked(QPoint pos);

    kx::imaging::ImageView* Image_FullScreenView = nullptr;
    TPicShowWidget* PicShow_FullScreenView = nullptr;

signals:
    void entered();  // shown: the status and the EXIF panel are updated
    void left();     // hidden: the focused entry is selected again when it lost its selection
    void zoomInRequested();
    void zoomOutRequested();
    void nextPictureRequested();
    void previousPictureRequested();
    // Fit window when the zoom is actual size, else actual size.
    void zoomToggleRequested();
    void pictureMenuRequested(QPoint globalPos);
    void pictureDoubleClicked(QPoint viewPos, QSize viewSize);
    void keyPressed(int key, Qt::KeyboardModifiers modifiers);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* ActiveSurface() const;
    void Apply(Show change, QWidget* window, const std::function<void()>& show);

    TFrmFullScreenThumb* thumb_ = nullptr;
    TFrmFullScreenExifInfo* exif_ = nullptr;
    TFrmFullScreenFileInfo* info_ = nullptr;
    TRightEdgeGesture gesture_;
    QElapsedTimer clock_;
    QRect workArea_;
    // The view covers the desktop's task bar while it is shown; the file bar lifts it near its edge.
    kx::common::TaskbarCover taskbar_{this};
    bool forceExif_ = false;
    bool exifShowsAll_ = false;
};

} // namespace kx::fullscreen
