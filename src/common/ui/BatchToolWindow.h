#pragma once
// What every batch tool window shares: the file list panel with its settings section, the tool's
// own controls beside or below it, the start and exit buttons, and the run tail — the engine on a
// worker (TBatchRun), the window's commands off while it runs, 取消 / Escape / closing the window
// stopping it after the file in hand, and each reached file's result with the summary afterwards.
#include "common/batch/BatchFileList.h"
#include "common/batch/BatchListSettings.h"
#include "common/ui/BatchRun.h"
#include "common/ui/WorkerEngine.h"

#include <QDialog>

#include <memory>
#include <vector>

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace kx::settings {
class TVxRegistryControl;
}

namespace kx::common {

class TBatchFileListPanel;
struct TBatchToolServices;

class TBatchToolWindow : public QDialog {
    Q_OBJECT
public:
    enum class OptionsPlace {
        Below,  // list on top, the tool's controls and the buttons under it
        Beside, // list on the left, the tool's controls and the buttons on the right
    };

    // section: the settings section; toolColumns: the columns between the file name and the result.
    TBatchToolWindow(const QString& objectName, const QString& caption, const QString& section,
                     TBatchToolServices& services, QWidget* parent, const QStringList& toolColumns = {},
                     OptionsPlace place = OptionsPlace::Below);
    ~TBatchToolWindow() override;

    TBatchFileList& List() { return m_list; }
    TBatchFileListPanel* Panel() const { return m_panel; }
    const QString& Section() const { return m_section; }
    // A run is on (the start commands are off meanwhile).
    bool Running() const { return m_run->Running(); }
    TBatchRun& BatchRun() { return *m_run; }

    // The start button: refused while a run is on, else the tool's checks, its process dialog
    // and the run.
    void Button_StartOperateClick();

signals:
    // After a run's results and summary were shown.
    void runFinished();

protected:
    virtual void StartOperate() = 0;
    // Where a tool puts its own groups (above the start and exit buttons).
    QVBoxLayout* OptionsLayout() const { return m_options; }
    // A control on the buttons' row: at its left end, or just before the start button.
    enum class ButtonRowPlace { Left, BeforeStart };
    void AddToButtonRow(QWidget* control, ButtonRowPlace place = ButtonRowPlace::Left);
    kx::settings::TVxRegistryControl& Store();
    // Tools whose start button has another name and caption.
    void SetStartButton(const QString& objectName, const QString& caption, const QString& hint);

    // Runs job(host) on a worker with the list's preview out of sight and the window's commands
    // off; done(result) runs here afterwards, the window live again. False when a run is on.
    template <class Job, class Done>
    bool RunOnWorker(Job job, Done done)
    {
        if (m_run->Running())
            return false;
        beginRun();
        const bool started = m_run->Start(std::move(job), [this, done = std::move(done)](auto&& result) mutable {
            endRun();
            done(std::forward<decltype(result)>(result));
            emit runFinished();
        });
        if (!started)
            endRun();
        return started;
    }
    // Writes the first `reached` results into the list's result column, in order, and shows the
    // failure summary when `anyFailed`.
    void ShowResults(const std::vector<QString>& results, int reached, bool anyFailed);
    // Writes every result into its row and shows the failure summary when any listed file is not
    // done, the rows a stopped run never reached included (their results were cleared at the start).
    void ShowResultsOfEveryRow(const std::vector<QString>& results);

    // Escape and closing the window during a run stop the run; the window stays with the results.
    void reject() override;

    TBatchToolServices& m_services;
    TBatchFileList m_list;
    TBatchListSettings m_settings;
    TBatchFileListPanel* m_panel;
    QPushButton* m_start;
    QPushButton* m_exit;

private:
    void beginRun();
    void endRun();

    QString m_section;
    QVBoxLayout* m_options;
    QHBoxLayout* m_actions;
    std::unique_ptr<TBatchRun> m_run;
    TControlsOffDuringRun m_offDuringRun;
};

} // namespace kx::common
