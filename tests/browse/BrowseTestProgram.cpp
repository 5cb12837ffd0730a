/*
 * Builds the program-wide values and the browsing objects over an in-memory settings store, with
 * temporary and cache folders under the test's folder, so that browsing tests never touch real
 * settings.
 */
#include "BrowseTestProgram.h"

#include <QFile>

#include "settings/ProgramValues.h"
#include "browse/FileListDisplay.h"
#include "browse/ImageBasket.h"
#include "browse/PictureDisplay.h"
#include "browse/ProgramObjects.h"
#include "platform/MemoryRegistryBackend.h"

namespace kx::browse::test {

void InstallBrowsingObjects(const QString& tempFolder)
{
    auto& program = kx::settings::Program();
    program.TempFolder = tempFolder + "/";
    // Thumbnails the grids share with the desktop go to the test's own folder.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(tempFolder + "/cache"));
    // The registry must exist before the objects below, since they are handed it by reference.
    program.Registry = std::make_unique<kx::settings::TVxRegistryControl>(std::make_unique<kx::platform::MemoryRegistryBackend>());
    program.Registry->SetRootPath(kx::settings::kSettingsRoot);
    auto& o = Objects();
    o.SlideShowStyle = std::make_unique<TSlideShowStyle>();
    o.PictureDisplay = std::make_unique<TPictureDisplay>();
    // PictureDisplay loads its settings only when asked, while FileListDisplay and ImageBasket
    // take the registry in their constructors. Width 1024 gives the basket its narrow-screen
    // defaults of 4 and 5.
    o.PictureDisplay->LoadSettings(*program.Registry);
    o.FileListDisplay = std::make_unique<TFileListDisplay>(*program.Registry);
    o.ImageBasket = std::make_unique<TImageBasket>(*program.Registry, 1024);
}

} // namespace kx::browse::test
