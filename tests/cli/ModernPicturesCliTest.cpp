// Phone and web pictures on the command line: their EXIF in the report, HEIC converted to JPEG
// with its EXIF (Orientation 1: the pixels are already upright), and the EXIF writers refusing
// them file by file.
#include "support/ModernPictures.h"
#include "support/OrientedPictures.h"
#include "support/TestSupport.h"

#include "exif/ExifInfo.h"
#include "imaging/ImageCodecs.h"
#include "imaging/Transforms.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Exit code, -1 until set, and UTF-8 standard output of one run. Standard error is not kept.
struct CliOutcome {
    int code = -1;
    QString out;
};

// Starts the built binary and waits up to 60 seconds. Returns the exit code with what was printed
// on stdout.
CliOutcome cli(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(KX_BINARY_DIR "/src/cli/kaleidopix-cli"), args);
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput())};
}

// True only if the file opened and every byte was written.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// An unreadable file gives an empty array, which the before-and-after comparisons would still
// compare as a value.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ModernCli : public ::testing::Test {
protected:
    // Builds two pictures from one 64x32 quarter pattern. The HEIC has its own rotation and an
    // EXIF orientation, both 6. The WebP has only an EXIF orientation of 6.
    void SetUp() override
    {
        kx::test::HeifRecipe recipe;
        recipe.coded = kx::test::QuarterBitmap(64, 32);
        // Copied before turning, so recipe.coded keeps the unturned pattern while shown holds what
        // a HEIC decode should give.
        shown = recipe.coded.copy();
        kx::imaging::TurnUpright(shown, 6);
        recipe.orientation = 6;
        recipe.exifTiff = kx::test::ExifTiff(6, "samsung", "SM-G975F", "2020:06:30 11:27:59");
        heic = dir.filePath(QStringLiteral("phone.HEIC"));
        ASSERT_TRUE(writeFile(heic, kx::test::MakeHeif(recipe)));
        webp = dir.filePath(QStringLiteral("web.webp"));
        ASSERT_TRUE(writeFile(webp, kx::test::MakeWebp(kx::test::QuarterBitmap(64, 32), false,
                                                       kx::test::ExifTiff(6, "HTC", "HTC Desire", "2011:05:06 09:59:48"))));
    }
    QTemporaryDir dir;
    kx::imaging::Bitmap shown;  // what the HEIC shows: its coded picture turned by irot
    QString heic, webp;
};

} // namespace

TEST_F(ModernCli, ExifReportReadsHeifAndWebp)
{
    // Both files go in one call. The JSON array follows command-line order, so entry 0 is the
    // HEIC.
    const CliOutcome r = cli({QStringLiteral("exif"), QStringLiteral("--json"), heic, webp});
    ASSERT_EQ(r.code, 0) << r.out.toStdString();
    const QJsonArray files = QJsonDocument::fromJson(r.out.toUtf8()).array();
    ASSERT_EQ(files.size(), 2);
    const QJsonObject h = files[0].toObject(), w = files[1].toObject();
    EXPECT_TRUE(h[QStringLiteral("has_exif")].toBool());
    // The EXIF date's colons are shown as slashes.
    EXPECT_EQ(h[QStringLiteral("shot")].toString(), QStringLiteral("2020/06/30 11:27:59"));
    EXPECT_EQ(h[QStringLiteral("orientation")].toInt(), 1) << "turned upright by the file's own rotation";
    EXPECT_EQ(w[QStringLiteral("shot")].toString(), QStringLiteral("2011/05/06 09:59:48"));
    EXPECT_EQ(w[QStringLiteral("orientation")].toInt(), 6);
    bool sawModel = false;
    // The Model item is found by key. If several items match, the last one decides.
    for (const QJsonValue& v : h[QStringLiteral("items")].toArray())
        if (v.toObject()[QStringLiteral("key")].toString() == QStringLiteral("Model"))
            sawModel = v.toObject()[QStringLiteral("en")].toString().contains(QStringLiteral("SM-G975F"));
    EXPECT_TRUE(sawModel);
    const CliOutcome text = cli({QStringLiteral("exif"), heic});
    EXPECT_EQ(text.code, 0);
    EXPECT_TRUE(text.out.contains(QStringLiteral("2020/06/30 11:27:59"))) << text.out.toStdString();
}

TEST_F(ModernCli, HeicToJpegKeepsTheExifWithOrientationOne)
{
    const QString out = dir.filePath(QStringLiteral("out"));
    // Both files go into one folder. Each output keeps its base name and gets a .JPG extension.
    const CliOutcome r = cli({QStringLiteral("convert"), QStringLiteral("--to-format=jpg"), QStringLiteral("--to=") + out, heic, webp});
    ASSERT_EQ(r.code, 0) << r.out.toStdString();
    const QString jpeg = out + QStringLiteral("/phone.JPG");
    const kx::imaging::DecodeResult picture = kx::imaging::decodeFile(jpeg);
    ASSERT_TRUE(picture.clean());
    // The JPEG must match the upright picture quarter by quarter, so the turn made by the decode
    // stays in the pixels.
    EXPECT_EQ(kx::test::QuarterColours(picture.bitmap), kx::test::QuarterColours(shown));
    kx::exif::CExifInfo x;
    std::string date;
    x.GetShotDateTime(QFile::encodeName(jpeg).toStdString(), false, date, 0, true);
    EXPECT_EQ(date, "2020/06/30 11:27:59");
    EXPECT_EQ(x.CameraMake, "samsung");
    EXPECT_EQ(x.GetOrientation(QFile::encodeName(jpeg).toStdString()), 1);
    // WebP pixels are not turned by the decode: its orientation goes along unchanged.
    EXPECT_EQ(x.GetOrientation(QFile::encodeName(out + QStringLiteral("/web.JPG")).toStdString()), 6);
}

TEST_F(ModernCli, ExifWritersRefuseThemFileByFile)
{
    const QByteArray before = readFile(heic);
    const QByteArray webpBefore = readFile(webp);
    for (const QStringList& verb : {QStringList{QStringLiteral("set-date"), QStringLiteral("--date=2001:02:03 04:05:06")},
                                    QStringList{QStringLiteral("set-orientation"), QStringLiteral("--value=1")},
                                    QStringList{QStringLiteral("set-comment"), QStringLiteral("--text=x")},
                                    QStringList{QStringLiteral("auto-rotate"), QStringLiteral("--folder=") + dir.filePath(QStringLiteral("turned"))}}) {
        // Each verb gets both files at once. A nonzero exit and a refusal line for each file show
        // that each file is refused on its own.
        const CliOutcome r = cli(verb + QStringList{heic, webp});
        EXPECT_NE(r.code, 0) << verb.join(' ').toStdString();
        // At least two copies of the refusal message: one per file.
        EXPECT_GE(r.out.count(QStringLiteral("不支持的文件类型")), 2) << r.out.toStdString();
    }
    // After all four verbs, both files are byte for byte as they were.
    EXPECT_EQ(readFile(heic), before);
    EXPECT_EQ(readFile(webp), webpBefore);
}
