/*
 * Turns the font names of the stamp settings into families installed here and builds the font a
 * stamp draws with. InstalledFontFamily caches the answer of resolve for each name and cjk flag,
 * and StampFont takes a resolved family.
 */
#include "export/ExportFonts.h"

#include "export/TextEffectSet.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>
#include <QMutex>

namespace kx::exporter {

namespace {

constexpr int kLogicalDpi = 96;
constexpr int kPointsPerInch = 72;

struct WindowsCjkName {
    const char* name;
    bool serif;
};
const WindowsCjkName kCjkNames[] = {
    {"宋体", true},   {"新宋体", true},  {"SimSun", true},  {"NSimSun", true}, {"仿宋", true},
    {"仿宋_GB2312", true}, {"FangSong", true}, {"楷体", true}, {"楷体_GB2312", true}, {"KaiTi", true},
    {"黑体", false},  {"SimHei", false}, {"微软雅黑", false}, {"Microsoft YaHei", false}, {"幼圆", false},
};

const char* const kSerifCjk[] = {"Noto Serif CJK SC", "Noto Serif SC", "AR PL UMing CN", "Noto Sans CJK SC"};
const char* const kSansCjk[] = {"Noto Sans CJK SC", "Noto Sans SC", "WenQuanYi Zen Hei", "Noto Serif CJK SC"};

bool writesChinese(const QString& family)
{
    return QFontDatabase::writingSystems(family).contains(QFontDatabase::SimplifiedChinese);
}

QString firstInstalled(const char* const* names, int count)
{
    for (int i = 0; i < count; ++i) {
        const QString f = QString::fromUtf8(names[i]);
        if (QFontDatabase::hasFamily(f))
            return f;
    }
    return {};
}

QString resolve(const QString& name, bool cjk)
{
    if (!cjk)
        return QFontInfo(QFont(name)).family();
    // A known CJK name maps to its serif or sans list, tried in order; each list ends with the
    // other style's family as a last choice. If none of them is installed, the search goes on
    // below with the name itself.
    for (const WindowsCjkName& n : kCjkNames) {
        if (name.compare(QString::fromUtf8(n.name), Qt::CaseInsensitive) == 0) {
            const QString f = n.serif ? firstInstalled(kSerifCjk, 4) : firstInstalled(kSansCjk, 4);
            if (!f.isEmpty())
                return f;
            break;
        }
    }
    if (QFontDatabase::hasFamily(name) && writesChinese(name))
        return name;
    const QString preferred = firstInstalled(kSerifCjk, 4);
    if (!preferred.isEmpty())
        return preferred;
    // Last resort: any installed family that writes Simplified Chinese, else whatever Qt matches
    // for the name.
    const QStringList any = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
    return any.isEmpty() ? QFontInfo(QFont(name)).family() : any.first();
}

} // namespace

QString InstalledFontFamily(const QString& name, bool cjk)
{
    // The font database is slow to ask; a run stamps many pictures with the same few names.
    static QMutex mutex;
    static QHash<QString, QString> cache;
    // The flag is part of the key, so one name may resolve differently for Latin and CJK use.
    const QString key = (cjk ? QStringLiteral("1|") : QStringLiteral("0|")) + name;
    // The lock is held across resolve, so callers asking for the same name at once resolve it only
    // once.
    QMutexLocker lock(&mutex);
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    const QString family = resolve(name, cjk);
    cache.insert(key, family);
    return family;
}

int PointsToPixels(int points)
{
    // MulDiv rounding: halves away from zero.
    const long long n = 1LL * points * kLogicalDpi;
    // Example: 11 points give 1056, plus 36 is 1092, divided by 72 is 15 (exactly 14.67); -11
    // gives -15.
    const long long q = (n >= 0 ? n + kPointsPerInch / 2 : n - kPointsPerInch / 2) / kPointsPerInch;
    return int(q);
}

QFont StampFont(const QString& family, int points, unsigned style)
{
    QFont f(family);
    // Zero or negative points still give a 1-pixel font.
    f.setPixelSize(std::max(1, PointsToPixels(points)));
    f.setBold(style & kStyleBold);
    f.setItalic(style & kStyleItalic);
    f.setUnderline(style & kStyleUnderline);
    f.setStrikeOut(style & kStyleStrikeOut);
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

} // namespace kx::exporter
