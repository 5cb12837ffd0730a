#pragma once
// The pattern every adjustment dialog follows: buttons "提示", "确定", "取消", "还原", "预览" along
// the bottom, "自动预览" with the shared 500 ms timer, previews that sit on the workshop's undo step
// and OK that runs the adjustment once on the full-resolution picture. A dialog supplies its
// controls, its settings and the adjustment itself.
#include <QDialog>
#include <QImage>
#include <QMetaObject>

class QBoxLayout;
class QCheckBox;
class QPushButton;
class QVBoxLayout;

namespace kx::workshop {

class IGlowbenchWorkbench;
class TGlowbench_SliderBox;

class TFrmGlowbench_OptionsBase : public QDialog {
    Q_OBJECT
public:
    enum class Opening {
        Neutral,        // opens at neutral values; no preview on show, "复位" takes the preview back
        StoredPreview,  // opens with the stored settings and previews at once when auto preview is on
        OwnView,        // works on the full picture in its own view; OK applies only when changed
    };

    TFrmGlowbench_OptionsBase(IGlowbenchWorkbench& workbench, const QString& caption, const QString& section,
                              Opening opening, QWidget* parent);
    ~TFrmGlowbench_OptionsBase() override;

    const QString& Section() const { return m_section; }
    bool PreviewShown() const { return m_previewShown; }
    // After OK: whether the picture was changed (OK can leave it as it was).
    bool PictureChanged() const { return m_pictureChanged; }
    bool AutoPreview() const;
    void SetAutoPreview(bool on);

    // Runs the preview now (undoing the shown one first).
    void Preview();
    // Takes the shown preview back.
    void RestorePreview();
    // "复位": defaults into the controls and the section.
    void ResetToDefaults();

    QPushButton* Button_Hint = nullptr;
    QPushButton* Button_OK = nullptr;
    QPushButton* Button_Cancel = nullptr;
    QPushButton* Button_Restore = nullptr;
    QPushButton* Button_Preview = nullptr;
    QCheckBox* CheckBox_AutoPreview = nullptr;

signals:
    void previewed();

protected:
    // The adjustment with the dialog's current settings, on the picture given.
    virtual void Adjust(QImage& picture) = 0;
    // Puts the defaults into the controls and the section.
    virtual void ApplyDefaults() = 0;
    // Settings written only on OK.
    virtual void WriteOnOk() {}
    // Whether the current choice changes a picture at all.
    virtual bool ChoiceChangesPicture() const { return true; }

    // A slider box in the content area whose value lives in `name` of `section` (the dialog's own
    // when empty): read now, written at every change by the user, which also counts as a change.
    TGlowbench_SliderBox* AddStoredSlider(const QString& label, const QString& name, int def, int minimum,
                                                int maximum, int decimals = 0, const QString& section = {},
                                                QBoxLayout* into = nullptr);
    // A slider box in the content area for a value the dialog keeps itself (written on OK, if at
    // all); the dialog takes the change and then calls SettingChanged.
    TGlowbench_SliderBox* AddSlider(const QString& label, int minimum, int maximum, int def);
    // The content area above the buttons.
    QVBoxLayout* Content() const { return m_content; }
    IGlowbenchWorkbench& Workbench() const { return m_workbench; }
    // A setting changed by the user (already written): restart the timer or preview at once.
    void SettingChanged();
    void SetHintText(const QString& text) { m_hint = text; }
    // True while the dialog itself moves controls, so their change handlers do nothing.
    bool m_guard = false;

    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Ok();
    void TimerFired();
    void PlaceWindow();

    IGlowbenchWorkbench& m_workbench;
    QString m_section;
    Opening m_opening;
    QVBoxLayout* m_content;
    QString m_hint;
    bool m_previewShown = false;
    bool m_changedSincePreview = false;
    // A preview was taken back and no setting changed nor preview ran since: the picture as it is
    // now is what OK keeps.
    bool m_takenBack = false;
    bool m_pictureChanged = false;
    bool m_working = false;
    QPoint m_openedAt;
    QMetaObject::Connection m_timerConnection;
};

} // namespace kx::workshop
