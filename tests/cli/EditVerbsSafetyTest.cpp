// The EXIF edit verbs as a user runs them: fill bytes never cost the camera's EXIF, a FIFO never
// hangs a verb, Ctrl-C leaves no temporary file and reports what was done, a read-only picture is
// refused with its reason, and a nearly full disk still takes every file.
#include "support/ExifFixtures.h"

#include "common/base/AtomicReplace.h"
#include "exif/ExifInfo.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <csignal>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>

using namespace kx::test;
using kx::exif::CExifInfo;

namespace {

// The built program; every fixture test skips when it is absent.
const QString kCli = QStringLiteral(KX_BINARY_DIR "/src/cli/kaleidopix-cli");

struct CliRun {
    int exitCode = -1;
    QString out;
};

// On timeout the process is killed and waited for, so no run outlives its test, and exitCode stays
// -1; only stdout is kept.
CliRun runCli(const QStringList& args, int timeoutMs = 60000)
{
    QProcess p;
    p.start(kCli, args);
    CliRun r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    return r;
}

// Builds a small JPEG whose EXIF segment, placed right after the first marker, holds maker and
// model text, an EXIF directory with a date and a rational entry, and an own record with a date,
// note and name. A larger size makes each rewrite take longer.
Bytes CameraPicture(int width = 32, int height = 24)
{
    TiffValues v(false);
    ExifLayout l;
    l.ifd0 = {v.asciiEntry(271, "Camera Maker Inc."), v.asciiEntry(272, "Model 7"), v.shortEntry(274, 1)};
    l.exifIfd = std::vector<TiffEntry>{v.asciiEntry(0x9003, "2001:02:03 04:05:06"), v.rationalEntry(0x829A, 1, 125)};
    l.ownRecord = MakeOwnRecord("2005/06/07 08:09:10", std::string("note"), std::string("me"));
    return InsertAfterSoi(MakeJpeg(width, height), {MakeExifSegment(l)});
}

// Reads the file with CExifInfo and returns only the maker text; the shot date it fills in is
// thrown away.
std::string MakeOf(const QString& file)
{
    CExifInfo x;
    std::string shot;
    x.GetShotDateTime(Native(file), false, shot, 0, true);
    return x.CameraMake;
}

// Lists the folder's files, hidden ones included, whose names contain the temporary-file prefix
// that AtomicReplace uses.
QStringList Leftovers(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).filter(QString::fromLatin1(kx::base::kTempPrefix));
}

class EditVerbs : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QFile::exists(kCli))
            GTEST_SKIP() << "kaleidopix-cli not built";
    }
    QTemporaryDir dir;
};

// Each edit verb with the arguments it needs; each test appends the file path.
const QStringList kEditVerbs[] = {
    {"set-date", "--date=2020:01:02 03:04:05"},
    {"set-comment", "--text=hello"},
    {"set-copyright", "--text=someone"},
    {"clear-record", "--comment"},
    {"restore-date"},
    {"rebuild-thumb"},
    {"set-orientation", "--value=3"},
};

} // namespace

TEST_F(EditVerbs, FillBytesBeforeTheExifSegmentNeverCostTheCameraExif)
{
    const Bytes picture = CameraPicture();
    for (const QStringList& verb : kEditVerbs) {
        for (int fill : {1, 4}) {
            SCOPED_TRACE(verb.join(' ').toStdString() + ", fill bytes " + std::to_string(fill));
            // Keeps the first two bytes, adds fill bytes of 0xFF, then the rest of the picture;
            // with fill 4 the file grows by 4 bytes.
            Bytes jpeg(picture.begin(), picture.begin() + 2);
            jpeg.insert(jpeg.end(), std::size_t(fill), 0xFF);
            jpeg.insert(jpeg.end(), picture.begin() + 2, picture.end());
            const QString file = dir.filePath("fill.jpg");
            WriteAll(file, jpeg);
            const CliRun run = runCli(verb + QStringList{file});
            EXPECT_EQ(run.exitCode, 0) << run.out.toStdString();
            // A successful edit prints exactly one line, the path followed by ": v".
            EXPECT_EQ(run.out, file + ": v\n");
            // The maker text written by CameraPicture must still read back after the edit.
            EXPECT_EQ(MakeOf(file), "Camera Maker Inc.");
        }
    }
}

