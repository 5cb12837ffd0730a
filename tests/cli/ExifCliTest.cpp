// Runs the built kaleidopix-cli exif on a generated file and on a missing one.
#include "support/TiffBuilder.h"
#include "cli/ExifReport.h"
#include "exif/ExifInfo.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

using namespace kx::test;

namespace {

// Path of the built program, fixed at compile time from KX_BINARY_DIR; SetUp skips every CliExif
// test when nothing exists there, while the CliJson test calls AppendJsonString directly and never
// starts the program.
const QString kCli = QStringLiteral(KX_BINARY_DIR "/src/cli/kaleidopix-cli");

// Result of one run: exitCode stays -1 when the program did not finish within the wait or ended
// abnormally, so a hang or crash fails any test expecting 0, 1 or 2.
struct CliRun {
    int exitCode = -1;
    // Standard output only; no test here reads standard error.
    QByteArray out;
};

// Starts the program with each entry of args as its own argument, waits up to 30 seconds and
// collects stdout; on timeout it returns the default CliRun with empty output.
CliRun runCli(const QStringList& args)
{
    QProcess p;
    p.start(kCli, args);
    CliRun r;
    if (!p.waitForFinished(30000))
        return r;
    // A crash is mapped to -1 rather than to whatever exitCode reports for it, keeping it apart
    // from the program's own 0, 1 and 2.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    return r;
}

// Fixture that writes one JPEG carrying a small EXIF record into a fresh temporary folder, plus a
// path beside it that is never created.
class CliExif : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QFile::exists(kCli))
            GTEST_SKIP() << "kaleidopix-cli not built";
        // IFD 0 gets the maker and model strings, a short of 6 that the JSON test expects back as
        // orientation, and a pointer to the second IFD made here; the date and the 1/125 rational
        // go into that second IFD.
        TiffBuilder t(true);
        const int sub = t.addIfd(false);
        t.ascii(0, 0x010F, "NIKON CORPORATION").ascii(0, 0x0110, "NIKON D70").shorts(0, 0x0112, {6})
            .pointer(0, 0x8769, sub);
        t.ascii(sub, 0x9003, "2004:05:06 07:08:09").rational(sub, 0x829A, 1, 125);
        // The name holds a space and double quotes, so both the JSON and the text output must keep
        // them intact; QProcess still passes it as one argument.
        file = dir.filePath(QStringLiteral("generated \"one\".jpg"));
        // The TIFF block is wrapped in an APP1 segment of a minimal JPEG; if writing fails, the
        // ASSERT ends SetUp and the test with it.
        ASSERT_TRUE(writeFileBytes(file, Jpeg({App1(t.build())})));
        // Only named, never written, so opening it fails in every test that passes it.
        missing = dir.filePath(QStringLiteral("missing.jpg"));
    }
    // Each test gets its own folder, removed together with the fixture.
    QTemporaryDir dir;
    QString file;
    QString missing;
};

