/*
 * Keeps a picture's confirmed memo text apart from whatever is typed in the combo. Typing a text
 * that differs from m_text shows the √ and × buttons. confirm makes the typed text m_text, stores
 * it among the recent texts and emits confirmed. takeBack and ShowText put m_text back and hide
 * the buttons. m_updating mutes the text-change handler while the code sets the text itself.
 */
#include "export/ui/ExportMemoBox.h"

#include "export/ui/ExportMemoCombo.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>

namespace kx::exporter::ui {

TExportMemoBox::TExportMemoBox(kx::settings::TVxRegistryControl& store, QString section, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Panel_MemoText"));
    m_combo = new TExportMemoCombo(store, section, this);
    m_combo->Load();
    m_ok = new QToolButton(this);
    m_ok->setObjectName(QStringLiteral("SpeedButton_MemoOK"));
    m_ok->setText(QStringLiteral("√"));
    m_ok->setToolTip(QStringLiteral("确认进行修改"));
    m_cancel = new QToolButton(this);
    m_cancel->setObjectName(QStringLiteral("SpeedButton_MemoCancel"));
    m_cancel->setText(QStringLiteral("×"));
    m_cancel->setToolTip(QStringLiteral("取消已进行的修改"));
    for (QToolButton* b : {m_ok, m_cancel}) {
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);  // the text being typed keeps the focus
        b->hide();
    }
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    row->addWidget(m_combo, 1);
    row->addWidget(m_ok);
    row->addWidget(m_cancel);

    // Typing the confirmed text back hides the buttons again; any other text shows them.
    connect(m_combo, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        if (!m_updating)
            showEditButtons(text != m_text);
    });
    // Enter confirms only while a change is pending, so pressing it on an unchanged text emits
    // nothing.
    connect(m_combo->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        if (Editing())
            confirm();
    });
    connect(m_ok, &QToolButton::clicked, this, &TExportMemoBox::confirm);
    connect(m_cancel, &QToolButton::clicked, this, &TExportMemoBox::takeBack);
}

bool TExportMemoBox::Editing() const
{
    // isHidden reads the button's own hidden flag, so a pending edit is still reported while the
    // whole box is hidden.
    return !m_ok->isHidden();
}

void TExportMemoBox::ShowText(const QString& text)
{
    m_text = text;
    m_updating = true;
    m_combo->setEditText(text);
    m_updating = false;
    showEditButtons(false);
}

void TExportMemoBox::confirm()
{
    const QString text = m_combo->currentText();
    m_text = text;
    // An empty text is confirmed and emitted, but it is not added to the recent texts.
    if (!text.isEmpty()) {
        m_updating = true;
        m_combo->Remember(text);
        // The text is set again after Remember, so the box shows the confirmed text whatever
        // Remember did to the list.
        m_combo->setEditText(text);
        m_updating = false;
    }
    showEditButtons(false);
    emit confirmed(text);
}

void TExportMemoBox::takeBack()
{
    ShowText(m_text);
}

void TExportMemoBox::showEditButtons(bool on)
{
    m_ok->setVisible(on);
    m_cancel->setVisible(on);
}

} // namespace kx::exporter::ui
