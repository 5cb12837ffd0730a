/*
 * Tells the first running instance of the program from later ones and lets a later one pass work
 * to the first. InstanceLock takes an exclusive flock on a file in the private temporary folder.
 * The holder runs an InstanceServer on a user-only local socket, and a later start uses
 * InstanceClient to post a four-byte message number to it. Data travels separately in a hand-over
 * file: WriteHandOverFile creates it, and TakeHandOverFile reads and removes it.
 */
#include "platform/SingleInstance.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kx::platform {

// tempFolder must end in '/', as PrivateTempFolder returns it.
InstanceLock::InstanceLock(const QString& tempFolder)
    : path_(tempFolder + QString::fromLatin1(kInstanceName) + QStringLiteral(".lock"))
{
}

InstanceLock::~InstanceLock()
{
    release();
}

bool InstanceLock::alreadyHeld()
{
    // An open descriptor means this object already holds the lock, so no other instance holds it.
    if (fd_ >= 0)
        return false;
    // O_NOFOLLOW refuses a link at the lock path; a failure to open counts as the first instance.
    fd_ = ::open(QFile::encodeName(path_).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0)
        return false;
    int rc;
    do {
        // LOCK_NB returns at once instead of waiting for the holder; EINTR is retried.
        rc = ::flock(fd_, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        owned_ = true;
        return false;
    }
    // Only EWOULDBLOCK means another holder. Any other flock error counts as the first instance,
    // with the descriptor closed and held() false.
    const bool busy = errno == EWOULDBLOCK;
    ::close(fd_);
    fd_ = -1;
    return busy;
}

void InstanceLock::release()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    owned_ = false;
}

QString InstanceSocketPath(const QString& tempFolder)
{
    // The effective uid in the name keeps users' sockets apart even within one folder.
    return tempFolder + QStringLiteral("zoma-kaleidopix-%1.sock").arg(::geteuid());
}

InstanceServer::InstanceServer(const QString& socketPath, QObject* parent)
    : QObject(parent), path_(socketPath), server_(new QLocalServer(this))
{
    // UserAccessOption restricts the socket to the same user.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &InstanceServer::onNewConnection);
}

InstanceServer::~InstanceServer() = default;

bool InstanceServer::listen()
{
    // Removes a socket file left by an earlier run; done by anyone but the lock holder, it would
    // also cut off a live server.
    QLocalServer::removeServer(path_);
    return server_->listen(path_);
}

QString InstanceServer::errorString() const
{
    return server_->errorString();
}

void InstanceServer::onNewConnection()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Fewer than four bytes stay buffered until more arrive, so a message split across reads
        // is still decoded whole.
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // Each message is four bytes, little-endian; anything after a bad length is dropped
            // with the connection's end.
            while (socket->bytesAvailable() >= 4) {
                unsigned char b[4];
                socket->read(reinterpret_cast<char*>(b), 4);
                // Little-endian, e.g. the bytes 87 80 00 00 give 0x8087.
                const quint32 message = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<quint32>(b[3]) << 24);
                emit messageReceived(message);
            }
        });
        // Data that arrived before the handler was connected would raise no further readyRead, so
        // the signal is emitted once through the event loop.
        if (socket->bytesAvailable() > 0)
            QMetaObject::invokeMethod(socket, "readyRead", Qt::QueuedConnection);
    }
}

// socket_ has no parent and is deleted in the destructor.
InstanceClient::InstanceClient(const QString& socketPath) : path_(socketPath), socket_(new QLocalSocket)
{
}

InstanceClient::~InstanceClient()
{
    delete socket_;
}

bool InstanceClient::connectToFirst(int timeoutMs)
{
    socket_->connectToServer(path_);
    return socket_->waitForConnected(timeoutMs);
}

bool InstanceClient::post(std::uint32_t message, int timeoutMs)
{
    if (socket_->state() != QLocalSocket::ConnectedState)
        return false;
    const char b[4] = {static_cast<char>(message & 0xFF), static_cast<char>((message >> 8) & 0xFF),
                       static_cast<char>((message >> 16) & 0xFF), static_cast<char>((message >> 24) & 0xFF)};
    if (socket_->write(b, 4) != 4)
        return false;
    // Counts as success when the bytes were flushed within the timeout or nothing is left to
    // write.
    const bool ok = socket_->waitForBytesWritten(timeoutMs) || socket_->bytesToWrite() == 0;
    // One message is posted per connection; the client then disconnects and waits for the close.
    socket_->disconnectFromServer();
    if (socket_->state() != QLocalSocket::UnconnectedState)
        socket_->waitForDisconnected(timeoutMs);
    return ok;
}

bool WriteHandOverFile(const QString& path, const QByteArray& bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    bool ok = true;
    // write may store fewer bytes than asked, so the loop advances by what was stored; EINTR
    // retries.
    while (left > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        data += n;
        left -= n;
    }
    // A failing close also reports false, since write errors can surface there.
    return ::close(fd) == 0 && ok;
}

HandOverRead TakeHandOverFile(const QString& path, QByteArray* bytes)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    // lstat tells a missing file from an unreadable one without following a link.
    if (::lstat(native.constData(), &st) != 0)
        return HandOverRead::Missing;
    HandOverRead result = HandOverRead::Unreadable;
    // O_NONBLOCK keeps the open from blocking when a FIFO sits at the path; S_ISREG then refuses
    // anything but a regular file.
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            // E.g. a 253-byte file is read, while a 254-byte one is TooLong.
            if (st.st_size >= kHandOverLimit) {
                result = HandOverRead::TooLong;
            } else {
                char buf[kHandOverLimit];
                qsizetype got = 0;
                for (;;) {
                    const ssize_t n = ::read(fd, buf + got, sizeof buf - static_cast<size_t>(got));
                    if (n < 0 && errno == EINTR)
                        continue;
                    if (n < 0) {
                        got = -1;
                        break;
                    }
                    // Reading stops at end of file or once the buffer is full; a full buffer means
                    // the file grew past its checked size, and it counts as TooLong.
                    if (n == 0 || (got += n) >= kHandOverLimit)
                        break;
                }
                if (got >= kHandOverLimit) {
                    result = HandOverRead::TooLong;
                } else if (got >= 0) {
                    if (bytes)
                        *bytes = QByteArray(buf, got);
                    result = HandOverRead::Ok;
                }
            }
        }
        ::close(fd);
    }
    ::unlink(native.constData());
    // The file was unlinked just above whether or not it was read, so a bad file is not taken
    // again.
    return result;
}

} // namespace kx::platform
