/*
 * Reads the stored settings generation at the root; when it is older than kSettingsVersion, it
 * wipes settings older than 4.0 and records the new version.
 */
#include "settings/SettingsMigration.h"

#include "settings/VxRegistryControl.h"

namespace kx::settings {

bool MigrateSettings(TVxRegistryControl& registry)
{
    const double version = registry.ReadFloat(QString(), QStringLiteral("Version"), 0.0);
    if (version >= kSettingsVersion)
        return false;
    if (version < 4.0)
        registry.DeleteSection(QString());
    registry.WriteFloat(QString(), QStringLiteral("Version"), kSettingsVersion);
    return true;
}

} // namespace kx::settings
