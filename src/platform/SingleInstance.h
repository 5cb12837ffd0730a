#pragma once
#include <QByteArray>
#include <QObject>
#include <QString>
#include <cstdint>

class QLocalServer;
class QLocalSocket;

namespace kx::platform {

// Name of the per-user instance lock and of the hand-over socket.
inline constexpr char kInstanceName[] = "Zoma Kaleidopix";
// The message number a second instance posts to the first one.
inline constexpr std::uint32_t kHandOverMessage = 0x8087;
// Hand-over file in the private temporary folder, holding the path bytes and nothing else.
inline constexpr char kHandOverFileName[] = "~filetomess.tmp";
// A hand-over file of this size or more is dropped.
inline constexpr int kHandOverLimit = 254;

// The per-user lock that tells the first instance from later ones. The kernel releases it when
// the holder ends in any way, so a crashed instance never blocks the next start.
class InstanceLock {
public:
    explicit InstanceLock(const QString& tempFolder);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // True when another running instance holds the lock. When the lock file cannot be opened at
    // all, this start counts as the first instance.
    bool alreadyHeld();
    bool held() const { return fd_ >= 0 && owned_; }
    void release();

private:
    QString path_;
    int fd_ = -1;
    bool owned_ = false;
};

// The local socket path of the first instance inside the private temporary folder.
QString InstanceSocketPath(const QString& tempFolder);

// Receives the message numbers that later instances post; lives in the first instance.
class InstanceServer : public QObject {
    Q_OBJECT
public:
    explicit InstanceServer(const QString& socketPath, QObject* parent = nullptr);
    ~InstanceServer() override;
    // Removes a socket left behind by an earlier run (only the lock holder may call this).
    bool listen();
    QString errorString() const;

signals:
    void messageReceived(quint32 message);

private:
    void onNewConnection();
    QString path_;
    QLocalServer* server_;
};

// The second instance's side: finds the first instance and posts one message to it.
class InstanceClient {
public:
    explicit InstanceClient(const QString& socketPath);
    ~InstanceClient();
    InstanceClient(const InstanceClient&) = delete;
    InstanceClient& operator=(const InstanceClient&) = delete;
    // True when a first instance answers.
    bool connectToFirst(int timeoutMs = 2000);
    bool post(std::uint32_t message, int timeoutMs = 2000);

private:
    QString path_;
    QLocalSocket* socket_;
};

// Creates or truncates the hand-over file without following a link (mode 0600) and writes
// the bytes. False when the file cannot be created or written.
bool WriteHandOverFile(const QString& path, const QByteArray& bytes);

enum class HandOverRead {
    Missing,     // no file: nothing to do
    Unreadable,  // could not be opened or read: deleted
    TooLong,     // kHandOverLimit bytes or more: deleted
    Ok,          // read and deleted
};

// Takes the hand-over file: reads it when it is shorter than kHandOverLimit and removes it in
// every case but Missing.
HandOverRead TakeHandOverFile(const QString& path, QByteArray* bytes);

} // namespace kx::platform
