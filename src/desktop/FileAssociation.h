#pragma once
// File associations: the program's file types in the classes-root hive of the settings store
// (with the previous type kept as "BeforeZoma"), applied to the desktop through the user's
// mimeapps.list defaults and the program's installed desktop entry. Restoring puts back what
// was there before, line for line.
#include "platform/CommandRunner.h"

#include <QString>
#include <QStringList>
#include <array>

namespace kx::settings {
class TVxRegistryControl;
}

namespace kx::desktop {

inline const QString kOurTypePrefix = QStringLiteral("Zoma Kaleidopix");
inline const QString kBeforeZoma = QStringLiteral("BeforeZoma");
inline const QString kDesktopId = QStringLiteral("kaleidopix.desktop");

enum class ShellVerb { Edit = 0, Open, OpenNew, Print, PrintTo };
inline constexpr int kShellVerbCount = 5;
QString ShellVerbName(ShellVerb verb);  // "Edit", "Open", ...

struct TAssociationInfo {
    struct Verb {
        QString command;
        QString caption;
    };
    QString extension;
    QString fileType;
    QString description;
    QString iconFile;
    int iconIndex = -1;
    std::array<Verb, kShellVerbCount> verbs;
    bool ours = false;

    Verb& verb(ShellVerb v) { return verbs[size_t(v)]; }
    const Verb& verb(ShellVerb v) const { return verbs[size_t(v)]; }
};

class TFileAssociation {
public:
    // executable: the program's full path. mimeApps: the user's mimeapps.list; applications:
    // the folder our desktop entry goes into (defaults: the XDG places of the user).
    TFileAssociation(kx::settings::TVxRegistryControl& registry, const QString& executable,
                     kx::platform::ICommandRunner& runner = kx::platform::DefaultCommandRunner(),
                     const QString& mimeApps = QString(), const QString& applications = QString());

    // The extensions of the window's list, in its order.
    static QStringList Extensions();
    // The MIME types the desktop knows an extension by.
    static QStringList MimeTypesOf(const QString& extension);
    static QStringList AllMimeTypes();

    TAssociationInfo Read(const QString& extension);
    void Associate(const QString& extension);
    void Restore(const QString& extension);

    // The installed desktop entry (written by Associate); its path.
    QString DesktopEntryPath() const;
    bool InstallDesktopEntry(QString* error = nullptr);
    // Why the latest change of the desktop's defaults failed; empty when it worked.
    const QString& DesktopError() const { return desktopError_; }

private:
    void applyDefaults(const QString& extension);
    void restoreDefaults(const QString& extension);
    bool extensionStillOurs(const QString& mimeType, const QString& except);

    kx::settings::TVxRegistryControl& registry_;
    QString executable_;
    kx::platform::ICommandRunner& runner_;
    QString mimeApps_;
    QString applications_;
    QString desktopError_;
};

} // namespace kx::desktop
