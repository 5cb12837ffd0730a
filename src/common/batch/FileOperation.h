#pragma once
// Copy, move, delete (to the freedesktop trash or permanently) and rename over lists of paths,
// done with our own file-system calls. An entry that fails records its error text as the last
// error and the operation goes on with the next entry.
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

namespace kx::common {

class TFileOperation {
public:
    // Same meanings as the desktop shell's flags; the ones about the shell's own windows
    // (NoErrorUI, Silent, SimpleProgress) have nothing to switch here and are only kept.
    enum Option : unsigned {
        AllowUndo = 0x01,         // delete goes to the trash
        FilesOnly = 0x02,         // wildcards match files only
        NoConfirmation = 0x04,    // replace existing destinations without asking
        NoConfirmMkDir = 0x08,    // create missing destination folders without asking
        NoErrorUI = 0x10,
        RenameOnCollision = 0x20, // an existing destination makes the entry go to a free name
        Silent = 0x40,
        SimpleProgress = 0x80,
    };
    static constexpr unsigned kDesignOptions = AllowUndo | FilesOnly | NoConfirmMkDir;
    static constexpr unsigned kDeleteOptions = AllowUndo | FilesOnly;

    using Pair = std::pair<QString, QString>;
    // Asked for an existing destination when neither NoConfirmation nor RenameOnCollision is set;
    // true replaces it. Without a callback the existing file is kept and the entry fails.
    using ConfirmReplaceFn = std::function<bool(const QString& destination)>;
    using ErrorFn = std::function<void(const QString& errorText)>;

    unsigned options = kDesignOptions;
    ConfirmReplaceFn confirmReplace;
    ErrorFn onError; // called after the last error text was stored

    // Lines are sources, or "source=destination" pairs; when any line holds '=', every line gives
    // its own destination, otherwise all go into destFolder. True when every entry succeeded.
    bool Copy(const QStringList& lines, const QString& destFolder = {});
    bool Move(const QStringList& lines, const QString& destFolder = {});
    bool CopyPairs(const std::vector<Pair>& pairs);
    bool MovePairs(const std::vector<Pair>& pairs);
    // Each line a path; a '*' or '?' in the last component is a wildcard.
    bool Delete(const QStringList& paths);
    // Each line "old=new"; a new name without a folder stays in the old one.
    bool Rename(const QStringList& lines);
    bool RenamePairs(const std::vector<Pair>& pairs);

    // The last failed entry's text; it stays until the next failure or ClearLastError.
    const QString& LastError() const { return m_lastError; }
    void ClearLastError() { m_lastError.clear(); }
    // Failures of the most recent call, one text per failed entry.
    const QStringList& Errors() const { return m_errors; }

    // Splits "source=destination" lines. In pair mode a line's split point is the first '=' whose
    // left part exists on disk (file names may hold '='), else its first '='.
    static std::vector<Pair> ParseLines(const QStringList& lines, const QString& destFolder);

private:
    bool run(const std::vector<Pair>& pairs, bool move);
    bool transferOne(const QString& source, QString destination, bool move);
    bool copyTree(const QString& source, const QString& destination);
    bool copyFileAtomic(const QString& source, const QString& destination);
    bool deleteOne(const QString& path);
    void begin();
    bool fail(const QString& text);

    QString m_lastError;
    QStringList m_errors;
};

} // namespace kx::common
