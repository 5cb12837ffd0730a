// kaleidopix-cli rename, copy and move, run as a user runs them.
#include "PictureFixtures.h"

#include "filetools/RenameFiles.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using kx::test::Dated;

namespace {

struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
};

class CliTest : public ::testing::Test {
protected:
    QTemporaryDir tmp, data;
    QString dir() const { return tmp.path() + QLatin1Char('/'); }

    CliRun run(const QStringList& args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::SeparateChannels);
        p.start(QStringLiteral(KX_BINARY_DIR "/src/cli/kaleidopix-cli-full"), args);
        EXPECT_TRUE(p.waitForFinished(60000));
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }
};

} // namespace

TEST_F(CliTest, RenameDryRunPrintsNamesAndRealRunUndoesCleanly)
{
    kx::test::WritePicture(dir() + "p1.JPG", Dated("2004:05:06 10:00:00"));
    kx::test::WritePicture(dir() + "p2.JPG", Dated("2004:05:06 11:00:00"));
    kx::test::WritePicture(dir() + "p3.JPG", Dated("2004:05:07 09:00:00"));
    const QStringList files{dir() + "p3.JPG", dir() + "p1.JPG", dir() + "p2.JPG"};
    const QStringList base{"rename", "--pattern=<Y:4><M><D>_<C5+1:3>", "--reset-by=date", "--ext=lower", "--sort=date"};

    CliRun r = run(base + QStringList{"--dry-run"} + files);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, dir() + "p1.JPG -> " + dir() + "20040506_001.jpg\n" + dir() + "p2.JPG -> " + dir()
                         + "20040506_002.jpg\n" + dir() + "p3.JPG -> " + dir() + "20040507_001.jpg\n");
    EXPECT_TRUE(QFileInfo::exists(dir() + "p1.JPG"));

    r = run(base + files);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir() + "20040507_001.jpg"));
    r = run({"rename", "--undo-last"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    for (const char* n : {"p1.JPG", "p2.JPG", "p3.JPG"})
        EXPECT_TRUE(QFileInfo::exists(dir() + n)) << n;
    EXPECT_EQ(run({"rename", "--undo-last"}).exitCode, 1);
}

TEST_F(CliTest, RenameRefusesEveryFileWhenThePreviewFindsAProblem)
{
    kx::test::WritePicture(dir() + "a.jpg", Dated("2004:05:06 10:00:00"));
    kx::test::WritePicture(dir() + "b.jpg", Dated("2004:05:06 10:00:00"));
    kx::test::WritePicture(dir() + "c.jpg");
    struct Case {
        const char* pattern;
        QString message;
    } cases[] = {
        {"<Y:4><M><D>", kx::filetools::kMsgNameDuplicate},
        {"<N>_<H>", kx::filetools::kMsgNoShotTime},
        {"<X>", kx::filetools::kPatternMessage},
    };
    for (const Case& c : cases) {
        const CliRun r = run({"rename", QStringLiteral("--pattern=") + c.pattern, dir() + "a.jpg", dir() + "b.jpg", dir() + "c.jpg"});
        EXPECT_EQ(r.exitCode, 1) << c.pattern;
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        for (const char* n : {"a.jpg", "b.jpg", "c.jpg"})
            EXPECT_TRUE(QFileInfo::exists(dir() + n)) << n;
    }
}

TEST_F(CliTest, CopyAndMoveTakeInfoFilesAlongAndKeepExistingFilesWhenToldTo)
{
    kx::test::WriteText(dir() + "src/a.jpg", "a");
    kx::test::WriteText(kx::filetools::InfoFilePath(dir() + "src/", "a.jpg"), "info");
    CliRun r = run({"copy", "--to=" + dir() + "out/new", "--with-info-files", dir() + "src/a.jpg"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(kx::test::ReadText(dir() + "out/new/Exif Info/a.jpg.DEI"), QByteArray("info"));

    kx::test::WriteText(dir() + "src/a.jpg", "changed");
    r = run({"move", "--to=" + dir() + "out/new", "--overwrite=skip", dir() + "src/a.jpg"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, dir() + "src/a.jpg: 用户不允许覆盖\n");
    EXPECT_EQ(kx::test::ReadText(dir() + "out/new/a.jpg"), QByteArray("a"));

    r = run({"move", "--to=" + dir() + "out/new", "--overwrite=yes", dir() + "src/a.jpg"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(kx::test::ReadText(dir() + "out/new/a.jpg"), QByteArray("changed"));
    EXPECT_FALSE(QFileInfo::exists(dir() + "src/a.jpg"));
}
