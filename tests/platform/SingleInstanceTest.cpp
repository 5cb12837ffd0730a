/*
 * Tests the single-instance helpers. PrivateTempFolder picks a per-user folder under
 * XDG_RUNTIME_DIR and falls back to TMPDIR, while EnsurePrivateFolder tightens or refuses a path.
 * InstanceLock grants a folder to one holder at a time. The hand-over file carries raw bytes once,
 * refusing links and overlong contents. InstanceServer and InstanceClient pass a message over a
 * local socket. EnvGuard and temporary folders keep each test away from real user state.
 */
#include "platform/PrivateTempFolder.h"
#include "platform/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace kx::platform;

// lstat, not stat, so a symlink reports its own mode; if the call fails, st stays zeroed and the
// mode is 0.
mode_t modeOf(const QString& path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode;
}

class EnvGuard {
public:
    // had_ records whether the variable existed, so the destructor can unset it rather than leave
    // it set to an empty value.
    EnvGuard(const char* name, const QByteArray& value) : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~EnvGuard()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    // Stored as a pointer; the guards here are given string literals, which outlive them.
    const char* name_;
    bool had_;
    QByteArray old_;
};

TEST(PrivateTempFolder, UsesARuntimeFolderOfMode0700)
{
    QTemporaryDir dir;
    ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
    EnvGuard runtime("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
    const QString folder = PrivateTempFolder();
    // The result keeps a trailing slash, so callers append file names directly.
    EXPECT_EQ(folder, dir.path() + "/kaleidopix/");
    EXPECT_EQ(modeOf(folder) & 0777, 0700u);
}

TEST(PrivateTempFolder, TightensOwnFolderAndRefusesLinks)
{
    QTemporaryDir dir;
    const QString loose = dir.path() + "/loose";
    ASSERT_TRUE(QDir().mkdir(loose));
    ::chmod(QFile::encodeName(loose).constData(), 0777);
    // A folder of mode 0777 that already exists is accepted and narrowed to 0700.
    EXPECT_TRUE(EnsurePrivateFolder(loose));
    EXPECT_EQ(modeOf(loose) & 0777, 0700u);

    const QString target = dir.path() + "/target";
    ASSERT_TRUE(QDir().mkdir(target));
    const QString link = dir.path() + "/link";
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
    QString why;
    // A symlink to a real folder is refused, and the reason is filled in.
    EXPECT_FALSE(EnsurePrivateFolder(link, &why));
    EXPECT_FALSE(why.isEmpty());

    const QString file = dir.path() + "/file";
    QFile(file).open(QIODevice::WriteOnly);
    // A regular file and a relative path are refused as well.
    EXPECT_FALSE(EnsurePrivateFolder(file));
    EXPECT_FALSE(EnsurePrivateFolder("relative/path"));
}

TEST(PrivateTempFolder, FallsBackWhenTheRuntimeFolderIsALink)
{
    QTemporaryDir dir;
    QTemporaryDir other;
    ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
    // kaleidopix inside the runtime folder is made a link to another folder, so the runtime choice
    // must be rejected.
    ASSERT_EQ(::symlink(QFile::encodeName(other.path()).constData(),
                        QFile::encodeName(dir.path() + "/kaleidopix").constData()), 0);
    QTemporaryDir tmp;
    EnvGuard runtime("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
    EnvGuard tmpdir("TMPDIR", QFile::encodeName(tmp.path()));
    // The fallback is TMPDIR/kaleidopix-<effective uid>/, for example /tmp/kaleidopix-1000/ for
    // uid 1000.
    EXPECT_EQ(PrivateTempFolder(), tmp.path() + QString("/kaleidopix-%1/").arg(::geteuid()));
}

TEST(InstanceLock, SecondHolderSeesTheFirstUntilReleased)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    InstanceLock first(folder);
    EXPECT_FALSE(first.alreadyHeld());
    EXPECT_TRUE(first.held());
    InstanceLock second(folder);
    // The second lock finds the first one's claim and does not hold the lock itself.
    EXPECT_TRUE(second.alreadyHeld());
    EXPECT_FALSE(second.held());
    first.release();
    InstanceLock third(folder);
    EXPECT_FALSE(third.alreadyHeld());
    // The lock file stays on disk after release; only the claim on it ends.
    EXPECT_TRUE(QFile::exists(folder + "Zoma Kaleidopix.lock"));
}

TEST(HandOverFile, WritesExactBytesAndTakesThemOnce)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/~filetomess.tmp";
    // The path includes bytes above 0x7F, so the round trip must keep raw bytes with no text
    // conversion.
    const QByteArray bytes("/home/u/\xd5\xd5\xc6\xac/a.jpg");
    ASSERT_TRUE(WriteHandOverFile(path, bytes));
    // The hand-over file is written readable and writable by its owner only.
    EXPECT_EQ(modeOf(path) & 0777, 0600u);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes) << "no terminator, no length, nothing else";
    f.close();
    QByteArray got;
    EXPECT_EQ(TakeHandOverFile(path, &got), HandOverRead::Ok);
    EXPECT_EQ(got, bytes);
    EXPECT_FALSE(QFile::exists(path));
    // Taking deletes the file, so a second take reports Missing.
    EXPECT_EQ(TakeHandOverFile(path, &got), HandOverRead::Missing);
}

