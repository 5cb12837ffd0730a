#include "browse/ImageBasket.h"

#include "app/VxRegistryControl.h"

namespace kx::browse {

namespace {

const QString kSection = QStringLiteral("ImageBasket");

int sizeOrDefault(int value, int def)
{
    return value >= 1 && value <= 7 ? value : def;
}

} // namespace

TImageBasket::TImageBasket(kx::app::TVxRegistryControl& registry, int screenWidth)
    : registry_(&registry),
      defaultThumbSize_(screenWidth < 1280 ? 4 : 7),
      defaultFSThumbSize_(screenWidth < 1280 ? 5 : 7)
{
    DispHint = registry.ReadBool(kSection, QStringLiteral("DispHint"), true);
    ViewLarge = registry.ReadBool(kSection, QStringLiteral("ViewLarge"), true);
    ThumbSize = sizeOrDefault(registry.ReadInteger(kSection, QStringLiteral("ThumbSize"), defaultThumbSize_),
                              defaultThumbSize_);
    FSThumbSize = sizeOrDefault(
        registry.ReadInteger(kSection, QStringLiteral("FSThumbSize"), defaultFSThumbSize_), defaultFSThumbSize_);
}

void TImageBasket::SetThumbSize(int size)
{
    if (size == ThumbSize || size < 1 || size > 7)
        return;
    ThumbSize = size;
    registry_->WriteInteger(kSection, QStringLiteral("ThumbSize"), size);
}

void TImageBasket::SetFSThumbSize(int size)
{
    if (size == FSThumbSize || size < 1 || size > 7)
        return;
    FSThumbSize = size;
    registry_->WriteInteger(kSection, QStringLiteral("FSThumbSize"), size);
}

void TImageBasket::ToggleDispHint()
{
    DispHint = !DispHint;
    registry_->WriteBool(kSection, QStringLiteral("DispHint"), DispHint);
}

void TImageBasket::ToggleViewLarge()
{
    ViewLarge = !ViewLarge;
    registry_->WriteBool(kSection, QStringLiteral("ViewLarge"), ViewLarge);
}

} // namespace kx::browse
