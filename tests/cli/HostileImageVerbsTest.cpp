// The picture verbs under input a user did not mean to give them: FIFOs and damaged files named
// like pictures, names that are not UTF-8, texts longer than the record keeps.
#include "support/SampleFiles.h"
#include "support/TestImages.h"

#include "exif/ExifInfo.h"
#include "imaging/ImageCodecs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kx::imaging;

namespace {

const QString kCli = QStringLiteral(KX_BINARY_DIR "/src/cli/kaleidopix-cli");

struct CliRun {
    int code = -1;
    QString out, err;
};

CliRun run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    CliRun r;
    // A run that blocks is killed when `p` goes; it then fails every expectation below.
    if (!p.waitForFinished(60000))
        return r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

CliRun cli(const QStringList& args)
{
    return run(kCli, args);
}

class HostileImageVerbs : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(HostileImageVerbs, LosslessTurnRefusesAFifoAtOnceAndEveryFailureHasItsReason)
{
    const QString fifo = dir.filePath("pipe.jpg");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString out = dir.filePath("out/");
    CliRun r = cli({"batch-rotate", "--turn=90", "--lossless", "--to=" + out, fifo});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.out.contains(fifo + QStringLiteral(": 读取原文件失败 (") + errorText(ImageError::ReadFailed)))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("not a regular file"))) << r.out.toStdString();

    // A damaged file fails with the decoder's words, lossless or not.
    const QString bad = write("bad.jpg", QByteArray("\xFF\xD8\xFF\xE0 not a picture", 20));
    for (const QStringList& mode : {QStringList{}, QStringList{"--lossless"}}) {
        r = cli(QStringList{"batch-rotate", "--turn=180", "--to=" + out} + mode + QStringList{bad});
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.out.contains(QRegularExpression(QRegularExpression::escape(bad) + QStringLiteral(": [^\n]+ \\(")
                                                      + QRegularExpression::escape(errorText(ImageError::Corrupt)))))
            << r.out.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(out + "Rotate_bad.JPG"));
}

// rename lists its files before it names any: a FIFO there is named as what it is, not as
// missing, and nothing is renamed.
TEST_F(HostileImageVerbs, RenameNamesAFifoAsNoRegularFileNotAsMissing)
{
    const QString fifo = dir.filePath("pipe.jpg");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString picture = write("a.jpg", QByteArray("\xFF\xD8\xFF\xD9", 4));
    CliRun r = cli({"rename", "--pattern=g<C1+1:5>", picture, fifo});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(fifo + QStringLiteral(": not a regular file"))) << r.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(picture));
    r = cli({"rename", "--pattern=g<C1+1:5>", dir.filePath("gone.jpg")});
    EXPECT_TRUE(r.err.contains(QStringLiteral(": no such file"))) << r.err.toStdString();
}

// The picture-reading verbs refuse a progressive file of repeated scans as damaged; the view
// of the same file still shows what its first scans hold.
TEST_F(HostileImageVerbs, RepeatedScansAreRefusedByTheBatchVerbs)
{
    const QString bomb = write("bomb.jpg", test::repeatLastScan(test::makeProgressiveJpeg(64, 48), 200));
    const QString out = dir.filePath("out/");
    const CliRun resized = cli({"batch-resize", "--width=32", "--to=" + out, bomb});
    EXPECT_EQ(resized.code, 1);
    EXPECT_TRUE(resized.out.contains(bomb + QStringLiteral(": 读取原文件失败 (") + errorText(ImageError::Corrupt)))
        << resized.out.toStdString();
    const CliRun turned = cli({"batch-rotate", "--turn=90", "--lossless", "--to=" + out, bomb});
    EXPECT_EQ(turned.code, 1) << turned.out.toStdString();
    const CliRun thumbs = cli({"thumbs", dir.path()});
    EXPECT_TRUE(thumbs.out.contains(QStringLiteral("1 failed"))) << thumbs.out.toStdString();
}

