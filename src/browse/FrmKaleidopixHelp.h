#pragma once
#include <QDialog>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTextBrowser;

namespace kx::browse {

// Shown by the help command when the help pages are missing beside the program: says so and,
// when the build knows the project's home page, offers it (as text, as a link and through the
// "访问主页" button). Without a home page the window offers none rather than a made-up one.
// Given the installed help pages (when no program of the desktop opens them), it shows them
// instead of the missing-file text, their links followed inside the window.
class TFrmKaleidopixHelp : public QDialog {
    Q_OBJECT
public:
    static const QString kCaption;
    static const QString kMissingText;

    explicit TFrmKaleidopixHelp(const QString& homePage, QWidget* parent = nullptr);
    TFrmKaleidopixHelp(const QString& homePage, const QString& helpPage, QWidget* parent = nullptr);

    QPlainTextEdit* Memo_Info = nullptr;
    // The help pages; null when the window says they are missing.
    QTextBrowser* Browser_Help = nullptr;
    QLabel* Label_HomePage = nullptr;
    QPushButton* Button_OK = nullptr;
    QPushButton* Button_VisitHomePage = nullptr;

private:
    static constexpr int kPagesWidth = 820;
    static constexpr int kPagesHeight = 640;
    QString homePage_;
};

// The project's home page as the build was configured (empty when none was given).
QString ProgramHomePage();

} // namespace kx::browse
