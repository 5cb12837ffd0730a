// The program's own files found from its folder: beside it in a build tree, under the
// installation prefix elsewhere; and the icon the desktop entries it writes name.
#include "platform/InstalledFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace kx::platform;

void touch(const QString& path)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath())) << qPrintable(path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(path);
}

class InstalledFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir().mkpath(bin()));
    }
    QString bin() const { return root.filePath("prefix/bin"); }
    QString share() const { return root.filePath("prefix/share"); }
    QString themeIcon() const { return share() + "/icons/hicolor/256x256/apps/kaleidopix.png"; }
    QTemporaryDir root;
};

TEST_F(InstalledFiles, DataRootIsTheShareFolderOfThePrefix)
{
    EXPECT_EQ(InstalledDataRoot(bin()), share());
    EXPECT_EQ(InstalledDataRoot(bin() + "/"), share());
}

TEST_F(InstalledFiles, DataFileBesideTheProgramFirstThenInTheInstallation)
{
    const QString relative = QStringLiteral("help/index.html");
    const QString beside = bin() + "/help/index.html";
    const QString installed = share() + "/kaleidopix/help/index.html";
    // Neither: the place beside the program, so a message names where it was looked for.
    EXPECT_EQ(ProgramDataFile(bin(), relative), beside);
    touch(installed);
    EXPECT_EQ(ProgramDataFile(bin(), relative), installed);
    EXPECT_EQ(ProgramDataFile(bin() + "/", relative), installed);
    touch(beside);
    EXPECT_EQ(ProgramDataFile(bin(), relative), beside);
}

TEST_F(InstalledFiles, EntryIconIsTheThemeNameOnlyWhereTheDesktopLooks)
{
    // Nothing installed and no build-tree copy: the theme name (a package may provide it).
    EXPECT_EQ(DesktopEntryIcon(bin(), {share()}), QStringLiteral("kaleidopix"));

    // A build tree keeps a copy beside the program.
    touch(bin() + "/kaleidopix.png");
    EXPECT_EQ(DesktopEntryIcon(bin(), {}), bin() + "/kaleidopix.png");

    touch(themeIcon());
    const struct {
        QStringList dataFolders;
        bool byName;
    } cases[] = {
        {{share()}, true},
        {{"/usr/local/share", share() + "/"}, true},   // written with a trailing slash
        {{root.filePath("prefix/bin/../share")}, true},  // written with a detour
        {{"/usr/local/share", "/usr/share"}, false},     // a prefix the desktop does not search
        {{}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DesktopEntryIcon(bin(), c.dataFolders), c.byName ? QStringLiteral("kaleidopix") : themeIcon())
            << qPrintable(c.dataFolders.join(':'));

    // The same data folder reached through a symbolic link.
    ASSERT_TRUE(QFile::link(share(), root.filePath("linked-share")));
    EXPECT_EQ(DesktopEntryIcon(bin(), {root.filePath("linked-share")}), QStringLiteral("kaleidopix"));
}

} // namespace
