#pragma once
// Answers the modal windows that open while a window test clicks: message boxes are recorded
// and answered from a script (Yes when the script is empty), the overwrite question gets its
// scripted answer, and any other dialog goes to the test's own handler.
#include "common/ui/ConfimOverwriteDlg.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <deque>

namespace kx::test {

struct ShownBox {
    QString caption;
    QString text;
};

class ModalResponder {
public:
    using Handler = std::function<bool(QDialog*)>;  // true when it dealt with the dialog

    ModalResponder()
    {
        m_timer.setInterval(2);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }

    std::vector<ShownBox> boxes;
    QStringList questions;
    std::deque<bool> yesNo;                                  // answers of Yes/No boxes
    std::deque<kx::common::OverwriteAnswer> overwrite;       // answers of the overwrite question
    Handler onDialog;

    QStringList texts() const
    {
        QStringList out;
        for (const ShownBox& b : boxes)
            out << b.text;
        return out;
    }

private:
    void poll()
    {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible())
            return;
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            boxes.push_back({box->windowTitle(), box->text()});
            if (box->button(QMessageBox::Yes)) {
                const bool yes = yesNo.empty() ? true : yesNo.front();
                if (!yesNo.empty())
                    yesNo.pop_front();
                box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
            } else {
                box->accept();
            }
        } else if (auto* q = qobject_cast<kx::common::ConfimOverwriteDlg*>(w)) {
            questions << q->message();
            const auto a = overwrite.empty() ? kx::common::OverwriteAnswer::No : overwrite.front();
            if (!overwrite.empty())
                overwrite.pop_front();
            q->button(a)->click();
        } else if (auto* d = qobject_cast<QDialog*>(w)) {
            if (!onDialog || !onDialog(d))
                d->reject();
        }
    }
    QTimer m_timer;
};

} // namespace kx::test
