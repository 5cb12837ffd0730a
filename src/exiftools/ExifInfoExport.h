#pragma once
// Export of EXIF blocks into info side files (".DEI"), one per picture.
#include "common/batch/OverwritePolicy.h"
#include "exiftools/ExifBatch.h"
#include "exiftools/ExifErrorList.h"

namespace kx::exif {
class CExifInfo;
}

namespace kx::exiftools {

class CExifInfoExport {
public:
    struct Options {
        bool folderMode = false;  // files come from a folder: non-JPEG files are passed over silently
        QString infoFolder;       // where the info files go (with trailing '/'); empty = each picture's
                                  // folder + "Exif Info/"
    };

    CExifInfoExport(exif::CExifInfo& engine, Options options) : m_engine(engine), m_options(std::move(options)) {}

    // Set-up checks of the window, worded as its messages; empty when the run may start.
    static QString CheckFolder(const QString& folder);     // folder mode
    static QString CheckList(const QStringList& files);    // list mode
    // The files (not folders) of a folder in the file system's order.
    static QStringList FolderFiles(const QString& folder);
    // Creates the target folder when missing; the window's message on failure, else empty.
    static QString PrepareTargetFolder(const QString& folder);
    // The default info folder of a picture: its folder + "Exif Info/".
    static QString DefaultInfoFolder(const QString& pictureFile);

    BatchReport Run(const QStringList& files, common::IBatchHost& host);
    const TExifErrorList& Errors() const { return m_errors; }

private:
    QString ExportOne(const QString& file, common::IBatchHost& host);

    exif::CExifInfo& m_engine;
    Options m_options;
    TExifErrorList m_errors;
    common::TOverwritePolicy m_policy;
};

QString SaveInfoFileResultText(int code);

} // namespace kx::exiftools
