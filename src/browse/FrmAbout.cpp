/*
 * Builds the About dialog in its constructor: icon, name and version labels, and an OK button that
 * accepts. When homePage is non-empty, a link label and a second button both lead to it. Otherwise
 * Label_HomePage and Button_VisitHomePage stay null, so callers must check them before use.
 */
#include "browse/FrmAbout.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace kx::browse {

const QString TFrmAbout::kCaption = QStringLiteral("关于Zoma数码照片浏览器");

TFrmAbout::TFrmAbout(const QString& homePage, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmAbout"));
    setWindowTitle(kCaption);
    auto* layout = new QVBoxLayout(this);
    // The program's icon: the application's window icon, which the window inherits.
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("Image_Icon"));
    icon->setPixmap(windowIcon().pixmap(64, 64));
    layout->addWidget(icon);
    layout->addWidget(new QLabel(QStringLiteral("Zoma数码照片浏览器"), this));
    layout->addWidget(new QLabel(QStringLiteral("ver 5.8"), this));
    if (!homePage.isEmpty()) {
        // The address is HTML-escaped before it goes into both the href and the visible text, so
        // characters such as & or quotes cannot break the markup.
        Label_HomePage = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(homePage.toHtmlEscaped()), this);
        Label_HomePage->setOpenExternalLinks(true);
        layout->addWidget(Label_HomePage);
    }
    auto* buttons = new QDialogButtonBox(this);
    Button_OK = buttons->addButton(QStringLiteral("确　定"), QDialogButtonBox::AcceptRole);
    connect(Button_OK, &QPushButton::clicked, this, &QDialog::accept);
    // The home page is offered only when the build names one.
    if (!homePage.isEmpty()) {
        Button_VisitHomePage = buttons->addButton(QStringLiteral("访问主页"), QDialogButtonBox::ActionRole);
        connect(Button_VisitHomePage, &QPushButton::clicked, this,
                [homePage] { QDesktopServices::openUrl(QUrl::fromUserInput(homePage)); });
    }
    layout->addWidget(buttons);
}

} // namespace kx::browse
