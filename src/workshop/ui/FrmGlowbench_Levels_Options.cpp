/*
 * Builds the levels dialog: a channel selector, a histogram paint box, a three-thumb input slider
 * with two spin boxes and a gamma box, and a two-thumb output slider with its two spin boxes. Each
 * channel's values live in m_levels. LoadChannel copies the current channel's record into every
 * control while m_guard is set, so the Typed handlers ignore those changes. Thumb drags and typed
 * values both write to m_levels and then call SettingChanged. After each preview, ResetFocusedBox
 * puts back a typed value that was refused.
 */
#include "workshop/ui/FrmGlowbench_Levels_Options.h"

#include "settings/VxRegistryControl.h"
#include "workshop/Glowbench_ProcModule.h"
#include "workshop/ui/GlowbenchLevelSlider.h"
#include "workshop/ui/GlowbenchWorkbench.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kx::workshop {

namespace {
const QString kSection = QStringLiteral("Glowbench\\Levels");
constexpr int kInputGap = 4;    // input thumbs stay this far apart
constexpr int kOutputGap = 2;
constexpr int kGammaThumb = 1;
constexpr int kPaintHeight = 100;
const QColor kGreen(0, 128, 0);
// Indexed by the Channel enum: Master black, Red red, Green dark green, Blue blue.
const QColor kChannelColors[4] = {Qt::black, Qt::red, kGreen, Qt::blue};
}

