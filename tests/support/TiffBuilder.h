#pragma once
// Builds small TIFF blocks, EXIF APP1 segments and JPEG files for the engine tests, in either
// byte order: directories with their out-of-line values, chains, pointers to sub-directories
// and blobs (maker notes) that are told where they will stand.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kx::test {

using Bytes = std::vector<std::uint8_t>;

class Endian {
public:
    explicit Endian(bool big) : big_(big) {}
    bool big() const { return big_; }
    void put16(Bytes& b, std::uint32_t v) const
    {
        if (big_) { b.push_back(std::uint8_t(v >> 8)); b.push_back(std::uint8_t(v)); }
        else { b.push_back(std::uint8_t(v)); b.push_back(std::uint8_t(v >> 8)); }
    }
    void put32(Bytes& b, std::uint32_t v) const
    {
        for (int i = 0; i < 4; ++i)
            b.push_back(std::uint8_t(v >> (big_ ? 24 - 8 * i : 8 * i)));
    }
    void set32(Bytes& b, size_t at, std::uint32_t v) const
    {
        for (int i = 0; i < 4; ++i)
            b[at + size_t(i)] = std::uint8_t(v >> (big_ ? 24 - 8 * i : 8 * i));
    }

private:
    bool big_;
};

// One directory entry. The value is given as encoded bytes; `pointsTo` >= 0 makes it a LONG
// holding the offset of another directory of the builder; `blob` is asked for its bytes with
// the offset at which they will stand.
struct TiffEntry {
    std::uint16_t tag = 0;
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    Bytes value;
    int pointsTo = -1;
    std::function<Bytes(std::uint32_t offset)> blob;
    bool rawField = false;          // store `field` as is in the value field (bad offsets)
    std::uint32_t field = 0;
};

