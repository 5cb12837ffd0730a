/*
 * Drives each adjustment dialog through runDialog on the fixture's picture and checks it against
 * the engine classes and the settings registry. One table checks each stored slider's section,
 * default and range, that a change is written to the registry at once, and that Cancel leaves
 * picture and modification counter alone. Another moves controls, previews on the reduced copy,
 * presses OK and requires the full picture to equal the engine applied once, with one modification
 * that Undo reverses. The remaining tests cover the reduced working copy, picking, storing and
 * restoring, preview timing, gamma limits, window placement, effect sections and the pre-message
 * switch.
 */
#include "WorkshopUiFixture.h"

#include "workshop/Glowbench_ChannelMixerClass.h"
#include "workshop/Glowbench_ColorBalanceClass.h"
#include "workshop/Glowbench_HueSaturationClass.h"
#include "workshop/Glowbench_LabPlanes.h"
#include "workshop/Glowbench_LevelsClass.h"
#include "workshop/Glowbench_Recipes.h"
#include "workshop/ui/FrmGlowbench_AddSomeLight_Options.h"
#include "workshop/ui/FrmGlowbench_Brightness_Options.h"
#include "workshop/ui/FrmGlowbench_ChannelMixer_Options.h"
#include "workshop/ui/FrmGlowbench_ColorBalance_Options.h"
#include "workshop/ui/FrmGlowbench_HueSaturation_Options.h"
#include "workshop/ui/FrmGlowbench_Levels_Options.h"
#include "workshop/ui/FrmGlowbench_PSTZ_Options.h"
#include "workshop/ui/FrmGlowbench_PreMessages.h"
#include "workshop/ui/FrmGlowbench_SMTX_Options.h"
#include "workshop/ui/FrmGlowbench_USMSharp_Options.h"
#include "workshop/ui/FrmGlowbench_WBByPoint_Options.h"
#include "workshop/ui/GlowbenchLevelSlider.h"
#include "workshop/ui/GlowbenchSliderBox.h"

#include "imaging/ImageView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QDoubleSpinBox>
#include <QScreen>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>

