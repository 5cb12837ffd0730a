#pragma once
#include <QString>
#include <QStringList>

namespace kx::browse {

// The picture files of a folder, sorted by name (letter case ignored, locale order, the plain
// code order between names that collate alike). The directory is read once; a file is only asked
// about (stat) when the directory entry does not say what it is, so a folder of 200,000 pictures
// costs one pass over its entries, not 200,000 file look-ups. Touches no program-wide object:
// it runs on a worker.
QStringList ListPictureFiles(const QString& folder);

// Whether a file name passes the picture filter (every pattern is "*." + an extension, letter
// case ignored).
bool IsPictureFileName(const QString& name);

} // namespace kx::browse
