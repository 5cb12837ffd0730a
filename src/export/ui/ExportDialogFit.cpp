#include "export/ui/ExportDialogFit.h"

#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QWidget>

namespace kx::exporter::ui {

namespace {
// Room for a window manager's frame before the window has one to measure.
constexpr int kFrameSides = 8;
constexpr int kFrameTitle = 32;
} // namespace

QScrollArea* ScrollingBody(QWidget* dialog, QLayout* body)
{
    auto* area = new QScrollArea(dialog);
    area->setObjectName(QStringLiteral("ScrollBox_Body"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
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
    QSize frame = window->frameGeometry().size() - window->geometry().size();
    if (frame.isEmpty())
        frame = QSize(2 * kFrameSides, kFrameTitle + kFrameSides);
    const QSize room = work.size() - frame;
    const QSize size = window->sizeHint().expandedTo(window->minimumSizeHint()).boundedTo(room);
    window->resize(size);
    QRect placed(window->pos(), size + frame);
    placed.moveLeft(std::clamp(placed.left(), work.left(), std::max(work.left(), work.right() + 1 - placed.width())));
    placed.moveTop(std::clamp(placed.top(), work.top(), std::max(work.top(), work.bottom() + 1 - placed.height())));
    window->move(placed.topLeft());
}

} // namespace kx::exporter::ui
