/*
 * Runs the video export as a print export window given video defaults and the chosen frame type's
 * text. Run keeps the stamping settings, the text-effect dialog and the defaults dialog on its
 * stack for the whole export. After OK in the defaults dialog, the window is built from its
 * defaults and type text. The defaults dialog is reshaped for reuse from the window, the files are
 * added, and the window runs modally.
 */
#include "export/ui/FrmExportVideo.h"

#include "common/ui/BatchToolServices.h"
#include "export/ExportPicAndVideoBase.h"
#include "export/ui/FrmExportPicAndVideo_TextEffectSet.h"
#include "export/ui/FrmExportVideo_PreProcess.h"

#include <QLabel>

namespace kx::exporter::ui {

TFrmExportVideo::TFrmExportVideo(kx::common::TBatchToolServices& services, CExportPicAndVideoBase& stamping,
                                 TFrmExportVideo_PreProcess& defaultsDialog,
                                 TFrmExportPicAndVideo_TextEffectSet& effectDialog,
                                 const TExportVideoDefaultSet& defaults, const QString& videoTypeText,
                                 QString browseFolder, QWidget* parent)
    : TFrmExportPic(services, stamping, defaultsDialog, effectDialog, defaults, std::move(browseFolder), parent)
{
    SetVideoTypeText(videoTypeText);
}

int TFrmExportVideo::Run(QWidget* parent, const QStringList& files, kx::common::TBatchToolServices& services,
                         const QString& browseFolder)
{
    CExportPicAndVideoBase stamping(services.store, ExportMode::Video);
    TFrmExportPicAndVideo_TextEffectSet effects(ExportMode::Video, parent);
    TFrmExportVideo_PreProcess defaults(stamping, effects, services.store, parent);
    // Cancelling the defaults ends the export before any window is built.
    if (defaults.exec() != QDialog::Accepted)
        return QDialog::Rejected;
    // The type text is read while the size group is still shown and the combo holds the accepted
    // type.
    TFrmExportVideo window(services, stamping, defaults, effects, defaults.Defaults(), defaults.VideoTypeText(),
                           browseFolder, parent);
    defaults.ConfigureForWindow();
    // The effect dialog's preview is turned on only once there is a window to preview in.
    effects.SetPreviewEnabled(true);
    window.AddFiles(files);
    return window.exec();
}

} // namespace kx::exporter::ui
