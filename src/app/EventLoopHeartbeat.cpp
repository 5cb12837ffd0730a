/*
 * Keeps a file's modification time fresh from the GUI thread's timer. The constructor opens or
 * creates the file, touches it once and starts a repeating timer whose events touch it again. When
 * the open fails, no timer starts.
 */
#include "app/EventLoopHeartbeat.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kx::app {

TEventLoopHeartbeat::TEventLoopHeartbeat(const QString& path, QObject* parent) : QObject(parent)
{
    // Mode 0600 applies only when the file is created, and O_CLOEXEC keeps the descriptor out of
    // programs this process starts.
    fd_ = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        qWarning("kaleidopix: cannot open the heartbeat file %s", qPrintable(path));
        return;
    }
    ::futimens(fd_, nullptr);
    startTimer(kIntervalMs);
}

TEventLoopHeartbeat::~TEventLoopHeartbeat()
{
    if (fd_ >= 0)
        ::close(fd_);
}

TEventLoopHeartbeat* TEventLoopHeartbeat::StartFromEnvironment(QObject* parent)
{
    const QString path = qEnvironmentVariable(kEnvironmentVariable);
    if (path.isEmpty())
        return nullptr;
    return new TEventLoopHeartbeat(path, parent);
}

void TEventLoopHeartbeat::timerEvent(QTimerEvent*)
{
    // Only the time stamp changes: the watcher compares it with its own clock.
    ::futimens(fd_, nullptr);
}

} // namespace kx::app
