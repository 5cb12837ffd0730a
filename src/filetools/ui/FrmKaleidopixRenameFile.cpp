/*
 * Builds the rename window on the shared batch tool window: a pattern box with a field menu,
 * extension case, counter-reset options, row ordering and undo. Renaming takes two steps.
 * Button_PreViewNewNameClick computes names through CRenameFiles::Preview and enables Start only
 * for a clean preview. StartOperate then renames to exactly the names shown in the tool column.
 * Each change to the pattern, options, list or order calls disableStart, so Start cannot act on
 * names computed before the change. Per-file maker, model and time come from m_records, read on
 * first need and dropped when rows leave the list.
 */
#include "filetools/ui/FrmKaleidopixRenameFile.h"

#include "settings/VxRegistryControl.h"
#include "common/batch/OverwritePolicy.h"
#include "common/ui/BatchFileListPanel.h"
#include "common/ui/BatchToolServices.h"
#include "common/ui/EnterKeyFilter.h"
#include "common/ui/History.h"
#include "common/ui/KLX_DataModule.h"
#include "filetools/RenameJournal.h"
#include "filetools/ui/FrmKaleidopixRenameFile_Counter.h"
#include "filetools/ui/FrmKaleidopixRenameFile_Sort.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kx::filetools {

namespace {

const QString kSection = QStringLiteral("RenameFile");
const QString kHistoryPrefix = QStringLiteral("NewName");
constexpr int kHistoryCount = 10;
constexpr int kColumnNewName = 0;  // the tool column

} // namespace