TEST(HandOverFile, LengthLimitByTable)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/~filetomess.tmp";
    // Sizes around the limit: up to 253 bytes read Ok, and from 254 up the result is TooLong, with
    // the output left as it was.
    for (int size : {0, 1, 253, 254, 255, 4096}) {
        SCOPED_TRACE(size);
        ASSERT_TRUE(WriteHandOverFile(path, QByteArray(size, 'a')));
        QByteArray got("untouched");
        const HandOverRead r = TakeHandOverFile(path, &got);
        EXPECT_EQ(r, size < 254 ? HandOverRead::Ok : HandOverRead::TooLong);
        EXPECT_EQ(got, size < 254 ? QByteArray(size, 'a') : QByteArray("untouched"));
        // The file is removed whatever the result.
        EXPECT_FALSE(QFile::exists(path));
    }
}

TEST(HandOverFile, NeverFollowsALink)
{
    QTemporaryDir dir;
    const QString victim = dir.path() + "/victim";
    {
        QFile v(victim);
        ASSERT_TRUE(v.open(QIODevice::WriteOnly));
        v.write("keep me");
    }
    const QString path = dir.path() + "/~filetomess.tmp";
    ASSERT_EQ(::symlink(QFile::encodeName(victim).constData(), QFile::encodeName(path).constData()), 0);
    // Writing through a link at the hand-over path is refused.
    EXPECT_FALSE(WriteHandOverFile(path, "/x.jpg"));
    QByteArray got;
    // Reading through the link reports Unreadable, yet the link is still removed and the victim
    // keeps its bytes.
    EXPECT_EQ(TakeHandOverFile(path, &got), HandOverRead::Unreadable);
    EXPECT_FALSE(QFileInfo(path).isSymLink()) << "the link itself is removed";
    QFile v(victim);
    ASSERT_TRUE(v.open(QIODevice::ReadOnly));
    EXPECT_EQ(v.readAll(), "keep me");
}

TEST(InstanceChannel, PostedMessageReachesTheServer)
{
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    // QSignalSpy::wait runs the event loop, and that needs an application object.
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString socket = InstanceSocketPath(dir.path() + "/");
    {
        InstanceClient nobody(socket);
        // With no server listening, connecting gives up after 200 ms and posting fails.
        EXPECT_FALSE(nobody.connectToFirst(200));
        EXPECT_FALSE(nobody.post(kHandOverMessage));
    }
    // A socket file left by a crashed first instance does not stop the next one.
    QFile(socket).open(QIODevice::WriteOnly);
    // The server must take over the path even though a plain file occupies it.
    InstanceServer server(socket);
    ASSERT_TRUE(server.listen()) << qPrintable(server.errorString());
    QSignalSpy spy(&server, &InstanceServer::messageReceived);
    InstanceClient client(socket);
    ASSERT_TRUE(client.connectToFirst());
    ASSERT_TRUE(client.post(kHandOverMessage));
    ASSERT_TRUE(spy.wait(5000));
    ASSERT_EQ(spy.count(), 1);
    // The posted kHandOverMessage arrives as the signal's first argument and compares equal to
    // 0x8087.
    EXPECT_EQ(spy.at(0).at(0).toUInt(), 0x8087u);
}

} // namespace
