#pragma once
#include "browse/FileListDisplay.h"
#include "browse/ImageBasket.h"
#include "browse/PictureDisplay.h"
#include "browse/slideshow/SlideShowStyle.h"
#include "desktop/ExecPrograms.h"

#include <memory>

#include "exif/ExifInfo.h"
#include "browse/exifpanel/ExifPanelModel.h"

namespace kx::common {
class TKLX_DataModule;
class TFrmSelectPathForm;
}

namespace kx::browse {

// The single program-wide objects of the browsing layer, created by the start sequence in its
// order. The main window frees them when it is destroyed; the image basket lives until exit.
struct TProgramObjects {
    std::unique_ptr<TSlideShowStyle> SlideShowStyle;
    std::unique_ptr<kx::exif::CExifInfo> ExifInfo;
    // The engine's display settings (groups, options); created with the engine, loads at start.
    std::unique_ptr<TExifPanelModel> ExifPanel;
    std::unique_ptr<TPictureDisplay> PictureDisplay;
    std::unique_ptr<TFileListDisplay> FileListDisplay;
    std::unique_ptr<TImageBasket> ImageBasket;
    // Windows created once at start right after the main window; the start sequence owns them.
    kx::common::TKLX_DataModule* DataModule = nullptr;
    kx::common::TFrmSelectPathForm* SelectPathForm = nullptr;
    // The external programs of the tool bar and menus ("ExecProg"), loaded by the start sequence.
    kx::desktop::TExecProgramSlots ExecProgramSlots;
};

TProgramObjects& Objects();

// Creates the EXIF engine (when built in), the picture display, the file-list display and the
// image basket, in this order.
void CreateEngines(kx::settings::TVxRegistryControl& registry, int screenWidth);

// Frees, in this order, the slide-show style, the settings store, the picture display, the
// EXIF engine and the file-list display, and closes the instance lock.
void ReleaseAtMainWindowEnd();

} // namespace kx::browse
