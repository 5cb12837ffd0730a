#pragma once
// The ID-photo export's run: each sheet composed from its entries' photos (cropped, resized with
// Lanczos3, turned where the layout says) and saved with the EXIF block of its last picture.
#include "export/IdPhotoLayout.h"
#include "exiftools/ExifBatch.h"
#include "imaging/Bitmap.h"
#include "imaging/CodecTypes.h"

#include <QDateTime>
#include <QRect>
#include <QString>
#include <map>
#include <vector>

namespace kx::exif {
class CExifInfo;
}
namespace kx::common {
class IBatchHost;
}

namespace kx::exporter {

inline const QString kStatusIdProcessFailed = QStringLiteral("处理失败");

struct TRegExportFileSet {
    QString Path;
    QString Status;
    QString Reason;
    bool Initialized = false;
    bool HasSelection = false;
    int Rotation = 0;
    int ComboSize = kIdPaper4R;
    int RegSize = kIdSize2Inch;
    int SelLeft = 0, SelTop = 0, SelRight = 0, SelBottom = 0;  // right and bottom exclusive
    bool KeepAspect = true;
};

// Where an entry's photo goes: the sheet it is laid out on, its ID size there (a picture switched
// to 1寸 in a mixed run on 2寸 sheets keeps 1寸), and its margins and picture size in the regular
// positions. The window's crop ratio and area check and the run's composing all take it from here.
struct TIdEntryFrame {
    int paper = kIdPaper4R;
    int sheetSize = kIdSize2Inch;
    int photoSize = kIdSize2Inch;
    TIdSheetLayout layout;
    TIdMargins margins;
    QSize target;  // before any turn
};
TIdEntryFrame IdEntryFrame(const TRegExportDefaultSet& defaults, const TRegExportFileSet& entry);

struct TRegExportProcess {
    QString Extension = QStringLiteral(".JPG");
    int JpegQuality = 95;
    QString NewFolder;  // empty: the folder of the sheet's first entry
    bool OverwriteAll = false;  // the new folder was emptied before the run: overwrite without asking
};

class CIdPhotoExport {
public:
    CIdPhotoExport(exif::CExifInfo& engine, const TRegExportDefaultSet& defaults, const TRegExportProcess& process);

    // Sheet k's output name: "4R2_IMG_0001.JPG" for one person, "42_20051231235959_001.JPG" mixed.
    QString SheetName(const std::vector<TRegExportFileSet>& entries, int sheet, const QDateTime& start) const;
    // Composes sheet k; false with the failing entry's status set.
    bool ComposeSheet(std::vector<TRegExportFileSet>& entries, int sheet);
    const imaging::Bitmap& Sheet() const { return m_sheet; }

    // Runs over all sheets; `start` names the mixed mode's files.
    exiftools::BatchReport Run(std::vector<TRegExportFileSet>& entries, common::IBatchHost& host,
                               const QDateTime& start = QDateTime::currentDateTime());

private:
    struct Photo {
        imaging::Bitmap upright, turned;
    };
    // The entry's photo at a target size (cached for the sheet); null with the status set on failure.
    const Photo* photoFor(TRegExportFileSet& entry, int index, QSize target, bool turned, bool small);
    // The paper and ID size a sheet uses.
    void sheetSizes(const std::vector<TRegExportFileSet>& entries, int sheet, int& paper, int& size) const;

    exif::CExifInfo& m_engine;
    TRegExportDefaultSet m_defaults;
    TRegExportProcess m_process;
    imaging::Bitmap m_sheet;
    imaging::JpegMarkers m_markers;
    std::map<std::pair<int, std::pair<int, int>>, Photo> m_photos;
};

} // namespace kx::exporter
