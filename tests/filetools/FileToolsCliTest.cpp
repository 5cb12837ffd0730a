// kaleidopix-cli rename, copy and move, run as a user runs them (and interrupted as a user does).
#include "PictureFixtures.h"

#include "filetools/CopyFiles.h"
#include "filetools/RenameFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <unistd.h>

using kx::test::Dated;

namespace {

// exitCode stays -1 unless a run sets it.
struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// tmp holds the pictures. data is handed over as XDG_DATA_HOME, so whatever the binary stores
// there, including what --undo-last reads, stays in a throwaway folder.
class CliTest : public ::testing::Test {
protected:
    QTemporaryDir tmp, data;
    QString dir() const { return tmp.path() + QLatin1Char('/'); }

    // Standard output and standard error are kept apart, so that output can be compared exactly.
    // The wait is capped at 60 seconds.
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
    // The trace gives these names: p1 and p2 were both shot on 2004-05-06 and become _001 and
    // _002, whatever the order on the command line. p3 has a new date, so the counter starts again
    // at 001, and --ext=lower turns .JPG into .jpg.
    const QStringList base{"rename", "--pattern=<Y:4><M><D>_<C5+1:3>", "--reset-by=date", "--ext=lower", "--sort=date"};

    // A dry run prints one "old -> new" line per file and renames nothing.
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
    // After the last rename has been undone there is nothing left to undo, so a second undo exits
    // with 1.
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
    // Each pattern fails the preview for the whole set. a and b share a date, so the date pattern
    // gives duplicate names; c has no shot time; and <X> is not a valid pattern. Each case exits
    // with 1, prints the message on standard error, leaves standard output empty and renames
    // nothing.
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
    // out/new does not exist yet. The copy creates it together with its info folder and copies the
    // info file along.
    CliRun r = run({"copy", "--to=" + dir() + "out/new", "--with-info-files", dir() + "src/a.jpg"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(kx::test::ReadText(dir() + "out/new/Exif Info/a.jpg.DEI"), QByteArray("info"));

    kx::test::WriteText(dir() + "src/a.jpg", "changed");
    // With skip, the existing a.jpg is kept, the line gives the source path and its status, and
    // the exit code is 1 because not every row was done.
    r = run({"move", "--to=" + dir() + "out/new", "--overwrite=skip", dir() + "src/a.jpg"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, dir() + "src/a.jpg: 用户不允许覆盖\n");
    EXPECT_EQ(kx::test::ReadText(dir() + "out/new/a.jpg"), QByteArray("a"));

    // With yes, the changed picture replaces the old one and the source is removed.
    r = run({"move", "--to=" + dir() + "out/new", "--overwrite=yes", dir() + "src/a.jpg"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(kx::test::ReadText(dir() + "out/new/a.jpg"), QByteArray("changed"));
    EXPECT_FALSE(QFileInfo::exists(dir() + "src/a.jpg"));
}

namespace {

// Starts a verb, interrupts it once `begun` says it is under way, and returns what it printed.
CliRun interruptOnce(const QString& dataFolder, const QStringList& args, const std::function<bool()>& begun)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataFolder);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KX_BINARY_DIR "/src/cli/kaleidopix-cli-full"), args);
    EXPECT_TRUE(p.waitForStarted());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool started = false;
    // The loop polls begun while the process is still running and the 60-second deadline has not
    // passed. waitForFinished(1) serves as a short pause that returns early if the process ends.
    while (!started && std::chrono::steady_clock::now() < deadline && p.state() == QProcess::Running) {
        started = begun();
        if (!started)
            p.waitForFinished(1);
    }
    EXPECT_TRUE(started) << "the run ended before it could be interrupted";
    ::kill(pid_t(p.processId()), SIGINT);
    EXPECT_TRUE(p.waitForFinished(60000));
    // A process killed by a signal rather than exiting reports -1, which can never match the
    // expected 130.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// The files hold one byte each and are named with a zero-padded five-digit number, from f00000 up.
// A file that cannot be opened is still listed.
QStringList plainFiles(const QString& folder, int count)
{
    QDir().mkpath(folder);
    QStringList files;
    for (int i = 0; i < count; ++i) {
        files << folder + QStringLiteral("f%1.jpg").arg(i, 5, 10, QLatin1Char('0'));
        QFile f(files.back());
        if (f.open(QIODevice::WriteOnly))
            f.write("x");
    }
    return files;
}

} // namespace

TEST_F(CliTest, AnInterruptedRenameReportsAndJournalsWhatItDidSoUndoPutsEveryNameBack)
{
    const QStringList files = plainFiles(dir(), 20000);
    kx::test::WriteText(kx::filetools::InfoFilePath(dir(), "f00000.jpg"), "info");
    // The rename counts as begun once the first original name has gone.
    const CliRun r = interruptOnce(data.path(), QStringList{"rename", "--pattern=g<C1+1:5>"} + files,
                                   [&] { return !QFileInfo::exists(files[0]); });
    // An interrupted run exits with 130. At least one file has been renamed and not all of them,
    // and each renamed file is printed on exactly one line.
    EXPECT_EQ(r.exitCode, 130) << r.err.toStdString();
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    int renamed = 0;
    for (const QString& f : files)
        renamed += QFileInfo::exists(f) ? 0 : 1;
    EXPECT_GE(renamed, 1);
    EXPECT_LT(renamed, files.size()) << "the run stopped early";
    EXPECT_EQ(lines.size(), renamed) << "every renamed file is reported, and only those";
    // The counter starts at 1, so the first file becomes g00001.jpg and its info file follows it.
    EXPECT_TRUE(lines.value(0).endsWith(QStringLiteral(" -> ") + dir() + "g00001.jpg"));
    EXPECT_TRUE(QFileInfo::exists(kx::filetools::InfoFilePath(dir(), "g00001.jpg")));

    const CliRun undo = run({"rename", "--undo-last"});
    EXPECT_EQ(undo.exitCode, 0) << undo.err.toStdString();
    // Undo prints one line per renamed file plus one more line. It restores every original name,
    // and the info file with its content.
    EXPECT_EQ(undo.out.count('\n'), renamed + 1);
    for (const QString& f : files)
        ASSERT_TRUE(QFileInfo::exists(f)) << f.toStdString();
    EXPECT_EQ(kx::test::ReadText(kx::filetools::InfoFilePath(dir(), "f00000.jpg")), QByteArray("info"));
}

TEST_F(CliTest, AnInterruptedCopyOrMovePrintsTheResultsSoFar)
{
    struct Case {
        const char* verb;
        int files;
    } cases[] = {{"move", 20000}, {"copy", 3000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.verb);
        const QString from = dir() + c.verb + "/from/";
        const QString to = dir() + c.verb + "/to/";
        const QStringList files = plainFiles(from, c.files);
        const CliRun r = interruptOnce(data.path(), QStringList{c.verb, "--to=" + to} + files,
                                       [&] { return QFileInfo::exists(to + "f00000.jpg"); });
        EXPECT_EQ(r.exitCode, 130) << r.err.toStdString();
        const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
        const int done = int(QDir(to).entryList(QDir::Files).size());
        EXPECT_GE(done, 1);
        EXPECT_LT(done, c.files) << "the run stopped early";
        // Every file already in the destination appears on its own line ending ": v", and no other
        // lines are printed.
        EXPECT_EQ(lines.size(), done) << "every file done is reported, and only those";
        for (const QString& line : lines)
            EXPECT_TRUE(line.endsWith(QStringLiteral(": v"))) << line.toStdString();
    }
}

TEST_F(CliTest, RenameKeepsEveryNewNameInItsFolderAndTheDryRunRefusesWhatTheRunWould)
{
    // The picture's values include path separators. In the new name they become underscores, so
    // the file stays in p and its name starts with a dot, which is why hidden files are listed.
    kx::test::WritePicture(dir() + "p/a.jpg", {"2004:05:06 10:00:00", "../../ESC", "sub/dir"});
    CliRun r = run({"rename", "--pattern=<F>_<E>", dir() + "p/a.jpg"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(QDir(dir() + "p").entryList(QDir::Files | QDir::Hidden), QStringList{".._.._ESC_sub_dir.jpg"});

    kx::test::WritePicture(dir() + "q/a.jpg");
    kx::test::WritePicture(dir() + "q/A.jpg");
    kx::test::WritePicture(dir() + "q/b.jpg");
    const QStringList refused[] = {
        {"--pattern=<UN>", dir() + "q/b.jpg", dir() + "q/a.jpg"},                    // a -> A, another file
        {"--pattern=n<C1+1:1>", dir() + "q/b.jpg", dir() + "q/b.jpg"},              // the same file twice
        {"--pattern=" + QString(300, QChar('x')) + "<N>", dir() + "q/b.jpg"},       // over 255 bytes
    };
    // Each refused case is tried both as a dry run and as a real run. Both exit with 1, print
    // nothing and leave the folder holding the same three files.
    for (const QStringList& args : refused) {
        for (const bool dry : {true, false}) {
            r = run(QStringList{"rename"} + (dry ? QStringList{"--dry-run"} : QStringList()) + args);
            EXPECT_EQ(r.exitCode, 1) << args.join(' ').left(80).toStdString() << dry;
            EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
            EXPECT_EQ(QDir(dir() + "q").entryList(QDir::Files), (QStringList{"A.jpg", "a.jpg", "b.jpg"}));
        }
    }
}

TEST_F(CliTest, MovesReportWhatReallyHappened)
{
    // Onto a hard link of the source: nothing would move.
    kx::test::WriteText(dir() + "src/a.jpg", "a");
    QDir().mkpath(dir() + "dst");
    ASSERT_EQ(::link(QFile::encodeName(dir() + "src/a.jpg").constData(), QFile::encodeName(dir() + "dst/a.jpg").constData()), 0);
    // With a hard link of the source as the target, the move exits with 1, the line does not
    // report "v", and the source still exists.
    CliRun r = run({"move", "--to=" + dir() + "dst", "--overwrite=yes", dir() + "src/a.jpg"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_FALSE(r.out.endsWith(": v\n")) << r.out.toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir() + "src/a.jpg"));

    // Two sources of one name into one folder: the first is kept.
    kx::test::WriteText(dir() + "one/p.jpg", "first");
    kx::test::WriteText(dir() + "two/p.jpg", "second");
    // Two sources of one name: the first is moved, and the second gets kStatusSameNameInRun and
    // stays where it is, so the exit code is 1.
    r = run({"move", "--to=" + dir() + "both", "--overwrite=yes", dir() + "one/p.jpg", dir() + "two/p.jpg"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, dir() + "one/p.jpg: v\n" + dir() + "two/p.jpg: " + kx::filetools::kStatusSameNameInRun + "\n");
    EXPECT_EQ(kx::test::ReadText(dir() + "both/p.jpg"), QByteArray("first"));
    EXPECT_EQ(kx::test::ReadText(dir() + "two/p.jpg"), QByteArray("second"));

    // The info file is kept out, the picture went: the line says both.
    kx::test::WriteText(dir() + "three/i.jpg", "pic");
    kx::test::WriteText(kx::filetools::InfoFilePath(dir() + "three/", "i.jpg"), "info");
    kx::test::WriteText(dir() + "out/Exif Info/i.jpg.DEI", "old info");
    // --overwrite=no keeps the old info file while the picture moves. The line gives the Move
    // status for that case, and the exit code is 1.
    r = run({"move", "--to=" + dir() + "out", "--with-info-files", "--overwrite=no", dir() + "three/i.jpg"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, dir() + "three/i.jpg: " + kx::filetools::CCopyFiles::InfoFileNotOverwrittenStatus(kx::filetools::CopyMode::Move) + "\n");
    EXPECT_EQ(kx::test::ReadText(dir() + "out/i.jpg"), QByteArray("pic"));

    // Folders that differ only in letter case are two folders.
    kx::test::WriteText(dir() + "Photos/c.jpg", "c");
    // On a case-sensitive file system "photos" is a separate new folder, so the copy succeeds with
    // exit code 0.
    r = run({"copy", "--to=" + dir() + "photos", dir() + "Photos/c.jpg"});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
    EXPECT_EQ(kx::test::ReadText(dir() + "photos/c.jpg"), QByteArray("c"));
}
