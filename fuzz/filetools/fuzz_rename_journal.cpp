// The rename journal's reader over arbitrary bytes: whatever it accepts is written back and reads
// the same, and the soundness test (which decides what an undo may touch) holds for every entry.
// Nothing here renames a file: the undo acts on the real file system.
#include "filetools/RenameJournal.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using kx::filetools::TRenameJournal;

namespace {

bool sameEntry(const TRenameJournal::Entry& a, const TRenameJournal::Entry& b)
{
    return a.oldPath == b.oldPath && a.newPath == b.newPath && a.size == b.size && a.modifiedNs == b.modifiedNs
           && a.inode == b.inode;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    std::vector<std::vector<TRenameJournal::Entry>> runs;
    QString error;
    if (!TRenameJournal::ParseRuns(bytes, runs, &error)) {
        if (error.isEmpty())
            std::abort();  // a refusal always says why
        return 0;
    }
    for (const auto& run : runs) {
        for (const TRenameJournal::Entry& e : run) {
            // A sound entry never leads a file out of its folder, nor names a folder entry itself.
            if (!TRenameJournal::IsSound(e))
                continue;
            const QString name = QFileInfo(e.newPath).fileName();
            if (QDir::cleanPath(QFileInfo(e.oldPath).path()) != QDir::cleanPath(QFileInfo(e.newPath).path())
                || name.isEmpty() || name == QLatin1String("..") || !e.newPath.startsWith(QLatin1Char('/')))
                std::abort();
        }
    }
    // Texts that are no valid UTF-16 (a lone surrogate escaped in the JSON) cannot be written back
    // as they were; the round trip is checked for all others.
    for (const auto& run : runs)
        for (const TRenameJournal::Entry& e : run)
            if (!e.oldPath.isValidUtf16() || !e.newPath.isValidUtf16())
                return 0;
    std::vector<std::vector<TRenameJournal::Entry>> again;
    if (!TRenameJournal::ParseRuns(TRenameJournal::Serialize(runs), again) || again.size() != runs.size())
        std::abort();
    for (std::size_t r = 0; r < runs.size(); ++r) {
        if (again[r].size() != runs[r].size())
            std::abort();
        for (std::size_t i = 0; i < runs[r].size(); ++i)
            if (!sameEntry(again[r][i], runs[r][i]) || TRenameJournal::IsSound(again[r][i]) != TRenameJournal::IsSound(runs[r][i]))
                std::abort();
    }
    return 0;
}
