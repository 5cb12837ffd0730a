/*
 * Builds the EXIF panel's context menu and wires it to a TExifPanelModel. Most actions set or flip
 * one model option directly. Force display, the configuration entry and the item-set changes made
 * while the full-screen EXIF window is up only emit signals, so the owner acts on them. Check
 * marks are not bound to the model: UpdateChecks re-reads every option on aboutToShow, so changes
 * made elsewhere appear the next time the menu opens. Actions are found again by object name, so
 * the names set here and the names looked up in UpdateChecks must match.
 */
#include "browse/exifpanel/ExifPopupMenu.h"

#include "browse/exifpanel/ExifPanelModel.h"
#include "exif/ExifTypes.h"

namespace kx::browse {

// Adds to the submenu `in` when one is given, else to this menu, and makes the action checkable
// unless told otherwise. The object name set here is what UpdateChecks finds with findChild. That
// search is recursive, and each submenu is a child of this menu, so submenu actions are found too.
QAction* TExifPopupMenu::action(const QString& name, const QString& caption, QMenu* in, bool checkable)
{
    QAction* a = (in ? in : this)->addAction(caption);
    a->setObjectName(name);
    a->setCheckable(checkable);
    return a;
}

TExifPopupMenu::TExifPopupMenu(TExifPanelModel& model, QWidget* parent) : QMenu(parent), m_model(model)
{
    setObjectName(QStringLiteral("PopupMenu_Exif"));
    QAction* force = action(QStringLiteral("Popup_Exif_ForceDisp"), QStringLiteral("强制显示Exif窗口"), nullptr, false);
    addSeparator();
    QAction* change = action(QStringLiteral("Popup_Exif_ChangeHightlight"), QStringLiteral("变化量高亮显示"));
    QAction* notDef = action(QStringLiteral("Popup_Exif_NoDefaultHightlight"), QStringLiteral("非缺省值高亮显示"));
    addSeparator();
    QMenu* title = addMenu(QStringLiteral("标题显示语言"));
    title->setObjectName(QStringLiteral("Popup_Exif_TitleLanguage"));
    QAction* titleEn = action(QStringLiteral("Popup_Exif_TitleLanguage_English"), QStringLiteral("English"), title);
    QAction* titleCn = action(QStringLiteral("Popup_Exif_TitleLanguage_Chinese"), QStringLiteral("中　文"), title);
    QMenu* value = addMenu(QStringLiteral("信息显示语言"));
    value->setObjectName(QStringLiteral("Popup_Exif_ValueLanguage"));
    QAction* valueEn = action(QStringLiteral("Popup_Exif_ValueLanguage_English"), QStringLiteral("English"), value);
    QAction* valueCn = action(QStringLiteral("Popup_Exif_ValueLanguage_Chinese"), QStringLiteral("中　文"), value);
    addSeparator();
    QAction* all = action(QStringLiteral("Popup_Exif_DispAllInfo"), QStringLiteral("显示全部信息"));
    QAction* preset = action(QStringLiteral("Popup_Exif_DispSelectedInfo"), QStringLiteral("显示预设信息"));
    QAction* config = action(QStringLiteral("Popup_Exif_InfoDispSet"), QStringLiteral("信息显示配置"), nullptr, false);
    addSeparator();
    QAction* copy = action(QStringLiteral("Popup_Exif_Copy"), QStringLiteral("复制Exif信息"), nullptr, false);

    // Marks are refreshed once before each opening, not on every model change.
    connect(this, &QMenu::aboutToShow, this, &TExifPopupMenu::UpdateChecks);
    connect(force, &QAction::triggered, this, &TExifPopupMenu::forceDisplayRequested);
    // Both highlight actions invert the model's current value instead of reading the action's
    // checked state, so a click gives the right result even if the mark was out of date.
    connect(change, &QAction::triggered, this, [this] { m_model.SetChangeHighlight(!m_model.ChangeHighlight()); });
    connect(notDef, &QAction::triggered, this, [this] { m_model.SetNotDefHL(!m_model.NotDefHL()); });
    using kx::exif::kLangChinese;
    using kx::exif::kLangEnglish;
    connect(titleEn, &QAction::triggered, this, [this] { m_model.SetNameLang(kLangEnglish); });
    connect(titleCn, &QAction::triggered, this, [this] { m_model.SetNameLang(kLangChinese); });
    connect(valueEn, &QAction::triggered, this, [this] { m_model.SetValueLang(kLangEnglish); });
    connect(valueCn, &QAction::triggered, this, [this] { m_model.SetValueLang(kLangChinese); });
    // Does nothing when all items are already shown. While the full-screen EXIF window is visible,
    // the change is bracketed by a hide request and a show request, so that window saves its
    // layout before the items change and refills afterwards.
    connect(all, &QAction::triggered, this, [this] {
        if (m_model.DispAllItem())
            return;
        const bool visible = m_model.IsFullScreen() && m_model.FullScreenExifShown();
        if (visible)
            emit fullScreenExifHideRequested();
        m_model.SetDispAllItem(true);
        if (visible)
            emit fullScreenExifShowRequested();
    });
    // Does nothing when the preset items are already shown. Otherwise only a show request is
    // emitted after the change, and only while the full-screen EXIF window is visible.
    connect(preset, &QAction::triggered, this, [this] {
        if (!m_model.DispAllItem())
            return;
        m_model.SetDispAllItem(false);
        if (m_model.IsFullScreen() && m_model.FullScreenExifShown())
            emit fullScreenExifShowRequested();
    });
    connect(config, &QAction::triggered, this, &TExifPopupMenu::infoDispSetRequested);
    connect(copy, &QAction::triggered, this, [this] { m_model.CopyPanelToClipboard(); });
}

// Re-reads every option from the model, and each lookup assumes the constructor created an action
// with that name. Force display is visible only in full screen. Each language pair is checked from
// a single model value, so at most one of the pair is checked, and neither is if the value is some
// other language.
void TExifPopupMenu::UpdateChecks()
{
    auto find = [this](const char* name) { return findChild<QAction*>(QLatin1String(name)); };
    find("Popup_Exif_ForceDisp")->setVisible(m_model.IsFullScreen());
    find("Popup_Exif_ChangeHightlight")->setChecked(m_model.ChangeHighlight());
    find("Popup_Exif_NoDefaultHightlight")->setChecked(m_model.NotDefHL());
    using kx::exif::kLangChinese;
    using kx::exif::kLangEnglish;
    find("Popup_Exif_TitleLanguage_English")->setChecked(m_model.NameLang() == kLangEnglish);
    find("Popup_Exif_TitleLanguage_Chinese")->setChecked(m_model.NameLang() == kLangChinese);
    find("Popup_Exif_ValueLanguage_English")->setChecked(m_model.ValueLang() == kLangEnglish);
    find("Popup_Exif_ValueLanguage_Chinese")->setChecked(m_model.ValueLang() == kLangChinese);
    find("Popup_Exif_DispAllInfo")->setChecked(m_model.DispAllItem());
    find("Popup_Exif_DispSelectedInfo")->setChecked(!m_model.DispAllItem());
}

} // namespace kx::browse