TFrmKaleidopixRenameFile::TFrmKaleidopixRenameFile(kx::common::TBatchToolServices& services, QWidget* parent)
    : TBatchToolWindow(QStringLiteral("FrmKaleidopixRenameFile"), QStringLiteral("重命名文件"), kSection, services, parent,
                       {QStringLiteral("新文件名")})
{

    m_maker = new QLabel(this);
    m_maker->setObjectName(QStringLiteral("Panel_Maker"));
    m_maker->setToolTip(QStringLiteral("相机生产厂商"));
    m_model = new QLabel(this);
    m_model->setObjectName(QStringLiteral("Panel_Model"));
    m_model->setToolTip(QStringLiteral("相机型号"));
    for (QLabel* l : {m_maker, m_model}) {
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setAlignment(Qt::AlignCenter);
        // showRecord fills these labels for the row the panel previews.
        m_panel->AddInfoPanel(l);
    }

    m_pattern = new QComboBox(this);
    m_pattern->setObjectName(QStringLiteral("ComboBox_NewFileName"));
    m_pattern->setEditable(true);
    m_pattern->setInsertPolicy(QComboBox::NoInsert);
    m_pattern->setMinimumWidth(260);
    connect(new kx::common::TEnterKeyFilter(m_pattern->lineEdit()), &kx::common::TEnterKeyFilter::enterPressed, this,
            &TFrmKaleidopixRenameFile::Button_PreViewNewNameClick);
    // The box, not its line edit, has the focus: it sees the focus leave first.
    m_pattern->installEventFilter(this);

    const auto button = [this](const QString& caption, const char* name, const QString& hint = {}) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        b->setAutoDefault(false);
        return b;
    };
    m_fieldButton = button(QStringLiteral("在新文件名中插入域"), "Button_Counter", QStringLiteral("域是指文件名中可以变化的变量"));
    m_fieldMenu = new QMenu(this);
    m_fieldMenu->setObjectName(QStringLiteral("PopupMenu_Field"));
    // Each caption begins with its field in angle brackets. fieldChosen cuts the caption at the
    // first '>' to get the text it inserts, so each caption must keep that prefix.
    for (const char* caption : {"<C>计数器", "<Y:4>拍摄年(4位)", "<Y:2>拍摄年(2位)", "<M>拍摄月", "<D>拍摄日", "<H>拍摄时",
                                "<I>拍摄分", "<S>拍摄秒", "<F>相机厂家", "<E>相机型号", "<N>原文件名(不改变大小写)",
                                "<UN>原文件名(强制大写)", "<LN>原文件名(强制小写)"})
        m_fieldMenu->addAction(QString::fromUtf8(caption));
    connect(m_fieldMenu, &QMenu::triggered, this, &TFrmKaleidopixRenameFile::fieldChosen);
    connect(m_fieldButton, &QPushButton::clicked, this, [this] { m_fieldMenu->popup(QCursor::pos()); });

    m_ext = new QComboBox(this);
    m_ext->setObjectName(QStringLiteral("ComboBox_ExtProcess"));
    m_ext->addItems({QStringLiteral("不改变大小写"), QStringLiteral("强制大写"), QStringLiteral("强制小写")});
    m_afterReset = new QSpinBox(this);
    m_afterReset->setObjectName(QStringLiteral("SpinEdit_CounterBeginValueAfterReset"));
    // Same upper limit as a counter's begin value in a pattern.
    m_afterReset->setRange(0, kCounterBeginMax);
    const auto check = [this](const QString& caption, const char* name, const QString& hint) {
        auto* c = new QCheckBox(caption, this);
        c->setObjectName(QLatin1String(name));
        c->setToolTip(hint);
        return c;
    };
    m_byMaker = check(QStringLiteral("相机厂家改变后复位计数器"), "CheckBox_ResetCounterByMaker",
                      QStringLiteral("此选项在新文件名中没有相机厂商域时不起作用"));
    m_byModel = check(QStringLiteral("相机型号改变后复位计数器"), "CheckBox_ResetCounterByModel",
                      QStringLiteral("此选项在新文件名中没有相机型号域时不起作用"));
    m_byDate = check(QStringLiteral("拍摄日期改变后复位计数器"), "CheckBox_ResetCounterByDate",
                     QStringLiteral("此选项在新文件名中没有日期域时不起作用"));

    m_preview = button(QStringLiteral("预览新名"), "Button_PreViewNewName", QStringLiteral("预览按照目前设置所生成的新文件名"));
    m_up = button(QStringLiteral("上移"), "Button_MoveUp");
    m_down = button(QStringLiteral("下移"), "Button_MoveDown");
    m_sort = button(QStringLiteral("排序"), "Button_Sort");
    m_undo = button(QStringLiteral("撤销上次重命名"), "Button_UndoLastRename",
                    QStringLiteral("将上一次重命名的文件恢复为原来的文件名"));

    auto* options = new QGridLayout;
    options->addWidget(new QLabel(QStringLiteral("新文件名:"), this), 0, 0);
    options->addWidget(m_pattern, 0, 1, 1, 2);
    options->addWidget(m_fieldButton, 0, 3);
    options->addWidget(new QLabel(QStringLiteral("扩展名:"), this), 1, 0);
    options->addWidget(m_ext, 1, 1);
    options->addWidget(new QLabel(QStringLiteral("复位后起始值:"), this), 1, 2);
    options->addWidget(m_afterReset, 1, 3);
    options->addWidget(m_byMaker, 2, 0, 1, 2);
    options->addWidget(m_byModel, 2, 2, 1, 2);
    options->addWidget(m_byDate, 3, 0, 1, 2);
    auto* order = new QHBoxLayout;
    for (QPushButton* b : {m_up, m_down, m_sort})
        order->addWidget(b);
    order->addStretch(1);
    OptionsLayout()->addLayout(order);
    OptionsLayout()->addLayout(options);
    AddToButtonRow(m_undo);
    AddToButtonRow(m_preview, ButtonRowPlace::BeforeStart);
    resize(760, 520);

    // Settings load before the change handlers are connected, so loading writes nothing back to
    // the store.
    loadSettings();

    connect(m_pattern, &QComboBox::editTextChanged, this, [this](const QString& text) {
        m_pattern->setToolTip(text);
        disableStart();
    });
    connect(m_ext, &QComboBox::currentIndexChanged, this, [this](int i) {
        m_services.store.WriteInteger(kSection, QStringLiteral("ExtProcessIndex"), i);
        disableStart();
    });
    connect(m_afterReset, &QSpinBox::valueChanged, this, [this](int v) {
        m_services.store.WriteInteger(kSection, QStringLiteral("CBVAfterReset"), v);
        disableStart();
    });
    // `name` points to a string literal, so the captured pointer stays valid while the window
    // lives.
    const auto boolSetting = [this](QCheckBox* box, const char* name) {
        connect(box, &QCheckBox::toggled, this, [this, name](bool on) {
            m_services.store.WriteBool(kSection, QLatin1String(name), on);
            disableStart();
        });
    };
    boolSetting(m_byMaker, "ResetCounterAMC");
    boolSetting(m_byModel, "ResetCounterAOC");
    boolSetting(m_byDate, "ResetCounterADC");
    // Records of rows that left the list are forgotten, so m_records holds only listed files.
    connect(&m_list, &kx::common::TBatchFileList::contentChanged, this, [this] {
        m_records.KeepOnly(m_list.FullPaths());
        disableStart();
    });
    connect(m_panel, &kx::common::TBatchFileListPanel::filesAdded, this,
            [this] { SortRows(m_keys[0], m_keys[1], m_keys[2]); });
    connect(m_panel, &kx::common::TBatchFileListPanel::previewShown, this, &TFrmKaleidopixRenameFile::showRecord);
    connect(m_preview, &QPushButton::clicked, this, &TFrmKaleidopixRenameFile::Button_PreViewNewNameClick);
    connect(m_sort, &QPushButton::clicked, this, &TFrmKaleidopixRenameFile::Button_SortClick);
    connect(m_up, &QPushButton::clicked, this, &TFrmKaleidopixRenameFile::Button_MoveUpClick);
    connect(m_down, &QPushButton::clicked, this, &TFrmKaleidopixRenameFile::Button_MoveDownClick);
    connect(m_undo, &QPushButton::clicked, this, &TFrmKaleidopixRenameFile::Button_UndoLastRenameClick);
    // Start stays off until a clean preview.
    disableStart();
}

