/*
 * Lets the user choose how a picture becomes the desktop wallpaper: where a copy goes, whether it
 * is converted or shrunk, which area is cropped and how the desktop shows it. Run checks the
 * picture, decodes a reduced preview through LoadPreview and measures the screen in device pixels,
 * then builds the window around a TVxWallPaper. The preview is shown at 1/divisor of the picture,
 * so the crop buttons work in preview pixels and CropInPicture maps the area back. OK copies the
 * controls into the options, saves them, checks the desktop, writes the wallpaper file and sets
 * it.
 */
#include "desktop/ui/FrmSetWallPaper.h"

#include "common/ui/FrmSelectPathForm.h"
#include "desktop/ui/DesktopMessages.h"
#include "desktop/ui/WallpaperPreview.h"
#include "imaging/ImageCodecs.h"
#include "imaging/ViewDecode.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kx::desktop {

namespace {

// Upper bound of the width and height spin boxes; the lower bound is 1.
constexpr int kMaxSide = 20000;
// Used both as the preview widget's minimum size and as the view size the picture is decoded for.
const QSize kPreviewSize(360, 270);

// Width "x" height and " (" ratio ":1)", the ratio with at most three decimals.
QString sizeText(const QSize& size)
{
    // An empty size, with a zero or negative side, gives an empty string, which also keeps the
    // division below from dividing by zero.
    if (size.isEmpty())
        return QString();
    QString ratio = QString::number(double(size.width()) / size.height(), 'f', 3);
    // Trailing zeros and then a bare point are dropped. 1920x1080 gives "1.778" unchanged, while
    // 1600x800 gives "2.000", then "2.", then "2", so the text is "1600x800 (2:1)".
    while (ratio.contains(QLatin1Char('.')) && (ratio.endsWith(QLatin1Char('0')) || ratio.endsWith(QLatin1Char('.'))))
        ratio.chop(1);
    return QStringLiteral("%1x%2 (%3:1)").arg(size.width()).arg(size.height()).arg(ratio);
}

QSpinBox* sideBox(QWidget* parent, const char* name, int value)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(1, kMaxSide);
    box->setValue(value);
    return box;
}

} // namespace

