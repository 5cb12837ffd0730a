#pragma once
#include <QString>

#include <memory>

namespace kx::browse {
class TFrmMain;
}

// The program-wide objects as the start sequence makes them, over an in-memory settings store with
// its temporary folder at tempFolder, and the main window prepared and laid out as at a start,
// not yet shown: the browsing benchmarks each resize and show it as their measurement needs.
std::unique_ptr<kx::browse::TFrmMain> OpenBenchWindow(const QString& tempFolder);
