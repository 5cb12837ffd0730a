#pragma once
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace kx::browse {

// The About window: the program's name and version and, when the build knows the project's
// home page, a link to it and the "访问主页" button.
class TFrmAbout : public QDialog {
    Q_OBJECT
public:
    static const QString kCaption;

    explicit TFrmAbout(const QString& homePage, QWidget* parent = nullptr);

    QLabel* Label_HomePage = nullptr;
    QPushButton* Button_OK = nullptr;
    QPushButton* Button_VisitHomePage = nullptr;
};

} // namespace kx::browse
