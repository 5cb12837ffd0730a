/*
 * Sets up the program-wide settings, engines and display objects in start order over the in-memory
 * store, then returns the main window prepared and laid out but not shown.
 */
#include "BenchWindow.h"

#include "browse/FileListDisplay.h"
#include "browse/FrmMain.h"
#include "browse/PictureDisplay.h"
#include "browse/ProgramObjects.h"
#include "platform/MemoryRegistryBackend.h"
#include "settings/ProgramValues.h"

std::unique_ptr<kx::browse::TFrmMain> OpenBenchWindow(const QString& tempFolder)
{
    auto& program = kx::settings::Program();
    // The trailing slash lets callers form file paths by appending a name to TempFolder.
    program.TempFolder = tempFolder + QLatin1Char('/');
    program.Registry = std::make_unique<kx::settings::TVxRegistryControl>(std::make_unique<kx::platform::MemoryRegistryBackend>());
    program.Registry->SetRootPath(kx::settings::kSettingsRoot);
    kx::browse::CreateEngines(*program.Registry, 1280);
    auto& o = kx::browse::Objects();
    // Runs after CreateEngines, which is given the registry these objects read their settings
    // from.
    o.PictureDisplay->LoadSettings(*program.Registry);
    o.ExifPanel->LoadSettings();
    o.FileListDisplay->LoadSettings();
    auto window = std::make_unique<kx::browse::TFrmMain>();
    window->PrepareAtStart();
    o.PictureDisplay->EnterWindowedState();
    window->LoadLayout();
    return window;
}
