#pragma once
// The video export: every picture becomes one frame-size file, cropped to the frame's aspect or
// fitted and framed with a fill colour, stamped in pixel units.
#include "export/ExportFileSet.h"
#include "exiftools/ExifBatch.h"
#include "imaging/Bitmap.h"
#include "imaging/CodecTypes.h"

#include <QSize>
#include <vector>

namespace kx::exif {
class CExifInfo;
}
namespace kx::common {
class IBatchHost;
}

namespace kx::exporter {

class CExportPicAndVideoBase;
struct TPictureFacts;

struct TVideoType {
    const char* item;
    int width, height;
};
// The frame sizes of the video type list; the last item ("自定义") takes the custom size.
inline constexpr TVideoType kVideoTypes[] = {
    {"352x288(PAL VCD)", 352, 288}, {"720x576(PAL DVD)", 720, 576}, {"352x240(NTSC VCD)", 352, 240},
    {"720x480(NTSC DVD)", 720, 480}, {"640x480", 640, 480},        {"800x600", 800, 600},
    {"1024x768", 1024, 768},         {"1280x960", 1280, 960},      {"1280 x 1024", 1280, 1024},
    {"自定义", 704, 576},
};
inline constexpr int kCustomVideoType = 9;

struct TExportVideoDefaultSet {
    int VideoWidth = 720, VideoHeight = 576;
    TColorRef FillColor = 16711680;  // blue
    bool NoAspectSP = true;
    bool AutoRotate = true;
    int MTextType = kMemoNone;
    QString MemoText;
    bool AddDate = true;
    bool AddDateNP = false;
    QString NoDateText;
};

class CExportVideo {
public:
    CExportVideo(const CExportPicAndVideoBase& stamping, exif::CExifInfo& engine, const TExportVideoDefaultSet& defaults,
                 const TExportProcessOptions& process);

    void ApplyDefaults(TExportFileSet& entry, const TPictureFacts& facts) const;
    // The resize target of a cropped picture of w x h.
    QSize TargetSize(const TExportFileSet& entry, int w, int h) const;
    bool RenderPicture(TExportFileSet& entry);
    bool SavePicture(TExportFileSet& entry, const QString& path);
    const imaging::Bitmap& Frame() const { return m_frame; }

    // "AVI_" + file name without extension + the chosen extension.
    QString OutputName(const TExportFileSet& entry) const;
    exiftools::BatchReport Run(std::vector<TExportFileSet>& entries, common::IBatchHost& host);

private:
    const CExportPicAndVideoBase& m_stamping;
    exif::CExifInfo& m_engine;
    TExportVideoDefaultSet m_defaults;
    TExportProcessOptions m_process;
    imaging::Bitmap m_frame;
    imaging::JpegMarkers m_markers;
    bool m_corrected = false;  // the picture was turned upright by its EXIF orientation
};

} // namespace kx::exporter
