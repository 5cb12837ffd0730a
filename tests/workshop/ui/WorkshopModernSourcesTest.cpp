// HEIF, AVIF and WebP pictures in the workshop: taken by the strip, edited, and saved as a JPEG
// beside the source with the source's EXIF, never over the source or over another JPEG.
#include "WorkshopUiFixture.h"

#include "exif/ExifInfo.h"
#include "support/ExifFixtures.h"
#include "support/ModernPictures.h"

#include <QFile>
#include <QFileInfo>

namespace kx::workshop::test {
namespace {

using Adjustment = TFrmGlowbench_Main::Adjustment;

// A marker is returned for an unreadable file, so a missing file never compares equal to an empty
// one.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Succeeds only when the file opens and every byte is written.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// One row per source format; the letter case of the name is part of the case.
struct ModernCase {
    const char* name;
    bool webp;
    int exifOrientation;      // in the source's EXIF block
    int savedOrientation;     // in the JPEG written from it
    QSize shown;              // the picture as the workshop holds it
};

// A HEIF picture's own rotation turns the pixels upright, so its JPEG says 1; a WebP picture is
// shown as stored, so its EXIF Orientation stays true for the JPEG.
const ModernCase kCases[] = {
    {"phone.HEIC", false, 6, 1, {48, 64}},
    {"web.webp", true, 3, 3, {64, 48}},
};

class WorkshopModernSourceTest : public WorkshopUiTest, public ::testing::WithParamInterface<ModernCase> {
protected:
    // Encodes a 64x48 bitmap with an EXIF block that carries the case's orientation. For HEIF the
    // container's own rotation is set to the same value, which is why the phone case shows as
    // 48x64.
    QString writeSource(const ModernCase& c)
    {
        const auto coded = kx::imaging::test::smoothBitmap(64, 48);
        const QByteArray exif = kx::test::ExifTiff(c.exifOrientation, "Apple", "iPhone 12", "2021:07:14 18:30:05");
        QByteArray bytes;
        if (c.webp) {
            bytes = kx::test::MakeWebp(coded, false, exif);
        } else {
            kx::test::HeifRecipe recipe;
            recipe.coded = coded;
            recipe.orientation = c.exifOrientation;
            recipe.exifTiff = exif;
            bytes = kx::test::MakeHeif(recipe);
        }
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        EXPECT_TRUE(writeBytes(path, bytes));
        return path;
    }

    // Adds the source at the end of the strip, selects it and waits for the load. Returns the
    // sibling .jpg path the save should use; for example, phone.HEIC gives phone.jpg.
    QString openAlone(const QString& source)
    {
        workshop->FileList().AddFiles({source});
        workshop->FileList().Select(workshop->FileList().Count() - 1);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !workshop->Busy(); }, kJobDeadlineMs));
        EXPECT_EQ(workshop->CurrentFile(), source);
        EXPECT_TRUE(workshop->Loaded());
        return dir.filePath(QFileInfo(source).completeBaseName() + QStringLiteral(".jpg"));
    }
};

TEST_P(WorkshopModernSourceTest, SavingWritesAJpegBesideTheSourceWithItsExif)
{
    const ModernCase c = GetParam();
    const QString source = writeSource(c);
    const QByteArray sourceBytes = bytesOf(source);
    const QString jpeg = openAlone(source);
    EXPECT_EQ(workshop->Picture().size(), c.shown);

    // AutoExposure counts as a change, so SaveUnderName has something to write, and no message box
    // may appear.
    ASSERT_TRUE(workshop->RunAdjustment(Adjustment::AutoExposure));
    const QImage edited = workshop->Picture();
    MessageBoxAnswerer answer(QMessageBox::Ok);
    ASSERT_TRUE(workshop->SaveUnderName()) << qPrintable(answer.texts().join('|'));
    settle();
    EXPECT_TRUE(answer.texts().isEmpty()) << qPrintable(answer.texts().join('|'));
    EXPECT_EQ(workshop->ModificationCounter(), 0);
    EXPECT_EQ(bytesOf(source), sourceBytes) << "the source is never written";

    const auto saved = kx::imaging::decodeFile(jpeg);
    ASSERT_TRUE(saved.ok()) << qPrintable(jpeg);
    EXPECT_EQ(saved.format, kx::imaging::ImageFormat::Jpeg);
    EXPECT_LT(kx::imaging::test::meanAbsDiff(saved.bitmap, edited), 3.0);
    kx::exif::CExifInfo exif;
    // The saved orientation depends on the format: 1 for HEIF, whose pixels are already turned,
    // and 3 for WebP.
    EXPECT_EQ(exif.GetOrientation(kx::test::Native(jpeg)), c.savedOrientation);
    std::string date;
    exif.GetShotDateTime(kx::test::Native(jpeg), false, date, 0, true);
    EXPECT_EQ(date, "2021/07/14 18:30:05");
    EXPECT_EQ(exif.CameraMake, "Apple");

    // A second save of the same picture replaces its own JPEG rather than starting another.
    workshop->Rotate(kx::imaging::Turn::Half);
    ASSERT_TRUE(workshop->SaveUnderName());
    settle();
    // A half turn keeps the size, so the JPEG rewritten at the same path still decodes to the
    // shown size, and no (001) file appears.
    EXPECT_EQ(kx::imaging::decodeFile(jpeg).bitmap.size(), c.shown);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QFileInfo(source).completeBaseName() + QStringLiteral("_(001).jpg"))));
    EXPECT_EQ(bytesOf(source), sourceBytes);
}

