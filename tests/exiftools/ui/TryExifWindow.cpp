// Opens one EXIF tool window over the pictures of a folder, for trying it by hand under a
// virtual screen: kx_try_exif_window FOLDER, with KX_TRY_WINDOW naming the window (export,
// import, setdate, shiftdate, orientation, autorotate, modifyexif, rebuildthumb).
#include "settings/VxRegistryControl.h"
#include "common/ui/BatchToolServices.h"
#include "common/ui/KLX_DataModule.h"
#include "exif/ExifInfo.h"
#include "exiftools/ui/FrmAutoRotateImage.h"
#include "exiftools/ui/FrmExportExifInfo.h"
#include "exiftools/ui/FrmInportExifInfo.h"
#include "exiftools/ui/FrmModifyDateTime.h"
#include "exiftools/ui/FrmModifyExif.h"
#include "exiftools/ui/FrmModifyImageOrientation.h"
#include "exiftools/ui/FrmRebuildThumb.h"
#include "exiftools/ui/FrmShiftDateTime.h"
#include "platform/MemoryRegistryBackend.h"

#include <QApplication>
#include <QDir>

#include <map>

using namespace kx::exiftools;

// The folder, store, engine and data module are locals of main, so they all outlive the window
// that Run opens and that uses them through services.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The first argument is read in the local 8-bit encoding; with no argument the current
    // directory is used.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QStringList files;
    // Only files directly in the folder are taken, sorted by name; an empty folder still opens the
    // window, with an empty list.
    for (const QFileInfo& f : QDir(folder).entryInfoList({"*.jpg", "*.JPG", "*.jpeg"}, QDir::Files, QDir::Name))
        files << f.absoluteFilePath();
    // The settings store sits on a memory backend, so nothing the window changes is kept after the
    // run.
    kx::settings::TVxRegistryControl store(std::make_unique<kx::platform::MemoryRegistryBackend>());
    kx::exif::CExifInfo engine;
    kx::common::TKLX_DataModule dataModule;
    kx::common::TBatchToolServices services{store, engine, dataModule, nullptr, nullptr, folder};
    using Opener = int (*)(QWidget*, const QStringList&, kx::common::TBatchToolServices&);
    // Each window is reached through its static Run, and all of them share the Opener signature.
    const std::map<QString, Opener> windows = {
        {"export", &TFrmExportExifInfo::Run},        {"import", &TFrmInportExifInfo::Run},
        {"setdate", &TFrmModifyDateTime::Run},       {"shiftdate", &TFrmShiftDateTime::Run},
        {"orientation", &TFrmModifyImageOrientation::Run}, {"autorotate", &TFrmAutoRotateImage::Run},
        {"modifyexif", &TFrmModifyExif::Run},        {"rebuildthumb", &TFrmRebuildThumb::Run},
    };
    // An unset variable means "setdate"; the name must match a key exactly, and an unknown one
    // exits with 2 without opening anything.
    const auto it = windows.find(qEnvironmentVariable("KX_TRY_WINDOW", "setdate"));
    if (it == windows.end())
        return 2;
    // With a null parent the window stands on its own; the int that Run returns is ignored, so a
    // window that was found always exits 0.
    it->second(nullptr, files, services);
    return 0;
}