int TFrmKaleidopixRenameFile::Run(QWidget* parent, const QStringList& files, kx::common::TBatchToolServices& services)
{
    TFrmKaleidopixRenameFile window(services, parent);
    // With one file such as "IMG_01.tar.gz", completeBaseName drops only the last suffix, so the
    // pattern below starts as "IMG_01.tar".
    window.m_list.AddRows(files, false);
    // One file: the user is naming that file, so its own name is where the pattern starts (the
    // extension is the tool's to add).
    if (files.size() == 1)
        window.m_pattern->setEditText(QFileInfo(files.first()).completeBaseName());
    return window.exec();
}

void TFrmKaleidopixRenameFile::loadSettings()
{
    kx::settings::TVxRegistryControl& s = m_services.store;
    kx::common::LoadHistory(m_pattern, kHistoryCount, kHistoryPrefix, kSection, s);
    m_pattern->setToolTip(m_pattern->currentText());
    int ext = s.ReadInteger(kSection, QStringLiteral("ExtProcessIndex"), 0);
    // A stored index outside 0..2 falls back to 0.
    m_ext->setCurrentIndex(ext >= 0 && ext <= 2 ? ext : 0);
    m_afterReset->setValue(s.ReadInteger(kSection, QStringLiteral("CBVAfterReset"), 1));
    m_byMaker->setChecked(s.ReadBool(kSection, QStringLiteral("ResetCounterAMC"), false));
    m_byModel->setChecked(s.ReadBool(kSection, QStringLiteral("ResetCounterAOC"), false));
    m_byDate->setChecked(s.ReadBool(kSection, QStringLiteral("ResetCounterADC"), false));
}

void TFrmKaleidopixRenameFile::disableStart()
{
    m_start->setEnabled(false);
}

const TOneFileInfoInRenameOperate& TFrmKaleidopixRenameFile::infoOf(int row)
{
    // Each file is read at most once while it stays unchanged, so repeated previews and sorts
    // reuse the kept record.
    return m_records.Of(m_services.engine, m_list.FullPath(row));
}

std::vector<TRenameRow> TFrmKaleidopixRenameFile::rowsForEngine()
{
    std::vector<TRenameRow> rows;
    rows.reserve(size_t(m_list.Count()));
    for (int i = 0; i < m_list.Count(); ++i)
        rows.push_back({m_list.Folder(i), m_list.FileName(i), infoOf(i)});
    return rows;
}

TRenameOptions TFrmKaleidopixRenameFile::options() const
{
    TRenameOptions o;
    o.pattern = m_pattern->currentText();
    o.extCase = ExtCase(m_ext->currentIndex());
    o.resetByMaker = m_byMaker->isChecked();
    o.resetByModel = m_byModel->isChecked();
    o.resetByDate = m_byDate->isChecked();
    o.valueAfterReset = m_afterReset->value();
    return o;
}

void TFrmKaleidopixRenameFile::showRecord(int row)
{
    // A negative row means no file is shown, so both labels are cleared.
    if (row < 0) {
        m_maker->clear();
        m_model->clear();
        return;
    }
    const TOneFileInfoInRenameOperate& info = infoOf(row);
    m_maker->setText(info.maker);
    m_model->setText(info.model);
}

