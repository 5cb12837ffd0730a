/*
 * Shows the workshop's opening note as a modal dialog with a read-only text and a "不再显示此提示信息"
 * check box. ShowIfWanted reads the "PreMess" flag (default on) from the "Glowbench" section and
 * skips the dialog when the flag is off. It turns the flag off once the box is ticked.
 */
#include "workshop/ui/FrmGlowbench_PreMessages.h"

#include "settings/VxRegistryControl.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kx::workshop {

TFrmGlowbench_PreMessages::TFrmGlowbench_PreMessages(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("提示"));
    auto* layout = new QVBoxLayout(this);
    Memo_Text = new QPlainTextEdit(this);
    Memo_Text->setReadOnly(true);
    Memo_Text->setPlainText(
        QStringLiteral("1. 本功能采用全屏幕可视设计，主界面看不到任何操作按钮及操作菜单，请将鼠标移动到屏幕的最上端、最左端，"
                       "并在适时的时候点击鼠标右键，会有你希望得到的东西；\n\n"
                       "2. 本功能处理 JPEG 格式的图像文件(扩展名为 JPG、JPEG 或 JPE)，以及 HEIC、HEIF、HIF、AVIF 和 WebP 格式的图像"
                       "(保存时另存为同名的 JPG 文件，原文件保持不变)，其它格式的文件不会被加入处理列表。"));
    Memo_Text->setMinimumSize(420, 160);
    layout->addWidget(Memo_Text);
    CheckBox_NoMore = new QCheckBox(QStringLiteral("不再显示此提示信息"), this);
    layout->addWidget(CheckBox_NoMore);
    Button_OK = new QPushButton(QStringLiteral("确　定"), this);
    Button_OK->setDefault(true);
    layout->addWidget(Button_OK, 0, Qt::AlignHCenter);
    connect(Button_OK, &QPushButton::clicked, this, &QDialog::accept);
}

void TFrmGlowbench_PreMessages::ShowIfWanted(QWidget* parent, kx::settings::TVxRegistryControl& registry)
{
    const QString section = QStringLiteral("Glowbench");
    if (!registry.ReadBool(section, QStringLiteral("PreMess"), true))
        return;
    TFrmGlowbench_PreMessages dialog(parent);
    dialog.exec();
    // The box is read after exec returns, however the dialog was closed. Ticking it and then
    // pressing Escape also stops later showings.
    if (dialog.CheckBox_NoMore->isChecked())
        registry.WriteBool(section, QStringLiteral("PreMess"), false);
}

} // namespace kx::workshop
