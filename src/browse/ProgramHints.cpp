#include "browse/ProgramHints.h"

#include <QApplication>
#include <QEvent>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTimer>
#include <QToolTip>

namespace kx::browse {

namespace {

// The application's own style with the hint timing of the program.
class HintTimingStyle : public QProxyStyle {
public:
    explicit HintTimingStyle(const QString& base) : QProxyStyle(base) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* data) const override
    {
        if (hint == SH_ToolTip_WakeUpDelay)
            return TProgramHints::kWakeUpDelayMs;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

QPalette hintPalette(bool exifList)
{
    QPalette p = QToolTip::palette();
    p.setColor(QPalette::ToolTipBase, exifList ? QColor(210, 0, 105) : QColor(255, 255, 204));
    p.setColor(QPalette::ToolTipText, exifList ? QColor(255, 255, 255) : QColor(0, 0, 0));
    // The hint label paints with the window roles.
    p.setColor(QPalette::Window, p.color(QPalette::ToolTipBase));
    p.setColor(QPalette::WindowText, p.color(QPalette::ToolTipText));
    return p;
}

} // namespace

TProgramHints::TProgramHints(QObject* parent) : QObject(parent)
{
    oldStyle_ = QApplication::style()->name();
    QApplication::setStyle(new HintTimingStyle(oldStyle_));
    QToolTip::setPalette(hintPalette(false));
    hide_ = new QTimer(this);
    hide_->setSingleShot(true);
    hide_->setInterval(kHideAfterMs);
    connect(hide_, &QTimer::timeout, this, [] { QToolTip::hideText(); });
    qApp->installEventFilter(this);
}

TProgramHints::~TProgramHints()
{
    // Taken down with the application object itself: nothing is left to give back.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QCoreApplication::closingDown())
        return;
    app->removeEventFilter(this);
    if (QStyle* old = QStyleFactory::create(oldStyle_))
        QApplication::setStyle(old);
}

bool TProgramHints::InExifList(const QObject* widget)
{
    for (const QObject* o = widget; o; o = o->parent()) {
        const QString name = o->objectName();
        if (name == QLatin1String("ListBox_ExifInfo") || name == QLatin1String("ListBox_FullScreenExifInfo"))
            return true;
    }
    return false;
}

bool TProgramHints::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ToolTip && watched->isWidgetType()) {
        // The colours are chosen before the control shows its hint; the hint goes after its time.
        QToolTip::setPalette(hintPalette(InExifList(watched)));
        hide_->start();
    }
    return false;
}

} // namespace kx::browse
