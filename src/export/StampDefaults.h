#pragma once
// The stamped texts a picture starts with, the same in the print and the video export: the shot
// date (or the fixed text for pictures without one), the memo (the common text or the picture's
// own comment), and the text effects of the picture's orientation.
#include "export/ExportFileSet.h"
#include "export/ExportPicAndVideoBase.h"
#include "export/ExportSource.h"

namespace kx::exporter {

// Defaults: TExportPicDefaultSet or TExportVideoDefaultSet. Returns whether the picture, turned
// upright, is a landscape one.
template <class Defaults>
bool ApplyStampDefaults(TExportFileSet& entry, const TPictureFacts& facts, const Defaults& defaults,
                        const CExportPicAndVideoBase& stamping)
{
    entry.ShotDate = facts.shotDate.left(20);
    entry.ExifComment = facts.comment;
    if (defaults.MTextType == kMemoCommonText) {
        entry.AddMemo = true;
        entry.MemoText = defaults.MemoText;
    } else {
        entry.AddMemo = defaults.MTextType == kMemoOwnComment;
        entry.MemoText = entry.ExifComment;
    }
    if (entry.ShotDate.isEmpty() && !defaults.NoDateText.isEmpty())
        entry.ShotDate = defaults.NoDateText;
    entry.AddDate = defaults.AddDate;
    const QSize full = CorrectedSize(facts, defaults.AutoRotate, kRotateNone);
    const bool landscape = full.width() >= full.height();
    entry.MemoEffect = stamping.Slots[landscape ? kSlotHM : kSlotSM];
    entry.DateEffect = stamping.Slots[landscape ? kSlotHD : kSlotSD];
    return landscape;
}

} // namespace kx::exporter