// The preview bitmap is the picture reduced by divisor, pictureSize is the full picture's size,
// and screen is the target screen in device pixels. divisor is held to at least 1 because
// targetInPreview divides by it.
TFrmSetWallPaper::TFrmSetWallPaper(TVxWallPaper& options, const QString& picture, const kx::imaging::Bitmap& preview,
                                   int divisor, const QSize& pictureSize, const QSize& screen, QWidget* parent,
                                   TDesktopMessages* messages)
    : QDialog(parent), options_(options), picture_(picture), divisor_(std::max(1, divisor)), pictureSize_(pictureSize),
      screen_(screen), messages_(messages ? messages : &TDesktopMessages::Boxes())
{
    setObjectName(QStringLiteral("FrmSetWallPaper"));
    setWindowTitle(QStringLiteral("设置墙纸"));

    // 文件保存位置设置
    auto* place = new QGroupBox(QStringLiteral("文件保存位置设置"), this);
    CheckBox_CopyToOtherPath = new QCheckBox(QStringLiteral("将文件复制到新目录下:"), place);
    CheckBox_CopyToOtherPath->setObjectName(QStringLiteral("CheckBox_CopyToOtherPath"));
    Edit_NewFileSavePath = new QLineEdit(options.FileCopyToPath, place);
    Edit_NewFileSavePath->setObjectName(QStringLiteral("Edit_NewFileSavePath"));
    Button_SelectPath = new QPushButton(QStringLiteral("..."), place);
    Button_SelectPath->setObjectName(QStringLiteral("Button_SelectPath"));
    auto* placeRow = new QHBoxLayout;
    placeRow->addWidget(Edit_NewFileSavePath, 1);
    placeRow->addWidget(Button_SelectPath);
    auto* placeLayout = new QVBoxLayout(place);
    placeLayout->addWidget(CheckBox_CopyToOtherPath);
    placeLayout->addLayout(placeRow);

    // 文件格式设置
    auto* format = new QGroupBox(QStringLiteral("文件格式设置"), this);
    CheckBox_ConvertToBMP = new QCheckBox(QStringLiteral("将文件转换为BMP格式"), format);
    CheckBox_ConvertToBMP->setObjectName(QStringLiteral("CheckBox_ConvertToBMP"));
    CheckBox_AddPreName = new QCheckBox(QStringLiteral("在新文件名前加上前缀“WallPaper_”"), format);
    CheckBox_AddPreName->setObjectName(QStringLiteral("CheckBox_AddPreName"));
    auto* formatLayout = new QVBoxLayout(format);
    formatLayout->addWidget(CheckBox_ConvertToBMP);
    formatLayout->addWidget(CheckBox_AddPreName);

    // 文件尺寸设置
    auto* sizeBox = new QGroupBox(QStringLiteral("文件尺寸设置"), this);
    CheckBox_ResizeImage = new QCheckBox(QStringLiteral("缩小图像尺寸"), sizeBox);
    CheckBox_ResizeImage->setObjectName(QStringLiteral("CheckBox_ResizeImage"));
    RadioButton_GivenSize = new QRadioButton(QStringLiteral("缩小为指定尺寸:"), sizeBox);
    RadioButton_GivenSize->setObjectName(QStringLiteral("RadioButton_GivenSize"));
    SpinEdit_NewWidth = sideBox(sizeBox, "SpinEdit_NewWidth", options.ResizeImageNewWidth);
    SpinEdit_NewHeight = sideBox(sizeBox, "SpinEdit_NewHeight", options.ResizeImageNewHeight);
    RadioButton_ScreenSize = new QRadioButton(QStringLiteral("缩小为屏幕尺寸"), sizeBox);
    RadioButton_ScreenSize->setObjectName(QStringLiteral("RadioButton_ScreenSize"));
    sizeGroup_ = new QButtonGroup(this);
    // The group ids are the WallpaperSizeType values, so checkedId() is stored directly as
    // ResizeImageType.
    sizeGroup_->addButton(RadioButton_GivenSize, int(WallpaperSizeType::GivenSize));
    sizeGroup_->addButton(RadioButton_ScreenSize, int(WallpaperSizeType::ScreenSize));
    CheckBox_KeepAspect = new QCheckBox(QStringLiteral("缩小时保持宽高比例"), sizeBox);
    CheckBox_KeepAspect->setObjectName(QStringLiteral("CheckBox_KeepAspect"));
    ComboBox_SaveExt = new QComboBox(sizeBox);
    ComboBox_SaveExt->setObjectName(QStringLiteral("ComboBox_SaveExt"));
    // There is one entry per save type from 0 through LowerBmp, so the combo index is the save
    // type stored in ResizeSaveExt.
    for (int i = 0; i <= int(WallpaperSaveType::LowerBmp); ++i)
        ComboBox_SaveExt->addItem(SaveTypeExtension(i));
    Label_JPEGQualityCaption = new QLabel(QStringLiteral("JPG保存质量"), sizeBox);
    ScrollBar_JPEGQuality = new QScrollBar(Qt::Horizontal, sizeBox);
    ScrollBar_JPEGQuality->setObjectName(QStringLiteral("ScrollBar_JPEGQuality"));
    ScrollBar_JPEGQuality->setRange(1, 100);
    Label_JPEGQuality = new QLabel(sizeBox);
    Label_JPEGQuality->setObjectName(QStringLiteral("Label_JPEGQuality"));
    auto* sizeLayout = new QGridLayout(sizeBox);
    sizeLayout->addWidget(CheckBox_ResizeImage, 0, 0, 1, 4);
    sizeLayout->addWidget(RadioButton_GivenSize, 1, 0);
    sizeLayout->addWidget(SpinEdit_NewWidth, 1, 1);
    sizeLayout->addWidget(new QLabel(QStringLiteral("x"), sizeBox), 1, 2);
    sizeLayout->addWidget(SpinEdit_NewHeight, 1, 3);
    sizeLayout->addWidget(RadioButton_ScreenSize, 2, 0, 1, 4);
    sizeLayout->addWidget(CheckBox_KeepAspect, 3, 0, 1, 4);
    sizeLayout->addWidget(new QLabel(QStringLiteral("保存文件类型："), sizeBox), 4, 0);
    sizeLayout->addWidget(ComboBox_SaveExt, 4, 1, 1, 3);
    sizeLayout->addWidget(Label_JPEGQualityCaption, 5, 0);
    sizeLayout->addWidget(ScrollBar_JPEGQuality, 5, 1, 1, 2);
    sizeLayout->addWidget(Label_JPEGQuality, 5, 3);

    // 裁剪区域选择
    auto* crop = new QGroupBox(QStringLiteral("裁剪区域选择"), this);
    Button_MaxSize = new QPushButton(QStringLiteral("最大尺寸"), crop);
    Button_MaxSize->setObjectName(QStringLiteral("Button_MaxSize"));
    Button_BestSize = new QPushButton(QStringLiteral("最佳尺寸"), crop);
    Button_BestSize->setObjectName(QStringLiteral("Button_BestSize"));
    Button_ManualSelect = new QPushButton(QStringLiteral("手动选择"), crop);
    Button_ManualSelect->setObjectName(QStringLiteral("Button_ManualSelect"));
    auto* cropLayout = new QHBoxLayout(crop);
    cropLayout->addWidget(Button_MaxSize);
    cropLayout->addWidget(Button_BestSize);
    cropLayout->addWidget(Button_ManualSelect);

    // 墙纸显示类型
    auto* disp = new QGroupBox(QStringLiteral("墙纸显示类型"), this);
    RadioButton_Center = new QRadioButton(QStringLiteral("居中"), disp);
    RadioButton_Center->setObjectName(QStringLiteral("RadioButton_Center"));
    RadioButton_Tile = new QRadioButton(QStringLiteral("平铺"), disp);
    RadioButton_Tile->setObjectName(QStringLiteral("RadioButton_Tile"));
    RadioButton_Stretch = new QRadioButton(QStringLiteral("拉伸"), disp);
    RadioButton_Stretch->setObjectName(QStringLiteral("RadioButton_Stretch"));
    dispGroup_ = new QButtonGroup(this);
    // The ids are the platform's WallpaperStyle values, stored as WallpaperDispType and passed on
    // to SetWallpaper.
    dispGroup_->addButton(RadioButton_Center, int(kx::platform::WallpaperStyle::Center));
    dispGroup_->addButton(RadioButton_Tile, int(kx::platform::WallpaperStyle::Tile));
    dispGroup_->addButton(RadioButton_Stretch, int(kx::platform::WallpaperStyle::Stretch));
    auto* dispLayout = new QHBoxLayout(disp);
    dispLayout->addWidget(RadioButton_Center);
    dispLayout->addWidget(RadioButton_Tile);
    dispLayout->addWidget(RadioButton_Stretch);

    Image_Preview = new TWallpaperPreview(this);
    Image_Preview->setMinimumSize(kPreviewSize);
    Image_Preview->SetBitmap(preview);
    Label_ScreenSize = new QLabel(this);
    Label_ScreenSize->setObjectName(QStringLiteral("Label_ScreenSize"));
    Label_SelectSize = new QLabel(this);
    Label_SelectSize->setObjectName(QStringLiteral("Label_SelectSize"));
    Button_OK = new QPushButton(QStringLiteral("确　定"), this);
    Button_OK->setObjectName(QStringLiteral("Button_OK"));
    Button_Cancel = new QPushButton(QStringLiteral("取　消"), this);
    Button_Cancel->setObjectName(QStringLiteral("Button_Cancel"));

    auto* left = new QVBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(place), static_cast<QWidget*>(format), static_cast<QWidget*>(sizeBox)})
        left->addWidget(w);
    left->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button_OK);
    buttons->addWidget(Button_Cancel);
    auto* right = new QVBoxLayout;
    right->addWidget(Image_Preview, 1);
    right->addWidget(Label_ScreenSize);
    right->addWidget(Label_SelectSize);
    right->addWidget(crop);
    right->addWidget(disp);
    right->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right, 1);

    // The stored options.
    CheckBox_CopyToOtherPath->setChecked(options.CopyFileToOtherPath);
    CheckBox_ConvertToBMP->setChecked(options.ConvertToBMPType);
    CheckBox_AddPreName->setChecked(options.AddPreName);
    (options.ResizeImageType == int(WallpaperSizeType::GivenSize) ? RadioButton_GivenSize : RadioButton_ScreenSize)
        ->setChecked(true);
    CheckBox_KeepAspect->setChecked(options.ResizeKeepAspect);
    ComboBox_SaveExt->setCurrentIndex(options.ResizeSaveExt);
    ScrollBar_JPEGQuality->setValue(options.JPEGQuality);
    // A stored display type with no matching button leaves no button checked.
    if (QAbstractButton* b = dispGroup_->button(options.WallpaperDispType))
        b->setChecked(true);
    // All stored options are applied before any signal is connected, so no handler runs halfway
    // through; updateControls below then sets the enabled states once.
    CheckBox_ResizeImage->setChecked(options.ResizeImage);

    for (QCheckBox* box : {CheckBox_CopyToOtherPath, CheckBox_ConvertToBMP, CheckBox_KeepAspect})
        connect(box, &QCheckBox::toggled, this, &TFrmSetWallPaper::updateControls);
    // Turning resizing on also resets the crop area to the largest one for the current target.
    connect(CheckBox_ResizeImage, &QCheckBox::toggled, this, [this](bool on) {
        updateControls();
        if (on)
            Button_MaxSizeClick();
    });
    connect(sizeGroup_, &QButtonGroup::idClicked, this, &TFrmSetWallPaper::updateControls);
    connect(SpinEdit_NewWidth, &QSpinBox::valueChanged, this, &TFrmSetWallPaper::updateControls);
    connect(SpinEdit_NewHeight, &QSpinBox::valueChanged, this, &TFrmSetWallPaper::updateControls);
    connect(ComboBox_SaveExt, &QComboBox::currentIndexChanged, this, &TFrmSetWallPaper::updateControls);
    connect(ScrollBar_JPEGQuality, &QScrollBar::valueChanged, this, &TFrmSetWallPaper::updateLabels);
    connect(Image_Preview, &TWallpaperPreview::areaChanged, this, &TFrmSetWallPaper::updateLabels);
    connect(Button_MaxSize, &QPushButton::clicked, this, &TFrmSetWallPaper::Button_MaxSizeClick);
    connect(Button_BestSize, &QPushButton::clicked, this, &TFrmSetWallPaper::Button_BestSizeClick);
    connect(Button_ManualSelect, &QPushButton::clicked, this, &TFrmSetWallPaper::Button_ManualSelectClick);
    connect(Button_SelectPath, &QPushButton::clicked, this, &TFrmSetWallPaper::Button_SelectPathClick);
    connect(Button_OK, &QPushButton::clicked, this, &TFrmSetWallPaper::Button_OKClick);
    connect(Button_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    // When resizing is stored as on, the preview opens with the largest crop area already set. The
    // labels are updated last so they show that area.
    updateControls();
    if (options.ResizeImage)
        Button_MaxSizeClick();
    updateLabels();
}

