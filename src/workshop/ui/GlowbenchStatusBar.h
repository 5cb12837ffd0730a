#pragma once
// The workshop's status bar: the picture's size and depth, its file name (or the load failure),
// the zoom, the file size, the place in the strip, and the load / save / adjustment meter. The
// bottom rows of the screen along it bring the task bar up.
#include <QSize>
#include <QStatusBar>
#include <QString>

class QLabel;
class QProgressBar;

namespace kx::workshop {

enum GlowbenchStatusField { FieldResolution, FieldFileName, FieldZoom, FieldSize, FieldPosition, FieldCount };

// What the fields show; the bar only formats it.
struct TGlowbenchStatus {
    bool pictureShown = false;   // a picture is loaded and its details are known
    QSize size;
    QString depthText;           // "24bit", empty when unknown
    double zoomPercent = 100;
    qint64 fileSize = 0;
    bool loadFailed = false;
    QString fileName;            // without its folder; empty when no file
    bool modified = false;
    int position = 0;            // 1-based place in the strip, 0 when none
    int count = 0;
};

class TGlowbenchStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit TGlowbenchStatusBar(QWidget* parent = nullptr);

    void Show(const TGlowbenchStatus& status);
    QString Text(GlowbenchStatusField field) const;
    // Progress reported by a load or save on the worker: only the steps worth a repaint show.
    void ShowProgress(int percent);
    // Progress of the work on the window's own thread (the adjustments), every step.
    void SetMeter(int percent);

signals:
    // The pointer reached the screen's bottom rows over the bar.
    void taskbarZoneReached();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_fields[FieldCount] = {};
    QProgressBar* m_meter = nullptr;
};

} // namespace kx::workshop
