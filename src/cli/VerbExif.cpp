#include "cli/CliVerb.h"
#include "exif/ExifInfo.h"

#include <QFile>
#include <cstdio>
#include <string>

using kx::exif::CExifInfo;

namespace {

void appendJsonString(std::string& out, const std::string& s)
{
    out += '"';
    for (unsigned char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += char(c);
            }
        }
    }
    out += '"';
}

const char* loadError(int code)
{
    switch (code) {
    case -1: return "the EXIF segment ends before its stated length";
    case -3: return "not a JPEG file";
    case -4: return "cannot open the file";
    default: return nullptr;
    }
}

struct FileReport {
    std::string file;
    const char* error = nullptr;
    bool hasExif = false;
    int makerCode = 0;
    std::string shot;
    int orientation = -1;
    int thumbPos = -1;
    int thumbLen = -1;
};

FileReport inspect(CExifInfo& x, const std::string& path, const std::string& shown, bool quick)
{
    FileReport r;
    r.file = shown;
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
    r.error = loadError(size);
    if (size <= 0)
        return r;
    x.GetShotDateTime(path, true, r.shot, size, true);
    if (quick)
        r.makerCode = CExifInfo::MakerCodeFor(x.CameraMake);
    r.orientation = x.GetOrientation();
    r.thumbPos = x.ThumbPos;
    r.thumbLen = x.ThumbLength;
    return r;
}

void writeJson(std::string& out, const CExifInfo& x, const FileReport& r, bool quick, bool first)
{
    out += first ? "\n  {" : ",\n  {";
    out += "\"file\":";
    appendJsonString(out, r.file);
    if (r.error) {
        out += ",\"error\":";
        appendJsonString(out, r.error);
    }
    out += ",\"has_exif\":";
    out += r.hasExif ? "true" : "false";
    out += ",\"maker_code\":" + std::to_string(r.makerCode);
    out += ",\"shot\":";
    appendJsonString(out, r.shot);
    out += ",\"orientation\":" + std::to_string(r.orientation);
    out += ",\"thumb_pos\":" + std::to_string(r.thumbPos);
    out += ",\"thumb_len\":" + std::to_string(r.thumbLen);
    if (!quick) {
        out += ",\"items\":[";
        bool firstItem = true;
        for (int n = 1; n <= kx::exif::kExifItemCount; ++n) {
            if (!x.ItemHasValue(n))
                continue;
            out += firstItem ? "\n    {" : ",\n    {";
            firstItem = false;
            out += "\"n\":" + std::to_string(n) + ",\"key\":";
            appendJsonString(out, x.Items[size_t(n)].KeyName);
            out += ",\"zh_title\":";
            appendJsonString(out, x.Items[size_t(n)].ChineseTitle);
            out += ",\"en\":";
            appendJsonString(out, x.ItemValue(n, kx::exif::kLangEnglish));
            out += ",\"zh\":";
            appendJsonString(out, x.ItemValue(n, kx::exif::kLangChinese));
            out += '}';
        }
        out += firstItem ? "]" : "\n  ]";
    }
    out += '}';
}

void writeText(std::string& out, const CExifInfo& x, const FileReport& r, bool quick)
{
    out += "File: " + r.file + "\n";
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

void flush(std::string& out)
{
    std::fwrite(out.data(), 1, out.size(), stdout);
    out.clear();
}

int runExif(const QStringList& args)
{
    bool json = false;
    bool quick = false;
    QStringList files;
    for (const QString& a : args) {
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            kx::cli::out(QStringLiteral(
                "Usage: kaleidopix-cli exif [--json] [--quick] FILE...\n"
                "Shows the EXIF information of JPEG files, one block per file in order:\n"
                "whether the file has EXIF, the camera brand code, the shooting date, the orientation,\n"
                "the embedded thumbnail's position and length and every item that has a value\n"
                "(number, key name, Chinese title, English value, Chinese value).\n\n"
                "  --json   one JSON array with an object per file\n"
                "  --quick  the quick scan only (no item table)\n"
                "  --help   this text\n\n"
                "Exit status: 0 when every file could be opened, 1 otherwise, 2 for wrong arguments.\n"));
            return 0;
        }
        if (a == QLatin1String("--json"))
            json = true;
        else if (a == QLatin1String("--quick"))
            quick = true;
        else if (a.startsWith(QLatin1String("--")) && a.size() > 2) {
            kx::cli::err(QStringLiteral("kaleidopix-cli exif: unknown option '%1' (see exif --help)\n").arg(a));
            return 2;
        } else
            files << a;
    }
    if (files.isEmpty()) {
        kx::cli::err(QStringLiteral("kaleidopix-cli exif: no files given (see exif --help)\n"));
        return 2;
    }

    CExifInfo x;
    bool anyUnopened = false;
    std::string out;
    out.reserve(1 << 16);
    if (json)
        out += "[";
    for (int i = 0; i < files.size(); ++i) {
        const QByteArray native = QFile::encodeName(files[i]);
        const FileReport r = inspect(x, std::string(native.constData(), size_t(native.size())), files[i].toStdString(), quick);
        if (x.LoadResult == -4)
            anyUnopened = true;
        if (json)
            writeJson(out, x, r, quick, i == 0);
        else
            writeText(out, x, r, quick);
        if (out.size() > (1 << 16))
            flush(out);
    }
    if (json)
        out += "\n]\n";
    flush(out);
    std::fflush(stdout);
    return anyUnopened ? 1 : 0;
}

} // namespace

KX_CLI_VERB(exif, "exif", "show the EXIF information of JPEG files ([--json] [--quick])", runExif);