// Given-size mode uses the two spin boxes; any other checked id uses the screen size.
QSize TFrmSetWallPaper::targetSize() const
{
    if (sizeGroup_->checkedId() == int(WallpaperSizeType::GivenSize))
        return {SpinEdit_NewWidth->value(), SpinEdit_NewHeight->value()};
    return screen_;
}

QSize TFrmSetWallPaper::targetInPreview() const
{
    // The target in the preview's pixels: "最佳尺寸" compares with the bitmap as shown.
    const QSize t = targetSize();
    // For example, a 1920x1080 target with divisor 4 becomes 480x270. A side smaller than the
    // divisor would round down to 0 and is kept at 1.
    return {std::max(1, t.width() / divisor_), std::max(1, t.height() / divisor_)};
}

void TFrmSetWallPaper::updateControls()
{
    const bool copy = CheckBox_CopyToOtherPath->isChecked();
    Edit_NewFileSavePath->setEnabled(copy);
    Button_SelectPath->setEnabled(copy);
    const bool resize = CheckBox_ResizeImage->isChecked();
    // While resizing, the BMP conversion box is disabled, and the prefix box is enabled only for a
    // BMP conversion without resizing.
    CheckBox_ConvertToBMP->setEnabled(!resize);
    CheckBox_AddPreName->setEnabled(!resize && CheckBox_ConvertToBMP->isChecked());
    const bool given = sizeGroup_->checkedId() == int(WallpaperSizeType::GivenSize);
    for (QWidget* w : std::initializer_list<QWidget*>{RadioButton_GivenSize, RadioButton_ScreenSize, CheckBox_KeepAspect,
                                                      ComboBox_SaveExt, Button_MaxSize, Button_BestSize,
                                                      Button_ManualSelect})
        w->setEnabled(resize);
    SpinEdit_NewWidth->setEnabled(resize && given);
    SpinEdit_NewHeight->setEnabled(resize && given);
    // The quality bar is visible whenever resizing is on, but it is usable only when the chosen
    // save type is JPEG.
    const bool jpeg = resize && SaveTypeIsJpeg(ComboBox_SaveExt->currentIndex());
    Label_JPEGQualityCaption->setVisible(resize);
    ScrollBar_JPEGQuality->setVisible(resize);
    Label_JPEGQuality->setVisible(resize);
    ScrollBar_JPEGQuality->setEnabled(jpeg);
    Image_Preview->SetDrawing(resize);
    // With keep-aspect ticked, the preview's selection is held to the target's ratio; an empty
    // size leaves it free.
    Image_Preview->SetFixedAspect(CheckBox_KeepAspect->isChecked() ? targetSize() : QSize());
    // Turning resizing off also clears any crop area before the labels are refreshed.
    if (!resize)
        Image_Preview->SetArea({});
    updateLabels();
}

