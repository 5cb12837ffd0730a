#pragma once
// The sort dialog of the rename tool: a first key and two optional further keys.
#include <QDialog>

class QButtonGroup;

namespace kx::filetools {

class TFrmKaleidopixRenameFile_Sort : public QDialog {
    Q_OBJECT
public:
    // First key: 0 old name, 1 shooting date, 2 maker, 3 model. Second and third: 0 none, then the same four.
    explicit TFrmKaleidopixRenameFile_Sort(QWidget* parent = nullptr);

    void SetKeys(int first, int second, int third);
    int FirstKey() const;
    int SecondKey() const;
    int ThirdKey() const;

private:
    QButtonGroup* m_groups[3];
};

} // namespace kx::filetools
