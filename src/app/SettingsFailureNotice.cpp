/*
 * Shows a non-modal warning over a window when the settings store cannot save. A failure already
 * recorded is shown at once through a queued call; otherwise the store's SaveFailed signal is
 * connected, also queued, so that a later failure shows the box.
 */
#include "app/SettingsFailureNotice.h"

#include "settings/VxRegistryControl.h"

#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>

namespace kx::app {

using kx::settings::TVxRegistryControl;

namespace {

void showBox(QWidget* window, const QString& reason)
{
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("错误"),
                                QStringLiteral("无法保存设置:\n%1\n\n本次运行中更改的设置在程序退出后不会保留。")
                                    .arg(reason),
                                QMessageBox::Ok, window);
    box->setObjectName(QStringLiteral("MessageBox_SettingsNotSaved"));
    // open() returns at once without a nested event loop, and WA_DeleteOnClose frees the box when
    // the user closes it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

} // namespace

void ShowSettingsFailureOver(TVxRegistryControl& store, QWidget* window)
{
    // Queued in both cases: the box comes up once the event loop runs, over a shown window.
    if (!store.SaveFailure().isEmpty()) {
        const QString reason = store.SaveFailure();
        QMetaObject::invokeMethod(window, [window, reason] { showBox(window, reason); }, Qt::QueuedConnection);
        // Returning here skips the connection, so later failures bring up no further box.
        return;
    }
    QObject::connect(&store, &TVxRegistryControl::SaveFailed, window,
                     [window](const QString& reason) { showBox(window, reason); }, Qt::QueuedConnection);
}

} // namespace kx::app
