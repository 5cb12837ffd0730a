/*
 * Implements the settings store over a RegistryBackend: a section name becomes a key path under
 * rootPath_ in the selected hive, and each typed read checks the stored kind and size before
 * decoding, giving the caller's default otherwise. Writes go through write, which sends them to
 * the backend at once or, while holding_, keeps them in held_, where read finds them first.
 * flushHeld writes what is kept, one batch per hive, and deletions and existence checks flush
 * before asking the backend. checkStored turns the first failed store of the object's life into
 * saveFailure_ and a single SaveFailed signal.
 */
#include "settings/VxRegistryControl.h"

#include "platform/FileRegistryBackend.h"

#include <algorithm>
#include <QtGlobal>
#include <cstring>
#include <utility>

namespace kx::settings {

using kx::platform::RegKind;
using kx::platform::RegValue;

namespace {

// Lowest byte first, independent of the host; for example 0x0102 becomes 02 01 00 00 00 00 00 00.
QByteArray littleEndian64(std::uint64_t v)
{
    QByteArray out(8, '\0');
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
}

// Reads exactly eight bytes, so b must hold at least eight; both callers check for a size of 8
// first.
std::uint64_t fromLittleEndian64(const QByteArray& b)
{
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v |= static_cast<std::uint64_t>(static_cast<unsigned char>(b[i])) << (8 * i);
    return v;
}

// Example: "\\A\\B\\" with both flags gives "A\\B"; backslashes inside the text are kept.
QString stripBackslashes(QString text, bool leading, bool trailing)
{
    if (leading)
        while (text.startsWith(QLatin1Char('\\')))
            text.remove(0, 1);
    if (trailing)
        while (text.endsWith(QLatin1Char('\\')))
            text.chop(1);
    return text;
}

} // namespace

// A null backend is replaced by the file backend in its default folder, so backend_ is never null
// afterwards.
TVxRegistryControl::TVxRegistryControl(std::unique_ptr<kx::platform::RegistryBackend> backend)
    : backend_(std::move(backend))
{
    if (!backend_)
        backend_ = std::make_unique<kx::platform::FileRegistryBackend>(
            kx::platform::FileRegistryBackend::defaultFolder());
}

// Writes whatever is still held, so changes kept during the start reach the store when the object
// ends.
TVxRegistryControl::~TVxRegistryControl()
{
    ReleaseWrites();
}

// Searches from the newest entry, so the latest held change of a value wins; only entries of the
// current hive_ are seen.
const TVxRegistryControl::Held* TVxRegistryControl::heldValue(const QString& key, const QString& name) const
{
    for (auto it = held_.rbegin(); it != held_.rend(); ++it)
        if (it->Hive == hive_ && it->Key == key && it->Name == name)
            return &*it;
    return nullptr;
}

void TVxRegistryControl::ReleaseWrites()
{
    holding_ = false;
    flushHeld();
}

void TVxRegistryControl::flushHeld()
{
    // held_ is emptied before writing, and holding_ is left as it is, so WriteHeld goes on
    // holding. A held entry is written only when no later entry has the same hive, key and name;
    // for example A=1, B=2, A=3 writes B=2 then A=3. Hives are handled in the order they first
    // appear.
    std::vector<Held> held = std::exchange(held_, {});
    // Only the last change of each value is written, and each hive's in one change: a store on
    // disk is replaced once for everything the start kept, not once per value.
    std::vector<RegHive> hives;
    for (const Held& h : held)
        if (std::find(hives.begin(), hives.end(), h.Hive) == hives.end())
            hives.push_back(h.Hive);
    for (RegHive hive : hives) {
        std::vector<kx::platform::RegistryBackend::ValueWrite> writes;
        for (size_t i = 0; i < held.size(); ++i) {
            if (held[i].Hive != hive)
                continue;
            bool later = false;
            for (size_t j = i + 1; j < held.size() && !later; ++j)
                later = held[j].Hive == hive && held[j].Key == held[i].Key && held[j].Name == held[i].Name;
            if (!later)
                writes.push_back({held[i].Key, held[i].Name, held[i].Value});
        }
        // One batch per hive; its result goes through checkStored like a single write.
        checkStored(backend_->writeValues(hive, writes));
    }
}

// Example: root "\\Software\\X" and section "\\View\\" join as "\\Software\\X\\View\\", are
// stripped at both ends to "Software\\X\\View", and come back as "\\Software\\X\\View". An empty
// root and section give "", with no backslash.
QString TVxRegistryControl::KeyPathOf(const QString& section) const
{
    QString path = rootPath_;
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('\\')))
        path += QLatin1Char('\\');
    path += stripBackslashes(section, true, false);
    path = stripBackslashes(path, true, true);
    if (!path.isEmpty())
        path.prepend(QLatin1Char('\\'));
    return path;
}

