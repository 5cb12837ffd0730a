#include "exiftools/ui/FrmModifyExif.h"

#include "settings/VxRegistryControl.h"
#include "common/ui/BatchFileListPanel.h"
#include "common/ui/BatchToolServices.h"
#include "common/ui/History.h"
#include "common/ui/KLX_DataModule.h"
#include "common/ui/WidgetHelpers.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextCursor>

namespace kx::exiftools {

namespace {
const QString kSection = QStringLiteral("ModifyExif");
const QString kMemo = QStringLiteral("Memo");
const QString kCopyrightPrefix = QStringLiteral("Copyright");
constexpr int kCopyrightHistoryCount = 10;
const DateFields kDefaultDate{2002, 6, 25, 8, 0, 0};
// The memo is stored with CR LF line ends, while QPlainTextEdit works with "\n"; the two are
// converted at load, in MemoText and in limitMemo.
const QString kCrLf = QStringLiteral("\r\n");
} // namespace

TFrmModifyExif::TFrmModifyExif(kx::common::TBatchToolServices& services, QWidget* parent)
    : TExifToolWindow(QStringLiteral("FrmModifyExif"), QStringLiteral("修改Exif信息"), kSection, services, parent),
      m_edits(this, false)
{
    auto* dateGroup = new QGroupBox(QStringLiteral("拍摄时间"), this);
    auto* memoGroup = new QGroupBox(QStringLiteral("备　　注"), this);
    auto* copyrightGroup = new QGroupBox(QStringLiteral("版权信息"), this);
    m_memo = new QPlainTextEdit(memoGroup);
    m_memo->setObjectName(QStringLiteral("Memo_NewMemo"));
    m_memo->setMaximumHeight(70);
    m_copyright = new QComboBox(copyrightGroup);
    m_copyright->setObjectName(QStringLiteral("ComboBox_NewCopyright"));
    m_copyright->setEditable(true);
    // NoInsert keeps typed text out of the list; the list entries come only from LoadHistory and
    // RememberHistory.
    m_copyright->setInsertPolicy(QComboBox::NoInsert);
    m_copyright->lineEdit()->setMaxLength(kCopyrightMaxLength);

    m_dateMode = modeButtons(dateGroup, QStringLiteral("DateMode"), "Date", QStringLiteral("修改拍摄时间为:"),
                             QStringLiteral("清除Zoma修改的时间"), QStringLiteral("不修改拍摄时间"), m_edits.Row());
    m_memoMode = modeButtons(memoGroup, QStringLiteral("MemoMode"), "Memo", QStringLiteral("修改备注为:"),
                             QStringLiteral("清除Zoma修改的备注"), QStringLiteral("不修改备注"), m_memo);
    m_copyrightMode = modeButtons(copyrightGroup, QStringLiteral("CopyrightMode"), "Copyright",
                                  QStringLiteral("修改版权信息为:"), QStringLiteral("清除Zoma修改的版权信息"),
                                  QStringLiteral("不修改版权信息"), m_copyright);
    OptionsLayout()->addWidget(dateGroup);
    OptionsLayout()->addWidget(memoGroup);
    OptionsLayout()->addWidget(copyrightGroup);

    m_edits.Load(services.store, kSection, kDefaultDate);
    // The stored memo is converted to "\n" lines, and limitMemo then cuts a stored text that is
    // too long before any signal is connected.
    m_memo->setPlainText(services.store.ReadString(kSection, kMemo).replace(kCrLf, QStringLiteral("\n")));
    limitMemo();
    kx::common::LoadHistory(m_copyright, kCopyrightHistoryCount, kCopyrightPrefix, kSection, services.store);
    connect(m_memo, &QPlainTextEdit::textChanged, this, &TFrmModifyExif::limitMemo);
    connect(m_copyright, &QComboBox::editTextChanged, this, &TFrmModifyExif::limitCopyright);
}

QButtonGroup* TFrmModifyExif::modeButtons(QWidget* group, const QString& value, const char* kind,
                                          const QString& change, const QString& clear, const QString& keep,
                                          QWidget* control)
{
    auto* buttons = new QButtonGroup(this);
    const QString k = QLatin1String(kind);
    // The three arrays are listed in Mode order, so array index, button id and Mode value are the
    // same number.
    const QString names[3] = {QStringLiteral("RadioButton_ClearZoma") + k, QStringLiteral("RadioButton_NoChange") + k,
                              QStringLiteral("RadioButton_Change") + k};
    const QString captions[3] = {clear, keep, change};
    QRadioButton* radios[3];
    for (int mode = 0; mode < 3; ++mode) {
        radios[mode] = new QRadioButton(captions[mode], group);
        radios[mode]->setObjectName(names[mode]);
        buttons->addButton(radios[mode], mode);
    }
    // The Change button sits in row 0 beside its control, which spans columns 1–2; Clear and Keep
    // share row 1, and column 2 takes the spare width.
    auto* layout = new QGridLayout(group);
    layout->addWidget(radios[int(Mode::Change)], 0, 0);
    layout->addWidget(control, 0, 1, 1, 2);
    layout->addWidget(radios[int(Mode::Clear)], 1, 0);
    layout->addWidget(radios[int(Mode::Keep)], 1, 1);
    layout->setColumnStretch(2, 1);

    // A stored value outside Clear..Change falls back to Keep, so `radios[stored]` stays in range.
    int stored = m_services.store.ReadInteger(kSection, value, int(Mode::Keep));
    if (stored < int(Mode::Clear) || stored > int(Mode::Change))
        stored = int(Mode::Keep);
    radios[stored]->setChecked(true);
    // The date row is several editors behind m_edits, so it is switched through
    // m_edits.SetEnabled; any other control is switched directly.
    auto enable = [this, control](int mode) {
        if (control == m_edits.Row())
            m_edits.SetEnabled(mode == int(Mode::Change));
        else
            kx::common::EnableControl(control, mode == int(Mode::Change));
    };
    enable(stored);
    // idClicked fires only on user clicks, so the initial setChecked writes nothing to the store.
    connect(buttons, &QButtonGroup::idClicked, this, [this, value, enable](int mode) {
        enable(mode);
        Store().WriteInteger(kSection, value, mode);
    });
    return buttons;
}

int TFrmModifyExif::Run(QWidget* parent, const QStringList& files, kx::common::TBatchToolServices& services)
{
    TFrmModifyExif window(services, parent);
    window.List().AddRows(files, false);
    return window.exec();
}

TFrmModifyExif::Mode TFrmModifyExif::modeOf(QButtonGroup* buttons) const
{
    const int id = buttons->checkedId();
    // checkedId is -1 when no button is down, and that case reads as Keep.
    return id >= int(Mode::Clear) && id <= int(Mode::Change) ? Mode(id) : Mode::Keep;
}

QString TFrmModifyExif::MemoText() const
{
    return m_memo->toPlainText().replace(QLatin1Char('\n'), kCrLf);
}

void TFrmModifyExif::limitMemo()
{
    // The box holds what the record keeps: so many characters, and no more bytes than a reader
    // takes back, cut after a whole character (its lines are stored joined by CR LF).
    const QString stored = MemoText();
    // Each CR LF is one line break in the box, so adding their count lets kMemoMaxLength count box
    // characters: "ab\ncd" becomes "ab\r\ncd", 6 long with one CR LF, and left(251) keeps it all
    // before CutToRecord trims by bytes.
    QString kept = CModifyExifRecord::CutToRecord(stored.left(kMemoMaxLength + stored.count(kCrLf)));
    // An unchanged text returns early, so the cursor and the undo history stay as they are.
    if (kept == stored)
        return;
    // A cut between CR and LF leaves a lone CR, which is dropped.
    if (kept.endsWith(QLatin1Char('\r')))
        kept.chop(1);
    kept.replace(kCrLf, QStringLiteral("\n"));
    // left() counted every CR LF in the whole text, even those past the cut: 260 plain characters
    // followed by 10 line breaks give left(260), no CR LF, and 260 characters, which are cut to
    // 250 here.
    if (kept.size() > kMemoMaxLength)
        kept.truncate(kMemoMaxLength);
    // Blocking signals keeps setPlainText from calling limitMemo again through textChanged.
    const QSignalBlocker quiet(m_memo);
    m_memo->setPlainText(kept);
    // setPlainText puts the cursor at the start, so it is moved back to the end where typing goes
    // on.
    m_memo->moveCursor(QTextCursor::End);
}

void TFrmModifyExif::limitCopyright(const QString& text)
{
    const QString kept = CModifyExifRecord::CutToRecord(text);
    // Only the length is compared, since a cut text differs from the typed one only by being
    // shorter.
    if (kept.size() != text.size())
        m_copyright->setEditText(kept);
}

void TFrmModifyExif::StartOperate()
{
    if (!m_panel->CheckStart())
        return;
    CModifyExifRecord::Options options;
    options.dateMode = modeOf(m_dateMode);
    options.memoMode = modeOf(m_memoMode);
    options.copyrightMode = modeOf(m_copyrightMode);
    // Only groups set to Change have their values stored, so a cleared or kept value leaves the
    // last stored entry unchanged.
    if (options.dateMode == Mode::Change) {
        m_edits.Save(Store(), kSection);
        options.date = m_edits.Value();
    }
    if (options.memoMode == Mode::Change) {
        options.memo = MemoText();
        Store().WriteString(kSection, kMemo, options.memo);
    }
    if (options.copyrightMode == Mode::Change) {
        options.copyright = m_copyright->currentText();
        kx::common::RememberHistory(m_copyright, options.copyright, true, kCopyrightPrefix, kSection,
                                    kCopyrightHistoryCount, Store());
    }
    m_list.ClearResults();
    RunReport([options, files = m_list.FullPaths()](kx::common::IBatchHost& host, kx::exif::CExifInfo& engine) {
        return CModifyExifRecord(engine, options).Run(files, host);
    });
}

} // namespace kx::exiftools
