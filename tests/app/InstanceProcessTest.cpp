// The real program started twice in an isolated home: the second start hands its file to the
// first one through the hand-over file and the message, then ends silently. What the first
// instance received is read from its trace lines (KALEIDOPIX_TRACE_HANDOVER=1).
#include "settings/VxRegistryControl.h"
#include "platform/FileRegistryBackend.h"
#include "platform/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Path of the built program, supplied by the KX_PROGRAM macro at compile time.
const QString kProgram = QStringLiteral(KX_PROGRAM);

// A store that has asked the launcher question already (and is one version behind, so the
// start still migrates it): the first-run question would otherwise hold the start modal.
void seedAskedStore(const QString& configHome)
{
    // Writes straight into the store the program reads under the isolated config home.
    kx::settings::TVxRegistryControl reg(std::make_unique<kx::platform::FileRegistryBackend>(configHome + "/kaleidopix/"));
    reg.SetRootPath("\\Software\\Zoma\\Kaleidopix");
    reg.WriteFloat("", "Version", 4.0);
    reg.WriteInteger("MainWindow", "Shortcut", 1);
}

class TwoStarts : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFile::exists(kProgram)) << qPrintable(kProgram);
        root = dir.path();
        for (const char* sub : {"home", "run", "config", "cache", "tmp", "pictures"})
            ASSERT_TRUE(QDir().mkpath(root + "/" + sub));
        ::chmod(QFile::encodeName(root + "/run").constData(), 0700);
        env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", root + "/home");
        env.insert("XDG_RUNTIME_DIR", root + "/run");
        env.insert("XDG_CONFIG_HOME", root + "/config");
        env.insert("XDG_CACHE_HOME", root + "/cache");
        env.insert("TMPDIR", root + "/tmp");
        // Offscreen lets the program run without a display.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // Makes the first instance print the trace lines that nextLine reads.
        env.insert("KALEIDOPIX_TRACE_HANDOVER", "1");
        seedAskedStore(root + "/config");
        first.setProcessEnvironment(env);
        first.setProcessChannelMode(QProcess::SeparateChannels);
        first.start(kProgram, {});
        ASSERT_TRUE(first.waitForStarted(10000));
        // Every test starts only after the first instance has printed "ready".
        ASSERT_EQ(nextLine(), "ready");
    }
    void TearDown() override
    {
        // A first instance still running is killed so it does not outlive the temporary folder.
        if (first.state() != QProcess::NotRunning) {
            first.kill();
            first.waitForFinished(10000);
        }
    }
    // The next trace line of the first instance; empty after a timeout.
    QString nextLine(int timeoutMs = 20000)
    {
        // Waits until a whole line is buffered; an empty result on timeout makes the comparison
        // fail instead of hanging.
        while (!first.canReadLine()) {
            if (!first.waitForReadyRead(timeoutMs))
                return QString();
        }
        return QString::fromUtf8(first.readLine()).trimmed();
    }
    // Starts the program again and returns its exit code and output.
    int secondStart(const QStringList& args, QByteArray* output = nullptr)
    {
        QProcess second;
        second.setProcessEnvironment(env);
        second.start(kProgram, args);
        // A second start still running after 20 s is killed; timeout and crash both give -1, which
        // cannot be mistaken for a real exit code.
        if (!second.waitForFinished(20000)) {
            second.kill();
            second.waitForFinished();
            return -1;
        }
        if (output)
            *output = second.readAllStandardOutput() + second.readAllStandardError();
        return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
    }
    // A picture whose full path is exactly `bytes` long.
    QString pictureWithPathLength(int bytes)
    {
        const QString folder = root + "/pictures/";
        // Counted in encoded bytes, with 4 left for ".jpg": a 40-byte folder and a target of 253
        // give 209 padding characters, each ASCII 'p' and so one byte.
        const int pad = bytes - static_cast<int>(QFile::encodeName(folder).size()) - 4;
        const QString path = folder + QString(pad, QLatin1Char('p')) + ".jpg";
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("x");
        EXPECT_EQ(QFile::encodeName(path).size(), bytes);
        return path;
    }
    QString tempFolder() const { return root + "/run/kaleidopix/"; }
    // The hand-over file lives in the program's folder under the runtime directory.
    QString handOverFile() const { return tempFolder() + "~filetomess.tmp"; }

    QTemporaryDir dir;
    QString root;
    QProcessEnvironment env;
    QProcess first;
};

