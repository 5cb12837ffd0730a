#pragma once
#include <QRect>
#include <QSize>
#include <QString>
#include <QtGlobal>

namespace kx::fullscreen {

// ---- Placement of the companion windows ----

// The full-screen view covers the screen; one pixel less high when the work area already covers
// the whole screen height (so the desktop still notices a window that is not full screen).
QRect FullScreenViewRect(QRect screen, QRect workArea);

// "FSThumb": the strip's height and thumbnail size index.
int ClampStripHeight(int height, int workAreaHeight);
int ClampThumbSize(int index);
inline constexpr int kDefaultStripHeight = 137;
inline constexpr int kDefaultThumbSize = 4;

// "FSExif": where the EXIF window goes. `showsAll` is the EXIF panel's show-all-items mode, in
// which the window stands from the top over the work area's height.
struct ExifWindowSettings {
    int top = 0, height = 520, width = 0;
};
ExifWindowSettings DefaultExifWindow(int screenHeight, int designWidth);
QRect PlaceExifWindow(ExifWindowSettings saved, QSize screen, int workAreaHeight, bool showsAll);
int ClampExifWidth(int width, int screenWidth);
// The EXIF list's column widths kept inside its client width.
QSize ClampExifColumns(int nameWidth, int valueWidth, int clientWidth);

// ---- The mouse over the full-screen view ----

inline constexpr int kStripZoneMax = 100;
inline constexpr int kExifZoneMax = 200;
inline constexpr int kRightEdgeWidth = 100;
inline constexpr int kGestureMs = 300;

enum class Show { Keep, Show, Hide };
struct CompanionChanges {
    Show strip = Show::Keep, exif = Show::Keep, infoBar = Show::Keep;
    bool inRightEdgeZone = false;  // the right-edge gesture looks at this move
};
struct CompanionState {
    int stripHeight = 0, exifWidth = 0, infoBarHeight = 0;
    bool stripShown = false, exifShown = false, exifForced = false, infoBarShown = false;
};
CompanionChanges CompanionsForMouse(QPoint pos, QSize view, const CompanionState& state);

// Entering the rightmost strip and leaving it again quickly toggles the zoom (upper two thirds)
// or the EXIF window (lower third).
class TRightEdgeGesture {
public:
    enum Result { Nothing, ToggleZoom, ToggleExif };
    Result Move(QPoint pos, QSize view, qint64 nowMs);

private:
    bool inside_ = false;
    qint64 enteredAt_ = 0;
};

enum class ButtonAction { None, ZoomIn, NextPicture, ZoomOut, PreviousPicture, PictureMenu };
ButtonAction ActionForButton(QPoint pos, QSize view, Qt::MouseButton button);
// A double click runs the picture's double-click action outside the right-edge strip only.
bool DoubleClickRunsPictureAction(QPoint pos, QSize view);

// The strip's caption: folder, "  -  ", position/count (position counted from 1).
QString StripCaption(const QString& folder, int index, int count);

} // namespace kx::fullscreen
