#pragma once

namespace kx::app {
class TVxRegistryControl;
}

namespace kx::browse {

// The image basket's settings and state; its content and grids come with the main window.
class TImageBasket {
public:
    // Reads section "ImageBasket". Screens narrower than 1280 pixels get smaller default cells.
    TImageBasket(kx::app::TVxRegistryControl& registry, int screenWidth);

    void SetThumbSize(int size);
    void SetFSThumbSize(int size);
    void ToggleDispHint();
    void ToggleViewLarge();

    bool AskBeforeAdding = true;
    bool DispHint = true;
    bool ViewLarge = true;
    int ThumbSize = 7;
    int FSThumbSize = 7;
    bool EventsOn = true;

private:
    kx::app::TVxRegistryControl* registry_;
    int defaultThumbSize_;
    int defaultFSThumbSize_;
};

} // namespace kx::browse
