/*
 * Builds the rotate run's options dialog from a TRotateProcessValues and returns the edited values
 * through Values() after OK. The quality, lossless and trim controls follow the chosen extension
 * and the lossless box. The orientation box follows the thumbnail box and remembers its own state
 * while disabled. Button_OKClick first lets the output part check the folder, then copies every
 * control into m_values and accepts.
 */
#include "imagetools/ui/FrmRotateImage_Process.h"

#include "imagetools/ImageOutput.h"
#include "imagetools/RotateImage.h"
#include "imagetools/ui/OutputFolderPart.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace kx::imagetools {

TFrmRotateImage_Process::TFrmRotateImage_Process(const TRotateProcessValues& values,
                                                 kx::common::TBatchToolServices& services, QWidget* parent)
    : QDialog(parent), m_values(values), m_orientState(values.updateOrientation)
{
    setObjectName(QStringLiteral("FrmRotateImage_Process"));
    setWindowTitle(QStringLiteral("旋转图片-开始处理"));
    m_ext = new QComboBox(this);
    m_ext->setObjectName(QStringLiteral("ComboBox_NewFileExt"));
    m_ext->addItems(OutputExtensions());
    // A stored index outside the list is clamped. For example, with four extensions, 7 becomes 3
    // and -1 becomes 0.
    m_ext->setCurrentIndex(qBound(0, values.extIndex, int(OutputExtensions().size()) - 1));
    m_quality = new TJpegQualityPart(this);
    m_quality->SetValue(values.jpegQuality);
    m_prefix = new QCheckBox(QStringLiteral("以'Rotate_'为新文件名前缀"), this);
    m_prefix->setObjectName(QStringLiteral("CheckBox_PreRotateStr"));
    m_prefix->setChecked(values.prefix);
    m_updateThumb = new QCheckBox(QStringLiteral("自动更新缩略图信息"), this);
    m_updateThumb->setObjectName(QStringLiteral("CheckBox_UpdateThumbImage"));
    m_updateThumb->setChecked(values.updateThumbnail);
    m_updateOrient = new QCheckBox(QStringLiteral("自动更新拍摄方向字段"), this);
    m_updateOrient->setObjectName(QStringLiteral("CheckBox_UpdateOrient"));
    m_updateOrient->setEnabled(values.updateThumbnail);
    // Starts unchecked and disabled when thumbnails are off, while m_orientState still holds the
    // stored value.
    m_updateOrient->setChecked(values.updateThumbnail && values.updateOrientation);
    m_lossless = new QCheckBox(QStringLiteral("无损旋转(JPEG)"), this);
    m_lossless->setObjectName(QStringLiteral("CheckBox_Lossless"));
    m_lossless->setToolTip(QStringLiteral("JPEG文件直接旋转压缩数据, 不重新压缩"));
    m_lossless->setChecked(values.lossless);
    m_trim = new QCheckBox(QStringLiteral("允许裁掉边缘不完整的块"), this);
    m_trim->setObjectName(QStringLiteral("CheckBox_LosslessTrim"));
    m_trim->setChecked(values.allowTrim);
    m_output = new TOutputFolderPart(QStringLiteral("使用新路径保存文件:"), services, this);
    m_output->LoadHistory(kRotateSection, QStringLiteral("FileSavePath"));
    m_output->UseNewPath()->setChecked(values.useNewPath);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("Button_OK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("Button_Cancel"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("新文件类型:"), m_ext);
    auto* root = new QVBoxLayout(this);
    root->addLayout(form);
    root->addWidget(m_quality);
    root->addWidget(m_lossless);
    root->addWidget(m_trim);
    root->addWidget(m_prefix);
    root->addWidget(m_updateThumb);
    root->addWidget(m_updateOrient);
    root->addWidget(m_output);
    root->addWidget(buttons);

    // Turning thumbnails off saves the orientation box's state, then unchecks and disables the
    // box. Turning them on restores the saved state.
    connect(m_updateThumb, &QCheckBox::toggled, this, [this](bool on) {
        if (!on)
            m_orientState = m_updateOrient->isChecked();
        m_updateOrient->setEnabled(on);
        m_updateOrient->setChecked(on && m_orientState);
    });
    connect(m_ext, &QComboBox::currentIndexChanged, this, &TFrmRotateImage_Process::updateJpegOptions);
    connect(m_lossless, &QCheckBox::toggled, this, &TFrmRotateImage_Process::updateJpegOptions);
    connect(buttons, &QDialogButtonBox::accepted, this, &TFrmRotateImage_Process::Button_OKClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_output, &TOutputFolderPart::enterPressed, this, &TFrmRotateImage_Process::Button_OKClick);
    // Run once here so the enabled states match the starting extension and lossless box.
    updateJpegOptions();
}

void TFrmRotateImage_Process::updateJpegOptions()
{
    const bool jpeg = IsJpegExtensionIndex(m_ext->currentIndex());
    m_quality->setEnabled(jpeg);
    m_lossless->setEnabled(jpeg);
    // Trim is only offered when the output is JPEG and lossless is checked. A disabled trim box
    // keeps its check mark.
    m_trim->setEnabled(jpeg && m_lossless->isChecked());
}

void TFrmRotateImage_Process::Button_OKClick()
{
    QString folder;
    // A failed folder check keeps the dialog open and leaves m_values unchanged.
    if (!m_output->Check(folder))
        return;
    m_values.extIndex = m_ext->currentIndex();
    m_values.jpegQuality = m_quality->Value();
    m_values.prefix = m_prefix->isChecked();
    m_values.useNewPath = m_output->UseNewPath()->isChecked();
    m_values.updateThumbnail = m_updateThumb->isChecked();
    // With thumbnails off the box shows unchecked, so the remembered state is stored instead.
    m_values.updateOrientation = m_updateThumb->isChecked() ? m_updateOrient->isChecked() : m_orientState;
    // A disabled lossless box (non-JPEG output) counts as off, and trim only counts together with
    // lossless.
    m_values.lossless = m_lossless->isEnabled() && m_lossless->isChecked();
    m_values.allowTrim = m_values.lossless && m_trim->isChecked();
    m_values.folder = folder;
    // Only a folder that is actually used enters the recent-folder list.
    if (m_values.useNewPath)
        m_output->RememberFolder(folder);
    accept();
}

} // namespace kx::imagetools
