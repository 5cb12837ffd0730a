#pragma once
// The counter dialog of the rename tool: begin, step and width of the counter field it inserts.
#include <QDialog>

class QSpinBox;

namespace kx::settings {
class TVxRegistryControl;
}

namespace kx::filetools {

class TFrmKaleidopixRenameFile_Counter : public QDialog {
    Q_OBJECT
public:
    // Preset from the section's "CounterBeginValue", "CounterStep", "CounterWidth".
    TFrmKaleidopixRenameFile_Counter(kx::settings::TVxRegistryControl& store, QWidget* parent = nullptr);

    int Begin() const;
    int Step() const;
    int Width() const;
    // The field text for the pattern ("<C" begin "+" step ":" width ">").
    QString Field() const;

    void accept() override;  // writes the three values

private:
    kx::settings::TVxRegistryControl& m_store;
    QSpinBox* m_begin;
    QSpinBox* m_step;
    QSpinBox* m_width;
};

} // namespace kx::filetools
