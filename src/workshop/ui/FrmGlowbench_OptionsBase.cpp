/*
 * Implements the shared dialog machinery. The constructor builds and wires the button row, and
 * PlaceWindow positions the dialog on first show from the stored WinLeft/WinTop. SettingChanged,
 * TimerFired and Preview form the auto-preview path through the workbench's timer: each preview
 * undoes the one shown, runs the subclass's Adjust on the working bitmap and repaints. Ok picks by
 * opening mode whether to keep the preview, rerun the adjustment or adjust the restored full
 * picture, then calls WriteOnOk and accepts. done and the destructor stop the shared timer and
 * drop this dialog's connection to it.
 */
#include "workshop/ui/FrmGlowbench_OptionsBase.h"

#include "settings/VxRegistryControl.h"
#include "workshop/ui/GlowbenchSliderBox.h"
#include "workshop/ui/GlowbenchWorkbench.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

namespace kx::workshop {

namespace {
constexpr int kPreviewDelayMs = 500;
const QString kLeft = QStringLiteral("WinLeft");
const QString kTop = QStringLiteral("WinTop");
const QString kPreview1 = QStringLiteral("Preview1");
// Sentinel default for WinLeft/WinTop: if either reads back as this value, PlaceWindow centres the
// dialog instead.
constexpr int kUnset = -32768;
} // namespace

TFrmGlowbench_OptionsBase::TFrmGlowbench_OptionsBase(IGlowbenchWorkbench& workbench, const QString& caption,
                                                     const QString& section, Opening opening, QWidget* parent)
    : QDialog(parent), m_workbench(workbench), m_section(section), m_opening(opening)
{
    setWindowTitle(caption);
    auto* outer = new QVBoxLayout(this);
    m_content = new QVBoxLayout;
    outer->addLayout(m_content);
    CheckBox_AutoPreview = new QCheckBox(QStringLiteral("自动预览"), this);
    CheckBox_AutoPreview->setObjectName(QStringLiteral("CheckBox_AutoPreview"));
    outer->addWidget(CheckBox_AutoPreview);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(1);
    buttons->addStretch();
    auto make = [&](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // No button is auto-default, so Enter goes only to OK, which is made the default below.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    Button_Hint = make("Button_Hint", QStringLiteral("提示"));
    Button_OK = make("Button_OK", QStringLiteral("确定"));
    Button_Cancel = make("Button_Cancel", QStringLiteral("取消"));
    Button_Restore = make("Button_Restore", QStringLiteral("还原"));
    Button_Preview = make("Button_Preview", QStringLiteral("预览"));
    buttons->addStretch();
    outer->addLayout(buttons);
    Button_OK->setDefault(true);
    Button_Hint->installEventFilter(this);

    auto& reg = m_workbench.Registry();
    CheckBox_AutoPreview->setChecked(reg.ReadBool(m_section, kPreview1, true));
    // clicked, unlike toggled, is not emitted by setChecked, so SetAutoPreview neither writes the
    // setting nor starts a preview.
    connect(CheckBox_AutoPreview, &QCheckBox::clicked, this, [this](bool on) {
        m_workbench.Registry().WriteBool(m_section, kPreview1, on);
        if (on)
            Preview();
    });
    connect(Button_OK, &QPushButton::clicked, this, &TFrmGlowbench_OptionsBase::Ok);
    connect(Button_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button_Restore, &QPushButton::clicked, this, &TFrmGlowbench_OptionsBase::RestorePreview);
    connect(Button_Preview, &QPushButton::clicked, this, &TFrmGlowbench_OptionsBase::Preview);

    // The timer belongs to the workbench and may be absent. It is stopped before connecting, and
    // the connection is kept so done and the destructor can drop it.
    if (QTimer* timer = m_workbench.PreviewTimer()) {
        timer->setInterval(kPreviewDelayMs);
        timer->setSingleShot(false);
        timer->stop();
        m_timerConnection = connect(timer, &QTimer::timeout, this, &TFrmGlowbench_OptionsBase::TimerFired);
    }
}

TFrmGlowbench_OptionsBase::~TFrmGlowbench_OptionsBase()
{
    if (QTimer* timer = m_workbench.PreviewTimer())
        timer->stop();
    disconnect(m_timerConnection);
    // The position is written only after PlaceWindow ran and the dialog was moved away from where
    // it was put.
    if (!m_openedAt.isNull() && pos() != m_openedAt) {
        m_workbench.Registry().WriteInteger(m_section, kLeft, x());
        m_workbench.Registry().WriteInteger(m_section, kTop, y());
    }
}

TGlowbench_SliderBox* TFrmGlowbench_OptionsBase::AddStoredSlider(const QString& label, const QString& name, int def,
                                                                int minimum, int maximum, int decimals,
                                                                const QString& section, QBoxLayout* into)
{
    // An empty section falls back to the dialog's own, so one dialog can keep sliders in several
    // sections.
    const QString sec = section.isEmpty() ? m_section : section;
    auto* box = new TGlowbench_SliderBox(label, minimum, maximum, decimals, this);
    box->setObjectName(name);
    // A stored 150 in a 0 to 100 slider shows 100. The handler is connected only after this line,
    // so the start value writes nothing and counts as no change.
    box->setValue(std::clamp(m_workbench.Registry().ReadInteger(sec, name, def), minimum, maximum));
    (into ? into : m_content)->addWidget(box);
    connect(box, &TGlowbench_SliderBox::valueChanged, this, [this, sec, name](int v) {
        // While the dialog moves controls itself, m_guard is set and the change is neither stored
        // nor treated as a user change.
        if (m_guard)
            return;
        m_workbench.Registry().WriteInteger(sec, name, v);
        SettingChanged();
    });
    return box;
}

TGlowbench_SliderBox* TFrmGlowbench_OptionsBase::AddSlider(const QString& label, int minimum, int maximum, int def)
{
    auto* box = new TGlowbench_SliderBox(label, minimum, maximum, 0, this);
    box->setValue(def);
    m_content->addWidget(box);
    return box;
}

bool TFrmGlowbench_OptionsBase::AutoPreview() const { return CheckBox_AutoPreview->isChecked(); }

void TFrmGlowbench_OptionsBase::SetAutoPreview(bool on) { CheckBox_AutoPreview->setChecked(on); }

void TFrmGlowbench_OptionsBase::PlaceWindow()
{
    adjustSize();
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    auto& reg = m_workbench.Registry();
    int left = reg.ReadInteger(m_section, kLeft, kUnset);
    int top = reg.ReadInteger(m_section, kTop, kUnset);
    // Example: on a 1920×1080 screen at 0,0, a 400×300 dialog with nothing stored lands at
    // 760,390.
    if (left == kUnset || top == kUnset) {
        left = area.x() + (area.width() - width()) / 2;
        top = area.y() + (area.height() - height()) / 2;
    }
    // Keeps the dialog on screen: a stored left of 1800 with width 400 on a 1920-wide screen
    // becomes 1520, and a negative value becomes 0.
    left = std::max(0, std::min(left, area.right() + 1 - width()));
    top = std::max(0, std::min(top, area.bottom() + 1 - height()));
    move(left, top);
    m_openedAt = QPoint(left, top);
}

void TFrmGlowbench_OptionsBase::showEvent(QShowEvent* event)
{
    if (m_openedAt.isNull())
        PlaceWindow();
    QDialog::showEvent(event);
    // Each showing starts with no preview on record, so its first Preview undoes nothing.
    m_previewShown = false;
    if (m_opening == Opening::StoredPreview && AutoPreview())
        Preview();
}

void TFrmGlowbench_OptionsBase::SettingChanged()
{
    // Both flags feed Ok. A change since the last preview makes an OwnView dialog rerun the
    // adjustment, and clearing m_takenBack makes the picture count as changed again.
    m_changedSincePreview = true;
    m_takenBack = false;
    if (!AutoPreview())
        return;
    // start restarts a running timer, so a burst of slider moves yields one preview 500 ms after
    // the last. Without a timer the preview runs at once.
    if (QTimer* timer = m_workbench.PreviewTimer())
        timer->start(kPreviewDelayMs);
    else
        Preview();
}

void TFrmGlowbench_OptionsBase::TimerFired()
{
    // The timer is not single-shot, so it is stopped after one preview. Auto preview is checked
    // again because it may have been switched off while waiting.
    if (AutoPreview())
        Preview();
    if (QTimer* timer = m_workbench.PreviewTimer())
        timer->stop();
}

void TFrmGlowbench_OptionsBase::Preview()
{
    if (m_working)
        return;
    m_working = true;
    Button_Preview->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Undoing the shown preview first keeps previews from stacking on one another.
    if (m_previewShown)
        m_workbench.UndoPreview();
    Adjust(m_workbench.WorkingBitmap());
    m_workbench.RepaintView();
    m_previewShown = true;
    m_changedSincePreview = false;
    m_takenBack = false;
    QApplication::restoreOverrideCursor();
    Button_Preview->setEnabled(true);
    m_working = false;
    emit previewed();
}

void TFrmGlowbench_OptionsBase::RestorePreview()
{
    if (!m_previewShown)
        return;
    m_workbench.UndoPreview();
    m_workbench.RepaintView();
    m_previewShown = false;
    m_takenBack = true;
}

void TFrmGlowbench_OptionsBase::ResetToDefaults()
{
    // The guard keeps the slider handlers from writing and from each scheduling a preview;
    // ApplyDefaults writes the defaults itself.
    m_guard = true;
    ApplyDefaults();
    m_guard = false;
    m_changedSincePreview = true;
    // A Neutral dialog takes the preview back rather than previewing its defaults. The others
    // preview the defaults only when auto preview is on.
    if (m_opening == Opening::Neutral)
        RestorePreview();
    else if (AutoPreview())
        Preview();
}

void TFrmGlowbench_OptionsBase::Ok()
{
    if (m_working)
        return;
    m_working = true;
    Button_OK->setEnabled(false);
    // Stopped so a pending auto preview cannot run over the final adjustment.
    if (QTimer* timer = m_workbench.PreviewTimer())
        timer->stop();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (!ChoiceChangesPicture()) {
        m_pictureChanged = false;
    } else if (m_opening == Opening::OwnView) {
        // The own view already shows the full picture: a preview of the current settings is
        // the result, and running the adjustment again would apply it twice; a preview taken
        // back leaves the picture as the user now sees it.
        m_pictureChanged = !m_takenBack;
        // Adjusting again is needed only when no preview is shown or the settings changed since it
        // ran. A stale preview is undone first so the adjustment is not applied on top of it.
        if (m_pictureChanged && (!m_previewShown || m_changedSincePreview)) {
            if (m_previewShown)
                m_workbench.UndoPreview();
            Adjust(m_workbench.WorkingBitmap());
        }
    } else {
        // Other modes always run the adjustment once more, on the picture RestoreFullAndRecordUndo
        // returns, whatever preview is shown.
        Adjust(m_workbench.RestoreFullAndRecordUndo());
        m_pictureChanged = true;
    }
    // Runs in every branch, so settings kept for OK are stored even when the picture was left as
    // it was.
    WriteOnOk();
    QApplication::restoreOverrideCursor();
    m_working = false;
    accept();
}

void TFrmGlowbench_OptionsBase::done(int result)
{
    // Any close, whether by OK, cancel or the window, stops the shared timer and drops this
    // dialog's connection to it.
    if (QTimer* timer = m_workbench.PreviewTimer())
        timer->stop();
    disconnect(m_timerConnection);
    QDialog::done(result);
}

bool TFrmGlowbench_OptionsBase::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Button_Hint) {
        if (event->type() == QEvent::MouseButtonRelease)
            QToolTip::showText(Button_Hint->mapToGlobal(QPoint(0, Button_Hint->height())), m_hint, Button_Hint);
        else if (event->type() == QEvent::Leave)
            QToolTip::hideText();
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kx::workshop