TEST_F(TwoStarts, PathOf253BytesIsOpenedAnd254IsDropped)
{
    const QString accepted = pictureWithPathLength(253);
    QByteArray out;
    EXPECT_EQ(secondStart({accepted}, &out), 0);
    EXPECT_EQ(out, "") << "the second start shows nothing";
    // The trace line is tab-separated: the event, the folder with its trailing slash, the file
    // name, then the mode.
    EXPECT_EQ(nextLine(), QString("open-file\t%1\t%2\tnavigate").arg(root + "/pictures/", QFileInfo(accepted).fileName()));
    // The hand-over file must be gone once the message has been handled.
    EXPECT_FALSE(QFile::exists(handOverFile()));

    const QString tooLong = pictureWithPathLength(254);
    EXPECT_EQ(secondStart({tooLong}), 0);
    // One byte longer than the accepted path, so the first instance reports it dropped, yet it
    // still exits 0.
    EXPECT_EQ(nextLine(), "dropped\ttoo long");
    EXPECT_FALSE(QFile::exists(handOverFile()));
    EXPECT_EQ(first.state(), QProcess::Running);
}

TEST_F(TwoStarts, SecondStartWithoutArgumentEndsSilently)
{
    QByteArray out;
    EXPECT_EQ(secondStart({}, &out), 0);
    EXPECT_EQ(out, "");
    EXPECT_FALSE(QFile::exists(handOverFile()));
    // The first instance received nothing: its next line is the next real hand-over.
    const QString picture = pictureWithPathLength(120);
    EXPECT_EQ(secondStart({picture}), 0);
    EXPECT_EQ(nextLine(), QString("open-file\t%1\t%2\tnavigate").arg(root + "/pictures/", QFileInfo(picture).fileName()));
}

TEST_F(TwoStarts, AFolderIsHandedOverAsThatFolder)
{
    const QString folder = root + "/pictures/album";
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_EQ(secondStart({folder}), 0);
    // A folder arrives as the folder with a trailing slash and an empty file name.
    EXPECT_EQ(nextLine(), QString("open-file\t%1/\t\tnavigate").arg(folder));
    EXPECT_FALSE(QFile::exists(handOverFile()));
}

TEST_F(TwoStarts, StaleHandOverFileIsRemovedByTheNextMessage)
{
    {
        QFile stale(handOverFile());
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        // 300 bytes is longer than any accepted path, so the next message reports it as too long
        // and removes it.
        stale.write(QByteArray(300, 's'));
    }
    // Posts the message straight to the first instance's socket, with no second program and no new
    // hand-over file.
    kx::platform::InstanceClient client(kx::platform::InstanceSocketPath(tempFolder()));
    ASSERT_TRUE(client.connectToFirst());
    ASSERT_TRUE(client.post(kx::platform::kHandOverMessage));
    EXPECT_EQ(nextLine(), "dropped\ttoo long");
    EXPECT_FALSE(QFile::exists(handOverFile()));
}

TEST_F(TwoStarts, FirstStartWroteTheSettingsVersionAndKeepsItsFilesPrivate)
{
    kx::settings::TVxRegistryControl reg(std::make_unique<kx::platform::FileRegistryBackend>(root + "/config/kaleidopix/"));
    reg.SetRootPath("\\Software\\Zoma\\Kaleidopix");
    // The 4.0 version seeded before the start was migrated to 4.1.
    EXPECT_EQ(reg.ReadFloat("", "Version", 0), 4.1);
    struct stat st {};
    // lstat is used so that a symlink in place of the folder is not followed; the folder must
    // carry mode 0700.
    ASSERT_EQ(::lstat(QFile::encodeName(tempFolder()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(ProgramStart, CommandLineFileIsOpenedAtFirstShow)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    QDir().mkpath(root + "/run");
    ::chmod(QFile::encodeName(root + "/run").constData(), 0700);
    // A name with a space and non-ASCII characters checks that the path survives encoding.
    const QString picture = root + "/照片 1.jpg";
    QFile f(picture);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", root);
    env.insert("XDG_RUNTIME_DIR", root + "/run");
    env.insert("XDG_CONFIG_HOME", root + "/config");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("KALEIDOPIX_TRACE_HANDOVER", "1");
    seedAskedStore(root + "/config");
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(kProgram, {picture});
    ASSERT_TRUE(p.waitForStarted());
    QByteArray out;
    // Reads until "open-file" appears or 20 s pass without output, then kills the program, which
    // has no way out of its own here.
    while (!out.contains("open-file") && p.waitForReadyRead(20000))
        out += p.readAllStandardOutput();
    p.kill();
    p.waitForFinished();
    EXPECT_TRUE(out.contains(QString("open-file\t%1/\t照片 1.jpg\tnavigate").arg(root).toUtf8())) << out.constData();
}

} // namespace
