#pragma once
// The workshop's thumbnail strip along the top edge: the files being worked on, in order.
#include <QStringList>
#include <QWidget>

class QLabel;
class QListWidget;
namespace kx::imaging { class ThumbProvider; }
namespace kx::settings { class TVxRegistryControl; }

namespace kx::workshop {

class IGlowbenchHost;
class TGlowbench_EdgeResizer;

class TFrmGlowbench_FileList : public QWidget {
    Q_OBJECT
public:
    TFrmGlowbench_FileList(kx::settings::TVxRegistryControl& registry, IGlowbenchHost* host, QWidget* parent = nullptr);
    ~TFrmGlowbench_FileList() override;

    // Only JPEG names are taken; names already present (any letter case) are skipped. When
    // nothing was selected, the first file becomes selected.
    void AddFiles(const QStringList& files);
    void ClearFiles();
    QStringList Files() const { return m_files; }
    int Count() const { return int(m_files.size()); }
    int CurrentIndex() const { return m_current; }
    QString CurrentFile() const { return m_current >= 0 ? m_files[m_current] : QString(); }
    // Selects a file as a click does (fileSelected fires when the selection changes).
    void Select(int index);
    // Selects without telling (when the workshop refused to leave the current picture).
    void SetCurrentSilently(int index);
    void RemoveAt(int index);
    // Puts a file right after the current one and makes it current, without telling.
    void InsertAfterCurrent(const QString& path);
    QString Caption() const;
    int ThumbSize() const { return m_thumbSize; }
    void SetThumbSize(int k);
    bool HintsShown() const { return m_hints; }
    void SetHintsShown(bool on);
    // The height rule: "WinHeight" between 80 and a third of the work area.
    static int LimitHeight(int height, int workAreaHeight);
    // The add dialog's name filters: JPEG and the phone and web pictures saved as JPEG, each
    // pattern also in capitals (phones name their files so).
    static QStringList AddDialogFilters();
    // Shows the strip over the top of the parent.
    void ShowStrip();

    QListWidget* ListView_Files;
    // Waits until every asked-for thumbnail has been made (tests).
    void WaitForThumbnails();

signals:
    // A file was selected; -1 when the list became empty.
    void fileSelected(int index);
    // Files came, went or the current one changed (with or without fileSelected).
    void listChanged();

protected:
    void leaveEvent(QEvent*) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    void Refill();
    void UpdateCaption();
    void AddItem(int index);
    void ThumbnailReady(int index, const QString& path, const QImage& image);
    void AddFromFolder();

    kx::settings::TVxRegistryControl& m_registry;
    IGlowbenchHost* m_host;
    QStringList m_files;
    int m_current = -1;
    int m_thumbSize = 4;
    bool m_hints = true;
    bool m_guard = false;
    QLabel* m_caption;
    kx::imaging::ThumbProvider* m_thumbs;
    TGlowbench_EdgeResizer* m_resizer;
};

} // namespace kx::workshop
