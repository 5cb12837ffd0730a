/*
 * Asks before count files are deleted, with wording for the trash or for permanent removal.
 */
#include "common/ui/FileDeleteQuestion.h"

#include <QMessageBox>

namespace kx::common {

bool ConfirmFileDelete(QWidget* owner, int count, bool permanent)
{
    const QString text = permanent ? QStringLiteral("确实要永久删除这 %1 个文件吗?").arg(count)
                                   : QStringLiteral("确实要把这 %1 个文件放入回收站吗?").arg(count);
    // Any other button, or closing the box, counts as no.
    return QMessageBox::question(owner, QStringLiteral("确认文件删除"), text) == QMessageBox::Yes;
}

} // namespace kx::common
