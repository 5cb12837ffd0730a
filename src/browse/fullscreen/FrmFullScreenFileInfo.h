#pragma once
#include "browse/PictureStatus.h"
#include "common/ui/TaskbarCover.h"

#include <QWidget>

class QLabel;
class QFrame;

namespace kx::fullscreen {

// The status fields in full screen: a bar along the bottom of the screen.
class TFrmFullScreenFileInfo : public QWidget {
    Q_OBJECT
public:
    explicit TFrmFullScreenFileInfo(QWidget* parent = nullptr);

    // Left 0, the bottom of the screen, the screen's width; the bar's own height.
    void Place(QRect screen);
    void SetStatus(const kx::browse::TPictureStatusTexts& status);

    QFrame* Panel_InfoBar = nullptr;
    QLabel* Info_ImageResolution = nullptr;
    QLabel* Info_ZoomPercent = nullptr;
    QLabel* Info_ImageFileSize = nullptr;
    QLabel* Info_ImageFileIndex = nullptr;
    QLabel* Info_ImageFileName = nullptr;

signals:
    // Showing the bar asks for a fresh status.
    void statusWanted();
    // The mouse came near the bar's bottom edge (the desktop's panel may show) or the bar hid.
    void nearBottomEdge(bool near);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    bool nearEdge_ = false;
    kx::common::TaskbarCover taskbar_;   // over the full-screen window the bar belongs to
};

} // namespace kx::fullscreen
