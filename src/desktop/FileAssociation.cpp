/*
 * Keeps picture-type associations in the settings store's classes-root hive. An extension key
 * names a type, and the type holds a description, an icon and shell verbs. Each association is
 * mirrored into the desktop's mimeapps.list defaults, backed by a desktop entry in the
 * applications folder. Associate writes our type and remembers the earlier one, then applyDefaults
 * saves each MIME type's earlier default line under a backup key before setting ours. Restore
 * reverses both steps, but a MIME type's default goes back only when no other associated extension
 * shares that type. ClassesRoot switches the store's location for one scope and switches it back
 * afterwards.
 */
#include "desktop/FileAssociation.h"

#include "settings/VxRegistryControl.h"
#include "imaging/AtomicFile.h"
#include "platform/DesktopEntryFiles.h"
#include "platform/InstalledFiles.h"
#include "platform/MimeAppsList.h"

#include <QFile>
#include <QFileInfo>
#include <optional>

namespace kx::desktop {

using kx::platform::MimeAppsList;
using kx::platform::RegHive;

namespace {

// Extensions are upper case with the dot, matched against user input without regard to case.
struct ExtensionType {
    const char* extension;
    const char* mimeType;
};

// The list of the window, with the type the shared MIME database gives each extension.
constexpr ExtensionType kExtensions[] = {
    {".BMP", "image/bmp"},   {".EMF", "image/emf"},  {".ICO", "image/vnd.microsoft.icon"},
    {".JPEG", "image/jpeg"}, {".JPG", "image/jpeg"}, {".PCX", "image/vnd.zbrush.pcx"},
    {".TIF", "image/tiff"},  {".TIFF", "image/tiff"}, {".TGA", "image/x-tga"},
    {".WMF", "image/wmf"},
};

// Where the desktop's defaults before ours are kept, in the classes-root hive: one value per
// MIME type ("line:" and the whole line, or "none" when the type had no line), and what was
// added to mimeapps.list besides lines.
const QString kMimeBackupKey = kOurTypePrefix + QStringLiteral("\\MimeDefaults");
// Value names starting with '*' match no MIME type in the table, so they can share the backup key
// with the per-type values.
const QString kSectionAdded = QStringLiteral("*SectionAdded");
const QString kFileCreated = QStringLiteral("*FileCreated");
const QString kLinePrefix = QStringLiteral("line:");
// Stored when a type had no default line, and restored as no line.
const QString kNoLine = QStringLiteral("none");

// The classes root with an empty root path for the time of one operation.
class ClassesRoot {
public:
    // The location is saved before the switch and restored in the destructor. Read opens its own
    // guard, so callers read before opening theirs.
    explicit ClassesRoot(kx::settings::TVxRegistryControl& r) : r_(r)
    {
        r_.SaveLocation();
        r_.SetRootKey(RegHive::ClassesRoot);
        r_.SetRootPath(QString());
    }
    ~ClassesRoot() { r_.RestoreLocation(); }
    kx::settings::TVxRegistryControl* operator->() { return &r_; }

private:
    kx::settings::TVxRegistryControl& r_;
};

// *exists is set before opening, so a file that exists but cannot be opened gives empty bytes with
// exists true. The pointer must not be null.
QByteArray readFile(const QString& path, bool* exists)
{
    QFile file(path);
    *exists = file.exists();
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

// PrintTo breaks out of the switch, so any value outside the named cases also yields "PrintTo".
QString ShellVerbName(ShellVerb verb)
{
    switch (verb) {
    case ShellVerb::Edit: return QStringLiteral("Edit");
    case ShellVerb::Open: return QStringLiteral("Open");
    case ShellVerb::OpenNew: return QStringLiteral("OpenNew");
    case ShellVerb::Print: return QStringLiteral("Print");
    case ShellVerb::PrintTo: break;
    }
    return QStringLiteral("PrintTo");
}

// Empty paths mean the XDG defaults: mimeapps.list in the config home and the applications folder
// in the data home.
TFileAssociation::TFileAssociation(kx::settings::TVxRegistryControl& registry, const QString& executable,
                                   kx::platform::ICommandRunner& runner, const QString& mimeApps,
                                   const QString& applications)
    : registry_(registry), executable_(executable), runner_(runner),
      mimeApps_(mimeApps.isEmpty() ? kx::platform::XdgConfigHome() + QStringLiteral("/mimeapps.list") : mimeApps),
      applications_(applications.isEmpty() ? kx::platform::XdgDataHome() + QStringLiteral("/applications")
                                           : applications)
{
}

QStringList TFileAssociation::Extensions()
{
    QStringList list;
    for (const auto& e : kExtensions)
        list << QString::fromLatin1(e.extension);
    return list;
}

// Matching ignores case, so ".jpg" finds image/jpeg. An extension not in the table gives an empty
// list.
QStringList TFileAssociation::MimeTypesOf(const QString& extension)
{
    QStringList types;
    for (const auto& e : kExtensions)
        if (extension.compare(QLatin1String(e.extension), Qt::CaseInsensitive) == 0)
            types << QString::fromLatin1(e.mimeType);
    return types;
}

// Duplicates are dropped in table order, so the ten extensions give eight types.
QStringList TFileAssociation::AllMimeTypes()
{
    QStringList types;
    for (const auto& e : kExtensions)
        if (!types.contains(QLatin1String(e.mimeType)))
            types << QString::fromLatin1(e.mimeType);
    return types;
}

TAssociationInfo TFileAssociation::Read(const QString& extension)
{
    TAssociationInfo info;
    info.extension = extension;
    ClassesRoot reg(registry_);
    // The extension key's default value names its type. Without one, only the extension is filled
    // in.
    const QString type = reg->ReadString(extension, QString());
    if (type.isEmpty())
        return info;
    info.fileType = type;
    info.description = reg->ReadString(type, QString());
    const QString icon = reg->ReadString(type + QStringLiteral("\\DefaultIcon"), QString()).trimmed();
    // For "prog",0 the icon file is "prog" with index 0. A value without a comma is all file. Text
    // after the comma that is not a number gives index -1.
    const int comma = icon.indexOf(QLatin1Char(','));
    if (comma < 0) {
        info.iconFile = icon;
    } else {
        info.iconFile = icon.left(comma);
        bool ok = false;
        const int index = icon.mid(comma + 1).trimmed().toInt(&ok);
        info.iconIndex = ok ? index : -1;
    }
    for (int v = 0; v < kShellVerbCount; ++v) {
        const QString key = type + QStringLiteral("\\Shell\\") + ShellVerbName(ShellVerb(v));
        info.verbs[size_t(v)].command = reg->ReadString(key + QStringLiteral("\\Command"), QString());
        info.verbs[size_t(v)].caption = reg->ReadString(key, QString());
    }
    // An extension is ours when its trimmed type starts with our prefix.
    info.ours = type.trimmed().left(kOurTypePrefix.size()) == kOurTypePrefix;
    return info;
}

void TFileAssociation::Associate(const QString& extension)
{
    // For the program /path/prog, the command is "/path/prog" "%1".
    const QString command = QLatin1Char('"') + executable_ + QStringLiteral("\" \"%1\"");
    TAssociationInfo info = Read(extension);
    // Our own type is never stored as the earlier one, so associating twice keeps the original
    // earlier type.
    const QString previous = info.ours ? QString() : info.fileType;
    info.fileType = kOurTypePrefix + extension;
    // ".JPG" gets the type kOurTypePrefix + ".JPG" and the description "JPG file".
    info.description = extension.mid(1) + QStringLiteral(" file");
    // ICO files use the file itself as icon, written without an index. Other types use the
    // program's icon at index 0.
    if (extension.compare(QLatin1String(".ICO"), Qt::CaseInsensitive) == 0) {
        info.iconFile = QStringLiteral("%1");
        info.iconIndex = -1;
    } else {
        info.iconFile = QLatin1Char('"') + executable_ + QLatin1Char('"');
        info.iconIndex = 0;
    }
    // Only Open is replaced. The other verbs read from the earlier type are written under our type
    // unchanged.
    info.verb(ShellVerb::Open) = {command, QString()};
    {
        ClassesRoot reg(registry_);
        reg->WriteString(extension, QString(), info.fileType);
        reg->WriteString(info.fileType, QString(), info.description);
        if (!previous.isEmpty())
            reg->WriteString(extension, kBeforeZoma, previous);
        reg->WriteString(info.fileType + QStringLiteral("\\DefaultIcon"), QString(),
                         info.iconIndex == -1 ? info.iconFile
                                              : info.iconFile + QLatin1Char(',') + QString::number(info.iconIndex));
        for (int v = 0; v < kShellVerbCount; ++v) {
            const auto& verb = info.verbs[size_t(v)];
            const QString key = info.fileType + QStringLiteral("\\Shell\\") + ShellVerbName(ShellVerb(v));
            // A verb with neither command nor caption has its key deleted, so no empty verbs
            // remain.
            if (!verb.command.isEmpty() || !verb.caption.isEmpty()) {
                reg->WriteString(key + QStringLiteral("\\Command"), QString(), verb.command);
                reg->WriteString(key, QString(), verb.caption);
            } else {
                reg->DeleteSection(key);
            }
        }
    }
    // applyDefaults is called after the guard's scope has ended, since it opens its own guard.
    applyDefaults(extension);
}

void TFileAssociation::Restore(const QString& extension)
{
    const TAssociationInfo info = Read(extension);
    {
        ClassesRoot reg(registry_);
        // The type key the extension currently names is deleted.
        if (!info.fileType.isEmpty())
            reg->DeleteSection(info.fileType);
        const QString before = reg->ReadString(extension, kBeforeZoma, QString());
        // With an earlier type remembered, the extension points back to it and the marker goes.
        // Otherwise the whole extension key is deleted.
        if (!before.isEmpty()) {
            reg->WriteString(extension, QString(), before);
            reg->DeleteValue(extension, kBeforeZoma);
        } else {
            reg->DeleteSection(extension);
        }
    }
    restoreDefaults(extension);
}

QString TFileAssociation::DesktopEntryPath() const
{
    return applications_ + QLatin1Char('/') + kDesktopId;
}

bool TFileAssociation::InstallDesktopEntry(QString* error)
{
    kx::platform::DesktopEntry entry;
    entry.name = QStringLiteral("Zoma数码照片浏览器");
    entry.comment = QStringLiteral("Zoma数码照片浏览器 v5.8");
    // The bare name when the program found in PATH is this one; otherwise its full path.
    const QString inPath = runner_.FindExecutable(QStringLiteral("kaleidopix"));
    // Canonical paths make a symbolic link in PATH count as this program.
    entry.executable = !inPath.isEmpty() && QFileInfo(inPath).canonicalFilePath() == QFileInfo(executable_).canonicalFilePath()
                           ? QStringLiteral("kaleidopix")
                           : executable_;
    entry.icon = kx::platform::DesktopEntryIcon(QFileInfo(executable_).absolutePath());
    entry.categories = {QStringLiteral("Graphics"), QStringLiteral("Photography"), QStringLiteral("Viewer")};
    entry.mimeTypes = AllMimeTypes();
    return kx::platform::WriteDesktopEntry(DesktopEntryPath(), kx::platform::DesktopEntryText(entry), false, runner_,
                                           error);
}

void TFileAssociation::applyDefaults(const QString& extension)
{
    // Cleared on each call, so the error reports only this operation.
    desktopError_.clear();
    QString error;
    // If the entry cannot be written, mimeapps.list is left as it was.
    if (!InstallDesktopEntry(&error)) {
        desktopError_ = error;
        return;
    }
    bool existed = false;
    const QByteArray before = readFile(mimeApps_, &existed);
    MimeAppsList list(before);
    ClassesRoot reg(registry_);
    // The created mark is written only when no backup exists yet, so only the association that
    // first created the file records it.
    if (!existed && !reg->SectionExists(kMimeBackupKey))
        reg->WriteInteger(kMimeBackupKey, kFileCreated, 1);
    for (const QString& type : MimeTypesOf(extension)) {
        if (list.DefaultApplication(type) == kDesktopId)
            continue;  // ours already: what was there before is kept from then
        const auto line = list.DefaultLine(type);
        // For example, "line:" followed by the whole line, or "none". This can replace an older
        // backup after the user has moved the default away from ours.
        reg->WriteString(kMimeBackupKey, type, line ? kLinePrefix + QString::fromUtf8(*line) : kNoLine);
        // SetDefault returns what it added besides lines, such as a new section. It is recorded
        // for removal on restore.
        const QByteArray added = list.SetDefault(type, kDesktopId);
        if (!added.isEmpty())
            reg->WriteString(kMimeBackupKey, kSectionAdded, QString::fromUtf8(added));
    }
    // The file is rewritten atomically, and only when its content changed.
    if (list.Content() != before && !kx::imaging::writeBytesAtomically(mimeApps_, list.Content(), &error))
        desktopError_ = error;
}

// Removing .JPG while .JPEG is still ours keeps the image/jpeg default. Each candidate is checked
// with its own Read.
bool TFileAssociation::extensionStillOurs(const QString& mimeType, const QString& except)
{
    for (const QString& other : Extensions())
        if (other.compare(except, Qt::CaseInsensitive) != 0 && MimeTypesOf(other).contains(mimeType)
            && Read(other).ours)
            return true;
    return false;
}

void TFileAssociation::restoreDefaults(const QString& extension)
{
    desktopError_.clear();
    bool existed = false;
    const QByteArray before = readFile(mimeApps_, &existed);
    MimeAppsList list(before);
    QStringList types;
    // The kept types are collected before the guard opens, because extensionStillOurs calls Read.
    for (const QString& type : MimeTypesOf(extension))
        if (!extensionStillOurs(type, extension))
            types << type;
    ClassesRoot reg(registry_);
    for (const QString& type : types) {
        const QString saved = reg->ReadString(kMimeBackupKey, type, QString());
        // A default the user chose after ours stays.
        if (list.DefaultApplication(type) == kDesktopId) {
            if (saved.startsWith(kLinePrefix))
                list.RestoreLine(type, saved.mid(kLinePrefix.size()).toUtf8());
            else
                list.RestoreLine(type, std::nullopt);
        }
        reg->DeleteValue(kMimeBackupKey, type);
    }
    const QString added = reg->ReadString(kMimeBackupKey, kSectionAdded, QString());
    if (!added.isEmpty()) {
        const QByteArray content = list.Content();
        // The marker is deleted only if removing the section changed the content. Otherwise it
        // stays for a later restore.
        list.RemoveAddedSection(added.toUtf8());
        if (list.Content() != content)
            reg->DeleteValue(kMimeBackupKey, kSectionAdded);
    }
    // The backup key goes away once no type in the table has a saved value left.
    bool anyLeft = false;
    for (const QString& type : AllMimeTypes())
        anyLeft = anyLeft || !reg->ReadString(kMimeBackupKey, type, QString()).isEmpty();
    // The created mark is read before the section may be deleted.
    const bool created = reg->ReadInteger(kMimeBackupKey, kFileCreated, 0) == 1;
    if (!anyLeft)
        reg->DeleteSection(kMimeBackupKey);
    // When the file was missing at the start, there is nothing to write back or remove.
    if (!existed)
        return;
    // The file is removed only if we created it, nothing is left backed up and it is now empty.
    if (!anyLeft && created && list.Content().isEmpty()) {
        if (!QFile::remove(mimeApps_))
            desktopError_ = QStringLiteral("cannot remove %1").arg(mimeApps_);
        return;
    }
    QString error;
    // Other changes are written atomically, and only when the content differs from what was read.
    if (list.Content() != before && !kx::imaging::writeBytesAtomically(mimeApps_, list.Content(), &error))
        desktopError_ = error;
}

} // namespace kx::desktop
