/*
 * Keeps the program-wide engines in one function-local static, creating them in dependency order
 * and releasing them when the main window ends.
 */
#include "browse/ProgramObjects.h"

#include "settings/ProgramValues.h"

namespace kx::browse {

TProgramObjects& Objects()
{
    static TProgramObjects objects;
    return objects;
}

void CreateEngines(kx::settings::TVxRegistryControl& registry, int screenWidth)
{
    TProgramObjects& o = Objects();
    // The EXIF engine comes first because the panel and the picture display both refer to it.
    o.ExifInfo = std::make_unique<kx::exif::CExifInfo>();
    o.ExifPanel = std::make_unique<TExifPanelModel>(*o.ExifInfo, registry);
    o.PictureDisplay = std::make_unique<TPictureDisplay>();
    o.PictureDisplay->SetExifEngine(o.ExifInfo.get());
    o.FileListDisplay = std::make_unique<TFileListDisplay>(registry);
    o.ImageBasket = std::make_unique<TImageBasket>(registry, screenWidth);
}

void ReleaseAtMainWindowEnd()
{
    TProgramObjects& o = Objects();
    auto& program = kx::settings::Program();
    // The display and the panel go before the EXIF engine they refer to; the instance mutex is
    // released last.
    o.SlideShowStyle.reset();
    program.Registry.reset();
    o.PictureDisplay.reset();
    o.ExifPanel.reset();
    o.ExifInfo.reset();
    o.FileListDisplay.reset();
    if (program.InstanceMutex)
        program.InstanceMutex->release();
}

} // namespace kx::browse
