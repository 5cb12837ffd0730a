/*
 * Holds the pure geometry and mouse rules behind the full-screen windows, with no widgets, so each
 * can be checked alone. Placement helpers clamp stored sizes to the screen. CompanionsForMouse
 * tests the strip, EXIF and bar zones in that order and stops at the first hit, and
 * TRightEdgeGesture keeps the time the mouse entered the right strip between calls.
 */
#include "browse/fullscreen/FullScreenRules.h"

#include <algorithm>

namespace kx::fullscreen {

QRect FullScreenViewRect(QRect screen, QRect workArea)
{
    QRect r(0, 0, screen.width(), screen.height());
    if (workArea.height() >= screen.height())
        r.setHeight(screen.height() - 1);
    return r;
}

int ClampStripHeight(int height, int workAreaHeight)
{
    // The lower bound wins when a third of the work area is under 80: height 137 with a 200-high
    // work area gives max(80, 66) = 80.
    return std::max(80, std::min(height, workAreaHeight / 3));
}

int ClampThumbSize(int index)
{
    return index >= 1 && index <= 7 ? index : kDefaultThumbSize;
}

ExifWindowSettings DefaultExifWindow(int screenHeight, int designWidth)
{
    // For a 1080-high screen the top is (1080-510)/2 = 285, with height 520.
    return {(screenHeight - 510) / 2, 520, designWidth};
}

int ClampExifWidth(int width, int screenWidth)
{
    const int third = screenWidth / 3;
    width = std::max(80, width);
    // Width is at least 80 and below a third of the screen, but a third under 80 wins: a 200-wide
    // screen gives 66.
    return width >= third ? third : width;
}

QRect PlaceExifWindow(ExifWindowSettings saved, QSize screen, int workAreaHeight, bool showsAll)
{
    const int width = ClampExifWidth(saved.width, screen.width());
    if (showsAll)
        return {0, 0, width, workAreaHeight};
    // Height is kept in 100..screen height; then top is pulled up so the window ends above the
    // screen's bottom and pushed down to 0: top 700, height 520 on a 1080 screen gives top 560.
    const int height = std::clamp(saved.height, 100, std::max(100, screen.height()));
    int top = saved.top;
    if (top + height >= screen.height())
        top = screen.height() - height;
    top = std::max(0, top);
    return {0, top, width, height};
}

QSize ClampExifColumns(int nameWidth, int valueWidth, int clientWidth)
{
    // The name column leaves at least 12 pixels; the value column gets at most the rest of the
    // client width.
    const int name = std::max(0, std::min(nameWidth, clientWidth - 12));
    const int value = std::max(0, std::min(valueWidth, clientWidth - name));
    return {name, value};
}

CompanionChanges CompanionsForMouse(QPoint pos, QSize view, const CompanionState& s)
{
    CompanionChanges c;
    // Checked first and returning at once, so in the top-left corner only the strip shows.
    if (pos.y() <= std::min(s.stripHeight, kStripZoneMax)) {
        c.strip = Show::Show;
        return c;
    }
    if (s.stripShown)
        c.strip = Show::Hide;
    if (pos.x() < std::min(s.exifWidth, kExifZoneMax)) {
        c.exif = Show::Show;
        return c;
    }
    // An unforced EXIF window hides only left of two thirds of the width: in a 1920-wide view
    // below x=1280, so beyond that it stays.
    if (s.exifShown && !s.exifForced && pos.x() < view.width() * 2 / 3)
        c.exif = Show::Hide;
    // The bar's zone is twice its height: a 30-high bar reacts in the bottom 60 pixels.
    if (view.height() - pos.y() <= 2 * s.infoBarHeight) {
        c.infoBar = Show::Show;
        return c;
    }
    if (s.infoBarShown)
        c.infoBar = Show::Hide;
    // Reached only outside all three zones.
    c.inRightEdgeZone = true;
    return c;
}

TRightEdgeGesture::Result TRightEdgeGesture::Move(QPoint pos, QSize view, qint64 nowMs)
{
    const bool inside = pos.x() >= view.width() - kRightEdgeWidth;
    Result result = Nothing;
    if (inside && !inside_)
        enteredAt_ = nowMs;
    else if (!inside && inside_ && nowMs - enteredAt_ <= kGestureMs)
        result = pos.y() < view.height() * 2 / 3 ? ToggleZoom : ToggleExif;
    inside_ = inside;
    return result;
}

ButtonAction ActionForButton(QPoint pos, QSize view, Qt::MouseButton button)
{
    const bool edge = pos.x() >= view.width() - kRightEdgeWidth;
    // Presses split the edge strip at half the height, unlike the gesture's two thirds.
    const bool upper = pos.y() < view.height() / 2;
    if (edge && button == Qt::LeftButton)
        return upper ? ButtonAction::ZoomIn : ButtonAction::NextPicture;
    if (edge && button == Qt::RightButton)
        return upper ? ButtonAction::ZoomOut : ButtonAction::PreviousPicture;
    if (button == Qt::RightButton)
        return ButtonAction::PictureMenu;
    return ButtonAction::None;
}

bool DoubleClickRunsPictureAction(QPoint pos, QSize view)
{
    return pos.x() < view.width() - kRightEdgeWidth;
}

QString StripCaption(const QString& folder, int index, int count)
{
    return folder + QStringLiteral("  -  ") + QString::number(index + 1) + QLatin1Char('/') + QString::number(count);
}

} // namespace kx::fullscreen
