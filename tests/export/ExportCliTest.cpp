// The export verbs as a user runs them; the reference reader exiftool reads their files back.
#include "ExportFixtures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kCli = QStringLiteral(KX_BINARY_DIR "/src/cli/kaleidopix-cli");

struct CliRun {
    int exitCode = -1;
    QString out, err;
};

class ExportCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QFile::exists(kCli))
            GTEST_SKIP() << "kaleidopix-cli not built";
        ASSERT_TRUE(dir.isValid());
    }
    // `memoryKib` > 0 holds the process's address space to that much, so that a picture too
    // large for memory fails at once instead of taking the machine's.
    CliRun cli(const QStringList& args, long memoryKib = 0)
    {
        QProcess p;
        // A settings store of its own: the verbs read sizes and looks from it.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", dir.path());
        env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        p.setProcessEnvironment(env);
        if (memoryKib > 0)
            p.start("bash", QStringList{"-c", QStringLiteral("ulimit -v %1 && exec \"$0\" \"$@\"").arg(memoryKib), kCli} + args);
        else
            p.start(kCli, args);
        CliRun r;
        if (!p.waitForFinished(120000))
            return r;
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    QString exiftool(const QString& file, const QStringList& tags)
    {
        QProcess p;
        QStringList args{"-s3", "-n"};
        for (const QString& t : tags)
            args << "-" + t;
        p.start("exiftool", args << file);
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    QTemporaryDir dir;
};

TEST_F(ExportCli, A4RPrintOfAPortraitIsReadBackByExiftoolWithOrientation6And300Dpi)
{
    if (QStandardPaths::findExecutable("exiftool").isEmpty())
        GTEST_SKIP() << "exiftool not installed";
    const QString in = kx::test::WritePicture(dir.filePath("IMG_0001.jpg"), {1200, 900, QColor(90, 120, 30), 6});
    const QString out = dir.filePath("prints");
    const CliRun r = cli({"print-export", "--size", "4R", "--dpi", "300", "--to", out, "--date-format", "<Y:4>-<M>-<D>",
                       "--memo", "纪念 2005", "--copies", "2", in});
    ASSERT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_EQ(r.out, in + ": v\n");
    const QString file = out + "/(02)4R_IMG_0001.JPG";
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_EQ(exiftool(file, {"Orientation", "XResolution", "YResolution", "ImageWidth", "ImageHeight"}),
              "6\n300\n300\n1800\n1200");
}

TEST_F(ExportCli, VideoFramesAndIdSheetsHaveTheirSizesAndNames)
{
    const QString in = kx::test::WritePicture(dir.filePath("a.jpg"), {900, 600});
    const CliRun video = cli({"video-export", "--frame", "720x576", "--to", dir.filePath("v"), "--date", in});
    ASSERT_EQ(video.exitCode, 0) << video.out.toStdString() << video.err.toStdString();
    QImage frame(dir.filePath("v/AVI_a.JPG"));
    EXPECT_EQ(frame.size(), QSize(720, 576));
    const CliRun id = cli({"id-photo", "--paper", "3R", "--size", "1", "--to", dir.filePath("id"), in});
    ASSERT_EQ(id.exitCode, 0) << id.out.toStdString() << id.err.toStdString();
    EXPECT_EQ(QImage(dir.filePath("id/3R1_a.JPG")).size(), QSize(1500, 1050));
}

TEST_F(ExportCli, AFileGivenItsOwnIdSizeKeepsItOnItsSheet)
{
    const QColor red(200, 40, 40), blue(40, 60, 200);
    const QString a = kx::test::WritePicture(dir.filePath("a.jpg"), {900, 1200, red});
    const QString b = kx::test::WritePicture(dir.filePath("b.jpg"), {900, 1200, blue});
    // One person a sheet: the file's own size names its sheet.
    const CliRun own = cli({"id-photo", "--to", dir.filePath("own"), a, "--own-size=1", b});
    ASSERT_EQ(own.exitCode, 0) << own.out.toStdString() << own.err.toStdString();
    EXPECT_EQ(QDir(dir.filePath("own")).entryList(QDir::Files), (QStringList{"4R1_b.JPG", "4R2_a.JPG"}));
    // Mixed on 2-inch sheets: b is a 1-inch photo centred in every second cell.
    const CliRun mixed = cli({"id-photo", "--mixed", "--type", ".BMP", "--to", dir.filePath("mixed"), a, "--own-size=1", b});
    ASSERT_EQ(mixed.exitCode, 0) << mixed.out.toStdString() << mixed.err.toStdString();
    const QStringList sheets = QDir(dir.filePath("mixed")).entryList(QDir::Files);
    ASSERT_EQ(sheets.size(), 1);
    const QImage sheet(dir.filePath("mixed/" + sheets.first()));
    ASSERT_EQ(sheet.size(), QSize(1800, 1200));
    // 4R 2寸 at 300 dpi: cells 438 x 585 from x = 11 + 2, y = 6 + 2; the second starts 442 further.
    const QPoint secondCell(13 + 442, 8);
    EXPECT_EQ(sheet.pixelColor(secondCell + QPoint(20, 20)), QColor(Qt::white));
    EXPECT_LT(std::abs(sheet.pixelColor(secondCell + QPoint(69 + 150, 67 + 225)).blue() - blue.blue()), 30);
    EXPECT_LT(std::abs(sheet.pixelColor(QPoint(13 + 20, 8 + 20)).red() - red.red()), 30);
    // A mixed run on 1-inch sheets has no room for another size.
    const CliRun wrong = cli({"id-photo", "--mixed", "--size", "1", "--own-size=2", b});
    EXPECT_EQ(wrong.exitCode, 2);
    const CliRun dangling = cli({"id-photo", a, "--own-size=1"});
    EXPECT_EQ(dangling.exitCode, 2);
    // The help names the sheets as they are written.
    const QString help = cli({"id-photo", "--help"}).out;
    EXPECT_TRUE(help.contains("42_YYYYMMDDHHMMSS_001.JPG")) << help.toStdString();
    EXPECT_TRUE(help.contains("4R2_NAME.JPG")) << help.toStdString();
    EXPECT_FALSE(help.contains("PRS_")) << help.toStdString();
}

TEST_F(ExportCli, FailuresAndWrongArgumentsGiveTheirExitCodes)
{
    const QString in = kx::test::WritePicture(dir.filePath("a.jpg"), {300, 200});
    const CliRun missing = cli({"print-export", "--to", dir.filePath("o"), in, dir.filePath("missing.jpg")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.out.contains(dir.filePath("missing.jpg") + ": 载入图片失败")) << missing.out.toStdString();
    EXPECT_TRUE(missing.out.contains(in + ": v"));
    const CliRun badSize = cli({"print-export", "--size", "9Z", in});
    EXPECT_EQ(badSize.exitCode, 2);
    const CliRun badFormat = cli({"print-export", "--date-format", "<Y:3>", in});
    EXPECT_EQ(badFormat.exitCode, 2);
    EXPECT_TRUE(badFormat.err.contains("(2)"));
    const CliRun badFrame = cli({"video-export", "--frame", "720", in});
    EXPECT_EQ(badFrame.exitCode, 2);
    // A gap too large for any layout is a bad field of the format, not a silently empty stamp.
    const CliRun hugeGap = cli({"print-export", "--to", dir.filePath("g"), "--date-format", "<D><R:99999999999><M>", in});
    EXPECT_EQ(hugeGap.exitCode, 2) << hugeGap.out.toStdString();
    EXPECT_TRUE(hugeGap.err.contains("(2)")) << hugeGap.err.toStdString();
    // A frame that leaves the picture no room fails the layout, not the reading.
    const CliRun thin = cli({"video-export", "--frame", "1x20000", "--to", dir.filePath("t"), in});
    EXPECT_EQ(thin.exitCode, 1);
    EXPECT_TRUE(thin.out.contains(in + ": 处理失败 (")) << thin.out.toStdString();
    EXPECT_FALSE(thin.out.contains(QStringLiteral("载入图片失败"))) << thin.out.toStdString();
    // Frames have no DPI: a frame too large for memory asks for a smaller frame.
    const CliRun huge = cli({"video-export", "--frame", "65535x65535", "--to", dir.filePath("h"), in}, 4000000);
    EXPECT_EQ(huge.exitCode, 1);
    EXPECT_TRUE(huge.out.contains(in + QStringLiteral(": 内存不够，请减小视频帧的尺寸"))) << huge.out.toStdString();
    EXPECT_FALSE(huge.out.contains(QStringLiteral("DPI"))) << huge.out.toStdString();
    // "no" to an existing file saves under a free name.
    const CliRun again = cli({"print-export", "--to", dir.filePath("o"), "--overwrite=no", in});
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_TRUE(QFile::exists(dir.filePath("o/4R_a_(001).JPG")));
}

} // namespace
