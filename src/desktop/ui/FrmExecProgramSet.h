#pragma once
// "执行外部程序设置": the list of up to five external programs, with adding, changing, removing
// and moving; OK stores the slots and loads them again.
#include "desktop/ExecPrograms.h"

#include <QDialog>

class QPushButton;
class QTreeWidget;

namespace kx::desktop {

class TDesktopMessages;

class TFrmExecProgramSet : public QDialog {
    Q_OBJECT
public:
    TFrmExecProgramSet(kx::settings::TVxRegistryControl& registry, const TExecProgramSlots& current,
                       QWidget* parent = nullptr, TDesktopMessages* messages = nullptr);

    // The main window's entry (SpeedButton_Exec, and the arrow without used slots): after OK the
    // slots are stored and `programSlots` reloaded; returns QDialog::Accepted then.
    static int Run(QWidget* parent, kx::settings::TVxRegistryControl& registry, TExecProgramSlots& programSlots,
                   kx::platform::ICommandRunner& runner = kx::platform::DefaultCommandRunner());

    QList<ExecProgramSlot> Items() const;
    // Adds or changes an item as the item window would after OK (the buttons use these).
    void AppendItem(const ExecProgramSlot& item);
    void ReplaceItem(int row, const ExecProgramSlot& item);

    QTreeWidget* ListView_ProgList;
    QPushButton* Button_Add;
    QPushButton* Button_Delete;
    QPushButton* Button_Modify;
    QPushButton* Button_MoveUp;
    QPushButton* Button_MoveDown;
    QPushButton* Button_OK;
    QPushButton* Button_Cancel;

public slots:
    void Button_AddClick();
    void Button_DeleteClick();
    void Button_ModifyClick();
    void Button_MoveUpClick();
    void Button_MoveDownClick();
    void Button_OKClick();

private:
    int selectedRow() const;
    void swapRows(int a, int b);

    kx::settings::TVxRegistryControl& registry_;
    TDesktopMessages* messages_;
};

} // namespace kx::desktop
