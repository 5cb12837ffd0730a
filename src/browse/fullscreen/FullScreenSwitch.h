#pragma once

namespace kx::slideshow {
class TSlideShowController;
}

namespace kx::fullscreen {

class TPicShowWidget;

// Where the program keeps whether full screen is on.
class TFullScreenFlag {
public:
    virtual ~TFullScreenFlag() = default;
    virtual bool FullScreen() const = 0;
    virtual void SetFullScreen(bool on) = 0;
};

// Moves a running slide show between the main window's transition player and the full-screen
// one: the show is paused at its safe point, the picture on screen is handed over without an
// effect, and the show goes on. Without a running show only the flag changes; the main window
// shows the picture itself.
class TFullScreenSwitch {
public:
    TFullScreenSwitch(kx::slideshow::TSlideShowController& show, TFullScreenFlag& fullScreen, TPicShowWidget& mainPlayer,
                      TPicShowWidget& fullScreenPlayer);

    void Enter();
    void Leave();
    bool FullScreen() const { return flag_.FullScreen(); }
    // The player the show draws into now.
    TPicShowWidget& ActivePlayer() const { return FullScreen() ? full_ : main_; }

private:
    kx::slideshow::TSlideShowController& show_;
    TFullScreenFlag& flag_;
    TPicShowWidget& main_;
    TPicShowWidget& full_;
};

} // namespace kx::fullscreen
