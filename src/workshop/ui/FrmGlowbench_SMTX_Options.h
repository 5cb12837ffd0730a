#pragma once
#include "workshop/Glowbench_Recipes.h"
#include "workshop/ui/FrmGlowbench_OptionsBase.h"

#include <map>

class QCheckBox;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace kx::workshop {

class TGlowbench_SliderBox;

// "数码特效": a tree of preset photo effects; the presets with values show their own panel, whose
// values live in the preset's own section.
class TFrmGlowbench_SMTX_Options : public TFrmGlowbench_OptionsBase {
    Q_OBJECT
public:
    TFrmGlowbench_SMTX_Options(IGlowbenchWorkbench& workbench, QWidget* parent = nullptr);

    // The code of the selected node (0 for a group node).
    int SelectedCode() const;
    // Selects the node of a preset code (and previews, as a click does).
    bool SelectCode(int code);
    EffectSettings Settings() const;
    // The slider of a value of a preset's panel; null when there is none.
    TGlowbench_SliderBox* Slider(int code, const QString& name) const;
    QCheckBox* CheckBox_AutoT = nullptr;

    QTreeWidget* TreeView_Mode;
    QStackedWidget* Panels;

protected:
    void Adjust(QImage& picture) override;
    void ApplyDefaults() override;
    // A group heading names no effect.
    bool ChoiceChangesPicture() const override;

private:
    struct Value {
        const char* name;
        const char* label;
        int def, min, max;
    };
    QWidget* MakePanel(int code, const QString& section, std::initializer_list<Value> values);
    void ResetPanel(int code);

    std::map<int, QWidget*> m_panels;
    std::map<int, QString> m_sections;
    std::map<std::pair<int, QString>, std::pair<TGlowbench_SliderBox*, int>> m_sliders;   // -> (slider, default)
    QWidget* m_emptyPanel;
};

} // namespace kx::workshop
