#pragma once
// The questions and messages of the desktop windows: message boxes for the user, answers of
// their own in tests.
#include <QMessageBox>
#include <QString>

class QWidget;

namespace kx::desktop {

class TDesktopMessages {
public:
    virtual ~TDesktopMessages() = default;
    virtual bool AskYesNo(QWidget* parent, const QString& text, const QString& caption, QMessageBox::Icon icon);
    virtual void Show(QWidget* parent, const QString& text, const QString& caption, QMessageBox::Icon icon);

    // The message boxes, for callers that were given none.
    static TDesktopMessages& Boxes();
};

} // namespace kx::desktop
