#pragma once
// Turns Enter in a tool's text box into the tool's action (preview, start) instead of the
// dialog's default button.
#include <QObject>

namespace kx::common {

class TEnterKeyFilter : public QObject {
    Q_OBJECT
public:
    // Watches `box` (a line edit, or the line edit of an editable combo box, with the box).
    explicit TEnterKeyFilter(QObject* box);

signals:
    void enterPressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace kx::common
