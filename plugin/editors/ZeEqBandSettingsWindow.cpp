// ZeEqBandSettingsWindow: building the band window and writing its edits into the band.
#include "plugin/editors/ZeEqBandSettingsWindow.h"

#include "controls/ZeButton.h"
#include "controls/ZeCheckGrid.h"
#include "controls/panels/ZePanel.h"
#include "controls/values/ZeKnob.h"
#include "controls/values/ZeValueButton.h"
#include "core/text/ZeFormatter.h"
#include "dialogs/ZeDialogs_Internal.h"
#include "drawing/ZeStandardIconNames.h"
#include "gui/ZeCaptionButton.h"
#include "gui/bindings/ZeValueBindingSpecial.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"
#include "plugin/editors/ZeEqualizerEditor.h"
#include "plugin/parameters/ZeEqualizer.h"

#include <algorithm>
#include <cmath>

namespace
{
// The slope index 0..9 shown as the number of filter stages, "1" to "10".
class SlopeBinding final : public ZeValueBindingInt
{
public:
    explicit SlopeBinding(int32_t* target)
        : ZeValueBindingInt(ZeValueRef<int32_t>(target), 0, 9, 0)
    {
    }
    ZeString FormatValue(int32_t value) override { return ZeString::FromInteger(value + 1); }
};

ZeValueButton* AddValue(ZeControl* panel, ZeLayout* grid, const char* id, const char* caption, ZeValueBinding* binding,
                        const char* help)
{
    auto* button = new ZeValueButton(panel, ZeString::FromUTF8(id), binding, true);
    button->SetHelp(ZeString::FromUTF8(help));
    if (ZeLabel* label = ZeControl::AddWithLabel(panel, ZeContentPtr(ZeString::FromUTF8(caption), 0), button))
        grid->AddControl(label);
    grid->AddControl(button);
    return button;
}
} // namespace

