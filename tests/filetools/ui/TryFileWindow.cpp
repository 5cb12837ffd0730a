// Opens the rename or the copy/move window over the pictures of a folder, for trying it by hand
// under a virtual screen: kx_try_file_window FOLDER, with KX_TRY_WINDOW naming the window (rename,
// copy, move) and KX_TRY_COUNT how many of the folder's pictures it starts with (all by default).
#include "settings/VxRegistryControl.h"
#include "common/ui/BatchToolServices.h"
#include "common/ui/KLX_DataModule.h"
#include "exif/ExifInfo.h"
#include "filetools/ui/FrmKaleidopixCopyFile.h"
#include "filetools/ui/FrmKaleidopixRenameFile.h"
#include "platform/MemoryRegistryBackend.h"

#include <QApplication>
#include <QDir>

using namespace kx::filetools;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QStringList files;
    for (const QFileInfo& f : QDir(folder).entryInfoList({"*.jpg", "*.JPG", "*.jpeg"}, QDir::Files, QDir::Name))
        files << f.absoluteFilePath();
    bool counted = false;
    const int count = qEnvironmentVariableIntValue("KX_TRY_COUNT", &counted);
    if (counted && count >= 0)
        files = files.mid(0, count);
    kx::settings::TVxRegistryControl store(std::make_unique<kx::platform::MemoryRegistryBackend>());
    kx::exif::CExifInfo engine;
    kx::common::TKLX_DataModule dataModule;
    kx::common::TBatchToolServices services{store, engine, dataModule, nullptr, nullptr, folder};
    const QString window = qEnvironmentVariable("KX_TRY_WINDOW", "rename");
    if (window == QLatin1String("rename"))
        TFrmKaleidopixRenameFile::Run(nullptr, files, services);
    else if (window == QLatin1String("copy") || window == QLatin1String("move"))
        TFrmKaleidopixCopyFile::Run(nullptr, files, window == QLatin1String("copy") ? CopyMode::Copy : CopyMode::Move,
                                    services);
    else
        return 2;
    return 0;
}
