/*
 * Holds a screen-saver inhibition through the session bus. Inhibit calls the service's Inhibit
 * method and keeps the returned cookie, and Release hands that cookie to UnInhibit. The destructor
 * calls Release, so a held inhibition is given back.
 */
#include "platform/ScreenSaverInhibitor.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>

namespace kx::platform {

namespace {
const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");
constexpr int kCallTimeoutMs = 2000;
} // namespace

TScreenSaverInhibitor::~TScreenSaverInhibitor()
{
    Release();
}

bool TScreenSaverInhibitor::Inhibit(const QString& reason)
{
    if (held_)
        return true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a connected bus, its interface or a registered service, Inhibit reports false and
    // nothing is held.
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(kService).value())
        return false;
    QDBusInterface screenSaver(kService, kPath, kService, bus);
    screenSaver.setTimeout(kCallTimeoutMs);
    // Falls back to a fixed name when the application has set none.
    const QString app = QCoreApplication::applicationName().isEmpty() ? QStringLiteral("Kaleidopix")
                                                                       : QCoreApplication::applicationName();
    const QDBusReply<uint> reply = screenSaver.call(QStringLiteral("Inhibit"), app, reason);
    if (!reply.isValid())
        return false;
    cookie_ = reply.value();
    held_ = true;
    return true;
}

void TScreenSaverInhibitor::Release()
{
    if (!held_)
        return;
    // held_ is cleared before any call, so a lost bus still leaves the object unheld; the NoBlock
    // call does not wait for a reply.
    held_ = false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusInterface screenSaver(kService, kPath, kService, bus);
    screenSaver.setTimeout(kCallTimeoutMs);
    screenSaver.call(QDBus::NoBlock, QStringLiteral("UnInhibit"), cookie_);
}

} // namespace kx::platform