// A directory whose out-of-line values follow it; offsets count from `origin`.
// Returns the directory bytes; `selfOffset` is where the directory stands relative to origin.
inline Bytes BuildIfd(const Endian& e, const std::vector<TiffEntry>& entries, std::uint32_t selfOffset,
                      std::uint32_t next, const std::vector<std::uint32_t>& dirOffsets = {})
{
    Bytes out;
    e.put16(out, std::uint32_t(entries.size()));
    const size_t dataStart = 2 + 12 * entries.size() + 4;
    Bytes data;
    for (const TiffEntry& en : entries) {
        e.put16(out, en.tag);
        e.put16(out, en.type);
        Bytes v = en.value;
        std::uint32_t count = en.count;
        if (en.blob) {
            const std::uint32_t at = selfOffset + std::uint32_t(dataStart + data.size());
            v = en.blob(at);
            count = std::uint32_t(v.size());
        }
        e.put32(out, count);
        if (en.rawField) {
            e.put32(out, en.field);
        } else if (en.pointsTo >= 0) {
            e.put32(out, en.pointsTo < int(dirOffsets.size()) ? dirOffsets[size_t(en.pointsTo)] : 0);
        } else if (v.size() <= 4) {
            Bytes inl = v;
            inl.resize(4, 0);
            out.insert(out.end(), inl.begin(), inl.end());
        } else {
            e.put32(out, selfOffset + std::uint32_t(dataStart + data.size()));
            data.insert(data.end(), v.begin(), v.end());
            if (data.size() % 2)
                data.push_back(0);
        }
    }
    e.put32(out, next);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

class TiffBuilder {
public:
    explicit TiffBuilder(bool bigEndian = false) : e_(bigEndian) { ifds_.resize(1); }

    const Endian& endian() const { return e_; }
    // Adds a directory; `chained` puts it in the IFD0 chain (IFD1, ...), else it is a sub-IFD.
    int addIfd(bool chained)
    {
        ifds_.emplace_back();
        if (chained)
            chain_.push_back(int(ifds_.size()) - 1);
        return int(ifds_.size()) - 1;
    }

    TiffBuilder& raw(int ifd, std::uint16_t tag, std::uint16_t type, std::uint32_t count, Bytes value)
    {
        TiffEntry en;
        en.tag = tag;
        en.type = type;
        en.count = count;
        en.value = std::move(value);
        ifds_[size_t(ifd)].push_back(std::move(en));
        return *this;
    }
    TiffBuilder& ascii(int ifd, std::uint16_t tag, const std::string& s, bool terminate = true)
    {
        Bytes v(s.begin(), s.end());
        if (terminate)
            v.push_back(0);
        return raw(ifd, tag, 2, std::uint32_t(v.size()), v);
    }
    TiffBuilder& undefined(int ifd, std::uint16_t tag, const Bytes& v)
    {
        return raw(ifd, tag, 7, std::uint32_t(v.size()), v);
    }
    TiffBuilder& shorts(int ifd, std::uint16_t tag, const std::vector<std::uint16_t>& vs, std::uint16_t type = 3)
    {
        Bytes v;
        for (auto x : vs)
            e_.put16(v, x);
        return raw(ifd, tag, type, std::uint32_t(vs.size()), v);
    }
    TiffBuilder& longs(int ifd, std::uint16_t tag, const std::vector<std::uint32_t>& vs, std::uint16_t type = 4)
    {
        Bytes v;
        for (auto x : vs)
            e_.put32(v, x);
        return raw(ifd, tag, type, std::uint32_t(vs.size()), v);
    }
    TiffBuilder& rationals(int ifd, std::uint16_t tag, const std::vector<std::pair<std::int64_t, std::int64_t>>& vs,
                           bool isSigned = false)
    {
        Bytes v;
        for (auto [n, d] : vs) {
            e_.put32(v, std::uint32_t(n));
            e_.put32(v, std::uint32_t(d));
        }
        return raw(ifd, tag, isSigned ? 10 : 5, std::uint32_t(vs.size()), v);
    }
    TiffBuilder& rational(int ifd, std::uint16_t tag, std::int64_t n, std::int64_t d, bool isSigned = false)
    {
        return rationals(ifd, tag, {{n, d}}, isSigned);
    }
    TiffBuilder& pointer(int ifd, std::uint16_t tag, int target)
    {
        TiffEntry en;
        en.tag = tag;
        en.type = 4;
        en.count = 1;
        en.pointsTo = target;
        ifds_[size_t(ifd)].push_back(std::move(en));
        return *this;
    }
    TiffBuilder& blob(int ifd, std::uint16_t tag, std::uint16_t type, std::function<Bytes(std::uint32_t)> make)
    {
        TiffEntry en;
        en.tag = tag;
        en.type = type;
        en.blob = std::move(make);
        ifds_[size_t(ifd)].push_back(std::move(en));
        return *this;
    }
    TiffBuilder& field(int ifd, std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value)
    {
        TiffEntry en;
        en.tag = tag;
        en.type = type;
        en.count = count;
        en.rawField = true;
        en.field = value;
        ifds_[size_t(ifd)].push_back(std::move(en));
        return *this;
    }
    // One directory alone (a maker note's), standing at selfOffset from the origin of its offsets.
    Bytes buildIfdOnly(int ifd, std::uint32_t selfOffset) const
    {
        return BuildIfd(e_, ifds_[size_t(ifd)], selfOffset, 0);
    }
    // Bytes appended after all directories (a thumbnail, for example); returns their offset.
    std::uint32_t tailOffset() const { return tailAt_; }
    void setTail(Bytes tail) { tail_ = std::move(tail); }

    Bytes build()
    {
        // Pass 1: sizes; pass 2: bytes with the real offsets.
        std::vector<std::uint32_t> offsets(ifds_.size(), 0);
        for (int pass = 0; pass < 2; ++pass) {
            Bytes out;
            out.push_back(e_.big() ? 'M' : 'I');
            out.push_back(e_.big() ? 'M' : 'I');
            e_.put16(out, 42);
            e_.put32(out, 8);
            std::vector<std::uint32_t> found(ifds_.size(), 0);
            for (size_t i = 0; i < ifds_.size(); ++i) {
                found[i] = std::uint32_t(out.size());
                std::uint32_t next = 0;
                const int chainPos = chainIndex(int(i));
                if (chainPos >= 0 && size_t(chainPos + 1) < chain_.size())
                    next = offsets[size_t(chain_[size_t(chainPos + 1)])];
                Bytes ifd = BuildIfd(e_, ifds_[i], found[i], next, offsets);
                out.insert(out.end(), ifd.begin(), ifd.end());
                if (out.size() % 2)
                    out.push_back(0);
            }
            tailAt_ = std::uint32_t(out.size());
            out.insert(out.end(), tail_.begin(), tail_.end());
            offsets = found;
            if (pass == 1)
                return out;
        }
        return {};
    }

private:
    int chainIndex(int ifd) const
    {
        for (size_t k = 0; k < chain_.size(); ++k) {
            if (chain_[k] == ifd)
                return int(k);
        }
        return -1;
    }

    Endian e_;
    std::vector<std::vector<TiffEntry>> ifds_;
    std::vector<int> chain_{0};
    Bytes tail_;
    std::uint32_t tailAt_ = 0;
};

// "FF E1" + length + "Exif\0\0" (or another header text) + TIFF + tail.
inline Bytes App1(const Bytes& tiff, const Bytes& tail = {}, const std::string& header = std::string("Exif\0\0", 6))
{
    Bytes out;
    out.reserve(4 + header.size() + tiff.size() + tail.size());
    out.push_back(0xFF);
    out.push_back(0xE1);
    out.push_back(0);
    out.push_back(0);
    out.insert(out.end(), header.begin(), header.end());
    out.insert(out.end(), tiff.begin(), tiff.end());
    out.insert(out.end(), tail.begin(), tail.end());
    const size_t length = out.size() - 2;
    out[2] = std::uint8_t(length >> 8);
    out[3] = std::uint8_t(length);
    return out;
}

// Any other segment: marker + length + payload.
inline Bytes Segment(std::uint8_t marker, const Bytes& payload)
{
    Bytes out = {0xFF, marker, std::uint8_t((payload.size() + 2) >> 8), std::uint8_t(payload.size() + 2)};
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// SOI + the segments + a minimal scan + EOI.
inline Bytes Jpeg(const std::vector<Bytes>& segments)
{
    Bytes out = {0xFF, 0xD8};
    for (const Bytes& s : segments)
        out.insert(out.end(), s.begin(), s.end());
    const Bytes scan = {0xFF, 0xDA, 0x00, 0x02, 0x11, 0x22, 0x33, 0xFF, 0xD9};
    out.insert(out.end(), scan.begin(), scan.end());
    return out;
}

// The Zoma record bytes (copyright, date, comment; nullptr = absent).
inline Bytes OwnRecord(const char* copyright, const std::string& date, const char* comment)
{
    Bytes r;
    auto text = [&](const char* t) { if (t) r.insert(r.end(), t, t + std::string(t).size()); };
    auto len16 = [&](const char* t) {
        const std::uint32_t l = t ? std::uint32_t(std::string(t).size()) : 0xFFFF;
        r.push_back(std::uint8_t(l));
        r.push_back(std::uint8_t(l >> 8));
    };
    text(copyright);
    len16(copyright);
    r.insert(r.end(), date.begin(), date.end());
    r.push_back(std::uint8_t(date.size()));
    text(comment);
    len16(comment);
    const std::uint32_t l = (copyright ? std::uint32_t(std::string(copyright).size()) : 0) + std::uint32_t(date.size())
        + (comment ? std::uint32_t(std::string(comment).size()) : 0) + 7;
    r.push_back(std::uint8_t(l));
    r.push_back(std::uint8_t(l >> 8));
    r.push_back(1);
    const Bytes sig = {0xB3, 0xD5, 0xC2, 0x5D, 0x4D, 0x2B, 0x3E, 0xA3};
    r.insert(r.end(), sig.begin(), sig.end());
    return r;
}

} // namespace kx::test