ZeEqBandSettingsWindow::ZeEqBandSettingsWindow(ZeControl* parent, ZeEqualizerBand* bandObject,
                                               ZeEqualizer* equalizerObject, int32_t index)
    : ZeControl(ze::detail::DialogRootFor(parent), ZeString("EqBandSettings"))
    , band(bandObject)
    , equalizer(equalizerObject)
    , bandIndex(index)
{
    if (parent != nullptr)
        module = parent->module;
    controlType = 2;
    InitializeAsWindow(parent, ZeFormatter(ZeString("Band {0} settings")).AddInteger(index + 1).GetText());
    SetHelp(ZeString("<name>Band settings window</name> contains settings for the particular band and can be "
                     "displayed by right-clicking on a band or from a band list (if provided). On the left side you "
                     "can see list of available filters, click on one to select it. On the right side, additional "
                     "options and features are available."));

    for (int32_t i = 0; i < equalizer->GetBandCount(); ++i)
    {
        const ZeString text = ZeFormatter(ZeString(" {0} ")).AddInteger(i + 1).GetText();
        auto* number = new ZeCaptionButton(ZeString::FromInteger(i), ZeContentPtr(text, 24), false,
                                           ZeBoolBinding::Value(i == index));
        number->SetHelp(ZeString("<name>Number</name> button lets you switch to settings of another band."));
        AddCaptionButton(number);
        number->ChangeEvent.AddHandler(this,
                                       [this, i](ZeControlEventArgs&)
                                       {
                                           ZeControlEventArgs args;
                                           args.code = i;
                                           args.control = this;
                                           SwitchBandEvent.ExecuteImmediately(args);
                                       });
    }
    soloButton = new ZeCaptionButton(ZeString("Solo"), ZeContentPtr(ZeString("Solo"), 0), false,
                                     ZeBoolBinding::Outside(&soloState));
    AddCaptionButton(soloButton);
    soloButton->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnSolo(); });
    muteButton = new ZeCaptionButton(ZeString("Mute"), ZeContentPtr(ZeString("Mute"), 0), false,
                                     ZeBoolBinding::Outside(&band->muted));
    AddCaptionButton(muteButton);
    muteButton->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnMute(); });
    ZeContentPtr enableContent(ZeString("Enable"), 1);
    enableContent.Edit().SetIcon(kZeIconEnable);
    enableButton =
        new ZeCaptionButton(ZeString("Enable"), enableContent, false, ZeBoolBinding::Outside(&band->enabled));
    AddCaptionButton(enableButton);
    enableButton->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnEnable(); });

    // The filter types in five columns of two.
    auto* types = new ZePanel(this, ZeString("bandtype"), false);
    (new ZeSideLayout(this, 0))->AddControl(types);
    auto* columns = new ZeSideLayout(types, 0);
    ZeSideLayout* column = nullptr;
    ZePanel* columnPanel = nullptr;
    for (int32_t t = 0; t < ZeEqualizer::kBandTypeCount; ++t)
    {
        if (t % 2 == 0)
        {
            columnPanel = new ZePanel(types, ZeString::FromInteger(t), false);
            columns->AddControl(columnPanel);
            column = new ZeSideLayout(columnPanel, 2);
        }
        auto* button = new ZeButton(columnPanel, ZeString(),
                                    ZeContentPtr(ZeString::FromLatin1(ZeEqualizer::kBandTypeNames[t]), 24));
        button->switchable = true;
        button->clickEvent.AddHandler(this, [this, t](ZeControlEventArgs&) { OnType(t); });
        button->DoubleClickEvent.AddHandler(this, [this](ZeControlEventArgs&) { EndModal(1); });
        column->AddControl(button);
        typeButtons[t] = button;
    }

    auto* general = new ZePanel(this, ZeString("settings"), true);
    general->SetCaption(ZeString("General"), 2);
    general->SetHelp(ZeString("<name>General panel</name> contains standard filter settings such as frequency or Q. "
                              "Most of these values are available directly from the band graph, but it may be "
                              "necessary to use these controls for more accurate or textual access."));
    auto* right = new ZeSideLayout(this, 2);
    right->AddControl(general);
    auto* invert = new ZeButton(general, ZeString("Invert gain"), ZeContentPtr(ZeString("Invert gain"), 0));
    invert->SetHelp(ZeString("<name>Invert gain</name> inverts the gain of the band, e.g. makes -6dB from +6dB."));
    invert->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnInvertGain(); });
    (new ZeSideLayout(general, 3))->AddControl(invert);
    auto* grid = new ZeLayoutGrid(general, 6);
    const auto changed = [this](ZeControl* control)
    { control->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { BandChanged(); }); };
    changed(
        AddValue(general, grid, "Frequency", "Frequency",
                 new ZeValueBindingLog10Frequency(ZeValueRef<double>(&band->frequency), ZeEqualizer::kLowestFrequency,
                                                  ZeEqualizer::kHighestFrequency, 3.0),
                 "<name>Frequency</name> defines the band's central frequency, which has different meaning "
                 "depending of filter type."));
    changed(AddValue(general, grid, "Q", "Q", new ZeValueBinding_BandWidth(ZeValueRef<double>(&band->q)),
                     "<name>Q</name> defines bandwidth. Please note that Q is an engineering term and the higher it "
                     "is, the lower the bandwidth. Our implementation is trying to be more user-friendly, and by "
                     "increasing the value (thus to the right), the bandwidth is increased as well. The editor still "
                     "displays the Q value correctly."));
    changed(AddValue(general, grid, "Gain", "Gain",
                     new ZeValueBindingDouble(ZeValueRef<double>(&band->gain), -24, 24, 0),
                     "<name>Gain</name> defines how the particular frequencies are amplified or attenuated. This "
                     "parameter is used only by peak and shelf filters."));
    auto* second = new ZeLayoutGrid(general, 2);
    auto* slope = new ZeValueButton(general, ZeString("Slope"), new SlopeBinding(&band->slope), true);
    slope->SetHelp(ZeString(
        "<name>Slope</name> can potentially duplicate some of the filters creating steeper ones. By default, the slope "
        "is 1 and this usually means 2-pole 12 dB/octave filters. By specifying 2 you can make the plugin uses 4-pole "
        "24 dB/octave filters instead etc. To see the actual slope of each filter look into the filter type list on "
        "the left."));
    changed(slope);
    if (ZeLabel* label = ZeControl::AddWithLabel(general, ZeContentPtr(ZeString("Slope"), 0), slope))
        second->AddControl(label);
    second->AddControl(slope);

    auto* harmonics = new ZePanel(this, ZeString("Harmonics"), true);
    harmonics->SetCaption(ZeString("Harmonics"), 2);
    harmonics->minimalClientSize.width = 450;
    harmonics->SetHelp(ZeString(
        "<name>Harmonics panel</name> contains parameters of the harmonics - clones of the main band created at higher "
        "frequencies derived from the frequency of the main band. This is often useful for removing natural noises, "
        "which usually bring some harmonics with them etc."));
    right->AddControl(harmonics);
    auto* hgrid = new ZeLayoutGrid(harmonics, 6);
    changed(AddValue(harmonics, hgrid, "HarmonicsDepth", "Harmonics",
                     new ZeValueBindingPercent(ZeValueRef<double>(&band->harmonics.depth), -1, 1, 0),
                     "<name>Harmonics</name> defines the gain of the created harmonics. With maximum value (+/- "
                     "100%), all harmonics will have the same gain as the main band. A lower value makes the higher "
                     "harmonics have lower gain. A negative depth will make alternate harmonics have positive and "
                     "negative gains and is particularly useful for creative effects."));
    changed(AddValue(harmonics, hgrid, "Semitones", "Semitones",
                     new ZeValueBindingDouble(ZeValueRef<double>(&band->harmonics.interval), 1, 48, 12),
                     "<name>Semitones</name> defines the frequency interval of the harmonics."));
    ZeKnob* maxCount = harmonics->AddKnobToGrid(
        ZeContentPtr(ZeString("Maximal count"), 0), ZeString("maxcount"),
        new ZeValueBindingInt(ZeValueRef<int32_t>(&band->harmonics.maxCount), 1, 16, 16), true);
    maxCount->SetHelp(ZeString("<name>Maximal count</name> defines the maximum number of harmonics that could be "
                               "created. The harmonics that are created depends on them being activated in the "
                               "<reference>Harmonics grid</reference>."));
    changed(maxCount);
    for (int32_t i = 0; i < 16; ++i)
        harmonicMask |= band->harmonics.enabled[i] != 0 ? 1u << i : 0u;
    ZeCheckGrid* cells = ZeCheckGrid::ZeCheckGrid_Mask(harmonics, ZeString("Harmonics"), &harmonicMask, 16, false);
    cells->SetHelp(ZeString("<name>Harmonics grid</name> is useful to turn on/off particular harmonics manually. Click "
                            "any one to enable / disable it."));
    cells->ChangeEvent.AddHandler(this,
                                  [this](ZeControlEventArgs&)
                                  {
                                      for (int32_t i = 0; i < 16; ++i)
                                          band->harmonics.enabled[i] = (harmonicMask >> i) & 1u;
                                      BandChanged();
                                  });
    (new ZeLayoutGrid(harmonics, 2))->AddControl(cells);
    auto* linear =
        new ZeCaptionButton(ZeString("Linear"), ZeContentPtr(ZeString("Linear"), 0), false, ZeBoolBinding::Own());
    linear->SetHelp(ZeString("<name>Linear</name> button enables the linear harmonics spacing."));
    harmonics->AddCaptionButton(linear);
    linear->ChangeEvent.AddHandler(this,
                                   [this](ZeControlEventArgs&)
                                   {
                                       band->harmonics.linear = band->harmonics.linear != 0 ? 0 : 1;
                                       BandChanged();
                                   });

    AddCloseButton(ZeContentPtr());
    UpdateTypeButtons();
    soloState = IsSoloed();
}

