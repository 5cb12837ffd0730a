#pragma once
// The editable list of recent memo texts of the export windows and their defaults dialogs. Its
// width never follows its longest entry (a long memo would widen the whole window for good, the
// list being stored); long entries are elided in the list and shown whole as their hint. The
// text box's menu can clear the stored list.
#include <QComboBox>

namespace kx::settings {
class TVxRegistryControl;
}

namespace kx::exporter::ui {

class TExportMemoCombo : public QComboBox {
    Q_OBJECT
public:
    // section: the export's settings section, where the recent memo texts are kept.
    TExportMemoCombo(kx::settings::TVxRegistryControl& store, QString section, QWidget* parent = nullptr);

    // Fills the list from the stored recent texts (the first one shown, or nothing).
    void Load();
    // Puts a text at the top of the recent texts and stores them.
    void Remember(const QString& text);
    // Empties the list and the stored texts; what is typed stays.
    void ClearRecent();

private:
    void showMenu(const QPoint& pos);
    void hintItems();

    kx::settings::TVxRegistryControl& m_store;
    QString m_section;
};

} // namespace kx::exporter::ui
