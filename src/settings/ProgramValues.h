#pragma once
#include "settings/VxRegistryControl.h"
#include "platform/SingleInstance.h"

#include <QString>
#include <memory>

namespace kx::settings {

// The program-wide values every window may reach, created by the start sequence.
struct TProgramValues {
    QString ExeFolder;   // folder of the executable, with trailing '/'
    QString TempFolder;  // the private per-user temporary folder, with trailing '/'
    bool AppActive = false;  // running the message loop and not closing: layout may be saved
    bool FullScreenThumbShown = false;
    bool FullScreenFileInfoShown = false;
    bool FullScreenExifShown = false;
    std::unique_ptr<TVxRegistryControl> Registry;
    std::unique_ptr<kx::platform::InstanceLock> InstanceMutex;
};

TProgramValues& Program();

// The settings store; only valid between the start sequence and the main window's end.
TVxRegistryControl& Registry();

// The settings root inside HKEY_CURRENT_USER.
inline const QString kSettingsRoot = QStringLiteral("\\Software\\Zoma\\Kaleidopix");

} // namespace kx::settings
