#pragma once
// Turning pictures upright by their Orientation value into new files ("Rotate_" + name), with a
// rebuilt EXIF thumbnail and Orientation 1 in the new file. The source is never changed.
#include "common/batch/OverwritePolicy.h"
#include "exiftools/ExifBatch.h"
#include "exiftools/ImagingThumbnailEncoder.h"

namespace kx::exif {
class CExifInfo;
}

namespace kx::exiftools {

class CAutoRotateImage {
public:
    struct Options {
        QString extension = QStringLiteral(".JPG");  // ".BMP", ".JPG", ".TIF" in either case
        int jpegQuality = 95;
        bool prefix = true;    // "Rotate_" before the name
        QString newFolder;     // with trailing '/'; empty = each picture's own folder
    };

    CAutoRotateImage(exif::CExifInfo& engine, Options options) : m_engine(engine), m_options(std::move(options)) {}

    // The new-folder check of the tools' start dialogs: trims, adds '/', creates the folder (or
    // its `subfolder`, when given) when missing; the message on failure (the folder is returned
    // through `folder`, without the subfolder).
    static QString PrepareFolder(QString& folder, const QString& subfolder = {});
    // The extensions offered, in the drop-down's order.
    static QStringList Extensions();

    BatchReport Run(const QStringList& files, common::IBatchHost& host);
    // `stop` is set when the run was aborted during the overwrite question.
    QString ProcessFile(const QString& file, common::IBatchHost& host, bool& stop);
    // The name the next run would write for a file (before the overwrite rule).
    QString TargetName(const QString& file) const;

private:
    exif::CExifInfo& m_engine;
    Options m_options;
    common::TOverwritePolicy m_policy;
    ImagingThumbnailEncoder m_thumbnails;
};

} // namespace kx::exiftools
