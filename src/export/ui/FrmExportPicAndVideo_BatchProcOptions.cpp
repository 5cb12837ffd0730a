/*
 * Shows and stores the batch setting's per-picture delay. The constructor reads the delay from the
 * store under the given section, clamps it into range and puts it in a spin box. Button_OKClick
 * writes the spin box's value back and accepts, while Cancel only rejects and leaves the store as
 * it was. The other rows are fixed labels that describe how the batch setting crops and selects,
 * with no controls behind them.
 */
#include "export/ui/FrmExportPicAndVideo_BatchProcOptions.h"

#include "settings/VxRegistryControl.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kx::exporter::ui {

namespace {
const QString kDelayValue = QStringLiteral("BatchDT");
// The upper bound of the delay in milliseconds: 3600000 ms is one hour.
constexpr int kMaxDelayMs = 3600000;
}

TFrmExportPicAndVideo_BatchProcOptions::TFrmExportPicAndVideo_BatchProcOptions(settings::TVxRegistryControl& store,
                                                                               QString section, QWidget* parent)
    : QDialog(parent), m_store(store), m_section(std::move(section))
{
    setObjectName(QStringLiteral("FrmExportPicAndVideo_BatchProcOptions"));
    setWindowTitle(QStringLiteral("图片导出批量处理设置"));
    SpinEdit_DelayTime = new QSpinBox(this);
    SpinEdit_DelayTime->setObjectName(QStringLiteral("SpinEdit_DelayTime"));
    SpinEdit_DelayTime->setRange(0, kMaxDelayMs);
    SpinEdit_DelayTime->setSingleStep(kDelayStepMs);
    // A stored value outside 0..kMaxDelayMs is clamped before it is shown, e.g. 5000000 shows as
    // 3600000 and -5 as 0; kDefaultDelayMs is the fallback passed to ReadInteger.
    SpinEdit_DelayTime->setValue(std::clamp(m_store.ReadInteger(m_section, kDelayValue, kDefaultDelayMs), 0, kMaxDelayMs));
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("处理延时:"), this), 0, 0);
    grid->addWidget(SpinEdit_DelayTime, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("ms"), this), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("裁剪位置:"), this), 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("居中裁剪"), this), 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("区域选择:"), this), 2, 0);
    grid->addWidget(new QLabel(QStringLiteral("最大尺寸"), this), 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("(尺寸不足时不显示警告窗口)"), this), 3, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("(延时期间可以使用空格键暂停/继续)"), this), 4, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("(或鼠标点击图像暂停，点击\"Pause\"面板继续)"), this), 5, 0, 1, 3);
    auto* ok = new QPushButton(QStringLiteral("确　定"), this);
    ok->setObjectName(QStringLiteral("Button_OK"));
    auto* cancel = new QPushButton(QStringLiteral("取　消"), this);
    cancel->setObjectName(QStringLiteral("Button_Cancel"));
    // Only OK stays an auto-default button, so Enter in the spin box confirms rather than cancels.
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &TFrmExportPicAndVideo_BatchProcOptions::Button_OKClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* root = new QVBoxLayout(this);
    root->addLayout(grid);
    root->addLayout(buttons);
}

// Reads the spin box live, so before OK it returns the edited value even though nothing has been
// stored yet.
int TFrmExportPicAndVideo_BatchProcOptions::DelayMs() const
{
    return SpinEdit_DelayTime->value();
}

void TFrmExportPicAndVideo_BatchProcOptions::Button_OKClick()
{
    m_store.WriteInteger(m_section, kDelayValue, DelayMs());
    accept();
}

} // namespace kx::exporter::ui