TEST_F(CliExif, JsonShapeAndExitStatus)
{
    // The missing file comes after the good one: exit 1 says at least one file failed, yet both
    // still appear in the array, in argument order.
    const CliRun r = runCli({QStringLiteral("exif"), QStringLiteral("--json"), file, missing});
    EXPECT_EQ(r.exitCode, 1);  // one file could not be opened
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(r.out, &error);
    // Prints the raw output on failure so a broken document can be seen.
    ASSERT_EQ(error.error, QJsonParseError::NoError) << r.out.toStdString();
    const QJsonArray files = doc.array();
    ASSERT_EQ(files.size(), 2);

    const QJsonObject a = files[0].toObject();
    EXPECT_EQ(a[QStringLiteral("file")].toString(), file);
    EXPECT_TRUE(a[QStringLiteral("has_exif")].toBool());
    // The quick-form test expects the same maker code, so the value does not depend on the full
    // item list being built.
    EXPECT_EQ(a[QStringLiteral("maker_code")].toInt(), 1);
    // The colons of the stored date part become slashes: 2004:05:06 07:08:09 is reported as
    // 2004/05/06 07:08:09.
    EXPECT_EQ(a[QStringLiteral("shot")].toString(), QStringLiteral("2004/05/06 07:08:09"));
    EXPECT_EQ(a[QStringLiteral("orientation")].toInt(), 6);
    // No thumbnail was built into the segment, so both its position and its length read -1.
    EXPECT_EQ(a[QStringLiteral("thumb_pos")].toInt(), -1);
    EXPECT_EQ(a[QStringLiteral("thumb_len")].toInt(), -1);
    EXPECT_FALSE(a.contains(QStringLiteral("error")));
    bool sawModel = false, sawExposure = false;
    for (const QJsonValue& v : a[QStringLiteral("items")].toArray()) {
        const QJsonObject it = v.toObject();
        // Every item must carry all five keys, whichever field it describes.
        for (const char* k : {"n", "key", "zh_title", "en", "zh"})
            EXPECT_TRUE(it.contains(QLatin1String(k))) << k;
        // Items are found by their n field, not by position, so the check does not depend on the
        // order or number of items; n 3 is expected to be the model entry.
        if (it[QStringLiteral("n")].toInt() == 3) {
            sawModel = true;
            EXPECT_EQ(it[QStringLiteral("key")].toString(), QStringLiteral("Model"));
            EXPECT_EQ(it[QStringLiteral("zh_title")].toString(), QStringLiteral("相机型号"));
            // D70 is expected here, not the full model string written in SetUp.
            EXPECT_EQ(it[QStringLiteral("en")].toString(), QStringLiteral("D70"));
        }
        // n 17 is expected to carry the exposure time built from the rational 1/125.
        if (it[QStringLiteral("n")].toInt() == 17) {
            sawExposure = true;
            EXPECT_EQ(it[QStringLiteral("zh")].toString(), QStringLiteral("1/125秒"));
        }
    }
    // The flags make sure the items were there at all; an empty items array would otherwise pass
    // the loop untouched.
    EXPECT_TRUE(sawModel);
    EXPECT_TRUE(sawExposure);

    const QJsonObject b = files[1].toObject();
    EXPECT_EQ(b[QStringLiteral("file")].toString(), missing);
    // Only that an error text exists is checked, not its wording.
    EXPECT_FALSE(b[QStringLiteral("error")].toString().isEmpty());
    EXPECT_FALSE(b[QStringLiteral("has_exif")].toBool());
}

