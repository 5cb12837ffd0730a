#pragma once
#include <QStringList>
#include <QWidget>

namespace kx::settings {
class TVxRegistryControl;
}
namespace kx::imaging {
class ThumbGrid;
}

namespace kx::fullscreen {

// The thumbnail strip along the top of the screen in full screen.
class TFrmFullScreenThumb : public QWidget {
    Q_OBJECT
public:
    static inline const QString kSection = QStringLiteral("FSThumb");

    explicit TFrmFullScreenThumb(QWidget* parent = nullptr);

    // "FSThumb": "WindowHeight" (80 .. a third of the work area) and "ThumbSize" (1..7, else 4).
    void LoadSettings(kx::settings::TVxRegistryControl& registry, int workAreaHeight);
    void SetRegistry(kx::settings::TVxRegistryControl* registry) { registry_ = registry; }
    // Top 0, left 0, the work area's width, the remembered height.
    void Place(QRect workArea);
    void SetThumbSize(int index);
    int ThumbSize() const { return thumbSize_; }
    int StripHeight() const { return stripHeight_; }

    // Fills the strip from the main name list (again only when the folder differs from the one it
    // holds, else only unselects everything), makes `selected` current and scrolls to it, and sets
    // the caption.
    void Fill(const QString& folder, const QStringList& paths, int selected);
    // Forgets the remembered folder (full screen was left).
    void Empty();
    QString Folder() const;

    kx::imaging::ThumbGrid* FileList_FullScreenThumbnails = nullptr;

signals:
    // The user selected an entry: the main window selects it in list and grid and shows it.
    void entrySelected(int index);
    // The file list's double-click action.
    void entryDoubleClicked(int index);

protected:
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    kx::settings::TVxRegistryControl* registry_ = nullptr;
    int stripHeight_ = 137;
    int savedHeight_ = 137;
    int thumbSize_ = 4;
    int workAreaHeight_ = 0;
};

} // namespace kx::fullscreen
