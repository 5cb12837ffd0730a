#pragma once
#include "platform/RegistryBackend.h"
#include "platform/RegistryTree.h"

#include <array>
#include <functional>

namespace kx::platform {

// Settings kept per user on disk, one file per hive in one folder. Every change is made under
// an advisory lock on a companion lock file: the current file is read again, changed and written
// to a temporary file that is flushed and renamed over the old one, so a second process never
// loses a change and a crash leaves either the old or the new file. A damaged or unreadable
// file is moved aside (never deleted) and the hive starts empty, with a warning on stderr.
// A hive file may be a symbolic link the user made (settings kept in a dotfiles folder): the
// link is followed to a regular file of the user's, or to a file not yet there in a folder of
// the user's, and that file is read and replaced while the link stays. Any other link is
// treated as an unusable file. The local-machine hive is read-only: writes to it are refused.
class FileRegistryBackend final : public RegistryBackend {
public:
    explicit FileRegistryBackend(const QString& folder);

    // The per-user folder under the XDG config location, with trailing '/'.
    static QString defaultFolder();

    QString folder() const { return folder_; }
    QString filePath(RegHive hive) const;

    bool keyExists(RegHive hive, const QString& keyPath) override;
    std::optional<RegValue> readValue(RegHive hive, const QString& keyPath, const QString& name) override;
    bool writeValue(RegHive hive, const QString& keyPath, const QString& name, const RegValue& value) override;
    bool writeValues(RegHive hive, const std::vector<ValueWrite>& values) override;
    bool deleteKey(RegHive hive, const QString& keyPath) override;
    bool deleteValue(RegHive hive, const QString& keyPath, const QString& name) override;
    QString lastWriteError() const override { return lastWriteError_; }

private:
    struct Identity {
        bool exists = false;
        quint64 device = 0, inode = 0, size = 0;
        qint64 mtimeSec = 0, mtimeNsec = 0;
        bool operator==(const Identity&) const = default;
    };
    struct Hive {
        RegistryTree tree;
        Identity identity;
        bool loaded = false;
        // Set when a damaged file could not be moved aside: the hive then refuses writes so
        // that the damaged file is not overwritten.
        bool frozen = false;
    };

    Identity identityOf(RegHive hive) const;
    // The file that holds the hive's bytes: the hive file itself, or where the user's link in
    // its place leads (see the class comment).
    QString storedFile(RegHive hive) const;
    // Brings the cached tree up to date with the file; `locked` tells whether the caller holds
    // the hive's lock (a damaged file is only moved aside under the lock).
    const RegistryTree& current(RegHive hive, bool locked);
    void load(RegHive hive, bool locked);
    bool quarantine(RegHive hive, const QString& why);
    // Replaces the hive's stored file; false with lastWriteError_ set when it cannot.
    bool save(RegHive hive, const RegistryTree& tree);
    bool fail(const QString& why);
    // Runs `change` on the freshly read tree under the lock; writes the file when it returns true.
    bool modify(RegHive hive, const std::function<bool(RegistryTree&)>& change);
    bool ensureFolder(QString& why);

    QString folder_;
    std::array<Hive, 3> hives_;
    QString lastWriteError_;
};

} // namespace kx::platform
