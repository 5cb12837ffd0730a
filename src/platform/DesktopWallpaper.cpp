/*
 * Sets the desktop wallpaper by driving each desktop's own settings tool through an
 * ICommandRunner. DetectDesktop maps the words of XDG_CURRENT_DESKTOP and DESKTOP_SESSION to a
 * DesktopKind. SetDesktopWallpaper first makes sure the needed tool exists with
 * CheckDesktopWallpaper. It then uses gsettings for GNOME, Budgie, Cinnamon and MATE, a Plasma
 * shell script sent over D-Bus for KDE, and xfconf-query for XFCE. The gsettings and xfconf paths
 * record old values in a SettingsChange, write, read the picture back and undo on failure.
 * User-facing messages come back in WallpaperResult.
 */
#include "platform/DesktopWallpaper.h"

#include <QUrl>

#include <initializer_list>
#include <vector>

namespace kx::platform {

namespace {

// One row of the word table below: a lowercase word and the desktop it stands for.
struct DesktopWord {
    const char* word;
    DesktopKind kind;
};

// Words of XDG_CURRENT_DESKTOP and DESKTOP_SESSION, compared without letter case.
constexpr DesktopWord kDesktopWords[] = {
    {"gnome", DesktopKind::Gnome},         {"gnome-xorg", DesktopKind::Gnome},
    {"gnome-classic", DesktopKind::Gnome}, {"ubuntu", DesktopKind::Gnome},
    {"ubuntu-xorg", DesktopKind::Gnome},   {"unity", DesktopKind::Gnome},
    {"pantheon", DesktopKind::Gnome},      {"budgie", DesktopKind::Budgie},
    {"budgie-desktop", DesktopKind::Budgie}, {"x-cinnamon", DesktopKind::Cinnamon},
    {"cinnamon", DesktopKind::Cinnamon},   {"mate", DesktopKind::Mate},
    {"kde", DesktopKind::Kde},             {"plasma", DesktopKind::Kde},
    {"plasmawayland", DesktopKind::Kde},   {"xfce", DesktopKind::Xfce},
    {"xfce4", DesktopKind::Xfce},          {"xubuntu", DesktopKind::Xfce},
};

DesktopKind kindOfWord(const QByteArray& word)
{
    // The word is trimmed and lowercased before the lookup, so " GNOME " matches "gnome"; words
    // with no row give Unknown.
    const QByteArray w = word.trimmed().toLower();
    for (const auto& entry : kDesktopWords)
        if (w == entry.word)
            return entry.kind;
    return DesktopKind::Unknown;
}

QString missingTool(const QString& tool)
{
    // The user-facing message for a tool that is not found in PATH; the tool name fills the
    // placeholder.
    return QStringLiteral("未找到设置墙纸所需的程序 %1, 墙纸未改变!").arg(tool);
}

QString failed(const QString& tool, const CommandResult& result)
{
    // Standard error is preferred. Without it the reason is the exit status, or "not started" when
    // the program never ran: a tool that exits 1 silently gives "exit status 1".
    QString why = QString::fromLocal8Bit(result.errors).trimmed();
    if (why.isEmpty())
        why = result.started ? QStringLiteral("exit status %1").arg(result.exitCode) : QStringLiteral("not started");
    return QStringLiteral("设置墙纸失败! (%1: %2)").arg(tool, why);
}

QString notKept(const QString& tool)
{
    // The message for a write the tool accepted but the read-back did not show.
    return QStringLiteral("设置墙纸失败! (%1: 桌面没有保存新的设置)").arg(tool);
}

// A string value as gsettings prints it ('text' or "text", with backslash escapes), unquoted.
QString gvariantStringValue(const QByteArray& printed)
{
    const QString text = QString::fromUtf8(printed).trimmed();
    // Only text enclosed in the same quote character on both ends is unquoted; anything else is
    // returned trimmed as it is.
    if (text.size() < 2 || (text.front() != QLatin1Char('\'') && text.front() != QLatin1Char('"')) ||
        text.back() != text.front())
        return text;
    QString out;
    for (qsizetype i = 1; i + 1 < text.size(); ++i) {
        // A backslash is dropped and the next character kept: 'a\'b' becomes a'b. The i + 2 < size
        // test keeps a backslash that sits just before the closing quote as a plain character.
        if (text[i] == QLatin1Char('\\') && i + 2 < text.size())
            ++i;
        out += text[i];
    }
    return out;
}

// The keys one wallpaper change writes, each with the value it had before, so that a change that
// fails half way puts back what it already wrote: the desktop never shows a new picture (or a new
// display type) while the user is told that setting the wallpaper failed.
class SettingsChange {
public:
    // tool is the full path of the settings program, and every command of this change runs it.
    SettingsChange(ICommandRunner& runner, QString tool) : runner_(runner), tool_(std::move(tool)) {}

