// batch-resize, batch-rotate and convert run as a user runs them: naming, result lines, exit
// codes and the overwrite option.
#include "support/TestImages.h"

#include "imaging/ImageCodecs.h"
#include "imaging/ImageProbe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kx::imaging;

namespace {

// Exit code and stdout of one run; stderr is not collected.
struct CliRun {
    int code = -1;
    QString out;
};

// Runs the built program, waits up to 60 seconds and returns its exit code with its stdout decoded
// as UTF-8.
CliRun cli(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(KX_BINARY_DIR "/src/cli/kaleidopix-cli"), args);
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput())};
}

// Reads only the dimensions through probeFile; a missing or unreadable file gives an invalid
// QSize, which never equals a real size, so a missing output fails the comparison.
QSize sizeOf(const QString& path)
{
    const ImageInfo info = probeFile(path);
    return info.ok() ? QSize(info.width, info.height) : QSize();
}

class ImageBatchVerbs : public ::testing::Test {
protected:
    // a is an 80x60 PNG and b a 64x48 JPEG; out ends in a slash so names can be appended to it,
    // and it is left for the program to create.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        a = dir.filePath("a.png");
        b = dir.filePath("b.jpg");
        ASSERT_EQ(encodeFile(a, test::patternBitmap(80, 60)), ImageError::None);
        ASSERT_EQ(encodeFile(b, test::patternBitmap(64, 48)), ImageError::None);
        out = dir.filePath("out/");
    }
    QTemporaryDir dir;
    QString a, b, out;
};

TEST_F(ImageBatchVerbs, BatchResizeNamesLikeTheWindowAndTakesFreeNames)
{
    // One good and one missing file: exit 1, a "v" line for a and a read failure line for the
    // missing one.
    CliRun r = cli({"batch-resize", "--width=40", "--to=" + out, a, dir.filePath("missing.png")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.out.contains(a + ": v\n")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("missing.png: 读取原文件失败"))) << r.out.toStdString();
    // Default naming is the Resize_ prefix, the base name, the width and an upper-case .JPG; width
    // 40 on 80x60 keeps the ratio and gives 40x30.
    EXPECT_EQ(sizeOf(out + "Resize_a_40.JPG"), QSize(40, 30));
    // 50 percent of 80x60 is also 40x30, so without the prefix the name is a_40.bmp.
    r = cli({"batch-resize", "--percent=50", "--ext=.bmp", "--no-prefix", "--to=" + out, "--overwrite=no", a});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(sizeOf(out + "a_40.bmp"), QSize(40, 30));
    // The same run again with --overwrite=no finds the name taken and adds _(001) before the
    // extension.
    r = cli({"batch-resize", "--percent=50", "--ext=.bmp", "--no-prefix", "--to=" + out, "--overwrite=no", a});
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(QFileInfo::exists(out + "a_40_(001).bmp"));
    // a's ratio 80:60 is above 1, so at-most:1 refuses it with exit 1 and the ratio message.
    r = cli({"batch-resize", "--width=40", "--aspect=at-most:1", "--to=" + out, a});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.out.contains(QStringLiteral("照片的宽高比例不符合用户指定的条件")));
}

TEST_F(ImageBatchVerbs, BatchRotateTurnsAndLosslessRefusesPartialBlocks)
{
    // A 90-degree turn swaps the sides: 80x60 becomes 60x80 and 64x48 becomes 48x64.
    CliRun r = cli({"batch-rotate", "--turn=90", "--to=" + out, a, b});
    EXPECT_EQ(r.code, 0) << r.out.toStdString();
    EXPECT_EQ(sizeOf(out + "Rotate_a.JPG"), QSize(60, 80));
    EXPECT_EQ(sizeOf(out + "Rotate_b.JPG"), QSize(48, 64));
    // 50x30 does not fill whole blocks, so lossless mirroring refuses it and writes nothing; with
    // --trim the same run succeeds and the width 50 stays.
    const QString odd = dir.filePath("odd.jpg");
    ASSERT_EQ(encodeFile(odd, test::patternBitmap(50, 30)), ImageError::None);
    r = cli({"batch-rotate", "--mirror=v", "--lossless", "--to=" + out, odd});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.out.contains(QStringLiteral("无损旋转"))) << r.out.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out + "Rotate_odd.JPG"));
    r = cli({"batch-rotate", "--mirror=v", "--lossless", "--trim", "--to=" + out, odd});
    EXPECT_EQ(r.code, 0) << r.out.toStdString();
    EXPECT_EQ(sizeOf(out + "Rotate_odd.JPG").width(), 50);
}

