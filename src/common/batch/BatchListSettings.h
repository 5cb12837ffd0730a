#pragma once
// The values every batch tool keeps about its list in its own section: whether the preview is
// shown, and the folder in which the add-from-folder dialog opens.
#include <QString>

namespace kx::settings {
class TVxRegistryControl;
}

namespace kx::common {

class TBatchListSettings {
public:
    // section: the tool's ("RenameFile", "CopyFile", ...); exeFolder: the default add folder.
    TBatchListSettings(kx::settings::TVxRegistryControl& store, QString section, QString exeFolder)
        : m_store(store), m_section(std::move(section)), m_exeFolder(std::move(exeFolder))
    {
    }

    const QString& Section() const { return m_section; }
    kx::settings::TVxRegistryControl& Store() { return m_store; }

    bool Preview() const;
    void SetPreview(bool on);
    QString AddFilePath() const;
    // Stores the folder of the first chosen file, with trailing '/'.
    void RememberAddFolderOf(const QString& firstFile);

private:
    kx::settings::TVxRegistryControl& m_store;
    QString m_section;
    QString m_exeFolder;
};

} // namespace kx::common
