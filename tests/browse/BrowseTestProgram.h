#pragma once
#include <QString>

namespace kx::browse::test {

// The program-wide values and browsing objects as the start sequence makes them, over an
// in-memory settings store, with the temporary folder at tempFolder.
void InstallBrowsingObjects(const QString& tempFolder);

} // namespace kx::browse::test
