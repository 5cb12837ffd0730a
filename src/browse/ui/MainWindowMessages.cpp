#include "browse/ui/MainWindowMessages.h"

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
    const QString text = permanent ? QStringLiteral("确实要永久删除这 %1 个文件吗?").arg(files.size())
                                   : QStringLiteral("确实要把这 %1 个文件放入回收站吗?").arg(files.size());
    return QMessageBox::question(owner, QStringLiteral("确认文件删除"), text) == QMessageBox::Yes;
}

bool TMainWindowMessages::ConfirmFolderDelete(QWidget* owner, const QString& folder)
{
    return QMessageBox::question(owner, QStringLiteral("确认文件夹删除"),
                                 QStringLiteral("确实要把文件夹 \"%1\" 放入回收站吗?").arg(folder)) == QMessageBox::Yes;
}

} // namespace kx::browse