// Held values are checked first, so a read while holding sees changes not yet written.
std::optional<RegValue> TVxRegistryControl::read(const QString& section, const QString& name)
{
    const QString key = KeyPathOf(section);
    if (const Held* h = heldValue(key, name))
        return h->Value;
    return backend_->readValue(hive_, key, name);
}

void TVxRegistryControl::write(const QString& section, const QString& name, const RegValue& value)
{
    // Writes to the local-machine hive are dropped without a failure, also while holding.
    if (hive_ == RegHive::LocalMachine)
        return;
    if (holding_) {
        // The key path is fixed when the change is kept, so a later SetRootPath does not move it.
        held_.push_back({hive_, KeyPathOf(section), name, value});
        return;
    }
    checkStored(backend_->writeValue(hive_, KeyPathOf(section), name, value));
}

// Nothing happens once a failure is recorded, so only the first failure is kept and signalled. A
// failed call with an empty lastWriteError is not treated as a failure.
void TVxRegistryControl::checkStored(bool done)
{
    if (done || !saveFailure_.isEmpty())
        return;
    const QString why = backend_->lastWriteError();
    if (why.isEmpty())
        return;  // nothing needed storing (a deletion of what is not there)
    saveFailure_ = why;
    emit SaveFailed(why);
}

void TVxRegistryControl::warnKind(const QString& section, const QString& name, const char* expected)
{
    qWarning("kaleidopix: setting %s\\%s in %s is not stored as %s; using the default",
             qPrintable(KeyPathOf(section)), qPrintable(name),
             qPrintable(kx::platform::hiveName(hive_)), expected);
}

std::int32_t TVxRegistryControl::ReadInteger(const QString& section, const QString& name, std::int32_t def)
{
    const auto v = read(section, name);
    if (!v)
        return def;
    // An integer must be exactly 4 bytes; any other size counts as the wrong kind.
    if (v->kind != RegKind::Integer || v->data.size() != 4) {
        warnKind(section, name, "an integer");
        return def;
    }
    return v->integer();
}

void TVxRegistryControl::WriteInteger(const QString& section, const QString& name, std::int32_t value)
{
    write(section, name, RegValue::fromInteger(value));
}

bool TVxRegistryControl::ReadBool(const QString& section, const QString& name, bool def)
{
    const auto v = read(section, name);
    if (!v)
        return def;
    if (v->kind != RegKind::Integer || v->data.size() != 4) {
        warnKind(section, name, "a Boolean");
        return def;
    }
    // Any nonzero integer reads as true; WriteBool stores 1 or 0.
    return v->integer() != 0;
}

void TVxRegistryControl::WriteBool(const QString& section, const QString& name, bool value)
{
    write(section, name, RegValue::fromInteger(value ? 1 : 0));
}

