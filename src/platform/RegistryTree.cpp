/*
 * Keeps one hive as a sorted map from case-folded canonical key path to key, each key holding a
 * map from case-folded value name to the value with its spelled name. Lookups canonicalise the
 * path, fold it and search the map. Writers create every parent key, so the parent chain is
 * present in the map. serialize and deserialize convert the tree to and from a store file: a fixed
 * header of magic, version, payload length and CRC-32, then a little-endian payload of keys with
 * their values. fileSizeFromHeader gives the whole file size from the header alone, before the
 * rest is read.
 */
#include "platform/RegistryTree.h"

#include <zlib.h>

namespace kx::platform {

namespace {

constexpr char kMagic[8] = {'K', 'X', 'R', 'E', 'G', '\0', '\x1A', '\n'};
constexpr quint32 kFormatVersion = 1;
constexpr qsizetype kHeaderSize = RegistryTree::kHeaderSize;
// Bounds that no real settings file comes near; they keep a damaged count from allocating wildly.
constexpr quint32 kMaxCount = 1u << 24;

// Little-endian: 0x01020304 is appended as 04 03 02 01.
void putU32(QByteArray& out, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void putU64(QByteArray& out, quint64 v)
{
    for (int i = 0; i < 8; ++i)
        out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Length-prefixed blob: a four-byte count, then the bytes, as Reader::bytes expects.
void putBytes(QByteArray& out, const QByteArray& bytes)
{
    putU32(out, static_cast<quint32>(bytes.size()));
    out.append(bytes);
}

// Cursor over a byte array; each read returns false when too few bytes remain. It holds a
// reference, so the array must outlive the reader.
class Reader {
public:
    explicit Reader(const QByteArray& b) : bytes_(b) {}
    bool u8(quint8& v)
    {
        if (remaining() < 1)
            return false;
        v = static_cast<quint8>(bytes_[pos_++]);
        return true;
    }
    bool u32(quint32& v)
    {
        if (remaining() < 4)
            return false;
        v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<quint32>(static_cast<quint8>(bytes_[pos_ + i])) << (8 * i);
        pos_ += 4;
        return true;
    }
    bool u64(quint64& v)
    {
        if (remaining() < 8)
            return false;
        v = 0;
        for (int i = 0; i < 8; ++i)
            v |= static_cast<quint64>(static_cast<quint8>(bytes_[pos_ + i])) << (8 * i);
        pos_ += 8;
        return true;
    }
    bool bytes(QByteArray& v)
    {
        quint32 n = 0;
        // n is compared only after its own four bytes are consumed, so a count larger than what
        // follows fails instead of reading past the end.
        if (!u32(n) || n > static_cast<quint64>(remaining()))
            return false;
        v = bytes_.mid(pos_, static_cast<qsizetype>(n));
        pos_ += n;
        return true;
    }
    qsizetype remaining() const { return bytes_.size() - pos_; }

private:
    const QByteArray& bytes_;
    qsizetype pos_ = 0;
};

quint32 crcOf(const char* data, qsizetype size)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    while (size > 0) {
        // crc32 takes an unsigned int length, so large buffers are fed in pieces of at most 2^30
        // bytes; chaining the running crc gives the same result as a single call.
        const auto chunk = static_cast<uInt>(std::min<qsizetype>(size, 1 << 30));
        crc = crc32(crc, reinterpret_cast<const Bytef*>(data), chunk);
        data += chunk;
        size -= chunk;
    }
    return static_cast<quint32>(crc);
}

bool knownKind(quint8 k)
{
    return k == static_cast<quint8>(RegKind::String) || k == static_cast<quint8>(RegKind::Binary) ||
           k == static_cast<quint8>(RegKind::Integer);
}

} // namespace

// SkipEmptyParts drops leading, trailing and doubled separators, e.g. "\A\\B\" becomes "A\B"; an
// input of only backslashes gives the empty top-key path.
QString RegistryTree::canonicalPath(const QString& keyPath)
{
    return keyPath.split(QLatin1Char('\\'), Qt::SkipEmptyParts).join(QLatin1Char('\\'));
}

RegistryTree::Key* RegistryTree::find(const QString& canonical)
{
    auto it = keys_.find(fold(canonical));
    return it == keys_.end() ? nullptr : &it->second;
}

const RegistryTree::Key* RegistryTree::find(const QString& canonical) const
{
    auto it = keys_.find(fold(canonical));
    return it == keys_.end() ? nullptr : &it->second;
}

bool RegistryTree::keyExists(const QString& keyPath) const
{
    const QString c = canonicalPath(keyPath);
    // The empty path is the top key, which counts as existing even when nothing is stored under
    // it.
    return c.isEmpty() || find(c) != nullptr;
}

std::optional<RegValue> RegistryTree::value(const QString& keyPath, const QString& name) const
{
    const Key* k = find(canonicalPath(keyPath));
    if (!k)
        return std::nullopt;
    auto it = k->values.find(fold(name));
    if (it == k->values.end())
        return std::nullopt;
    return it->second.value;
}

// Walks the parts, e.g. "A\B\C" touches "A", "A\B" and "A\B\C", creating each missing entry and
// recording the first spelling seen; an existing key keeps its spelling. Because the input is
// split again here, non-canonical paths work too.
void RegistryTree::createKey(const QString& keyPath)
{
    const QStringList parts = keyPath.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    QString path;
    for (const QString& part : parts) {
        if (!path.isEmpty())
            path += QLatin1Char('\\');
        path += part;
        auto& key = keys_[fold(path)];
        if (key.path.isEmpty())
            key.path = path;
    }
}

void RegistryTree::setValue(const QString& keyPath, const QString& name, const RegValue& value)
{
    const QString c = canonicalPath(keyPath);
    createKey(c);
    // The top key lives in the map too once it holds a value.
    auto& key = keys_[fold(c)];
    if (key.path.isEmpty())
        key.path = c;
    // The map key stays case-folded while the stored name takes the latest spelling, so writing
    // "Size" and then "SIZE" replaces one value.
    auto& slot = key.values[fold(name)];
    slot.name = name;
    slot.value = value;
}

bool RegistryTree::deleteKey(const QString& keyPath)
{
    const QString c = canonicalPath(keyPath);
    // The top key cannot be deleted.
    if (c.isEmpty())
        return false;
    const QString folded = fold(c);
    auto it = keys_.find(folded);
    if (it == keys_.end())
        return false;
    // Sub-keys sort after their parent in the map. The loop erases the following entries while
    // they begin with the path plus a backslash, so deleting "A" does not touch "AB".
    const QString prefix = folded + QLatin1Char('\\');
    it = keys_.erase(it);
    while (it != keys_.end() && it->first.startsWith(prefix))
        it = keys_.erase(it);
    return true;
}

bool RegistryTree::deleteValue(const QString& keyPath, const QString& name)
{
    Key* k = find(canonicalPath(keyPath));
    // False when either the key or the value is missing.
    return k && k->values.erase(fold(name)) > 0;
}

QStringList RegistryTree::keyPaths() const
{
    QStringList out;
    // Skips the top key's entry, whose path is empty.
    for (const auto& [folded, key] : keys_)
        if (!key.path.isEmpty())
            out << key.path;
    return out;
}

QStringList RegistryTree::valueNames(const QString& keyPath) const
{
    QStringList out;
    if (const Key* k = find(canonicalPath(keyPath)))
        for (const auto& [folded, v] : k->values)
            out << v.name;
    return out;
}

// The payload is built first so its length and CRC can go into the header. Keys are written in map
// order, by folded path, so each parent precedes its sub-keys; the top key's entry, when present,
// is written with an empty path.
QByteArray RegistryTree::serialize() const
{
    QByteArray payload;
    putU32(payload, static_cast<quint32>(keys_.size()));
    for (const auto& [folded, key] : keys_) {
        putBytes(payload, key.path.toUtf8());
        putU32(payload, static_cast<quint32>(key.values.size()));
        for (const auto& [vf, v] : key.values) {
            putBytes(payload, v.name.toUtf8());
            payload.append(static_cast<char>(v.value.kind));
            putBytes(payload, v.value.data);
        }
    }
    // Header layout, 24 bytes in all: magic (8), version (4), payload length (8), CRC (4).
    QByteArray out(kMagic, sizeof kMagic);
    putU32(out, kFormatVersion);
    putU64(out, static_cast<quint64>(payload.size()));
    putU32(out, crcOf(payload.constData(), payload.size()));
    out.append(payload);
    return out;
}

std::optional<qsizetype> RegistryTree::fileSizeFromHeader(const QByteArray& header, QString* error)
{
    auto fail = [error](const char* why) -> std::optional<qsizetype> {
        if (error)
            *error = QString::fromLatin1(why);
        return std::nullopt;
    };
    // The size and magic checks come first, so the unchecked reads below cannot fail.
    if (header.size() < kHeaderSize || !header.startsWith(QByteArray(kMagic, sizeof kMagic)))
        return fail("not a settings store file");
    Reader r(header);
    quint8 b = 0;
    for (size_t i = 0; i < sizeof kMagic; ++i)
        r.u8(b);
    quint32 version = 0;
    quint64 length = 0;
    r.u32(version);
    r.u64(length);
    if (version != kFormatVersion)
        return fail("unknown store format version");
    // Bounding the length keeps the returned total within kMaxFileSize, i.e. at most 16 MiB minus
    // the 24 header bytes of payload.
    if (length > static_cast<quint64>(kMaxFileSize - kHeaderSize))
        return fail("store file larger than any settings file");
    return kHeaderSize + static_cast<qsizetype>(length);
}

std::optional<RegistryTree> RegistryTree::deserialize(const QByteArray& bytes, QString* error)
{
    auto fail = [error](const char* why) -> std::optional<RegistryTree> {
        if (error)
            *error = QString::fromLatin1(why);
        return std::nullopt;
    };
    const auto size = fileSizeFromHeader(bytes, error);
    if (!size)
        return std::nullopt;
    // A file that is cut short or has extra bytes is refused before its checksum is computed.
    if (*size != bytes.size())
        return fail("store file length does not match its header");
    Reader header(bytes);
    quint8 b = 0;
    // Skips magic, version and length (20 bytes) to reach the CRC at the end of the header.
    for (qsizetype i = 0; i < kHeaderSize - 4; ++i)
        header.u8(b);
    quint32 crc = 0;
    header.u32(crc);
    if (crcOf(bytes.constData() + kHeaderSize, bytes.size() - kHeaderSize) != crc)
        return fail("store file checksum mismatch");

    const QByteArray payload = bytes.mid(kHeaderSize);
    Reader r(payload);
    RegistryTree tree;
    quint32 keyCount = 0;
    // kMaxCount caps each count before its loop runs, so a damaged count fails at once instead of
    // looping toward a truncation error.
    if (!r.u32(keyCount) || keyCount > kMaxCount)
        return fail("bad key count");
    for (quint32 i = 0; i < keyCount; ++i) {
        QByteArray path;
        quint32 valueCount = 0;
        if (!r.bytes(path) || !r.u32(valueCount) || valueCount > kMaxCount)
            return fail("truncated key");
        const QString keyPath = QString::fromUtf8(path);
        // Creates the key even when it holds no values, so empty keys survive a round trip.
        tree.createKey(keyPath);
        for (quint32 j = 0; j < valueCount; ++j) {
            QByteArray name;
            quint8 kind = 0;
            QByteArray data;
            if (!r.bytes(name) || !r.u8(kind) || !r.bytes(data))
                return fail("truncated value");
            // Only String, Binary and Integer are accepted; any other kind byte fails the whole
            // file.
            if (!knownKind(kind))
                return fail("unknown value kind");
            tree.setValue(keyPath, QString::fromUtf8(name), RegValue{static_cast<RegKind>(kind), data});
        }
    }
    // Bytes left after the last key mean the payload does not match its counts.
    if (r.remaining() != 0)
        return fail("trailing bytes after the last key");
    return tree;
}

bool operator==(const RegistryTree& a, const RegistryTree& b)
{
    if (a.keys_.size() != b.keys_.size())
        return false;
    // Both maps are sorted the same way, so walking them side by side compares entry by entry; the
    // equal sizes keep ib in range.
    for (auto ia = a.keys_.begin(), ib = b.keys_.begin(); ia != a.keys_.end(); ++ia, ++ib) {
        if (ia->first != ib->first || ia->second.path != ib->second.path ||
            ia->second.values.size() != ib->second.values.size())
            return false;
        for (auto va = ia->second.values.begin(), vb = ib->second.values.begin();
             va != ia->second.values.end(); ++va, ++vb) {
            if (va->first != vb->first || va->second.name != vb->second.name ||
                !(va->second.value == vb->second.value))
                return false;
        }
    }
    return true;
}

} // namespace kx::platform