TEST_F(EditVerbs, AFifoNamedLikeAPictureIsRefusedInsteadOfWaitedFor)
{
    const QString fifo = dir.filePath("pipe.jpg");
    ASSERT_EQ(::mkfifo(Native(fifo).c_str(), 0644), 0);
    const QStringList verbs[] = {
        {"exif"}, {"set-date", "--date=2020:01:02 03:04:05"}, {"set-comment", "--text=x"},
        {"export-exif", "--folder=" + dir.filePath("out")}, {"rebuild-thumb"},
    };
    for (const QStringList& verb : verbs) {
        SCOPED_TRACE(verb.join(' ').toStdString());
        // A 20-second limit: a verb blocked opening the FIFO would be killed and give -1.
        const CliRun run = runCli(verb + QStringList{fifo}, 20000);
        EXPECT_NE(run.exitCode, -1) << "the verb hung on the FIFO";
        EXPECT_NE(run.exitCode, 0);
    }
}

TEST_F(EditVerbs, AReadOnlyPictureIsRefusedWithTheReasonOnItsLine)
{
    if (::geteuid() == 0) {
        // Root may write anything; the refusal still holds because the file has no write bit.
    }
    const QString file = dir.filePath("ro.jpg");
    const Bytes picture = CameraPicture();
    WriteAll(file, picture);
    ::chmod(Native(file).c_str(), 0444);
    for (const QStringList& verb : kEditVerbs) {
        SCOPED_TRACE(verb.join(' ').toStdString());
        const CliRun run = runCli(verb + QStringList{file});
        // Exit 1, the path at the start of the line, the reason text on it, and the bytes left
        // exactly as written.
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.out.startsWith(file + ": ")) << run.out.toStdString();
        EXPECT_TRUE(run.out.contains(QStringLiteral("(文件为只读文件)"))) << run.out.toStdString();
        EXPECT_EQ(ReadAll(file), picture);
    }
}

