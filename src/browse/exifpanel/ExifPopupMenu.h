#pragma once
// The panel's context menu (PopupMenu_Exif), shared by the main window and the full-screen EXIF
// window. Checks follow the model's options each time it opens.
#include <QMenu>

#include <functional>

namespace kx::browse {

class TExifPanelModel;

class TExifPopupMenu : public QMenu {
    Q_OBJECT
public:
    TExifPopupMenu(TExifPanelModel& model, QWidget* parent = nullptr);

    // The full-screen EXIF window's hide and show handlers (save/restore its layout, refill).
    std::function<bool()> FullScreenExifVisible = [] { return false; };
    std::function<void()> FullScreenExifHide;
    std::function<void()> FullScreenExifShow;
    // The full-screen view's "force display" option.
    std::function<void()> ForceDisplay;

    void UpdateChecks();

private:
    QAction* action(const QString& name, const QString& caption, QMenu* in = nullptr, bool checkable = true);

    TExifPanelModel& m_model;
};

} // namespace kx::browse
