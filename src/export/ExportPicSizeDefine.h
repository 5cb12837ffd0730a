#pragma once
// The list of print sizes: 30 slots of paper sizes in inches with blank margins in tenths of a
// millimetre, stored in "ExportPic\SizeDef", and their pixels at an export resolution.
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

namespace kx::settings {
class TVxRegistryControl;
}

namespace kx::exporter {

struct TOneExportPicSizeDefine {
    QString Name;                 // empty marks an empty slot
    std::int64_t Width = 50000;   // inches in ten-thousandths (currency)
    std::int64_t Height = 35000;
    std::int32_t BLeft = 0, BTop = 0, BRight = 0, BBottom = 0;  // tenths of a millimetre
    // Derived by ComputePixels.
    std::int32_t WidthPx = 0, HeightPx = 0;
    std::int32_t BLeftPx = 0, BTopPx = 0, BRightPx = 0, BBottomPx = 0;

    bool Occupied() const { return !Name.isEmpty(); }
};

// One row of the size dialog's list, as texts: name, width, height, left, right, top, bottom.
struct TSizeEditRow {
    QString name, width, height, left, right, top, bottom;
};

class CExportPicSizeDefine {
public:
    static constexpr int kSlotCount = 30;
    static constexpr std::int64_t kCurrencyOne = 10000;
    static inline const QString kSection = QStringLiteral("ExportPic\\SizeDef");
    // The entry meaning "export at the picture's own pixel size".
    static inline const QString kOriginalSizeName = QStringLiteral("原始尺寸");

    // Loads the list from the store (the default table when nothing is stored).
    explicit CExportPicSizeDefine(settings::TVxRegistryControl& store);

    void LoadSizes();
    void SaveSizes();
    void ClearSizes();
    void RestoreDefaultSizes();
    void ComputePixels(int resolution);

    // Slots 1..30.
    const TOneExportPicSizeDefine& Slot(int number) const { return m_slots[size_t(number - 1)]; }
    TOneExportPicSizeDefine& Slot(int number) { return m_slots[size_t(number - 1)]; }
    // The occupied slots in slot order: positions of the drop-down list (0 = first occupied).
    std::vector<const TOneExportPicSizeDefine*> Occupied() const;
    // The occupied slot at a list position; null outside the list.
    const TOneExportPicSizeDefine* AtPosition(int position) const;
    // List position of the first size with this name (letter case ignored); -1 when none.
    int PositionOf(const QString& name) const;
    // Whether a list position means "no target size" (position 0, or the original-size name).
    bool IsOriginalSize(int position) const;

    // Lines of the size drop-down list: "3R(5 x 3.5寸)", the original size by its name alone.
    QStringList ComboLines() const;
    // Rows of the three-column summary: name; "5x3.5寸"; "3,3,3,3" (left, right, top, bottom).
    std::vector<QStringList> SummaryRows() const;
    // Tooltip of a summary row (list position).
    QString SummaryTooltip(int position) const;
    // The size dialog's rows: name, W, H, left, right, top, bottom; "-" for the original size.
    std::vector<TSizeEditRow> EditRows() const;
    // Rebuilds the slots from the size dialog's rows and saves.
    void TakeFromEditList(const std::vector<TSizeEditRow>& rows);

    // "0.###" of a currency value: 5 -> "5", 3.5 -> "3.5".
    static QString InchText(std::int64_t currency);

private:
    settings::TVxRegistryControl& m_store;
    std::array<TOneExportPicSizeDefine, kSlotCount> m_slots;
};

} // namespace kx::exporter
