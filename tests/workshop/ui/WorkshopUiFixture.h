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
#include "workshop/ui/FrmGlowbench_Brightness_Options.h"
#include "workshop/ui/FrmGlowbench_OptionsBase.h"
#include "workshop/ui/GlowbenchSliderBox.h"

#include <QApplication>
#include <QFile>
#include <QSlider>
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
        settle();
        ASSERT_TRUE(workshop->Loaded());
    }

    // Loads and saves run on a worker: waits until the one in hand (and what it started) ended.
    void settle() { KX_WAIT_TRUE(!workshop->Busy(), kJobDeadlineMs); }
    static constexpr int kJobDeadlineMs = 20000;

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

// A brightness change confirmed with OK.
inline bool brighten(WorkshopUiTest& t, TFrmGlowbench_Main& w, int amount)
{
    auto c = QObject::connect(&w, &TFrmGlowbench_Main::dialogOpened, &w, [amount](TFrmGlowbench_OptionsBase* d) {
        QTimer::singleShot(0, d, [d, amount] {
            auto* dlg = static_cast<TFrmGlowbench_Brightness_Options*>(d);
            dlg->TrackBar_Bright->slider()->setValue(amount);
            dlg->Button_OK->click();
        });
    });
    const bool ok = w.RunAdjustment(TFrmGlowbench_Main::Adjustment::Brightness);
    QObject::disconnect(c);
    return ok;
}

inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace kx::workshop::test
