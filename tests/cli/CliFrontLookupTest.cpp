// The front program finds kaleidopix-cli-full where an installation puts it: beside itself (a
// build tree, a copied pair) or in PREFIX/libexec/kaleidopix; without it, it says what it looked
// for and exits with 127.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kFront = QStringLiteral(KX_BINARY_DIR "/src/cli/kaleidopix-cli");
const QString kFull = QStringLiteral(KX_BINARY_DIR "/src/cli/kaleidopix-cli-full");

struct FrontRun {
    int exitCode = -1;
    QString out, err;
};

FrontRun runFront(const QString& front, const QStringList& args)
{
    QProcess p;
    p.start(front, args);
    FrontRun r;
    if (!p.waitForFinished(60000))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

bool place(const QString& from, const QString& to)
{
    return QDir().mkpath(QFileInfo(to).absolutePath()) && QFile::copy(from, to)
           && QFile::setPermissions(to, QFile::permissions(from));
}

TEST(CliFrontLookup, FullProgramBesideOrInTheLibraryExecFolder)
{
    if (!QFile::exists(kFront) || !QFile::exists(kFull))
        GTEST_SKIP() << "kaleidopix-cli not built";
    const struct {
        const char* fullAt;  // relative to the prefix; null: nowhere
    } cases[] = {{"bin/kaleidopix-cli-full"}, {"libexec/kaleidopix/kaleidopix-cli-full"}, {nullptr}};
    for (const auto& c : cases) {
        QTemporaryDir prefix;
        ASSERT_TRUE(place(kFront, prefix.filePath("bin/kaleidopix-cli")));
        if (c.fullAt) {
            ASSERT_TRUE(place(kFull, prefix.filePath(c.fullAt)));
        }
        // A verb the front hands over, and one it runs itself.
        const FrontRun handed = runFront(prefix.filePath("bin/kaleidopix-cli"), {"rename", "--help"});
        const FrontRun own = runFront(prefix.filePath("bin/kaleidopix-cli"), {"--version"});
        EXPECT_EQ(own.exitCode, 0);
        if (c.fullAt) {
            EXPECT_EQ(handed.exitCode, 0) << c.fullAt << qPrintable(handed.err);
            EXPECT_TRUE(handed.out.startsWith("Usage: kaleidopix-cli rename")) << c.fullAt;
        } else {
            EXPECT_EQ(handed.exitCode, 127);
            EXPECT_TRUE(handed.err.contains(prefix.filePath("bin/kaleidopix-cli-full"))) << qPrintable(handed.err);
        }
    }
}

} // namespace
