// ZeEqBandSettingsWindow: building the band window and writing its edits into the band.
#include "plugin/editors/ZeEqBandSettingsWindow.h"

#include "controls/ZeButton.h"
#include "controls/ZeCheckGrid.h"
#include "controls/panels/ZePanel.h"
#include "controls/values/ZeKnob.h"
#include "controls/values/ZeSelector.h"
#include "controls/values/ZeValueButton.h"
#include "core/text/ZeFormatter.h"
#include "dialogs/ZeDialogs_Internal.h"
#include "drawing/ZeStandardIconNames.h"
#include "gui/ZeCaptionButton.h"
#include "gui/bindings/ZeValueBindingEnum.h"
#include "gui/bindings/ZeValueBindingSpecial.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"
#include "plugin/editors/ZeEqualizerEditor.h"
#include "plugin/parameters/ZeEditorBindings.h"
#include "plugin/parameters/ZeEqualizer.h"

#include <algorithm>
#include <cmath>

namespace
{
// The slope index 0..9 shown as the number of filter stages.
const char* const kSlopeNames[10] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
// The order is fixed by channelSelection: 0 is the first channel, 1 both, 2 the second. OnChannels
// decodes the same numbers, so the names cannot be reordered alone.
const char* const kStereoChannels[3] = {"Left", "Left + Right", "Right"};
// Used in place of the left/right names when the equalizer's midSideChannels is set; the indices
// mean the same channels of the pair.
const char* const kMidSideChannels[3] = {"Mid", "Mid + Side", "Side"};

constexpr const char* kFrequencyHelp = "<name>Frequency</name> defines the band's central frequency, which has "
                                       "different meaning depending of filter type.";
constexpr const char* kQHelp =
    "<name>Q</name> defines bandwidth. Please note that Q is an engineering term and the higher it is, the lower the "
    "bandwidth. Our implementation is trying to be more user-friendly, and by increasing the value (thus to the "
    "right), the bandwidth is increased as well. The editor still displays the Q value correctly.";
constexpr const char* kGainHelp = "<name>Gain</name> defines how the particular frequencies are amplified or "
                                  "attenuated. This parameter is used only by peak and shelf filters.";
constexpr const char* kHarmonicsHelp =
    "<name>Harmonics</name> defines the gain of the created harmonics. With maximum value (+/- 100%), all harmonics "
    "will have the same gain as the main band. A lower value makes the higher harmonics have lower gain. A negative "
    "depth will make alternate harmonics have positive and negative gains and is particularly useful for creative "
    "effects.";
constexpr const char* kSemitonesHelp =
    "<name>Semitones</name> defines the frequency interval of the harmonics. For example, if the band is at 100Hz and "
    "the number of semitones is 12 (default), then the first harmonic will be at 200Hz (12 semitones higher), second "
    "at 400Hz etc., increasing by 12 semitones (1 octave) each time. Thus they are logarithmically-spaced harmonics. "
    "When linearly-spaced harmonics are enabled, this merely changes the ratio between them. In this mode, 100Hz is "
    "followed by 200Hz, 300Hz, 400Hz, 500Hz etc, that is, increasing by a multiple of 12/12 of the main frequency "
    "each time.<p>For a value of 7 (a perfect fifth), the logarithmic harmonics would be at 150Hz, 225Hz, 337.5Hz, "
    "506.25Hz etc, increasing by 7 semitones (= 50%, as 1.05946 ^ 7 = 1.498) each time and the linear harmonics "
    "would be at 158Hz, 251Hz, 397Hz, 628Hz etc, increasing by 7/12 each time.";
constexpr const char* kChannelsHelp =
    "<name>Channels</name> controls which channels the band processes. If the input is stereo (left and right "
    "channels, L+R, selected on the toolbar <reference>Channel mode</reference> button), then you can make a band "
    "process only the left, only the right, or both channels. Similarly when the plugin is set to M/S channel mode, "
    "you can choose between mid, side or both channels.<p><p>When one of more bands are set to process a single "
    "channel, then 2 EQ curves are displayed, in red for the Left or Mid and in green for the Right or Side. If these "
    "are not distinct, then we recommend using a style with a light background for these graphs. <p><p>You cannot "
    "process left with one band and side with the other, because these are working in different encoding modes. In "
    "this case you can easily use 2 instances of the plugin in series, one in L/R mode and the other in M/S.";

// Builds a captioned value button over the given binding. The label goes into the grid before the
// button so that the caption leads its value; when AddWithLabel returns no label, the button is
// added alone.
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

// Builds all controls once, for one band. Many of them are bound straight to fields of the band,
// so the band and the equalizer must outlive the window and the band must not move in memory while
// it is open. The index counts from zero.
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
    // Shown counting from one: index 0 gives "Band 1 settings".
    InitializeAsWindow(parent, ZeFormatter(ZeString("Band {0} settings")).AddInteger(index + 1).GetText());
    SetHelp(ZeString("<name>Band settings window</name> contains settings for the particular band and can be "
                     "displayed by right-clicking on a band or from a band list (if provided). On the left side you "
                     "can see list of available filters, click on one to select it. On the right side, additional "
                     "options and features are available."));