TFrmGlowbench_Levels_Options::TFrmGlowbench_Levels_Options(IGlowbenchWorkbench& workbench, QWidget* parent)
    : TFrmGlowbench_OptionsBase(workbench, QStringLiteral("色阶调整"), kSection, Opening::Neutral, parent)
{
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("通道:"), this));
    ComboBox_Channel = new QComboBox(this);
    ComboBox_Channel->setObjectName(QStringLiteral("ComboBox_Channel"));
    ComboBox_Channel->addItems({QStringLiteral("RGB"), QStringLiteral("红"), QStringLiteral("绿"), QStringLiteral("蓝")});
    top->addWidget(ComboBox_Channel);
    CheckBox_DAC = new QCheckBox(QStringLiteral("同时显示全部通道"), this);
    CheckBox_DAC->setObjectName(QStringLiteral("CheckBox_DAC"));
    // The check box defaults to on and is written to the registry on each click, not only on OK.
    CheckBox_DAC->setChecked(Workbench().Registry().ReadBool(kSection, QStringLiteral("DAC"), true));
    top->addWidget(CheckBox_DAC);
    Content()->addLayout(top);

    PaintBox_Input = new QWidget(this);
    PaintBox_Input->setObjectName(QStringLiteral("PaintBox_Input"));
    PaintBox_Input->setFixedSize(256, kPaintHeight);
    // The box has no painting of its own; eventFilter draws the histogram in its paint events.
    PaintBox_Input->installEventFilter(this);
    Content()->addWidget(PaintBox_Input, 0, Qt::AlignHCenter);
    Slider_Input = new TGlowbench_LevelSlider(3, kInputGap, this);
    Content()->addWidget(Slider_Input);

    auto* inputs = new QHBoxLayout;
    auto spin = [this](const char* name, int lo, int hi, int v) {
        auto* s = new QSpinBox(this);
        s->setObjectName(QString::fromLatin1(name));
        s->setRange(lo, hi);
        s->setValue(v);
        return s;
    };
    // The spin ranges keep low at most 253 and high at least 2; the closer limits come from the
    // Typed handlers.
    SpinEdit_LowInput = spin("SpinEdit_LowInput", 0, 253, 0);
    Edit_Gamma = new QDoubleSpinBox(this);
    Edit_Gamma->setObjectName(QStringLiteral("Edit_Gamma"));
    Edit_Gamma->setDecimals(2);
    // TypedGamma narrows this range further, to what the gamma thumb can reach between the current
    // low and high.
    Edit_Gamma->setRange(0.01, 9.99);
    Edit_Gamma->setSingleStep(0.01);
    Edit_Gamma->setValue(1.0);
    SpinEdit_HighInput = spin("SpinEdit_HighInput", 2, 255, 255);
    inputs->addWidget(new QLabel(QStringLiteral("输入色阶:"), this));
    inputs->addWidget(SpinEdit_LowInput);
    inputs->addWidget(Edit_Gamma);
    inputs->addWidget(SpinEdit_HighInput);
    Content()->addLayout(inputs);

    Bevel_Separator = new QFrame(this);
    Bevel_Separator->setObjectName(QStringLiteral("Bevel_Separator"));
    Bevel_Separator->setFixedHeight(2);
    Bevel_Separator->setAutoFillBackground(true);
    Content()->addWidget(Bevel_Separator);

    Slider_Output = new TGlowbench_LevelSlider(2, kOutputGap, this);
    Content()->addWidget(Slider_Output);
    auto* outputs = new QHBoxLayout;
    SpinEdit_LowOutput = spin("SpinEdit_LowOutput", 0, 253, 0);
    SpinEdit_HighOutput = spin("SpinEdit_HighOutput", 2, 255, 255);
    outputs->addWidget(new QLabel(QStringLiteral("输出色阶:"), this));
    outputs->addWidget(SpinEdit_LowOutput);
    outputs->addWidget(SpinEdit_HighOutput);
    Content()->addLayout(outputs);

    auto* rest = new QPushButton(QStringLiteral("复位"), this);
    rest->setObjectName(QStringLiteral("Button_Rest"));
    rest->setToolTip(QStringLiteral("将所有通道的设置值复位为缺省设置"));
    Content()->addWidget(rest);
    connect(rest, &QPushButton::clicked, this, &TFrmGlowbench_OptionsBase::ResetToDefaults);
    SetHintText(QStringLiteral("拖动输入色阶的黑、灰、白三个滑块，使直方图的两端落在有像素的范围内。"));

    connect(ComboBox_Channel, &QComboBox::currentIndexChanged, this, &TFrmGlowbench_Levels_Options::LoadChannel);
    connect(CheckBox_DAC, &QCheckBox::clicked, this, [this](bool on) {
        Workbench().Registry().WriteBool(kSection, QStringLiteral("DAC"), on);
        PaintBox_Input->update();
    });
    connect(Slider_Input, &TGlowbench_LevelSlider::thumbMoved, this, &TFrmGlowbench_Levels_Options::InputThumbMoved);
    connect(Slider_Output, &TGlowbench_LevelSlider::thumbMoved, this, &TFrmGlowbench_Levels_Options::OutputThumbMoved);
    connect(SpinEdit_LowInput, &QSpinBox::valueChanged, this, &TFrmGlowbench_Levels_Options::TypedLowInput);
    connect(Edit_Gamma, &QDoubleSpinBox::valueChanged, this, &TFrmGlowbench_Levels_Options::TypedGamma);
    connect(SpinEdit_HighInput, &QSpinBox::valueChanged, this, &TFrmGlowbench_Levels_Options::TypedHighInput);
    connect(SpinEdit_LowOutput, &QSpinBox::valueChanged, this, &TFrmGlowbench_Levels_Options::TypedLowOutput);
    connect(SpinEdit_HighOutput, &QSpinBox::valueChanged, this, &TFrmGlowbench_Levels_Options::TypedHighOutput);
    // Each preview gives ResetFocusedBox the chance to replace a refused value left in the focused
    // box.
    connect(this, &TFrmGlowbench_OptionsBase::previewed, this, &TFrmGlowbench_Levels_Options::ResetFocusedBox);

    m_levels.Reset();
    // The histogram is computed once from the working bitmap, so it shows the picture as the
    // dialog opened, not the previews.
    m_histogram.Compute(Workbench().WorkingBitmap());
    LoadChannel();
}

// The clamp keeps an index of -1 (no selection) or any stray value inside the four channels and
// kChannelColors.
int TFrmGlowbench_Levels_Options::CurrentChannel() const { return std::clamp(ComboBox_Channel->currentIndex(), 0, 3); }

QColor TFrmGlowbench_Levels_Options::SeparatorColor() const
{
    return Bevel_Separator->palette().color(QPalette::Window);
}

