#pragma once
// The overwrite question with the buttons Yes, No, No to all and Yes to all.
#include "common/batch/BatchHost.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace kx::common {

class ConfimOverwriteDlg : public QDialog {
    Q_OBJECT
public:
    explicit ConfimOverwriteDlg(QWidget* parent = nullptr);

    // Shows the question modally; closing it without a button gives Closed.
    OverwriteAnswer Ask(const QString& message);

    QString message() const;
    QPushButton* button(OverwriteAnswer answer) const;

private:
    void answer(OverwriteAnswer a);

    QLabel* m_message;
    QPushButton* m_yes;
    QPushButton* m_no;
    QPushButton* m_noToAll;
    QPushButton* m_yesToAll;
    OverwriteAnswer m_answer = OverwriteAnswer::Closed;
};

} // namespace kx::common
