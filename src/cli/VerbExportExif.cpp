// export-exif and import-exif: EXIF info side files (".DEI") on the command line.
#include "cli/CliBatchHost.h"
#include "cli/CliVerb.h"
#include "exif/ExifInfo.h"
#include "exiftools/ExifInfoExport.h"
#include "exiftools/ExifInfoImport.h"

#include <QDir>
#include <QFileInfo>

using namespace kx::cli;
using namespace kx::exiftools;

namespace {

// Prints a prefixed message to the error stream and returns kExitFailed; it is used for folder and
// preparation problems, while bad arguments go through ArgumentError.
int setupError(const char* verb, const QString& text)
{
    kx::cli::err(QStringLiteral("kaleidopix-cli %1: %2\n").arg(QLatin1String(verb), text));
    return kExitFailed;
}

// Each collected error line is indented by two spaces; both verbs print these after the per-file
// results.
void printErrors(const TExifErrorList& errors)
{
    for (const QString& line : errors.Lines())
        kx::cli::err(QStringLiteral("  ") + line + QLatin1Char('\n'));
}

int runExport(const QStringList& args)
{
    const CliArgs a = ParseVerbArgs(args, {{"folder", "to", "overwrite"}, {}});
    int exitCode = kExitDone;
    if (EndsAtHelpOrError("export-exif", a, QStringLiteral(
            "Usage: kaleidopix-cli export-exif [--to=DIR] (FILE... | --folder=DIR)\n"
            "Saves the EXIF block of each JPEG into an info file named after the picture with \".DEI\"\n"
            "appended, in the subfolder \"Exif Info\" of the picture's folder. An existing info file\n"
            "answered \"no\" gets a free name (IMG_1.JPG_(001).DEI); after \"no to all\" later existing\n"
            "files are left alone.\n\n"
            "  --folder=DIR  every file of DIR (other files than JPEG are passed over silently)\n"
            "  --to=DIR      save into DIR/Exif Info/ instead (created when missing)\n")
            + CliCommonHelp(), exitCode))
        return exitCode;
    // The overwrite mode is read before the file sources are checked.
    TCliBatchHost::Mode mode;
    if (!TCliBatchHost::ReadMode(a, mode))
        return ArgumentError("export-exif", TCliBatchHost::kModeError);
    CExifInfoExport::Options o;
    QStringList files = QtFiles(a);
    // --folder replaces the file list: the folder is checked, its files are listed, and folderMode
    // is set.
    if (a.hasValue("folder")) {
        if (!files.isEmpty())
            return ArgumentError("export-exif", QStringLiteral("give files or --folder, not both"));
        const QString problem = CExifInfoExport::CheckFolder(QtValue(a, "folder"));
        if (!problem.isEmpty())
            return setupError("export-exif", problem);
        o.folderMode = true;
        files = CExifInfoExport::FolderFiles(QtValue(a, "folder"));
    } else if (!CExifInfoExport::CheckList(files).isEmpty()) {
        return ArgumentError("export-exif", CExifInfoExport::CheckList(files));
    }
    if (a.hasValue("to")) {
        // A --to that is blank after trimming is refused as a setup error.
        QString to = QtValue(a, "to").trimmed();
        if (to.isEmpty())
            return setupError("export-exif", QStringLiteral("保存文件的新路径名不能为空!"));
        // The info folder is made absolute with "/Exif Info/" appended; run from /home/x, --to=out
        // gives "/home/x/out/Exif Info/".
        o.infoFolder = QDir(to).absolutePath() + QStringLiteral("/Exif Info/");
        const QString problem = CExifInfoExport::PrepareTargetFolder(o.infoFolder);
        if (!problem.isEmpty())
            return setupError("export-exif", problem);
    }
    kx::exif::CExifInfo engine;
    TCliBatchHost host(mode);
    CExifInfoExport exporter(engine, o);
    // Only the results decide the exit code; the error list printed afterwards does not change it.
    const int code = PrintBatchResults(files, exporter.Run(files, host), kx::cli::out);
    printErrors(exporter.Errors());
    return code;
}

int runImport(const QStringList& args)
{
    const CliArgs a = ParseVerbArgs(args, {{"folder", "from-folder", "from-file", "overwrite"}, {"all"}});
    int exitCode = kExitDone;
    if (EndsAtHelpOrError("import-exif", a, QStringLiteral(
            "Usage: kaleidopix-cli import-exif [--from-folder=DIR | --from-file=F.DEI] [--all] (FILE... | --folder=DIR)\n"
            "Writes the EXIF block kept in an info file back into each JPEG (its EXIF segment is\n"
            "replaced; the picture data and the other segments stay). By default the info file is\n"
            "\"Exif Info/<name>.DEI\" beside the picture, and only JPEGs without EXIF are processed.\n\n"
            "  --folder=DIR       every file of DIR (other files than JPEG are passed over silently)\n"
            "  --from-folder=DIR  the info files are DIR/<name>.DEI\n"
            "  --from-file=F      one info file for every picture\n"
            "  --all              also JPEGs that already have EXIF\n")
            + CliCommonHelp(), exitCode))
        return exitCode;
    TCliBatchHost::Mode mode;
    if (!TCliBatchHost::ReadMode(a, mode))
        return ArgumentError("import-exif", TCliBatchHost::kModeError);
    // The two info-file sources exclude each other; with neither, o.source keeps its default.
    if (a.hasValue("from-folder") && a.hasValue("from-file"))
        return ArgumentError("import-exif", QStringLiteral("give --from-folder or --from-file, not both"));
    CExifInfoImport::Options o;
    // --all lifts the default restriction to JPEGs that have no EXIF yet.
    o.onlyWithoutExif = !a.has("all");
    QStringList files = QtFiles(a);
    if (a.hasValue("folder")) {
        if (!files.isEmpty())
            return ArgumentError("import-exif", QStringLiteral("give files or --folder, not both"));
        const QString problem = CExifInfoExport::CheckFolder(QtValue(a, "folder"));
        if (!problem.isEmpty())
            return setupError("import-exif", problem);
        o.folderMode = true;
        // The picture folder is passed on as an absolute path.
        o.sourceFolder = QDir(QtValue(a, "folder")).absolutePath();
        files = CExifInfoExport::FolderFiles(QtValue(a, "folder"));
    } else {
        if (!CExifInfoImport::CheckList(files).isEmpty())
            return ArgumentError("import-exif", CExifInfoImport::CheckList(files));
        // With one picture folder its "Exif Info" subfolder must be there.
        QString folder = QFileInfo(files[0]).absolutePath();
        // sourceFolder stays set only when all files share one folder: a/1.jpg and a/2.jpg give
        // ".../a", while a/1.jpg and b/2.jpg clear it. Once cleared, no absolute path matches the
        // empty string, so it stays empty.
        for (const QString& f : files) {
            if (QFileInfo(f).absolutePath() != folder)
                folder.clear();
        }
        o.sourceFolder = folder;
    }
    if (a.hasValue("from-folder")) {
        o.source = CExifInfoImport::Source::OtherFolder;
        o.otherFolder = QtValue(a, "from-folder");
    } else if (a.hasValue("from-file")) {
        o.source = CExifInfoImport::Source::SingleFile;
        o.singleFile = QtValue(a, "from-file");
    }
    kx::exif::CExifInfo engine;
    CExifInfoImport importer(engine, o);
    // Prepare must run before Run; any text it returns is a setup error and stops the verb before
    // any file is touched.
    const QString problem = importer.Prepare();
    if (!problem.isEmpty())
        return setupError("import-exif", problem);
    TCliBatchHost host(mode);
    const int code = PrintBatchResults(files, importer.Run(files, host), kx::cli::out);
    printErrors(importer.Errors());
    return code;
}

} // namespace

KX_CLI_VERB(exportExif, "export-exif", "save the EXIF block of JPEG files into .DEI info files", runExport);
KX_CLI_VERB(importExif, "import-exif", "write EXIF blocks from .DEI info files back into JPEG files", runImport);
