/*
 * Runs the tool that rewrites the EXIF Orientation value (1–8) of the listed pictures. A row of
 * eight global buttons gives the value for every file; a second row sets a file's own value, which
 * is kept in `m_own` under the file's full path and is valid only while the row's setting column
 * shows "*". The panel's preview is copied to `m_rawPreview` unturned and shown turned by the
 * row's own value, or by the global value when the row has none. StartOperate stores the global
 * value and passes it to CModifyOrientation together with one own value per row, where 0 means
 * none.
 */
#include "exiftools/ui/FrmModifyImageOrientation.h"

#include "settings/VxRegistryControl.h"
#include "common/ui/BatchFileListPanel.h"
#include "common/ui/BatchToolServices.h"
#include "common/ui/KLX_DataModule.h"
#include "exiftools/ModifyOrientation.h"
#include "imaging/Transforms.h"

#include <QButtonGroup>
#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QTreeView>

namespace kx::exiftools {

namespace {
const QString kSection = QStringLiteral("ModifyImageOrientation");
const QString kImageOrientation = QStringLiteral("ImageOrientation");
// OwnValue trusts `m_own` only while a row carries this mark.
const QString kOwnMark = QStringLiteral("*");
constexpr int kSettingColumn = 0;
// Used both as the glyph's pixel size and as the button icon size.
constexpr int kGlyphSize = 32;

// The marked button is drawn raised in the highlight colour, the others flat in grey.
const QString kButtonStyle = QStringLiteral(
    "QToolButton { background: rgb(213, 213, 213); border: 1px solid rgb(213, 213, 213); }"
    "QToolButton:checked { background: rgb(245, 163, 131); border: 2px outset rgb(245, 163, 131); }");

// Turning upright by 6 and 8 undo each other; every other value undoes itself.
int inverseOrientation(int value)
{
    // For example, 6→8, 8→6, and 3→3, because a half turn and each mirror undo themselves.
    return value == 6 ? 8 : value == 8 ? 6 : value;
}

QToolButton* orientationButton(QWidget* parent, int value, const char* kind)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("Button_Orientation%1_%2").arg(value).arg(QLatin1String(kind)));
    button->setCheckable(true);
    button->setIcon(QPixmap::fromImage(TFrmModifyImageOrientation::OrientationGlyph(value)));
    button->setIconSize(QSize(kGlyphSize, kGlyphSize));
    button->setToolTip(QString::number(value));
    button->setStyleSheet(kButtonStyle);
    return button;
}
} // namespace

QImage TFrmModifyImageOrientation::OrientationGlyph(int value)
{
    // The F is drawn upright and then turned by the inverse value, so the glyph shows how the
    // stored picture looks; TurnUpright with `value` would turn it back upright.
    QImage upright(kGlyphSize, kGlyphSize, QImage::Format_RGB32);
    upright.fill(Qt::white);
    {
        QPainter p(&upright);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 40, 40));
        // The letter F: a stem and two arms, so every turn and mirror looks different.
        p.drawRect(9, 4, 5, 24);
        p.drawRect(9, 4, 15, 5);
        p.drawRect(9, 14, 11, 4);
    }
    kx::imaging::Bitmap glyph = kx::imaging::toBitmap(upright);
    kx::imaging::TurnUpright(glyph, inverseOrientation(value));
    return glyph;
}

TFrmModifyImageOrientation::TFrmModifyImageOrientation(kx::common::TBatchToolServices& services, QWidget* parent)
    : TExifToolWindow(QStringLiteral("FrmModifyImageOrientation"), QStringLiteral("修改照片拍摄方向"), kSection,
                      services, parent, {QStringLiteral("设置")})
{
    auto* globalGroup = new QGroupBox(QStringLiteral("拍摄方向(全局设置)"), this);
    auto* singleGroup = new QGroupBox(QStringLiteral("拍摄方向(单个文件设置)"), this);
    auto* globalRow = new QHBoxLayout(globalGroup);
    auto* singleRow = new QHBoxLayout(singleGroup);
    m_global = new QButtonGroup(this);
    m_global->setExclusive(true);
    // Global button ids equal the values 1..8, so checkedId is the value itself; the single
    // buttons are indexed by value − 1.
    for (int v = 1; v <= kOrientationCount; ++v) {
        QToolButton* g = orientationButton(globalGroup, v, "Global");
        m_global->addButton(g, v);
        globalRow->addWidget(g);
        m_single[v - 1] = orientationButton(singleGroup, v, "Single");
        singleRow->addWidget(m_single[v - 1]);
        // clicked passes the checked state after the click, so `down` is false when the user
        // releases a button that was already down.
        connect(m_single[v - 1], &QToolButton::clicked, this, [this, v](bool down) { singleClicked(v, down); });
    }
    auto* groups = new QHBoxLayout;
    groups->addWidget(globalGroup);
    groups->addWidget(singleGroup);
    OptionsLayout()->addLayout(groups);

    // button() returns null for an id outside 1..8, so a bad stored value leaves no global button
    // down and StartOperate refuses to run.
    if (QAbstractButton* initial = m_global->button(services.store.ReadInteger(kSection, kImageOrientation, 1)))
        initial->setChecked(true);
    connect(m_global, &QButtonGroup::idClicked, this, [this] { globalPressed(); });
    // A new selection, a reset list and removed rows all refresh the single buttons for the
    // current row.
    connect(m_panel->View()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TFrmModifyImageOrientation::rowChanged);
    connect(&m_list, &QAbstractItemModel::modelReset, this, &TFrmModifyImageOrientation::rowChanged);
    connect(&m_list, &QAbstractItemModel::rowsRemoved, this, &TFrmModifyImageOrientation::rowChanged);
    connect(m_panel, &kx::common::TBatchFileListPanel::previewShown, this, &TFrmModifyImageOrientation::previewShown);
}