void TFrmKaleidopixRenameFile::Button_PreViewNewNameClick()
{
    disableStart();
    if (!m_panel->CheckStart())
        return;
    if (m_pattern->currentText().trimmed().isEmpty()) {
        kx::common::ShowHint(this, kMsgNoPattern);
        return;
    }
    // Results from an earlier run are cleared before the new names are written.
    m_list.ClearResults();
    const TRenamePreview preview = CRenameFiles::Preview(rowsForEngine(), options());
    // Stops at the shorter count, and the names go into the column even when the parse failed.
    for (int i = 0; i < preview.newNames.size() && i < m_list.Count(); ++i)
        m_list.SetToolText(i, kColumnNewName, preview.newNames[i]);
    // Any parse failure gets the one pattern message, whatever its PatternResult value.
    if (preview.parse != PatternResult::Ok) {
        kx::common::ShowWarning(this, kPatternMessage);
        return;
    }
    for (const QString& message : preview.Messages())
        kx::common::ShowWarning(this, message);
    // All warnings are shown, but Start is enabled only when the preview is clean.
    m_start->setEnabled(preview.Clean());
}

void TFrmKaleidopixRenameFile::StartOperate()
{
    // An enabled Start means a clean preview ran since the last change; this check also covers
    // starts that don't come from the button.
    if (!m_panel->CheckStart() || !m_start->isEnabled())
        return;
    const QString pattern = m_pattern->currentText();
    // Only patterns holding a field enter the history, so a plain name typed for one file is not
    // kept.
    if (pattern.contains(QLatin1Char('<')))
        kx::common::RememberHistory(m_pattern, pattern, true, kHistoryPrefix, kSection, kHistoryCount, m_services.store);
    QStringList newNames;
    // The previewed names are read back from the column rather than computed again.
    for (int i = 0; i < m_list.Count(); ++i)
        newNames << m_list.ToolText(i, kColumnNewName);
    // The job gets its own copies of the rows, names and journal folder, and builds the journal
    // inside itself.
    RunOnWorker(
        [rows = rowsForEngine(), newNames, journalFolder = m_journalFolder,
         op = &m_services.dataModule.FileOperation1](kx::common::IBatchHost& host) {
            TRenameJournal journal(journalFolder);
            return CRenameFiles::Run(rows, newNames, host, *op, &journal);
        },
        [this](const TRenameRunResult& result) {
            for (size_t i = 0; i < result.status.size(); ++i)
                m_list.SetStatus(int(i), result.ShownStatus(i));
            // Compacting comes after every status is set, so status i still matches row i.
            m_panel->CompactList();
            disableStart();
            if (result.AnyFailed())
                kx::common::ShowHint(this, kx::common::kSomeOperationsFailed);
            if (!result.journalError.isEmpty())
                kx::common::ShowHint(this, QStringLiteral("无法读写重命名记录: ") + result.journalError);
        });
}

void TFrmKaleidopixRenameFile::Button_UndoLastRenameClick()
{
    TRenameJournal journal(m_journalFolder);
    const TRenameJournal::UndoResult r = journal.UndoLast();
    QString text;
    // A journal error takes precedence over every other outcome.
    if (r.journalError)
        text = QStringLiteral("无法读写重命名记录: ") + journal.LastError();
    else if (!r.hadRun)
        text = QStringLiteral("没有可以撤销的重命名!");
    else {
        text = QStringLiteral("已恢复 %1 个文件的原文件名.").arg(r.restored.size());
        if (!r.skipped.isEmpty())
            text += QStringLiteral("\n以下文件在重命名后已被修改、删除或其原文件名已被占用, 未恢复:\n") + r.skipped.join(QLatin1Char('\n'));
    }
    // Rows whose files got their old names back would point nowhere.
    disableStart();
    // Only what went wrong is shown as an error.
    if (r.journalError || !r.skipped.isEmpty())
        kx::common::ShowHint(this, text);
    else
        kx::common::ShowInformation(this, text);
}

bool TFrmKaleidopixRenameFile::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sits on the box because focus-out reaches it before the line edit has dropped its
    // selection.
    if (watched == m_pattern) {
        // The line edit drops its selection as the focus leaves for the field button; what was
        // selected then is what a chosen field replaces.
        QLineEdit* edit = m_pattern->lineEdit();
        // Saves the text, the start and the length; with nothing selected the start is the caret
        // and the length is 0.
        if (event->type() == QEvent::FocusOut)
            m_leftSelection = {edit->text(), edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition(),
                               int(edit->selectedText().size())};
        else if (event->type() == QEvent::FocusIn)
            m_leftSelection = {};
    }
    return TBatchToolWindow::eventFilter(watched, event);
}

