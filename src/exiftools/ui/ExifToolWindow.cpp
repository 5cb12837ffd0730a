#include "exiftools/ui/ExifToolWindow.h"

#include "settings/VxRegistryControl.h"
#include "common/batch/OverwritePolicy.h"
#include "common/ui/BatchFileListPanel.h"
#include "common/ui/BatchToolServices.h"
#include "common/ui/WidgetHelpers.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kx::exiftools {

namespace {

struct FieldInfo {
    const char* objectName;
    const char* valueName;
    const char* label;
    int minimum;
    int maximum;
};

constexpr FieldInfo kFields[TDateTimeEdits::FieldCount] = {
    {"Edit_Year", "Year", "年", 1, 65535}, {"Edit_Month", "Month", "月", 1, 12}, {"Edit_Day", "Day", "日", 1, 31},
    {"Edit_Hour", "Hour", "时", 0, 23},    {"Edit_Min", "Min", "分", 0, 59},     {"Edit_Sec", "Sec", "秒", 0, 59},
};
constexpr int kDistanceMaximum = 65535;

} // namespace

TExifToolWindow::TExifToolWindow(const QString& objectName, const QString& caption, const QString& section,
                                 kx::common::TBatchToolServices& services, QWidget* parent, const QStringList& toolColumns)
    : QDialog(parent),
      m_services(services),
      m_list(toolColumns),
      m_settings(services.store, section, services.exeFolder),
      m_section(section)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    m_panel = new kx::common::TBatchFileListPanel(m_list, m_settings, services, this);
    m_start = new QPushButton(QStringLiteral("开始处理"), this);
    m_start->setObjectName(QStringLiteral("Button_StartOperate"));
    m_start->setToolTip(QStringLiteral("开始进行处理"));
    m_start->setAutoDefault(false);
    m_exit = new QPushButton(QStringLiteral("退　　出"), this);
    m_exit->setObjectName(QStringLiteral("Button_Exit"));
    m_exit->setToolTip(QStringLiteral("退出操作，返回主界面"));
    m_exit->setAutoDefault(false);

    m_options = new QVBoxLayout;
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(m_start);
    actions->addWidget(m_exit);
    auto* root = new QVBoxLayout(this);
    root->addWidget(m_panel, 1);
    root->addLayout(m_options);
    root->addLayout(actions);
    resize(720, 520);

    // Virtual dispatch only once the tool's constructor has finished.
    connect(m_start, &QPushButton::clicked, this, [this] { Button_StartOperateClick(); });
    connect(m_exit, &QPushButton::clicked, this, &QDialog::reject);
}

kx::settings::TVxRegistryControl& TExifToolWindow::Store()
{
    return m_services.store;
}

void TExifToolWindow::SetStartButton(const QString& objectName, const QString& caption, const QString& hint)
{
    m_start->setObjectName(objectName);
    m_start->setText(caption);
    m_start->setToolTip(hint);
}

void TExifToolWindow::ShowReport(const BatchReport& report)
{
    for (int i = 0; i < report.processed && i < m_list.Count() && size_t(i) < report.results.size(); ++i)
        m_list.SetStatus(i, report.results[size_t(i)]);
    QApplication::processEvents();
    if (report.AnyFailed())
        kx::common::ShowHint(this, kx::common::kSomeOperationsFailed);
}

TDateTimeEdits::TDateTimeEdits(QWidget* parent, bool distance)
{
    m_row = new QGroupBox(parent);
    auto* layout = new QHBoxLayout(m_row);
    for (int f = 0; f < FieldCount; ++f) {
        auto* edit = new QSpinBox(m_row);
        edit->setObjectName(QLatin1String(kFields[f].objectName));
        edit->setRange(distance ? 0 : kFields[f].minimum, distance ? kDistanceMaximum : kFields[f].maximum);
        m_edits[size_t(f)] = edit;
        layout->addWidget(edit);
        layout->addWidget(new QLabel(QString::fromUtf8(kFields[f].label), m_row));
    }
    layout->addStretch(1);
}

DateFields TDateTimeEdits::Value() const
{
    return {Edit(Year)->value(), Edit(Month)->value(), Edit(Day)->value(),
            Edit(Hour)->value(), Edit(Min)->value(),   Edit(Sec)->value()};
}

void TDateTimeEdits::SetValue(const DateFields& v)
{
    const int values[FieldCount] = {v.year, v.month, v.day, v.hour, v.minute, v.second};
    for (int f = 0; f < FieldCount; ++f)
        m_edits[size_t(f)]->setValue(values[f]);
}

void TDateTimeEdits::SetEnabled(bool on)
{
    for (QSpinBox* edit : m_edits)
        kx::common::EnableControl(edit, on);
}

void TDateTimeEdits::Load(kx::settings::TVxRegistryControl& store, const QString& section, const DateFields& d)
{
    const int defaults[FieldCount] = {d.year, d.month, d.day, d.hour, d.minute, d.second};
    for (int f = 0; f < FieldCount; ++f)
        m_edits[size_t(f)]->setValue(store.ReadInteger(section, QLatin1String(kFields[f].valueName), defaults[f]));
}

void TDateTimeEdits::Save(kx::settings::TVxRegistryControl& store, const QString& section) const
{
    for (int f = 0; f < FieldCount; ++f)
        store.WriteInteger(section, QLatin1String(kFields[f].valueName), m_edits[size_t(f)]->value());
}

} // namespace kx::exiftools