    // One caption button for each band, with the button of this window's own band switched on.
    for (int32_t i = 0; i < equalizer->GetBandCount(); ++i)
    {
        const ZeString text = ZeFormatter(ZeString(" {0} ")).AddInteger(i + 1).GetText();
        auto* number = new ZeCaptionButton(ZeString::FromInteger(i), ZeContentPtr(text, 24), false,
                                           ZeBoolBinding::Value(i == index));
        number->SetHelp(ZeString("<name>Number</name> button lets you switch to settings of another band."));
        AddCaptionButton(number);
        // The loop index is captured by value, so that each button keeps its own band number after
        // the loop has ended.
        number->ChangeEvent.AddHandler(this,
                                       [this, i](ZeControlEventArgs&)
                                       {
                                           // The code carries the band's index counting from zero,
                                           // so the button showing 3 sends 2. The window does not
                                           // rebind itself to the other band here; it only raises
                                           // the event.
                                           ZeControlEventArgs args;
                                           args.code = i;
                                           args.control = this;
                                           SwitchBandEvent.ExecuteImmediately(args);
                                       });
    }
    // Bound to the window's own soloState, because a band stores no solo flag: solo is worked out
    // from the mute and enable flags of all bands. ShowBandEdit refreshes it after each edit.
    soloButton = new ZeCaptionButton(ZeString("Solo"), ZeContentPtr(ZeString("Solo"), 0), false,
                                     ZeBoolBinding::Outside(&soloState));
    AddCaptionButton(soloButton);
    soloButton->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnSolo(); });
    // Bound to the band's flag itself, so the handler has no value to copy and only passes the
    // change on. The Enable button below works the same way.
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

    // Band presets: a preset loads into the band, which then reaches the filters and the type list.
    presets.Setup(&bandPresets, ZeString("EqBand"), this, ZeString());
    // The preset controls work on bandPresets, whose Store reads or writes this window's band. The
    // handler below then brings the loaded values into range.
    presets.CreateControls(this, 1, false);
    presets.OnPresetLoaded.AddHandler(this, [this](ZePresetEventArgs&) { OnPresetLoaded(); });

    // The filter types in five columns of two: the columns stand in one row, each holds its two
    // types one under the other.
    auto* types = new ZePanel(this, ZeString("bandtype"), false);
    (new ZeSideLayout(this, 0))->AddControl(types);
    auto* columns = new ZeSideLayout(types, 2);
    ZeSideLayout* column = nullptr;
    ZePanel* columnPanel = nullptr;
    for (int32_t t = 0; t < ZeEqualizer::kBandTypeCount; ++t)
    {
        // An even t opens a new column and the odd t after it joins it: types 0 and 1 share the
        // first, 4 and 5 the third. Since t starts at 0, the panel and layout pointers are set
        // before the first button needs them.
        if (t % 2 == 0)
        {
            columnPanel = new ZePanel(types, ZeString::FromInteger(t), false);
            columns->AddControl(columnPanel);
            column = new ZeSideLayout(columnPanel, 0);
        }
        auto* button = new ZeButton(columnPanel, ZeString(),
                                    ZeContentPtr(ZeString::FromLatin1(ZeEqualizer::kBandTypeNames[t]), 24));
        // Lets the button stay lit, which UpdateTypeButtons uses to mark the band's type.
        button->switchable = true;
        button->clickEvent.AddHandler(this, [this, t](ZeControlEventArgs&) { OnType(t); });
        // A double click on a type also closes the window, with the result 1.
        button->DoubleClickEvent.AddHandler(this, [this](ZeControlEventArgs&) { EndModal(1); });
        column->AddControl(button);
        // Kept by type number, so that UpdateTypeButtons can compare the array index with the
        // band's type.
        typeButtons[t] = button;
    }

    // Null when the equalizer has fewer parameter sets than this band's index needs: with 4 sets,
    // band index 4 has none. All value controls then work on the band directly.
    ZeEqualizerBandParameters* parameterSet =
        bandIndex < equalizer->GetParameterSetCount() ? &equalizer->GetParameterSet(bandIndex) : nullptr;
    // With the band's parameters, a value is the parameter's own control (it shows the parameter's
    // format, the gain in dB); without them a value button over the band.
    const auto addValue = [this, parameterSet](ZeControl* panel, ZeLayout* grid, const char* id,
                                               ZeDoubleParameter* parameter, double* target, const char* caption,
                                               ZeValueBinding* binding, const char* help)
    {
        // Stays null when there is no parameter or CreateLabel returns nothing; both cases lead to
        // the value button below.
        ZeControl* control = nullptr;
        if (parameterSet != nullptr && parameter != nullptr)
            control = parameter->CreateLabel(panel, grid, true, false);
        if (control != nullptr)
        {
            // The parameter's control does not use the caller's binding, so it is deleted here. In
            // the other branch the binding is handed to the value button. Callers therefore pass a
            // freshly allocated binding and do not touch it again.
            delete binding;
            control->id = ZeString::FromUTF8(id);
            // Each parameter control takes the next slot, and the handler keeps the slot number to
            // find its parameter and band field later. The constructor calls addValue five times,
            // so m_parameterValues needs room for five; a further value needs a further slot.
            const int32_t slot = m_parameterValueCount++;
            m_parameterValues[slot] = ParameterValue{parameter, target};
            control->ChangeEvent.AddHandler(
                this, [this, slot](ZeControlEventArgs&)
                { OnParameterChanged(*m_parameterValues[slot].parameter, *m_parameterValues[slot].target); });
        }
        else
        {
            control = AddValue(panel, grid, id, caption, binding, help);
            // Here the edit is already in the band and has to travel to the parameters, which
            // BandChanged does. In the branch above it travels the other way, from the parameter
            // to the band.
            control->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { BandChanged(); });
        }
        control->SetHelp(ZeString::FromUTF8(help));
        return control;
    };

    auto* general = new ZePanel(this, ZeString("settings"), true);
    general->SetCaption(ZeString("General"), 2);
    general->SetHelp(ZeString("<name>General panel</name> contains standard filter settings such as frequency or Q. "
                              "Most of these values are available directly from the band graph, but it may be "
                              "necessary to use these controls for more accurate or textual access."));
    auto* right = new ZeSideLayout(this, 2);
    right->AddControl(general);
    // Acts as a plain push button: its state is its own and is bound to nothing in the band, and
    // the work hangs on ClickEvent.
    auto* invert = new ZeCaptionButton(ZeString("Invert gain"), ZeContentPtr(ZeString("Invert gain"), 0), false,
                                       ZeBoolBinding::Own());
    invert->SetHelp(ZeString("<name>Invert gain</name> inverts the gain of the band, e.g. makes -6dB from +6dB."));
    general->AddCaptionButton(invert);
    invert->ClickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnInvertGain(); });
    auto* grid = new ZeLayoutGrid(general, 6);
    // Both roads are prepared for each value: the parameter if there is one, and a binding on the
    // band field with its own range as the fallback.
    addValue(general, grid, "Frequency", parameterSet ? &parameterSet->frequency : nullptr, &band->frequency,
             "Frequency",
             new ZeValueBindingLog10Frequency(ZeValueRef<double>(&band->frequency), ZeEqualizer::kLowestFrequency,
                                              ZeEqualizer::kHighestFrequency, 3.0),
             kFrequencyHelp);
    addValue(general, grid, "Q", parameterSet ? &parameterSet->q : nullptr, &band->q, "Q",
             new ZeValueBinding_BandWidth(ZeValueRef<double>(&band->q)), kQHelp);
    gainControl = addValue(general, grid, "Gain", parameterSet ? &parameterSet->gain : nullptr, &band->gain, "Gain",
                           new ZeValueBinding_Decibels(ZeValueRef<double>(&band->gain), -24, 24), kGainHelp);

    auto* second = new ZeLayoutGrid(general, 2);
    // The band stores the index, not the shown number: a slope of 0 shows "1" and a slope of 3
    // shows "4". The ten names match the range 0..9 that OnPresetLoaded keeps.
    slopeSelector =
        new ZeSelector(general, ZeString("Slope"),
                       new ZeValueBinding_NameList(ZeValueRef<int32_t>(&band->slope), kSlopeNames, 10), true, true);
    slopeSelector->SetHelp(ZeString(
        "<name>Slope</name> can potentially duplicate some of the filters creating steeper ones. By default, the slope "
        "is 1 and this usually means 2-pole 12 dB/octave filters. By specifying 2 you can make the plugin uses 4-pole "
        "24 dB/octave filters instead etc. To see the actual slope of each filter look into the filter type list on "
        "the left."));
    slopeSelector->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { BandChanged(); });
    if (ZeLabel* label = ZeControl::AddWithLabel(general, ZeContentPtr(ZeString("Slope"), 0), slopeSelector))
        second->AddControl(label);
    second->AddControl(slopeSelector);
    // Without channel selection the selector is not created and the band's channel flags stay as
    // they are.
    if (equalizer->offersChannelSelection)
    {
        // Folds two flags into one index: first and second set gives 1, first alone gives 0, and
        // an unset first flag gives 2. Reading it does not change the band; OnChannels writes the
        // flags back when the user selects.
        channelSelection = band->firstChannel != 0 && band->secondChannel != 0 ? 1 : band->firstChannel != 0 ? 0 : 2;
        // The selector edits channelSelection, not the band. Its names are picked here once, from
        // the channel mode at the time the window is built.
        channelsSelector = new ZeSelector(
            general, ZeString("Channels"),
            new ZeValueBinding_NameList(ZeValueRef<int32_t>(&channelSelection),
                                        equalizer->midSideChannels ? kMidSideChannels : kStereoChannels, 3),
            true, true);
        channelsSelector->SetHelp(ZeString::FromUTF8(kChannelsHelp));
        channelsSelector->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnChannels(); });
        if (ZeLabel* label = ZeControl::AddWithLabel(general, ZeContentPtr(ZeString("Channels"), 0), channelsSelector))
            second->AddControl(label);
        second->AddControl(channelsSelector);
    }

    auto* harmonics = new ZePanel(this, ZeString("Harmonics"), true);
    harmonics->SetCaption(ZeString("Harmonics"), 2);
    harmonics->minimalClientSize.width = 450;
    harmonics->SetHelp(ZeString(
        "<name>Harmonics panel</name> contains parameters of the harmonics - clones of the main band created at higher "
        "frequencies derived from the frequency of the main band. This is often useful for removing natural noises, "
        "which usually bring some harmonics with them etc."));
    right->AddControl(harmonics);
    auto* hgrid = new ZeLayoutGrid(harmonics, 6);
    addValue(harmonics, hgrid, "HarmonicsDepth", parameterSet ? &parameterSet->harmonics : nullptr,
             &band->harmonics.depth, "Harmonics",
             new ZeValueBindingPercent(ZeValueRef<double>(&band->harmonics.depth), -1, 1, 0), kHarmonicsHelp);
    addValue(harmonics, hgrid, "Semitones", parameterSet ? &parameterSet->harmonicsSemitones : nullptr,
             &band->harmonics.interval, "Semitones",
             new ZeValueBindingDouble(ZeValueRef<double>(&band->harmonics.interval), 1, 48, 12), kSemitonesHelp);
    // Covers 1 to 16, the same limits that OnPresetLoaded applies to a loaded count and the same
    // number of cells as the grid below.
    ZeKnob* maxCount = harmonics->AddKnobToGrid(
        ZeContentPtr(ZeString("Maximal count"), 0), ZeString("maxcount"),
        new ZeValueBindingInt(ZeValueRef<int32_t>(&band->harmonics.maxCount), 1, 16, 16), true);
    maxCount->SetHelp(ZeString("<name>Maximal count</name> defines the maximum number of harmonics that could be "
                               "created. The harmonics that are created depends on them being activated in the "
                               "<reference>Harmonics grid</reference>."));
    maxCount->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { BandChanged(); });
    // Packs the sixteen flags into one word, bit i for harmonic i: harmonics 0 and 2 enabled give
    // binary 101, which is 5. Bits are only added, so the mask has to start at zero.
    for (int32_t i = 0; i < 16; ++i)
        harmonicMask |= band->harmonics.enabled[i] != 0 ? 1u << i : 0u;
    // The grid works on the window's mask because the band keeps separate flags; its change
    // handler has to carry the bits back.
    ZeCheckGrid* cells = ZeCheckGrid::ZeCheckGrid_Mask(harmonics, ZeString("Harmonics"), &harmonicMask, 16, false);
    cells->SetHelp(ZeString("<name>Harmonics grid</name> is useful to turn on/off particular harmonics manually. Click "
                            "any one to enable / disable it."));
    cells->ChangeEvent.AddHandler(this,
                                  [this](ZeControlEventArgs&)
                                  {
                                      // Unpacks all sixteen bits, not just the clicked one: a mask
                                      // of 5 sets flags 0 and 2 to 1 and the rest to 0. The flags
                                      // must be written before BandChanged, which updates the
                                      // filters from the band.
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
    // Called after the type buttons exist, so the window opens with the band's current type lit.
    UpdateTypeButtons();
    // Gives the Solo button its first state; later ones come from ShowBandEdit.
    soloState = IsSoloed();
}

// The preset handler captured this window's address, so it is taken off the event before the
// window is gone.
ZeEqBandSettingsWindow::~ZeEqBandSettingsWindow()
{
    presets.OnPresetLoaded.RemoveHandlersOf(this);
}

// Leaves the format to the band's own Store, so a preset holds exactly what that method handles
// for the context.
void ZeEqBandSettingsWindow::BandPresets::Store(ZeStoreContext& context)
{
    owner->band->Store(context);
}

// The limits are applied before BandChanged, because that call passes the band on to the filters
// and the host parameters.
void ZeEqBandSettingsWindow::OnPresetLoaded()
{
    // A preset is outside input: its values are held inside what the band can take.
    ZeEqualizerBand& b = *band;
    // Frequency and gain are held in the equalizer's own ranges, read at load time. std::clamp
    // needs the lower limit first and not above the upper one.
    b.frequency = std::clamp(b.frequency, equalizer->xRange[0], equalizer->xRange[1]);
    b.gain = std::clamp(b.gain, equalizer->yRange[0], equalizer->yRange[1]);
    // The type is an index too: with kBandTypeCount types the last valid one is the count minus 1.
    // A larger number would match no type button.
    b.type = std::clamp(b.type, 0, ZeEqualizer::kBandTypeCount - 1);
    // The slope indexes the ten names in kSlopeNames, so a loaded 12 becomes 9 and a loaded -1
    // becomes 0.
    b.slope = std::clamp(b.slope, 0, 9);
    b.harmonics.maxCount = std::clamp(b.harmonics.maxCount, 1, 16);
    BandChanged();
    Actualise();
}

// Handles an edit made in a parameter's own control. The target is the band field that addValue
// stored in the same slot as the parameter.
void ZeEqBandSettingsWindow::OnParameterChanged(ZeDoubleParameter& parameter, double& target)
{
    // The parameter holds the new value; the band takes it from there, and the host learns of it.
    target = parameter.GetValue();
    // Sent after the band field has been set, so the band and the parameter agree when the change
    // is announced.
    parameter.NotifyChange(true, false, true);
    // False, because the parameter is where the value came from; writing the band back into the
    // parameters would be a needless round trip.
    ShowBandEdit(false);
}

// The reverse of the folding in the constructor: 0 gives the flags 1 and 0, 1 gives 1 and 1, 2
// gives 0 and 1. At least one channel is on for each of the three choices.
void ZeEqBandSettingsWindow::OnChannels()
{
    band->firstChannel = channelSelection < 2 ? 1 : 0;
    band->secondChannel = channelSelection > 0 ? 1 : 0;
    BandChanged();
}

// Solo is derived: this band must be enabled and not muted, and all other enabled bands must be
// muted. Disabled bands do not count. With band 0 active, band 1 muted and band 2 disabled, band 0
// is soloed.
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
        // One other band that can be heard settles the answer, so the loop stops here.
        if (!other.muted)
            return false;
        ++others;
    }
    // Needs at least one muted companion; a band that is the only enabled one does not count as
    // soloed.
    return others > 0;
}

