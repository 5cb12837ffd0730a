/*
 * Implements the `exif` verb: it reads each JPEG named on the command line through a CExifInfo
 * engine, condenses it into a FileReport and renders that as a text block or a JSON object in a
 * string per file. Files are taken in batches; inside a batch the calling thread and up to seven
 * helper threads pull file indices from one shared atomic counter, each thread with its own
 * engine. Once every thread of a batch has finished, the batch's strings are printed in argument
 * order, so output order never depends on thread timing. AppendJsonString and shownName turn
 * arbitrary argument and tag bytes into valid UTF-8, and itemHeads caches the fixed part of each
 * item's JSON object.
 */
#include "cli/ExifReport.h"
#include "cli/CliArgs.h"
#include "exif/ExifInfo.h"

#include <algorithm>
#include <charconv>
#include <atomic>
#include <cstdio>
#include <thread>

using kx::exif::CExifInfo;
using kx::exif::ExifTextCodec;

namespace kx::cli {

void AppendJsonString(std::string& out, const std::string& s)
{
    out += '"';
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    while (p < end) {
        // Copy the longest run that needs no escaping in one go.
        const unsigned char* run = p;
        size_t n = 0;
        while (p < end) {
            if (*p >= 0x80) {
                if ((n = ExifTextCodec::utf8SequenceLength(p, end)) == 0)
                    break;
                p += n;
            } else if (*p >= 0x20 && *p != '"' && *p != '\\')
                ++p;
            else
                break;
        }
        out.append(reinterpret_cast<const char*>(run), size_t(p - run));
        if (p >= end)
            break;
        const unsigned char c = *p;
        if (c >= 0x80) {
            out += "\xEF\xBF\xBD";
            ++p;
            continue;
        }
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        }
        }
        ++p;
    }
    out += '"';
}

namespace {

// Only these three load codes have a reason text. Any other value, including 0 and a positive
// segment size, gives null, and the writers then leave the error entry out.
const char* loadError(int code)
{
    switch (code) {
    case -1: return "the EXIF segment ends before its stated length";
    case -3: return "not a JPEG file";
    case -4: return "cannot open the file";
    default: return nullptr;
    }
}

// One file's summary. The -1 defaults and the empty shot remain when inspect returns before
// reading those fields.
struct FileReport {
    const char* error = nullptr;
    bool unopened = false;
    bool hasExif = false;
    int makerCode = 0;
    std::string shot;
    int orientation = -1;
    int thumbPos = -1;
    int thumbLen = -1;
};

// The quick path only loads the EXIF segment and uses its return value as the size. The full path
// reads the whole item table and uses LoadResult as the size. A size of zero or less ends the
// report once error and unopened are set.
FileReport inspect(CExifInfo& x, const std::string& path, bool quick)
{
    FileReport r;
    int size;
    if (quick) {
        size = x.LoadExifSegment(path);
        r.hasExif = size > 0;
    } else {
        x.ReadExifInfo(path);
        size = x.LoadResult;
        r.hasExif = x.HasExif;
        r.makerCode = x.MakerCode;
    }
    r.unopened = x.LoadResult == kx::exif::load::kCannotOpen;
    r.error = loadError(size);
    if (size <= 0)
        return r;
    x.GetShotDateTime(path, true, r.shot, size, true);
    // Only in the quick path is the maker code taken from CameraMake, and only after
    // GetShotDateTime has run; the full path already took MakerCode from ReadExifInfo.
    if (quick)
        r.makerCode = CExifInfo::MakerCodeFor(x.CameraMake);
    r.orientation = x.GetOrientation();
    r.thumbPos = x.ThumbPos;
    r.thumbLen = x.ThumbLength;
    return r;
}

// to_chars writes digits without any locale. 24 bytes hold every 64-bit long, sign included.
void appendInt(std::string& out, long v)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, size_t(r.ptr - buf));
}