void TFrmGlowbench_Levels_Options::LoadChannel()
{
    const auto& r = m_levels.record(CurrentChannel());
    // The old guard is restored afterwards, not cleared, so a call made while the guard is already
    // set leaves it set.
    const bool guard = m_guard;
    m_guard = true;
    Slider_Input->setValue(0, r.lowInput);
    Slider_Input->setValue(2, r.highInput);
    // The gamma thumb's position depends on low, high and gamma together, so it is recomputed
    // every time.
    Slider_Input->setValue(kGammaThumb, TGlowbench_LevelsClass::GammaToPosition(r.lowInput, r.highInput, r.gamma));
    Slider_Output->setValue(0, r.lowOutput);
    Slider_Output->setValue(1, r.highOutput);
    SpinEdit_LowInput->setValue(r.lowInput);
    SpinEdit_HighInput->setValue(r.highInput);
    Edit_Gamma->setValue(r.gamma);
    SpinEdit_LowOutput->setValue(r.lowOutput);
    SpinEdit_HighOutput->setValue(r.highOutput);
    m_guard = guard;
    QPalette pal = Bevel_Separator->palette();
    pal.setColor(QPalette::Window, kChannelColors[CurrentChannel()]);
    Bevel_Separator->setPalette(pal);
    PaintBox_Input->update();
}

void TFrmGlowbench_Levels_Options::InputThumbMoved(int thumb, int value)
{
    const int ch = CurrentChannel();
    // The gamma thumb's position is turned back into a gamma value relative to the current low and
    // high inputs.
    if (thumb == kGammaThumb) {
        m_levels.SetGamma(ch, TGlowbench_LevelsClass::PositionToGamma(m_levels.record(ch).lowInput, value,
                                                                      m_levels.record(ch).highInput));
    } else if (thumb == 0) {
        m_levels.SetLowInput(ch, value);
    } else {
        m_levels.SetHighInput(ch, value);
    }
    // Reloading moves the spin boxes and the gamma thumb, which must follow when the low or high
    // thumb moves.
    LoadChannel();
    SettingChanged();
}

void TFrmGlowbench_Levels_Options::OutputThumbMoved(int thumb, int value)
{
    const int ch = CurrentChannel();
    if (thumb == 0)
        m_levels.SetLowOutput(ch, value);
    else
        m_levels.SetHighOutput(ch, value);
    LoadChannel();
    SettingChanged();
}

// A typed value that would let the thumbs meet is ignored; the box keeps it until the next preview
// puts the thumb's value back.
void TFrmGlowbench_Levels_Options::TypedLowInput(int v)
{
    // With high at 200, a typed low of up to 196 is taken and 197 is refused, keeping the input
    // gap of 4.
    if (m_guard || v > m_levels.record(CurrentChannel()).highInput - kInputGap)
        return;
    m_levels.SetLowInput(CurrentChannel(), v);
    Slider_Input->setValue(0, v);
    const auto& r = m_levels.record(CurrentChannel());
    // Gamma is unchanged, but its thumb sits relative to low and high, so it has to move.
    Slider_Input->setValue(kGammaThumb, TGlowbench_LevelsClass::GammaToPosition(r.lowInput, r.highInput, r.gamma));
    SettingChanged();
}

void TFrmGlowbench_Levels_Options::TypedHighInput(int v)
{
    if (m_guard || v < m_levels.record(CurrentChannel()).lowInput + kInputGap)
        return;
    m_levels.SetHighInput(CurrentChannel(), v);
    Slider_Input->setValue(2, v);
    const auto& r = m_levels.record(CurrentChannel());
    Slider_Input->setValue(kGammaThumb, TGlowbench_LevelsClass::GammaToPosition(r.lowInput, r.highInput, r.gamma));
    SettingChanged();
}

