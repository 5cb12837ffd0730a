#pragma once
#include <QDialog>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace kx::browse {

// Shown by the help command when the help pages are missing beside the program: says so and,
// when the build knows the project's home page, offers it (as text, as a link and through the
// "访问主页" button). Without a home page the window offers none rather than a made-up one.
class TFrmKaleidopixHelp : public QDialog {
    Q_OBJECT
public:
    static const QString kCaption;
    static const QString kMissingText;

    explicit TFrmKaleidopixHelp(const QString& homePage, QWidget* parent = nullptr);

    QPlainTextEdit* Memo_Info = nullptr;
    QLabel* Label_HomePage = nullptr;
    QPushButton* Button_OK = nullptr;
    QPushButton* Button_VisitHomePage = nullptr;

private:
    QString homePage_;
};

// The project's home page as the build was configured (empty when none was given).
QString ProgramHomePage();

} // namespace kx::browse
