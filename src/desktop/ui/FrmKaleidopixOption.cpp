/*
 * Edits a TSlideShowStyle through a check box and two scroll bars, with labels that show the bars'
 * current values. The controls start from the style's fields. OK writes them back, saves the style
 * to the registry and emits stepDelayChanged, while Cancel touches neither the style nor the
 * registry.
 */
#include "desktop/ui/FrmKaleidopixOption.h"

#include "settings/VxRegistryControl.h"
#include "browse/slideshow/SlideShowStyle.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace kx::desktop {

namespace {
// Speed runs from 0 to 1000 and delay from 0 to 10000 milliseconds; a page step moves the bar by
// 10 or 100.
constexpr int kSpeedMax = 1000, kSpeedPage = 10;
constexpr int kDelayMax = 10000, kDelayPage = 100;

// Shared by both bars: range 0 to max, one unit per arrow click and one page per trough click.
QScrollBar* MakeBar(QWidget* parent, const char* name, int max, int page)
{
    auto* bar = new QScrollBar(Qt::Horizontal, parent);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setRange(0, max);
    bar->setPageStep(page);
    bar->setSingleStep(1);
    bar->setMinimumWidth(260);
    return bar;
}
} // namespace

TFrmKaleidopixOption::TFrmKaleidopixOption(kx::browse::TSlideShowStyle& style, kx::settings::TVxRegistryControl& registry,
                                           QWidget* parent)
    : QDialog(parent), style_(style), registry_(registry)
{
    setObjectName(QStringLiteral("FrmKaleidopixOption"));
    setWindowTitle(QStringLiteral("参数设置"));

    CheckBox_SlideTransitions = new QCheckBox(QStringLiteral("幻灯方式浏览时禁止所有转场效果"), this);
    CheckBox_SlideTransitions->setObjectName(QStringLiteral("CheckBox_SlideTransitions"));
    ScrollBar_SlidePictureSpeed = MakeBar(this, "ScrollBar_SlidePictureSpeed", kSpeedMax, kSpeedPage);
    ScrollBar_SlidePictureDelay = MakeBar(this, "ScrollBar_SlidePictureDelay", kDelayMax, kDelayPage);
    Label_SlidePictureSpeed = new QLabel(this);
    Label_SlidePictureSpeed->setObjectName(QStringLiteral("Label_SlidePictureSpeed"));
    Label_SlidePictureDelay = new QLabel(this);
    Label_SlidePictureDelay->setObjectName(QStringLiteral("Label_SlidePictureDelay"));

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("幻灯方式浏览速度:"), this), 0, 0);
    grid->addWidget(Label_SlidePictureSpeed, 0, 1);
    auto* speedRow = new QHBoxLayout;
    speedRow->addWidget(new QLabel(QStringLiteral("快"), this));
    speedRow->addWidget(ScrollBar_SlidePictureSpeed, 1);
    speedRow->addWidget(new QLabel(QStringLiteral("慢"), this));
    grid->addLayout(speedRow, 1, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("幻灯方式照片间延时:"), this), 2, 0);
    grid->addWidget(Label_SlidePictureDelay, 2, 1);
    grid->addWidget(ScrollBar_SlidePictureDelay, 3, 0, 1, 2);

    auto* ok = new QPushButton(QStringLiteral("确　定"), this);
    ok->setObjectName(QStringLiteral("Button_OK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取　消"), this);
    cancel->setObjectName(QStringLiteral("Button_Cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CheckBox_SlideTransitions);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // The box is worded as forbidding all transitions, so it shows the negation of
    // SlideTransitions; Button_OKClick negates it back.
    CheckBox_SlideTransitions->setChecked(!style_.SlideTransitions);
    // QScrollBar keeps its value inside its range, so a stored speed above 1000 shows as 1000.
    ScrollBar_SlidePictureSpeed->setValue(style_.Speed);
    ScrollBar_SlidePictureDelay->setValue(style_.Delay);
    // The values are set before the valueChanged connections exist, so the labels are filled here
    // once by hand.
    UpdateLabels();

    connect(ScrollBar_SlidePictureSpeed, &QScrollBar::valueChanged, this, &TFrmKaleidopixOption::UpdateLabels);
    connect(ScrollBar_SlidePictureDelay, &QScrollBar::valueChanged, this, &TFrmKaleidopixOption::UpdateLabels);
    connect(ok, &QPushButton::clicked, this, &TFrmKaleidopixOption::Button_OKClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmKaleidopixOption::UpdateLabels()
{
    const QString speed = QString::number(ScrollBar_SlidePictureSpeed->value());
    // The delay shows with a unit, e.g. 2500 becomes "2500ms"; the speed is a bare number.
    const QString delay = QString::number(ScrollBar_SlidePictureDelay->value()) + QStringLiteral("ms");
    Label_SlidePictureSpeed->setText(speed);
    ScrollBar_SlidePictureSpeed->setToolTip(speed);
    Label_SlidePictureDelay->setText(delay);
    ScrollBar_SlidePictureDelay->setToolTip(delay);
}

void TFrmKaleidopixOption::Button_OKClick()
{
    style_.SlideTransitions = !CheckBox_SlideTransitions->isChecked();
    style_.Speed = ScrollBar_SlidePictureSpeed->value();
    style_.Delay = ScrollBar_SlidePictureDelay->value();
    style_.SaveSettings(registry_);
    // The signal carries the speed value as the step delay the transition players take.
    emit stepDelayChanged(style_.Speed);
    accept();
}

} // namespace kx::desktop
