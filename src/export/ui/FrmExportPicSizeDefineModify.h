#pragma once
// The print size dialog: the rows of the size list, edited as texts, taken into the shared list
// object only on OK ("恢复缺省" changes the object at once).
#include "export/ExportPicSizeDefine.h"

#include <QDialog>

#include <vector>

class QPushButton;
class QTreeWidget;

namespace kx::exporter::ui {

class TFrmExportPicSizeDefineModify : public QDialog {
    Q_OBJECT
public:
    TFrmExportPicSizeDefineModify(CExportPicSizeDefine& sizes, QWidget* parent = nullptr);

    // The rows as shown.
    std::vector<TSizeEditRow> Rows() const;
    int SelectedRow() const;
    void SelectRow(int row);

    // The steps after the size form closed with OK; false (with the message shown) when refused.
    bool AddRow(const TSizeEditRow& row);
    bool EditRow(int row, const TSizeEditRow& values);

    void Button_AddItemClick();
    void Button_EditClick();
    void Button_DelItemClick();
    void Button_UpItemClick();
    void Button_DownItemClick();
    void Buton_RestoreDefaultClick();
    void Button_OKClick();

    QTreeWidget* ListView_SizeList;

private:
    void fill();
    void setRow(int row, const TSizeEditRow& values);
    bool nameTaken(const QString& name) const;
    void selectionChanged();
    void moveSelected(int delta, const QString& noSelection);

    CExportPicSizeDefine& m_sizes;
    QPushButton* m_delete;
    QPushButton* m_edit;
};

} // namespace kx::exporter::ui