void TFrmSetWallPaper::updateLabels()
{
    const QString quality = QString::number(ScrollBar_JPEGQuality->value());
    Label_JPEGQuality->setText(quality);
    ScrollBar_JPEGQuality->setToolTip(quality);
    Label_ScreenSize->setText(QStringLiteral("屏幕尺寸: ") + sizeText(screen_));
    // The selection label shows the crop in the full picture's pixels, not the preview's.
    Label_SelectSize->setText(QStringLiteral("选择尺寸: ") + sizeText(CropInPicture().size()));
}

QRect TFrmSetWallPaper::CropInPicture() const
{
    // The preview area is in bitmap pixels; CropAreaInPicture maps it back to the full picture
    // using divisor_ and pictureSize_.
    return CropAreaInPicture(Image_Preview->Area(), divisor_, pictureSize_);
}

void TFrmSetWallPaper::Button_MaxSizeClick()
{
    // Unlike Button_BestSizeClick, this passes the target in picture pixels rather than
    // targetInPreview().
    Image_Preview->SetArea(LargestCropArea(Image_Preview->Bitmap().size(), targetSize(), CheckBox_KeepAspect->isChecked()));
}

void TFrmSetWallPaper::Button_BestSizeClick()
{
    Image_Preview->SetArea(BestCropArea(Image_Preview->Bitmap().size(), targetInPreview(), CheckBox_KeepAspect->isChecked()));
}

