#pragma once
// One entry of the print export list turned into one output picture: load, orientation, turn,
// crop, resize to the print size, stamps, paper with margins or two pictures on one paper, and
// saving with the patched EXIF block.
#include "export/ExportFileSet.h"
#include "export/ExportSource.h"
#include "export/ExportUnits.h"
#include "imaging/Bitmap.h"
#include "imaging/CodecTypes.h"
#include "imaging/Resample.h"

#include <QSize>

namespace kx::exif {
class CExifInfo;
}

namespace kx::exporter {

class CExportPicSizeDefine;
class CExportPicAndVideoBase;
struct TPictureFacts;

// Status texts of the rendering and saving steps.
inline const QString kStatusLoadFailed = QStringLiteral("载入图片失败");
inline const QString kStatusNoMemory = QStringLiteral("内存不够，请减小DPI的设置");
// A video frame has no DPI: its own size is what takes the memory.
inline const QString kStatusFrameNoMemory = QStringLiteral("内存不够，请减小视频帧的尺寸");
// The picture was read, but the print size or frame leaves no room to lay it out.
inline const QString kStatusLayoutFailed = QStringLiteral("处理失败");
inline const QString kStatusStampFailed = QStringLiteral("叠加文字失败");
inline const QString kStatusSaveFailed = QStringLiteral("保存文件失败");

// The filter a resampling setting gives for a resize of w x h to tw x th.
imaging::ResampleFilter ChooseExportFilter(int setting, int w, int h, int tw, int th);

// The area of the picture brought to exactly target: loaded as LoadCroppedPicture does (a JPEG at
// the largest DCT reduction that still covers target), then resampled with the filter the setting
// chooses. On a failure `problem` says why, or `outOfMemory` is set.
TLoadedPicture LoadPictureAtSize(const QString& path, const TPictureFacts& facts, bool autoRotate, int rotation,
                                 const QRect& area, QSize target, int resampleSetting);

// Draws the memo and date blocks of an entry on a picture whose target was target (the picture
// may be a reduced copy). Returns false when a background blend failed.
bool StampPicture(imaging::Bitmap& picture, const TExportFileSet& entry, QSize target,
                  const CExportPicAndVideoBase& stamping, const TStampUnits& units);

// An EXIF APP1 payload with Orientation and the resolution set (through the EXIF engine's
// patch); unchanged markers for everything else. `resolution` -1 leaves the resolution alone.
imaging::JpegMarkers PatchedExifMarkers(const imaging::JpegMarkers& markers, exif::CExifInfo& engine,
                                        int orientation, int resolution);

class CExportPicRender {
public:
    // How the last placed picture was turned on its paper; decides the saved Orientation.
    enum class PaperTurn { None, Single, TwoInOne };

    // sizes must have its pixels computed for defaults.ExportDPI.
    CExportPicRender(const CExportPicSizeDefine& sizes, const CExportPicAndVideoBase& stamping,
                     exif::CExifInfo& engine, const TExportPicDefaultSet& defaults,
                     const TExportProcessOptions& process);

    // The defaults of a picture when it is first shown or processed (not Initialized).
    void ApplyDefaults(TExportFileSet& entry, const TPictureFacts& facts) const;
    void ApplyDefaults(TExportFileSet& entry) const;

    // The target of step "target size": (tw, th) before the fit, for a picture of w x h; empty for
    // the original size.
    QSize PrintArea(const TExportFileSet& entry, int w, int h) const;
    // The final target for a cropped picture of w x h.
    QSize TargetSize(const TExportFileSet& entry, int w, int h) const;
    // Whether the entry prints alone on its paper (a picture kept at its own size always does).
    bool IsSinglePrint(const TExportFileSet& entry) const
    {
        return !m_defaults.TwoInOne || entry.SinglePrint || !HasPrintSize(entry);
    }
    bool HasPrintSize(const TExportFileSet& entry) const;

    // Renders the entry; a second entry of a pair (firstOfPair false) goes into the left half of
    // the paper the first one started. False with the entry's Status set on failure.
    bool RenderPicture(TExportFileSet& entry, bool firstOfPair);
    // Writes the paper (or the picture) to path; sets the Status of the entry and its partner.
    bool SavePicture(TExportFileSet& entry, TExportFileSet* partner, const QString& path);

    // What RenderPicture made (tests and previews).
    const imaging::Bitmap& Picture() const { return m_picture; }
    const imaging::Bitmap& Paper() const { return m_paper; }
    PaperTurn LastTurn() const { return m_lastTurn; }
    // The Orientation value the saved EXIF block gets.
    int SavedOrientation() const;

private:
    const CExportPicSizeDefine& m_sizes;
    const CExportPicAndVideoBase& m_stamping;
    exif::CExifInfo& m_engine;
    TExportPicDefaultSet m_defaults;
    TExportProcessOptions m_process;

    imaging::Bitmap m_picture;
    imaging::Bitmap m_paper;
    imaging::JpegMarkers m_markers;
    PaperTurn m_lastTurn = PaperTurn::None;
};

} // namespace kx::exporter