namespace kx::workshop::test {
namespace {

using Adjustment = TFrmGlowbench_Main::Adjustment;

// Searches every descendant slider box by object name and returns the first match, or nullptr,
// which the caller turns into a failed assertion.
TGlowbench_SliderBox* sliderNamed(QWidget& dialog, const QString& name)
{
    for (auto* box : dialog.findChildren<TGlowbench_SliderBox*>())
        if (box->objectName() == name)
            return box;
    return nullptr;
}

// One stored slider: the adjustment that opens its dialog, the registry section and key, and the
// default, minimum and maximum the slider must show.
struct RangeCase {
    Adjustment adjustment;
    const char* section;
    const char* name;
    int def, min, max;
};

// Each name serves as both the slider's object name and its registry key, so it must match the
// dialog character for character.
const RangeCase kRanges[] = {
    {Adjustment::AddSomeLight, "Glowbench\\ADDSL", "Threshold", 100, 0, 255},
    {Adjustment::AddSomeLight, "Glowbench\\ADDSL", "Feather", 5, 0, 100},
    {Adjustment::AddSomeLight, "Glowbench\\ADDSL", "Trans", 60, 1, 400},
    {Adjustment::Brightness, "Glowbench\\Bright", "Bright", 0, -100, 100},
    {Adjustment::Brightness, "Glowbench\\Bright", "Cont", 0, -100, 100},
    {Adjustment::SkinTone, "Glowbench\\RXFS", "RedG", 4, 0, 100},
    {Adjustment::SkinTone, "Glowbench\\RXFS", "Amount", 3, 1, 50},
    {Adjustment::ColorCast, "Glowbench\\PSTZ", "Amout", 20, 0, 100},
    {Adjustment::CameraCorrection, "Glowbench\\N5700", "Amout", 10, 0, 100},
    {Adjustment::WhiteBalanceByPoint, "Glowbench\\WBP", "Red", 255, 0, 255},
    {Adjustment::WhiteBalanceByPoint, "Glowbench\\WBP", "Blue", 255, 0, 255},
    {Adjustment::Sharpen, "Glowbench\\USMS", "Amount2", 100, 1, 500},
    {Adjustment::Sharpen, "Glowbench\\USMS", "Radius2", 20, 1, 40},
    {Adjustment::Sharpen, "Glowbench\\USMS", "Threshold", 2, 0, 255},
};

class DialogRangeTest : public WorkshopUiTest, public ::testing::WithParamInterface<RangeCase> {};

// min + 1 differs from the default in every row, so reading it back proves a write took place.
// -999 lies outside every range, so a missing key cannot pass.
TEST_P(DialogRangeTest, StoredValueHasItsDefaultRangeAndIsWrittenAtOnce)
{
    const RangeCase c = GetParam();
    const QString name = QString::fromLatin1(c.name);
    const QString section = QString::fromLatin1(c.section);
    const QImage before = workshop->Picture();
    runDialog(c.adjustment, [&](TFrmGlowbench_OptionsBase& d) {
        EXPECT_EQ(d.Section(), section);
        TGlowbench_SliderBox* box = sliderNamed(d, name);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->value(), c.def);
        EXPECT_EQ(box->minimum(), c.min);
        EXPECT_EQ(box->maximum(), c.max);
        // Auto preview is turned off so the slider change does not queue a preview while the
        // dialog is still open.
        d.SetAutoPreview(false);
        box->slider()->setValue(c.min + 1);
        EXPECT_EQ(registry.ReadInteger(section, name, -999), c.min + 1) << "written at the change, before OK";
        d.Button_Cancel->click();
    });
    // Cancel must leave the picture and counter as before, even though the new value is already in
    // the registry.
    EXPECT_TRUE(samePixels(workshop->Picture(), before));
    EXPECT_EQ(workshop->ModificationCounter(), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, DialogRangeTest, ::testing::ValuesIn(kRanges));

// OK runs the adjustment once on the full picture, exactly as the engine does it.
struct OkCase {
    const char* what;
    Adjustment adjustment;
    std::function<void(TFrmGlowbench_OptionsBase&)> set;
    std::function<void(QImage&)> engine;
};

// The fill light and sharpening cases change nothing in the dialog, so their engine calls spell
// out numbers equal to the kRanges defaults: Threshold 100, Trans 60 and Feather 5, then Threshold
// 2 and Amount 100.
std::vector<OkCase> okCases()
{
    return {
        {"levels", Adjustment::Levels,
         [](TFrmGlowbench_OptionsBase& d) {
             // Both input thumbs move while the dialog is on record 0, then the output thumb moves
             // on Blue, which the engine records as channel 3. The middle thumb at 100 between 30
             // and 255 becomes a gamma through PositionToGamma.
             auto& l = static_cast<TFrmGlowbench_Levels_Options&>(d);
             l.Slider_Input->dragTo(0, 30);
             l.Slider_Input->dragTo(1, 100);
             l.ComboBox_Channel->setCurrentIndex(TFrmGlowbench_Levels_Options::Blue);
             l.Slider_Output->dragTo(1, 200);
         },
         [](QImage& p) {
             TGlowbench_LevelsClass levels;
             levels.SetLowInput(0, 30);
             levels.SetGamma(0, TGlowbench_LevelsClass::PositionToGamma(30, 100, 255));
             levels.SetHighOutput(3, 200);
             levels.Apply(p);
         }},
        {"brightness of red", Adjustment::Brightness,
         [](TFrmGlowbench_OptionsBase& d) {
             auto& b = static_cast<TFrmGlowbench_Brightness_Options&>(d);
             // Combo entry 1 goes with engine channel 0 in this case.
             b.ComboBox_Channel->setCurrentIndex(1);
             b.TrackBar_Bright->slider()->setValue(25);
             b.TrackBar_Cont->slider()->setValue(-30);
         },
         [](QImage& p) { TGlowbench_ProcModule().BrightnessContrastChannel(p, 0, -30, 25); }},
        {"colour balance", Adjustment::ColorBalance,
         [](TFrmGlowbench_OptionsBase& d) {
             auto& c = static_cast<TFrmGlowbench_ColorBalance_Options&>(d);
             c.TrackBar_CR->slider()->setValue(40);
             // Cyan-red 40 is stored for range 1 and yellow-blue -35 for range 0, so each slider
             // writes to whichever range is checked at that moment.
             c.RadioButton_Range[0]->setChecked(true);
             c.TrackBar_YB->slider()->setValue(-35);
         },
         [](QImage& p) {
             TGlowbench_ColorBalanceClass c;
             c.SetCyanRed(1, 40);
             c.SetYellowBlue(0, -35);
             c.Apply(p);
         }},
        {"hue/saturation", Adjustment::HueSaturation,
         [](TFrmGlowbench_OptionsBase& d) {
             auto& h = static_cast<TFrmGlowbench_HueSaturation_Options&>(d);
             h.TrackBar_Sat->slider()->setValue(50);
             // Saturation is set while edit 0 is selected and hue after switching to edit 3,
             // matching saturation[0] and hue[3].
             h.ComboBox_Edit->setCurrentIndex(3);
             h.TrackBar_Hue->slider()->setValue(-60);
         },
         [](QImage& p) {
             TGlowbench_HueSaturationClass h;
             h.saturation[0] = 50;
             h.hue[3] = -60;
             h.Apply(p);
         }},
        {"channel mixer", Adjustment::ChannelMixer,
         [](TFrmGlowbench_OptionsBase& d) {
             auto& m = static_cast<TFrmGlowbench_ChannelMixer_Options&>(d);
             // Output 2 selected with input 0 at -50 lands in weight[2][0].
             m.ComboBox_Output->setCurrentIndex(2);
             m.TrackBar_Input[0]->slider()->setValue(-50);
         },
         [](QImage& p) {
             TGlowbench_ChannelMixerClass m;
             m.weight[2][0] = -50;
             m.Apply(p);
         }},
        {"fill light at full size", Adjustment::AddSomeLight, [](TFrmGlowbench_OptionsBase&) {},
         [](QImage& p) {
             // FillLightFromDialog turns Trans 60 and Feather 5 into passes, opacity and feather,
             // which AddSomeLight uses with threshold 100.
             const auto a = TGlowbench_ProcModule::FillLightFromDialog(60, 5, false, 1.0);
             TGlowbench_ProcModule().AddSomeLight(p, 100, a.passes, a.opacity, a.feather);
         }},
        {"colour cast", Adjustment::ColorCast,
         [](TFrmGlowbench_OptionsBase& d) { static_cast<TFrmGlowbench_PSTZ_Options&>(d).ComboBox_Type->setCurrentIndex(2); },
         [](QImage& p) {
             TGlowbench_ProcModule m;
             // Type 2 comes from the combo; 20 is the default amount in kRanges.
             ApplyColorCast(m, p, ColorCastSettings{2, 20});
         }},
        {"black and white photo", Adjustment::SpecialEffects,
         [](TFrmGlowbench_OptionsBase& d) { static_cast<TFrmGlowbench_SMTX_Options&>(d).SelectCode(63); },
         [](QImage& p) {
             TGlowbench_ProcModule m;
             ApplySpecialEffect(m, p, 63, EffectSettings{});
         }},
        {"sharpening", Adjustment::Sharpen, [](TFrmGlowbench_OptionsBase&) {},
         [](QImage& p) {
             TGlowbench_ProcModule m;
             TGlowbench_LabPlanes planes;
             // A failed ASSERT returns only from this lambda and leaves expected unprocessed, so
             // the comparison below then fails.
             ASSERT_TRUE(planes.Allocate(p.width(), p.height()));
             m.RgbToLab(p, planes);
             // Same sequence as the lab round trip: L is copied into Blurred, blurred in place at
             // sigma 2.0, then sharpened with threshold 2 and amount 100.
             std::copy(planes.L(), planes.L() + size_t(p.width()) * p.height(), planes.Blurred());
             m.BlurPlane(planes.Blurred(), p.width(), 2.0, p.height());
             m.UnsharpLab(p, planes, 2, 100, planes.Blurred());
         }},
    };
}

class DialogOkTest : public WorkshopUiTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(DialogOkTest, OkChangesTheFullPictureAsTheEngineDoes)
{
    const OkCase c = okCases()[GetParam()];
    SCOPED_TRACE(c.what);
    const QImage original = workshop->Picture();
    const bool ok = runDialog(c.adjustment, [&](TFrmGlowbench_OptionsBase& d) {
        d.SetAutoPreview(false);
        c.set(d);
        // If the preview result were kept, OK would apply the adjustment on top of it and the
        // comparison would fail.
        d.Preview();   // a preview on the reduced copy must not leak into the result
        d.Button_OK->click();
    });
    ASSERT_TRUE(ok);
    QImage expected = original.copy();
    c.engine(expected);
    ASSERT_EQ(workshop->Picture().size(), original.size());
    EXPECT_TRUE(samePixels(workshop->Picture(), expected));
    EXPECT_FALSE(samePixels(workshop->Picture(), original)) << "the case must change something";
    EXPECT_EQ(workshop->ModificationCounter(), 1);
    workshop->Undo();
    EXPECT_TRUE(samePixels(workshop->Picture(), original));
}

// The range covers the nine entries okCases returns; adding a case means raising the upper bound.
INSTANTIATE_TEST_SUITE_P(Table, DialogOkTest, ::testing::Range<size_t>(0, 9));

// The working bitmap fits inside the viewport and fills it in at least one dimension. The
// reduction factor is full height over working height within 0.01. Its content must be the whole
// picture scaled to that size, within a mean absolute difference of 2.
TEST_F(WorkshopUiTest, ReducedDialogsPreviewOnACopyTheSizeOfTheView)
{
    const QSize full = workshop->Picture().size();
    const QImage original = workshop->Picture();
    runDialog(Adjustment::Brightness, [&](TFrmGlowbench_OptionsBase& d) {
        const QSize view = workshop->View().viewport()->size();
        const QSize working = workshop->WorkingBitmap().size();
        EXPECT_TRUE(working.width() == view.width() || working.height() == view.height());
        EXPECT_LE(working.width(), view.width());
        EXPECT_LE(working.height(), view.height());
        EXPECT_NEAR(workshop->ReductionFactor(), double(full.height()) / working.height(), 0.01);
        const QImage whole = original.scaled(working, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                 .convertToFormat(QImage::Format_BGR888);
        EXPECT_LT(kx::imaging::test::meanAbsDiff(workshop->WorkingBitmap(), whole), 2.0) << "the whole picture, reduced";
        d.Button_Cancel->click();
    });
}

// Hovering outside the picture shows zeros in the swatch. A pick stores the green channel in the
// registry at once and shows a preview. OK must then apply WhiteBalanceByPoint with the picked
// red, green and blue to the original exactly once.
TEST_F(WorkshopUiTest, WhiteBalancePickTakesThePixelStoresItAndOkAppliesIt)
{
    const QImage original = workshop->Picture();
    const QPoint at(400, 300);
    const QColor picked = original.pixelColor(at);
    const bool ok = runDialog(Adjustment::WhiteBalanceByPoint, [&](TFrmGlowbench_OptionsBase& d) {
        auto& wb = static_cast<TFrmGlowbench_WBByPoint_Options&>(d);
        wb.HoverAt(QPoint(-3, 5));
        EXPECT_EQ(wb.SwatchText(), QStringLiteral("(  0,  0,  0)"));
        wb.PickAt(at);
        EXPECT_TRUE(wb.PreviewShown());
        EXPECT_EQ(registry.ReadInteger(QStringLiteral("Glowbench\\WBP"), QStringLiteral("Green"), -1), picked.green());
        wb.Button_OK->click();
    });
    ASSERT_TRUE(ok);
    QImage expected = original.copy();
    TGlowbench_ProcModule().WhiteBalanceByPoint(expected, picked.red(), picked.green(), picked.blue());
    EXPECT_TRUE(samePixels(workshop->Picture(), expected)) << "applied once, not on top of the preview";
}

// First opening: Restore with nothing stored gives cyan-red 0 and KLut checked, and Cancel must
// store no non-zero CRSet1. Second: OK with 70 and KLut cleared stores both. Third: Restore brings
// both back and shows a preview; ResetToDefaults returns to 0 and removes the preview.
TEST_F(WorkshopUiTest, ColourBalanceValuesAreStoredOnlyOnOkAndRecalledByRestore)
{
    const QString section = QStringLiteral("Glowbench\\CoBal");
    runDialog(Adjustment::ColorBalance, [&](TFrmGlowbench_OptionsBase& d) {
        auto& c = static_cast<TFrmGlowbench_ColorBalance_Options&>(d);
        c.RestoreSetting();   // nothing stored yet
        EXPECT_EQ(c.TrackBar_CR->value(), 0);
        EXPECT_TRUE(c.CheckBox_KLut->isChecked());
        c.TrackBar_CR->slider()->setValue(70);
        c.Button_Cancel->click();
    });
    // The section may exist through other keys, so only a non-zero CRSet1 counts as stored.
    EXPECT_FALSE(registry.SectionExists(section) && registry.ReadInteger(section, QStringLiteral("CRSet1"), 0) != 0);
    runDialog(Adjustment::ColorBalance, [&](TFrmGlowbench_OptionsBase& d) {
        auto& c = static_cast<TFrmGlowbench_ColorBalance_Options&>(d);
        EXPECT_EQ(c.TrackBar_CR->value(), 0) << "opens neutral";
        c.TrackBar_CR->slider()->setValue(70);
        c.CheckBox_KLut->click();
        c.Button_OK->click();
    });
    EXPECT_EQ(registry.ReadInteger(section, QStringLiteral("CRSet1"), 0), 70);
    EXPECT_FALSE(registry.ReadBool(section, QStringLiteral("KLut"), true));
    runDialog(Adjustment::ColorBalance, [&](TFrmGlowbench_OptionsBase& d) {
        auto& c = static_cast<TFrmGlowbench_ColorBalance_Options&>(d);
        c.RestoreSetting();
        EXPECT_EQ(c.TrackBar_CR->value(), 70);
        EXPECT_FALSE(c.CheckBox_KLut->isChecked());
        EXPECT_TRUE(c.PreviewShown());
        c.ResetToDefaults();
        EXPECT_EQ(c.TrackBar_CR->value(), 0);
        EXPECT_FALSE(c.PreviewShown()) << "neutral defaults take the preview back";
        c.Button_Cancel->click();
    });
}

// Four quick changes must emit no previewed signal at once and exactly one within three seconds.
// expected is read while the preview shows. RestorePreview gives back the unadjusted working
// bitmap, and brightness 40 applied to it must reproduce expected, so only the last change is
// previewed.
TEST_F(WorkshopUiTest, RapidChangesPreviewOnceAfterTheLastOne)
{
    runDialog(Adjustment::Brightness, [&](TFrmGlowbench_OptionsBase& d) {
        auto& b = static_cast<TFrmGlowbench_Brightness_Options&>(d);
        ASSERT_TRUE(b.AutoPreview());
        QSignalSpy spy(&b, &TFrmGlowbench_OptionsBase::previewed);
        for (int v : {10, 20, 30, 40})
            b.TrackBar_Bright->slider()->setValue(v);
        EXPECT_EQ(spy.count(), 0) << "nothing before the delay";
        ASSERT_TRUE(spy.wait(3000));
        EXPECT_EQ(spy.count(), 1);
        QImage expected = workshop->Picture();   // compare against the undo step's copy
        b.RestorePreview();
        QImage base = workshop->WorkingBitmap().copy();
        TGlowbench_ProcModule().BrightnessContrastAll(base, 40, 0);
        EXPECT_TRUE(samePixels(expected, base));
        b.Button_Cancel->click();
    });
}

// With the input thumbs at 0 and 100, a typed gamma of 9.5 lies outside the reachable interval and
// changes neither thumb nor record, while 1.5 is taken and moves the middle thumb. A low input of
// 98 is refused. On Green the separator turns green and the high input shows 255 from that
// channel's own record.
TEST_F(WorkshopUiTest, LevelsIgnoresATypedGammaOutsideItsInterval)
{
    runDialog(Adjustment::Levels, [&](TFrmGlowbench_OptionsBase& d) {
        auto& l = static_cast<TFrmGlowbench_Levels_Options&>(d);
        EXPECT_EQ(l.Slider_Input->value(1), 128);
        l.SpinEdit_HighInput->setValue(100);
        const int thumb = l.Slider_Input->value(1);
        const float before = l.Levels().record(0).gamma;
        l.Edit_Gamma->setValue(9.5);   // beyond PositionToGamma(0, 2, 100)
        EXPECT_EQ(l.Slider_Input->value(1), thumb);
        EXPECT_EQ(l.Levels().record(0).gamma, before);
        l.Edit_Gamma->setValue(1.5);
        EXPECT_FLOAT_EQ(l.Levels().record(0).gamma, 1.5f);
        EXPECT_EQ(l.Slider_Input->value(1), TGlowbench_LevelsClass::GammaToPosition(0, 100, 1.5f));
        l.SpinEdit_LowInput->setValue(98);   // would leave less than 4 between the input thumbs
        EXPECT_EQ(l.Levels().record(0).lowInput, 0);
        l.ComboBox_Channel->setCurrentIndex(TFrmGlowbench_Levels_Options::Green);
        EXPECT_EQ(l.SeparatorColor(), QColor(0, 128, 0));
        EXPECT_EQ(l.SpinEdit_HighInput->value(), 255) << "each channel has its own record";
        d.Button_Cancel->click();
    });
}

// A stored left of 50000 and top of -40 must be pulled back so the dialog lies within the screen's
// left, right and top edges.
TEST_F(WorkshopUiTest, ADialogStoredOffScreenOpensInsideTheScreen)
{
    registry.WriteInteger(QStringLiteral("Glowbench\\Bright"), QStringLiteral("WinLeft"), 50000);
    registry.WriteInteger(QStringLiteral("Glowbench\\Bright"), QStringLiteral("WinTop"), -40);
    runDialog(Adjustment::Brightness, [&](TFrmGlowbench_OptionsBase& d) {
        const QRect screen = d.screen()->geometry();
        EXPECT_GE(d.y(), 0);
        EXPECT_LE(d.x() + d.width(), screen.right() + 1);
        EXPECT_GE(d.x(), 0);
        d.Button_Cancel->click();
    });
}

// The panel opens on code 1. RGain for code 61 starts at 105 and is written at once to its own
// section. Code 60 keeps its 105, and Settings reports sunsetStrong.redGain as 150.
TEST_F(WorkshopUiTest, SpecialEffectPanelsKeepTheirValuesInTheirOwnSections)
{
    runDialog(Adjustment::SpecialEffects, [&](TFrmGlowbench_OptionsBase& d) {
        auto& s = static_cast<TFrmGlowbench_SMTX_Options&>(d);
        EXPECT_EQ(s.SelectedCode(), 1);
        s.SetAutoPreview(false);
        auto* gain = s.Slider(61, QStringLiteral("RGain"));
        ASSERT_NE(gain, nullptr);
        EXPECT_EQ(gain->value(), 105);
        gain->slider()->setValue(150);
        EXPECT_EQ(registry.ReadInteger(QStringLiteral("Glowbench\\SMTX\\TS_WXXR_KZ"), QStringLiteral("RGain"), 0), 150);
        EXPECT_EQ(s.Slider(60, QStringLiteral("RGain"))->value(), 105) << "the soft sunset keeps its own";
        EXPECT_EQ(s.Settings().sunsetStrong.redGain, 150);
        d.Button_Cancel->click();
    });
}

// The responder handles only the pre-message dialog: it ticks the no-more box and presses OK. The
// first ShowIfWanted shows it once and stores PreMess false; the second then shows nothing, so
// shown stays 1.
TEST_F(WorkshopUiTest, PreMessageCanBeSwitchedOff)
{
    int shown = 0;
    kx::test::ModalResponder modal;
    modal.onDialog = [&](QDialog* d, int) {
        auto* m = qobject_cast<TFrmGlowbench_PreMessages*>(d);
        if (!m)
            return false;
        ++shown;
        m->CheckBox_NoMore->setChecked(true);
        m->Button_OK->click();
        return true;
    };
    TFrmGlowbench_PreMessages::ShowIfWanted(nullptr, registry);
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(registry.ReadBool(QStringLiteral("Glowbench"), QStringLiteral("PreMess"), true));
    TFrmGlowbench_PreMessages::ShowIfWanted(nullptr, registry);
    EXPECT_EQ(shown, 1);
}

} // namespace
} // namespace kx::workshop::test