void TFrmSetWallPaper::Button_ManualSelectClick()
{
    // This only clears the area. Drawing a new one is left to the preview, which updateControls
    // sets to drawing while resizing is on.
    Image_Preview->SetArea({});
}

void TFrmSetWallPaper::Button_SelectPathClick()
{
    kx::common::TFrmSelectPathForm chooser(this);
    // The current folder text seeds the chooser; the field changes only when the chooser returns
    // true.
    if (chooser.Execute(Edit_NewFileSavePath->text().trimmed()))
        Edit_NewFileSavePath->setText(chooser.SelectedPath());
}

void TFrmSetWallPaper::takeControls()
{
    options_.CopyFileToOtherPath = CheckBox_CopyToOtherPath->isChecked();
    QString folder = Edit_NewFileSavePath->text().trimmed();
    // A trailing '/' is added to a non-empty folder so the OK handler can use it as a folder
    // prefix, just like the picture's own folder.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    options_.FileCopyToPath = folder;
    options_.ConvertToBMPType = CheckBox_ConvertToBMP->isChecked();
    options_.AddPreName = CheckBox_AddPreName->isChecked();
    options_.ResizeImage = CheckBox_ResizeImage->isChecked();
    options_.ResizeImageType = sizeGroup_->checkedId();
    options_.ResizeImageNewWidth = SpinEdit_NewWidth->value();
    options_.ResizeImageNewHeight = SpinEdit_NewHeight->value();
    options_.ResizeKeepAspect = CheckBox_KeepAspect->isChecked();
    options_.ResizeSaveExt = ComboBox_SaveExt->currentIndex();
    options_.JPEGQuality = ScrollBar_JPEGQuality->value();
    options_.WallpaperDispType = dispGroup_->checkedId();
}

