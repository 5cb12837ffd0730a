/*
 * Builds the resize tool window. It has a size group (a percentage, or pixels with a keep-ratio
 * rule and a shrink-only box), an aspect filter group with four exclusive modes and their bounds,
 * and a panel showing the previewed picture's size. Each control starts from the settings store
 * and writes user changes back at once. The apply*State methods keep the enabled and checked
 * states consistent with the chosen modes. StartOperate checks the aspect filter, runs the process
 * dialog for the output settings, stores those choices with the used size and the active bounds,
 * then runs CResizeImage on a worker and shows each row's result.
 */
#include "imagetools/ui/FrmResizeImage.h"

#include "settings/VxRegistryControl.h"
#include "common/batch/OverwritePolicy.h"
#include "common/ui/BatchFileListPanel.h"
#include "common/ui/BatchToolServices.h"
#include "imagetools/ImageOutput.h"
#include "imagetools/ui/FrmResizeImage_Process.h"
#include "imaging/ImageProbe.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kx::imagetools {

namespace {

const QString kSection = kResizeSection;

// The decimals and range are set before the value, so a stored 1.3333 keeps four decimals and a
// stored 0 is clamped to 0.0001 instead of being cut to the spin box's default range.
QDoubleSpinBox* aspectBox(QWidget* parent, const QString& name, double value)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(name);
    box->setDecimals(4);
    box->setSingleStep(0.1);
    box->setRange(0.0001, 100);
    box->setValue(value);
    return box;
}

} // namespace

