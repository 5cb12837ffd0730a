#pragma once
// A workshop window over an in-memory settings store and generated JPEG pictures in a temporary
// folder, with helpers that answer its message boxes and drive its modal dialogs.
#include "settings/VxRegistryControl.h"
#include "imaging/ImageCodecs.h"
#include "platform/MemoryRegistryBackend.h"
#include "support/ModalResponder.h"
#include "support/TestImages.h"
#include "support/WaitFor.h"
#include "workshop/ui/FrmGlowbench_FileList.h"
#include "workshop/ui/FrmGlowbench_Main.h"
#include "workshop/ui/FrmGlowbench_OptionsBase.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace kx::workshop::test {

// Answers the message boxes: remembers each one and presses `answer` (its only button when it has
// no such one); the workshop's own dialogs are left to the test.
struct MessageBoxAnswerer : kx::test::ModalResponder {
    explicit MessageBoxAnswerer(QMessageBox::StandardButton answer)
    {
        boxDefault = answer;
        rejectOthers = false;
    }
};

class WorkshopUiTest : public ::testing::Test {
protected:
    WorkshopUiTest() : registry(std::make_unique<kx::platform::MemoryRegistryBackend>()) {}

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // A picture larger than the window, so that the reduced dialogs preview on a copy.
        paths << writeJpeg(QStringLiteral("first.jpg"), kx::imaging::test::smoothBitmap(1600, 1200))
              << writeJpeg(QStringLiteral("second.JPG"), kx::imaging::test::patternBitmap(320, 240));
        workshop = std::make_unique<TFrmGlowbench_Main>(registry, nullptr);
        workshop->FileList().AddFiles(paths);
        workshop->show();
        ASSERT_TRUE(workshop->Loaded());
    }

    QString writeJpeg(const QString& name, const QImage& picture)
    {
        const QString path = dir.filePath(name);
        EXPECT_EQ(kx::imaging::encodeFile(path, picture), kx::imaging::ImageError::None);
        return path;
    }

    // Runs an adjustment whose dialog `act` drives (it must end the dialog); returns its result.
    bool runDialog(TFrmGlowbench_Main::Adjustment a, std::function<void(TFrmGlowbench_OptionsBase&)> act)
    {
        auto c = QObject::connect(workshop.get(), &TFrmGlowbench_Main::dialogOpened, workshop.get(),
                                  [act](TFrmGlowbench_OptionsBase* d) {
                                      QTimer::singleShot(0, d, [d, act] {
                                          act(*d);
                                          if (d->isVisible())
                                              d->reject();
                                      });
                                  });
        const bool ok = workshop->RunAdjustment(a);
        QObject::disconnect(c);
        return ok;
    }

    static bool samePixels(const QImage& a, const QImage& b)
    {
        return a.size() == b.size() && a.convertToFormat(QImage::Format_BGR888) == b.convertToFormat(QImage::Format_BGR888);
    }

    kx::settings::TVxRegistryControl registry;
    QTemporaryDir dir;
    QStringList paths;
    std::unique_ptr<TFrmGlowbench_Main> workshop;
};

} // namespace kx::workshop::test
