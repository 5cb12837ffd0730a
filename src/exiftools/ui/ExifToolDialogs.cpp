/*
 * Builds the two pieces the EXIF tools' start dialogs share: the OK/Cancel button row and a folder
 * prompt. Only Cancel is wired to reject, so OK closes the dialog only when the caller's `ok`
 * function itself accepts, which lets each dialog check its fields first and stay open on a
 * problem.
 */
#include "exiftools/ui/ExifToolDialogs.h"

#include "common/ui/BatchToolServices.h"
#include "common/ui/FrmSelectPathForm.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

#include <memory>

namespace kx::exiftools {

QHBoxLayout* OkCancelRow(QDialog* dialog, const std::function<void()>& ok)
{
    auto* okButton = new QPushButton(QStringLiteral("确　定"), dialog);
    okButton->setObjectName(QStringLiteral("Button_OK"));
    okButton->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取　消"), dialog);
    cancel->setObjectName(QStringLiteral("Button_Cancel"));
    cancel->setAutoDefault(false);
    QObject::connect(okButton, &QPushButton::clicked, dialog, ok);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(okButton);
    row->addWidget(cancel);
    return row;
}

QString ChooseFolder(QWidget* parent, kx::common::TBatchToolServices& services, const QString& preset)
{
    // `own` holds a chooser made here and deletes it when the function returns; a shared chooser
    // from the services is used when present and is not deleted here.
    std::unique_ptr<kx::common::TFrmSelectPathForm> own;
    kx::common::TFrmSelectPathForm* chooser = services.selectPathForm;
    if (!chooser) {
        own = std::make_unique<kx::common::TFrmSelectPathForm>(parent);
        chooser = own.get();
    }
    return chooser->Execute(preset) ? chooser->SelectedPath() : QString();
}

} // namespace kx::exiftools