    // read: the arguments that print the key's value; write: those that set it (the value follows).
    void Remember(const QStringList& read, const QStringList& write, const QStringList& removeWhenNew = {})
    {
        // The old value is read before anything is written. If the read fails, hadValue stays
        // false, and Undo can then only remove the key, and only when removeWhenNew was given.
        const CommandResult before = runner_.Run(tool_, read);
        // A key's index is its place in the order of Remember calls; Write and Undo rely on that
        // order.
        keys_.push_back({write, before.ok(), before.output.trimmed(), removeWhenNew});
    }
    CommandResult Write(int key, const QString& value)
    {
        // key must be the index of a key already remembered, in the order Remember was called.
        Key& k = keys_[size_t(key)];
        const CommandResult r = runner_.Run(tool_, k.write + QStringList{value});
        // Once any write of the key succeeds, written stays true, so Undo restores the key even if
        // a later write of it fails.
        k.written = k.written || r.ok();
        return r;
    }
    // Puts back every key written so far, the last first.
    void Undo()
    {
        // Walking the keys in reverse restores the last written key first, undoing the change in
        // the opposite order.
        for (auto it = keys_.rbegin(); it != keys_.rend(); ++it) {
            if (!it->written)
                continue;
            if (it->hadValue)
                runner_.Run(tool_, it->write + QStringList{QString::fromUtf8(it->before)});
            else if (!it->removeWhenNew.isEmpty())
                runner_.Run(tool_, it->removeWhenNew);
        }
    }

private:
    struct Key {
        QStringList write;
        bool hadValue = false;
        QByteArray before;
        QStringList removeWhenNew;
        bool written = false;
    };
    ICommandRunner& runner_;
    QString tool_;
    std::vector<Key> keys_;
};

WallpaperResult viaGsettings(ICommandRunner& runner, const QString& schema, const QString& pictureKey,
                             const QString& pictureValue, bool darkToo, WallpaperStyle style)
{
    // The full path runs the tool; the bare name "gsettings" is used only in messages.
    const QString gsettings = runner.FindExecutable(QStringLiteral("gsettings"));
    if (gsettings.isEmpty())
        return {false, missingTool(QStringLiteral("gsettings"))};
    const QString tool = QStringLiteral("gsettings");
    const QString darkKey = QStringLiteral("picture-uri-dark");
    const QString optionsKey = QStringLiteral("picture-options");
    const auto read = [&](const QString& key) { return QStringList{QStringLiteral("get"), schema, key}; };
    const auto write = [&](const QString& key) { return QStringList{QStringLiteral("set"), schema, key}; };
    SettingsChange change(runner, gsettings);
    // The indexes follow the Remember calls below: picture 0, options 1, and the dark key 2, which
    // exists only with darkToo.
    enum { Picture, Options, Dark };
    change.Remember(read(pictureKey), write(pictureKey));
    change.Remember(read(optionsKey), write(optionsKey));
    if (darkToo)
        change.Remember(read(darkKey), write(darkKey));

    // If the first write fails, nothing has been written yet, so the function returns without
    // Undo.
    const auto first = change.Write(Picture, pictureValue);
    if (!first.ok())
        return {false, failed(tool, first)};
    // Newer GNOME shows a second picture in its dark style; older ones have no such key.
    if (darkToo)
        change.Write(Dark, pictureValue);
    // The picture is already written here, so a failed options write is undone, keeping the old
    // picture with the old display type.
    const auto options = change.Write(Options, GnomePictureOption(style));
    if (!options.ok()) {
        change.Undo();
        return {false, failed(tool, options)};
    }
    // Without a settings daemon gsettings keeps the value in its own memory, exits 0 and forgets it.
    const auto back = runner.Run(gsettings, read(pictureKey));
    if (!back.ok() || gvariantStringValue(back.output) != pictureValue) {
        change.Undo();
        return {false, notKept(tool)};
    }
    return {true, {}};
}

// A file URL holds no quote, backslash or blank once fully encoded, so it cannot end the script's
// string; the script is still written to take nothing else from outside.
QString plasmaScript(const QString& file, WallpaperStyle style)
{
    const QString url = QString::fromLatin1(QUrl::fromLocalFile(file).toEncoded(QUrl::FullyEncoded));
    // For every desktop, the script switches the wallpaper plugin to org.kde.image and writes
    // Image (%1, the URL) and FillMode (%2, from PlasmaFillMode) in its General group.
    return QStringLiteral(
               "var all = desktops();"
               "for (var i = 0; i < all.length; i++) {"
               " var d = all[i];"
               " d.wallpaperPlugin = \"org.kde.image\";"
               " d.currentConfigGroup = Array(\"Wallpaper\", \"org.kde.image\", \"General\");"
               " d.writeConfig(\"Image\", \"%1\");"
               " d.writeConfig(\"FillMode\", %2);"
               "}")
        .arg(url)
        .arg(PlasmaFillMode(style));
}

QString gvariantString(const QString& text)
{
    // Builds a single-quoted GVariant string that escapes the quote and the backslash, so it's
    // becomes 'it\'s'.
    QString out = QStringLiteral("'");
    for (const QChar c : text) {
        if (c == QLatin1Char('\'') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out + QLatin1Char('\'');
}

WallpaperResult viaPlasma(ICommandRunner& runner, const QString& file, WallpaperStyle style)
{
    const QString script = plasmaScript(file, style);
    // Only the first qdbus name found is tried, and its result is final. gdbus is used only when
    // no qdbus name is found at all.
    for (const char* name : {"qdbus6", "qdbus-qt6", "qdbus", "qdbus-qt5"}) {
        const QString qdbus = runner.FindExecutable(QString::fromLatin1(name));
        if (qdbus.isEmpty())
            continue;
        // qdbus takes the service, the object path, the method and then the script as the method's
        // one argument.
        const auto r = runner.Run(qdbus, {QStringLiteral("org.kde.plasmashell"), QStringLiteral("/PlasmaShell"),
                                          QStringLiteral("org.kde.PlasmaShell.evaluateScript"), script});
        return r.ok() ? WallpaperResult{true, {}} : WallpaperResult{false, failed(QString::fromLatin1(name), r)};
    }
    const QString gdbus = runner.FindExecutable(QStringLiteral("gdbus"));
    if (gdbus.isEmpty())
        return {false, missingTool(QStringLiteral("qdbus / gdbus"))};
    // gdbus reads method arguments as GVariant text, so the script goes in as a quoted string
    // literal.
    const auto r = runner.Run(gdbus, {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                                      QStringLiteral("org.kde.plasmashell"), QStringLiteral("--object-path"),
                                      QStringLiteral("/PlasmaShell"), QStringLiteral("--method"),
                                      QStringLiteral("org.kde.PlasmaShell.evaluateScript"), gvariantString(script)});
    // Unlike the gsettings and xfconf paths, nothing is remembered or read back, so a failure here
    // has nothing to undo.
    return r.ok() ? WallpaperResult{true, {}} : WallpaperResult{false, failed(QStringLiteral("gdbus"), r)};
}

WallpaperResult viaXfconf(ICommandRunner& runner, const QString& file, WallpaperStyle style)
{
    const QString xfconf = runner.FindExecutable(QStringLiteral("xfconf-query"));
    if (xfconf.isEmpty())
        return {false, missingTool(QStringLiteral("xfconf-query"))};
    const QString tool = QStringLiteral("xfconf-query");
    const QString channel = QStringLiteral("xfce4-desktop");
    // -l lists every property of the channel, one per line.
    const auto list = runner.Run(xfconf, {QStringLiteral("-c"), channel, QStringLiteral("-l")});
    if (!list.ok())
        return {false, failed(tool, list)};
    QStringList imageProps;
    for (const QByteArray& line : list.output.split('\n')) {
        const QString prop = QString::fromUtf8(line.trimmed());
        // Each monitor and workspace keeps its own last-image property, and all of them are set.
        if (prop.startsWith(QLatin1String("/backdrop/")) && prop.endsWith(QLatin1String("/last-image")))
            imageProps << prop;
    }
    // The style number comes from XfceImageStyle and is written next to every image property.
    const QString styleValue = QString::number(XfceImageStyle(style));
    // A desktop that never had a wallpaper set lists no property yet: make the first monitor's.
    const bool create = imageProps.isEmpty();
    // With no property listed, the first monitor's property is made up, and the -n flags below
    // create it.
    if (create)
        imageProps << QStringLiteral("/backdrop/screen0/monitor0/workspace0/last-image");
    const auto property = [&](const QString& prop) { return QStringList{QStringLiteral("-c"), channel, QStringLiteral("-p"), prop}; };
    SettingsChange change(runner, xfconf);
    int key = 0;
    for (const QString& prop : imageProps) {
        // Sibling property: 10 characters ("last-image") are cut off and "image-style" is added,
        // so .../workspace0/last-image becomes .../workspace0/image-style.
        const QString styleProp = prop.left(prop.size() - int(qstrlen("last-image"))) + QStringLiteral("image-style");
        QStringList setImage = property(prop);
        QStringList setStyle = property(styleProp);
        // -n with -t creates the property with that type; both are needed only when the property
        // did not exist.
        if (create) {
            setImage << QStringLiteral("-n") << QStringLiteral("-t") << QStringLiteral("string");
            setStyle << QStringLiteral("-n") << QStringLiteral("-t") << QStringLiteral("int");
        }
        // Each property gets three argument lists. The bare property arguments read the value;
        // with -s appended, Write adds the value after it; with -r, Undo removes a property that
        // had no old value.
        change.Remember(property(prop), setImage << QStringLiteral("-s"), property(prop) << QStringLiteral("-r"));
        change.Remember(property(styleProp), setStyle << QStringLiteral("-s"), property(styleProp) << QStringLiteral("-r"));
        // The two Remember calls per property keep the indexes in step: even indexes are images
        // and odd ones styles.
        const auto r = change.Write(key++, file);
        if (!r.ok()) {
            change.Undo();
            return {false, failed(tool, r)};
        }
        const auto s = change.Write(key++, styleValue);
        if (!s.ok()) {
            change.Undo();
            return {false, failed(tool, s)};
        }
    }
    // Only the first image property is read back to check that the desktop kept the value.
    const auto back = runner.Run(xfconf, property(imageProps.first()));
    if (!back.ok() || QString::fromUtf8(back.output.trimmed()) != file) {
        change.Undo();
        return {false, notKept(tool)};
    }
    return {true, {}};
}

} // namespace

DesktopKind DetectDesktop(const QByteArray& currentDesktop, const QByteArray& session)
{
    // XDG_CURRENT_DESKTOP may list several names separated by colons, and the first known name
    // wins: "ubuntu:GNOME" gives Gnome from "ubuntu". DESKTOP_SESSION is used only when no name is
    // known.
    for (const QByteArray& word : currentDesktop.split(':'))
        if (const auto kind = kindOfWord(word); kind != DesktopKind::Unknown)
            return kind;
    return kindOfWord(session);
}

DesktopKind DetectDesktop()
{
    return DetectDesktop(qgetenv("XDG_CURRENT_DESKTOP"), qgetenv("DESKTOP_SESSION"));
}

QString DesktopName(DesktopKind kind)
{
    // Unknown has no name and gives an empty string.
    switch (kind) {
    case DesktopKind::Gnome: return QStringLiteral("GNOME");
    case DesktopKind::Budgie: return QStringLiteral("Budgie");
    case DesktopKind::Cinnamon: return QStringLiteral("Cinnamon");
    case DesktopKind::Mate: return QStringLiteral("MATE");
    case DesktopKind::Kde: return QStringLiteral("KDE Plasma");
    case DesktopKind::Xfce: return QStringLiteral("XFCE");
    case DesktopKind::Unknown: break;
    }
    return QString();
}

QString GnomePictureOption(WallpaperStyle style)
{
    switch (style) {
    case WallpaperStyle::Center: return QStringLiteral("centered");
    case WallpaperStyle::Tile: return QStringLiteral("wallpaper");
    case WallpaperStyle::Stretch: break;
    }
    // Stretch leaves the switch and gets "stretched" from the return below.
    return QStringLiteral("stretched");
}

int PlasmaFillMode(WallpaperStyle style)
{
    // Plasma's image wallpaper: 0 stretch, 3 tile, 6 centre (its "Pad" mode).
    switch (style) {
    case WallpaperStyle::Center: return 6;
    case WallpaperStyle::Tile: return 3;
    case WallpaperStyle::Stretch: break;
    }
    return 0;
}

int XfceImageStyle(WallpaperStyle style)
{
    // xfdesktop: 1 centred, 2 tiled, 3 stretched.
    switch (style) {
    case WallpaperStyle::Center: return 1;
    case WallpaperStyle::Tile: return 2;
    case WallpaperStyle::Stretch: break;
    }
    return 3;
}

WallpaperResult CheckDesktopWallpaper(ICommandRunner& runner, DesktopKind desktop)
{
    // Succeeds as soon as one of the listed tools is found in PATH. named is the text the
    // missing-tool message shows.
    const auto needs = [&](std::initializer_list<const char*> tools, const QString& named) -> WallpaperResult {
        for (const char* tool : tools)
            if (!runner.FindExecutable(QString::fromLatin1(tool)).isEmpty())
                return {true, {}};
        return {false, missingTool(named)};
    };
    switch (desktop) {
    case DesktopKind::Gnome:
    case DesktopKind::Budgie:
    case DesktopKind::Cinnamon:
    case DesktopKind::Mate:
        return needs({"gsettings"}, QStringLiteral("gsettings"));
    case DesktopKind::Kde:
        return needs({"qdbus6", "qdbus-qt6", "qdbus", "qdbus-qt5", "gdbus"}, QStringLiteral("qdbus / gdbus"));
    case DesktopKind::Xfce:
        return needs({"xfconf-query"}, QStringLiteral("xfconf-query"));
    case DesktopKind::Unknown:
        break;
    }
    // The user-facing refusal for an unknown desktop, returned before any tool is looked for.
    return {false, QStringLiteral("无法识别当前的桌面环境, 不能设置墙纸, 墙纸未改变!")};
}

WallpaperResult SetDesktopWallpaper(ICommandRunner& runner, DesktopKind desktop, const QString& file,
                                    WallpaperStyle style)
{
    // The check runs before any setting is read or written, so a missing tool leaves the desktop
    // untouched.
    if (const WallpaperResult supported = CheckDesktopWallpaper(runner, desktop); !supported.ok)
        return supported;
    // GNOME, Budgie and Cinnamon get this fully encoded file URI. MATE gets the plain path, and
    // Plasma and XFCE build what they need from the path.
    const QString uri = QString::fromLatin1(QUrl::fromLocalFile(file).toEncoded(QUrl::FullyEncoded));
    switch (desktop) {
    case DesktopKind::Gnome:
    case DesktopKind::Budgie:
        // darkToo is set only for GNOME and Budgie, the schema that has picture-uri-dark.
        return viaGsettings(runner, QStringLiteral("org.gnome.desktop.background"), QStringLiteral("picture-uri"),
                            uri, true, style);
    case DesktopKind::Cinnamon:
        return viaGsettings(runner, QStringLiteral("org.cinnamon.desktop.background"), QStringLiteral("picture-uri"),
                            uri, false, style);
    case DesktopKind::Mate:
        return viaGsettings(runner, QStringLiteral("org.mate.background"), QStringLiteral("picture-filename"), file,
                            false, style);
    case DesktopKind::Kde:
        return viaPlasma(runner, file, style);
    case DesktopKind::Xfce:
        return viaXfconf(runner, file, style);
    case DesktopKind::Unknown:
        break;
    }
    // Every known desktop returns above, and Unknown was already refused by the check, so this
    // gives any other value the check's answer.
    return CheckDesktopWallpaper(runner, desktop);
}

} // namespace kx::platform