int TFrmModifyImageOrientation::Run(QWidget* parent, const QStringList& files, kx::common::TBatchToolServices& services)
{
    TFrmModifyImageOrientation window(services, parent);
    window.List().AddRows(files, false);
    return window.exec();
}

int TFrmModifyImageOrientation::GlobalValue() const
{
    // checkedId is -1 when no button is down, and that reads as 0.
    return m_global->checkedId() >= 1 ? m_global->checkedId() : 0;
}

int TFrmModifyImageOrientation::OwnValue(int row) const
{
    // A row out of range or one without "*" gives 0, and a path missing from `m_own` also gives 0.
    if (row < 0 || row >= m_list.Count() || m_list.ToolText(row, kSettingColumn) != kOwnMark)
        return 0;
    return m_own.value(m_list.FullPath(row), 0);
}

void TFrmModifyImageOrientation::rowChanged()
{
    const int own = OwnValue(m_panel->CurrentRow());
    for (int v = 1; v <= kOrientationCount; ++v)
        m_single[v - 1]->setChecked(v == own);
    // Without a current row the raw preview is dropped, so showTurnedPreview does nothing until a
    // new preview is shown.
    if (m_panel->CurrentRow() < 0)
        m_rawPreview = QImage();
}

void TFrmModifyImageOrientation::previewShown(int row)
{
    const QPixmap shown = m_panel->PreviewImage()->pixmap();
    // The unturned copy is kept because the panel's pixmap is replaced by the turned one, and
    // turning that again would add one turn to the other.
    m_rawPreview = row >= 0 && !shown.isNull() ? shown.toImage() : QImage();
    showTurnedPreview();
}

void TFrmModifyImageOrientation::showTurnedPreview()
{
    if (m_rawPreview.isNull())
        return;
    const int own = OwnValue(m_panel->CurrentRow());
    kx::imaging::Bitmap turned = kx::imaging::toBitmap(m_rawPreview);
    // A row's own value comes before the global value.
    kx::imaging::TurnUpright(turned, own ? own : GlobalValue());
    m_panel->PreviewImage()->setPixmap(QPixmap::fromImage(turned));
}

void TFrmModifyImageOrientation::globalPressed()
{
    showTurnedPreview();
}

void TFrmModifyImageOrientation::singleClicked(int value, bool down)
{
    const int row = m_panel->CurrentRow();
    if (row < 0) {
        // Without a selected row the press is undone, so the button never shows a value that
        // nothing holds.
        m_single[value - 1]->setChecked(false);
        kx::common::ShowWarning(this, QStringLiteral("请先选定文件!"));
        return;
    }
    // The single buttons are made exclusive by hand instead of through an exclusive group, so the
    // one that is down can also be released and leave none down.
    for (int v = 1; v <= kOrientationCount; ++v) {
        if (v != value)
            m_single[v - 1]->setChecked(false);
    }
    if (down) {
        m_own.insert(m_list.FullPath(row), value);
        m_list.SetToolText(row, kSettingColumn, kOwnMark);
    } else {
        m_own.remove(m_list.FullPath(row));
        m_list.SetToolText(row, kSettingColumn, QString());
    }
    showTurnedPreview();
}

void TFrmModifyImageOrientation::StartOperate()
{
    if (!m_panel->CheckStart())
        return;
    const int global = GlobalValue();
    if (global == 0) {
        kx::common::ShowHint(this, QStringLiteral("请选择新的拍摄方向!"));
        return;
    }
    // The global value is stored only when a run starts.
    Store().WriteInteger(kSection, kImageOrientation, global);
    std::vector<int> own;
    own.reserve(size_t(m_list.Count()));
    for (int i = 0; i < m_list.Count(); ++i)
        own.push_back(OwnValue(i));
    for (int i = 0; i < m_list.Count(); ++i)
        m_list.SetStatus(i, QString());
    RunReport([global, own, files = m_list.FullPaths()](kx::common::IBatchHost& host, kx::exif::CExifInfo& engine) {
        return CModifyOrientation(engine, global).Run(files, own, host);
    });
}

} // namespace kx::exiftools
