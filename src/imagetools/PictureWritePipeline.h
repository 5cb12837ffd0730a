#pragma once
// The run of a picture tool over a list on every core: a worker per core makes each new file in
// memory (decode, process, encode), the calling thread takes the finished files in list order
// (progress, cancel, the existing-file question, the name), and writer threads write them through
// the atomic file replacement, so one file's flush overlaps the work on the next ones. Every file
// is flushed before it replaces its target; each folder written into is flushed once at the end.
// Seen from the host, the run is the sequential one: the same calls in the same order, a question
// only for a file that could be read, and a file that an earlier one of the run may write is read
// only after that write.
#include "common/batch/BatchHost.h"
#include "exiftools/ExifBatch.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kx::imagetools {

// One file as a worker left it.
struct TPreparedPicture {
    QString result;      // not empty: the file ends here with this result, nothing is written
    QString reason;      // beside a failure, the decoder's or the system's words
    QString wanted;      // the destination before the existing-file rule
    QByteArray bytes;    // the complete new file
};

// What a tool gives the run: how one file is made and where it goes.
class IPictureRunSteps {
public:
    virtual ~IPictureRunSteps() = default;
    // On a worker: makes file `index` ready. `threads` is what the worker's own pixel loops may use.
    virtual TPreparedPicture Prepare(int index, int threads) = 0;
    // On the calling thread, in list order: the path to write for a wanted destination (asking the
    // host when it exists); empty when no name is left.
    virtual QString Resolve(const QString& wanted) = 0;
    // The beginning every destination of file `index` has (folder and name start): a later source
    // that could be such a destination (it also ends with DestinationExtension) waits for the write.
    virtual QString DestinationStart(int index) const = 0;
    virtual QString DestinationExtension() const = 0;
};

// Workers: 0 = one per core (the imaging layer's pixel-loop threads).
exiftools::BatchReport RunPictureWrites(const QStringList& files, common::IBatchHost& host, const QString& caption,
                                        IPictureRunSteps& steps, int workers = 0);

} // namespace kx::imagetools
