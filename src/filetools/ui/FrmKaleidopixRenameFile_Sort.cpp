/*
 * Lays out three radio-button groups side by side, one per sort level, and reports each group's
 * checked id as its key. The first group lists the four keys with ids 0 to 3. The second and third
 * put "无" (none) first, so their ids are shifted by one: 0 means none and 1 to 4 are the same four
 * keys. A caller presets the keys with SetKeys and reads FirstKey, SecondKey and ThirdKey after
 * the dialog is accepted.
 */
#include "filetools/ui/FrmKaleidopixRenameFile_Sort.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kx::filetools {

TFrmKaleidopixRenameFile_Sort::TFrmKaleidopixRenameFile_Sort(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmKaleidopixRenameFile_Sort"));
    setWindowTitle(QStringLiteral("排序关键字设置"));
    const QStringList keys{QStringLiteral("原文件名"), QStringLiteral("拍摄日期"), QStringLiteral("相机厂家"),
                           QStringLiteral("相机型号")};
    // These names also prefix the radio buttons' object names, as in "RadioGroup_SecondSort_2".
    const char* names[3] = {"RadioGroup_FirstSort", "RadioGroup_SecondSort", "RadioGroup_ThirdSort"};
    const QString titles[3] = {QStringLiteral("首级排序关键字"), QStringLiteral("二级排序关键字"),
                               QStringLiteral("三级排序关键字")};
    auto* row = new QHBoxLayout;
    for (int g = 0; g < 3; ++g) {
        auto* box = new QGroupBox(titles[g], this);
        box->setObjectName(QLatin1String(names[g]));
        auto* lay = new QVBoxLayout(box);
        // The group belongs to its box and is exclusive, so once a button is checked exactly one
        // stays checked in each level.
        m_groups[g] = new QButtonGroup(box);
        // For example, "拍摄日期" is id 1 in the first group but id 2 in the second and third.
        const QStringList items = g == 0 ? keys : QStringList{QStringLiteral("无")} + keys;
        for (int i = 0; i < items.size(); ++i) {
            auto* r = new QRadioButton(items[i], box);
            r->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(names[g])).arg(i));
            // The id is the button's position in its list, so it is the key number itself.
            m_groups[g]->addButton(r, i);
            lay->addWidget(r);
        }
        lay->addStretch(1);
        row->addWidget(box);
    }
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("Button_OK"));
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("Button_Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* root = new QVBoxLayout(this);
    root->addLayout(row);
    root->addWidget(buttons);
    // Every group starts with a checked button, so the key getters never see checkedId's -1, even
    // when SetKeys is never called.
    SetKeys(0, 0, 0);
}

// An id with no button falls back to button 0: SetKeys(5, 2, -1) checks the old name, then the
// shooting date, then none.
void TFrmKaleidopixRenameFile_Sort::SetKeys(int first, int second, int third)
{
    const int v[3] = {first, second, third};
    for (int g = 0; g < 3; ++g) {
        QAbstractButton* b = m_groups[g]->button(v[g]);
        (b ? b : m_groups[g]->button(0))->setChecked(true);
    }
}

// Ranges 0..3 for the first key and 0..4 for the other two, because the constructor checks a
// button in each group.
int TFrmKaleidopixRenameFile_Sort::FirstKey() const { return m_groups[0]->checkedId(); }
int TFrmKaleidopixRenameFile_Sort::SecondKey() const { return m_groups[1]->checkedId(); }
int TFrmKaleidopixRenameFile_Sort::ThirdKey() const { return m_groups[2]->checkedId(); }

} // namespace kx::filetools
