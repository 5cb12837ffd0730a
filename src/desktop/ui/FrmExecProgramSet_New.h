#pragma once
// "添加可执行文件项" / "修改可执行文件项": one external program's file, title and extra parameters.
#include "desktop/ExecPrograms.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace kx::desktop {

class TDesktopMessages;

class TFrmExecProgramSet_New : public QDialog {
    Q_OBJECT
public:
    // adding: the caption for a new item; otherwise the window edits `preset`.
    TFrmExecProgramSet_New(bool adding, const ExecProgramSlot& preset = {}, QWidget* parent = nullptr,
                           TDesktopMessages* messages = nullptr);

    // The item after OK, values trimmed.
    ExecProgramSlot Item() const;
    // What the browse button does with a chosen file: quoted, and the title from its name.
    void TakeChosenFile(const QString& path);

    QLineEdit* Edit_ProgName;
    QLineEdit* Edit_ProgTitle;
    QLineEdit* Edit_ProgArguments;
    QPushButton* Button_Browse;
    QPushButton* Button_OK;
    QPushButton* Button_Cancel;

public slots:
    void Button_BrowseClick();
    void Button_OKClick();

private:
    TDesktopMessages* messages_;
};

} // namespace kx::desktop