// For edits that were made in the band itself. The parameters do not know them yet, so they are
// written as well.
void ZeEqBandSettingsWindow::BandChanged()
{
    ShowBandEdit(true);
}

// The common end of the edits: filters first, then the parameters if asked, then the redraws and
// button states. The change event comes last, so its listeners find everything up to date.
void ZeEqBandSettingsWindow::ShowBandEdit(bool writeParameters)
{
    equalizer->UpdateFilters(false);
    // Writes all bands, not just this one, because OnSolo changes the mute flags of the others.
    if (writeParameters)
        for (int32_t i = 0; i < equalizer->GetBandCount(); ++i)
            equalizer->WriteBandParameters(i);
    // The equalizer may have no editor, and then there is no graph to redraw.
    if (ZeEqualizerEditor* editor = equalizer->GetEditor())
        editor->Invalidate();
    // Worked out anew after each edit, since muting or enabling a band can start or end a solo
    // without the Solo button being touched.
    soloState = IsSoloed();
    UpdateTypeButtons();
    Invalidate();
    FireChangeEvent();
}

void ZeEqBandSettingsWindow::OnSolo()
{
    // Decided once before the loop, because the loop changes the very flags that IsSoloed reads.
    const bool soloed = IsSoloed();
    for (int32_t i = 0; i < equalizer->GetBandCount(); ++i)
    {
        ZeEqualizerBand& other = equalizer->GetBand(i);
        // With three enabled bands, solo on index 1 mutes 0 and 2 and unmutes 1; a second press
        // clears all three. Mute flags set by hand before the solo are overwritten and do not come
        // back, and disabled bands end up unmuted.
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
    // Flips the sign, so 6 becomes -6. A gain closer to zero than 1e-10 is set to plain 0.0, since
    // negating a zero would give a negative zero.
    band->gain = std::fabs(band->gain) < 1e-10 ? 0.0 : -band->gain;
    if (std::fabs(band->gain) < 1e-10)
        band->gain = 0.0;
    BandChanged();
}

// Clicking a type changes only the type; frequency, Q and gain stay. BandChanged then relights the
// type buttons through ShowBandEdit.
void ZeEqBandSettingsWindow::OnType(int32_t type)
{
    band->type = std::clamp(type, 0, ZeEqualizer::kBandTypeCount - 1);
    BandChanged();
}

// Sets each button from the band's type and not from the click, so that presets and other edits
// show as well and one type is lit at a time. Slots without a button are skipped.
void ZeEqBandSettingsWindow::UpdateTypeButtons()
{
    for (int32_t t = 0; t < ZeEqualizer::kBandTypeCount; ++t)
        if (typeButtons[t] != nullptr)
            typeButtons[t]->SetSwitched(band->type == t);
}
