/*
 * Lists each extension TFileAssociation offers, with a check box ticked when the engine reads that
 * extension as ours, and remembers those opening ticks by row. On OK, every ticked row is
 * associated. Rows that were ticked at opening but are now unticked are restored, and rows that
 * stayed unticked are left alone.
 */
#include "desktop/ui/FrmFileAssociation.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kx::desktop {

TFrmFileAssociation::TFrmFileAssociation(TFileAssociation& engine, QWidget* parent) : QDialog(parent), engine_(engine)
{
    setObjectName(QStringLiteral("FrmFileAssociation"));
    setWindowTitle(QStringLiteral("文件关联设置"));
    ListBox_FileAssociation = new QListWidget(this);
    ListBox_FileAssociation->setObjectName(QStringLiteral("ListBox_FileAssociation"));
    Button_OK = new QPushButton(QStringLiteral("确　定"), this);
    Button_OK->setObjectName(QStringLiteral("Button_OK"));
    Button_Cancel = new QPushButton(QStringLiteral("取　消"), this);
    Button_Cancel->setObjectName(QStringLiteral("Button_Cancel"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button_OK);
    buttons->addWidget(Button_Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ListBox_FileAssociation);
    layout->addLayout(buttons);
    resize(260, 320);

    for (const QString& extension : TFileAssociation::Extensions()) {
        auto* item = new QListWidgetItem(extension, ListBox_FileAssociation);
        const bool ours = engine_.Read(extension).ours;
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(ours ? Qt::Checked : Qt::Unchecked);
        // tickedAtOpening_ runs parallel to the list rows, one entry per extension, so row i's
        // opening state is tickedAtOpening_[i].
        tickedAtOpening_ << ours;
    }
    connect(Button_OK, &QPushButton::clicked, this, &TFrmFileAssociation::Button_OKClick);
    connect(Button_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmFileAssociation::Button_OKClick()
{
    for (int i = 0; i < ListBox_FileAssociation->count(); ++i) {
        const QListWidgetItem* item = ListBox_FileAssociation->item(i);
        // Associate runs for every ticked row, including ones that were already ours.
        if (item->checkState() == Qt::Checked)
            engine_.Associate(item->text());
        else if (tickedAtOpening_.value(i))
            engine_.Restore(item->text());
        // A desktop error is only logged; the loop goes on to the next extension and the window
        // still accepts.
        if (!engine_.DesktopError().isEmpty())
            qWarning("kaleidopix: the desktop's defaults for %s: %s", qPrintable(item->text()),
                     qPrintable(engine_.DesktopError()));
    }
    accept();
}

int TFrmFileAssociation::Run(QWidget* parent, kx::settings::TVxRegistryControl& registry, const QString& executable)
{
    TFileAssociation engine(registry, executable);
    TFrmFileAssociation window(engine, parent);
    return window.exec();
}

} // namespace kx::desktop
