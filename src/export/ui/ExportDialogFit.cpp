#include "export/ui/ExportDialogFit.h"

#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QWidget>

namespace kx::exporter::ui {

namespace {
// Room for a window manager's frame before the window has one to measure.
constexpr int kFrameSides = 8;
constexpr int kFrameTitle = 32;

// A scroll area that asks for its whole content (a plain one asks for a small fixed box), so the
// dialog is as large as its body wherever the screen has room.
class TBodyScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override
    {
        if (!widget())
            return QScrollArea::sizeHint();
        return widget()->sizeHint() + QSize(2 * frameWidth(), 2 * frameWidth());
    }
};

} // namespace

QScrollArea* ScrollingBody(QWidget* dialog, QLayout* body)
{
    auto* area = new TBodyScrollArea(dialog);
    area->setObjectName(QStringLiteral("ScrollBox_Body"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    auto* content = new QWidget(area);
    body->setContentsMargins(0, 0, 0, 0);
    content->setLayout(body);
    area->setWidget(content);
    return area;
}

void FitIntoWorkArea(QWidget* window)
{
    QScreen* screen = window->screen();
    if (!screen)
        return;
    const QRect work = screen->availableGeometry();
    // The frame around the client area: measured once the window manager has framed the window.
    QMargins frame(window->geometry().left() - window->frameGeometry().left(),
                   window->geometry().top() - window->frameGeometry().top(),
                   window->frameGeometry().right() - window->geometry().right(),
                   window->frameGeometry().bottom() - window->geometry().bottom());
    if (frame.isNull())
        frame = QMargins(kFrameSides, kFrameTitle, kFrameSides, kFrameSides);
    const QSize room = work.size().shrunkBy(frame);
    QSize wanted = window->sizeHint().expandedTo(window->minimumSizeHint());
    // A body cut in height scrolls: its scroll bar takes width of its own.
    if (wanted.height() > room.height())
        wanted.rwidth() += window->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const QSize size = wanted.boundedTo(room);
    QRect framed(window->geometry().topLeft() - QPoint(frame.left(), frame.top()), size.grownBy(frame));
    framed.moveLeft(std::clamp(framed.left(), work.left(), std::max(work.left(), work.right() + 1 - framed.width())));
    framed.moveTop(std::clamp(framed.top(), work.top(), std::max(work.top(), work.bottom() + 1 - framed.height())));
    window->setGeometry(QRect(framed.topLeft() + QPoint(frame.left(), frame.top()), size));
}

} // namespace kx::exporter::ui
