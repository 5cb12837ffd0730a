// Every verb of kaleidopix-cli reads its arguments the same way: an option's value after '=' or
// as the next argument, --help, and the wording and exit code of an unknown option and of a
// missing value.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The built program under the build tree; if it is absent, the fixture skips every test.
const QString kCli = QStringLiteral(KX_BINARY_DIR "/src/cli/kaleidopix-cli");

struct CliRun {
    int exitCode = -1;
    QString out, err;
};

// Gives exitCode -1 when the run exceeds 60 seconds or ends by a crash, so -1 never matches a real
// exit code.
CliRun runCli(const QStringList& args)
{
    QProcess p;
    p.start(kCli, args);
    CliRun r;
    if (!p.waitForFinished(60000))
        return r;
    // A crash or signal counts as -1 rather than as whatever exitCode() reports for an abnormal
    // exit.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    // Timings differ from run to run.
    r.out = QString::fromUtf8(p.readAllStandardOutput()).replace(QRegularExpression("[0-9.]+ ms"), "# ms");
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// One verb with an option that takes a value and an argument list for it; the files need not
// exist, because these tests check argument reading, not the work on the files.
struct VerbCase {
    QString verb;
    QStringList lead;    // arguments before the options (the adjust operation)
    QString option;      // an option with a value; empty for a verb without one
    QString value;       // a value it accepts
    QStringList files;   // "@" stands for the test's folder
};

// Each test gets a fresh temporary folder with an "empty" subfolder, which stands in for "@".
class CliVerbArgs : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QFile::exists(kCli))
            GTEST_SKIP() << "kaleidopix-cli not built";
        ASSERT_TRUE(QDir().mkpath(dir.filePath("empty")));
    }
    // Turns each name into a path in the temporary folder; "@" becomes the empty subfolder, which
    // the thumbs verb takes as its folder.
    QStringList files(const VerbCase& c) const
    {
        QStringList out;
        for (const QString& f : c.files)
            out << (f == "@" ? dir.filePath("empty") : dir.filePath(f));
        return out;
    }
    QTemporaryDir dir;
};

TEST_F(CliVerbArgs, EveryVerbReadsItsArgumentsAlike)
{
    const VerbCase verbs[] = {
        {"exif", {}, {}, {}, {"missing.jpg"}},
        {"set-date", {}, "date", "2001:02:03 04:05:06", {"missing.jpg"}},
        {"shift-date", {}, "by", "+0:0:0:1:0:0", {"missing.jpg"}},
        {"restore-date", {}, "overwrite", "no", {"missing.jpg"}},
        {"set-comment", {}, "text", "a comment", {"missing.jpg"}},
        {"set-copyright", {}, "text", "-me-", {"missing.jpg"}},
        {"clear-record", {}, "overwrite", "no", {"missing.jpg"}},
        {"set-orientation", {}, "value", "3", {"missing.jpg"}},
        {"auto-rotate", {}, "quality", "90", {"missing.jpg"}},
        {"export-exif", {}, "overwrite", "no", {"missing.jpg"}},
        {"import-exif", {}, "from-file", "missing.DEI", {"missing.jpg"}},
        {"rebuild-thumb", {}, "quality", "90", {"missing.jpg"}},
        {"resize", {}, "width", "10", {"missing.jpg", "out.png"}},
        {"rotate", {}, "turn", "90", {"missing.jpg", "out.bmp"}},
        {"thumbs", {}, "size", "2", {"@"}},
        {"adjust", {"grey"}, "quality", "90", {"missing.jpg", "out.jpg"}},
        {"print-export", {}, "dpi", "200", {"missing.jpg"}},
        {"video-export", {}, "frame", "720x576", {"missing.jpg"}},
        {"id-photo", {}, "paper", "3R", {"missing.jpg"}},
    };
    for (const VerbCase& c : verbs) {
        SCOPED_TRACE(c.verb.toStdString());
        // The verb and any leading operation, such as "adjust grey", which every run below starts
        // with.
        const QStringList head = QStringList{c.verb} + c.lead;
        // The hint each usage error ends with, for example " (see exif --help)\n".
        const QString see = QStringLiteral(" (see %1 --help)\n").arg(c.verb);

        if (!c.option.isEmpty()) {
            // The same value given after '=' and as the next argument must give identical exit
            // codes and output, and neither may be the usage-error code 2.
            const CliRun joined = runCli(head + QStringList{"--" + c.option + "=" + c.value} + files(c));
            const CliRun apart = runCli(head + QStringList{"--" + c.option, c.value} + files(c));
            EXPECT_NE(joined.exitCode, 2) << joined.err.toStdString();
            EXPECT_NE(joined.exitCode, -1);
            EXPECT_EQ(joined.exitCode, apart.exitCode);
            EXPECT_EQ(joined.out, apart.out);
            EXPECT_EQ(joined.err, apart.err);

            // The option is put last, after the files, so nothing follows it to serve as its
            // value.
            const CliRun missing = runCli(head + files(c) + QStringList{"--" + c.option});
            EXPECT_EQ(missing.exitCode, 2);
            // Both the verb and the option name appear in the message, followed by the --help
            // hint.
            EXPECT_EQ(missing.err, QStringLiteral("kaleidopix-cli %1: option --%2 needs a value").arg(c.verb, c.option) + see);
            EXPECT_TRUE(missing.out.isEmpty()) << missing.out.toStdString();
        }

        // Goes before the files, so an unknown option is caught even when files follow it.
        const CliRun unknown = runCli(head + QStringList{"--no-such-option"} + files(c));
        EXPECT_EQ(unknown.exitCode, 2);
        EXPECT_EQ(unknown.err, QStringLiteral("kaleidopix-cli %1: unknown option '--no-such-option'").arg(c.verb) + see);
        EXPECT_TRUE(unknown.out.isEmpty()) << unknown.out.toStdString();

        // Help comes after an unknown option and still wins: exit 0, usage on stdout and nothing
        // on stderr.
        for (const QString& help : {QStringLiteral("--help"), QStringLiteral("-h")}) {
            const CliRun shown = runCli(head + files(c) + QStringList{"--no-such-option", help});
            EXPECT_EQ(shown.exitCode, 0) << help.toStdString();
            EXPECT_TRUE(shown.out.startsWith(QStringLiteral("Usage: kaleidopix-cli %1").arg(c.verb)))
                << shown.out.toStdString();
            EXPECT_TRUE(shown.err.isEmpty()) << shown.err.toStdString();
        }
    }
}

} // namespace
