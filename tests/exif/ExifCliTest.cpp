// Runs the built kaleidopix-cli exif on a generated file and on a missing one.
#include "TiffBuilder.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kx::test;

namespace {

// The path is fixed at compile time from the build directory macro.
const QString kCli = QStringLiteral(KX_BINARY_DIR "/src/cli/kaleidopix-cli");

struct CliRun {
    int exitCode = -1;
    QByteArray out;
};

// Waits up to 30 seconds; on a timeout or a crash exitCode stays -1, and only standard output is
// kept.
CliRun runCli(const QStringList& args)
{
    QProcess p;
    p.start(kCli, args);
    CliRun r;
    if (!p.waitForFinished(30000))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    return r;
}

class CliExif : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The CLI tests are skipped, not failed, when the binary is absent.
        if (!QFile::exists(kCli))
            GTEST_SKIP() << "kaleidopix-cli not built";
        // IFD0 gets make, model, orientation 6 and a pointer (0x8769) to the sub-IFD, which holds
        // the original date and an exposure time of 1/125 (0x829A).
        TiffBuilder t(true);
        const int sub = t.addIfd(false);
        t.ascii(0, 0x010F, "NIKON CORPORATION").ascii(0, 0x0110, "NIKON D70").shorts(0, 0x0112, {6})
            .pointer(0, 0x8769, sub);
        t.ascii(sub, 0x9003, "2004:05:06 07:08:09").rational(sub, 0x829A, 1, 125);
        // The space and double quotes in the name test that the path survives argument passing and
        // JSON quoting.
        file = dir.filePath(QStringLiteral("generated \"one\".jpg"));
        ASSERT_TRUE(writeFileBytes(file, Jpeg({App1(t.build())})));
        // Never written, so the CLI must report an open error for it.
        missing = dir.filePath(QStringLiteral("missing.jpg"));
    }
    QTemporaryDir dir;
    QString file;
    QString missing;
};

TEST_F(CliExif, JsonShapeAndExitStatus)
{
    // One readable and one missing file: the run exits 1 but still prints a JSON array with one
    // entry per argument, in argument order.
    const CliRun r = runCli({QStringLiteral("exif"), QStringLiteral("--json"), file, missing});
    EXPECT_EQ(r.exitCode, 1);  // one file could not be opened
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(r.out, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << r.out.toStdString();
    const QJsonArray files = doc.array();
    ASSERT_EQ(files.size(), 2);

    const QJsonObject a = files[0].toObject();
    EXPECT_EQ(a[QStringLiteral("file")].toString(), file);
    EXPECT_TRUE(a[QStringLiteral("has_exif")].toBool());
    // The make written in SetUp gives maker code 1.
    EXPECT_EQ(a[QStringLiteral("maker_code")].toInt(), 1);
    EXPECT_EQ(a[QStringLiteral("shot")].toString(), QStringLiteral("2004/05/06 07:08:09"));
    EXPECT_EQ(a[QStringLiteral("orientation")].toInt(), 6);
    // The generated file has no IFD1, so both thumbnail fields are -1.
    EXPECT_EQ(a[QStringLiteral("thumb_pos")].toInt(), -1);
    EXPECT_EQ(a[QStringLiteral("thumb_len")].toInt(), -1);
    EXPECT_FALSE(a.contains(QStringLiteral("error")));
    bool sawModel = false, sawExposure = false;
    for (const QJsonValue& v : a[QStringLiteral("items")].toArray()) {
        const QJsonObject it = v.toObject();
        // Every item carries all five keys, whatever its value.
        for (const char* k : {"n", "key", "zh_title", "en", "zh"})
            EXPECT_TRUE(it.contains(QLatin1String(k))) << k;
        if (it[QStringLiteral("n")].toInt() == 3) {
            sawModel = true;
            EXPECT_EQ(it[QStringLiteral("key")].toString(), QStringLiteral("Model"));
            EXPECT_EQ(it[QStringLiteral("zh_title")].toString(), QStringLiteral("相机型号"));
            // The model was written with the make's word in front; the reader drops that word.
            EXPECT_EQ(it[QStringLiteral("en")].toString(), QStringLiteral("D70"));
        }
        if (it[QStringLiteral("n")].toInt() == 17) {
            sawExposure = true;
            // Item 17 is the exposure time, shown from the 1/125 rational.
            EXPECT_EQ(it[QStringLiteral("zh")].toString(), QStringLiteral("1/125秒"));
        }
    }
    EXPECT_TRUE(sawModel);
    EXPECT_TRUE(sawExposure);

    const QJsonObject b = files[1].toObject();
    EXPECT_EQ(b[QStringLiteral("file")].toString(), missing);
    EXPECT_FALSE(b[QStringLiteral("error")].toString().isEmpty());
    EXPECT_FALSE(b[QStringLiteral("has_exif")].toBool());
}

TEST_F(CliExif, QuickAndTextForms)
{
    // --quick keeps the summary fields but leaves out the item list.
    CliRun r = runCli({QStringLiteral("exif"), QStringLiteral("--quick"), QStringLiteral("--json"), file});
    EXPECT_EQ(r.exitCode, 0);
    const QJsonObject a = QJsonDocument::fromJson(r.out).array().at(0).toObject();
    EXPECT_EQ(a[QStringLiteral("maker_code")].toInt(), 1);
    EXPECT_EQ(a[QStringLiteral("shot")].toString(), QStringLiteral("2004/05/06 07:08:09"));
    EXPECT_FALSE(a.contains(QStringLiteral("items")));

    r = runCli({QStringLiteral("exif"), file});
    EXPECT_EQ(r.exitCode, 0);
    const QString text = QString::fromUtf8(r.out);
    // The text form writes "key (title): en | zh" per item.
    EXPECT_TRUE(text.contains(QStringLiteral("MakerCode: 1"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Model (相机型号): D70 | D70"))) << text.toStdString();

    r = runCli({QStringLiteral("exif"), QStringLiteral("--help")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.contains("--quick"));
    r = runCli({QStringLiteral("exif"), QStringLiteral("--bogus"), file});
    // An unknown option ends with exit code 2 before any file is read.
    EXPECT_EQ(r.exitCode, 2);
}

} // namespace