void TFrmKaleidopixRenameFile::InsertField(const QString& field)
{
    QLineEdit* edit = m_pattern->lineEdit();
    const LeftSelection& left = m_leftSelection;
    // The saved spot is used only while the box lacks focus and its text is unchanged; otherwise
    // the field goes at the edit's current caret.
    if (!m_pattern->hasFocus() && left.start >= 0 && left.text == edit->text()) {
        if (left.length > 0)
            edit->setSelection(left.start, left.length);
        else
            edit->setCursorPosition(left.start);
    }
    edit->insert(field);  // replaces the selection, leaves the caret after the field
    // Cleared so that a later insert cannot reuse this spot.
    m_leftSelection = {};
    // Typing goes on in the pattern, after the field.
    m_pattern->setFocus(Qt::OtherFocusReason);
}

void TFrmKaleidopixRenameFile::fieldChosen(QAction* action)
{
    const QString caption = action->text();
    // The counter entry opens the counter dialog and inserts its Field text; cancelling inserts
    // nothing.
    if (caption.startsWith(QLatin1String("<C>"))) {
        TFrmKaleidopixRenameFile_Counter counter(m_services.store, this);
        if (counter.exec() != QDialog::Accepted)
            return;
        InsertField(counter.Field());
        return;
    }
    // For example "<Y:4>拍摄年(4位)" inserts "<Y:4>".
    InsertField(caption.left(caption.indexOf(QLatin1Char('>')) + 1));
}

void TFrmKaleidopixRenameFile::SortRows(int first, int second, int third)
{
    // The current row's path is kept so the same file can be selected again after the rows move.
    const int row = m_panel->CurrentRow();
    const QString selected = row >= 0 ? m_list.FullPath(row) : QString();
    const std::vector<int> order = CRenameFiles::SortOrder(rowsForEngine(), first, second, third);
    std::vector<int> rank(order.size());
    // order[i] is the row that goes i-th, so rank maps each row to its new place: order {2,0,1}
    // gives rank[2]=0, rank[0]=1, rank[1]=2, and the sort compares these ranks.
    for (size_t i = 0; i < order.size(); ++i)
        rank[size_t(order[i])] = int(i);
    m_list.Sort([&](int a, int b) { return rank[size_t(a)] < rank[size_t(b)]; });
    if (!selected.isEmpty())
        m_panel->SelectRow(m_list.FindRow(selected));
    disableStart();
}

void TFrmKaleidopixRenameFile::Button_SortClick()
{
    TFrmKaleidopixRenameFile_Sort dialog(this);
    kx::settings::TVxRegistryControl& s = m_services.store;
    // Stored keys out of range fall back to 0: 0..3 for the first key, 0..4 for the second and
    // third.
    const auto clamp = [](int v, int hi) { return v >= 0 && v <= hi ? v : 0; };
    dialog.SetKeys(clamp(s.ReadInteger(kSection, QStringLiteral("FirstSort"), 0), 3),
                   clamp(s.ReadInteger(kSection, QStringLiteral("SecondSort"), 0), 4),
                   clamp(s.ReadInteger(kSection, QStringLiteral("ThirdSort"), 0), 4));
    if (dialog.exec() != QDialog::Accepted)
        return;
    const int chosen[3] = {dialog.FirstKey(), dialog.SecondKey(), dialog.ThirdKey()};
    const char* names[3] = {"FirstSort", "SecondSort", "ThirdSort"};
    for (int i = 0; i < 3; ++i) {
        // Only keys that differ from m_keys are written, and m_keys then holds all three for later
        // sorts on filesAdded.
        if (chosen[i] != m_keys[i])
            s.WriteInteger(kSection, QLatin1String(names[i]), chosen[i]);
        m_keys[i] = chosen[i];
    }
    SortRows(m_keys[0], m_keys[1], m_keys[2]);
}

void TFrmKaleidopixRenameFile::Button_MoveUpClick()
{
    const int row = m_panel->CurrentRow();
    if (row < 0) {
        kx::common::ShowWarning(this, QStringLiteral("请先选定需要上移的文件项!"));
        return;
    }
    // The top row cannot move up.
    if (row == 0)
        return;
    m_list.SwapRows(row, row - 1);
    m_panel->SelectRow(row - 1);
}

void TFrmKaleidopixRenameFile::Button_MoveDownClick()
{
    const int row = m_panel->CurrentRow();
    if (row < 0) {
        kx::common::ShowWarning(this, QStringLiteral("请先选定需要下移的文件项!"));
        return;
    }
    // The last row cannot move down.
    if (row >= m_list.Count() - 1)
        return;
    // The selection follows the moved file.
    m_list.SwapRows(row, row + 1);
    m_panel->SelectRow(row + 1);
}

} // namespace kx::filetools
