/*
 * Runs the tool that sets the shooting date of the listed pictures, either to one date typed into
 * the date edits or to each picture's own recorded date. The constructor loads the date fields and
 * the mode from the store; each click on a radio enables or disables the edits and stores the
 * mode. StartOperate saves the typed date only in given-time mode, then hands the options and a
 * copy of the file paths to CModifyDateTime through RunReport.
 */
#include "exiftools/ui/FrmModifyDateTime.h"

#include "settings/VxRegistryControl.h"
#include "common/ui/BatchFileListPanel.h"
#include "common/ui/BatchToolServices.h"
#include "common/ui/KLX_DataModule.h"
#include "exiftools/ModifyDateTime.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kx::exiftools {

namespace {
const QString kSection = QStringLiteral("ModifyDateTime");
const QString kModeIndex = QStringLiteral("ModeIndex");
// Fallback passed to m_edits.Load when the store holds no date.
const DateFields kDefaultDate{2003, 2, 15, 18, 30, 0};
} // namespace

TFrmModifyDateTime::TFrmModifyDateTime(kx::common::TBatchToolServices& services, QWidget* parent)
    : TExifToolWindow(QStringLiteral("FrmModifyDateTime"), QStringLiteral("修改拍摄时间"), kSection, services, parent),
      m_edits(this, false)
{
    auto* group = new QGroupBox(QStringLiteral("拍摄时间"), this);
    m_given = new QRadioButton(QStringLiteral("使用指定时间:"), group);
    m_given->setObjectName(QStringLiteral("RadioButton_SpecialDateTime"));
    m_zoma = new QRadioButton(QStringLiteral("使用Zoma已添加的时间"), group);
    m_zoma->setObjectName(QStringLiteral("RadioButton_ZomaDateTime"));
    auto* given = new QHBoxLayout;
    given->addWidget(m_given);
    given->addWidget(m_edits.Row(), 1);
    auto* layout = new QVBoxLayout(group);
    layout->addLayout(given);
    layout->addWidget(m_zoma);
    OptionsLayout()->addWidget(group);

    m_edits.Load(services.store, kSection, kDefaultDate);
    // Only a stored 0 (ModeZomaTime) selects the record mode; any other number, including the
    // ModeGivenTime default for a missing key, gives given-time mode.
    const Mode mode = services.store.ReadInteger(kSection, kModeIndex, ModeGivenTime) == ModeZomaTime ? ModeZomaTime
                                                                                                      : ModeGivenTime;
    (mode == ModeGivenTime ? m_given : m_zoma)->setChecked(true);
    m_edits.SetEnabled(mode == ModeGivenTime);
    // Connected to clicked rather than toggled, so the setChecked above stores nothing and only
    // user clicks write the mode.
    connect(m_given, &QRadioButton::clicked, this, [this] { modeChanged(ModeGivenTime); });
    connect(m_zoma, &QRadioButton::clicked, this, [this] { modeChanged(ModeZomaTime); });
}

int TFrmModifyDateTime::Run(QWidget* parent, const QStringList& files, kx::common::TBatchToolServices& services)
{
    TFrmModifyDateTime window(services, parent);
    window.List().AddRows(files, false);
    return window.exec();
}

void TFrmModifyDateTime::modeChanged(Mode mode)
{
    m_edits.SetEnabled(mode == ModeGivenTime);
    Store().WriteInteger(kSection, kModeIndex, mode);
}

void TFrmModifyDateTime::StartOperate()
{
    if (!m_panel->CheckStart())
        return;
    CModifyDateTime::Options options;
    options.zomaTime = m_zoma->isChecked();
    // In record mode the date fields are left as the Options defaults and the typed date is not
    // saved.
    if (!options.zomaTime) {
        m_edits.Save(Store(), kSection);
        const DateFields d = m_edits.Value();
        options.year = d.year;
        options.month = d.month;
        options.day = d.day;
        options.hour = d.hour;
        options.minute = d.minute;
        options.second = d.second;
    }
    m_list.ClearResults();
    // The options and the file paths are captured by value, so the run reads no widget while it
    // works.
    RunReport([options, files = m_list.FullPaths()](kx::common::IBatchHost& host, kx::exif::CExifInfo& engine) {
        return CModifyDateTime(engine, options).Run(files, host);
    });
}

} // namespace kx::exiftools
