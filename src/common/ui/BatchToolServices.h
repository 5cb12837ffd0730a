#pragma once
// What a batch tool window needs from the program when it is opened: the settings store, the
// shared EXIF engine, the data module's dialogs and file operation, the shared folder chooser
// and the image basket's files.
#include <QString>

namespace kx::settings {
class TVxRegistryControl;
}
namespace kx::exif {
class CExifInfo;
}

namespace kx::common {

class TKLX_DataModule;
class TFrmSelectPathForm;
struct TBasketFiles;

struct TBatchToolServices {
    kx::settings::TVxRegistryControl& store;
    kx::exif::CExifInfo& engine;
    TKLX_DataModule& dataModule;
    TFrmSelectPathForm* selectPathForm = nullptr;  // the chooser created at start; null: the tool makes one
    TBasketFiles* basket = nullptr;                // null: the basket is empty
    QString exeFolder;                             // default folder of the add-from-folder dialog
};

} // namespace kx::common
