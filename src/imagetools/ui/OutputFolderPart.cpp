/*
 * Implements two shared pieces of the process dialogs: the output-folder part and the JPEG quality
 * bar. The folder part reads and writes its recent list through the services' store, under the
 * section and prefix given to LoadHistory, so LoadHistory must come before RememberFolder. Check
 * prepares the folder only while the new-path box is checked. The quality part keeps its bar
 * within 1..100 and mirrors the value in a label.
 */
#include "imagetools/ui/OutputFolderPart.h"

#include "common/ui/BatchFileListPanel.h"
#include "common/ui/BatchToolServices.h"
#include "common/ui/EnterKeyFilter.h"
#include "common/ui/FrmSelectPathForm.h"
#include "common/ui/History.h"
#include "imagetools/ImageOutput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include <memory>

namespace kx::imagetools {

namespace {
constexpr int kHistoryCount = 10;
constexpr int kMinQuality = 1;
constexpr int kMaxQuality = 100;
} // namespace

TOutputFolderPart::TOutputFolderPart(const QString& caption, kx::common::TBatchToolServices& services, QWidget* parent)
    : QWidget(parent), m_services(services)
{
    m_useNewPath = new QCheckBox(caption, this);
    m_useNewPath->setObjectName(QStringLiteral("CheckBox_UseNewPath"));
    m_folder = new QComboBox(this);
    m_folder->setObjectName(QStringLiteral("ComboBox_NewFileSavePath"));
    m_folder->setEditable(true);
    // Typed text is never added to the list by the combo box itself. The list changes only through
    // RememberFolder.
    m_folder->setInsertPolicy(QComboBox::NoInsert);
    m_folder->setMinimumWidth(320);
    m_select = new QPushButton(QStringLiteral("..."), this);
    m_select->setObjectName(QStringLiteral("Button_SelectPath"));
    m_select->setAutoDefault(false);
    auto* row = new QHBoxLayout;
    row->addWidget(m_folder, 1);
    row->addWidget(m_select);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(m_useNewPath);
    root->addLayout(row);

    // Enter in the folder text is re-emitted as enterPressed, which the rotate dialog connects to
    // its OK handler.
    connect(new kx::common::TEnterKeyFilter(m_folder->lineEdit()), &kx::common::TEnterKeyFilter::enterPressed, this,
            &TOutputFolderPart::enterPressed);
    connect(m_folder, &QComboBox::editTextChanged, this, &TOutputFolderPart::folderTextChanged);
    connect(m_select, &QPushButton::clicked, this, &TOutputFolderPart::choose);
    // The folder box and its chooser are live only while a new folder is used, from the start on.
    const auto followUseNewPath = [this] {
        const bool on = m_useNewPath->isChecked();
        m_folder->setEnabled(on);
        m_select->setEnabled(on);
    };
    connect(m_useNewPath, &QCheckBox::toggled, this, followUseNewPath);
    followUseNewPath();
}

void TOutputFolderPart::LoadHistory(const QString& section, const QString& prefix)
{
    m_section = section;
    m_prefix = prefix;
    // Cleared first so repeated loads do not duplicate entries.
    m_folder->clear();
    kx::common::LoadHistory(m_folder, kHistoryCount, prefix, section, m_services.store);
}

void TOutputFolderPart::RememberFolder(const QString& folder)
{
    // Uses the section and prefix saved by LoadHistory; before LoadHistory has run, both are
    // empty.
    kx::common::RememberHistory(m_folder, folder, false, m_prefix, m_section, kHistoryCount, m_services.store);
}

QString TOutputFolderPart::FolderText() const
{
    return m_folder->currentText();
}

void TOutputFolderPart::SetFolderText(const QString& text)
{
    m_folder->setEditText(text);
}

bool TOutputFolderPart::Check(QString& folder)
{
    // With the new-path box off, `folder` is left as the caller passed it and the check passes.
    if (!m_useNewPath->isChecked())
        return true;
    const FolderCheck check = PrepareOutputFolder(FolderText(), folder);
    if (check == FolderCheck::Ready)
        return true;
    kx::common::ShowHint(this, FolderCheckMessage(check));
    // Focus returns to the folder box so the user can correct the text at once.
    m_folder->setFocus();
    return false;
}

void TOutputFolderPart::choose()
{
    // Uses the services' shared chooser when there is one. Otherwise a temporary chooser is
    // created, owned by `own` and destroyed on return.
    std::unique_ptr<kx::common::TFrmSelectPathForm> own;
    kx::common::TFrmSelectPathForm* chooser = m_services.selectPathForm;
    if (!chooser) {
        own = std::make_unique<kx::common::TFrmSelectPathForm>(this);
        chooser = own.get();
    }
    // The chooser opens at the current text with surrounding spaces trimmed. On cancel the text
    // stays as it was.
    if (chooser->Execute(FolderText().trimmed()))
        SetFolderText(chooser->SelectedPath());
}

TJpegQualityPart::TJpegQualityPart(QWidget* parent) : QWidget(parent)
{
    m_bar = new QScrollBar(Qt::Horizontal, this);
    m_bar->setObjectName(QStringLiteral("ScrollBar_JPEGQuality"));
    m_bar->setRange(kMinQuality, kMaxQuality);
    m_bar->setMinimumWidth(150);
    m_value = new QLabel(this);
    m_value->setObjectName(QStringLiteral("Label_JPEGQuality"));
    m_value->setMinimumWidth(30);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("JPEG质量:"), this));
    row->addWidget(m_bar, 1);
    row->addWidget(m_value);
    // The label follows every bar change, whether it comes from the user or from SetValue.
    connect(m_bar, &QScrollBar::valueChanged, this, [this](int v) {
        m_value->setText(QString::number(v));
        emit valueChanged(v);
    });
}

int TJpegQualityPart::Value() const
{
    return m_bar->value();
}

void TJpegQualityPart::SetValue(int quality)
{
    // Out-of-range qualities are clamped: SetValue(150) gives 100 and SetValue(0) gives 1.
    m_bar->setValue(qBound(kMinQuality, quality, kMaxQuality));
    // Set directly because setValue with the bar's current value emits no valueChanged, which
    // would leave the label empty.
    m_value->setText(QString::number(m_bar->value()));
}

} // namespace kx::imagetools
