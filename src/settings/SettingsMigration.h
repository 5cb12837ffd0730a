#pragma once

namespace kx::settings {

class TVxRegistryControl;

// The settings generation this program writes as "Version" at the settings root.
inline constexpr double kSettingsVersion = 4.1;

// Brings the settings under the store's root up to kSettingsVersion: anything older than 4.0
// (or without a "Version") is wiped, 4.0 up to 4.1 is kept, and the version is written;
// a version of 4.1 or newer is left alone. Returns true when it wrote.
bool MigrateSettings(TVxRegistryControl& registry);

} // namespace kx::settings
