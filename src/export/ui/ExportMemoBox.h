#pragma once
// The memo text of one export picture: an editable list of the recent memo texts whose typed text
// waits for confirmation (√) or is taken back (×); only a confirmed text becomes the picture's.
#include <QString>
#include <QWidget>

class QToolButton;

namespace kx::settings {
class TVxRegistryControl;
}

namespace kx::exporter::ui {

class TExportMemoCombo;

class TExportMemoBox : public QWidget {
    Q_OBJECT
public:
    // section: the export's settings section, where the recent memo texts are kept.
    TExportMemoBox(kx::settings::TVxRegistryControl& store, QString section, QWidget* parent = nullptr);

    // Shows the picture's text; typing not yet confirmed is dropped.
    void ShowText(const QString& text);
    QString Text() const { return m_text; }
    // A typed text waits for its confirmation.
    bool Editing() const;

signals:
    // The typed text was confirmed and is now the picture's.
    void confirmed(const QString& text);

private:
    void confirm();
    void takeBack();
    void showEditButtons(bool on);

    QString m_text;  // the picture's confirmed text
    bool m_updating = false;
    TExportMemoCombo* m_combo;
    QToolButton* m_ok;
    QToolButton* m_cancel;
};

} // namespace kx::exporter::ui
