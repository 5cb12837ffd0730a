#pragma once
// The busy/progress dialog every batch tool shows around its loop. It appears only once the job
// has run longer than MinDuration, so short jobs never flash a window.
#include <QDialog>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace kx::common {

class CopyAnimation;

class ProcessHintDialog : public QDialog {
    Q_OBJECT
public:
    using Clock = std::function<qint64()>; // milliseconds, monotonic

    explicit ProcessHintDialog(QWidget* parent = nullptr);

    int MinDuration = 200;

    // Tests replace the clock to step time without waiting.
    void setClock(Clock clock);

    // Before the loop: caption, and the number of files as the progress maximum.
    void Start(const QString& caption, int fileCount);
    // Before each file: position counts from 1. Shows the dialog once MinDuration has passed.
    void SetProgress(int position, const QString& fileName);
    bool Cancelled() const { return m_cancelled; }
    // Around a question: the dialog steps aside, and comes back where it was once the run has
    // gone on for MinDuration without another question.
    void HideForQuestion();
    void ShowAfterQuestion();
    // After the loop.
    void Finish();

    bool running() const { return m_running; }
    QString fileLine() const;
    int position() const;
    int maximum() const;

signals:
    void cancelRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void checkVisible();
    void requestCancel();

    Clock m_clock;
    qint64 m_start = 0;
    bool m_running = false;
    bool m_cancelled = false;
    bool m_questionShown = false;
    QLabel* m_line1;
    QLabel* m_line2;
    QProgressBar* m_bar;
    QPushButton* m_cancel;
    QTimer* m_showTimer;
    CopyAnimation* m_animation;
};

} // namespace kx::common