TFrmResizeImage::TFrmResizeImage(kx::common::TBatchToolServices& services, QWidget* parent)
    : TBatchToolWindow(QStringLiteral("FrmResizeImage"), QStringLiteral("调整图片大小"), kSection, services, parent, {},
                       OptionsPlace::Beside)
{
    auto& store = services.store;
    m_sizePanel = new QLabel(this);
    m_sizePanel->setObjectName(QStringLiteral("Panel_ImageSize"));
    m_sizePanel->setToolTip(QStringLiteral("照片的原始尺寸(宽高比值)"));
    m_panel->AddInfoPanel(m_sizePanel);

    // Size.
    m_percentMode = new QRadioButton(QStringLiteral("比例缩放:"), this);
    m_percentMode->setObjectName(QStringLiteral("RadioButton_Percent"));
    m_pixelMode = new QRadioButton(QStringLiteral("指定像素:"), this);
    m_pixelMode->setObjectName(QStringLiteral("RadioButton_Pixel"));
    m_percent = new QSpinBox(this);
    m_percent->setObjectName(QStringLiteral("SpinEdit_Percent"));
    m_percent->setRange(1, 10000);
    // A stored value below 1, such as 0, becomes 1; the spin box would clamp values above 10000.
    m_percent->setValue(qMax(1, store.ReadInteger(kSection, QStringLiteral("NewSizeRation"), 50)));
    m_width = new QSpinBox(this);
    m_width->setObjectName(QStringLiteral("SpinEdit_NewWidth"));
    m_width->setRange(1, 65535);
    m_width->setValue(store.ReadInteger(kSection, QStringLiteral("NewWidth"), 800));
    m_height = new QSpinBox(this);
    m_height->setObjectName(QStringLiteral("SpinEdit_NewHeight"));
    m_height->setRange(1, 65535);
    m_height->setValue(store.ReadInteger(kSection, QStringLiteral("NewHeight"), 600));
    m_keepRatio = new QComboBox(this);
    m_keepRatio->setObjectName(QStringLiteral("ComboBox_KeepRatio"));
    m_keepRatio->addItems({QStringLiteral("使用宽度来保持宽高比"), QStringLiteral("使用高度来保持宽高比"),
                           QStringLiteral("不再保持宽高比")});
    // qBound keeps the stored index among the three items, so a bad value picks the first or last
    // rule.
    m_keepRatio->setCurrentIndex(qBound(0, store.ReadInteger(kSection, QStringLiteral("KeepRatioType"), 0), 2));
    m_onlyZoomOut = new QCheckBox(QStringLiteral("只缩小图片，不放大图片"), this);
    m_onlyZoomOut->setObjectName(QStringLiteral("CheckBox_OnlyZoomOut"));
    // The shrink-only choice is kept apart from the box, because applyModeState shows the box
    // unchecked in percent mode and restores this value in pixel mode.
    m_onlyZoomOutState = store.ReadBool(kSection, QStringLiteral("OnlyZoomOut"), true);
    // Any stored mode other than Pixels, including a missing key, starts in percent mode.
    const bool pixels = store.ReadInteger(kSection, QStringLiteral("ResizeMode"), 0) == int(ResizeMode::Pixels);
    (pixels ? m_pixelMode : m_percentMode)->setChecked(true);

    auto* sizeBox = new QGroupBox(QStringLiteral("新尺寸"), this);
    auto* sizeGrid = new QGridLayout(sizeBox);
    sizeGrid->addWidget(m_percentMode, 0, 0);
    sizeGrid->addWidget(m_percent, 0, 1);
    sizeGrid->addWidget(new QLabel(QStringLiteral("%"), this), 0, 2);
    sizeGrid->addWidget(m_pixelMode, 1, 0);
    sizeGrid->addWidget(new QLabel(QStringLiteral("宽:"), this), 1, 1);
    sizeGrid->addWidget(m_width, 1, 2);
    sizeGrid->addWidget(new QLabel(QStringLiteral("高:"), this), 1, 3);
    sizeGrid->addWidget(m_height, 1, 4);
    sizeGrid->addWidget(m_keepRatio, 2, 1, 1, 4);
    sizeGrid->addWidget(m_onlyZoomOut, 3, 0, 1, 5);

    // Aspect filter.
    const QString aspectCaptions[4] = {QStringLiteral("不限制照片的宽高比例"), QStringLiteral("宽高比值位于指定区间:"),
                                       QStringLiteral("宽高比值大于等于指定值:"), QStringLiteral("宽高比值小于等于指定值:")};
    const QString aspectNames[4] = {QStringLiteral("RadioButton_AspectAny"), QStringLiteral("RadioButton_AspectBetween"),
                                    QStringLiteral("RadioButton_AspectLarge"), QStringLiteral("RadioButton_AspectSmall")};
    auto* aspectGroup = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i) {
        m_aspect[i] = new QRadioButton(aspectCaptions[i], this);
        m_aspect[i]->setObjectName(aspectNames[i]);
        // The group id equals the button index. AspectRule casts the index to AspectMode and
        // applyAspectState indexes by AspectMode values, so the captions must stay in the enum's
        // order.
        aspectGroup->addButton(m_aspect[i], i);
    }
    m_between1 = aspectBox(this, QStringLiteral("SpinEdit_AspectBetween1"),
                           store.ReadFloat(kSection, QStringLiteral("AspectBetween1"), 1));
    m_between2 = aspectBox(this, QStringLiteral("SpinEdit_AspectBetween2"),
                           store.ReadFloat(kSection, QStringLiteral("AspectBetween2"), 1.34));
    m_atLeast = aspectBox(this, QStringLiteral("SpinEdit_AspectLarge"), store.ReadFloat(kSection, QStringLiteral("AspectLarge"), 1));
    m_atMost = aspectBox(this, QStringLiteral("SpinEdit_AspectSmall"), store.ReadFloat(kSection, QStringLiteral("AspectSmall"), 1));
    // The default mode is AtLeast. qBound keeps a bad stored value inside the four-element array,
    // so it picks the first or last button.
    m_aspect[qBound(0, store.ReadInteger(kSection, QStringLiteral("AspectMode"), int(AspectMode::AtLeast)), 3)]->setChecked(true);
    auto* aspectBoxGroup = new QGroupBox(QStringLiteral("宽高比例"), this);
    auto* aspectGrid = new QGridLayout(aspectBoxGroup);
    aspectGrid->addWidget(m_aspect[0], 0, 0);
    aspectGrid->addWidget(m_aspect[1], 1, 0);
    aspectGrid->addWidget(m_between1, 1, 1);
    aspectGrid->addWidget(new QLabel(QStringLiteral("-"), this), 1, 2);
    aspectGrid->addWidget(m_between2, 1, 3);
    aspectGrid->addWidget(m_aspect[2], 2, 0);
    aspectGrid->addWidget(m_atLeast, 2, 1);
    aspectGrid->addWidget(m_aspect[3], 3, 0);
    aspectGrid->addWidget(m_atMost, 3, 1);

    OptionsLayout()->addWidget(sizeBox);
    OptionsLayout()->addWidget(aspectBoxGroup);
    OptionsLayout()->addStretch(1);

    // This is run once before the signals are connected so the controls match the loaded values.
    // applyModeState already runs applyKeepRatioState, so the next call only repeats it.
    applyModeState();
    applyKeepRatioState();
    applyAspectState();

    // The clicked signals fire only on user action, so the setChecked calls above write nothing.
    connect(m_percentMode, &QRadioButton::clicked, this, [this] {
        m_services.store.WriteInteger(kSection, QStringLiteral("ResizeMode"), int(ResizeMode::Percent));
        applyModeState();
    });
    connect(m_pixelMode, &QRadioButton::clicked, this, [this] {
        m_services.store.WriteInteger(kSection, QStringLiteral("ResizeMode"), int(ResizeMode::Pixels));
        applyModeState();
    });
    // activated fires only on a user choice, not on setCurrentIndex, so loading the stored rule
    // writes nothing back.
    connect(m_keepRatio, &QComboBox::activated, this, [this](int index) {
        m_services.store.WriteInteger(kSection, QStringLiteral("KeepRatioType"), index);
        applyKeepRatioState();
    });
    connect(m_onlyZoomOut, &QCheckBox::clicked, this, [this](bool on) {
        // Only the pixel mode's choice is recorded. Outside pixel mode the box is disabled and
        // shown unchecked, and that shown state must not overwrite the remembered one.
        if (!m_pixelMode->isChecked())
            return;
        m_onlyZoomOutState = on;
        m_services.store.WriteBool(kSection, QStringLiteral("OnlyZoomOut"), on);
    });
    connect(aspectGroup, &QButtonGroup::idClicked, this, [this](int id) {
        m_services.store.WriteInteger(kSection, QStringLiteral("AspectMode"), id);
        applyAspectState();
    });
    // The panel reports the previewed row; a negative row clears the size text.
    connect(m_panel, &kx::common::TBatchFileListPanel::previewShown, this, &TFrmResizeImage::showSize);
}

