/*
 * Builds the digital-effects dialog. A tree of effect presets sits on the left; on the right is a
 * stack with one slider panel per effect that has parameters, plus an empty page. Each panel keeps
 * its sliders in its own registry subsection. m_sliders maps (effect code, value name) to the
 * slider and its default, and Slider, ResetPanel and Settings all rely on it. Picking an entry
 * switches the panel and previews. Adjust passes the selected code and the values of every panel
 * to ApplySpecialEffect.
 */
#include "workshop/ui/FrmGlowbench_SMTX_Options.h"

#include "settings/VxRegistryControl.h"
#include "workshop/Glowbench_ProcModule.h"
#include "workshop/ui/GlowbenchSliderBox.h"
#include "workshop/ui/GlowbenchWorkbench.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kx::workshop {

namespace {
const QString kSection = QStringLiteral("Glowbench\\SMTX");
// Leaf items carry their effect code in this role; group headings carry 0, which selects no
// effect.
constexpr int kCodeRole = Qt::UserRole;
struct Preset {
    const char* group;
    const char* name;
    int code;
};
constexpr Preset kPresets[] = {
    {"正片效果", "反差增强", kEffectContrastBoost},
    {"反转负冲", "绿色风景", kEffectGreenLandscape},
    {"反转负冲", "天地玄黄", kEffectDarkYellow},
    {"反转负冲", "颜色青艳", kEffectVividCyan},
    {"反转负冲", "过期画报", kEffectOldMagazine},
    {"特殊效果", "晚霞渲染(淡雅)", kEffectSunsetSoft},
    {"特殊效果", "晚霞渲染(夸张)", kEffectSunsetStrong},
    {"特殊效果", "黑白效果", kEffectMonochrome},
    {"特殊效果", "黑白照片", kEffectBlackWhite},
};
}

TFrmGlowbench_SMTX_Options::TFrmGlowbench_SMTX_Options(IGlowbenchWorkbench& workbench, QWidget* parent)
    : TFrmGlowbench_OptionsBase(workbench, QStringLiteral("数码特效"), kSection, Opening::StoredPreview, parent)
{
    auto* row = new QHBoxLayout;
    TreeView_Mode = new QTreeWidget(this);
    TreeView_Mode->setObjectName(QStringLiteral("TreeView_Mode"));
    TreeView_Mode->setHeaderHidden(true);
    TreeView_Mode->setMinimumSize(180, 240);
    QFont bold = TreeView_Mode->font();
    bold.setBold(true);
    QTreeWidgetItem* group = nullptr;
    for (const Preset& p : kPresets) {
        const QString groupName = QString::fromUtf8(p.group);
        // A heading is made whenever the group name differs from the previous entry's, so entries
        // of one group must stay next to each other in kPresets.
        if (!group || group->text(0) != groupName) {
            group = new QTreeWidgetItem(TreeView_Mode, {groupName});
            group->setData(0, kCodeRole, 0);
            group->setFont(0, bold);
            group->setForeground(0, Qt::red);
        }
        auto* item = new QTreeWidgetItem(group, {QString::fromUtf8(p.name)});
        item->setData(0, kCodeRole, p.code);
        item->setForeground(0, Qt::blue);
    }
    TreeView_Mode->expandAll();
    row->addWidget(TreeView_Mode);

    Panels = new QStackedWidget(this);
    // Shown for group headings and for effects without a panel, such as 天地玄黄.
    m_emptyPanel = new QWidget(Panels);
    Panels->addWidget(m_emptyPanel);
    MakePanel(kEffectContrastBoost, kSection + QStringLiteral("\\ZP_FCZQ"),
              {{"AB", "暗部细节增强", 30, 0, 100}, {"FC", "反差增强", 30, 0, 100},
               {"GG", "高光及中间色增强", 100, 0, 100}, {"Light", "亮度增强", 2, 0, 100}});
    MakePanel(kEffectGreenLandscape, kSection + QStringLiteral("\\FC_LSFJ"),
              {{"Bright", "亮度调节", 132, 0, 255}, {"Cont", "对比增强", 30, 0, 255}});
    // The two sunset strengths share one slider layout but keep separate subsections, so their
    // values are independent.
    for (auto [code, sub] : {std::pair{int(kEffectSunsetSoft), "\\TS_WXXR_DY"}, std::pair{int(kEffectSunsetStrong), "\\TS_WXXR_KZ"}})
        MakePanel(code, kSection + QString::fromLatin1(sub),
                  {{"RGain", "红色增强", 105, 0, 255}, {"BGain", "蓝色增强", 105, 0, 255}, {"Bright", "亮度调节", 122, 0, 255}});
    QWidget* bw = MakePanel(kEffectBlackWhite, kSection + QStringLiteral("\\TS_HBZP"), {{"Threshold", "阈值", 127, 0, 255}});
    CheckBox_AutoT = new QCheckBox(QStringLiteral("自动确定阈值"), bw);
    CheckBox_AutoT->setObjectName(QStringLiteral("CheckBox_AutoT"));
    // The check box goes above the threshold slider; the static_cast relies on MakePanel giving
    // each panel a QVBoxLayout.
    static_cast<QVBoxLayout*>(bw->layout())->insertWidget(0, CheckBox_AutoT);
    const QString bwSection = m_sections[kEffectBlackWhite];
    CheckBox_AutoT->setChecked(Workbench().Registry().ReadBool(bwSection, QStringLiteral("AutoT"), false));
    // With automatic threshold on, the slider is hidden, yet its value still goes into Settings.
    Slider(kEffectBlackWhite, QStringLiteral("Threshold"))->setVisible(!CheckBox_AutoT->isChecked());
    connect(CheckBox_AutoT, &QCheckBox::clicked, this, [this, bwSection](bool on) {
        Workbench().Registry().WriteBool(bwSection, QStringLiteral("AutoT"), on);
        Slider(kEffectBlackWhite, QStringLiteral("Threshold"))->setVisible(!on);
        SettingChanged();
    });
    row->addWidget(Panels, 1);
    Content()->addLayout(row);
    SetHintText(QStringLiteral("在左边选择一种效果，右边可以调整该效果的参数。"));

    connect(TreeView_Mode, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        const int code = item ? item->data(0, kCodeRole).toInt() : 0;
        auto it = m_panels.find(code);
        Panels->setCurrentWidget(it == m_panels.end() ? m_emptyPanel : it->second);
        // A change of entry previews at once, whether or not auto preview is on. Only the guarded
        // selection during construction skips this.
        if (!m_guard)
            Preview();
    });
    m_guard = true;
    // The first preset is selected under the guard; showEvent previews it when auto preview is on.
    TreeView_Mode->setCurrentItem(TreeView_Mode->topLevelItem(0)->child(0));
    m_guard = false;
}