TEST_F(EditVerbs, AnInterruptFinishesTheFileInHandRemovesTemporaryFilesAndReportsWhatWasDone)
{
    // Large enough pictures that the run is still busy when the interrupt comes.
    const Bytes picture = CameraPicture(1200, 900);
    const QStringList verbs[] = {{"set-date", "--date=2020:01:02 03:04:05"}, {"set-comment", "--text=hello"}};
    for (const QStringList& verb : verbs) {
        SCOPED_TRACE(verb.join(' ').toStdString());
        QTemporaryDir folder;
        QStringList files;
        // 300 copies named p000.jpg to p299.jpg; the zero padding keeps the names the same length.
        for (int i = 0; i < 300; ++i) {
            files << folder.filePath(QStringLiteral("p%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
            WriteAll(files.back(), picture);
        }
        QProcess p;
        p.start(kCli, verb + files);
        ASSERT_TRUE(p.waitForStarted());
        // Interrupt once the run has begun to write (a temporary file or a changed picture shows it).
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        bool begun = false;
        // Polls until a temporary file appears or the first picture changes; waitForFinished(1)
        // serves as a one-millisecond pause.
        while (!begun && std::chrono::steady_clock::now() < deadline && p.state() == QProcess::Running) {
            begun = !Leftovers(folder.path()).isEmpty() || ReadAll(files[0]) != picture;
            if (!begun)
                p.waitForFinished(1);
        }
        ASSERT_TRUE(begun);
        ::kill(pid_t(p.processId()), SIGINT);
        ASSERT_TRUE(p.waitForFinished(60000));
        const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        // A normal exit with a non-zero code shows the program caught the signal and shut down
        // itself, rather than being killed by it.
        EXPECT_NE(p.exitCode(), 0);
        EXPECT_TRUE(Leftovers(folder.path()).isEmpty()) << Leftovers(folder.path()).join(' ').toStdString();
        int changed = 0;
        for (const QString& f : files)
            changed += ReadAll(f) != picture;
        EXPECT_GE(lines.size(), 1);
        EXPECT_LT(lines.size(), files.size()) << "the run stopped early";
        // Each line stands for one changed file, so the count of lines equals the count of changed
        // pictures, and there are fewer lines than files because the run stopped.
        EXPECT_EQ(changed, lines.size()) << "every finished file is reported, and only those";
        for (const QString& line : lines)
            EXPECT_TRUE(line.endsWith(QStringLiteral(": v"))) << line.toStdString();
    }
}

TEST_F(EditVerbs, ADiskWithRoomForOneRewriteAtATimeTakesEveryFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to mount a small file system";
    const QString mountPoint = dir.filePath("small");
    QDir().mkpath(mountPoint);
    if (::mount("tmpfs", Native(mountPoint).c_str(), "tmpfs", 0, "size=3m") != 0)
        GTEST_SKIP() << "cannot mount a small file system here";
    // The destructor detaches the mount on every way out of the test, including a failed ASSERT.
    struct Unmount {
        std::string path;
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount{Native(mountPoint)};

    const Bytes picture = CameraPicture(600, 400);
    QStringList files;
    for (int i = 0; i < 9; ++i) {
        files << mountPoint + QStringLiteral("/p%1.jpg").arg(i);
        WriteAll(files.back(), picture);
        // Confirms each picture fit completely before the disk is filled.
        ASSERT_EQ(ReadAll(files.back()).size(), picture.size());
    }
    // Fill the rest but for room for one and a half pictures.
    struct statvfs fs {};
    ASSERT_EQ(::statvfs(Native(mountPoint).c_str(), &fs), 0);
    // Free bytes are available blocks times fragment size; keep is one and a half pictures, so for
    // a 100000-byte picture 150000 bytes stay free and the filler takes the rest.
    const long long room = (long long)fs.f_bavail * (long long)fs.f_frsize;
    const long long keep = (long long)picture.size() * 3 / 2;
    ASSERT_GT(room, keep) << "the pictures do not fit";
    WriteAll(mountPoint + "/filler", Bytes(std::size_t(room - keep), 0));

    const QStringList verbs[] = {{"set-date", "--date=2020:01:02 03:04:05"}, {"set-comment", "--text=hello"}};
    for (const QStringList& verb : verbs) {
        SCOPED_TRACE(verb.join(' ').toStdString());
        // With room for only one rewrite at a time, all nine files must still succeed, with no
        // temporary file left behind.
        const CliRun run = runCli(verb + files);
        EXPECT_EQ(run.exitCode, 0) << run.out.toStdString();
        EXPECT_EQ(run.out.count(QStringLiteral(": v\n")), 9) << run.out.toStdString();
        EXPECT_TRUE(Leftovers(mountPoint).isEmpty());
    }
    // With no room at all, each file fails with the system's reason and stays as it was.
    WriteAll(mountPoint + "/filler2", Bytes(std::size_t(keep), 0));
    const Bytes before = ReadAll(files[0]);
    const CliRun full = runCli({"set-comment", "--text=again", files[0]});
    EXPECT_EQ(full.exitCode, 1);
    // The line carries the system's text for a full disk, and the file keeps its earlier bytes.
    EXPECT_TRUE(full.out.contains(QString::fromLocal8Bit(std::strerror(ENOSPC)))) << full.out.toStdString();
    EXPECT_EQ(ReadAll(files[0]), before);
    EXPECT_TRUE(Leftovers(mountPoint).isEmpty());
}
