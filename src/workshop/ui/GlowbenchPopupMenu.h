#pragma once
// The workshop's right-click menu, which holds every command the window has, each enabled as the
// window stands when the menu opens.
#include <QMenu>
#include <memory>

namespace kx::workshop {

class IGlowbenchHost;
class TFrmGlowbench_Main;

// host may be null: the basket and the external programs are then not offered.
std::unique_ptr<QMenu> BuildGlowbenchPopupMenu(TFrmGlowbench_Main& window, IGlowbenchHost* host);

} // namespace kx::workshop
