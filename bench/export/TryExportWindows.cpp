// Opens the print export as the main window's File menu does (defaults dialog, then the window)
// on the pictures of a folder, with settings in memory: for trying the windows by hand or under
// a virtual screen. Usage: try_export_windows FOLDER_OR_PICTURE [print|video|id]
#include "settings/VxRegistryControl.h"
#include "common/ui/BatchToolServices.h"
#include "common/ui/KLX_DataModule.h"
#include "exif/ExifInfo.h"
#include "export/ui/FrmExportPic.h"
#include "export/ui/FrmExportVideo.h"
#include "export/ui/FrmRegExport.h"
#include "platform/MemoryRegistryBackend.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QFileInfo arg(QString::fromLocal8Bit(argv[1]));
    QStringList files;
    if (arg.isDir()) {
        const QDir dir(arg.absoluteFilePath());
        for (const QString& name : dir.entryList({QStringLiteral("*.jpg"), QStringLiteral("*.JPG")}, QDir::Files, QDir::Name))
            if (!name.startsWith(QLatin1String("broken")))
                files << dir.filePath(name);
    } else {
        files << arg.absoluteFilePath();
    }
    kx::settings::TVxRegistryControl store(std::make_unique<kx::platform::MemoryRegistryBackend>());
    kx::exif::CExifInfo engine;
    kx::common::TKLX_DataModule dataModule;
    kx::common::TBatchToolServices services{store, engine, dataModule};
    const QString which = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("print");
    if (which == QLatin1String("video"))
        return kx::exporter::ui::TFrmExportVideo::Run(nullptr, files, services, arg.absolutePath());
    if (which == QLatin1String("id"))
        return kx::exporter::ui::TFrmRegExport::Run(nullptr, files, services, arg.absolutePath());
    return kx::exporter::ui::TFrmExportPic::Run(nullptr, files, services, arg.absolutePath());
}
