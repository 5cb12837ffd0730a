#pragma once
#include <QString>
#include <QStringList>

class QWidget;

namespace kx::browse {

// The main window's messages and confirmations; these show message boxes, tests answer themselves.
class TMainWindowMessages {
public:
    virtual ~TMainWindowMessages() = default;
    virtual void Warning(QWidget* owner, const QString& text, const QString& caption);
    virtual void ErrorBox(QWidget* owner, const QString& text, const QString& caption);
    // Before files go (to the trash, or for good with permanent).
    virtual bool ConfirmDelete(QWidget* owner, const QStringList& files, bool permanent);
    // Before the folder menu puts a folder into the trash.
    virtual bool ConfirmFolderDelete(QWidget* owner, const QString& folder);
};

} // namespace kx::browse