void TFrmSetWallPaper::Button_OKClick()
{
    // Cleared first so that a failure leaves no file name from an earlier attempt.
    wallpaperFile_.clear();
    const QString folderText = Edit_NewFileSavePath->text().trimmed();
    if (CheckBox_CopyToOtherPath->isChecked()) {
        if (folderText.isEmpty()) {
            messages_->Show(this, QStringLiteral("复制到的路径名不能为空!"), QStringLiteral("错 误"), QMessageBox::Critical);
            return;
        }
        // mkpath also succeeds when the folder already exists. Either failure keeps the window
        // open with nothing saved.
        if (!QDir().mkpath(folderText)) {
            messages_->Show(this, QStringLiteral("创建新路径失败, 请检查路径名是否正确!"), QStringLiteral("提 示"),
                            QMessageBox::Critical);
            return;
        }
    }
    // The options are stored before the desktop check, so a rejected desktop still keeps the
    // user's settings while the window stays open.
    takeControls();
    options_.SaveSettings();
    // A desktop we cannot set gets no converted or shrunk copy left behind in the user's folder.
    if (const auto supported = options_.CheckDesktop(); !supported.ok) {
        messages_->Show(this, supported.error, QStringLiteral("错误"), QMessageBox::Warning);
        return;
    }
    // Without a copy folder, the file goes beside the picture, with a '/' added just as
    // takeControls adds one to the copy folder.
    const QString folder = options_.CopyFileToOtherPath ? options_.FileCopyToPath
                                                         : QFileInfo(picture_).absolutePath() + QLatin1Char('/');
    // The crop rectangle is passed only when resizing; otherwise an empty QRect is passed.
    const WallpaperFileResult made =
        MakeWallpaperFile(options_, picture_, folder, options_.ResizeImage ? CropInPicture() : QRect(), screen_);
    if (!made.error.isEmpty()) {
        messages_->Show(this, made.error, QStringLiteral("错误"), QMessageBox::Warning);
    } else {
        // wallpaperFile_ is set once the file exists, even if setting it as the wallpaper then
        // fails.
        wallpaperFile_ = made.file;
        const auto set = options_.SetWallpaper(made.file, options_.WallpaperDispType);
        if (!set.ok)
            messages_->Show(this, set.error, QStringLiteral("错误"), QMessageBox::Warning);
    }
    // After a file error or a failed SetWallpaper, the message is shown but the window still
    // closes as accepted.
    accept();
}

kx::imaging::Bitmap TFrmSetWallPaper::LoadPreview(const QString& picture, const QSize& viewSize, int* divisor,
                                                  QSize* pictureSize)
{
    using namespace kx::imaging;
    ViewDecodeRequest request;
    request.view = viewSize;
    ViewDecodeResult decoded = decodeForView(picture, request);
    // On any outcome other than Decoded, a null bitmap comes back and divisor and pictureSize are
    // left as the caller set them.
    if (decoded.outcome != ViewDecodeOutcome::Decoded)
        return {};
    *divisor = decoded.scale;
    *pictureSize = QSize(decoded.info.width, decoded.info.height);
    return decoded.bitmap;
}

int TFrmSetWallPaper::Run(QWidget* parent, kx::settings::TVxRegistryControl& registry, const QString& picture, bool loaded,
                          TDesktopMessages* messages)
{
    TDesktopMessages& m = messages ? *messages : TDesktopMessages::Boxes();
    if (picture.isEmpty()) {
        m.Show(parent, QStringLiteral("请先选定图片!"), QStringLiteral("提 示"), QMessageBox::Warning);
        return QDialog::Rejected;
    }
    int divisor = 1;
    QSize pictureSize;
    // With loaded false nothing is decoded, and the null bitmap leads to the load-failure message
    // below.
    const kx::imaging::Bitmap preview = loaded ? LoadPreview(picture, kPreviewSize, &divisor, &pictureSize)
                                               : kx::imaging::Bitmap();
    if (preview.isNull()) {
        m.Show(parent, QStringLiteral("选定图片未能正确载入, 不能进行处理!"), QStringLiteral("提 示"), QMessageBox::Warning);
        return QDialog::Rejected;
    }
    // The parent's screen is preferred, then the primary screen.
    const QScreen* screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    // Logical size times device pixel ratio gives physical pixels, so 1280x720 at ratio 1.5 gives
    // 1920x1080; with no screen at all, 1024x768 is used.
    const QSize screenSize = screen ? screen->size() * screen->devicePixelRatio() : QSize(1024, 768);
    // The options are built from registry here and saved by OK; the window works on this local
    // object.
    TVxWallPaper options(registry);
    TFrmSetWallPaper window(options, picture, preview, divisor, pictureSize, screenSize, parent, &m);
    return window.exec();
}

} // namespace kx::desktop
