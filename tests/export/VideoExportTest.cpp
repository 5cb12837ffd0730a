// The video export: frame-size files, cropped to the frame's aspect or fitted and framed.
#include "ExportFixtures.h"
#include "common/batch/UnattendedBatchHost.h"
#include "exif/ExifInfo.h"
#include "export/ExportPicAndVideoBase.h"
#include "export/ExportSource.h"
#include "export/VideoExport.h"
#include "imaging/ImageCodecs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kx::exporter;
using kx::test::NearColour;
using kx::test::PictureRecipe;

namespace {

const QColor kRed(200, 40, 40);

// Each test gets its own temporary folder, in-memory store and video exporter writing into that
// folder.
class VideoExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The trailing slash lets output names be appended to the folder path directly.
        process.NewFolder = dir.path() + "/";
        defaults.FillColor = Rgb(0, 0, 255);
    }
    TExportFileSet entry(const QString& name, const PictureRecipe& recipe)
    {
        TExportFileSet e;
        e.Path = kx::test::WritePicture(dir.filePath(name), recipe);
        // The defaults are applied from facts read from the written file, so KeepAspect and the
        // like depend on the picture's shape.
        video().ApplyDefaults(e, ReadPictureFacts(e.Path, engine));
        // Date stamping is turned off so frames hold only the picture and the fill.
        e.AddDate = false;
        return e;
    }
    // Builds a new exporter on each call, so a change to defaults such as NoAspectSP applies to
    // the next entry.
    CExportVideo& video()
    {
        exporter = std::make_unique<CExportVideo>(stamping, engine, defaults, process);
        return *exporter;
    }

    QTemporaryDir dir;
    std::unique_ptr<kx::settings::TVxRegistryControl> store = kx::test::MemoryStore();
    // Members start in declaration order, so store must come before stamping, which binds to
    // *store.
    CExportPicAndVideoBase stamping{*store, ExportMode::Video};
    kx::exif::CExifInfo engine;
    TExportVideoDefaultSet defaults;
    TExportProcessOptions process;
    std::unique_ptr<CExportVideo> exporter;
};

TEST_F(VideoExport, KeepAspectCropsToTheFrameExactly)
{
    TExportFileSet e = entry("a.jpg", {3000, 2000, kRed});
    EXPECT_TRUE(e.KeepAspect);
    ASSERT_TRUE(exporter->RenderPicture(e));
    // 720:576 is 1.25, so 2000 high needs 2500 wide, centred at (3000 - 2500) / 2 = 250.
    EXPECT_EQ(e.Selection(), QRect(250, 0, 2500, 2000));  // ratio 720:576
    EXPECT_EQ(exporter->Frame().size(), QSize(720, 576));
    EXPECT_TRUE(NearColour(exporter->Frame(), 0, 0, kRed));
}

TEST_F(VideoExport, FittedPicturesAreFramedWithTheFillColour)
{
    struct Case {
        int w, h;
        bool keepAspect;
        QSize target;
        QPoint inside, band;  // a pixel of the picture and one of the fill
    };
    // 3000x2000 fits 720 wide and 480 high, leaving (576 - 480) / 2 = 48 rows above; 2000x3000
    // fits 576 high and 384 wide, leaving (720 - 384) / 2 = 168 columns on the left.
    const Case cases[] = {
        {3000, 2000, false, QSize(720, 480), QPoint(360, 48), QPoint(360, 47)},   // 48-pixel bands
        {2000, 3000, false, QSize(384, 576), QPoint(168, 288), QPoint(167, 288)}, // framed left and right
    };
    for (const Case& c : cases) {
        TExportFileSet e = entry("f.jpg", {c.w, c.h, kRed});
        e.KeepAspect = c.keepAspect;
        EXPECT_EQ(exporter->TargetSize(e, c.w, c.h), c.target);
        ASSERT_TRUE(exporter->RenderPicture(e));
        const auto& frame = exporter->Frame();
        ASSERT_EQ(frame.size(), QSize(720, 576));
        EXPECT_TRUE(NearColour(frame, c.inside.x(), c.inside.y(), kRed));
        EXPECT_EQ(frame.pixelColor(c.band), QColor(0, 0, 255));
    }
    // Portrait pictures do not keep the aspect by default unless asked to.
    TExportFileSet portrait = entry("p.jpg", {2000, 3000, kRed});
    EXPECT_FALSE(portrait.KeepAspect);
    // With NoAspectSP off, portrait pictures keep their aspect like landscape ones.
    defaults.NoAspectSP = false;
    EXPECT_TRUE(entry("p2.jpg", {2000, 3000, kRed}).KeepAspect);
    // Stretching fills the whole frame.
    TExportFileSet stretched = entry("s.jpg", {2000, 3000, kRed});
    stretched.KeepAspect = false;
    // Filling the area with no kept aspect stretches the picture to the whole 720x576 frame.
    stretched.MustFillArea = true;
    EXPECT_EQ(exporter->TargetSize(stretched, 2000, 3000), QSize(720, 576));
}

TEST_F(VideoExport, RunWritesAviNamedFramesAndStraightensTheOrientation)
{
    // The fourth recipe value 6 is an Exif orientation, for a picture that must be turned a
    // quarter turn.
    std::vector<TExportFileSet> list{entry("IMG_0001.jpg", {600, 450, kRed, 6})};
    kx::common::TUnattendedBatchHost host;
    const auto report = video().Run(list, host);
    ASSERT_FALSE(report.AnyFailed()) << list[0].Status.toStdString();
    // The output is named with an AVI_ prefix and an upper-case extension.
    const QString path = dir.filePath("AVI_IMG_0001.JPG");
    const auto decoded = kx::imaging::decodeFile(path);
    ASSERT_TRUE(decoded.clean());
    EXPECT_EQ(decoded.bitmap.size(), QSize(720, 576));
    EXPECT_EQ(decoded.xDpi, 0) << "a frame for a screen states no print resolution";
    EXPECT_EQ(decoded.yDpi, 0);
    kx::exif::CExifInfo reader;
    // The frame was turned upright; it must not ask viewers to turn it again.
    EXPECT_EQ(reader.GetOrientation(QFile::encodeName(path).toStdString()), 1);
}

} // namespace