QWidget* TFrmGlowbench_SMTX_Options::MakePanel(int code, const QString& section, std::initializer_list<Value> values)
{
    auto* panel = new QWidget(Panels);
    auto* layout = new QVBoxLayout(panel);
    for (const Value& v : values) {
        const QString name = QString::fromLatin1(v.name);
        // Each slider is recorded with its default so ResetPanel can restore it. The layout
        // argument places it on this panel instead of the content area.
        m_sliders[{code, name}] = {AddStoredSlider(QString::fromUtf8(v.label), name, v.def, v.min, v.max, 0, section, layout), v.def};
    }
    auto* rest = new QPushButton(QStringLiteral("复位"), panel);
    rest->setObjectName(QStringLiteral("Button_Rest"));
    rest->setToolTip(QStringLiteral("将设置值恢复为系统缺省值"));
    layout->addWidget(rest);
    layout->addStretch();
    // The reset runs unguarded, so the slider handlers store the values too. The extra
    // SettingChanged still previews when every value was already at its default and no handler
    // fired.
    connect(rest, &QPushButton::clicked, this, [this, code] {
        ResetPanel(code);
        SettingChanged();
    });
    Panels->addWidget(panel);
    m_panels[code] = panel;
    m_sections[code] = section;
    return panel;
}

TGlowbench_SliderBox* TFrmGlowbench_SMTX_Options::Slider(int code, const QString& name) const
{
    auto it = m_sliders.find({code, name});
    // Returns null for a pair not made by MakePanel.
    return it == m_sliders.end() ? nullptr : it->second.first;
}

void TFrmGlowbench_SMTX_Options::ResetPanel(int code)
{
    // A code with no sliders, such as 0, matches nothing and changes nothing.
    for (auto& [key, slider] : m_sliders) {
        if (key.first != code)
            continue;
        slider.first->setValue(slider.second);
        // The explicit write matters when called from ApplyDefaults, where m_guard keeps the
        // handlers from storing.
        Workbench().Registry().WriteInteger(m_sections[code], key.second, slider.second);
    }
}

int TFrmGlowbench_SMTX_Options::SelectedCode() const
{
    const QTreeWidgetItem* item = TreeView_Mode->currentItem();
    return item ? item->data(0, kCodeRole).toInt() : 0;
}

bool TFrmGlowbench_SMTX_Options::SelectCode(int code)
{
    QTreeWidgetItemIterator it(TreeView_Mode);
    for (; *it; ++it) {
        // Only leaves match, because headings also carry 0. Selecting the current item again would
        // emit no currentItemChanged, so Preview is called directly.
        if ((*it)->data(0, kCodeRole).toInt() == code && (*it)->childCount() == 0) {
            if (TreeView_Mode->currentItem() == *it)
                Preview();
            else
                TreeView_Mode->setCurrentItem(*it);
            return true;
        }
    }
    return false;
}

EffectSettings TFrmGlowbench_SMTX_Options::Settings() const
{
    // Each name here must match one given to MakePanel, because Slider's result is used directly.
    auto v = [this](int code, const char* name) { return Slider(code, QString::fromLatin1(name))->value(); };
    EffectSettings s;
    s.contrastBoost = {v(kEffectContrastBoost, "AB"), v(kEffectContrastBoost, "FC"), v(kEffectContrastBoost, "GG"), v(kEffectContrastBoost, "Light")};
    s.greenLandscape = {v(kEffectGreenLandscape, "Bright"), v(kEffectGreenLandscape, "Cont")};
    s.sunsetSoft = {v(kEffectSunsetSoft, "RGain"), v(kEffectSunsetSoft, "BGain"), v(kEffectSunsetSoft, "Bright")};
    s.sunsetStrong = {v(kEffectSunsetStrong, "RGain"), v(kEffectSunsetStrong, "BGain"), v(kEffectSunsetStrong, "Bright")};
    s.blackWhite = {v(kEffectBlackWhite, "Threshold"), CheckBox_AutoT->isChecked()};
    return s;
}

// With a heading selected, OK leaves the picture unchanged.
bool TFrmGlowbench_SMTX_Options::ChoiceChangesPicture() const { return SelectedCode() != 0; }

void TFrmGlowbench_SMTX_Options::Adjust(QImage& picture)
{
    ApplySpecialEffect(Workbench().ProcModule(), picture, SelectedCode(), Settings());
}

void TFrmGlowbench_SMTX_Options::ApplyDefaults()
{
    // Only the selected effect's panel returns to its defaults; other panels keep their values.
    ResetPanel(SelectedCode());
}

} // namespace kx::workshop
