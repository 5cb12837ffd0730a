#pragma once
// The warning that a crop area is too small for its print size.
#include <QDialog>

class QCheckBox;

namespace kx::exporter::ui {

class TFrmExportPic_SizeWarning : public QDialog {
    Q_OBJECT
public:
    explicit TFrmExportPic_SizeWarning(QWidget* parent = nullptr);
    // Shows the warning (the box unchecked at each show); true when "以后不再显示此警告信息" was checked.
    bool Warn();

    QCheckBox* CheckBox_NoMoreWarning;
};

} // namespace kx::exporter::ui
