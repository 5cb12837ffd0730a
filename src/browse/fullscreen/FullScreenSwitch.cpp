/*
 * Switches the full-screen flag and, when a slide show runs, moves it between the two players
 * while keeping whether it was paused. Entering sets the flag before the full-screen player takes
 * over, and leaving hands back to the main player before clearing it, so the handover happens
 * while the show is held at its safe point.
 */
#include "browse/fullscreen/FullScreenSwitch.h"

#include "browse/fullscreen/PicShowWidget.h"
#include "browse/slideshow/SlideShowController.h"

namespace kx::fullscreen {

TFullScreenSwitch::TFullScreenSwitch(kx::slideshow::TSlideShowController& show, TFullScreenFlag& fullScreen,
                                     TPicShowWidget& mainPlayer, TPicShowWidget& fullScreenPlayer)
    : show_(show), flag_(fullScreen), main_(mainPlayer), full_(fullScreenPlayer)
{
}

void TFullScreenSwitch::Enter()
{
    if (flag_.FullScreen())
        return;
    if (!show_.Running()) {
        flag_.SetFullScreen(true);
        return;
    }
    const bool wasPaused = show_.Paused();
    show_.PauseAtSafePoint();
    flag_.SetFullScreen(true);
    full_.TakeOver(main_);
    // Restores the state read before PauseAtSafePoint: a running show resumes, a paused one stays
    // paused.
    show_.SetPaused(wasPaused);
}

void TFullScreenSwitch::Leave()
{
    if (!flag_.FullScreen())
        return;
    if (!show_.Running()) {
        flag_.SetFullScreen(false);
        return;
    }
    const bool wasPaused = show_.Paused();
    show_.PauseAtSafePoint();
    main_.TakeOver(full_);
    flag_.SetFullScreen(false);
    show_.SetPaused(wasPaused);
}

} // namespace kx::fullscreen
