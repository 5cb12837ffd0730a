#pragma once
// The crop preview of an export window: its view shows a picture made from the band's area while
// every other command is off, and ending it gives the view its picture, zoom and band back. The
// view's signals are held meanwhile, so the window's own handlers never take the swap for a
// change of the user's area.
#include "imaging/Bitmap.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>

class QPushButton;
class QWidget;

namespace kx::imaging {
class ImageView;
}

namespace kx::exporter::ui {

class TExportCropPreview {
public:
    // button toggles the preview: it reads "取消" while the preview shows, idleText otherwise.
    TExportCropPreview(imaging::ImageView& view, QPushButton& button, QString idleText);

    // The commands the preview turns off (the button itself stays on); those already off stay off
    // afterwards.
    void SetCommands(QList<QWidget*> commands) { m_commands = std::move(commands); }

    bool Shown() const { return m_shown; }
    // Shows picture, fitted to the view, in place of the view's picture and band.
    void Show(const imaging::Bitmap& picture);
    // Gives back what the view showed; false when no preview was showing. The band's aspect is
    // the window's to set again.
    bool End();

private:
    imaging::ImageView& m_view;
    QPushButton& m_button;
    QString m_idleText;
    QList<QWidget*> m_commands;
    QList<QPointer<QWidget>> m_turnedOff;
    bool m_shown = false;
    imaging::Bitmap m_picture;
    QImage m_scaled;
    double m_zoom = 100;
    QRect m_area;
};

} // namespace kx::exporter::ui
