// convert: the convert tool's JPEG/BMP run over many pictures.
#include "cli/CliBatchHost.h"
#include "cli/CliVerb.h"
#include "cli/VerbImageOutput.h"
#include "common/batch/FileOperation.h"
#include "imagetools/ConvertFile.h"
#include "imagetools/ImageOutput.h"

#include <QFileInfo>

using namespace kx::cli;
using namespace kx::imagetools;

namespace {

const char* const kVerb = "convert";

const char* const kHelp =
    "Usage: kaleidopix-cli convert --to-format=jpg|bmp [--to=DIR] [options] FILE...\n"
    "Writes each picture as <name>.JPG or <name>.BMP into DIR (created when missing), or beside\n"
    "its source without --to.\n\n"
    "  --to-format=jpg|bmp   the new type\n"
    "  --lower-case          write the extension in lower case (.jpg, .bmp)\n"
    "  --quality=Q           JPEG quality 1..100 (default 95)\n"
    "  --delete-same-type    with --to: first delete every file of the new type in DIR; no\n"
    "                        file-exists question is asked afterwards. Refused when DIR holds\n"
    "                        one of the FILEs\n"
    "  --to-trash            with --delete-same-type: move them to the trash instead\n";

int run(const QStringList& args)
{
    const CliArgs a =
        ParseVerbArgs(args, {{"to-format", "quality", "to", "overwrite"}, {"lower-case", "delete-same-type", "to-trash"}});
    int exitCode = kExitDone;
    if (EndsAtHelpOrError(kVerb, a, QString::fromLatin1(kHelp) + CliCommonHelp(), exitCode))
        return exitCode;
    TConvertOptions o;
    // Lowered first, so "JPG" or "Bmp" are accepted as well.
    const QString format = QtValue(a, "to-format").toLower();
    if (format == QLatin1String("jpg"))
        o.target = ConvertTarget::Jpeg;
    else if (format == QLatin1String("bmp"))
        o.target = ConvertTarget::Bmp;
    else
        return ArgumentError(kVerb, QStringLiteral("--to-format takes jpg or bmp"));
    bool ok = true;
    // 95 is the default; a value that does not read as an int, or lies outside 1..100, is refused.
    o.jpegQuality = a.hasValue("quality") ? QtValue(a, "quality").toInt(&ok) : 95;
    if (!ok || o.jpegQuality < 1 || o.jpegQuality > 100)
        return ArgumentError(kVerb, QStringLiteral("--quality takes 1 to 100"));
    o.lowerCase = a.has("lower-case");
    o.useNewPath = a.hasValue("to");
    o.deleteSameType = a.has("delete-same-type");
    o.toTrash = a.has("to-trash");
    // Deleting files of the new type is only allowed in a --to folder, and trashing only as part
    // of that deletion, so each switch requires the one before it.
    if (o.deleteSameType && !o.useNewPath)
        return ArgumentError(kVerb, QStringLiteral("--delete-same-type needs --to"));
    if (o.toTrash && !o.deleteSameType)
        return ArgumentError(kVerb, QStringLiteral("--to-trash goes with --delete-same-type"));
    TCliBatchHost::Mode overwrite;
    if (!TCliBatchHost::ReadMode(a, overwrite))
        return ArgumentError(kVerb, TCliBatchHost::kModeError);
    const QStringList files = QtFiles(a);
    if (files.isEmpty())
        return ArgumentError(kVerb, QStringLiteral("no files given"));
    // Emptying the folder the pictures are in would delete what the run was asked to convert.
    if (o.deleteSameType && FolderHoldsSource(QtValue(a, "to"), files))
        return ArgumentError(kVerb, QStringLiteral("--delete-same-type would empty the folder of files given to convert: %1")
                                        .arg(QtValue(a, "to")));
    // The folder is prepared only after every argument check, so a refused run creates no folder.
    if (o.useNewPath) {
        if (!PrepareToFolder(a, kVerb, o.folder))
            return kExitFailed;
    }
    CConvertFile converter(o);
    kx::common::TFileOperation fileOp;
    // A PrepareFolder failure, such as one while removing files of the new type, is only printed;
    // the conversion still runs.
    if (!converter.PrepareFolder(fileOp, files))
        err(QStringLiteral("kaleidopix-cli %1: %2\n").arg(QLatin1String(kVerb), fileOp.LastError()));
    TCliBatchHost host(overwrite);
    return PrintBatchResults(files, converter.Run(files, host), kx::cli::out);
}

} // namespace

KX_CLI_VERB(convert, "convert", "convert pictures to JPEG or BMP files", run);
