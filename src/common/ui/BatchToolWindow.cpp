/*
 * Builds a batch tool's dialog around a TBatchFileListPanel: the dialog owns the list, the
 * settings section and a TBatchRun, and lays out the tool's option area and the start and exit row
 * either below or beside the list. The start button calls StartOperate only while no run is on.
 * beginRun and endRun bracket a run by hiding the preview and turning controls off, then undoing
 * both. ShowResults and ShowResultsOfEveryRow write the run's statuses into the list and show one
 * hint if anything failed.
 */
#include "common/ui/BatchToolWindow.h"

#include "common/batch/OverwritePolicy.h"
#include "common/ui/BatchFileListPanel.h"
#include "common/ui/BatchToolServices.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace kx::common {

TBatchToolWindow::TBatchToolWindow(const QString& objectName, const QString& caption, const QString& section,
                                   TBatchToolServices& services, QWidget* parent, const QStringList& toolColumns,
                                   OptionsPlace place)
    : QDialog(parent),
      m_services(services),
      m_list(toolColumns),
      m_settings(services.store, section, services.exeFolder),
      m_section(section)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    // The panel is given the list and the settings, which are members already built by the
    // initializer list.
    m_panel = new TBatchFileListPanel(m_list, m_settings, services, this);
    m_start = new QPushButton(QStringLiteral("开始处理"), this);
    m_start->setObjectName(QStringLiteral("Button_StartOperate"));
    m_start->setToolTip(QStringLiteral("开始进行处理"));
    m_start->setAutoDefault(false);
    m_exit = new QPushButton(QStringLiteral("退　　出"), this);
    m_exit->setObjectName(QStringLiteral("Button_Exit"));
    m_exit->setToolTip(QStringLiteral("退出操作，返回主界面"));
    m_exit->setAutoDefault(false);

    m_options = new QVBoxLayout;
    auto* actions = m_actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(m_start);
    actions->addWidget(m_exit);
    if (place == OptionsPlace::Below) {
        auto* root = new QVBoxLayout(this);
        root->addWidget(m_panel, 1);
        root->addLayout(m_options);
        root->addLayout(actions);
        // The two placements get different default sizes: side options need a wider window.
        resize(720, 520);
    } else {
        auto* side = new QVBoxLayout;
        side->addLayout(m_options);
        side->addLayout(actions);
        auto* root = new QHBoxLayout(this);
        root->addWidget(m_panel, 1);
        root->addLayout(side);
        resize(960, 560);
    }

    // The run's dialogs are children of this window.
    m_run = std::make_unique<TBatchRun>(this);
    connect(m_start, &QPushButton::clicked, this, &TBatchToolWindow::Button_StartOperateClick);
    connect(m_exit, &QPushButton::clicked, this, &TBatchToolWindow::reject);
}

// The run is waited for here, while the list and the tool's data it reads still exist.
TBatchToolWindow::~TBatchToolWindow()
{
    m_run.reset();
}

void TBatchToolWindow::Button_StartOperateClick()
{
    // Guards against a second start while a run is still going.
    if (!Running())
        StartOperate();
}

kx::settings::TVxRegistryControl& TBatchToolWindow::Store()
{
    return m_services.store;
}

void TBatchToolWindow::SetStartButton(const QString& objectName, const QString& caption, const QString& hint)
{
    m_start->setObjectName(objectName);
    m_start->setText(caption);
    m_start->setToolTip(hint);
}

void TBatchToolWindow::AddToButtonRow(QWidget* control, ButtonRowPlace place)
{
    // The row is [left controls] stretch [controls before start] start exit.
    int stretch = 0;
    // Looks for the row's stretch. Example: in the fresh row stretch, start, exit the stretch is
    // at 0, so a Left control goes in front of it; after that the row is control, stretch, start,
    // exit and the stretch is at 1. Any other place goes just before start.
    while (stretch < m_actions->count() && !m_actions->itemAt(stretch)->spacerItem())
        ++stretch;
    m_actions->insertWidget(place == ButtonRowPlace::Left ? stretch : m_actions->indexOf(m_start), control);
}

void TBatchToolWindow::beginRun()
{
    // The preview would decode pictures the run is replacing; it comes back, read anew, afterwards.
    m_panel->HidePreviewForRun();
    // Exit stays live because reject, during a run, cancels it.
    m_offDuringRun.TurnOff(this, m_exit);
}

void TBatchToolWindow::endRun()
{
    m_offDuringRun.TurnOn();
    m_panel->RestorePreviewAfterRun();
}

void TBatchToolWindow::ShowResults(const std::vector<QString>& results, int reached, bool anyFailed)
{
    // Stops at the smallest of reached, the row count and the result count; rows past it keep
    // their old status.
    for (int i = 0; i < reached && i < m_list.Count() && size_t(i) < results.size(); ++i)
        m_list.SetStatus(i, results[size_t(i)]);
    if (anyFailed)
        ShowHint(this, kSomeOperationsFailed);
}

void TBatchToolWindow::ShowResultsOfEveryRow(const std::vector<QString>& results)
{
    for (size_t i = 0; i < results.size() && int(i) < m_list.Count(); ++i)
        m_list.SetStatus(int(i), results[i]);
    // Checks every row, including rows without a new result; at most one hint is shown.
    for (int i = 0; i < m_list.Count(); ++i) {
        if (!IsResultDone(m_list.Status(i))) {
            ShowHint(this, kSomeOperationsFailed);
            return;
        }
    }
}

void TBatchToolWindow::reject()
{
    // While a run is on, closing (also by Escape) only cancels it, and the window stays open.
    if (Running()) {
        m_run->Cancel();
        return;
    }
    QDialog::reject();
}

} // namespace kx::common
