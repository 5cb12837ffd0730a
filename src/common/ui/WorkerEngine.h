#pragma once
// An EXIF engine for work off the window's thread: the program's engine belongs to the window's
// thread (the main window keeps reading through it), so a worker reads through one of its own.
#include <memory>

namespace kx::exif {
class CExifInfo;
}

namespace kx::common {

// A fresh engine with the display settings of `like`.
std::shared_ptr<kx::exif::CExifInfo> WorkerEngineLike(const kx::exif::CExifInfo& like);

} // namespace kx::common
