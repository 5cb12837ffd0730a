#pragma once
// Answers the modal windows that open while a window test acts, the one way every window test
// does it: message boxes are recorded and answered from a script, the overwrite question gets its
// scripted answer (recorded too), and any other dialog goes to the test's own handler with how many
// times it has been seen (rejected when nobody handles it). A dialog is acted on outside the
// polling timer's own call, so one that shows a message of its own gets that message answered too.
#include "common/ui/ConfimOverwriteDlg.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace kx::test {

struct ShownBox {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

class ModalResponder {
public:
    // True when it dealt with the dialog; seen counts from 1 (a start dialog is seen again after
    // one of its own messages closed).
    using Handler = std::function<bool(QDialog* dialog, int seen)>;

    ModalResponder()
    {
        m_timer.setInterval(2);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }

    std::vector<ShownBox> boxes;
    // Message boxes: the scripted buttons in turn, then boxDefault; a box without that button
    // gets its only button, or is accepted.
    std::deque<QMessageBox::StandardButton> boxAnswers;
    QMessageBox::StandardButton boxDefault = QMessageBox::Yes;
    // The overwrite question: its texts, the scripted answers in turn, then overwriteDefault.
    QStringList questions;
    std::deque<kx::common::OverwriteAnswer> overwrite;
    kx::common::OverwriteAnswer overwriteDefault = kx::common::OverwriteAnswer::No;
    // Called with the question's number (from 1) before it is answered: while it shows, a batch
    // run waits on its file, so a test knows which file is in hand.
    std::function<void(int question)> beforeAnswer;
    Handler onDialog;
    // Other dialogs nobody handled are rejected; off: they are left to the test.
    bool rejectOthers = true;

    QStringList texts() const
    {
        QStringList out;
        for (const ShownBox& b : boxes)
            out << b.text;
        return out;
    }
    QStringList captions() const
    {
        QStringList out;
        for (const ShownBox& b : boxes)
            out << b.caption;
        return out;
    }
    // Shorthand for scripts of Yes/No boxes.
    void answerBoxes(std::initializer_list<bool> yes)
    {
        for (bool y : yes)
            boxAnswers.push_back(y ? QMessageBox::Yes : QMessageBox::No);
    }

private:
    void poll()
    {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible() || m_acting.contains(w))
            return;
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            boxes.push_back({box->windowTitle(), box->text(), box->icon()});
            const QMessageBox::StandardButton answer = next(boxAnswers, boxDefault);
            if (QAbstractButton* b = box->button(answer))
                b->click();
            else if (box->buttons().size() == 1)
                box->buttons().first()->click();
            else
                box->accept();
        } else if (auto* q = qobject_cast<kx::common::ConfimOverwriteDlg*>(w)) {
            questions << q->message();
            if (beforeAnswer)
                beforeAnswer(int(questions.size()));
            q->button(next(overwrite, overwriteDefault))->click();
        } else if (auto* d = qobject_cast<QDialog*>(w); d && (onDialog || rejectOthers)) {
            const int seen = ++m_seen[d];
            m_acting << d;
            QPointer<QDialog> dialog(d);
            QTimer::singleShot(0, d, [this, dialog, seen] {
                if (!dialog)
                    return;
                if ((!onDialog || !onDialog(dialog, seen)) && rejectOthers)
                    dialog->reject();
                m_acting.removeAll(dialog.data());
            });
        }
    }

    template <class T> static T next(std::deque<T>& script, T fallback)
    {
        if (script.empty())
            return fallback;
        const T a = script.front();
        script.pop_front();
        return a;
    }

    std::map<QDialog*, int> m_seen;
    QList<QWidget*> m_acting;
    QTimer m_timer;
};

// Runs `act` once on the next modal window that shows (exec() blocks the caller meanwhile).
inline void WhenModalShows(std::function<void(QWidget*)> act)
{
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [act, poll] {
        if (QWidget* w = QApplication::activeModalWidget(); w && w->isVisible())
            act(w);
        else
            QTimer::singleShot(5, *poll);
    };
    QTimer::singleShot(0, *poll);
}

} // namespace kx::test