void TFrmGlowbench_Levels_Options::TypedGamma(double g)
{
    if (m_guard)
        return;
    const auto& r = m_levels.record(CurrentChannel());
    // The allowed gamma values are those at thumb positions 2 away from the high end and from the
    // low end; a typed value outside them is refused.
    const float lowest = TGlowbench_LevelsClass::PositionToGamma(r.lowInput, r.highInput - 2, r.highInput);
    const float highest = TGlowbench_LevelsClass::PositionToGamma(r.lowInput, r.lowInput + 2, r.highInput);
    if (g < lowest || g > highest)
        return;
    m_levels.SetGamma(CurrentChannel(), float(g));
    // r refers into m_levels, so it already holds the new gamma here.
    Slider_Input->setValue(kGammaThumb, TGlowbench_LevelsClass::GammaToPosition(r.lowInput, r.highInput, r.gamma));
    SettingChanged();
}

void TFrmGlowbench_Levels_Options::TypedLowOutput(int v)
{
    // With high output at 255, a typed low output of up to 253 is taken, keeping the output gap of
    // 2.
    if (m_guard || v > m_levels.record(CurrentChannel()).highOutput - kOutputGap)
        return;
    m_levels.SetLowOutput(CurrentChannel(), v);
    Slider_Output->setValue(0, v);
    SettingChanged();
}

void TFrmGlowbench_Levels_Options::TypedHighOutput(int v)
{
    if (m_guard || v < m_levels.record(CurrentChannel()).lowOutput + kOutputGap)
        return;
    m_levels.SetHighOutput(CurrentChannel(), v);
    Slider_Output->setValue(1, v);
    SettingChanged();
}

void TFrmGlowbench_Levels_Options::ResetFocusedBox()
{
    // Only the focused box can hold a refused value, since LoadChannel rewrote the others. The
    // guard stops the rewrite from running the Typed handlers again. Gamma is compared within
    // 0.005, half of the 0.01 step the box shows.
    QWidget* focused = focusWidget();
    const auto& r = m_levels.record(CurrentChannel());
    m_guard = true;
    if (focused == SpinEdit_LowInput && SpinEdit_LowInput->value() != r.lowInput)
        SpinEdit_LowInput->setValue(r.lowInput);
    else if (focused == SpinEdit_HighInput && SpinEdit_HighInput->value() != r.highInput)
        SpinEdit_HighInput->setValue(r.highInput);
    else if (focused == Edit_Gamma && std::abs(Edit_Gamma->value() - r.gamma) >= 0.005)
        Edit_Gamma->setValue(r.gamma);
    else if (focused == SpinEdit_LowOutput && SpinEdit_LowOutput->value() != r.lowOutput)
        SpinEdit_LowOutput->setValue(r.lowOutput);
    else if (focused == SpinEdit_HighOutput && SpinEdit_HighOutput->value() != r.highOutput)
        SpinEdit_HighOutput->setValue(r.highOutput);
    m_guard = false;
}

void TFrmGlowbench_Levels_Options::Adjust(QImage& picture) { m_levels.Apply(picture, &Workbench().ProcModule().progress()); }

void TFrmGlowbench_Levels_Options::ApplyDefaults()
{
    // The controls are reloaded so they show the current channel's reset values.
    m_levels.Reset();
    LoadChannel();
}

void TFrmGlowbench_Levels_Options::PaintHistogram()
{
    // Painting on the box is possible here because this runs inside its own paint event, through
    // eventFilter.
    QPainter p(PaintBox_Input);
    p.fillRect(PaintBox_Input->rect(), Qt::white);
    const int current = CurrentChannel();
    if (CheckBox_DAC->isChecked()) {
        // Master first, then blue, green and red, so the current channel ends on top.
        for (int ch : {int(Master), int(Blue), int(Green), int(Red)})
            if (ch != current)
                m_histogram.Draw(p, kPaintHeight, ch, false, kChannelColors[ch]);
    }
    // The current channel is always drawn, and drawn last so it ends on top, whether or not the
    // check box is on.
    m_histogram.Draw(p, kPaintHeight, current, true, kChannelColors[current]);
}

bool TFrmGlowbench_Levels_Options::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true ends paint handling for the box; every other event goes on to the base class.
    if (watched == PaintBox_Input && event->type() == QEvent::Paint) {
        PaintHistogram();
        return true;
    }
    return TFrmGlowbench_OptionsBase::eventFilter(watched, event);
}

} // namespace kx::workshop
