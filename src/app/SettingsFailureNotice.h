#pragma once
class QWidget;

namespace kx::settings {
class TVxRegistryControl;
}

namespace kx::app {

// Tells the user in one message box over `window` that settings cannot be saved: the store's
// first failure of the run, also one that happened before the window existed (the start-up
// writes the settings version first). The box does not block, so a setting written deep inside
// some handler never opens a nested event loop there.
void ShowSettingsFailureOver(kx::settings::TVxRegistryControl& store, QWidget* window);

} // namespace kx::app