TEST_F(ImageBatchVerbs, ConvertWritesTheOtherTypeAndEmptiesTheFolderWhenAsked)
{
    // stale.BMP is a file of the target type already in the output folder; --delete-same-type must
    // remove it while the new files, named .bmp by --lower-case, stay.
    QDir().mkpath(out);
    QFile stale(out + "stale.BMP");
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("x");
    stale.close();
    CliRun r = cli({"convert", "--to-format=bmp", "--lower-case", "--delete-same-type", "--to=" + out, a, b});
    EXPECT_EQ(r.code, 0) << r.out.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out + "stale.BMP"));
    EXPECT_EQ(sizeOf(out + "a.bmp"), QSize(80, 60));
    EXPECT_EQ(sizeOf(out + "b.bmp"), QSize(64, 48));
}

TEST_F(ImageBatchVerbs, ConvertRefusesToEmptyTheFolderOfItsOwnSources)
{
    // The pictures are in the folder to be emptied, with an unlisted picture of the type beside them.
    QDir().mkpath(out);
    // c.jpg is a listed source inside the folder to be emptied, and other.JPG an unlisted file of
    // the target type beside it.
    const QString c = out + "c.jpg";
    const QString other = out + "other.JPG";
    ASSERT_EQ(encodeFile(c, test::patternBitmap(40, 30)), ImageError::None);
    ASSERT_EQ(encodeFile(other, test::patternBitmap(40, 30)), ImageError::None);
    QFile src(a);
    ASSERT_TRUE(src.copy(out + "a.png"));
    const CliRun r = cli({"convert", "--to-format=jpg", "--delete-same-type", "--to=" + out, out + "a.png", c});
    // Exit 2 with no output: the run is refused as a whole, so neither file is deleted and no
    // a.JPG is written.
    EXPECT_EQ(r.code, 2) << r.out.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(c));
    EXPECT_TRUE(QFileInfo::exists(other));
    EXPECT_FALSE(QFileInfo::exists(out + "a.JPG"));
}

TEST_F(ImageBatchVerbs, ConvertGivesTheReasonOfAFailure)
{
    QFile damaged(dir.filePath("damaged.jpg"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // Begins with the bytes a JPEG starts with but holds nothing valid after them, so the failure
    // line carries the decoder's reason in parentheses.
    damaged.write("\xff\xd8 not a picture");
    damaged.close();
    const CliRun r = cli({"convert", "--to-format=bmp", "--to=" + out, dir.filePath("damaged.jpg")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.out.startsWith(dir.filePath("damaged.jpg") + QStringLiteral(": 读取原文件失败 ("))) << r.out.toStdString();
}

TEST(ImageBatchVerbArgs, WrongArgumentsChangeNothing)
{
    // Each set mixes options that must be refused with exit 2: no size, both width and percent, an
    // extension not offered, a between ratio, a 45-degree turn, a turn with a mirror, --trim with
    // a turn, a format not offered, and --delete-same-type without --to.
    const QStringList wrong[] = {
        {"batch-resize", "--to=x", "a.jpg"},                            // no size
        {"batch-resize", "--width=10", "--percent=5", "a.jpg"},         // both ways
        {"batch-resize", "--width=10", "--ext=.gif", "a.jpg"},
        {"batch-resize", "--width=10", "--aspect=between:2:1", "a.jpg"},
        {"batch-rotate", "--turn=45", "a.jpg"},
        {"batch-rotate", "--turn=90", "--mirror=h", "a.jpg"},
        {"batch-rotate", "--turn=90", "--trim", "a.jpg"},
        {"convert", "--to-format=png", "a.jpg"},
        {"convert", "--to-format=bmp", "--delete-same-type", "a.jpg"},  // only with --to
    };
    for (const QStringList& args : wrong)
        EXPECT_EQ(cli(args).code, 2) << args.join(' ').toStdString();
}

} // namespace
