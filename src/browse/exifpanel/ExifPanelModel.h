#pragma once
// What the EXIF panel shows and how: the ten display groups with their chains and colours, the
// display options, filling a panel list and drawing its lines. A companion of the EXIF engine:
// the item table (values, defaults, group links) is the engine's; the group settings are here.
#include "exif/ExifTypes.h"

#include <QColor>
#include <QRect>
#include <QString>

#include <array>
#include <vector>

class QListWidget;
class QPainter;

namespace kx::settings {
class TVxRegistryControl;
}
namespace kx::exif {
class CExifInfo;
}

namespace kx::browse {

class TExifPanelList;

inline const QString kExifInfoSection = QStringLiteral("ExifInfo");
inline constexpr int kExifGroupCount = 10;
inline constexpr int kGroupChainBytes = 150;

struct TExifDisplayGroup {
    int Head = -1;
    bool DispFlag = true;
    QColor BackColor;
    QColor FontColor;
    bool NoValueDisplayFlag = true;
};

// Colours are kept as Windows colour values: red in the low byte, then green, then blue.
int ColorToSetting(const QColor& c);
QColor ColorFromSetting(int value);

// The state of the program the panel asks about; without a host the panel acts as in the
// window with no slide show, while the program runs.
class TExifPanelHost {
public:
    virtual ~TExifPanelHost() = default;
    virtual bool IsFullScreen() const { return false; }
    virtual bool FullScreenExifShown() const { return true; }
    virtual bool SlideShowRunning() const { return false; }
    // False while the program closes: nothing is saved then.
    virtual bool AppActive() const { return true; }
};

class TExifPanelModel {
public:
    TExifPanelModel(kx::exif::CExifInfo& engine, kx::settings::TVxRegistryControl& store);

    kx::exif::CExifInfo& Engine() { return m_engine; }
    const kx::exif::CExifInfo& Engine() const { return m_engine; }

    // ---- Where the panel lives (set by the windows that show it) ----
    TExifPanelList* MainList = nullptr;       // ListBox_ExifInfo
    TExifPanelList* FullScreenList = nullptr; // ListBox_FullScreenExifInfo
    void SetHost(const TExifPanelHost* host) { m_host = host ? host : &m_noHost; }
    bool IsFullScreen() const { return m_host->IsFullScreen(); }
    bool FullScreenExifShown() const { return m_host->FullScreenExifShown(); }
    bool SlideShowRunning() const { return m_host->SlideShowRunning(); }
    bool AppActive() const { return m_host->AppActive(); }

    // ---- Settings ----
    void LoadSettings();
    void LoadGroups();
    void SaveGroups();
    void SetDefaultGroups();

    // ---- Options (languages as kx::exif::kLangEnglish / kLangChinese everywhere) ----
    void SetDispAllItem(bool on);
    void SetNotDefHL(bool on);
    void SetValueLang(int lang);
    void SetNameLang(int lang);
    void SetChangeHighlight(bool on);
    bool DispAllItem() const;
    bool NotDefHL() const;
    bool ChangeHighlight() const;
    int NameLang() const;
    int ValueLang() const;

    // ---- Groups ----
    TExifDisplayGroup& Group(int n) { return m_groups[size_t(n)]; }
    const TExifDisplayGroup& Group(int n) const { return m_groups[size_t(n)]; }
    // The chain of a group in display order (bounded, so a damaged chain cannot loop).
    std::vector<int> GroupChain(int n) const;
    // Replaces a group's chain; the listed items' links (and, for groups 1..9, group) follow.
    void SetGroupChain(int n, const std::vector<int>& items);
    // Whether the item takes part in group 0's chain.
    bool InGroupZero(int item) const;

    // ---- Panel ----
    // The list FillPanel writes to now; null when none.
    TExifPanelList* TargetList() const;
    void FillPanel();
    // One line: group digit, three-digit item number, title, ";", value.
    QString PanelLineText(int group, int item) const;
    void DrawPanelLine(const TExifPanelList& list, QPainter& canvas, const QRect& rect, int group, int item) const;
    bool ChangeHighlighted(int item) const;
    bool NotDefaultHighlighted(int item) const;
    QString GetItemHint(int item) const;
    // English: the key name, otherwise the Chinese title. -1 when none matches.
    int FindItemByName(const QString& title, int lang) const;

    // Title and value texts in kLangEnglish or kLangChinese.
    QString ItemTitle(int item, int lang) const;
    QString ItemValueText(int item, int lang) const;
    QString ItemDescription(int item, int lang) const;

    // The main panel as text for the clipboard ("title: value" lines, at most kCopyLimit bytes).
    static constexpr int kCopyLimit = 16383;
    QString PanelCopyText() const;
    // Puts PanelCopyText on the clipboard when the main panel has lines; false otherwise.
    bool CopyPanelToClipboard() const;

private:
    void clearLinks();
    void refillIfShown();

    TExifPanelHost m_noHost;
    const TExifPanelHost* m_host = &m_noHost;
    kx::exif::CExifInfo& m_engine;
    kx::settings::TVxRegistryControl& m_store;
    std::array<TExifDisplayGroup, kExifGroupCount> m_groups;
};

} // namespace kx::browse
