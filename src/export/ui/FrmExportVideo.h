#pragma once
// The video export window: the print export's window with a frame size instead of the print
// size, lengths in pixels, a fill colour per picture and no paper, prints or size warning.
#include "export/ui/FrmExportPic.h"

namespace kx::exporter::ui {

class TFrmExportVideo : public TFrmExportPic {
    Q_OBJECT
public:
    TFrmExportVideo(kx::common::TBatchToolServices& services, CExportPicAndVideoBase& stamping,
                    TFrmExportVideo_PreProcess& defaultsDialog, TFrmExportPicAndVideo_TextEffectSet& effectDialog,
                    const TExportVideoDefaultSet& defaults, const QString& videoTypeText, QString browseFolder = {},
                    QWidget* parent = nullptr);

    // The whole video export from the main window: the defaults dialog, then this window modal.
    static int Run(QWidget* parent, const QStringList& files, kx::common::TBatchToolServices& services,
                   const QString& browseFolder = {});
};

} // namespace kx::exporter::ui
