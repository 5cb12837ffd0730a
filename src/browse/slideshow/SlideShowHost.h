#pragma once
#include <QString>

namespace kx::slideshow {

// What a slide show needs from the main window. Every call comes on the main thread.
class TSlideShowHost {
public:
    virtual ~TSlideShowHost() = default;

    // The folder's entries in the name list and the selected one (-1 for none).
    virtual int PictureCount() const = 0;
    virtual int SelectedIndex() const = 0;
    virtual QString EntryPath(int index) const = 0;

    // Starts loading the picture the show puts up next, without waiting for it; the outcome goes
    // to TSlideShowController::PictureLoaded (0 when the picture is ready to be shown), usually
    // on a later turn of the event loop.
    virtual void RequestPicture(const QString& path) = 0;
    // The show ended while its request was under way: its outcome is no longer wanted, and the
    // picture it brings must not replace the one on display.
    virtual void CancelPictureRequest() = 0;
    virtual void SetLoadMeter(int percent) = 0;
    virtual void RefreshExif() = 0;
    // Unselects `current` and selects, focuses and scrolls to `next` in the list (and the grid in
    // thumbnail mode; the grid goes back to its start when `next` is 0 or `current` is -1).
    virtual void MoveSelection(int current, int next) = 0;
    // Hands the loaded picture to the active transition player, which plays `effect` (0 = none).
    virtual void ShowPicture(int effect) = 0;
    virtual bool PlayerPlaying() const = 0;
    virtual void StopPlayer() = 0;

    // The main window's slide mode: companion windows hidden, list and grid reduced to the focused
    // entry, menus and buttons disabled but the stop commands, "幻灯模式" checked, both picture views
    // swapped for their transition players (the active one starting with the shown picture and
    // effect 0), the busy cursor.
    virtual void EnterSlideMode() = 0;
    // The reverse, once the show has ended: zoom applied, status updated, list focused, a pending
    // folder refresh served, the normal cursor.
    virtual void LeaveSlideMode() = 0;
    // A reason the show cannot start, as a warning box.
    virtual void ShowStartWarning(const QString& text, const QString& caption) = 0;
};

} // namespace kx::slideshow
