#pragma once
// The `--to DIR` folder of the picture-writing verbs (batch-resize, batch-rotate, convert).
#include "cli/CliArgs.h"

#include <QString>

namespace kx::cli {

// Checks and prepares the folder given with --to into `folder` (with trailing separator). On a
// refusal the reason is printed for `verb` and false returned.
bool PrepareToFolder(const CliArgs& a, const char* verb, QString& folder);

} // namespace kx::cli
