#include "browse/FileListDisplay.h"

#include "app/VxRegistryControl.h"

namespace kx::browse {

namespace {
const QString kSection = QStringLiteral("FileListClass");
}

void TFileListDisplay::LoadSettings()
{
    DCFunc = registry_->ReadInteger(kSection, QStringLiteral("DCFunc"), 0);
    const int size = registry_->ReadInteger(kSection, QStringLiteral("ThumbSizeIndex"), 3);
    ThumbSizeIndex = size >= 1 && size <= 7 ? size : 3;
    ThumbModeOnStartup = registry_->ReadBool(kSection, QStringLiteral("ThumbModeOnStartup"), false);
}

void TFileListDisplay::SetDCFunc(int value)
{
    if (value == DCFunc)
        return;
    DCFunc = value;
    registry_->WriteInteger(kSection, QStringLiteral("DCFunc"), value);
}

void TFileListDisplay::SetThumbSizeIndex(int index)
{
    if (index == ThumbSizeIndex || index < 1 || index > 7)
        return;
    ThumbSizeIndex = index;
    registry_->WriteInteger(kSection, QStringLiteral("ThumbSizeIndex"), index);
}

void TFileListDisplay::ToggleThumbModeOnStartup()
{
    ThumbModeOnStartup = !ThumbModeOnStartup;
    registry_->WriteBool(kSection, QStringLiteral("ThumbModeOnStartup"), ThumbModeOnStartup);
}

} // namespace kx::browse
