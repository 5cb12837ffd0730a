/*
 * The default messages: modal boxes run with exec, with one shared instance for callers that were
 * given none.
 */
#include "desktop/ui/DesktopMessages.h"

namespace kx::desktop {

bool TDesktopMessages::AskYesNo(QWidget* parent, const QString& text, const QString& caption, QMessageBox::Icon icon)
{
    QMessageBox box(icon, caption, text, QMessageBox::Yes | QMessageBox::No, parent);
    // Any answer other than Yes counts as no, closing the box included.
    return box.exec() == QMessageBox::Yes;
}

void TDesktopMessages::Show(QWidget* parent, const QString& text, const QString& caption, QMessageBox::Icon icon)
{
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    box.exec();
}

TDesktopMessages& TDesktopMessages::Boxes()
{
    static TDesktopMessages boxes;
    return boxes;
}

} // namespace kx::desktop
