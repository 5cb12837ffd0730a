#pragma once
// Lossless quarter turns and mirrors of JPEG data: the DCT blocks are rearranged without
// decoding and compressing again (libjpeg-turbo's transform), the other segments are copied.
#include "imaging/Transforms.h"

#include <QByteArray>
#include <QString>

namespace kx::imaging {

enum class LosslessTurnStatus {
    Done,
    NotJpeg,         // the bytes are no JPEG the transformer reads
    PartialBlocks,   // the picture has partial edge blocks that the turn would have to drop
    Failed,
};

struct LosslessTurnResult {
    LosslessTurnStatus status = LosslessTurnStatus::Failed;
    QByteArray jpeg;   // the turned file when Done
    QString message;   // the transformer's own words on a failure
};

// Whether the turn of a width x height JPEG with the given MCU size moves a partial edge block
// into a place where the format cannot keep it (then it is either refused or trimmed).
bool losslessTurnNeedsTrim(Turn turn, int width, int height, int mcuWidth, int mcuHeight);

// Turns the JPEG in `source`. allowTrim drops the partial edge blocks that cannot be turned
// (the picture loses up to one block row/column); without it such a picture is refused.
LosslessTurnResult losslessTurnJpeg(const QByteArray& source, Turn turn, bool allowTrim);

} // namespace kx::imaging
