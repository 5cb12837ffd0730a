#pragma once
// The form of one print size: name, paper width and height in inches, four blank margins.
#include <QDialog>

class QDoubleSpinBox;
class QLineEdit;
class QSpinBox;

namespace kx::exporter {
struct TSizeEditRow;
}

namespace kx::exporter::ui {

class TFrmExportPicSizeDefineModify_New : public QDialog {
    Q_OBJECT
public:
    explicit TFrmExportPicSizeDefineModify_New(QWidget* parent = nullptr);

    // Fills the fields from a row of the size list (the designed values otherwise).
    void SetRow(const TSizeEditRow& row);
    // The fields as a row: width and height rounded to four decimals shown "0.###", margins rounded.
    TSizeEditRow Row() const;

    void Button_OKClick();

    QLineEdit* Edit_SizeName;
    QDoubleSpinBox* SpinEdit_NewWidth;
    QDoubleSpinBox* SpinEdit_NewHeight;
    QSpinBox* SpinEdit_PhotoLeftBlank;
    QSpinBox* SpinEdit_PhotoRightBlank;
    QSpinBox* SpinEdit_PhotoTopBlank;
    QSpinBox* SpinEdit_PhotoBottomBlank;
};

} // namespace kx::exporter::ui
