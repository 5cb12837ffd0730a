/*
 * A modal dialog for the output side of a resize run: the resample filter, the output type and its
 * JPEG quality, the 'Resize_' prefix, the width suffix and the output folder. It starts from the
 * caller's values. Button_OKClick copies every control into m_values only after the folder part
 * accepts the folder, and the caller reads them through Values() after exec.
 */
#include "imagetools/ui/FrmResizeImage_Process.h"

#include "imagetools/ImageOutput.h"
#include "imagetools/ResizeImage.h"
#include "imagetools/ui/OutputFolderPart.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace kx::imagetools {

TFrmResizeImage_Process::TFrmResizeImage_Process(const TResizeProcessValues& values,
                                                 kx::common::TBatchToolServices& services, QWidget* parent)
    : QDialog(parent), m_values(values)
{
    setObjectName(QStringLiteral("FrmResizeImage_Process"));
    setWindowTitle(QStringLiteral("调整图片大小-开始处理"));
    m_filter = new QComboBox(this);
    m_filter->setObjectName(QStringLiteral("ComboBox_ResampleFilter"));
    m_filter->addItems({QStringLiteral("无"), QStringLiteral("自动"), QStringLiteral("Lanczos3")});
    // qBound keeps the stored filter inside the three items, so a bad value picks the first or
    // last one.
    m_filter->setCurrentIndex(qBound(0, values.filter, 2));
    m_ext = new QComboBox(this);
    m_ext->setObjectName(QStringLiteral("ComboBox_NewFileExt"));
    m_ext->addItems(OutputExtensions());
    // The index is bounded by the extension list, so a stored index past the end picks the last
    // type.
    m_ext->setCurrentIndex(qBound(0, values.extIndex, int(OutputExtensions().size()) - 1));
    m_quality = new TJpegQualityPart(this);
    m_quality->SetValue(values.jpegQuality);
    m_prefix = new QCheckBox(QStringLiteral("以'Resize_'为新文件名前缀"), this);
    m_prefix->setObjectName(QStringLiteral("CheckBox_PreResizeStr"));
    m_prefix->setChecked(values.prefix);
    m_appendWidth = new QCheckBox(QStringLiteral("在新文件名后面添加图片新宽度"), this);
    m_appendWidth->setObjectName(QStringLiteral("CheckBox_AppendWidthStr"));
    m_appendWidth->setChecked(values.appendWidth);
    m_output = new TOutputFolderPart(QStringLiteral("使用新路径保存文件:"), services, this);
    m_output->LoadHistory(kResizeSection, QStringLiteral("FileSavePath"));
    m_output->UseNewPath()->setChecked(values.useNewPath);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("Button_OK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("Button_Cancel"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("缩放滤镜:"), m_filter);
    form->addRow(QStringLiteral("新文件类型:"), m_ext);
    auto* root = new QVBoxLayout(this);
    root->addLayout(form);
    root->addWidget(m_quality);
    root->addWidget(m_prefix);
    root->addWidget(m_appendWidth);
    root->addWidget(m_output);
    root->addWidget(buttons);

    // The quality box follows the chosen type. The call at the end of the constructor sets its
    // first state, because setCurrentIndex above ran before this connection.
    connect(m_ext, &QComboBox::currentIndexChanged, this, &TFrmResizeImage_Process::updateQualityEnabled);
    connect(buttons, &QDialogButtonBox::accepted, this, &TFrmResizeImage_Process::Button_OKClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Pressing Enter in the folder box has the same effect as OK, including the folder check.
    connect(m_output, &TOutputFolderPart::enterPressed, this, &TFrmResizeImage_Process::Button_OKClick);
    updateQualityEnabled();
}

void TFrmResizeImage_Process::updateQualityEnabled()
{
    // IsJpegExtensionIndex decides, so any JPEG entry in OutputExtensions enables the quality.
    m_quality->setEnabled(IsJpegExtensionIndex(m_ext->currentIndex()));
}

void TFrmResizeImage_Process::Button_OKClick()
{
    QString folder;
    // When the folder fails the check, the dialog stays open and m_values is unchanged.
    if (!m_output->Check(folder))
        return;
    m_values.filter = m_filter->currentIndex();
    m_values.extIndex = m_ext->currentIndex();
    // The quality is read even when the box is disabled; the caller stores it only for a JPEG
    // type.
    m_values.jpegQuality = m_quality->Value();
    m_values.prefix = m_prefix->isChecked();
    m_values.appendWidth = m_appendWidth->isChecked();
    m_values.useNewPath = m_output->UseNewPath()->isChecked();
    m_values.folder = folder;
    // The folder enters the history only when a new path is used.
    if (m_values.useNewPath)
        m_output->RememberFolder(folder);
    accept();
}

} // namespace kx::imagetools
