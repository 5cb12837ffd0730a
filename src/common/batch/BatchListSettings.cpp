/*
 * Reads and writes the tool's preview flag and add-dialog folder in the tool's own section of the
 * shared store, falling back to defaults for values never written.
 */
#include "common/batch/BatchListSettings.h"

#include "settings/VxRegistryControl.h"
#include "common/PathText.h"

#include <QFileInfo>

namespace kx::common {

namespace {
const QString kPreview = QStringLiteral("Preview");
const QString kAddFilePath = QStringLiteral("AddFilePath");
} // namespace

bool TBatchListSettings::Preview() const
{
    // The preview is shown until the tool turns it off.
    return m_store.ReadBool(m_section, kPreview, true);
}

void TBatchListSettings::SetPreview(bool on)
{
    m_store.WriteBool(m_section, kPreview, on);
}

QString TBatchListSettings::AddFilePath() const
{
    return m_store.ReadString(m_section, kAddFilePath, m_exeFolder);
}

void TBatchListSettings::RememberAddFolderOf(const QString& firstFile)
{
    // Only the first chosen file's folder is kept, made absolute.
    m_store.WriteString(m_section, kAddFilePath, WithTrailingBackslash(QFileInfo(firstFile).absolutePath()));
}

} // namespace kx::common