TEST_P(WorkshopModernSourceTest, AJpegAlreadyOfThatNameIsLeftAloneAndNumberedSavesAreJpegs)
{
    const ModernCase c = GetParam();
    const QString source = writeSource(c);
    const QString base = dir.filePath(QFileInfo(source).completeBaseName());
    const QByteArray other = bytesOf(paths[1]);
    // A different JPEG already holds the sibling name and must not be overwritten, so the save
    // goes to _(001).jpg. The quarter turn makes that file's size the shown size transposed.
    ASSERT_TRUE(writeBytes(base + QStringLiteral(".jpg"), other));
    openAlone(source);

    workshop->Rotate(kx::imaging::Turn::Clockwise90);
    MessageBoxAnswerer answer(QMessageBox::Ok);
    ASSERT_TRUE(workshop->SaveUnderName()) << qPrintable(answer.texts().join('|'));
    settle();
    EXPECT_TRUE(answer.texts().isEmpty()) << qPrintable(answer.texts().join('|'));
    EXPECT_EQ(bytesOf(base + QStringLiteral(".jpg")), other);
    const auto first = kx::imaging::decodeFile(base + QStringLiteral("_(001).jpg"));
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(first.format, kx::imaging::ImageFormat::Jpeg);
    EXPECT_EQ(first.bitmap.size(), c.shown.transposed());

    // SaveNumbered then takes _(002).jpg, which is again a JPEG; no numbered file with the
    // source's own suffix may appear.
    ASSERT_TRUE(workshop->SaveNumbered());
    settle();
    const auto numbered = kx::imaging::decodeFile(base + QStringLiteral("_(002).jpg"));
    ASSERT_TRUE(numbered.ok());
    EXPECT_EQ(numbered.format, kx::imaging::ImageFormat::Jpeg);
    EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral("_(001)") + QLatin1Char('.') + QFileInfo(source).suffix()));
}

// Names the two instances by format rather than by index.
INSTANTIATE_TEST_SUITE_P(Sources, WorkshopModernSourceTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return info.param.webp ? std::string("WebP") : std::string("Heif"); });

TEST_F(WorkshopUiTest, StripTakesPhoneAndWebPicturesInAnyLetterCase)
{
    QStringList names;
    // HEIF, AVIF and WebP names are taken in any letter case while PNG and GIF are refused. The
    // first five names follow the fixture's two JPEGs in order.
    for (const char* n : {"a.heic", "b.HEIF", "c.Hif", "d.avif", "e.WEBP", "f.png", "g.gif"})
        names << dir.filePath(QString::fromLatin1(n));
    workshop->FileList().AddFiles(names);
    EXPECT_EQ(workshop->FileList().Files(), paths + names.mid(0, 5));

    // The add dialog's first filter must list each of these patterns.
    const QStringList filters = TFrmGlowbench_FileList::AddDialogFilters();
    ASSERT_FALSE(filters.isEmpty());
    for (const char* pattern : {"*.jpg", "*.JPG", "*.heic", "*.HEIC", "*.hif", "*.avif", "*.AVIF", "*.webp", "*.WEBP"})
        EXPECT_TRUE(filters.first().contains(QLatin1String(pattern))) << pattern;
}

} // namespace
} // namespace kx::workshop::test