TEST_F(CliExif, QuickAndTextForms)
{
    // --quick still gives maker code and shot date but leaves out the items list.
    CliRun r = runCli({QStringLiteral("exif"), QStringLiteral("--quick"), QStringLiteral("--json"), file});
    EXPECT_EQ(r.exitCode, 0);
    const QJsonObject a = QJsonDocument::fromJson(r.out).array().at(0).toObject();
    EXPECT_EQ(a[QStringLiteral("maker_code")].toInt(), 1);
    EXPECT_EQ(a[QStringLiteral("shot")].toString(), QStringLiteral("2004/05/06 07:08:09"));
    EXPECT_FALSE(a.contains(QStringLiteral("items")));

    // Without --json each item is a text line: key, title in parentheses, a colon, then two values
    // split by a bar.
    r = runCli({QStringLiteral("exif"), file});
    EXPECT_EQ(r.exitCode, 0);
    const QString text = QString::fromUtf8(r.out);
    EXPECT_TRUE(text.contains(QStringLiteral("MakerCode: 1"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Model (相机型号): D70 | D70"))) << text.toStdString();

    // --help prints the options to stdout with exit 0; an unknown option gives 2, the code these
    // tests expect for every argument error.
    r = runCli({QStringLiteral("exif"), QStringLiteral("--help")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.contains("--quick"));
    r = runCli({QStringLiteral("exif"), QStringLiteral("--bogus"), file});
    EXPECT_EQ(r.exitCode, 2);
}

TEST(CliJson, StringEscapesAndInvalidUtf8)
{
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"plain", "\"plain\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"tab\tnl\ncr\r", "\"tab\\tnl\\ncr\\r\""},
        {std::string("\x01\x1f", 2), "\"\\u0001\\u001f\""},
        {"相机型号", "\"相机型号\""},
        {"\xC0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},   // overlong form of NUL
        {"\xED\xA0\x80x", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDx\""},   // a surrogate
        {"ab\xE4\xB8", "\"ab\xEF\xBF\xBD\xEF\xBF\xBD\""},   // cut off at the end
        {"\xB4\xF3\xCA\xFD", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},   // GBK bytes
        {"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},
    };
    for (const Case& c : cases) {
        // Starts empty each time, so the comparison covers the whole appended text, the
        // surrounding quotes included.
        std::string out;
        kx::cli::AppendJsonString(out, c.in);
        EXPECT_EQ(out, c.out) << c.in;
    }
}

// Enough files for the report to read them on several threads and in more than one batch: the
// output must still follow the order of the arguments.
TEST_F(CliExif, ManyFilesKeepTheirOrder)
{
    QStringList args{QStringLiteral("exif"), QStringLiteral("--json")};
    // 300 generated files plus the missing one give 301 results.
    const int count = 300;
    for (int i = 0; i < count; ++i) {
        // Even and odd i pass a different flag to TiffBuilder, so both kinds of file are mixed
        // through the run.
        TiffBuilder t(i % 2 == 0);
        const int sub = t.addIfd(false);
        t.ascii(0, 0x010F, "Canon").pointer(0, 0x8769, sub);
        char date[32];
        // Every file gets its own date, so a result out of place shows a wrong shot: i = 75 gives
        // 2001:04:20 01:15:00.
        std::snprintf(date, sizeof date, "2001:%02d:%02d %02d:%02d:00", 1 + i % 12, 1 + i % 28, i / 60, i % 60);
        t.ascii(sub, 0x9003, date);
        const QString f = dir.filePath(QStringLiteral("many_%1.jpg").arg(i));
        ASSERT_TRUE(writeFileBytes(f, Jpeg({App1(t.build())})));
        args << f;
        // Inserted right after file 150, so the missing entry lands at output index 151.
        if (i == 150)
            args << missing;
    }
    const CliRun r = runCli(args);
    EXPECT_EQ(r.exitCode, 1);
    const QJsonArray files = QJsonDocument::fromJson(r.out).array();
    ASSERT_EQ(files.size(), count + 1);
    // k walks the output and i the generated files; i skips the missing entry, so every output
    // entry after 151 maps back to file k-1.
    for (int k = 0, i = 0; k < files.size(); ++k) {
        const QJsonObject o = files[k].toObject();
        if (k == 151) {
            EXPECT_EQ(o[QStringLiteral("file")].toString(), missing);
            continue;
        }
        EXPECT_EQ(o[QStringLiteral("file")].toString(), dir.filePath(QStringLiteral("many_%1.jpg").arg(i)));
        const QString want = QString::asprintf("2001/%02d/%02d %02d:%02d:00", 1 + i % 12, 1 + i % 28, i / 60, i % 60);
        EXPECT_EQ(o[QStringLiteral("shot")].toString(), want) << k;
        ++i;
    }
}

TEST_F(CliExif, NameThatIsNotUtf8StaysValidJson)
{
    // The bytes after "bad" are not valid UTF-8, so the file is made with open() from a raw byte
    // path rather than through a QString.
    const QByteArray raw = QFile::encodeName(dir.path()) + "/bad\xB4\xF3.jpg";
    const int fd = ::open(raw.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    QProcess p;
    // Pass the raw bytes through a shell variable, since QProcess re-encodes QString arguments.
    p.setProgram(QStringLiteral("/bin/sh"));
    // $0 is the program and $1 the folder; printf turns the octal escapes back into the raw bytes,
    // which reach the program as one unchanged argument.
    p.setArguments({QStringLiteral("-c"), QStringLiteral("exec \"$0\" exif --json \"$(printf '%s/bad\\264\\363.jpg' \"$1\")\""),
                    kCli, dir.path()});
    p.start();
    ASSERT_TRUE(p.waitForFinished(30000));
    const QByteArray out = p.readAllStandardOutput();
    ::unlink(raw.constData());   // QTemporaryDir cannot name it to remove it
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(out, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << out.toStdString();
    // Each invalid byte of the name turns into U+FFFD in the file field, so the output parses even
    // though the name is not UTF-8.
    EXPECT_EQ(doc.array().at(0).toObject()[QStringLiteral("file")].toString(),
              dir.path() + QStringLiteral("/bad\uFFFD\uFFFD.jpg"));
}

// set-date runs in the front program too: 40 files go to several threads, a missing file and a
// file that is not a JPEG keep their places, and the same file named twice is written once per
// mention without two threads touching it.
TEST_F(CliExif, SetDateWritesEveryFileAndReportsInOrder)
{
    QStringList args{QStringLiteral("set-date"), QStringLiteral("--date=2011/12/13 14:15:16")};
    QStringList want;
    for (int i = 0; i < 40; ++i) {
        TiffBuilder t(i % 2 == 0);
        const int sub = t.addIfd(false);
        t.ascii(0, 0x010F, "Canon").pointer(0, 0x8769, sub);
        t.ascii(sub, 0x9003, "2001:01:01 00:00:00");
        const QString f = dir.filePath(QStringLiteral("d_%1.jpg").arg(i));
        ASSERT_TRUE(writeFileBytes(f, Jpeg({App1(t.build())})));
        args << f;
        want << f + QStringLiteral(": v");
        if (i == 20) {
            // notes.txt is never created, yet its expected message differs from the missing
            // JPEG's, so the two kinds of failure stay apart in the report.
            args << missing << dir.filePath(QStringLiteral("notes.txt"));
            want << missing + QStringLiteral(": 打开图形文件失败")
                 << dir.filePath(QStringLiteral("notes.txt")) + QStringLiteral(": 不支持的文件类型");
        }
    }
    CliRun r = runCli(args);
    // Exit 1 because two of the 42 arguments fail; all 40 JPEGs are still written.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts), want);
    // Dates are read back through the library rather than the program, checking what was written
    // into each file and not just the report lines.
    kx::exif::CExifInfo engine;
    for (int i = 0; i < 40; ++i) {
        std::string shot;
        engine.GetShotDateTime(dir.filePath(QStringLiteral("d_%1.jpg").arg(i)).toStdString(), false, shot);
        EXPECT_EQ(shot, "2011/12/13 14:15:16") << i;
    }

    // Second run: --date as a separate argument with colon separators, plus file 3 named again
    // through a ./ path, so two arguments reach one file.
    QStringList twice{QStringLiteral("set-date"), QStringLiteral("--date"), QStringLiteral("2012:01:02 03:04:05")};
    for (int i = 0; i < 40; ++i)
        twice << dir.filePath(QStringLiteral("d_%1.jpg").arg(i));
    twice << QStringLiteral("%1/./d_3.jpg").arg(dir.path());
    r = runCli(twice);
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
    // 40 files plus the repeated one give 41 success lines.
    EXPECT_EQ(r.out.count(": v\n"), 41);
}

TEST_F(CliExif, SetDateArgumentErrors)
{
    struct Case {
        QStringList args;
        int exitCode;
    };
    // Bad options, bad dates, a missing date or no files all exit 2 and --help exits 0, while
    // --zoma on a file without the program's own record exits 1, a failure of that file rather
    // than of the arguments.
    const Case cases[] = {
        {{QStringLiteral("set-date"), file}, 2},                                                 // no date
        {{QStringLiteral("set-date"), QStringLiteral("--zoma"), QStringLiteral("--date=2001:01:01 00:00:00"), file}, 2},
        {{QStringLiteral("set-date"), QStringLiteral("--date=2001:13:01 00:00:00"), file}, 2},  // month 13
        {{QStringLiteral("set-date"), QStringLiteral("--date=2001:01:01 00:00"), file}, 2},     // five fields
        // A five-digit year has no room in the field: refused as a date, not failed per file.
        {{QStringLiteral("set-date"), QStringLiteral("--date=12345:01:02 03:04:05"), file}, 2},
        {{QStringLiteral("set-date"), QStringLiteral("--date=2001:01:01 00:00:00")}, 2},        // no files
        {{QStringLiteral("set-date"), QStringLiteral("--overwrite=maybe"), QStringLiteral("--zoma"), file}, 2},
        {{QStringLiteral("set-date"), QStringLiteral("--date")}, 2},
        {{QStringLiteral("set-date"), QStringLiteral("--zoma=1"), file}, 2},
        {{QStringLiteral("set-date"), QStringLiteral("--help")}, 0},
        {{QStringLiteral("set-date"), QStringLiteral("--zoma"), file}, 1},  // no own record in it
    };
    for (const Case& c : cases) {
        const CliRun r = runCli(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(QLatin1Char(' ')).toStdString();
    }
    EXPECT_TRUE(runCli({QStringLiteral("set-date"), QStringLiteral("--help")}).out.contains("--overwrite=ask|yes|no|skip"));
    // Other separators between the six numbers are taken too.
    const CliRun r = runCli({QStringLiteral("set-date"), QStringLiteral("--date=2001-02-03T04:05:06"), file});
    EXPECT_EQ(r.exitCode, 0);
    std::string shot;
    kx::exif::CExifInfo().GetShotDateTime(file.toStdString(), false, shot);
    EXPECT_EQ(shot, "2001/02/03 04:05:06");
}

// Verbs other than exif are run by the full program beside the front one.
TEST_F(CliExif, OtherVerbsAreHandedOver)
{
    // The top-level help must list both verbs, whichever program carries them out.
    CliRun r = runCli({QStringLiteral("--help")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.contains("set-date")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("exif")) << r.out.toStdString();
    // An unknown verb exits 2 like other argument errors.
    r = runCli({QStringLiteral("no-such-verb")});
    EXPECT_EQ(r.exitCode, 2);
    r = runCli({QStringLiteral("--version")});
    EXPECT_EQ(r.exitCode, 0);
    // The version line begins with the program name and a space.
    EXPECT_TRUE(r.out.startsWith("kaleidopix-cli ")) << r.out.toStdString();
}

} // namespace
