#pragma once
#include <QObject>
#include <QString>

namespace kx::app {

// Proof of life for an outside watcher: while the GUI thread's event loop serves events (its own
// or a modal dialog's), a timer touches a file every quarter second, so a file that stops
// changing means the loop is blocked. The robustness run (scripts/monkey.sh) names the file in
// KALEIDOPIX_HEARTBEAT and reports a hang when its time stamp gets old; without the variable
// nothing is started.
class TEventLoopHeartbeat : public QObject {
public:
    static constexpr int kIntervalMs = 250;
    static constexpr const char* kEnvironmentVariable = "KALEIDOPIX_HEARTBEAT";

    // Starts beating into `path` (created when missing); false when the file cannot be opened.
    TEventLoopHeartbeat(const QString& path, QObject* parent);
    ~TEventLoopHeartbeat() override;
    bool Beating() const { return fd_ >= 0; }

    // The heartbeat the environment asks for, parented to `parent`; null when not asked.
    static TEventLoopHeartbeat* StartFromEnvironment(QObject* parent);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    int fd_ = -1;
};

} // namespace kx::app
