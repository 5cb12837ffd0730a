// Every camera picture of the shared corpus prints as 4R: lying across, 1800 x 1200, and marked
// with Orientation 6 exactly when it stood upright.
#include "ExportFixtures.h"
#include "support/TestSupport.h"
#include "common/batch/UnattendedBatchHost.h"
#include "exif/ExifInfo.h"
#include "export/ExportPicAndVideoBase.h"
#include "export/ExportPicRender.h"
#include "export/ExportPicSizeDefine.h"
#include "export/ExportSource.h"
#include "export/PrintExport.h"
#include "imaging/ImageProbe.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kx::exporter;

namespace {

TEST(CorpusPrint, EveryCameraPictureBecomesA4RPrint)
{
    KX_REQUIRE_CORPUS();
    QTemporaryDir dir;
    auto store = kx::test::MemoryStore();
    CExportPicSizeDefine sizes(*store);
    // Pixel sizes must be worked out at 300 dpi before the render reads them; at that resolution
    // 4R comes to 1800 x 1200.
    sizes.ComputePixels(300);
    CExportPicAndVideoBase stamping(*store, ExportMode::Print);
    // The default print date format must parse with code 0, or the stamping set-up used by every
    // print is not valid.
    ASSERT_EQ(stamping.ParseDateFormat(CExportPicAndVideoBase::kDefaultPrintDateFormat), 0);
    kx::exif::CExifInfo engine;
    TExportPicDefaultSet defaults;
    TExportProcessOptions process;
    // Output goes into the temporary directory, which is removed when the test ends.
    process.NewFolder = dir.path() + "/";
    CExportPicRender render(sizes, stamping, engine, defaults, process);
    CPrintExport run(render, sizes, defaults, process);
    std::vector<TExportFileSet> list;
    for (const std::string& f : kx::test::corpusJpegs()) {
        list.emplace_back().Path = QString::fromStdString(f);
    }
    // YesToAll answers every overwrite question, so the run never waits for a user.
    kx::common::TUnattendedBatchHost host(kx::common::OverwriteAnswer::YesToAll);
    // Run fills each entry's Status and Reason in place, and the loop below reads them back.
    run.Run(list, host);
    for (const TExportFileSet& e : list) {
        const QString name = QFileInfo(e.Path).fileName();
        SCOPED_TRACE(name.toStdString());
        // These damaged or EXIF-less files only have to end with some status, which shows the
        // batch kept going past them.
        if (name.startsWith("broken_") || name.startsWith("noexif_no_app")) {
            // Damaged files fail or print; either way the run went on.
            EXPECT_FALSE(e.Status.isEmpty());
            continue;
        }
        // "v" is the success status; on failure the Reason is printed.
        ASSERT_EQ(e.Status, "v") << e.Reason.toStdString();
        const QString out = run.OutputPath(e);
        const kx::imaging::ImageInfo info = kx::imaging::probeFile(out);
        EXPECT_EQ(QSize(info.width, info.height), QSize(1800, 1200));
        const TPictureFacts facts = ReadPictureFacts(e.Path, engine);
        // With correction on, a source stored 4000 x 3000 with Orientation 6 stands as 3000 x
        // 4000, which is taller than wide, so its print must carry 6; a wide picture expects 1.
        // The check only runs when the source has the tag.
        const QSize upright = CorrectedSize(facts, true, 0);
        if (facts.orientation > 0) {
            kx::exif::CExifInfo reader;
            EXPECT_EQ(reader.GetOrientation(QFile::encodeName(out).toStdString()),
                      upright.height() > upright.width() ? 6 : 1);
        }
    }
}

} // namespace