// The constant head of each item's JSON object, `{"n":N,"key":"…","zh_title":"…","en":`, made once.
const std::vector<std::string>& itemHeads()
{
    // Index 0 stays empty so that heads[n] belongs to item number n, from 1 to kExifItemCount. The
    // function-local static is built once, on the first call.
    static const std::vector<std::string> heads = [] {
        std::vector<std::string> h(size_t(kx::exif::kExifItemCount) + 1);
        const CExifInfo names;
        for (int n = 1; n <= kx::exif::kExifItemCount; ++n) {
            std::string& s = h[size_t(n)];
            s = "{\"n\":";
            appendInt(s, n);
            s += ",\"key\":";
            AppendJsonString(s, names.Items[size_t(n)].KeyName);
            s += ",\"zh_title\":";
            AppendJsonString(s, names.Items[size_t(n)].ChineseTitle);
            s += ",\"en\":";
        }
        return h;
    }();
    return heads;
}

// Fields are written in a fixed order, with "error" only when the load code has a text. Without
// --quick an "items" array follows, with one object per item that has a value, each on its own
// line indented four spaces. When no item has a value, the array is written as [] on the same
// line.
void writeJson(std::string& out, const CExifInfo& x, const std::string& file, const FileReport& r, bool quick)
{
    out += "{\"file\":";
    AppendJsonString(out, file);
    if (r.error) {
        out += ",\"error\":";
        AppendJsonString(out, r.error);
    }
    out += ",\"has_exif\":";
    out += r.hasExif ? "true" : "false";
    out += ",\"maker_code\":";
    appendInt(out, r.makerCode);
    out += ",\"shot\":";
    AppendJsonString(out, r.shot);
    out += ",\"orientation\":";
    appendInt(out, r.orientation);
    out += ",\"thumb_pos\":";
    appendInt(out, r.thumbPos);
    out += ",\"thumb_len\":";
    appendInt(out, r.thumbLen);
    if (!quick) {
        out += ",\"items\":[";
        const std::vector<std::string>& heads = itemHeads();
        bool firstItem = true;
        for (int n = 1; n <= kx::exif::kExifItemCount; ++n) {
            if (!x.ItemHasValue(n))
                continue;
            out += firstItem ? "\n    " : ",\n    ";
            firstItem = false;
            out += heads[size_t(n)];
            AppendJsonString(out, x.ItemValue(n, kx::exif::kLangEnglish));
            out += ",\"zh\":";
            AppendJsonString(out, x.ItemValue(n, kx::exif::kLangChinese));
            out += '}';
        }
        out += firstItem ? "]" : "\n  ]";
    }
    out += '}';
}

void writeText(std::string& out, const CExifInfo& x, const std::string& file, const FileReport& r, bool quick)
{
    out += "File: " + file + "\n";
    if (r.error)
        out += std::string("  Error: ") + r.error + "\n";
    out += std::string("  HasExif: ") + (r.hasExif ? "yes" : "no") + "\n";
    out += "  MakerCode: " + std::to_string(r.makerCode) + "\n";
    out += "  Shot: " + r.shot + "\n";
    out += "  Orientation: " + std::to_string(r.orientation) + "\n";
    out += "  Thumbnail: position " + std::to_string(r.thumbPos) + ", length " + std::to_string(r.thumbLen) + "\n";
    if (!quick) {
        for (int n = 1; n <= kx::exif::kExifItemCount; ++n) {
            if (!x.ItemHasValue(n))
                continue;
            char num[16];
            std::snprintf(num, sizeof num, "  %3d ", n);
            out += num + x.Items[size_t(n)].KeyName + " (" + x.Items[size_t(n)].ChineseTitle + "): "
                + x.ItemValue(n, kx::exif::kLangEnglish) + " | " + x.ItemValue(n, kx::exif::kLangChinese) + "\n";
        }
    }
    out += "\n";
}

// The shown name: the argument as given, with bytes that are not UTF-8 replaced by U+FFFD.
std::string shownName(const std::string& arg)
{
    std::string plain;
    plain.reserve(arg.size());
    const auto* p = reinterpret_cast<const unsigned char*>(arg.data());
    const auto* end = p + arg.size();
    while (p < end) {
        const size_t n = ExifTextCodec::utf8SequenceLength(p, end);
        if (n == 0) {
            plain += "\xEF\xBF\xBD";
            ++p;
        } else {
            plain.append(reinterpret_cast<const char*>(p), n);
            p += n;
        }
    }
    return plain;
}

struct Options {
    bool json = false;
    bool quick = false;
};

