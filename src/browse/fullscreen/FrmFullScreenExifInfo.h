#pragma once
#include "browse/fullscreen/FullScreenRules.h"

#include <QWidget>

namespace kx::settings {
class TVxRegistryControl;
}
namespace kx::browse {
class TExifPanelList;
}
namespace kx::imaging {
class ThumbGrid;
}

namespace kx::fullscreen {

// The EXIF panel and the image basket at the left of the screen in full screen.
class TFrmFullScreenExifInfo : public QWidget {
    Q_OBJECT
public:
    static inline const QString kSection = QStringLiteral("FSExif");
    static constexpr int kDesignWidth = 200;

    explicit TFrmFullScreenExifInfo(QWidget* parent = nullptr);

    // "FSExif": top, height, width and the two column widths, clamped to `screen`.
    void LoadSettings(kx::settings::TVxRegistryControl& registry, QSize screen, int workAreaHeight);
    // Places the window by its settings, or over the work area's height when the EXIF panel
    // shows all items.
    void Place(bool showsAll);
    QRect PlannedRect(bool showsAll) const;
    ExifWindowSettings Settings() const { return current_; }

    kx::browse::TExifPanelList* ListBox_FullScreenExifInfo = nullptr;
    kx::imaging::ThumbGrid* ThumbList_FullScreenBasket = nullptr;

signals:
    // Showing the window: the EXIF panel is filled again and the basket group focused when open.
    void exifRefreshWanted();
    // The window hid: the force-EXIF flag is cleared.
    void hidden();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void NoteGeometry();
    void ColumnsResized(int name, int value);

    kx::settings::TVxRegistryControl* registry_ = nullptr;
    QSize screen_;
    int workAreaHeight_ = 0;
    bool showsAll_ = false;
    bool placing_ = false;
    ExifWindowSettings saved_, current_;
};

} // namespace kx::fullscreen
