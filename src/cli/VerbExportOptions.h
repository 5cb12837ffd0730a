#pragma once
// What the export verbs share: numbers, the output type, the stamping options and the settings
// store they read the user's sizes and text looks from (never written).
#include "cli/CliArgs.h"
#include "export/ExportFileSet.h"

#include <QString>
#include <memory>

namespace kx::settings {
class TVxRegistryControl;
}
namespace kx::exporter {
class CExportPicAndVideoBase;
}

namespace kx::cli {

// A whole number from lo to hi in the option's value, when given; false with error set otherwise.
bool ExportNumberOption(const CliArgs& a, const char* name, int lo, int hi, int& target, QString& error);

// --type: ".JPG" (default), ".BMP", ".jpg" or ".bmp".
bool ExportTypeOption(const CliArgs& a, QString& extension, QString& error);

// --to: the output folder, created when missing; empty (each picture's own folder) when not given.
bool ExportFolderOption(const CliArgs& a, QString& folder, QString& error);

// The stamping choices of the print and video verbs.
struct ExportStampOptions {
    int memoSource = exporter::kMemoNone;
    QString memo;
    bool addDate = false;
    QString dateFormat;
    QString fixedDate;  // for pictures without a shooting date
};
// --memo TEXT | --memo-comment, --date | --date-format F, --fixed-date "YYYY/MM/DD HH:MM:SS".
// The format is parsed by the stamping engine (its error number is reported).
bool ExportStampOption(const CliArgs& a, exporter::CExportPicAndVideoBase& stamping, ExportStampOptions& o,
                       QString& error);

// The user's settings store, opened read-only in spirit: the verbs only read it.
std::unique_ptr<settings::TVxRegistryControl> OpenExportSettings();

// Help lines of the options above.
QString ExportStampHelp();

} // namespace kx::cli
