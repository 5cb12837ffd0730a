/*
 * Edits the seven week names held by the stamping object. Each line edit starts with the current
 * name, and Button_OKClick copies all seven back, asks the stamping object to save them and
 * accepts. Cancel leaves the names untouched.
 */
#include "export/ui/FrmExportPicAndVideo_ModifyWeekName.h"

#include "export/ExportPicAndVideoBase.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kx::exporter::ui {

TFrmExportPicAndVideo_ModifyWeekName::TFrmExportPicAndVideo_ModifyWeekName(CExportPicAndVideoBase& stamping,
                                                                           QWidget* parent)
    : QDialog(parent), m_stamping(stamping)
{
    setObjectName(QStringLiteral("FrmExportPicAndVideo_ModifyWeekName"));
    setWindowTitle(QStringLiteral("修改星期名称"));
    auto* grid = new QGridLayout;
    for (int i = 0; i < 7; ++i) {
        // Edit i maps to WeekNames[i + 1], so the row labelled "1-" edits WeekNames[1] and "7-"
        // edits WeekNames[7]; WeekNames[0] is never read or written here.
        Edit_WeekName[size_t(i)] = new QLineEdit(stamping.WeekNames[size_t(i + 1)], this);
        Edit_WeekName[size_t(i)]->setObjectName(QStringLiteral("Edit_WeekName%1").arg(i + 1));
        grid->addWidget(new QLabel(QStringLiteral("%1-").arg(i + 1), this), i, 0);
        grid->addWidget(Edit_WeekName[size_t(i)], i, 1);
    }
    auto* ok = new QPushButton(QStringLiteral("确　定"), this);
    ok->setObjectName(QStringLiteral("Button_OK"));
    auto* cancel = new QPushButton(QStringLiteral("取　消"), this);
    cancel->setObjectName(QStringLiteral("Button_Cancel"));
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &TFrmExportPicAndVideo_ModifyWeekName::Button_OKClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* root = new QVBoxLayout(this);
    root->addLayout(grid);
    root->addLayout(buttons);
}

void TFrmExportPicAndVideo_ModifyWeekName::Button_OKClick()
{
    // Copied with the same i + 1 offset as in the constructor, so each name goes back to the slot
    // it was read from.
    for (int i = 0; i < 7; ++i)
        m_stamping.WeekNames[size_t(i + 1)] = Edit_WeekName[size_t(i)]->text();
    m_stamping.SaveWeekNames();
    accept();
}

} // namespace kx::exporter::ui
