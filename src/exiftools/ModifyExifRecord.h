#pragma once
// Setting, clearing or keeping the shooting date, comment and copyright of the own record at
// the end of the EXIF segment; the camera's tags are never changed.
#include "exiftools/DateShift.h"
#include "exiftools/ExifBatch.h"

namespace kx::exif {
class CExifInfo;
}

namespace kx::exiftools {

class CModifyExifRecord {
public:
    enum class Mode { Clear = 0, Keep = 1, Change = 2 };
    struct Options {
        Mode dateMode = Mode::Keep;
        DateFields date{2002, 6, 25, 8, 0, 0};
        Mode memoMode = Mode::Keep;
        QString memo;       // lines joined by CR LF
        Mode copyrightMode = Mode::Keep;
        QString copyright;
    };

    CModifyExifRecord(exif::CExifInfo& engine, Options options);

    BatchReport Run(const QStringList& files, common::IBatchHost& host);
    QString ProcessFile(const QString& file);

    // The text as the record keeps it: cut after the last whole character whose bytes in the
    // picture code page still fit in what a reader keeps.
    static QString CutToRecord(const QString& text);

private:
    exif::CExifInfo& m_engine;
    Options m_options;
    std::string m_date, m_memo, m_copyright;  // the new texts in the picture code page
};

} // namespace kx::exiftools
