/*
 * Builds and reads the form for one print size: a name, a paper width and height in inches, and
 * four margins in tenths of a millimetre. The caller fills it from a list row with SetRow, runs
 * it, and after acceptance reads it back with Row, which turns the box values into the row's
 * texts. The row named kOriginalSizeName carries no sizes: SetRow leaves the boxes as they are for
 * it, and Row writes "-" into every size field. OK accepts only when the trimmed name is
 * non-empty; Cancel rejects at once.
 */
#include "export/ui/FrmExportPicSizeDefineModify_New.h"

#include "export/ExportPicSizeDefine.h"
#include "export/ui/ExportMessages.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <cmath>

namespace kx::exporter::ui {

namespace {

// Upper bound of each margin box; the margins are in the "(0.1mm)" unit labelled on the form.
constexpr int kMaxMargin = 100000;

// Margin boxes allow 0 to kMaxMargin in steps of one and start at 1, so a fresh form has a margin
// of 1 on every side.
QSpinBox* marginBox(QWidget* parent, const char* name)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(0, kMaxMargin);
    box->setSingleStep(1);
    box->setValue(1);
    return box;
}

// Width and height boxes take three decimals in quarter-inch steps, from 0.001 to 10000. The lower
// bound keeps a size from being zero.
QDoubleSpinBox* inchBox(QWidget* parent, const char* name, double value)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setDecimals(3);
    box->setSingleStep(0.25);
    box->setRange(0.001, 10000);
    box->setValue(value);
    return box;
}

// The row text of an inch value rounded to four decimals, shown with "0.###".
QString inchText(double inches)
{
    // The box value is scaled by kCurrencyOne and rounded to a whole number before InchText
    // formats it, so width and height always come out in the list's own text format.
    return CExportPicSizeDefine::InchText(std::llround(inches * CExportPicSizeDefine::kCurrencyOne));
}

} // namespace

TFrmExportPicSizeDefineModify_New::TFrmExportPicSizeDefineModify_New(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmExportPicSizeDefineModify_New"));
    setWindowTitle(QStringLiteral("添加新的尺寸规格"));
    // The designed defaults are a "3R" size of 5 x 3.5 inches. A form that is never given a row
    // shows these values.
    Edit_SizeName = new QLineEdit(QStringLiteral("3R"), this);
    Edit_SizeName->setObjectName(QStringLiteral("Edit_SizeName"));
    Edit_SizeName->setToolTip(QStringLiteral("尺寸规格的名称"));
    SpinEdit_NewWidth = inchBox(this, "SpinEdit_NewWidth", 5);
    SpinEdit_NewHeight = inchBox(this, "SpinEdit_NewHeight", 3.5);
    SpinEdit_PhotoLeftBlank = marginBox(this, "SpinEdit_PhotoLeftBlank");
    SpinEdit_PhotoRightBlank = marginBox(this, "SpinEdit_PhotoRightBlank");
    SpinEdit_PhotoTopBlank = marginBox(this, "SpinEdit_PhotoTopBlank");
    SpinEdit_PhotoBottomBlank = marginBox(this, "SpinEdit_PhotoBottomBlank");

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("尺寸名称:"), this), 0, 0);
    grid->addWidget(Edit_SizeName, 0, 1, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("尺　　寸:"), this), 1, 0);
    grid->addWidget(SpinEdit_NewWidth, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("x"), this), 1, 2);
    grid->addWidget(SpinEdit_NewHeight, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("英寸"), this), 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("边缘空白:"), this), 2, 0);
    grid->addWidget(new QLabel(QStringLiteral("(0.1mm)"), this), 2, 1);
    const std::pair<const char*, QSpinBox*> margins[] = {{"左", SpinEdit_PhotoLeftBlank},
                                                         {"右", SpinEdit_PhotoRightBlank},
                                                         {"上", SpinEdit_PhotoTopBlank},
                                                         {"下", SpinEdit_PhotoBottomBlank}};
    // The four margin labels and boxes take rows 3 to 6: label right-aligned in column 0, box in
    // column 1.
    int row = 3;
    for (const auto& [label, box] : margins) {
        grid->addWidget(new QLabel(QString::fromUtf8(label), this), row, 0, Qt::AlignRight);
        grid->addWidget(box, row++, 1);
    }
    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(QStringLiteral("确　定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("Button_OK"));
    auto* cancel = buttons->addButton(QStringLiteral("取　消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("Button_Cancel"));
    // OK goes through Button_OKClick rather than straight to accept, so an empty name can be
    // refused while the form stays open.
    connect(ok, &QPushButton::clicked, this, &TFrmExportPicSizeDefineModify_New::Button_OKClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* root = new QVBoxLayout(this);
    root->addLayout(grid);
    root->addWidget(buttons);
}

void TFrmExportPicSizeDefineModify_New::SetRow(const TSizeEditRow& row)
{
    Edit_SizeName->setText(row.name);
    // The original-size row holds "-" in every size text. Reading those would set zero into the
    // boxes, and zero would then be clamped to their minimums, so for that row the boxes keep
    // their current values.
    const bool sized = row.name != CExportPicSizeDefine::kOriginalSizeName;
    if (sized) {
        SpinEdit_NewWidth->setValue(row.width.toDouble());
        SpinEdit_NewHeight->setValue(row.height.toDouble());
        SpinEdit_PhotoLeftBlank->setValue(row.left.toInt());
        SpinEdit_PhotoRightBlank->setValue(row.right.toInt());
        SpinEdit_PhotoTopBlank->setValue(row.top.toInt());
        SpinEdit_PhotoBottomBlank->setValue(row.bottom.toInt());
    }
}

TSizeEditRow TFrmExportPicSizeDefineModify_New::Row() const
{
    TSizeEditRow row;
    row.name = Edit_SizeName->text().trimmed();
    // The name is trimmed before it is compared. A name with spaces around kOriginalSizeName still
    // counts as the original size and gets "-" in every field.
    if (row.name == CExportPicSizeDefine::kOriginalSizeName) {
        row.width = row.height = row.left = row.right = row.top = row.bottom = QStringLiteral("-");
        return row;
    }
    row.width = inchText(SpinEdit_NewWidth->value());
    row.height = inchText(SpinEdit_NewHeight->value());
    // Margins are whole numbers from the integer boxes, written without padding (for example
    // "12").
    row.left = QString::number(SpinEdit_PhotoLeftBlank->value());
    row.right = QString::number(SpinEdit_PhotoRightBlank->value());
    row.top = QString::number(SpinEdit_PhotoTopBlank->value());
    row.bottom = QString::number(SpinEdit_PhotoBottomBlank->value());
    return row;
}

void TFrmExportPicSizeDefineModify_New::Button_OKClick()
{
    // The trimmed text is written back into the field first, so a name of spaces only is refused,
    // and the accepted field already holds the name Row will return.
    Edit_SizeName->setText(Edit_SizeName->text().trimmed());
    if (Edit_SizeName->text().isEmpty()) {
        ShowExportMessage(this, kCaptionError, QStringLiteral("\"尺寸名称\"项不能为空!"));
        return;
    }
    accept();
}

} // namespace kx::exporter::ui
