#pragma once
#include <QObject>
#include <QString>

class QTimer;

namespace kx::browse {

// The program-wide hint handler: hints appear 500 ms after the mouse comes to rest and hide
// after 1000 ms, black on RGB(255, 255, 204), except over the EXIF lists, whose hints are white
// on RGB(210, 0, 105). Installed on the application by the start sequence; removing it (by
// destroying it) brings back the hints as they were.
class TProgramHints : public QObject {
    Q_OBJECT
public:
    static constexpr int kWakeUpDelayMs = 500;
    static constexpr int kHideAfterMs = 1000;

    explicit TProgramHints(QObject* parent = nullptr);
    ~TProgramHints() override;

    // True for a widget inside one of the EXIF lists (by the lists' object names).
    static bool InExifList(const QObject* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString oldStyle_;
    QTimer* hide_ = nullptr;
};

} // namespace kx::browse
