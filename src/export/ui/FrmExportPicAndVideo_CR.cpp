/*
 * Asks for the line gap of a line-break field and turns it into field text. The dialog stores
 * nothing itself, so a caller reads Gap or FieldText after the dialog is accepted. The unit label
 * says pixels in video mode and tenths of a millimetre otherwise.
 */
#include "export/ui/FrmExportPicAndVideo_CR.h"

#include "export/ExportPicAndVideoBase.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kx::exporter::ui {

TFrmExportPicAndVideo_CR::TFrmExportPicAndVideo_CR(ExportMode mode, int gap, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmExportPicAndVideo_CR"));
    setWindowTitle(QStringLiteral("插入换行符"));
    SpinEdit_LineDistMM = new QSpinBox(this);
    SpinEdit_LineDistMM->setObjectName(QStringLiteral("SpinEdit_LineDistMM"));
    SpinEdit_LineDistMM->setRange(0, CExportPicAndVideoBase::kMaxLineGap);
    // A negative starting gap is shown as 0, and values above kMaxLineGap are held back by the
    // spin box's range.
    SpinEdit_LineDistMM->setValue(std::max(0, gap));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("行间距:"), this));
    row->addWidget(SpinEdit_LineDistMM);
    row->addWidget(new QLabel(mode == ExportMode::Video ? QStringLiteral("(Pixel)") : QStringLiteral("(0.1mm)"), this));
    auto* ok = new QPushButton(QStringLiteral("确　定"), this);
    ok->setObjectName(QStringLiteral("Button_OK"));
    auto* cancel = new QPushButton(QStringLiteral("取　消"), this);
    cancel->setObjectName(QStringLiteral("Button_Cancel"));
    cancel->setAutoDefault(false);
    // OK only accepts; the chosen value stays in the spin box for the caller to read.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* root = new QVBoxLayout(this);
    root->addLayout(row);
    root->addLayout(buttons);
}

int TFrmExportPicAndVideo_CR::Gap() const
{
    return SpinEdit_LineDistMM->value();
}

QString TFrmExportPicAndVideo_CR::FieldText() const
{
    // E.g. a gap of 15 gives "<R:15>".
    return QStringLiteral("<R:%1>").arg(Gap());
}

} // namespace kx::exporter::ui
