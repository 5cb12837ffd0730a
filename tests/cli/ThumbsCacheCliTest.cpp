// kaleidopix-cli thumbs --cache fills the desktop's thumbnail cache with what the grid shows:
// every picture upright, whether its cell came from the embedded thumbnail or from a decode.
#include "support/OrientedPictures.h"

#include "imaging/Transforms.h"
#include "platform/ThumbnailCache.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using kx::imaging::Bitmap;
using kx::platform::ThumbnailFlavor;
using kx::platform::TThumbnailCache;

namespace {

// True only if the file opened and all bytes were written.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Expected colours of a correct thumbnail: the stored pattern turned upright by the EXIF
// orientation.
QString uprightColours(const Bitmap& stored, int orientation)
{
    Bitmap turned = stored.copy();
    kx::imaging::TurnUpright(turned, orientation);
    return kx::test::QuarterColours(turned);
}

} // namespace

TEST(CliThumbsCache, WritesTheGridsUprightThumbnailsIntoTheDesktopCache)
{
    QTemporaryDir dir;
    const QString pictures = dir.filePath(QStringLiteral("card"));
    ASSERT_TRUE(QDir().mkpath(pictures));
    const Bitmap stored = kx::test::QuarterBitmap(320, 160);
    // In the embedded cases the main picture is plain grey. A matching quarter pattern then proves
    // the embedded 160x80 thumbnail was used, not a decode.
    Bitmap grey(320, 160, kx::imaging::kBitmapFormat);
    grey.fill(qRgb(128, 128, 128));
    struct Case {
        const char* name;
        int orientation;
        bool embedded;
    } const cases[] = {{"o3.jpg", 3, false}, {"o5.jpg", 5, false}, {"o6.JPG", 6, false}, {"o8.jpg", 8, true}, {"o6e.jpg", 6, true}};
    for (const Case& c : cases) {
        const QByteArray bytes = c.embedded ? kx::test::OrientedJpeg(grey, c.orientation, kx::test::QuarterBitmap(160, 80))
                                            : kx::test::OrientedJpeg(stored, c.orientation);
        ASSERT_TRUE(writeFile(pictures + QLatin1Char('/') + QLatin1String(c.name), bytes));
    }

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Points the desktop cache into the temporary folder so the user's cache is untouched. It is
    // read back below from cache/thumbnails.
    env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral("cache")));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KX_BINARY_DIR "/src/cli/kaleidopix-cli"), {QStringLiteral("thumbs"), QStringLiteral("--cache"), pictures});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    ASSERT_EQ(p.exitCode(), 0) << out.toStdString();
    // Two cases carry an embedded thumbnail and three are decoded, and the counts must match that
    // split.
    EXPECT_TRUE(out.contains(QStringLiteral("5 files, cell 80x60: 2 embedded, 3 decoded, 0 failed"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("5 in the thumbnail cache"))) << out.toStdString();

    const TThumbnailCache cache(dir.filePath(QStringLiteral("cache/thumbnails")));
    for (const Case& c : cases) {
        const QString path = pictures + QLatin1Char('/') + QLatin1String(c.name);
        QImage png;
        ASSERT_TRUE(png.loadFromData(cache.Lookup(path, ThumbnailFlavor::Normal), "PNG")) << c.name;
        // Every cached PNG must show the same upright quarters, whichever way its cell was made.
        EXPECT_EQ(kx::test::QuarterColours(png), uprightColours(stored, c.orientation)) << c.name;
        // Turned a quarter: standing, not lying.
        EXPECT_EQ(png.height() > png.width(), c.orientation >= 5) << c.name;
    }
}
