#pragma once
// "设置墙纸": makes the shown picture the desktop's wallpaper, after cutting out an area,
// shrinking it to the screen or a given size, or converting it, into a folder of the user's.
#include "desktop/VxWallPaper.h"
#include "imaging/Bitmap.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QSpinBox;

namespace kx::desktop {

class TDesktopMessages;
class TWallpaperPreview;

class TFrmSetWallPaper : public QDialog {
    Q_OBJECT
public:
    // preview: the picture as decoded for the preview (JPEG at 1/divisor); pictureSize: its
    // full size; screen: the screen's size in pixels.
    TFrmSetWallPaper(TVxWallPaper& options, const QString& picture, const kx::imaging::Bitmap& preview, int divisor,
                     const QSize& pictureSize, const QSize& screen, QWidget* parent = nullptr,
                     TDesktopMessages* messages = nullptr);

    // The Tools and picture menus' entry: picture is the shown picture's path (empty without a
    // selection), loaded whether it was shown without error. Tells the user why when it cannot
    // open; returns QDialog::Accepted after OK.
    static int Run(QWidget* parent, kx::settings::TVxRegistryControl& registry, const QString& picture, bool loaded,
                   TDesktopMessages* messages = nullptr);
    // The preview bitmap of a picture: a JPEG at the divisor the picture display would use for
    // a view of viewSize. Null when it cannot be read.
    static kx::imaging::Bitmap LoadPreview(const QString& picture, const QSize& viewSize, int* divisor,
                                           QSize* pictureSize);

    // The crop area in picture pixels; empty for none.
    QRect CropInPicture() const;
    // The wallpaper file of the latest OK; empty when none was made.
    const QString& WallpaperFile() const { return wallpaperFile_; }

    QCheckBox* CheckBox_CopyToOtherPath;
    QLineEdit* Edit_NewFileSavePath;
    QPushButton* Button_SelectPath;
    QCheckBox* CheckBox_ConvertToBMP;
    QCheckBox* CheckBox_AddPreName;
    QCheckBox* CheckBox_ResizeImage;
    QRadioButton* RadioButton_GivenSize;
    QSpinBox* SpinEdit_NewWidth;
    QSpinBox* SpinEdit_NewHeight;
    QRadioButton* RadioButton_ScreenSize;
    QCheckBox* CheckBox_KeepAspect;
    QComboBox* ComboBox_SaveExt;
    QLabel* Label_JPEGQualityCaption;
    QScrollBar* ScrollBar_JPEGQuality;
    QLabel* Label_JPEGQuality;
    QPushButton* Button_MaxSize;
    QPushButton* Button_BestSize;
    QPushButton* Button_ManualSelect;
    QRadioButton* RadioButton_Center;
    QRadioButton* RadioButton_Tile;
    QRadioButton* RadioButton_Stretch;
    QLabel* Label_ScreenSize;
    QLabel* Label_SelectSize;
    TWallpaperPreview* Image_Preview;
    QPushButton* Button_OK;
    QPushButton* Button_Cancel;

public slots:
    void Button_MaxSizeClick();
    void Button_BestSizeClick();
    void Button_ManualSelectClick();
    void Button_SelectPathClick();
    void Button_OKClick();

private:
    void updateControls();
    void updateLabels();
    QSize targetSize() const;  // of the controls
    QSize targetInPreview() const;
    void takeControls();

    TVxWallPaper& options_;
    QString picture_;
    int divisor_;
    QSize pictureSize_;
    QSize screen_;
    TDesktopMessages* messages_;
    QButtonGroup* sizeGroup_;
    QButtonGroup* dispGroup_;
    QString wallpaperFile_;
};

} // namespace kx::desktop
