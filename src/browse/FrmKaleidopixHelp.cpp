/*
 * Builds the help dialog and supplies the home page the build was configured with. Without a help
 * page, the dialog shows a read-only note followed by the home page and sizes itself small. With a
 * help page, the note is hidden and a text browser shows the page in a window sized for reading.
 * The home-page link and button are created in both cases but are visible only when the trimmed
 * address is non-empty.
 */
#include "browse/FrmKaleidopixHelp.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#ifndef KX_HOME_PAGE
// When the build does not define KX_HOME_PAGE, it defaults to empty, so ProgramHomePage returns an
// empty string and the dialogs hide their home-page controls.
#define KX_HOME_PAGE ""
#endif

namespace kx::browse {

const QString TFrmKaleidopixHelp::kCaption = QStringLiteral("Zoma数码照片浏览器帮助");
const QString TFrmKaleidopixHelp::kMissingText = QStringLiteral("未找到帮助文件，请到主页重新下载，地址为：");

QString ProgramHomePage()
{
    // trimmed() turns a value made only of spaces into empty, which the dialogs treat as no home
    // page.
    return QStringLiteral(KX_HOME_PAGE).trimmed();
}

TFrmKaleidopixHelp::TFrmKaleidopixHelp(const QString& homePage, QWidget* parent)
    : TFrmKaleidopixHelp(homePage, QString(), parent)
{
}

TFrmKaleidopixHelp::TFrmKaleidopixHelp(const QString& homePage, const QString& helpPage, QWidget* parent)
    : QDialog(parent), homePage_(homePage.trimmed())
{
    setObjectName(QStringLiteral("FrmKaleidopixHelp"));
    setWindowTitle(kCaption);
    auto* layout = new QVBoxLayout(this);

    Memo_Info = new QPlainTextEdit(this);
    Memo_Info->setObjectName(QStringLiteral("Memo_Info"));
    Memo_Info->setReadOnly(true);
    // The note is filled even when a help page is given; in that case it is only hidden.
    Memo_Info->setPlainText(kMissingText + QStringLiteral("\n\n") + homePage_);
    layout->addWidget(Memo_Info);
    if (!helpPage.isEmpty()) {
        Memo_Info->hide();
        Browser_Help = new QTextBrowser(this);
        Browser_Help->setObjectName(QStringLiteral("Browser_Help"));
        // Pages and anchors of the help open here; addresses on the web go to the desktop.
        Browser_Help->setOpenExternalLinks(true);
        // A local-file URL as the source lets relative links inside the page resolve against the
        // page's own folder.
        Browser_Help->setSource(QUrl::fromLocalFile(helpPage));
        layout->addWidget(Browser_Help, 1);
    }

    Label_HomePage = new QLabel(this);
    Label_HomePage->setObjectName(QStringLiteral("Label_HomePage"));
    Label_HomePage->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(homePage_.toHtmlEscaped()));
    Label_HomePage->setTextFormat(Qt::RichText);
    Label_HomePage->setOpenExternalLinks(true);
    Label_HomePage->setVisible(!homePage_.isEmpty());
    layout->addWidget(Label_HomePage);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    Button_OK = new QPushButton(QStringLiteral("确　定"), this);
    Button_OK->setObjectName(QStringLiteral("Button_OK"));
    Button_OK->setDefault(true);
    connect(Button_OK, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(Button_OK);
    Button_VisitHomePage = new QPushButton(QStringLiteral("访问主页"), this);
    Button_VisitHomePage->setObjectName(QStringLiteral("Button_VisitHomePage"));
    Button_VisitHomePage->setVisible(!homePage_.isEmpty());
    connect(Button_VisitHomePage, &QPushButton::clicked, this,
            [this] { QDesktopServices::openUrl(QUrl::fromUserInput(homePage_)); });
    buttons->addWidget(Button_VisitHomePage);
    layout->addLayout(buttons);
    // Browser_Help stays null unless helpPage was non-empty, so this branch picks the small,
    // note-sized window.
    if (!Browser_Help) {
        resize(420, 220);
        return;
    }
    // Pages are read here: as large as a reading window, never larger than the work area.
    QSize size(kPagesWidth, kPagesHeight);
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
    resize(size);
    Browser_Help->setFocus();
}

} // namespace kx::browse
