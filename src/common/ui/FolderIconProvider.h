#pragma once
#include <QFileIconProvider>
#include <QIcon>

class QFileSystemModel;

namespace kx::common {

// Icons for folder trees from the style alone. The stock provider asks the MIME database about
// every entry (the pictures of an opened folder included) on the GUI thread, and loading that
// database the first time blocks the window for tens of milliseconds.
class TFolderIconProvider : public QFileIconProvider {
public:
    TFolderIconProvider();
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;

private:
    QIcon folder_;
    QIcon file_;
    QIcon drive_;
};

// Gives the model its own TFolderIconProvider, which lives as long as the model.
void UseFolderIcons(QFileSystemModel* model);

} // namespace kx::common
