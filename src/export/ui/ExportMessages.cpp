/*
 * Modal message boxes of the export windows share one object name. ExportRunMayStart shows an
 * error and returns false for an empty list. Otherwise it asks a question only when some picture
 * has no chosen area.
 */
#include "export/ui/ExportMessages.h"

#include "common/batch/BatchFileList.h"

namespace kx::exporter::ui {

void ShowExportMessage(QWidget* parent, const QString& caption, const QString& text, QMessageBox::Icon icon)
{
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("MessageBox_Export"));
    box.exec();
}

bool AskExportYesNo(QWidget* parent, const QString& caption, const QString& text)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setObjectName(QStringLiteral("MessageBox_Export"));
    // No is the default button, so pressing Enter declines.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

bool ExportRunMayStart(QWidget* parent, int pictureCount, bool anyWithoutArea)
{
    if (pictureCount == 0) {
        ShowExportMessage(parent, kCaptionHintSpaced, kx::common::kMsgListEmpty, QMessageBox::Critical);
        return false;
    }
    // When every picture has an area, the run starts without a question.
    return !anyWithoutArea ||
           AskExportYesNo(parent, kCaptionHint, QStringLiteral("有文件未设置裁剪区域，将进行自动裁剪，是否继续？"));
}

} // namespace kx::exporter::ui
