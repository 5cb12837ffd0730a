#pragma once
// The shared folder chooser. It is created once and keeps its tree position between uses.
#include <QDialog>
#include <QElapsedTimer>

class QLabel;
class QPushButton;
class QTreeView;

namespace kx::common {

class TFolderTreeModel;

class TFrmSelectPathForm : public QDialog {
    Q_OBJECT
public:
    explicit TFrmSelectPathForm(QWidget* parent = nullptr);

    // Goes to preset when that folder exists (else keeps the last position), then runs modally.
    bool Execute(const QString& preset = {});
    // The chosen folder with a trailing '/', after OK.
    QString SelectedPath() const { return m_result; }

    // Moves the tree to the folder; false when it does not exist.
    bool GoTo(const QString& folder);
    // The folder of the selected node, empty when none.
    QString CurrentPath() const;

public slots:
    void Button_RefreshClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void nodeSelected();
    // Keeps the node gone to in view while the levels around it are still coming in.
    void followCurrent();
    void buildModel();

    TFolderTreeModel* m_model = nullptr;
    QTreeView* m_tree;
    QLabel* m_label;
    QPushButton* m_refresh;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QString m_result;
    QElapsedTimer m_following;
};

} // namespace kx::common
