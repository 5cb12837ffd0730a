#pragma once
#include <QDialog>

class QCheckBox;
class QPushButton;
class QPlainTextEdit;
namespace kx::settings { class TVxRegistryControl; }

namespace kx::workshop {

// The note shown before the workshop opens: where its hidden controls are.
class TFrmGlowbench_PreMessages : public QDialog {
    Q_OBJECT
public:
    explicit TFrmGlowbench_PreMessages(QWidget* parent = nullptr);

    // Shows the note unless "PreMess" is off; "不再显示此提示信息" switches it off.
    static void ShowIfWanted(QWidget* parent, kx::settings::TVxRegistryControl& registry);

    QPlainTextEdit* Memo_Text;
    QCheckBox* CheckBox_NoMore;
    QPushButton* Button_OK;
};

} // namespace kx::workshop
