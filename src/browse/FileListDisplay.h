#pragma once

namespace kx::app {
class TVxRegistryControl;
}

namespace kx::browse {

// The list-mode settings of the folder view (names or thumbnails) and their switching.
class TFileListDisplay {
public:
    explicit TFileListDisplay(kx::app::TVxRegistryControl& registry) : registry_(&registry) {}

    // Reads section "FileListClass"; a size index outside 1..7 reads as 3.
    void LoadSettings();
    // Each setter writes only when the value changes; sizes outside 1..7 are refused.
    void SetDCFunc(int value);
    void SetThumbSizeIndex(int index);
    void ToggleThumbModeOnStartup();

    // Cell size of a thumbnail size index: (n + 1) * 20 by (n + 1) * 15 pixels.
    static int CellWidth(int index) { return (index + 1) * 20; }
    static int CellHeight(int index) { return (index + 1) * 15; }

    bool MultiLine = false;
    int DCFunc = 0;
    bool ThumbModeOnStartup = false;
    bool HintEnabled = true;
    bool RefreshPending = false;
    int Mode = 0;  // 1 thumbnail grid, 0 file-name list
    int ThumbSizeIndex = 3;

private:
    kx::app::TVxRegistryControl* registry_;
};

} // namespace kx::browse
