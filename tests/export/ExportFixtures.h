#pragma once
// Pictures for the export tests: solid-colour JPEGs with an EXIF block (orientation, resolution,
// shooting date), and a settings store in memory.
#include "settings/VxRegistryControl.h"
#include "imaging/Bitmap.h"

#include <QColor>
#include <QString>
#include <memory>

namespace kx::test {

struct PictureRecipe {
    int width = 300, height = 200;
    QColor colour = QColor(200, 40, 40);
    int orientation = 1;          // 0: no Orientation tag
    QString date = QStringLiteral("2005:01:02 10:20:30");  // empty: no DateTimeOriginal
    bool exif = true;
};

// Writes a JPEG (quality 95) with the EXIF block the recipe asks for; returns its path.
QString WritePicture(const QString& path, const PictureRecipe& recipe);

std::unique_ptr<settings::TVxRegistryControl> MemoryStore();

// Whether a pixel is within `tolerance` of a colour in every channel (JPEG is not exact).
bool NearColour(const imaging::Bitmap& bitmap, int x, int y, const QColor& colour, int tolerance = 12);

} // namespace kx::test
