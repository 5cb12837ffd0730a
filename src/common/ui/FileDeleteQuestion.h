#pragma once
// The question asked before files are deleted, the same wherever a deletion starts.
class QWidget;

namespace kx::common {

// Asks before `count` files go to the trash (or for good with permanent); true on Yes.
bool ConfirmFileDelete(QWidget* owner, int count, bool permanent);

} // namespace kx::common
