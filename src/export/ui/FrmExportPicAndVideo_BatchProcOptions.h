#pragma once
// The batch setting's options: how long each picture stays before the next one is set.
#include <QDialog>

class QSpinBox;

namespace kx::settings {
class TVxRegistryControl;
}

namespace kx::exporter::ui {

class TFrmExportPicAndVideo_BatchProcOptions : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDefaultDelayMs = 3000;
    static constexpr int kDelayStepMs = 100;

    // section: "ExportPic" or "ExportVideo"; the delay is read from and stored in "BatchDT".
    TFrmExportPicAndVideo_BatchProcOptions(settings::TVxRegistryControl& store, QString section, QWidget* parent = nullptr);

    int DelayMs() const;
    void Button_OKClick();

    QSpinBox* SpinEdit_DelayTime;

private:
    settings::TVxRegistryControl& m_store;
    QString m_section;
};

} // namespace kx::exporter::ui
