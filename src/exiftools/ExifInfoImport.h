#pragma once
// Import of EXIF blocks from info side files back into the pictures.
#include "exiftools/ExifBatch.h"
#include "exiftools/ExifErrorList.h"

#include <cstdint>
#include <vector>

namespace kx::exif {
class CExifInfo;
}

namespace kx::exiftools {

class CExifInfoImport {
public:
    enum class Source { DefaultFolder = 0, OtherFolder = 1, SingleFile = 2 };
    struct Options {
        bool folderMode = false;       // files come from a folder: non-JPEG files are passed over silently
        Source source = Source::DefaultFolder;
        QString otherFolder;           // Source::OtherFolder: the info files' folder, as entered
        QString singleFile;            // Source::SingleFile: one info file for every picture
        bool onlyWithoutExif = true;   // pass over pictures that already have an EXIF segment
        QString sourceFolder;          // the pictures' folder; checked for "Exif Info" with the default source
    };

    CExifInfoImport(exif::CExifInfo& engine, Options options) : m_engine(engine), m_options(std::move(options)) {}

    static QString CheckList(const QStringList& files);  // list mode: "无选定文件，不能为选定文件导入!"

    // Checks the source settings and, for the single-file source, loads it; the window's message
    // on failure, empty when the run may start.
    QString Prepare();

    BatchReport Run(const QStringList& files, common::IBatchHost& host);
    const TExifErrorList& Errors() const { return m_errors; }

private:
    QString ImportOne(const QString& file);

    exif::CExifInfo& m_engine;
    Options m_options;
    TExifErrorList m_errors;
    std::vector<std::uint8_t> m_single;  // the single info file's segment
    bool m_prepared = false;
};

} // namespace kx::exiftools
