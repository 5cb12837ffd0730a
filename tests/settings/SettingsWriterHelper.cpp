// Helper process for the settings crash and concurrency tests.
//   kx_settings_writer FOLDER PREFIX PASSES KEYS
// For pass = 1..PASSES writes, for each key k, the integer PREFIX<k> = pass and the string
// PREFIX<k>S = "pass <pass>" into section "Stress" of the store in FOLDER. Prints "started"
// once the first write is on disk so a test knows when killing it interrupts real work.
#include "settings/VxRegistryControl.h"
#include "platform/FileRegistryBackend.h"

#include <QCoreApplication>
#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s FOLDER PREFIX PASSES KEYS\n", argv[0]);
        return 2;
    }
    kx::settings::TVxRegistryControl reg(std::make_unique<kx::platform::FileRegistryBackend>(QString::fromLocal8Bit(argv[1])));
    reg.SetRootPath("\\Software\\Zoma\\Kaleidopix");
    const QString prefix = QString::fromLocal8Bit(argv[2]);
    const int passes = std::atoi(argv[3]);
    const int keys = std::atoi(argv[4]);
    for (int pass = 1; pass <= passes; ++pass) {
        for (int k = 0; k < keys; ++k) {
            reg.WriteInteger("Stress", prefix + QString::number(k), pass);
            reg.WriteString("Stress", prefix + QString::number(k) + "S", QString("pass %1").arg(pass));
            if (pass == 1 && k == 0) {
                std::puts("started");
                std::fflush(stdout);
            }
        }
    }
    return 0;
}
