#pragma once
// Rewriting the Orientation value of many pictures: one global value, optional per-file values.
// The entry is changed in place; a picture without one keeps none.
#include "exiftools/ExifBatch.h"

#include <vector>

namespace kx::exif {
class CExifInfo;
}

namespace kx::exiftools {

class CModifyOrientation {
public:
    CModifyOrientation(exif::CExifInfo& engine, int globalValue) : m_engine(engine), m_global(globalValue) {}

    // ownValues[i] (1..8) overrides the global value for files[i]; 0 or a missing entry = none.
    BatchReport Run(const QStringList& files, const std::vector<int>& ownValues, common::IBatchHost& host);
    QString ProcessFile(const QString& file, int value);

private:
    exif::CExifInfo& m_engine;
    int m_global;
};

} // namespace kx::exiftools