// Reads files [begin, end) and leaves each file's text in outs[i - begin].
void readRange(CExifInfo& x, const std::vector<std::string>& files, size_t begin, size_t end, const Options& o,
               std::vector<std::string>& outs, std::vector<char>& unopened, std::atomic<size_t>& next)
{
    // Each thread, the caller included, claims the next index until the batch is used up, so
    // faster threads take more files. Each slot of outs and unopened is written only by the thread
    // that claimed it. Relaxed ordering is enough because the slots are read only after join.
    for (;;) {
        const size_t i = next.fetch_add(1, std::memory_order_relaxed) + begin;
        if (i >= end)
            return;
        const FileReport r = inspect(x, files[i], o.quick);
        unopened[i - begin] = r.unopened;
        std::string& out = outs[i - begin];
        out.reserve(o.quick ? 256 : 8192);
        // Text output writes this name unescaped, so replacing stray bytes keeps standard output
        // valid UTF-8.
        const std::string shown = shownName(files[i]);
        if (o.json)
            writeJson(out, x, shown, r, o.quick);
        else
            writeText(out, x, shown, r, o.quick);
    }
}

void writeAll(const std::string& s)
{
    std::fwrite(s.data(), 1, s.size(), stdout);
}

const char kHelp[] =
    "Usage: kaleidopix-cli exif [--json] [--quick] FILE...\n"
    "Shows the EXIF information of JPEG files, one block per file in order:\n"
    "whether the file has EXIF, the camera brand code, the shooting date, the orientation,\n"
    "the embedded thumbnail's position and length and every item that has a value\n"
    "(number, key name, Chinese title, English value, Chinese value).\n\n"
    "  --json   one JSON array with an object per file\n"
    "  --quick  the quick scan only (no item table)\n"
    "  --help   this text\n\n"
    "Exit status: 0 when every file could be opened, 1 otherwise, 2 for wrong arguments.\n";

} // namespace

// An empty file list is an argument error. Afterwards the exit code is 1 only when some file could
// not be opened; other load errors show only in the report.
int RunExifReport(const std::vector<std::string>& args)
{
    const CliArgs a = ParseCliArgs(args, {{}, {"json", "quick"}});
    int exitCode = kExitDone;
    if (EndsAtHelpOrError("exif", a, kHelp, exitCode))
        return exitCode;
    Options o;
    o.json = a.has("json");
    o.quick = a.has("quick");
    const std::vector<std::string>& files = a.files;
    if (files.empty())
        return ArgumentError("exif", "no files given");

    // Files are read in batches by every core; each batch is printed in order before the next
    // starts, so memory stays bounded however many files are given.
    const size_t cores = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    const size_t batch = o.quick ? 4096 : 1024;
    // hardware_concurrency may report 0, which the max turns into one engine. At most eight
    // engines exist, and each is reused for every batch.
    std::vector<CExifInfo> engines(cores);
    bool anyUnopened = false;
    if (!o.quick)
        itemHeads();   // built before the threads start
    if (o.json)
        writeAll("[");
    for (size_t begin = 0; begin < files.size(); begin += batch) {
        const size_t end = std::min(files.size(), begin + batch);
        std::vector<std::string> outs(end - begin);
        std::vector<char> unopened(end - begin, 0);
        std::atomic<size_t> next{0};
        // Allows one reading thread per eight files, capped by the engine count, minus the calling
        // thread, which reads too. For example, 20 files on eight cores give min(8, 3) − 1 = 2
        // helpers, and up to eight files give none. A batch is never empty, so the result cannot
        // drop below zero.
        const size_t helpers = std::min(cores, (end - begin + 7) / 8) - 1;
        std::vector<std::thread> threads;
        threads.reserve(helpers);
        for (size_t t = 0; t < helpers; ++t)
            threads.emplace_back([&, t] { readRange(engines[t + 1], files, begin, end, o, outs, unopened, next); });
        readRange(engines[0], files, begin, end, o, outs, unopened, next);
        for (std::thread& t : threads)
            t.join();
        for (size_t i = 0; i < outs.size(); ++i) {
            if (o.json)
                writeAll((begin + i == 0) ? "\n  " : ",\n  ");
            writeAll(outs[i]);
            anyUnopened = anyUnopened || unopened[i];
        }
    }
    if (o.json)
        writeAll("\n]\n");
    std::fflush(stdout);
    return anyUnopened ? 1 : 0;
}

} // namespace kx::cli