ZeEqBandSettingsWindow::~ZeEqBandSettingsWindow() = default;

bool ZeEqBandSettingsWindow::IsSoloed() const
{
    if (!band->enabled || band->muted)
        return false;
    int32_t others = 0;
    for (int32_t i = 0; i < equalizer->GetBandCount(); ++i)
    {
        const ZeEqualizerBand& other = equalizer->GetBand(i);
        if (i == bandIndex || !other.enabled)
            continue;
        if (!other.muted)
            return false;
        ++others;
    }
    return others > 0;
}

void ZeEqBandSettingsWindow::BandChanged()
{
    equalizer->UpdateFilters(false);
    for (int32_t i = 0; i < equalizer->GetBandCount(); ++i)
        equalizer->WriteBandParameters(i);
    if (ZeEqualizerEditor* editor = equalizer->GetEditor())
        editor->Invalidate();
    soloState = IsSoloed();
    UpdateTypeButtons();
    Invalidate();
    FireChangeEvent();
}

void ZeEqBandSettingsWindow::OnSolo()
{
    const bool soloed = IsSoloed();
    for (int32_t i = 0; i < equalizer->GetBandCount(); ++i)
    {
        ZeEqualizerBand& other = equalizer->GetBand(i);
        other.muted = !soloed && other.enabled && i != bandIndex;
    }
    BandChanged();
}

void ZeEqBandSettingsWindow::OnMute()
{
    BandChanged();
}

void ZeEqBandSettingsWindow::OnEnable()
{
    BandChanged();
}

void ZeEqBandSettingsWindow::OnInvertGain()
{
    band->gain = std::fabs(band->gain) < 1e-10 ? 0.0 : -band->gain;
    if (std::fabs(band->gain) < 1e-10)
        band->gain = 0.0;
    BandChanged();
}

void ZeEqBandSettingsWindow::OnType(int32_t type)
{
    band->type = std::clamp(type, 0, ZeEqualizer::kBandTypeCount - 1);
    BandChanged();
}

void ZeEqBandSettingsWindow::UpdateTypeButtons()
{
    for (int32_t t = 0; t < ZeEqualizer::kBandTypeCount; ++t)
        if (typeButtons[t] != nullptr)
            typeButtons[t]->SetSwitched(band->type == t);
}
