/*
 * A progress dialog that stays hidden until a run has lasted MinDuration milliseconds by a clock
 * tests can replace. Start records the start time and arms a single-shot timer. Both that timer
 * and each SetProgress call go through checkVisible, which shows the window once enough time has
 * passed, unless the run is over or a question has it hidden. HideForQuestion and
 * ShowAfterQuestion suspend the delay and then restart it from zero. The cancel button, closing
 * the window and Escape all go through requestCancel, and the window refuses to close while a run
 * is active.
 */
#include "common/ui/ProcessHintDialog.h"

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace kx::common {

// A sheet travelling from one folder to another while the dialog is visible.
class CopyAnimation : public QWidget {
public:
    // Each 60 ms tick moves the step through 0 to 19 and repaints, so one trip of the sheet takes
    // 1.2 s. The timer runs only while the widget is shown.
    explicit CopyAnimation(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(260, 48);
        m_timer.setInterval(60);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            m_step = (m_step + 1) % 20;
            update();
        });
    }

protected:
    void showEvent(QShowEvent*) override { m_timer.start(); }
    void hideEvent(QHideEvent*) override { m_timer.stop(); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor folder(240, 200, 90);
        p.setPen(QColor(150, 110, 30));
        p.setBrush(folder);
        p.drawRect(8, 14, 40, 28);
        p.drawRect(width() - 48, 14, 40, 28);
        // With the fixed width of 260 the travel is 164, so x runs from 40 at step 0 to 204 at
        // step 19. The arc puts y at 18 at both ends and at 7 at steps 9 and 10.
        const int travel = width() - 48 - 48;
        const int x = 40 + travel * m_step / 19;
        const int y = 18 - static_cast<int>(12.0 * (1.0 - std::abs(m_step - 9.5) / 9.5));
        p.setPen(Qt::darkGray);
        p.setBrush(Qt::white);
        p.drawRect(x, y, 16, 20);
    }

private:
    QTimer m_timer;
    int m_step = 0;
};

ProcessHintDialog::ProcessHintDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ProcessHintDialog"));
    setWindowTitle(QStringLiteral("正在导出Exif信息"));
    setModal(false);

    // The default clock counts milliseconds since construction. The lambda holds the timer through
    // the shared pointer, so the timer lives as long as any copy of the clock.
    auto elapsed = std::make_shared<QElapsedTimer>();
    elapsed->start();
    m_clock = [elapsed] { return elapsed->elapsed(); };

    m_animation = new CopyAnimation(this);
    m_line1 = new QLabel(QStringLiteral("正在处理文件："), this);
    m_line2 = new QLabel(this);
    m_line2->setObjectName(QStringLiteral("Label_FileName"));
    m_line2->setMinimumWidth(320);
    m_bar = new QProgressBar(this);
    m_bar->setTextVisible(false);
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setObjectName(QStringLiteral("Button_Cancel"));
    connect(m_cancel, &QPushButton::clicked, this, &ProcessHintDialog::requestCancel);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_animation, 0, Qt::AlignHCenter);
    layout->addWidget(m_line1);
    layout->addWidget(m_line2);
    layout->addWidget(m_bar);
    layout->addLayout(buttons);

    m_showTimer = new QTimer(this);
    m_showTimer->setSingleShot(true);
    connect(m_showTimer, &QTimer::timeout, this, &ProcessHintDialog::checkVisible);
}

void ProcessHintDialog::setClock(Clock clock)
{
    m_clock = std::move(clock);
}

void ProcessHintDialog::Start(const QString& caption, int fileCount)
{
    setWindowTitle(caption);
    m_cancelled = false;
    m_questionShown = false;
    m_running = true;
    // A negative count becomes 0. A range of 0 to 0 makes QProgressBar show its busy state instead
    // of a fill.
    m_bar->setRange(0, std::max(fileCount, 0));
    m_bar->setValue(0);
    m_line2->clear();
    m_start = m_clock();
    // Hiding here makes a window left visible by an earlier run wait out the delay again. The
    // timer shows the dialog even if no further SetProgress call comes.
    hide();
    m_showTimer->start(MinDuration);
}

void ProcessHintDialog::SetProgress(int position, const QString& fileName)
{
    // Out-of-range positions are pinned to the bar's range: position 12 of 10 files shows 10.
    m_bar->setValue(std::clamp(position, 0, m_bar->maximum()));
    m_line2->setText(fileName);
    // This call can show the dialog from inside the loop, since a loop that keeps the event loop
    // busy stops the timer from firing.
    checkVisible();
}

void ProcessHintDialog::checkVisible()
{
    if (!m_running || m_questionShown || isVisible())
        return;
    const qint64 spent = m_clock() - m_start;
    // With MinDuration 200 and 150 ms spent, the timer is armed for the remaining 50 ms unless it
    // is already running. With 200 ms or more spent, the dialog is shown and raised.
    if (spent >= MinDuration) {
        show();
        raise();
    } else if (!m_showTimer->isActive()) {
        m_showTimer->start(static_cast<int>(MinDuration - spent));
    }
}

void ProcessHintDialog::HideForQuestion()
{
    m_questionShown = true;
    hide();
}

void ProcessHintDialog::ShowAfterQuestion()
{
    m_questionShown = false;
    // Back only once the run has gone on without a question for MinDuration, as at its start.
    // Put up at once, it would often be taken down again by the next file's question before the
    // window manager had mapped it, and the manager would then map it anyway: an empty window
    // that nothing paints stays over the tool.
    m_start = m_clock();
    if (m_running)
        m_showTimer->start(MinDuration);
}

void ProcessHintDialog::Finish()
{
    m_running = false;
    // The pending show is dropped, so nothing brings the window back after the run.
    m_showTimer->stop();
    hide();
}

QString ProcessHintDialog::fileLine() const
{
    return m_line2->text();
}

int ProcessHintDialog::position() const
{
    return m_bar->value();
}

int ProcessHintDialog::maximum() const
{
    return m_bar->maximum();
}

void ProcessHintDialog::requestCancel()
{
    // After Finish, clicks and closes are ignored. m_cancelled is reset only by Start.
    if (!m_running)
        return;
    m_cancelled = true;
    emit cancelRequested();
}

void ProcessHintDialog::closeEvent(QCloseEvent* event)
{
    // Closing the window while a job runs means cancel; the job hides it when it stops.
    requestCancel();
    // While running, the close is refused and only the cancel request goes out. Once the run has
    // ended, the window closes normally.
    event->ignore();
    if (!m_running)
        event->accept();
}

void ProcessHintDialog::reject()
{
    // Escape reaches reject, and it follows the same rule as closeEvent.
    requestCancel();
    if (!m_running)
        QDialog::reject();
}

} // namespace kx::common
