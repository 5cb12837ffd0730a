#pragma once
// "文件关联设置": tick the picture types the program opens; unticking one that was ticked gives
// it back to the program it had before.
#include "desktop/FileAssociation.h"

#include <QDialog>
#include <QList>

class QListWidget;
class QPushButton;

namespace kx::desktop {

class TFrmFileAssociation : public QDialog {
    Q_OBJECT
public:
    TFrmFileAssociation(TFileAssociation& engine, QWidget* parent = nullptr);

    // The Tools menu's entry: opens the window modally over parent; QDialog::Accepted after OK.
    static int Run(QWidget* parent, kx::settings::TVxRegistryControl& registry, const QString& executable);

    QListWidget* ListBox_FileAssociation;
    QPushButton* Button_OK;
    QPushButton* Button_Cancel;

public slots:
    void Button_OKClick();

private:
    TFileAssociation& engine_;
    QList<bool> tickedAtOpening_;
};

} // namespace kx::desktop
