#pragma once
#include <QString>
#include <cstdint>

namespace kx::app {
class TVxRegistryControl;
}

namespace kx::browse {

// Shows one picture at a time in the main window or the full-screen view, and owns the flags
// that tell the rest of the program whether a slide show runs and whether full screen is on.
class TPictureDisplay {
public:
    enum ZoomMode { FitWindow = 0, ActualSize = 1, FitHeight = 2, FitWidth = 3, FillWindow = 4, Percentage = 5 };

    TPictureDisplay() = default;

    // Reads section "PicDisp"; the zoom always starts as fit window at 100 percent.
    void LoadSettings(kx::app::TVxRegistryControl& registry);
    // The windowed single-picture state the main window starts in.
    void EnterWindowedState();

    bool SlideShowRunning = false;
    int CurrentIO = 1;
    bool FullScreen = false;
    int DCFunc = 2;
    bool PreloadRequested = false;
    bool ForceFullScale = false;
    int DCRotateAngle = 0;
    bool DCRotateByArea = true;
    bool AutoRotate = true;
    bool ZoomChanged = false;
    bool DisSBInImage = false;
    bool MWZoom = false;
    bool DisplayDisabled = false;
    bool AutoDispTime = true;
    int Zoom = FitWindow;
    int ZoomPercent = 100;
    int Orientation = 1;
    bool Rotated = false;
    QString FileName;
    bool Loaded = false;
    bool InfoValid = false;
};

} // namespace kx::browse
