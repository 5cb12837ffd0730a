#pragma once
// The record of rename runs, so that the last one can be put back. Every run (window or command
// line) appends its renames; "undo last" restores the old names of the last run that is still
// in the journal and then drops it. Kept in $XDG_DATA_HOME/kaleidopix/ and always rewritten
// atomically, so a crash leaves either the old or the new journal.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace kx::filetools {

class TRenameJournal {
public:
    // What a renamed file was right after its rename: an undo leaves a file alone that has been
    // replaced or changed since.
    struct Entry {
        QString oldPath;
        QString newPath;
        std::int64_t size = -1;
        std::int64_t modifiedNs = -1;
        std::uint64_t inode = 0;
    };

    struct UndoResult {
        bool hadRun = false;          // the journal held a run to undo
        bool journalError = false;    // the journal could not be read or rewritten
        QStringList restored;         // "new -> old" for every name put back
        QStringList skipped;          // "path: reason" for every file left as it is
    };

    // The journal in `folder`; an empty folder means $XDG_DATA_HOME/kaleidopix (default
    // ~/.local/share/kaleidopix).
    explicit TRenameJournal(const QString& folder = QString());

    QString FilePath() const { return m_file; }

    static Entry MakeEntry(const QString& oldPath, const QString& newPath);

    // Appends one run; false when the journal could not be written (reason in LastError).
    bool AppendRun(const std::vector<Entry>& entries);
    // The runs in the journal, oldest first.
    std::vector<std::vector<Entry>> Runs() const;
    // Puts back the names of the last run, last rename first, so chains of names unwind. An info
    // file ("Exif Info/<picture>.DEI") goes back only when its picture of the same run did.
    UndoResult UndoLast();

    // The journal's bytes: what the file holds. ParseRuns is false (with the reason) for bytes
    // that are no journal; entries it returns may still be unsound (the file is the user's).
    static bool ParseRuns(const QByteArray& bytes, std::vector<std::vector<Entry>>& runs, QString* error = nullptr);
    static QByteArray Serialize(const std::vector<std::vector<Entry>>& runs);
    // An entry this program could have written: absolute paths of two different names in one
    // folder. Undo leaves any other entry alone.
    static bool IsSound(const Entry& entry);

    const QString& LastError() const { return m_error; }

    // The journal keeps at most this many runs and, beyond the newest run, this many renames;
    // older runs are dropped, so that appending stays cheap.
    static constexpr int kMaxRuns = 50;
    static constexpr int kMaxEntries = 100000;
    // A journal file larger than this is no journal of ours (the runs above take far less).
    static constexpr qint64 kMaxJournalBytes = 64 * 1024 * 1024;

private:
    bool write(const std::vector<std::vector<Entry>>& runs);
    bool read(std::vector<std::vector<Entry>>& runs) const;

    QString m_file;
    mutable QString m_error;
};

} // namespace kx::filetools
