/*
 * Registers the exif verb, which turns each argument into local file-name bytes with
 * QFile::encodeName and hands the list to the shared EXIF report, returning its exit code.
 */
#include "cli/CliVerb.h"
#include "cli/ExifReport.h"

#include <QFile>

namespace {

int runExif(const QStringList& args)
{
    std::vector<std::string> raw;
    raw.reserve(size_t(args.size()));
    for (const QString& a : args) {
        const QByteArray b = QFile::encodeName(a);
        raw.emplace_back(b.constData(), size_t(b.size()));
    }
    return kx::cli::RunExifReport(raw);
}

} // namespace

KX_CLI_VERB(exif, "exif", "show the EXIF information of JPEG files ([--json] [--quick])", runExif);
