/*
 * Shows the main window's warnings, errors and delete confirmations as modal message boxes; each
 * method is virtual, so a subclass can answer without a dialog.
 */
#include "browse/ui/MainWindowMessages.h"

#include "common/ui/FileDeleteQuestion.h"

#include <QMessageBox>

namespace kx::browse {

void TMainWindowMessages::Warning(QWidget* owner, const QString& text, const QString& caption)
{
    QMessageBox::warning(owner, caption, text);
}

void TMainWindowMessages::ErrorBox(QWidget* owner, const QString& text, const QString& caption)
{
    QMessageBox::critical(owner, caption, text);
}

bool TMainWindowMessages::ConfirmDelete(QWidget* owner, const QStringList& files, bool permanent)
{
    // Only the number of files goes to the question, not their names.
    return kx::common::ConfirmFileDelete(owner, int(files.size()), permanent);
}

bool TMainWindowMessages::ConfirmFolderDelete(QWidget* owner, const QString& folder)
{
    // True only when the user answers Yes.
    return QMessageBox::question(owner, QStringLiteral("确认文件夹删除"),
                                 QStringLiteral("确实要把文件夹 \"%1\" 放入回收站吗?").arg(folder)) == QMessageBox::Yes;
}

} // namespace kx::browse
