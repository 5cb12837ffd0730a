#include "browse/fullscreen/FullScreenSwitch.h"

#include "browse/fullscreen/PicShowWidget.h"
#include "browse/slideshow/SlideShowController.h"

namespace kx::fullscreen {

TFullScreenSwitch::TFullScreenSwitch(kx::slideshow::TSlideShowController& show, bool& fullScreenFlag,
                                     TPicShowWidget& mainPlayer, TPicShowWidget& fullScreenPlayer)
    : show_(show), fullScreen_(fullScreenFlag), main_(mainPlayer), full_(fullScreenPlayer)
{
}

void TFullScreenSwitch::Enter()
{
    if (fullScreen_)
        return;
    if (!show_.Running()) {
        fullScreen_ = true;
        return;
    }
    const bool wasPaused = show_.Paused();
    show_.PauseAtSafePoint();
    fullScreen_ = true;
    full_.TakeOver(main_);
    show_.SetPaused(wasPaused);
}

void TFullScreenSwitch::Leave()
{
    if (!fullScreen_)
        return;
    if (!show_.Running()) {
        fullScreen_ = false;
        return;
    }
    const bool wasPaused = show_.Paused();
    show_.PauseAtSafePoint();
    main_.TakeOver(full_);
    fullScreen_ = false;
    show_.SetPaused(wasPaused);
}

} // namespace kx::fullscreen
