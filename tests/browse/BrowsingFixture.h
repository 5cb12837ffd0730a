#pragma once
// A main window over an in-memory store and a folder of three small JPEGs a, b, c, with its
// messages and the delete confirmation answered by the test.
#include "BrowseTestProgram.h"
#include "settings/ProgramValues.h"
#include "browse/FileListDisplay.h"
#include "browse/FrmMain.h"
#include "browse/ImageBasket.h"
#include "browse/ui/MainBrowser.h"
#include "browse/PictureDisplay.h"
#include "browse/ProgramObjects.h"
#include "imaging/ImageCodecs.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace kx::browse::test {

// Sets (or, with nullptr, removes) an environment variable for the scope.
class EnvSet {
public:
    EnvSet(const char* name, const QByteArray* value) : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
    {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~EnvSet()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }
    EnvSet(const EnvSet&) = delete;
    EnvSet& operator=(const EnvSet&) = delete;

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

class Browsing : public ::testing::Test {
protected:
    void SetUp() override
    {
        kx::browse::test::InstallBrowsingObjects(temp.path());
        folder = pictures.path() + "/";
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
            writeJpeg(folder + name);
        window = std::make_unique<TFrmMain>();
        window->PrepareAtStart();
        window->resize(900, 700);
        b = window->Browser();
        b->SetMessages(&messages);
        goTo(folder);
    }
    // Goes to the folder and waits until its names are listed (the folder is read on a worker).
    void goTo(const QString& where)
    {
        b->GoToFolder(where);
        waitListed();
    }
    void waitListed() { ASSERT_TRUE(QTest::qWaitFor([this] { return !b->ListingFolder(); }, 5000)) << "the folder was never listed"; }
    void TearDown() override
    {
        window.reset();
        auto& o = Objects();
        o.ImageBasket.reset();
        o.FileListDisplay.reset();
        o.PictureDisplay.reset();
        kx::settings::Program().Registry.reset();
    }
    static void writeJpeg(const QString& path)
    {
        kx::imaging::Bitmap bm = kx::imaging::makeBitmap(64, 48);
        bm.fill(Qt::darkGreen);
        ASSERT_EQ(kx::imaging::encodeFile(path, bm), kx::imaging::ImageError::None);
    }
    TPictureDisplay& display() { return *Objects().PictureDisplay; }
    // The picture a selection asked for has been decoded and shown.
    void waitShown() { ASSERT_TRUE(QTest::qWaitFor([this] { return !display().Loading(); }, 10000)) << "the picture never came"; }
    // Shows the window and, once its first show has gone to the start folder, lists the test's
    // folder again.
    void showOnFolder()
    {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QCoreApplication::processEvents();
        goTo(folder);
    }

    QTemporaryDir temp;
    QTemporaryDir pictures;
    QString folder;
    std::unique_ptr<TFrmMain> window;
    TMainBrowser* b = nullptr;
    // Every message is kept as "caption|text"; every confirmation is answered yes.
    struct Messages : TMainWindowMessages {
        explicit Messages(QStringList& out) : out_(out) {}
        void Warning(QWidget*, const QString& text, const QString& caption) override { out_ << caption + "|" + text; }
        void ErrorBox(QWidget*, const QString& text, const QString& caption) override { out_ << caption + "|" + text; }
        bool ConfirmDelete(QWidget*, const QStringList&, bool) override { return true; }
        bool ConfirmFolderDelete(QWidget*, const QString& folder) override
        {
            foldersAsked << folder;
            return true;
        }
        QStringList foldersAsked;

    private:
        QStringList& out_;
    };
    QStringList warnings;
    Messages messages{warnings};
};

} // namespace kx::browse::test
