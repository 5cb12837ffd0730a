#pragma once
// The line-break field of a date format: the gap before the next line.
#include "export/ExportUnits.h"

#include <QDialog>

class QSpinBox;

namespace kx::exporter::ui {

class TFrmExportPicAndVideo_CR : public QDialog {
    Q_OBJECT
public:
    TFrmExportPicAndVideo_CR(ExportMode mode, int gap, QWidget* parent = nullptr);

    int Gap() const;
    // "<R:" gap ">".
    QString FieldText() const;

    QSpinBox* SpinEdit_LineDistMM;
};

} // namespace kx::exporter::ui
