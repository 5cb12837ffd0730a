#include "support/WaitFor.h"
#include "app/SettingsFailureNotice.h"
#include "settings/VxRegistryControl.h"

#include "platform/FileRegistryBackend.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

using kx::settings::TVxRegistryControl;

QList<QMessageBox*> boxesOver(QWidget& window)
{
    return window.findChildren<QMessageBox*>(QStringLiteral("MessageBox_SettingsNotSaved"));
}

// The window shows one box for a run whose settings cannot be saved, whether the first failure
// came before the window was connected (the start-up writes first) or while it was open.
TEST(SettingsFailureNotice, OneBoxPerRun)
{
    for (const bool failsBeforeTheWindow : {true, false}) {
        SCOPED_TRACE(failsBeforeTheWindow ? "failure before the window" : "failure while it is open");
        QTemporaryDir home;
        const QString store = home.path() + "/kaleidopix";
        {
            QFile f(store);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        TVxRegistryControl reg(std::make_unique<kx::platform::FileRegistryBackend>(store + "/"));
        reg.SetRootPath(QStringLiteral("\\Software\\Zoma\\Kaleidopix"));
        if (failsBeforeTheWindow)
            reg.WriteFloat(QString(), QStringLiteral("Version"), 4.1);
        QWidget window;
        kx::app::ShowSettingsFailureOver(reg, &window);
        window.show();
        reg.WriteInteger(QStringLiteral("MainWindow"), QStringLiteral("MainWidth"), 900);
        reg.WriteInteger(QStringLiteral("MainWindow"), QStringLiteral("MainHeight"), 700);
        KX_WAIT_EQ(boxesOver(window).size(), 1, 5000);
        QMessageBox* box = boxesOver(window).first();
        EXPECT_TRUE(box->text().contains(store)) << box->text().toStdString();
        EXPECT_EQ(box->windowTitle(), QStringLiteral("错误"));
        // Later failures bring no second box, also after the first was closed.
        reg.WriteInteger(QStringLiteral("MainWindow"), QStringLiteral("MainLeft"), 10);
        QCoreApplication::processEvents();
        EXPECT_EQ(boxesOver(window).size(), 1);
        box->accept();
        KX_WAIT_TRUE(boxesOver(window).isEmpty(), 5000);
        reg.WriteInteger(QStringLiteral("MainWindow"), QStringLiteral("MainTop"), 10);
        QCoreApplication::processEvents();
        EXPECT_TRUE(boxesOver(window).isEmpty());
    }
}

} // namespace
