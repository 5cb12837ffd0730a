// Opens the resize or rotate window over the pictures of a folder, for trying it by hand under a
// virtual screen: kx_try_image_window FOLDER [SECTION/NAME=NUMBER ...], with KX_TRY_WINDOW naming
// the window (resize, rotate). The settings given are stored first (for example
// "ResizeImage/PreResizeStrFlag=0" so that a run meets files it would replace).
#include "settings/VxRegistryControl.h"
#include "common/ui/BatchToolServices.h"
#include "common/ui/KLX_DataModule.h"
#include "exif/ExifInfo.h"
#include "imagetools/ui/FrmResizeImage.h"
#include "imagetools/ui/FrmRotateImage.h"
#include "platform/MemoryRegistryBackend.h"

#include <QApplication>
#include <QDir>

#include <map>

using namespace kx::imagetools;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QStringList files;
    for (const QFileInfo& f : QDir(folder).entryInfoList({"*.jpg", "*.JPG", "*.jpeg", "*.bmp", "*.BMP"}, QDir::Files,
                                                         QDir::Name))
        files << f.absoluteFilePath();
    kx::settings::TVxRegistryControl store(std::make_unique<kx::platform::MemoryRegistryBackend>());
    for (int i = 2; i < argc; ++i) {
        const QString setting = QString::fromLocal8Bit(argv[i]);
        const QString where = setting.section(QLatin1Char('='), 0, 0);
        store.WriteInteger(where.section(QLatin1Char('/'), 0, 0), where.section(QLatin1Char('/'), 1),
                           setting.section(QLatin1Char('='), 1).toInt());
    }
    kx::exif::CExifInfo engine;
    kx::common::TKLX_DataModule dataModule;
    kx::common::TBatchToolServices services{store, engine, dataModule, nullptr, nullptr, folder};
    using Opener = int (*)(QWidget*, const QStringList&, kx::common::TBatchToolServices&);
    const std::map<QString, Opener> windows = {{"resize", &TFrmResizeImage::Run}, {"rotate", &TFrmRotateImage::Run}};
    const auto it = windows.find(qEnvironmentVariable("KX_TRY_WINDOW", "resize"));
    if (it == windows.end())
        return 2;
    it->second(nullptr, files, services);
    return 0;
}