int TFrmResizeImage::Run(QWidget* parent, const QStringList& files, kx::common::TBatchToolServices& services)
{
    TFrmResizeImage window(services, parent);
    window.m_list.AddRows(files, false);
    return window.exec();
}

// In percent mode, only the percent box is enabled and the shrink-only box shows unchecked. Going
// back to pixels restores m_onlyZoomOutState, and the width and height states then follow the
// keep-ratio rule.
void TFrmResizeImage::applyModeState()
{
    const bool pixels = m_pixelMode->isChecked();
    m_percent->setEnabled(!pixels);
    m_keepRatio->setEnabled(pixels);
    m_onlyZoomOut->setEnabled(pixels);
    m_onlyZoomOut->setChecked(pixels && m_onlyZoomOutState);
    applyKeepRatioState();
}

// With the width rule the height box is disabled, and with the height rule the width box is
// disabled; the third rule enables both. Percent mode disables both.
void TFrmResizeImage::applyKeepRatioState()
{
    const bool pixels = m_pixelMode->isChecked();
    const auto keep = KeepRatio(m_keepRatio->currentIndex());
    m_width->setEnabled(pixels && keep != KeepRatio::ByHeight);
    m_height->setEnabled(pixels && keep != KeepRatio::ByWidth);
}

void TFrmResizeImage::applyAspectState()
{
    // Only the bounds of the checked mode can be edited; Any enables none of them.
    m_between1->setEnabled(m_aspect[int(AspectMode::Between)]->isChecked());
    m_between2->setEnabled(m_aspect[int(AspectMode::Between)]->isChecked());
    m_atLeast->setEnabled(m_aspect[int(AspectMode::AtLeast)]->isChecked());
    m_atMost->setEnabled(m_aspect[int(AspectMode::AtMost)]->isChecked());
}

void TFrmResizeImage::showSize(int row)
{
    if (row < 0) {
        m_sizePanel->clear();
        return;
    }
    // The file is probed again each time a preview is shown, and a failed probe leaves the panel
    // blank.
    const kx::imaging::ImageInfo info = kx::imaging::probeFile(m_list.FullPath(row));
    m_sizePanel->setText(info.ok() ? PictureSizeText(info.width, info.height) : QString());
}

TResizeSize TFrmResizeImage::SizeRule() const
{
    TResizeSize size;
    size.mode = m_pixelMode->isChecked() ? ResizeMode::Pixels : ResizeMode::Percent;
    size.percent = m_percent->value();
    size.newWidth = m_width->value();
    size.newHeight = m_height->value();
    size.keep = KeepRatio(m_keepRatio->currentIndex());
    // Shrink-only is sent only in pixel mode, whatever the box shows.
    size.onlyZoomOut = size.mode == ResizeMode::Pixels && m_onlyZoomOut->isChecked();
    return size;
}

TAspectFilter TFrmResizeImage::AspectRule() const
{
    TAspectFilter aspect;
    // The group is exclusive, so at most one button matches; if none is checked, the mode stays
    // TAspectFilter's default.
    for (int i = 0; i < 4; ++i)
        if (m_aspect[i]->isChecked())
            aspect.mode = AspectMode(i);
    aspect.between1 = m_between1->value();
    aspect.between2 = m_between2->value();
    aspect.atLeast = m_atLeast->value();
    aspect.atMost = m_atMost->value();
    return aspect;
}

