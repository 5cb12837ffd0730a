#pragma once
// "修改照片拍摄方向": rewrites the Orientation value of the listed pictures, one global value and
// optional per-file values (marked "*"), without touching the picture data. The preview of the
// selected picture is turned by the value that will be written. The run is CModifyOrientation's.
#include "exiftools/ui/ExifToolWindow.h"

#include <QHash>
#include <QImage>

class QAbstractButton;
class QButtonGroup;
class QToolButton;

namespace kx::exiftools {

class TFrmModifyImageOrientation : public TExifToolWindow {
    Q_OBJECT
public:
    static constexpr int kOrientationCount = 8;

    explicit TFrmModifyImageOrientation(kx::common::TBatchToolServices& services, QWidget* parent = nullptr);

    static int Run(QWidget* parent, const QStringList& files, kx::common::TBatchToolServices& services);

    // A picture of how a camera with this orientation value stores an upright letter "F".
    static QImage OrientationGlyph(int value);
    // 1..8, 0 when no global button is down.
    int GlobalValue() const;
    // The row's own value, 0 when it has none.
    int OwnValue(int row) const;

protected:
    void StartOperate() override;

private:
    void globalPressed();
    void singleClicked(int value, bool down);
    void rowChanged();
    void previewShown(int row);
    void showTurnedPreview();

    QButtonGroup* m_global;
    QToolButton* m_single[kOrientationCount]{};
    QHash<QString, int> m_own;   // full path -> own value, valid while the row shows "*"
    QImage m_rawPreview;         // the selected picture's preview before turning
};

} // namespace kx::exiftools
