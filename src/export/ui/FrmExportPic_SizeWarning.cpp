/*
 * A modal warning that a crop area is too small for its print size, with a box to stop later
 * warnings. Warn clears the box, runs the dialog and returns the box's state.
 */
#include "export/ui/FrmExportPic_SizeWarning.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace kx::exporter::ui {

TFrmExportPic_SizeWarning::TFrmExportPic_SizeWarning(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmExportPic_SizeWarning"));
    setWindowTitle(QStringLiteral("提示"));
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    auto* texts = new QVBoxLayout;
    texts->addWidget(new QLabel(QStringLiteral("选择区域不足以冲印为指定尺寸,"), this));
    texts->addWidget(new QLabel(QStringLiteral("会影响最终的冲印效果!"), this));
    CheckBox_NoMoreWarning = new QCheckBox(QStringLiteral("以后不再显示此警告信息"), this);
    CheckBox_NoMoreWarning->setObjectName(QStringLiteral("CheckBox_NoMoreWarning"));
    auto* ok = new QPushButton(QStringLiteral("确　定"), this);
    ok->setObjectName(QStringLiteral("Button_OK"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addLayout(texts, 1);
    auto* root = new QVBoxLayout(this);
    root->addLayout(top);
    root->addWidget(CheckBox_NoMoreWarning);
    root->addWidget(ok, 0, Qt::AlignHCenter);
}

bool TFrmExportPic_SizeWarning::Warn()
{
    // Cleared at each show, so a check from an earlier warning never carries over.
    CheckBox_NoMoreWarning->setChecked(false);
    exec();
    // The result does not depend on how the dialog was closed; closing without OK still returns
    // the box's state.
    return CheckBox_NoMoreWarning->isChecked();
}

} // namespace kx::exporter::ui
