#pragma once
#include <QObject>
#include <QPoint>

class QTimer;

namespace kx::browse {

class TFrmMain;
class TMainBrowser;

// The main window's key dispatcher (scan codes, KeyScanCodes.h) and the idle step that serves
// a key or a wheel turn which came while a picture operation ran.
class TMainKeys : public QObject {
    Q_OBJECT
public:
    TMainKeys(TMainBrowser& browser, TFrmMain& window);
    ~TMainKeys() override;

    // The dispatcher; true when handled.
    bool DispatchKey(int code, bool shift = false);
    // Called for every key press to the window; true when consumed. A key that comes while the
    // window is not ready is held and served by the idle step.
    bool KeyPressed(int code, bool shift);
    int PendingKey() const { return pendingKey_; }
    // Serves the held key or wheel turn once nothing runs any more.
    void Idle();
    // A picture operation ended: a held key is served from the event loop.
    void ServeHeldLater();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TMainBrowser& b_;
    TFrmMain& w_;
    QTimer* idle_;
    int pendingKey_ = 0;
    bool pendingShift_ = false;
    int wheelDelta_ = 0;
    QPoint wheelPos_;
};

} // namespace kx::browse
