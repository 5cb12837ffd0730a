#pragma once
// The panel's context menu (PopupMenu_Exif), shared by the main window and the full-screen EXIF
// window. Checks follow the model's options each time it opens.
#include <QMenu>

namespace kx::browse {

class TExifPanelModel;

class TExifPopupMenu : public QMenu {
    Q_OBJECT
public:
    TExifPopupMenu(TExifPanelModel& model, QWidget* parent = nullptr);

    void UpdateChecks();

signals:
    // Around a change of the items shown while the full-screen EXIF window is visible (in full
    // screen, as the model's host tells): that window saves its layout, then refills.
    void fullScreenExifHideRequested();
    void fullScreenExifShowRequested();
    // The full-screen view's "force display" option.
    void forceDisplayRequested();
    // "信息显示配置": the owner opens the configuration dialog as a tool window
    // (ExecuteExifInfoDispSet).
    void infoDispSetRequested();

private:
    QAction* action(const QString& name, const QString& caption, QMenu* in = nullptr, bool checkable = true);

    TExifPanelModel& m_model;
};

} // namespace kx::browse
