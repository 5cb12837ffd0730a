/*
 * Runs the print export over a list. Each entry is rendered and, unless it prints alone, paired
 * with the first later entry that is still free, not a single print and of the same area
 * orientation; the pair is then saved under a name built from copies, print size and base name. A
 * non-empty Status also marks an entry as handled, so entries already used or failed are skipped
 * by the main loop.
 */
#include "export/PrintExport.h"

#include "common/base/AtomicReplace.h"
#include "common/batch/BatchHost.h"
#include "common/batch/OverwritePolicy.h"
#include "exif/ExifInfo.h"
#include "export/ExportOutputName.h"
#include "export/ExportPicRender.h"
#include "export/ExportPicSizeDefine.h"
#include "export/ExportSource.h"
#include "imaging/Transforms.h"

#include <QFileInfo>

namespace kx::exporter {

CPrintExport::CPrintExport(CExportPicRender& render, const CExportPicSizeDefine& sizes,
                           const TExportPicDefaultSet& defaults, const TExportProcessOptions& process)
    : m_render(render), m_sizes(sizes), m_defaults(defaults), m_process(process)
{
}

// Copies are written as two zero-padded digits in brackets, so 3 copies give "(03)", followed by
// the size's name and an underscore.
QString CPrintExport::OutputName(const TExportFileSet& entry) const
{
    QString name;
    if (entry.Copies > 1 && m_render.IsSinglePrint(entry))
        name = QStringLiteral("(%1)").arg(entry.Copies, 2, 10, QLatin1Char('0'));
    if (m_render.HasPrintSize(entry))
        name += m_sizes.AtPosition(entry.SizeIndex)->Name + QLatin1Char('_');
    return name + BaseNameOf(entry.Path) + m_process.Extension;
}

QString CPrintExport::OutputPath(const TExportFileSet& entry) const
{
    return OutputFolder(m_process.NewFolder, entry.Path) + OutputName(entry);
}

// A selection decides by its own sides, where a square counts as landscape. Otherwise the raw
// sides are compared, swapped when auto-rotation applies an orientation that swaps them, and a
// square counts as portrait.
bool CPrintExport::PortraitArea(const TExportFileSet& entry) const
{
    if (entry.HasSelection)
        return entry.SelRight - entry.SelLeft < entry.SelBottom - entry.SelTop;
    exif::CExifInfo engine;
    const TPictureFacts facts = ReadPictureFacts(entry.Path, engine);
    if (m_defaults.AutoRotate && imaging::orientationSwapsSides(facts.orientation))
        return facts.rawWidth >= facts.rawHeight;
    return facts.rawHeight >= facts.rawWidth;
}

exiftools::BatchReport CPrintExport::Run(std::vector<TExportFileSet>& entries, common::IBatchHost& host)
{
    const base::InterruptibleWork interruptible;
    exiftools::BatchReport report;
    const int count = int(entries.size());
    TRunDestinations destinations(m_process.OverwriteAll);
    for (TExportFileSet& e : entries) {
        e.Status.clear();
        e.Reason.clear();
    }
    host.BeginRun(QStringLiteral("数码冲印导出"), count);
    // With TwoInOne, every entry gets its defaults and orientation before the loop, because
    // pairing looks at entries further down the list.
    if (m_defaults.TwoInOne) {
        for (TExportFileSet& e : entries) {
            if (!e.Initialized)
                m_render.ApplyDefaults(e);
            e.IsPortraitArea = PortraitArea(e);
        }
    }
    int reached = 0;
    for (int i = 0; i < count; ++i) {
        if (host.IsCancelled() || base::InterruptRequested()) {
            report.cancelled = true;
            break;
        }
        reached = i + 1;
        TExportFileSet& entry = entries[size_t(i)];
        // Skips entries already handled, such as partners whose load failed.
        if (!entry.Status.isEmpty())
            continue;
        host.ReportFile(i + 1, QFileInfo(entry.Path).fileName());
        if (!m_render.RenderPicture(entry, true))
            continue;
        TExportFileSet* partner = nullptr;
        if (!m_render.IsSinglePrint(entry)) {
            // The search stops at the first candidate that renders. A candidate that fails gets a
            // status, so it is neither tried again nor processed on its own.
            for (int j = i + 1; j < count && !partner; ++j) {
                TExportFileSet& candidate = entries[size_t(j)];
                if (!candidate.Status.isEmpty() || candidate.SinglePrint || candidate.IsPortraitArea != entry.IsPortraitArea)
                    continue;
                if (m_render.RenderPicture(candidate, false))
                    partner = &candidate;
                else
                    candidate.Status = kStatusPartnerLoadFailed;
            }
            // An entry with no partner is marked and not saved.
            if (!partner) {
                entry.Status = kStatusNoPartner;
                continue;
            }
        }
        const QString path = destinations.Settle(OutputPath(entry), host);
        m_render.SavePicture(entry, partner, path);
    }
    host.EndRun();
    // After a cancel, only the entries reached count as processed.
    report.processed = report.cancelled ? reached : count;
    for (const TExportFileSet& e : entries) {
        report.results.push_back(e.Status);
        report.reasons.push_back(e.Reason);
    }
    return report;
}

} // namespace kx::exporter
