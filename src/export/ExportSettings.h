#pragma once
// The export defaults as the settings store keeps them: print ("ExportPic"), video
// ("ExportVideo") and ID photos ("RegExport"), with their defaults and the limits a read obeys.
// The dialogs decide which values they store and when; reading is the same for everyone.
#include "export/ExportFileSet.h"
#include "export/IdPhotoLayout.h"
#include "export/VideoExport.h"

#include <QString>

namespace kx::settings {
class TVxRegistryControl;
}

namespace kx::exporter {

inline const QString kPrintSection = QStringLiteral("ExportPic");
inline const QString kVideoSection = QStringLiteral("ExportVideo");
inline const QString kIdSection = QStringLiteral("RegExport");

// The file types of the process dialog, by "ExtIndex".
inline const QString kExportExtensions[] = {QStringLiteral(".JPG"), QStringLiteral(".BMP"), QStringLiteral(".jpg"),
                                            QStringLiteral(".bmp")};

// The print defaults; PhotoSize is clamped to a list of sizeCount entries.
TExportPicDefaultSet LoadExportPicDefaults(settings::TVxRegistryControl& store, int sizeCount);
TExportVideoDefaultSet LoadExportVideoDefaults(settings::TVxRegistryControl& store);
// The ID defaults, every length converted to pixels at the stored resolution; only the sheet
// margins of the stored AdjustRS choice are read.
TRegExportDefaultSet LoadRegExportDefaults(settings::TVxRegistryControl& store);
// The process dialog's choices in a section; NewFolder is the newest recent folder when the new
// folder is used, else empty.
TExportProcessOptions LoadExportProcessOptions(settings::TVxRegistryControl& store, const QString& section);

// The memo source, common text and date switches of the stamping part of a section.
void LoadStampDefaults(settings::TVxRegistryControl& store, const QString& section, int& memoSource, QString& memo,
                       bool& addDate, bool& addDateNP, QString& fixedDate);

} // namespace kx::exporter
