/*
 * Reads the export defaults from the settings store, one reader per section. Each value that has a
 * default gets it at the read, and values are clamped into the ranges the dialogs accept. Lengths
 * stored in tenths of a millimetre become pixels at the stored resolution. The print and video
 * readers share LoadStampDefaults for their memo and date keys, and LoadExportProcessOptions reads
 * the process dialog's choices from whichever section it is given.
 */
#include "export/ExportSettings.h"

#include "settings/VxRegistryControl.h"
#include "common/PathText.h"
#include "export/ExportPicAndVideoBase.h"
#include "export/ExportUnits.h"

#include <algorithm>

namespace kx::exporter {

namespace {

// Bounds every stored resolution is clamped to.
constexpr int kMinDpi = 10, kMaxDpi = 65535;
// The entry of kExportExtensions (".BMP") used when the stored index lies outside the table.
constexpr int kDefaultExtIndex = 1;

// Appends n as two digits, so ("MemoText", 1) gives "MemoText01".
QString numbered(const char* stem, int n)
{
    return QString::fromLatin1(stem) + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

int readDpi(settings::TVxRegistryControl& store, const QString& section)
{
    // A missing key gives 300. Stored 5 becomes 10 and 70000 becomes 65535.
    return std::clamp(store.ReadInteger(section, QStringLiteral("ExportDPI"), 300), kMinDpi, kMaxDpi);
}

} // namespace

// Every out parameter is overwritten, and fixedDate is cleared so that no text from an earlier
// call survives.
void LoadStampDefaults(settings::TVxRegistryControl& store, const QString& section, int& memoSource, QString& memo,
                       bool& addDate, bool& addDateNP, QString& fixedDate)
{
    // An out-of-range memo source falls back to the nearest end of the enum.
    memoSource = std::clamp(store.ReadInteger(section, QStringLiteral("MTextType"), kMemoNone), int(kMemoNone),
                            int(kMemoCommonText));
    memo = store.ReadString(section, numbered("MemoText", 1));
    addDate = store.ReadBool(section, QStringLiteral("AddDate"), true);
    addDateNP = store.ReadBool(section, QStringLiteral("AddDateNP"), false);
    fixedDate.clear();
    // The fixed date parts are read only when both switches are on. Otherwise fixedDate stays
    // empty.
    if (addDate && addDateNP) {
        fixedDate = CExportPicAndVideoBase::FixedDateText(
            store.ReadInteger(section, QStringLiteral("SYear"), 2004), store.ReadInteger(section, QStringLiteral("SMonth"), 2),
            store.ReadInteger(section, QStringLiteral("SDay"), 7), store.ReadInteger(section, QStringLiteral("SHour"), 12),
            store.ReadInteger(section, QStringLiteral("SMin"), 0), store.ReadInteger(section, QStringLiteral("SSec"), 0));
    }
}

TExportPicDefaultSet LoadExportPicDefaults(settings::TVxRegistryControl& store, int sizeCount)
{
    TExportPicDefaultSet d;
    const QString& s = kPrintSection;
    d.ExportDPI = readDpi(store, s);
    // With sizeCount 0 the upper bound is max(0, -1) = 0, so PhotoSize becomes 0 rather than
    // breaking clamp's lo <= hi rule.
    d.PhotoSize = std::clamp(store.ReadInteger(s, QStringLiteral("PhotoSize"), 2), 0, std::max(0, sizeCount - 1));
    d.TwoInOne = store.ReadBool(s, QStringLiteral("2In1"), false);
    // The gap is at least one tenth of a millimetre. It is converted with the DPI already clamped
    // above, so the DPI must be read first.
    d.BlankBP = std::max(1, store.ReadInteger(s, QStringLiteral("BlankBP"), 3));
    d.GapPx = TenthMmToPixels(d.BlankBP, d.ExportDPI);
    // The print count is not stored and always starts at 1.
    d.PrintNumber = 1;
    d.AutoRotate = store.ReadBool(s, QStringLiteral("AutoRotate"), true);
    d.AddBlank = store.ReadBool(s, QStringLiteral("AddBlank"), false);
    LoadStampDefaults(store, s, d.MTextType, d.MemoText, d.AddDate, d.AddDateNP, d.NoDateText);
    return d;
}

TExportVideoDefaultSet LoadExportVideoDefaults(settings::TVxRegistryControl& store)
{
    TExportVideoDefaultSet d;
    const QString& s = kVideoSection;
    const int types = int(std::size(kVideoTypes));
    // An out-of-range type is clamped into the table. Only the custom type reads its own size, at
    // least 1x1.
    const int type = std::clamp(store.ReadInteger(s, QStringLiteral("VideoType"), 1), 0, types - 1);
    if (type == kCustomVideoType) {
        d.VideoWidth = std::max(1, store.ReadInteger(s, QStringLiteral("CustomVWidth"), 704));
        d.VideoHeight = std::max(1, store.ReadInteger(s, QStringLiteral("CustomVHeight"), 576));
    } else {
        d.VideoWidth = kVideoTypes[type].width;
        d.VideoHeight = kVideoTypes[type].height;
    }
    d.FillColor = TColorRef(store.ReadInteger(s, QStringLiteral("FillColor"), 16711680));
    d.NoAspectSP = store.ReadBool(s, QStringLiteral("NoAspectSP"), true);
    d.AutoRotate = store.ReadBool(s, QStringLiteral("AutoRotate"), true);
    LoadStampDefaults(store, s, d.MTextType, d.MemoText, d.AddDate, d.AddDateNP, d.NoDateText);
    return d;
}

TRegExportDefaultSet LoadRegExportDefaults(settings::TVxRegistryControl& store)
{
    const QString& s = kIdSection;
    const int dpi = readDpi(store, s);
    const bool adjust = store.ReadBool(s, QStringLiteral("AdjustRS"), true);
    auto read = [&](const char* name, int def) { return store.ReadInteger(s, QString::fromLatin1(name), def); };
    // AdjustRS picks which of the two margin key sets is read, and only that set.
    const TIdMargins sheet = adjust ? TIdMargins{read("ComboLBlankS", 9), read("ComboTBlankS", 5), read("ComboRBlankS", 15),
                                                 read("ComboBBlankS", 5)}
                                    : TIdMargins{read("ComboLBlankN", 50), read("ComboTBlankN", 40),
                                                 read("ComboRBlankN", 50), read("ComboBBlankN", 40)};
    const TIdMargins one{read("RegLBlank0", 0), read("RegTBlank0", 0), read("RegRBlank0", 0), read("RegBBlank0", 0)};
    const TIdMargins two{read("RegLBlank1", 8), read("RegTBlank1", 9), read("RegRBlank1", 8), read("RegBBlank1", 9)};
    // FromTenths takes the lengths in tenths of a millimetre and converts them at dpi.
    TRegExportDefaultSet d = TRegExportDefaultSet::FromTenths(dpi, read("BlankBRegs", 3), sheet, one, two);
    d.AdjustRS = adjust;
    // Each choice is clamped to its enum range.
    d.MixMode = std::clamp(read("MixMode", kIdOnePerson), int(kIdOnePerson), int(kIdMixed));
    d.ComboSize = std::clamp(read("ComboSize", kIdPaper4R), int(kIdPaper3R), int(kIdPaper5R));
    d.RegSize = std::clamp(read("RegSize", kIdSize2Inch), int(kIdSize1Inch), int(kIdSize2Inch));
    d.AutoRotate = store.ReadBool(s, QStringLiteral("AutoRotate"), true);
    return d;
}

TExportProcessOptions LoadExportProcessOptions(settings::TVxRegistryControl& store, const QString& section)
{
    TExportProcessOptions o;
    o.ResampleFilter = std::clamp(store.ReadInteger(section, QStringLiteral("ResampleFilter"), kResampleLanczos3),
                                  int(kResampleNone), int(kResampleLanczos3));
    int ext = store.ReadInteger(section, QStringLiteral("ExtIndex"), kDefaultExtIndex);
    // An index outside the four-entry table falls back to the default instead of indexing past it.
    if (ext < 0 || ext > 3)
        ext = kDefaultExtIndex;
    o.Extension = kExportExtensions[ext];
    o.JpegQuality = std::clamp(store.ReadInteger(section, QStringLiteral("JPEGQuality"), 95), 1, 100);
    // The folder is read only when the new folder is in use, as the entry "FileSavePath01" with a
    // trailing backslash added. Otherwise NewFolder stays empty.
    if (store.ReadBool(section, QStringLiteral("UseNewPath"), true))
        o.NewFolder = common::WithTrailingBackslash(store.ReadString(section, numbered("FileSavePath", 1)));
    return o;
}

} // namespace kx::exporter
