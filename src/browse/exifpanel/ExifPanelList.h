#pragma once
// The EXIF panel list (ListBox_ExifInfo, ListBox_FullScreenExifInfo): a two-column list of panel
// lines drawn by TExifPanelModel::DrawPanelLine, with a header holding the column widths and the
// item hint under the mouse.
#include <QListWidget>

class QHeaderView;

namespace kx::browse {

class TExifPanelModel;

class TExifPanelList : public QListWidget {
    Q_OBJECT
public:
    explicit TExifPanelList(QWidget* parent = nullptr);

    // The model draws the lines; without one the lines stay blank.
    void SetModel(TExifPanelModel* model) { m_model = model; viewport()->update(); }
    TExifPanelModel* Model() const { return m_model; }

    int TitleWidth() const;
    int ValueWidth() const;
    void SetColumnWidths(int title, int value);
    QHeaderView* Header() const { return m_header; }
    void SetItemHeight(int height);
    int ItemHeight() const { return m_itemHeight; }

    // Group and item numbers from a line's first four characters; false when they are not digits.
    static bool ParseLine(const QString& line, int& group, int& item);

signals:
    void columnWidthsChanged(int title, int value);

protected:
    bool viewportEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void placeHeader();
    void fitValueColumn();

    TExifPanelModel* m_model = nullptr;
    QHeaderView* m_header;
    int m_itemHeight = 0;
};

} // namespace kx::browse