void TFrmResizeImage::StartOperate()
{
    if (!m_panel->CheckStart())
        return;
    const TAspectFilter aspect = AspectRule();
    // A filter rejected by Valid() stops the start before anything is stored or shown. Focus goes
    // to the lower bound box.
    if (!aspect.Valid()) {
        QMessageBox::critical(this, QStringLiteral("错 误"), kMsgAspectBounds);
        m_between1->setFocus();
        return;
    }
    auto& store = m_services.store;
    TResizeProcessValues values;
    // These are the dialog's starting values, with defaults for missing keys.
    values.filter = store.ReadInteger(kSection, QStringLiteral("ResampleFilter"), int(FilterSetting::Lanczos3));
    values.extIndex = store.ReadInteger(kSection, QStringLiteral("NewExtIndex"), 1);
    values.jpegQuality = store.ReadInteger(kSection, QStringLiteral("JPEGQuality"), 95);
    values.prefix = store.ReadBool(kSection, QStringLiteral("PreResizeStrFlag"), true);
    values.appendWidth = store.ReadBool(kSection, QStringLiteral("AppendWidthStrFlag"), true);
    values.useNewPath = store.ReadBool(kSection, QStringLiteral("UseNewPath"), true);
    TFrmResizeImage_Process dialog(values, m_services, this);
    // The signal is emitted before exec, so a connected slot can fill in the dialog before it runs
    // modally.
    emit processDialogShown(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const TResizeProcessValues chosen = dialog.Values();
    store.WriteInteger(kSection, QStringLiteral("ResampleFilter"), chosen.filter);
    store.WriteInteger(kSection, QStringLiteral("NewExtIndex"), chosen.extIndex);
    // Quality is stored only for a JPEG type, so a run to another type keeps the last JPEG quality
    // for later.
    if (IsJpegExtensionIndex(chosen.extIndex))
        store.WriteInteger(kSection, QStringLiteral("JPEGQuality"), chosen.jpegQuality);
    store.WriteBool(kSection, QStringLiteral("PreResizeStrFlag"), chosen.prefix);
    store.WriteBool(kSection, QStringLiteral("AppendWidthStrFlag"), chosen.appendWidth);
    store.WriteBool(kSection, QStringLiteral("UseNewPath"), chosen.useNewPath);

    const TResizeSize size = SizeRule();
    // Only the active mode's bounds are stored; the other modes keep their earlier stored values.
    switch (aspect.mode) {
    case AspectMode::Between:
        store.WriteFloat(kSection, QStringLiteral("AspectBetween1"), aspect.between1);
        store.WriteFloat(kSection, QStringLiteral("AspectBetween2"), aspect.between2);
        break;
    case AspectMode::AtLeast:
        store.WriteFloat(kSection, QStringLiteral("AspectLarge"), aspect.atLeast);
        break;
    case AspectMode::AtMost:
        store.WriteFloat(kSection, QStringLiteral("AspectSmall"), aspect.atMost);
        break;
    case AspectMode::Any:
        break;
    }
    // Only the values of the active size mode are stored, so the other mode's stored numbers stay
    // as they were.
    if (size.mode == ResizeMode::Percent) {
        store.WriteInteger(kSection, QStringLiteral("NewSizeRation"), size.percent);
    } else {
        store.WriteInteger(kSection, QStringLiteral("NewWidth"), RoundHalfEven(size.newWidth));
        store.WriteInteger(kSection, QStringLiteral("NewHeight"), RoundHalfEven(size.newHeight));
    }

    TResizeOptions options;
    options.size = size;
    options.aspect = aspect;
    // The stored filter is written unbounded, but the cast is bounded to the three filter items.
    options.filter = FilterSetting(qBound(0, chosen.filter, 2));
    options.extIndex = chosen.extIndex;
    options.jpegQuality = chosen.jpegQuality;
    options.prefix = chosen.prefix;
    options.appendWidth = chosen.appendWidth;
    options.useNewPath = chosen.useNewPath;
    options.folder = chosen.folder;

    m_list.ClearResults();
    // The options and paths are copied into the job. A fresh CResizeImage is built on the worker,
    // so later control changes do not touch a running job.
    RunOnWorker([options, files = m_list.FullPaths()](
                    kx::common::IBatchHost& host) { return CResizeImage(options).Run(files, host); },
                [this](const exiftools::BatchReport& report) {
                    ShowResultsOfEveryRow(report.results);
                });
}

} // namespace kx::imagetools
