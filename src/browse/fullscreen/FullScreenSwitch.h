#pragma once

namespace kx::slideshow {
class TSlideShowController;
}

namespace kx::fullscreen {

class TPicShowWidget;

// Moves a running slide show between the main window's transition player and the full-screen
// one: the show is paused at its safe point, the picture on screen is handed over without an
// effect, and the show goes on. Without a running show only the flag changes; the main window
// shows the picture itself.
class TFullScreenSwitch {
public:
    TFullScreenSwitch(kx::slideshow::TSlideShowController& show, bool& fullScreenFlag, TPicShowWidget& mainPlayer,
                      TPicShowWidget& fullScreenPlayer);

    void Enter();
    void Leave();
    bool FullScreen() const { return fullScreen_; }
    // The player the show draws into now.
    TPicShowWidget& ActivePlayer() const { return fullScreen_ ? full_ : main_; }

private:
    kx::slideshow::TSlideShowController& show_;
    bool& fullScreen_;
    TPicShowWidget& main_;
    TPicShowWidget& full_;
};

} // namespace kx::fullscreen
