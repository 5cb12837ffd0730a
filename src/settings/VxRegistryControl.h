#pragma once
#include "platform/RegistryBackend.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace kx::settings {

using kx::platform::RegHive;

// The settings store every window uses: sections are sub-keys of RootPath in the selected hive,
// reads take a default and never fail, writes create their section. A value stored with another
// kind or size than a read expects gives the default and a warning, so a damaged setting never
// stops the caller half-way. The local-machine hive is read-only.
// A change that cannot be stored is skipped as before, but the first such failure of a run is
// kept and announced once through SaveFailed, so that the user learns that settings are lost.
class TVxRegistryControl : public QObject {
    Q_OBJECT
public:
    // Takes over the backend; without one, the per-user store on disk is used.
    explicit TVxRegistryControl(std::unique_ptr<kx::platform::RegistryBackend> backend = nullptr);
    ~TVxRegistryControl();
    TVxRegistryControl(const TVxRegistryControl&) = delete;
    TVxRegistryControl& operator=(const TVxRegistryControl&) = delete;

    std::int32_t ReadInteger(const QString& section, const QString& name, std::int32_t def);
    void WriteInteger(const QString& section, const QString& name, std::int32_t value);
    bool ReadBool(const QString& section, const QString& name, bool def);
    void WriteBool(const QString& section, const QString& name, bool value);
    double ReadFloat(const QString& section, const QString& name, double def);
    void WriteFloat(const QString& section, const QString& name, double value);
    // Currency: a signed count of ten-thousandths (four fixed decimals).
    std::int64_t ReadCurrency(const QString& section, const QString& name, std::int64_t def);
    void WriteCurrency(const QString& section, const QString& name, std::int64_t value);
    QString ReadString(const QString& section, const QString& name, const QString& def = QString());
    void WriteString(const QString& section, const QString& name, const QString& value);
    // Bytes copied into buffer; 0 (buffer untouched) when missing, of another kind, or larger
    // than bufferSize.
    int ReadBinary(const QString& section, const QString& name, int bufferSize, void* buffer);
    void WriteBinary(const QString& section, const QString& name, int bufferSize, const void* buffer);

    bool DeleteSection(const QString& section);
    bool DeleteValue(const QString& section, const QString& name);
    bool SectionExists(const QString& section);

    QString KeyPathOf(const QString& section) const;

    void SaveLocation();
    void RestoreLocation();
    void SetRootKey(RegHive hive);
    RegHive RootKey() const { return hive_; }

    const QString& RootPath() const { return rootPath_; }
    void SetRootPath(const QString& path) { rootPath_ = path; }

    kx::platform::RegistryBackend& Backend() { return *backend_; }

    // While held, changes are kept here (and read back from here) instead of being written one
    // by one: the program's start holds them, so opening the window does not wait for the disk.
    // ReleaseWrites writes what was kept, in the order it changed; the end of the store does too.
    void HoldWrites() { holding_ = true; }
    void ReleaseWrites();
    // Writes what is kept now and goes on holding: for a value that must be on disk at once.
    void WriteHeld() { flushHeld(); }
    bool Holding() const { return holding_; }

    // Why the first change of this run could not be stored; empty while every change was.
    const QString& SaveFailure() const { return saveFailure_; }

signals:
    // Emitted once per run, at the first change that could not be stored.
    void SaveFailed(const QString& reason);

private:
    std::optional<kx::platform::RegValue> read(const QString& section, const QString& name);
    void write(const QString& section, const QString& name, const kx::platform::RegValue& value);
    void warnKind(const QString& section, const QString& name, const char* expected);
    void checkStored(bool done);

    std::unique_ptr<kx::platform::RegistryBackend> backend_;
    QString rootPath_;
    RegHive hive_ = RegHive::CurrentUser;
    QString savedRootPath_;
    RegHive savedHive_ = RegHive::CurrentUser;
    QString saveFailure_;
    struct Held {
        RegHive Hive;
        QString Key;
        QString Name;
        kx::platform::RegValue Value;
    };
    std::vector<Held> held_;
    bool holding_ = false;
    const Held* heldValue(const QString& key, const QString& name) const;
    void flushHeld();
};

} // namespace kx::settings
