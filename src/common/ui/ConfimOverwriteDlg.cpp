/*
 * Shows a modal overwrite question with a question icon, the message and four answer buttons, and
 * gives back the clicked answer. Ask sets the text, resets the answer and blocks in exec. Each
 * button's click goes through answer, which stores its value and accepts, so closing the window
 * any other way leaves Closed.
 */
#include "common/ui/ConfimOverwriteDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace kx::common {

ConfimOverwriteDlg::ConfimOverwriteDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ConfimOverwriteDlg"));
    setWindowTitle(QStringLiteral("确认覆盖"));
    setModal(true);

    auto* icon = new QLabel(this);
    const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion, nullptr, this).pixmap(side, side));
    m_message = new QLabel(QStringLiteral("文件[test.ttt]已存在，是否覆盖？"), this);
    m_message->setObjectName(QStringLiteral("Label_Message"));
    m_message->setWordWrap(true);
    // Plain text, so a file name holding markup characters shows as written.
    m_message->setTextFormat(Qt::PlainText);

    auto make = [this](const QString& text, const char* name, OverwriteAnswer a) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // With autoDefault off, a focused button does not take over Enter; only Yes, made default
        // below, answers it.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, a] { answer(a); });
        return b;
    };
    m_yes = make(QStringLiteral("是"), "Button_Yes", OverwriteAnswer::Yes);
    m_no = make(QStringLiteral("否"), "Button_No", OverwriteAnswer::No);
    m_noToAll = make(QStringLiteral("全否"), "Button_NoToAll", OverwriteAnswer::NoToAll);
    m_yesToAll = make(QStringLiteral("全是"), "Button_YesToAll", OverwriteAnswer::YesToAll);
    m_yes->setDefault(true);

    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addWidget(m_message, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {m_yes, m_no, m_noToAll, m_yesToAll})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
}

OverwriteAnswer ConfimOverwriteDlg::Ask(const QString& message)
{
    m_message->setText(message);
    // Reset on every call, so closing without a button never returns an answer left from an
    // earlier question.
    m_answer = OverwriteAnswer::Closed;
    // The message changes from call to call, so the dialog is fitted to the new text before it
    // shows.
    adjustSize();
    exec();
    return m_answer;
}

void ConfimOverwriteDlg::answer(OverwriteAnswer a)
{
    m_answer = a;
    accept();
}

QString ConfimOverwriteDlg::message() const
{
    return m_message->text();
}

QPushButton* ConfimOverwriteDlg::button(OverwriteAnswer a) const
{
    switch (a) {
    case OverwriteAnswer::Yes:
        return m_yes;
    case OverwriteAnswer::No:
        return m_no;
    case OverwriteAnswer::NoToAll:
        return m_noToAll;
    case OverwriteAnswer::YesToAll:
        return m_yesToAll;
    // Closed is the window closed without a button, so it has no button and yields nullptr.
    case OverwriteAnswer::Closed:
        break;
    }
    return nullptr;
}

} // namespace kx::common
