#include "browse/PictureDisplay.h"

#include "app/VxRegistryControl.h"

namespace kx::browse {

void TPictureDisplay::LoadSettings(kx::app::TVxRegistryControl& registry)
{
    const QString section = QStringLiteral("PicDisp");
    DCFunc = registry.ReadInteger(section, QStringLiteral("DCFunc"), 2);
    AutoDispTime = registry.ReadBool(section, QStringLiteral("AutoDispTime"), true);
    DCRotateByArea = registry.ReadBool(section, QStringLiteral("DCRotateByArea"), true);
    DCRotateAngle = registry.ReadInteger(section, QStringLiteral("DCRotateAngle"), 0);
    AutoRotate = registry.ReadBool(section, QStringLiteral("AutoRotate"), true);
    DisSBInImage = registry.ReadBool(section, QStringLiteral("DisSBInImage"), false);
    MWZoom = registry.ReadBool(section, QStringLiteral("MWZoom"), false);
    // "ZoomPercent" is written when chosen but each run starts from fit window.
    Zoom = FitWindow;
    ZoomPercent = 100;
}

void TPictureDisplay::EnterWindowedState()
{
    FullScreen = false;
}

} // namespace kx::browse
