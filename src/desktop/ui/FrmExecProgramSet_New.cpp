/*
 * Edits one external-program slot in three line edits, filled from a preset when changing a slot
 * and empty when adding one. The browse button picks a file through TakeChosenFile, which quotes
 * the path and may fill in the title. OK accepts only when the trimmed title and program are both
 * non-empty, and the caller then reads the slot through Item().
 */
#include "desktop/ui/FrmExecProgramSet_New.h"

#include "desktop/ui/DesktopMessages.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kx::desktop {

TFrmExecProgramSet_New::TFrmExecProgramSet_New(bool adding, const ExecProgramSlot& preset, QWidget* parent,
                                               TDesktopMessages* messages)
    : QDialog(parent), messages_(messages ? messages : &TDesktopMessages::Boxes())
{
    setObjectName(QStringLiteral("FrmExecProgramSet_New"));
    setWindowTitle(adding ? QStringLiteral("添加可执行文件项") : QStringLiteral("修改可执行文件项"));
    Edit_ProgName = new QLineEdit(preset.program, this);
    Edit_ProgName->setObjectName(QStringLiteral("Edit_ProgName"));
    Edit_ProgName->setToolTip(QStringLiteral("可执行文件的文件全名"));
    Edit_ProgTitle = new QLineEdit(preset.title, this);
    Edit_ProgTitle->setObjectName(QStringLiteral("Edit_ProgTitle"));
    Edit_ProgTitle->setToolTip(QStringLiteral("显示在快捷执行菜单上的标题"));
    Edit_ProgArguments = new QLineEdit(preset.arguments, this);
    Edit_ProgArguments->setObjectName(QStringLiteral("Edit_ProgArguments"));
    Edit_ProgArguments->setToolTip(QStringLiteral("介于可执行文件和图像文件名之间的额外参数"));
    Button_Browse = new QPushButton(QStringLiteral("..."), this);
    Button_Browse->setObjectName(QStringLiteral("Button_Browse"));
    Button_OK = new QPushButton(QStringLiteral("确 定"), this);
    Button_OK->setObjectName(QStringLiteral("Button_OK"));
    Button_Cancel = new QPushButton(QStringLiteral("取 消"), this);
    Button_Cancel->setObjectName(QStringLiteral("Button_Cancel"));

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("文 件 名:"), this), 0, 0);
    grid->addWidget(Edit_ProgName, 0, 1);
    grid->addWidget(Button_Browse, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("显示名称:"), this), 1, 0);
    grid->addWidget(Edit_ProgTitle, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("额外参数:"), this), 2, 0);
    grid->addWidget(Edit_ProgArguments, 2, 1, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button_OK);
    buttons->addWidget(Button_Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    resize(440, 150);

    connect(Button_Browse, &QPushButton::clicked, this, &TFrmExecProgramSet_New::Button_BrowseClick);
    connect(Button_OK, &QPushButton::clicked, this, &TFrmExecProgramSet_New::Button_OKClick);
    connect(Button_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

ExecProgramSlot TFrmExecProgramSet_New::Item() const
{
    // The field order is title, program, arguments. Trimming means a field of blanks counts as
    // empty for the checks in Button_OKClick.
    return {Edit_ProgTitle->text().trimmed(), Edit_ProgName->text().trimmed(), Edit_ProgArguments->text().trimmed()};
}

void TFrmExecProgramSet_New::TakeChosenFile(const QString& path)
{
    // An empty path, as from a cancelled file dialog, leaves both fields unchanged.
    if (path.isEmpty())
        return;
    // The path is wrapped in double quotes, so /opt/tools/my tool becomes "/opt/tools/my tool".
    Edit_ProgName->setText(QLatin1Char('"') + path + QLatin1Char('"'));
    // A title the user already typed is kept. An empty one takes the file name without its last
    // suffix, e.g. "conv.img.sh" gives "conv.img".
    if (Edit_ProgTitle->text().trimmed().isEmpty())
        Edit_ProgTitle->setText(QFileInfo(path).completeBaseName());
}

void TFrmExecProgramSet_New::Button_BrowseClick()
{
    // The program field is read through ProgramOfSlot, and the file dialog opens in that program's
    // folder; with nothing named it opens with no start folder.
    const QString current = ProgramOfSlot({QString(), Edit_ProgName->text(), QString()});
    const QString folder = current.isEmpty() ? QString() : QFileInfo(current).absolutePath();
    // Programs here have no extension of their own: every file is offered.
    TakeChosenFile(QFileDialog::getOpenFileName(this, QStringLiteral("选择可执行文件"), folder,
                                                QStringLiteral("可执行文件(*)")));
}

void TFrmExecProgramSet_New::Button_OKClick()
{
    const ExecProgramSlot item = Item();
    // The title is checked before the file name, so with both empty only the title message shows;
    // either failure leaves the window open.
    if (item.title.isEmpty()) {
        messages_->Show(this, QStringLiteral("\"显示名称\"项不能为空!"), QStringLiteral("错误"), QMessageBox::Warning);
        return;
    }
    if (item.program.isEmpty()) {
        messages_->Show(this, QStringLiteral("\"文件名\"项不能为空!"), QStringLiteral("错误"), QMessageBox::Warning);
        return;
    }
    accept();
}

} // namespace kx::desktop