double TVxRegistryControl::ReadFloat(const QString& section, const QString& name, double def)
{
    const auto v = read(section, name);
    if (!v)
        return def;
    if (v->kind != RegKind::Binary || v->data.size() != 8) {
        warnKind(section, name, "an 8-byte float");
        return def;
    }
    // The eight little-endian bytes are the double's bit pattern; memcpy reinterprets them without
    // converting the value.
    const std::uint64_t bits = fromLittleEndian64(v->data);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

void TVxRegistryControl::WriteFloat(const QString& section, const QString& name, double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    write(section, name, RegValue::fromBinary(littleEndian64(bits)));
}

std::int64_t TVxRegistryControl::ReadCurrency(const QString& section, const QString& name, std::int64_t def)
{
    const auto v = read(section, name);
    if (!v)
        return def;
    if (v->kind != RegKind::Binary || v->data.size() != 8) {
        warnKind(section, name, "an 8-byte currency");
        return def;
    }
    // The stored bits are reinterpreted as signed; in currency units 1.5 is 15000.
    return static_cast<std::int64_t>(fromLittleEndian64(v->data));
}

void TVxRegistryControl::WriteCurrency(const QString& section, const QString& name, std::int64_t value)
{
    write(section, name, RegValue::fromBinary(littleEndian64(static_cast<std::uint64_t>(value))));
}

QString TVxRegistryControl::ReadString(const QString& section, const QString& name, const QString& def)
{
    const auto v = read(section, name);
    if (!v)
        return def;
    if (v->kind != RegKind::String) {
        warnKind(section, name, "a string");
        return def;
    }
    return v->string();
}

void TVxRegistryControl::WriteString(const QString& section, const QString& name, const QString& value)
{
    write(section, name, RegValue::fromString(value));
}

int TVxRegistryControl::ReadBinary(const QString& section, const QString& name, int bufferSize, void* buffer)
{
    const auto v = read(section, name);
    if (!v)
        return 0;
    if (v->kind != RegKind::Binary) {
        warnKind(section, name, "binary data");
        return 0;
    }
    // A binary value too large for the buffer is refused whole, not truncated: a 12-byte value
    // with bufferSize 8 gives a warning and 0. An empty value also returns 0, the same as a
    // missing one.
    if (v->data.size() > bufferSize || (v->data.size() > 0 && !buffer)) {
        qWarning("kaleidopix: setting %s\\%s holds %lld bytes, more than the %d expected; ignored",
                 qPrintable(KeyPathOf(section)), qPrintable(name), static_cast<long long>(v->data.size()),
                 bufferSize);
        return 0;
    }
    if (!v->data.isEmpty())
        std::memcpy(buffer, v->data.constData(), static_cast<size_t>(v->data.size()));
    return static_cast<int>(v->data.size());
}

void TVxRegistryControl::WriteBinary(const QString& section, const QString& name, int bufferSize, const void* buffer)
{
    // A negative size, or a null buffer with a positive size, writes nothing and records no
    // failure.
    if (bufferSize < 0 || (bufferSize > 0 && !buffer))
        return;
    write(section, name,
          RegValue::fromBinary(QByteArray(static_cast<const char*>(buffer), bufferSize)));
}

bool TVxRegistryControl::DeleteSection(const QString& section)
{
    // Deleting and asking for a section work on the stored file: what is held goes there first.
    flushHeld();
    if (hive_ == RegHive::LocalMachine)
        return false;
    const bool deleted = backend_->deleteKey(hive_, KeyPathOf(section));
    checkStored(deleted);
    return deleted;
}

bool TVxRegistryControl::DeleteValue(const QString& section, const QString& name)
{
    // Deleting and asking for a section work on the stored file: what is held goes there first.
    flushHeld();
    if (hive_ == RegHive::LocalMachine)
        return false;
    const QString key = KeyPathOf(section);
    // A missing section returns false without asking the backend to delete, so no failure is
    // recorded.
    if (!backend_->keyExists(hive_, key))
        return false;
    const bool deleted = backend_->deleteValue(hive_, key, name);
    checkStored(deleted);
    return deleted;
}

bool TVxRegistryControl::SectionExists(const QString& section)
{
    // Deleting and asking for a section work on the stored file: what is held goes there first.
    flushHeld();
    return backend_->keyExists(hive_, KeyPathOf(section));
}

void TVxRegistryControl::SaveLocation()
{
    // Only one location is kept; a second SaveLocation replaces the first, so saves do not nest.
    savedRootPath_ = rootPath_;
    savedHive_ = hive_;
}

void TVxRegistryControl::RestoreLocation()
{
    rootPath_ = savedRootPath_;
    hive_ = savedHive_;
}

void TVxRegistryControl::SetRootKey(RegHive hive)
{
    // Changes already held keep their own hive; only later reads and writes use the new one.
    hive_ = hive;
}

} // namespace kx::settings
