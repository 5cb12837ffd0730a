#pragma once
// The print export's run: every entry rendered in list order, two-in-one partners paired, files
// named after the size and the number of prints, per-entry statuses.
#include "export/ExportFileSet.h"
#include "exiftools/ExifBatch.h"

#include <vector>

namespace kx::common {
class IBatchHost;
}

namespace kx::exporter {

class CExportPicRender;
class CExportPicSizeDefine;

inline const QString kStatusPartnerLoadFailed = QStringLiteral("载入文件失败");
inline const QString kStatusNoPartner = QStringLiteral("找不到可以匹配的文件");

class CPrintExport {
public:
    CPrintExport(CExportPicRender& render, const CExportPicSizeDefine& sizes, const TExportPicDefaultSet& defaults,
                 const TExportProcessOptions& process);

    // "(02)3R_IMG_0001.JPG": prints prefix for several single prints, size name and "_" unless
    // the original size, the file name without extension, the chosen extension.
    QString OutputName(const TExportFileSet& entry) const;
    QString OutputPath(const TExportFileSet& entry) const;

    // Whether the entry's crop area (or picture) stands upright; decides two-in-one pairs.
    bool PortraitArea(const TExportFileSet& entry) const;

    // Runs over the entries (statuses are cleared first) and returns their results in order.
    exiftools::BatchReport Run(std::vector<TExportFileSet>& entries, common::IBatchHost& host);

private:
    CExportPicRender& m_render;
    const CExportPicSizeDefine& m_sizes;
    TExportPicDefaultSet m_defaults;
    TExportProcessOptions m_process;
};

} // namespace kx::exporter