TEST_F(HostileImageVerbs, SixteenBitInterlacedPngConvertsAndResizesRight)
{
    const QString png = write("deep.png", test::makePng({2, 16, true, false}, 30, 20));
    const QString out = dir.filePath("out/");
    CliRun r = cli({"convert", "--to-format=bmp", "--to=" + out, png});
    ASSERT_EQ(r.code, 0) << r.out.toStdString();
    const DecodeResult converted = decodeFile(out + "deep.BMP");
    ASSERT_TRUE(converted.clean()) << QDir(out).entryList().join(' ').toStdString();
    EXPECT_EQ(test::rgbAt(converted.bitmap, 7, 0), 0xFFFF00u);
    r = cli({"batch-resize", "--percent=100", "--ext=.bmp", "--no-prefix", "--to=" + out, png});
    ASSERT_EQ(r.code, 0) << r.out.toStdString();
    const QStringList written = QDir(out).entryList({"deep_*"});
    ASSERT_EQ(written.size(), 1) << QDir(out).entryList().join(' ').toStdString();
    const DecodeResult resized = decodeFile(out + written.first());
    ASSERT_TRUE(resized.clean());
    EXPECT_EQ(test::rgbAt(resized.bitmap, 7, 0), 0xFFFF00u);
}

TEST_F(HostileImageVerbs, LongCommentsAreCutOnACharacterBoundaryToWhatTheReaderKeeps)
{
    QByteArray jpeg;
    ASSERT_EQ(encodeBytes(test::smoothBitmap(16, 16), "jpg", {}, jpeg), ImageError::None);
    const QString file = write("note.jpg", jpeg);
    const QString zhong(1, QChar(0x4E2D));
    for (const char* verb : {"set-comment", "set-copyright"}) {
        const CliRun r = cli({verb, "--text=" + zhong.repeated(200), file});
        ASSERT_EQ(r.code, 0) << r.out.toStdString();
    }
    kx::exif::CExifInfo engine;
    const int size = engine.LoadExifSegment(QFile::encodeName(file).toStdString());
    ASSERT_GT(size, 0);
    kx::exif::ZomaRecord record;
    ASSERT_GT(engine.ReadOwnRecord(record, engine.Segment, std::uint32_t(size)), 0);
    EXPECT_EQ(QString::fromStdString(record.Comment), zhong.repeated(127));
    EXPECT_EQ(QString::fromStdString(record.Copyright), zhong.repeated(127));
}

// Qt cannot open a name whose bytes are no UTF-8 once it has read it: the run says so by name
// instead of calling the file missing.
TEST_F(HostileImageVerbs, NamesThatAreNotUtf8AreNamedAsSuch)
{
    const QByteArray raw = QFile::encodeName(dir.path()) + "/bad\xFF.jpg";
    const int fd = ::open(raw.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    // Qt cannot remove it either.
    struct Remove {
        QByteArray name;
        ~Remove() { ::unlink(name.constData()); }
    } remove{raw};
    // The raw bytes go through the shell, as a user's glob would hand them over.
    const CliRun r = run(QStringLiteral("/bin/sh"),
                         {"-c", "exec \"$0\" batch-resize --width=10 \"$1\"/\"$(printf 'bad\\377.jpg')\"", kCli, dir.path()});
    EXPECT_EQ(r.code, 2) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("bad\\xff.jpg: the name is not valid UTF-8"))) << r.err.toStdString();
    EXPECT_FALSE(r.out.contains(QStringLiteral("file not found")));
}

// A file system mounted read-only (a tmpfs this test mounts where it may): what cannot be
// written says so in the system's words, not "No such file" or "the file is read-only".
TEST_F(HostileImageVerbs, AReadOnlyFileSystemIsNamedAsSuch)
{
    const QString mount = dir.filePath("ro");
    ASSERT_TRUE(QDir().mkpath(mount));
    const QByteArray where = QFile::encodeName(mount);
    if (::mount("tmpfs", where.constData(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "no tmpfs may be mounted here";
    struct Unmount {
        QByteArray where;
        ~Unmount() { ::umount2(where.constData(), MNT_DETACH); }
    } unmount{where};
    QByteArray jpeg;
    ASSERT_EQ(encodeBytes(test::smoothBitmap(16, 16), "jpg", {}, jpeg), ImageError::None);
    const QString file = mount + "/a.jpg";
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(jpeg);
    f.close();
    ASSERT_EQ(cli({"set-comment", "--text=x", file}).code, 0);
    ASSERT_EQ(::mount("tmpfs", where.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=1m"), 0);

    const QString readOnly = QString::fromLocal8Bit(std::strerror(EROFS));
    CliRun r = cli({"export-exif", file});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.out.contains(QStringLiteral("建立Exif信息文件失败 (") + readOnly + ")")) << r.out.toStdString();
    r = cli({"export-exif", "--to=" + mount + "/elsewhere", file});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(readOnly)) << r.err.toStdString();
    r = cli({"set-comment", "--text=y", file});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.out.contains(readOnly)) << r.out.toStdString();
    EXPECT_FALSE(r.out.contains(QStringLiteral("文件为只读文件"))) << r.out.toStdString();
}

} // namespace
