/*
 * The automatic-rotation window: it adds the output type and JPEG quality controls to the batch
 * window, loads and stores them under "AutoRotate", and on start asks its start dialog for the
 * name prefix and the target folder. StartOperate stores the dialog's choices, copies the options
 * and the file paths into a job and hands it to RunReport, which runs CAutoRotateImage on a worker
 * with an engine of its own and then shows the report. Run builds the window, hands over the files
 * and blocks in exec.
 */
#include "exiftools/ui/FrmAutoRotateImage.h"

#include "settings/VxRegistryControl.h"
#include "common/ui/BatchFileListPanel.h"
#include "common/ui/BatchToolServices.h"
#include "common/ui/History.h"
#include "common/ui/KLX_DataModule.h"
#include "exiftools/AutoRotateImage.h"
#include "exiftools/ui/ExifToolDialogs.h"
#include "exiftools/ui/FrmAutoRotateImage_Process.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>

namespace kx::exiftools {

namespace {
const QString kSection = QStringLiteral("AutoRotate");
const QString kNewExtIndex = QStringLiteral("NewExtIndex");
const QString kJpegQuality = QStringLiteral("JPEGQuality");
const QString kPrefixFlag = QStringLiteral("PreRotateStrFlag");
const QString kUseNewPath = QStringLiteral("UseNewPath");
// Also the fallback when a stored index lies outside the combo's items.
constexpr int kDefaultExtIndex = 1;  // ".JPG"
constexpr int kDefaultQuality = 95;
constexpr int kMinQuality = 1;
constexpr int kMaxQuality = 100;
} // namespace

TFrmAutoRotateImage::TFrmAutoRotateImage(kx::common::TBatchToolServices& services, QWidget* parent)
    : TExifToolWindow(QStringLiteral("FrmAutoRotateImage"), QStringLiteral("自动旋转图片"), kSection, services, parent)
{
    m_extension = new QComboBox(this);
    m_extension->setObjectName(QStringLiteral("ComboBox_NewFileExt"));
    m_extension->addItems(CAutoRotateImage::Extensions());
    m_qualityGroup = new QGroupBox(QStringLiteral("JPEG文件保存质量"), this);
    m_quality = new QScrollBar(Qt::Horizontal, m_qualityGroup);
    m_quality->setObjectName(QStringLiteral("ScrollBar_JPEGFileSaveQuality"));
    m_quality->setRange(kMinQuality, kMaxQuality);
    m_quality->setMinimumWidth(200);
    m_qualityLabel = new QLabel(m_qualityGroup);
    m_qualityLabel->setObjectName(QStringLiteral("Label_JPEGQuality"));
    m_qualityLabel->setMinimumWidth(30);
    auto* quality = new QHBoxLayout(m_qualityGroup);
    quality->addWidget(m_quality, 1);
    quality->addWidget(m_qualityLabel);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("文件保存类型:"), this));
    row->addWidget(m_extension);
    row->addWidget(m_qualityGroup, 1);
    OptionsLayout()->addLayout(row);

    const int ext = services.store.ReadInteger(kSection, kNewExtIndex, kDefaultExtIndex);
    // A stored index that is negative or past the last item falls back to the default, so the
    // combo never starts with no selection.
    m_extension->setCurrentIndex(ext >= 0 && ext < m_extension->count() ? ext : kDefaultExtIndex);
    // The scroll bar clamps the stored quality into 1..100.
    m_quality->setValue(services.store.ReadInteger(kSection, kJpegQuality, kDefaultQuality));
    // Both handlers are called by hand because their signals are connected only below; this sets
    // the number label and the quality controls' state for the loaded values.
    qualityChanged(m_quality->value());
    extensionChanged(m_extension->currentIndex());
    // Connected after loading, so opening the window writes nothing.
    connect(m_extension, &QComboBox::currentIndexChanged, this, [this](int index) {
        extensionChanged(index);
        Store().WriteInteger(kSection, kNewExtIndex, index);
    });
    connect(m_quality, &QScrollBar::valueChanged, this, [this](int value) {
        qualityChanged(value);
        Store().WriteInteger(kSection, kJpegQuality, value);
    });
}

int TFrmAutoRotateImage::Run(QWidget* parent, const QStringList& files, kx::common::TBatchToolServices& services)
{
    TFrmAutoRotateImage window(services, parent);
    window.List().AddRows(files, false);
    return window.exec();
}

void TFrmAutoRotateImage::extensionChanged(int)
{
    // Case-insensitive, so ".JPG" and ".jpg" both enable the quality bar; any other type disables
    // it and hides its number.
    const bool jpeg = m_extension->currentText().compare(QStringLiteral(".jpg"), Qt::CaseInsensitive) == 0;
    m_quality->setEnabled(jpeg);
    m_qualityLabel->setVisible(jpeg);
}

void TFrmAutoRotateImage::qualityChanged(int value)
{
    m_qualityLabel->setText(QString::number(value));
    m_quality->setToolTip(QString::number(value));
}

void TFrmAutoRotateImage::StartOperate()
{
    // When the panel's start check fails, no dialog opens and nothing is stored.
    if (!m_panel->CheckStart())
        return;
    TFrmAutoRotateImage_Process start(m_services, kSection, this);
    // Emitted before exec so a connected slot can fill in the dialog and close it.
    emit startDialogShown(&start);
    if (start.exec() != QDialog::Accepted)
        return;
    kx::settings::TVxRegistryControl& store = Store();
    // Each flag is written only when it differs from the stored one; the read defaults (true,
    // false) match those the start dialog loads with.
    if (start.PrefixOn() != store.ReadBool(kSection, kPrefixFlag, true))
        store.WriteBool(kSection, kPrefixFlag, start.PrefixOn());
    if (start.UseNewPath() != store.ReadBool(kSection, kUseNewPath, false))
        store.WriteBool(kSection, kUseNewPath, start.UseNewPath());
    // A folder comes back only with the new-path box checked and its check passed; it then joins
    // the combo's history, kept to kFolderHistoryCount entries.
    if (!start.NewFolder().isEmpty())
        kx::common::RememberHistory(start.FolderBox(), start.NewFolder(), false, kFolderHistoryPrefix, kSection,
                                    kFolderHistoryCount, store);

    CAutoRotateImage::Options options;
    options.extension = m_extension->currentText();
    options.jpegQuality = m_quality->value();
    options.prefix = start.PrefixOn();
    options.newFolder = start.NewFolder();
    // Results of an earlier run are cleared and no row stays selected while this one runs.
    m_list.ClearResults();
    m_panel->SelectRow(-1);
    // The job captures copies of the options and paths, so the worker reads none of the window's
    // widgets; `engine` is the worker's own one from RunReport.
    RunReport([options, files = m_list.FullPaths()](kx::common::IBatchHost& host, kx::exif::CExifInfo& engine) {
        return CAutoRotateImage(engine, options).Run(files, host);
    });
}

} // namespace kx::exiftools
