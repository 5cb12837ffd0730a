/*
 * Formats a TGlowbenchStatus into labels created in enum order and added left to right, with a
 * progress meter on the right. Show rewrites every field from the struct each time. ShowProgress
 * passes a percentage through MeterAccepts with a step of 20, whereas SetMeter applies every
 * value. An event filter on the bar and on its children at construction emits taskbarZoneReached
 * whenever the pointer moves within the bottom rows of the screen.
 */
#include "workshop/ui/GlowbenchStatusBar.h"

#include "common/ui/LoadMeterRule.h"

#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScreen>
#include <cmath>

namespace kx::workshop {

namespace {
const QString kLoadFailed = QStringLiteral("[载入文件失败!]");
constexpr int kMeterStep = 20;
constexpr int kMeterWidth = 160;
constexpr int kTaskbarZone = 5;     // rows at the bottom of the screen that bring the task bar
// Above this byte count the size shows in rounded KB: 3000 bytes gives 2.93, shown as 3KB; exactly
// 2048 shows as 2,048 bytes.
constexpr qint64 kShowAsKilobytes = 2048;

// The English locale always groups thousands with commas, whatever the system locale: 1234567
// gives "1,234,567".
QString groupNumber(qint64 v) { return QLocale(QLocale::English).toString(v); }
} // namespace

TGlowbenchStatusBar::TGlowbenchStatusBar(QWidget* parent) : QStatusBar(parent)
{
    setSizeGripEnabled(false);
    for (auto& field : m_fields) {
        field = new QLabel(this);
        addWidget(field);
    }
    m_meter = new QProgressBar(this);
    m_meter->setRange(0, 100);
    m_meter->setMaximumWidth(kMeterWidth);
    m_meter->setTextVisible(false);
    addPermanentWidget(m_meter);
    // The task bar comes up from anywhere along the bar, its fields included.
    setMouseTracking(true);
    installEventFilter(this);
    // Children are looked up once here, so a widget added to the bar later gets no filter.
    for (QWidget* child : findChildren<QWidget*>()) {
        child->setMouseTracking(true);
        child->installEventFilter(this);
    }
}

void TGlowbenchStatusBar::Show(const TGlowbenchStatus& s)
{
    if (s.pictureShown) {
        QString res = QStringLiteral("%1x%2").arg(s.size.width()).arg(s.size.height());
        if (!s.depthText.isEmpty())
            res += QLatin1Char('x') + s.depthText;
        m_fields[FieldResolution]->setText(res);
        // The zoom is rounded to a whole percent: 66.6 shows as "67%".
        m_fields[FieldZoom]->setText(QString::number(std::nearbyint(s.zoomPercent)) + QLatin1Char('%'));
        m_fields[FieldSize]->setText(s.fileSize > kShowAsKilobytes
                                         ? groupNumber(qint64(std::nearbyint(s.fileSize / 1024.0))) + QStringLiteral("KB")
                                         : groupNumber(s.fileSize) + QStringLiteral("字节"));
    } else {
        m_fields[FieldResolution]->clear();
        m_fields[FieldZoom]->clear();
        m_fields[FieldSize]->clear();
    }
    if (s.loadFailed) {
        m_fields[FieldFileName]->setText(kLoadFailed);
        m_fields[FieldFileName]->setStyleSheet(QStringLiteral("color: red"));
    } else {
        // The red style is cleared on success, or it would persist from an earlier failure.
        m_fields[FieldFileName]->setStyleSheet(QString());
        m_fields[FieldFileName]->setText(s.fileName.isEmpty() ? QString()
                                                              : s.fileName + (s.modified ? QStringLiteral("*") : QString()));
    }
    // The position is written even with no picture, for example "0/0".
    m_fields[FieldPosition]->setText(QStringLiteral("%1/%2").arg(s.position).arg(s.count));
}

QString TGlowbenchStatusBar::Text(GlowbenchStatusField field) const { return m_fields[field]->text(); }

void TGlowbenchStatusBar::ShowProgress(int percent)
{
    if (kx::common::MeterAccepts(percent, kMeterStep))
        m_meter->setValue(percent);
}

void TGlowbenchStatusBar::SetMeter(int percent) { m_meter->setValue(percent); }

bool TGlowbenchStatusBar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove) {
        const QScreen* s = screen();
        const int y = static_cast<QMouseEvent*>(event)->globalPosition().toPoint().y();
        // bottom() is the last row, so with a zone of 5 and bottom 1079 the rows 1075..1079
        // trigger; each move inside the zone emits again.
        if (s && y > s->geometry().bottom() - kTaskbarZone)
            emit taskbarZoneReached();
    }
    // The event is passed on, never consumed.
    return QStatusBar::eventFilter(watched, event);
}

} // namespace kx::workshop
