#pragma once
// Pictures for the export tests: solid-colour JPEGs with an EXIF block (orientation, resolution,
// shooting date), and a settings store in memory.
#include "settings/VxRegistryControl.h"
#include "imaging/Bitmap.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <cstdio>
#include <cstdlib>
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

// A window's control by its object name, as the user finds it on screen; a missing one ends the
// test at once with its name instead of a null pointer further on.
template <typename T>
T* Child(const QObject& parent, const char* name)
{
    T* child = parent.findChild<T*>(QLatin1String(name));
    if (!child) {
        std::fprintf(stderr, "no control %s in %s\n", name, qPrintable(parent.objectName()));
        std::abort();
    }
    return child;
}

} // namespace kx::test
