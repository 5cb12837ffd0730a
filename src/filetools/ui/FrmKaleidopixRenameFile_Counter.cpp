/*
 * Builds the counter dialog from three spin boxes preset from the "RenameFile" section of the
 * store, and turns their values into pattern text through TRenamePattern::CounterField. The store
 * is read only in the constructor and written only in accept, so a cancelled dialog leaves the
 * stored values as they were, and the next dialog opens with the last accepted ones. Begin, Step
 * and Width read the spin boxes directly, so Field follows the current edits even while the dialog
 * is still open.
 */
#include "filetools/ui/FrmKaleidopixRenameFile_Counter.h"

#include "settings/VxRegistryControl.h"
#include "filetools/RenamePattern.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <climits>

namespace kx::filetools {

namespace {
// The one section both the constructor reads and accept writes; the two must stay the same or
// accepted values would never come back.
const QString kSection = QStringLiteral("RenameFile");
} // namespace

TFrmKaleidopixRenameFile_Counter::TFrmKaleidopixRenameFile_Counter(kx::settings::TVxRegistryControl& store, QWidget* parent)
    : QDialog(parent), m_store(store)
{
    setObjectName(QStringLiteral("FrmKaleidopixRenameFile_Counter"));
    setWindowTitle(QStringLiteral("计数器格式设置"));
    // Each spin box is parented to the dialog, which deletes it. The value is set after the range,
    // so a stored value outside the range is clamped into it (a stored width of 0 shows as 1).
    const auto spin = [this](const char* name, int lo, int hi, const QString& hint, int value) {
        auto* s = new QSpinBox(this);
        s->setObjectName(QLatin1String(name));
        s->setRange(lo, hi);
        s->setToolTip(hint);
        s->setValue(value);
        return s;
    };
    // The ranges are wider than a pattern accepts; the preview then reports the pattern.
    m_begin = spin("SpinEdit_BeginValue", 0, INT_MAX, QStringLiteral("计数器的起始值"),
                   store.ReadInteger(kSection, QStringLiteral("CounterBeginValue"), 1));
    // The step may be negative, down to -1000; begin and width may not.
    m_step = spin("SpinEdit_Step", -1000, INT_MAX, QStringLiteral("计数器每次增加的值"),
                  store.ReadInteger(kSection, QStringLiteral("CounterStep"), 1));
    // Width runs from 1 to 255 and defaults to 3 when the store has no value.
    m_width = spin("SpinEdit_Width", 1, 255, QStringLiteral("计数器的显示宽度"),
                   store.ReadInteger(kSection, QStringLiteral("CounterWidth"), 3));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("起点:"), m_begin);
    form->addRow(QStringLiteral("步长:"), m_step);
    form->addRow(QStringLiteral("宽度:"), m_width);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("Button_OK"));
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("Button_Cancel"));
    // accept is virtual, so the OK button reaches the override below through this pointer and the
    // three values are stored.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* root = new QVBoxLayout(this);
    root->addLayout(form);
    root->addWidget(buttons);
}

int TFrmKaleidopixRenameFile_Counter::Begin() const { return m_begin->value(); }
int TFrmKaleidopixRenameFile_Counter::Step() const { return m_step->value(); }
int TFrmKaleidopixRenameFile_Counter::Width() const { return m_width->value(); }

QString TFrmKaleidopixRenameFile_Counter::Field() const
{
    return TRenamePattern::CounterField(Begin(), Step(), Width());
}

// The values are written before QDialog::accept, so they are already stored when exec returns
// Accepted.
void TFrmKaleidopixRenameFile_Counter::accept()
{
    m_store.WriteInteger(kSection, QStringLiteral("CounterBeginValue"), Begin());
    m_store.WriteInteger(kSection, QStringLiteral("CounterStep"), Step());
    m_store.WriteInteger(kSection, QStringLiteral("CounterWidth"), Width());
    QDialog::accept();
}

} // namespace kx::filetools
