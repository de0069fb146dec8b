// ZeModulationEditor: building the window, the slot states, the meters, the depth text and the
// transformation editors. The source selector and its apply step are in
// ZeModulationEditor_Selector.cpp.
#include "plugin/editors/modulation/ZeModulationEditor.h"

#include "bindings/ZeValueBindingEnum.h"
#include "controls/ZeButton.h"
#include "controls/ZeCheckBox.h"
#include "controls/ZeControlBuilder.h"
#include "controls/ZeStatic.h"
#include "controls/panels/ZePanel.h"
#include "controls/values/ZeSelector.h"
#include "controls/values/ZeSwitcher.h"
#include "core/module/ZeFrameworkGlobals.h"
#include "core/text/format/ZeFormatter.h"
#include "dialogs/ZeDialogs_Internal.h"
#include "dialogs/presets/ZePresetBar.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeDrawer.h"
#include "drawing/ZeStandardIconNames.h"
#include "dsp/envelopes/ZeEnvelope.h"
#include "graphs/envelope/ZeEnvelopeGraph.h"
#include "gui/ZeCaptionButton.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"
#include "gui/windowing/ZePopupWindow.h"
#include "gui/windowing/ZeWindows.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/editors/modulation/ZeModulationSourceDrag.h"
#include "plugin/editors/panel/ZeParameterControls.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"
#include "plugin/parameters/ZeParameter.h"
#include "plugin/parameters/kinds/ZeNamedChoices.h"
#include "plugin/parameters/modulation/ZeModulatorSet.h"
#include "plugin/parameters/modulation/ZeParameterModulation.h"

#include <algorithm>
#include <cmath>

namespace
{
// BuildRow picks a letter with its row number, so this array needs at least kRows entries. The
// entries are single characters with no terminator.
const char16_t kRowLetters[4] = {u'A', u'B', u'C', u'D'};

// Used when the framework's text for "I_ModulationEditor" comes back empty. Like the other help
// strings, it carries inline tags such as <name> and <reference>, so a change of wording has to
// keep those tags paired.
constexpr const char* kWindowHelp =
    "<name>Modulation editor</name> sets up the per-voice modulation of one parameter: up to four rows "
    "of up to four modulation sources each, combined by their operations, summed, transformed and "
    "scaled by <reference>Depth</reference>.";
constexpr const char* kCircularHelp =
    "<name>Circular</name> switch makes the output values wrap around the range. For example, if you have a "
    "percentual parameter going from 0% to 100%, set it to 50% and set the modulation depth to +70%, then the "
    "output would normally go to 120%, which would be clipped to 100%, when this option is disabled. By enabling "
    "this, the engine will wrap it back to 0%, and so 120% would become 20%.";
constexpr const char* kTransformationHelp =
    "<name>Transformation</name> lets you arbitrarily process the modulation output. X axis shows the input "
    "values the modulation would normally produce. Y axis shows the output values, and ranges from -100% to +100%. "
    "That lets you output negative values as well, hence modulating the output parameter in both directions.";
constexpr const char* kDomainHelp =
    "<name>Output domain</name> lets you process the modulation in different domain than the parameter actually "
    "works in. <value>Linear frequency</value> is applicable to parameters with frequency in range 20Hz to 20kHz "
    "and instead of the default logarithmic domain the pitch is perceived by human ear, it process the modulation "
    "in linear scientific domain. That produces different pitch results.";
// The number of rows is written out in this text, so it has to be changed by hand if kRows ever
// changes.
constexpr const char* kIndicatorHelp =
    "<name>Modulation indicator</name> is a green meter which shows the overall level of the modulation sources "
    "over time. The sources on each row are processed according to the operators; the values of the 4 rows are "
    "then summed to the overall level. This level is also shown in the Modulation button next to the target "
    "parameter.";
constexpr const char* kUpAndDownHelp =
    "<name>Up & Down</name> switch makes the output values go up and down, instead of just one direction. For "
    "example, if you have a percentual parameter going from 0% to 100%, set it to 50% and set the modulation depth "
    "to +20%, then the output range would be 50% to 70%. By enabling this option the range would be 30% to 70%.";
constexpr const char* kRowMeterHelp =
    "<name>Modulation source visualiser</name> is a red meter which shows the level of that row over time. It "
    "displays the output value combining all enabled modulation sources on the row.";
constexpr const char* kOperationHelp =
    "<name>Operation</name> button lets you choose how the modulation source is mixed with the previous sources. "
    "The modulation sources for each row are processed in left-to-right order and <reference>Depth</reference> for "
    "the additional sources are in a way a dry/wet ratios between the original modulation values and the processed "
    "ones, depending on the operation chosen. So for example, the default <value>Mul</value> operation, means "
    "multiplication of the current modulation value with the selected modulation source value and the Depth then "
    "controls how much this new multiplied value replaces the original. There are several operations available, "
    "all of which are self-explanatory.";
constexpr const char* kSourceHelp =
    "<name>Modulation source</name> button lets you select any of the modulation sources available for this slot. "
    "Select Off to remove the modulation source afterwards. Once a source has been selected a Depth control appears "
    "below the source; this controls the modulation depth for that source. You may think of it as the output "
    "volume for the modulator.";
constexpr const char* kPopupHelp =
    "<name><img icon=maximize> Modulation popup</name> button is available only for some of the modulation sources "
    "and shows a pop-up window, which is a quick way to access the modulation source's parameters.";
constexpr const char* kInvertHelp =
    "<name><img icon=invertphase> Invert</name> button inverts the shape of the modulation source. For example, an "
    "envelope produces values from 0 to 1 by default, starting at 0 and rising to 1 in the attack stage. This means "
    "that the modulation is increasing. But if you want it to work the other way around - decrease with time, "
    "simply enable the invert button.";
constexpr const char* kSlotTransformationHelp =
    "<name><img icon=graph> Transformation</name> button lets you display a transformation editor for this "
    "individual source. This way you can arbitrarily process the values coming from this source without changing "
    "other modulation targets, which use this particular source as well.";
constexpr const char* kSlotMeterHelp =
    "<name>Modulation source visualiser</name> is a blue meter which shows the level of that source over time.";

ZeString Text(const char* text)
{
    // The help strings are plain char literals and are decoded here as UTF-8, so an edit to them
    // must stay valid UTF-8.
    return ZeString::FromUTF8(text);
}

ZeContentPtr IconContent(int32_t icon)
{
    ZeContentPtr content = ZeContentPtr_LiteralIcon(nullptr, icon);
    return content;
}

/// A button's column and row as its two tagged integers.
void TagCell(ZeControl& control, int32_t column, int32_t row)
{
    // Tag 0 holds the column and tag 1 the row. GetCellTag reads them back by the same numbers, so
    // both places have to change together.
    control.propertySlots.Insert(0, ZeSlotValue::Plain(column));
    control.propertySlots.Insert(1, ZeSlotValue::Plain(row));
}

} // namespace

namespace
{
/// The plug-in whose modulator set the modulation uses, or null.
ZeAudioPlugin* PluginOf(const ZeParameterModulation& modulation)
{
    // Null comes back in two cases: the modulation has no modulator set, or the set's engine is
    // not a ZeAudioPlugin, where dynamic_cast gives null. Callers test for it and leave out the
    // plug-in's part of their work.
    ZeModulatorSet* set = modulation.GetModulatorSet();
    return dynamic_cast<ZeAudioPlugin*>(set != nullptr ? set->GetEngine() : nullptr);
}
} // namespace

// Runs a user's edit as one undoable step of the plug-in. The slot buttons, the enable switch and
// a dropped source come through here, so a handler for a new edit should be wrapped the same way
// if it is to be undone as one step.
void ZeModulationEditor::RunAction(const std::function<void()>& action)
{
    ZeAudioPlugin* plugin = PluginOf(*m_modulation);
    if (plugin == nullptr)
    {
        // With no plug-in there is no undo history and no editor to go through, so the action runs
        // directly and its exceptions reach the caller.
        action();
        return;
    }
    // The lambda holds action by reference, so it is valid only while this call is running and
    // must not be kept for later.
    ZeAudioPluginEditor::Of(plugin)->RunEditorAction(
        [plugin, &action]
        {
            // One undo step of the root: the first action of a nest stores the snapshot and holds
            // further ones off until it ends.
            ZeAudioPlugin& root = plugin->GetRoot();
            // The decision is taken once and kept in a constant, because the counter changes
            // below. For example, an outer action finds 0, stores and raises the counter to 1; an
            // action nested in it finds 1, stores nothing and leaves the counter alone; the outer
            // one then brings it back to 0.
            const bool store =
                root.m_undoSuspension.load() <= 0 && ZeAudioPluginBase::s_globalUndoSuspension.load() <= 0;
            if (store)
            {
                // The snapshot is taken before the action runs, so it holds the settings as they
                // were before the edit. Moving it after the action would make undo return to the
                // edited state.
                root.UndoStoreSettings(false);
                root.m_undoSuspension.fetch_add(1);
            }
            try
            {
                // An exception has to lower the counter before it travels on. Otherwise the root
                // would stay suspended and later actions would store no undo step.
                action();
            }
            catch (...)
            {
                if (store)
                    root.m_undoSuspension.fetch_sub(1);
                throw;
            }
            if (store)
                root.m_undoSuspension.fetch_sub(1);
        });
}

namespace
{
/// Every edit of the modulation is seen by the engine's active list and the plug-in's editor.
void RecountActive(ZeParameterModulation& modulation)
{
    // A modulation without a modulator set has no active list to bring up to date.
    if (ZeModulatorSet* set = modulation.GetModulatorSet())
        set->UpdateActiveModulators();
}
} // namespace

// Reads back what TagCell stored: tag 0 gives the column and tag 1 the row. A control without the
// tag gives -1, so a caller must test for that before using the result as an array index.
int32_t ZeModulationEditor::GetCellTag(const ZeControl& control, uint32_t tag) noexcept
{
    const int slot = control.propertySlots.Find(tag);
    return slot >= 0 ? static_cast<int32_t>(control.propertySlots.GetValue(slot).GetPlain()) : -1;
}

// ---- meters -----------------------------------------------------------------------------------------

ZeModulationLevelMeter::ZeModulationLevelMeter(ZeControl* parent, const ZeString& id, ZeParameterModulation* modulation,
                                               int32_t colorIndex_)
    : ZeControl(parent, id)
    , colorIndex(colorIndex_)
    , m_modulation(modulation)
{
    controlType = 19;
    minimalSize = {6, 6};
}

ZeModulationLevelMeter::~ZeModulationLevelMeter() = default;

// Maps a bipolar value from -1..1 to a position from 0 to 1 along the meter: -1 gives 0, 0 gives
// 0.5, 0.5 gives 0.75 and 1 gives 1. Values outside the range are clamped to its ends.
double ZeModulationLevelMeter::ToLevel(double value) noexcept
{
    // The test is written as a negated comparison so that NaN, which fails every comparison,
    // enters this branch too and becomes -1. The result is then 0, and no NaN reaches the rounding
    // in BarRect.
    if (!(value > -1.0))
        value = value > 0.0 ? 1.0 : -1.0;
    return 0.5 + 0.5 * std::min(value, 1.0);
}

ZeSize ZeModulationLevelMeter::GetContentMinimalSize(ZeSize)
{
    return ZeSize{10, 10};
}

// Gives the part of r between two positions, each from 0 to 1, along its longer side. The two may
// come in either order, so a level below the start still gives a rectangle with ordered edges.
ZeRect ZeModulationLevelMeter::BarRect(const ZeRect& r, double start, double level) noexcept
{
    auto at = [](int32_t length, double v) { return static_cast<int32_t>(std::lrint(length * v)); };
    ZeRect bar = r;
    // A rectangle wider than it is high fills from left to right; a square counts as upright. With
    // a width of 100, a start of 0.5 and a level of 0.75, the bar runs from 50 to 75. With a level
    // of 0.25 the edges come out as 50 and 25 and are swapped to 25 and 50.
    if (r.y2 - r.y1 < r.x2 - r.x1)
    {
        bar.x1 = r.x1 + at(r.x2 - r.x1, start);
        bar.x2 = r.x1 + at(r.x2 - r.x1, level);
        if (bar.x1 > bar.x2)
            std::swap(bar.x1, bar.x2);
    }
    else
    {
        // Upright bars measure from the bottom edge, because y grows downwards while the level
        // should grow upwards. With a height of 100, a start of 0.5 and a level of 0.75, the bar
        // covers y from 25 to 50.
        bar.y1 = r.y2 - at(r.y2 - r.y1, level);
        bar.y2 = r.y2 - at(r.y2 - r.y1, start);
        if (bar.y1 > bar.y2)
            std::swap(bar.y1, bar.y2);
    }
    return bar;
}

void ZeModulationLevelMeter::PaintContents(ZeDrawer& drawer)
{
    // A meter that has not been laid out yet, or has been squeezed to nothing, has no area to
    // fill.
    const ZeSize size = GetShownSize();
    if (size.width <= 0 || size.height <= 0)
        return;
    // GetLevel is what the kinds of meter differ in: each derived class supplies its own value,
    // while the geometry and the painting are shared here. A level equal to startLevel gives an
    // empty bar.
    const ZeRect bar = BarRect(ZeRect::FromSize(size.width, size.height), startLevel, GetLevel());
    drawer.FillRectangle(bar, GetColor(colorIndex), BlendMode::AlphaBlend);
}

ZeModulationIndicator::ZeModulationIndicator(ZeControl* parent, ZeParameterModulation* modulation)
    : ZeModulationLevelMeter(parent, ZeString("Indicator"), modulation, 3)
{
    SetHelp(Text(kIndicatorHelp));
}

double ZeModulationIndicator::GetLevel()
{
    // Without a modulation the meter rests at 0.5, the same position ToLevel gives for a value of
    // 0.
    if (m_modulation == nullptr)
        return 0.5;
    // While the blocks play, the value they moved the parameter to (the same one the depth bar
    // shows); before the first block, and while the modulation is off, the sources' summed level.
    const double moved = m_modulation->GetPrimaryVoiceValue();
    // This value is returned as it stands, while the summed level below goes through ToLevel. The
    // two are on different scales, so ToLevel must not be applied to both. kNoValue is compared
    // exactly because it is a marker and not a measurement.
    if (moved != ZeParameterModulation::kNoValue)
        return moved;
    return ToLevel(m_modulation->GetDisplayTotal(true));
}

ZeModulationRowMeter::ZeModulationRowMeter(ZeControl* parent, ZeParameterModulation* modulation, int32_t rowIndex)
    : ZeModulationLevelMeter(parent, ZeString("RowMeter"), modulation, 2)
    , row(rowIndex)
{
    SetHelp(Text(kRowMeterHelp));
}

double ZeModulationRowMeter::GetLevel()
{
    // Shows the combined value of one row, whereas the slot meters show a single source each.
    return m_modulation != nullptr ? ToLevel(m_modulation->GetSlotDisplayValue(row)) : 0.5;
}

ZeModulationSlotMeter::ZeModulationSlotMeter(ZeControl* parent, ZeParameterModulation* modulation, int32_t c, int32_t r)
    : ZeModulationLevelMeter(parent, ZeString("SlotMeter"), modulation, 4)
    , column(c)
    , row(r)
{
    SetHelp(Text(kSlotMeterHelp));
}

double ZeModulationSlotMeter::GetLevel()
{
    // The column comes first in this call. GetSource and the control arrays take the row first, so
    // the order needs care when indices are passed between them.
    return m_modulation != nullptr ? ToLevel(m_modulation->GetSourceDisplayValue(column, row, true)) : 0.5;
}

// ---- the window -------------------------------------------------------------------------------------

void ZeModulationEditor::ModulationPresets::Store(ZeStoreContext& context)
{
    // The preset object has no data of its own; it hands storing on to the modulation, so a preset
    // holds whatever the modulation itself writes.
    modulation->Store(context);
}

// Builds the whole window once; later changes only update the controls made here. The modulation
// must not be null and must outlive the window, since controls bind directly to its fields and the
// destructor still uses it. The parent may be null.
ZeModulationEditor::ZeModulationEditor(ZeControl* parent, ZeParameterModulation* modulation)
    : ZeControl(ze::detail::DialogRootFor(parent), ZeString("Modulation"))
    , m_modulation(modulation)
    , m_presetObject(modulation)
{
    if (parent != nullptr)
        module = parent->module;
    controlType = 2;
    ZeValueParameter* parameter = modulation->GetParameter();
    // A modulation without a parameter is allowed and leaves the caption as the bare prefix.
    ZeString caption("Mod: ");
    if (parameter != nullptr)
        caption.Append(parameter->GetNameText());
    InitializeAsWindow(parent, caption);
    ZeString help = ZeFrameworkGlobals::Get().GetText(ZeString("I_ModulationEditor"));
    SetHelp(help.IsEmpty() ? Text(kWindowHelp) : help);

    // The preset controls are made from the presets object, so it is set up first. Loading a
    // preset changes the modulation behind the controls, and the handler added here then brings
    // the window back in step with it.
    presets.Setup(&m_presetObject, ZeString("ParameterModulation"), this, ZeString());
    ZePresetBar::CreateControls(presets, this, 1, false);
    presets.OnPresetLoaded.AddHandler(this, [this](ZePresetEventArgs&) { Refresh(); });
    if (ZeAudioPlugin* plugin = PluginOf(*modulation))
        ZeAudioPluginEditor::Of(plugin)->CreatePerVoiceMapButton(this);

    ZeContentPtr enableContent = ZeContentPtr_LiteralIcon("Enable", kZeIconEnable, 1, 1);
    // The switch turns the window's contents on and off with the modulation. Its caption row stays
    // live: disabling the whole window would disable the switch too, and nothing could turn the
    // modulation on again here.
    enableButton = ZeCaptionButton::ZeCaptionButton_Enable(ZeBoolBinding::Outside(&modulation->enabled), nullptr, false,
                                                           enableContent);
    // The pointer stays in a member because the change handler is attached further down, after the
    // switch has joined the caption row and the initial state has been applied.
    enableButton->id = ZeString("Enable");
    AddCaptionButton(enableButton);
    ApplyEnableSwitch();
    enableButton->ChangeEvent.AddHandler(this,
                                         [this](ZeControlEventArgs&) { RunAction([this] { OnEnableChanged(); }); });

    BuildTop();
    auto* rows = new ZePanel(this, ZeString("Rows"), false);
    (new ZeLineLayout(this, 1))->AddControl(rows);
    // The rows stand one under another, joined by "+": their values are summed.
    for (int32_t r = 0; r < kRows; ++r)
    {
        if (r > 0)
            (new ZeSideLayout(rows, 2))
                ->AddControl(new ZeStatic(rows, ZeString("plus"), ZeContentPtr(ZeString("+"), 24)));
        // BuildRow must leave its panel as the last child of rows, because the next line fetches
        // the panel from there to lay it out. A control added directly to rows inside BuildRow
        // would be laid out in its place.
        BuildRow(rows, r);
        (new ZeSideLayout(rows, 2))->AddControl(rows->children[rows->children.Count() - 1]);
    }

    // This has to come after the rows have been built, since it uses nearly all the slot controls
    // without testing for null. It gives the buttons their first real captions and states.
    ActualiseSlots();
    // The meters have no timer of their own in this code; invalidating the window on each tick is
    // what keeps them moving.
    if (ZeWindows* windows = ZeWindows::Get())
        windows->TickEvent.AddHandler(this, [this](ZeTimerEventArgs&) { Invalidate(); });
    // Depth's text tells the value it reaches from the parameter's value: its controls follow that.
    if (ZeValueParameter* target = modulation->GetParameter())
        target->OnChange.AddHandler(this,
                                    [this](ZeParameterEventArgs&)
                                    {
                                        // The depth is looked up again at each event, and a
                                        // modulation without one is skipped. Posting the event
                                        // leaves the depth's value alone and only tells its
                                        // listeners to read their text again.
                                        if (ZeDoubleParameter* depth = m_modulation->GetDepth())
                                            depth->PostChangeEvent();
                                    });
}

// The tick source, the presets event and the target parameter hold handlers that capture this
// window, so they are detached before anything is torn down. The parameter in particular is not
// owned here and can go on sending events after the window is gone.
ZeModulationEditor::~ZeModulationEditor()
{
    if (ZeWindows* windows = ZeWindows::Get())
        windows->TickEvent.RemoveHandlersOf(this);
    presets.OnPresetLoaded.RemoveHandlersOf(this);
    if (ZeValueParameter* target = m_modulation->GetParameter())
        target->OnChange.RemoveHandlersOf(this);
    // The pop-ups use this window's controls and the modulation's data, so they are closed here,
    // in a fixed order that does not depend on how the members are declared.
    m_selector.reset();
    m_transformation.reset();
    m_sourceSettings.reset();
}

// Builds the part that applies to the modulation as a whole: depth, drift, circular, output
// transformation, domain and the overall meter. The depth and drift controls are left out when the
// modulation has no such parameter.
void ZeModulationEditor::BuildTop()
{
    ZeParameterModulation& m = *m_modulation;
    auto* top = new ZePanel(this, ZeString("Top"), false);
    (new ZeSideLayout(this, 2))->AddControl(top);
    auto* grid = new ZeLayoutGrid(top, 8);
    if (ZeDoubleParameter* depth = m.GetDepth())
        ZeParameterControls::CreateLabel(*depth, top, grid, true, false);
    if (ZeDoubleParameter* drift = m.GetAnalogDrift())
        ZeParameterControls::CreateLabel(*drift, top, grid, true, false);

    // The check box works on an integer state while the modulation keeps a bool, so m_circular
    // stands between them. It is copied in here and in ActualiseSlots, and copied back by the
    // change handler.
    m_circular = m.circular ? 1 : 0;
    auto* circular = new ZeCheckBox(top, ZeString("Circular"), ZeContentPtr(ZeString("Circular"), 24),
                                    ZeCheckStateReference::Outside(&m_circular));
    circular->SetHelp(Text(kCircularHelp));
    circular->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { m_modulation->circular = m_circular != 0; });
    grid->AddControl(circular);

    outputTransformationButton =
        new ZeButton(top, ZeString("Transformation"), ZeContentPtr(ZeString("Transformation"), 24));
    outputTransformationButton->SetHelp(Text(kTransformationHelp));
    // Column -1 stands for the output transformation, which belongs to no slot; the row passed
    // with it is not used.
    outputTransformationButton->clickEvent.AddHandler(this, [this](ZeControlEventArgs&)
                                                      { RunAction([this] { ToggleTransformation(-1, 0); }); });
    // This switch is a child of the transformation button and sits inside it: a click on the
    // switch turns the transformation on or off, while the button around it opens the editor.
    outputTransformationEnable =
        new ZeButton(outputTransformationButton, ZeString("TransformationEnable"), IconContent(kZeIconEnable));
    outputTransformationEnable->switchable = true;
    // The switch is tied directly to the modulation's flag, so the modulation has to outlive the
    // button.
    outputTransformationEnable->BindSwitched(&m.transformationEnabled);
    (new ZeSideLayout(outputTransformationButton, 1))->AddControl(outputTransformationEnable);
    grid->AddControl(outputTransformationButton);

    auto* domainGrid = new ZeLayoutGrid(top, 2);
    auto* domain = new ZeSelector(top, ZeString("Domain"),
                                  new ZeValueBinding_ModulationDomain(ZeValueRef<int32_t>(&m.domain)), true, true);
    domain->SetHelp(Text(kDomainHelp));
    if (ZeLabel* label = ZeControlBuilder::AddWithLabel(top, ZeContentPtr(ZeString("Output domain"), 0), domain))
        domainGrid->AddControl(label);
    domainGrid->AddControl(domain);

    // The indicator is a child of the window and not of the top panel, so it is laid out on its
    // own after that panel.
    indicator = new ZeModulationIndicator(this, m_modulation);
    indicator->minimalSize = {12, 12};
    (new ZeSideLayout(this, 2))->AddControl(indicator);
}

// Builds one row and records its controls in the member arrays, indexed by row and then column,
// for ActualiseSlots to update. Nothing is enabled or disabled here; that depends on which sources
// are in use and is decided there.
void ZeModulationEditor::BuildRow(ZeControl* rows, int32_t r)
{
    ZeParameterModulation& m = *m_modulation;
    auto* rowPanel = new ZePanel(rows, ZeString("Row"), true);
    // The view is given a length of 1 because the letters are not terminated; for row 2 it covers
    // just the C.
    rowPanel->SetCaption(ZeString::FromUTF16(std::u16string_view(&kRowLetters[r], 1)), 2);
    auto* upAndDown = new ZeCaptionButton(ZeString("UpAndDown"), ZeContentPtr(ZeString("Up & Down"), 0), false,
                                          ZeBoolBinding::Outside(&m.upAndDown[r]));
    upAndDown->SetHelp(Text(kUpAndDownHelp));
    rowPanel->AddCaptionButton(upAndDown);
    upAndDownButtons[r] = upAndDown;

    rowMeters[r] = new ZeModulationRowMeter(rowPanel, m_modulation, r);
    rowMeters[r]->minimalSize = {8, 8};
    (new ZeSideLayout(rowPanel, 3))->AddControl(rowMeters[r]);
    for (int32_t c = 0; c < kColumns; ++c)
    {
        ZeParameterModulation::Source& source = m.GetSource(r, c);
        if (c > 0)
        {
            // The first source has nothing before it to be combined with, so operations start at
            // column 1. The array is therefore one shorter than the columns: the switcher for
            // column 1 is stored at index 0 and the one for column 3 at index 2.
            auto* op =
                new ZeSwitcher(rowPanel, ZeString("Op"),
                               new ZeValueBinding_ModulationOperation(ZeValueRef<int32_t>(&source.op)), true, false);
            op->SetHelp(Text(kOperationHelp));
            (new ZeSideLayout(rowPanel, 0))->AddControl(op);
            operationSwitchers[r][c - 1] = op;
        }
        auto* panel = new ZePanel(rowPanel, ZeString("P"), false);
        (new ZeSideLayout(rowPanel, 0))->AddControl(panel);
        // The source button with its icons in one strip at the top, the depth below.
        auto* column = new ZeSideLayout(panel, 2);

        // "Off" is a starting caption that ActualiseSlots replaces with the name of the slot's
        // source.
        auto* sourceButton = new ZeButton(panel, ZeString("Parameter"), ZeContentPtr(ZeString("Off"), 24));
        sourceButton->SetHelp(Text(kSourceHelp));
        sourceButton->minimalSize = {96, 24};
        TagCell(*sourceButton, c, r);
        // The column and row are captured by value, because the loop variables are gone by the
        // time the button is clicked.
        sourceButton->clickEvent.AddHandler(this, [this, c, r](ZeControlEventArgs&)
                                            { RunAction([this, c, r] { OpenSourceSelector(c, r); }); });
        column->AddControl(sourceButton);
        sourceButtons[r][c] = sourceButton;

        // The three icon buttons stand along the source button's bottom edge.
        auto* icons = new ZePanel(panel, ZeString("Icons"), false);
        column->AddControl(icons);
        auto* icon = new ZeLineLayout(icons, 0);
        auto* popup = new ZeButton(icons, ZeString("Parameter"), IconContent(kZeIconMaximize));
        popup->SetHelp(Text(kPopupHelp));
        TagCell(*popup, c, r);
        popup->clickEvent.AddHandler(this, [this, c, r](ZeControlEventArgs&)
                                     { RunAction([this, c, r] { ToggleSourceSettings(c, r); }); });
        auto* invert = new ZeButton(icons, ZeString("Parameter"), IconContent(kZeIconInvertPhase));
        invert->SetHelp(Text(kInvertHelp));
        invert->switchable = true;
        // Inverting is bound straight to the source's flag and needs no click handler, unlike the
        // two buttons beside it, which open windows.
        invert->BindSwitched(&source.invert);
        auto* transformation = new ZeButton(icons, ZeString("Parameter"), IconContent(kZeIconGraph));
        transformation->SetHelp(Text(kSlotTransformationHelp));
        TagCell(*transformation, c, r);
        transformation->clickEvent.AddHandler(this, [this, c, r](ZeControlEventArgs&)
                                              { RunAction([this, c, r] { ToggleTransformation(c, r); }); });
        icon->AddControl(popup);
        icon->AddControl(invert);
        icon->AddControl(transformation);
        popupButtons[r][c] = popup;
        invertButtons[r][c] = invert;
        transformationButtons[r][c] = transformation;

        if (ZeDoubleParameter* amount = source.amount.get())
        {
            auto* grid = new ZeSideLayout(panel, 2);
            // CreateLabel may add several children or none, so the count is compared before and
            // after. The last child added is taken as the depth control; if none was added the
            // entry is left unset, which is why ActualiseSlots tests it for null.
            const int32_t before = panel->children.Count();
            ZeParameterControls::CreateLabel(*amount, panel, grid, true, false);
            if (panel->children.Count() > before)
                depthControls[r][c] = panel->children[panel->children.Count() - 1];
        }
        slotMeters[r][c] = new ZeModulationSlotMeter(panel, m_modulation, c, r);
        slotMeters[r][c]->minimalSize = {8, 8};
        (new ZeSideLayout(panel, 3))->AddControl(slotMeters[r][c]);
    }
}

// Brings the slot controls in line with the modulation's current sources. It can be called again
// at any time after the rows are built, and has to be called after a change that does not come
// from the controls themselves, such as a loaded preset.
void ZeModulationEditor::ActualiseSlots()
{
    ZeParameterModulation& m = *m_modulation;
    ZeModulatorSet* set = m.GetModulatorSet();
    // The stored counts are limited to the size of the grid, so an out-of-range count cannot
    // enable slots that do not exist.
    const int32_t n = std::clamp(m.count, 0, kRows);
    for (int32_t r = 0; r < kRows; ++r)
    {
        const int32_t k = std::clamp(m.GetSourceCount(r), 0, kColumns);
        for (int32_t c = 0; c < kColumns; ++c)
        {
            ZeParameterModulation::Source& source = m.GetSource(r, c);
            // Sources fill up without gaps, so each row in use offers its filled slots plus the
            // next free one, and the first unused row offers its first slot. With two rows in use
            // and one source in row A, A offers columns 0 and 1, C offers column 0 and D offers
            // nothing. A full row has k = 4, and all four of its columns pass the test.
            const bool available = (r < n && c <= k) || (r == n && c == 0);
            // Without a modulator set, or when the set has no source for this index, the slot
            // reads "Off" and is treated as empty.
            ZeModulationSource* modulator = set != nullptr ? set->GetSource(source.index) : nullptr;
            const ZeString text = modulator != nullptr ? modulator->GetName() : ZeString("Off");
            // A source that happens to be named "Off" counts as none.
            const bool used = available && !(text == ZeString("Off"));
            ZeButton* button = sourceButtons[r][c];
            const ZeContentPtr content(text, 24);
            button->SetContent(content);
            // The active look shows the same caption.
            button->SetActiveContentNoRepaint(content);
            button->SetEnabled(available);
            // Red marks a slot without a source; a source beyond the rows in use keeps its plain look.
            const bool off = text == ZeString("Off");
            button->colorize = off ? ZeColor::FromRGBA(0xFF, 0x00, 0x00, 0xFF) : ZeColor();
            // This is a fixed value and not a link to the modulation, so the look changes only
            // when this method runs again.
            button->active = ZeBoolBinding::Value(used);
            invertButtons[r][c]->SetEnabled(used);
            transformationButtons[r][c]->SetEnabled(used);
            transformationButtons[r][c]->SetSwitched(used && source.transformationEnabled);
            // The modulator can be used here without its own null test: a null one gives the text
            // "Off", which makes used false, and the && then stops before the call.
            popupButtons[r][c]->SetEnabled(used && modulator->HasEditor());
            if (c > 0)
                operationSwitchers[r][c - 1]->SetEnabled(used);
            if (depthControls[r][c] != nullptr)
                depthControls[r][c]->SetEnabled(used);
            slotMeters[r][c]->SetEnabled(used);
        }
        // Unlike the source buttons, this one is not offered on the first unused row, since there
        // is no output there yet to go up and down.
        upAndDownButtons[r]->SetEnabled(r < n);
    }
    // The modulation's flag may have changed without the check box, for example through a preset,
    // so the integer behind the box is read again.
    m_circular = m.circular ? 1 : 0;
}

// Copies the modulation's enabled flag to the window's children and repaints only when the state
// really changed, so repeated calls cost nothing.
void ZeModulationEditor::ApplyEnableSwitch()
{
    if (flags.childrenEnabled != m_modulation->enabled)
    {
        flags.childrenEnabled = m_modulation->enabled;
        Invalidate();
    }
}

// Brings the open window up to date after its modulation changed. The slots come before the size,
// because new source names change the captions that the minimal size is worked out from.
void ZeModulationEditor::Refresh()
{
    ApplyEnableSwitch();
    ActualiseSlots();
    ComputeMinimalSize();
    RequestRepaint();
}

bool ZeModulationEditor::DragOver(ZeControl* source, const ZeString& text, ZePoint point)
{
    // A text that names a modulation source gives an index of 0 or more and is accepted anywhere
    // on the window; other drags go to the base class.
    if (ZeModulationSourceDragIndex(text) >= 0)
        return true;
    return ZeControl::DragOver(source, text, point);
}

bool ZeModulationEditor::Drop(ZeControl* source, const ZeString& text, ZePoint point)
{
    if (ZeModulationSourceDragIndex(text) < 0)
        return ZeControl::Drop(source, text, point);
    // The lambda refers to the caller's text, which is valid because the drop is still being
    // handled.
    RunAction(
        [this, &text]
        {
            // The drop counts as handled even when no source could be added; the window is
            // refreshed only when one was.
            if (ZeAddDroppedModulationSource(*m_modulation, text))
                Refresh();
        });
    return true;
}

// To be called when the modulation has been replaced as a whole. The source selector was opened
// for a slot of the former state, so it is closed and its column and row go back to -1, meaning no
// slot. The layout runs last because Refresh works out the new minimal size first.
void ZeModulationEditor::AfterModulationLoaded()
{
    m_selector.reset();
    m_selectorColumn = -1;
    m_selectorRow = -1;
    Refresh();
    LayoutWindow();
}

// Follows a change of the enable switch outwards: first this window's contents, then the engine's
// active list, then the modulation's button beside the parameter, and last the plug-in's editor. A
// modulation without a button or a plug-in skips those steps.
void ZeModulationEditor::OnEnableChanged()
{
    ApplyEnableSwitch();
    RecountActive(*m_modulation);
    if (ZeControl* button = reinterpret_cast<ZeControl*>(ZeParameterControls::GetButton(*m_modulation)))
        button->Invalidate();
    // The plug-in's editor shows the modulation's state beside every control of the parameter.
    if (ZeAudioPlugin* plugin = PluginOf(*m_modulation))
        ZeAudioPluginEditor::Of(plugin)->RepaintEditor();
}

ZeString ZeModulationEditor::DepthText(ZeParameterModulation& modulation, double x)
{
    return modulation.GetDepthText(x);
}

// ---- transformation editors and source settings -------------------------------------------------------

void ZeModulationEditor::ToggleTransformation(int32_t column, int32_t row)
{
    // Open means shown with a size: a pop-up the user closed by its own button is replaced.
    const ZeSize shown = m_transformation ? m_transformation->GetShownSize() : ZeSize{};
    if (m_transformation && shown.width > 0 && shown.height > 0 && m_transformation->IsVisibleWithParents(true))
    {
        m_transformation.reset();
        // The value -2 means that no transformation is open; -1 cannot be used for that because it
        // stands for the output transformation.
        m_transformationColumn = -2;
        return;
    }
    m_transformation.reset();
    ZeParameterModulation& m = *m_modulation;
    // The pop-up is anchored to the button that opened it: the output's own button for a negative
    // column, otherwise the one in the slot.
    ZeControl* anchor = column < 0 ? static_cast<ZeControl*>(outputTransformationButton)
                                   : static_cast<ZeControl*>(transformationButtons[row][column]);
    ZeEnvelope* shape = nullptr;
    bool* enabledFlag = nullptr;
    if (column < 0)
    {
        shape = m.GetOutputTransformation();
        enabledFlag = &m.transformationEnabled;
    }
    else
    {
        ZeParameterModulation::Source& source = m.GetSource(row, column);
        if (!source.transformation)
        {
            // A source gets its transformation the first time one is asked for. It is built
            // completely and moved into the source as the last step under the source's lock, so
            // code that takes the same lock finds either none or a finished one.
            ZeLockGuard guard(*source.lock, true, 1);
            auto created = std::make_unique<ZeEnvelope>();
            // The envelope borrows the source's lock and does not own it, so the source must keep
            // the lock for as long as the envelope exists.
            created->lock = source.lock.get();
            // A transformation is drawn: the drawing kind edits it by strokes as well as points.
            created->kind = ZeEnvelope::Drawing;
            // The output range is -1 to 1, so a transformation can turn a source's values
            // negative. It is set before Reset, which then works with the final range.
            created->minY = -1.0;
            created->maxY = 1.0;
            created->Reset(0.0, 1.0);
            source.transformation = std::move(created);
        }
        // This runs for an existing transformation as well as a new one, and after the lock above
        // has been released.
        source.PrepareTransformation();
        shape = source.transformation.get();
        enabledFlag = &source.transformationEnabled;
    }
    // By this point an earlier pop-up has already been closed, so a missing shape leaves no
    // transformation window open.
    if (shape == nullptr)
        return;
    // The window edits the shape and the enabled flag in place through plain pointers into the
    // modulation, so it must not outlive them.
    m_transformation = std::make_unique<ZeEnvelopeEditorWindow>(anchor, ZeString("TransformationEditor"),
                                                                ZeString("Transformation"), shape);
    ZeContentPtr enableContent = ZeContentPtr_LiteralIcon("Enable", kZeIconEnable, 1, 1);
    m_transformation->AddEnableButton(enabledFlag, enableContent);
    m_transformation->ShowPositionMarker().ValueRequestEvent.AddHandler(
        this,
        [this, column, row](ZePositionMarkerGraph*& marker)
        {
            // The input is read each time the marker asks for its position, so the marker follows
            // the playing modulation. The last argument is false here, while the meters pass true.
            ZeParameterModulation& mod = *m_modulation;
            double x = 0.0;
            if (column < 0)
                x = mod.GetDisplayTotal(false);
            else
                x = mod.GetSourceDisplayValue(column, row, false);
            if (marker != nullptr)
                marker->SetPosition(x);
        });
    // The editor's own switch of the output transformation repaints the open pop-up, whose curve
    // shows the state; the link ends with the pop-up.
    if (outputTransformationEnable != nullptr)
    {
        ZeEnvelopeEditorWindow* popup = m_transformation.get();
        outputTransformationEnable->clickEvent.AddHandlerUnique(popup, [popup](ZeControlEventArgs&)
                                                                { popup->RequestRepaint(); });
    }
    m_transformationColumn = column;
    m_transformationRow = row;
    m_transformation->ShowWindow();
}

void ZeModulationEditor::ToggleSourceSettings(int32_t column, int32_t row)
{
    // The window belongs to the source and not to the slot: two slots that use the same source
    // index share it, and a request from either one shows or hides it. A slot without a source, or
    // one whose source has no editor, does nothing.
    ZeModulatorSet* set = m_modulation->GetModulatorSet();
    const int32_t index = m_modulation->GetSource(row, column).index;
    ZeModulationSource* source = set != nullptr ? set->GetSource(index) : nullptr;
    if (source == nullptr || !source->HasEditor())
        return;
    // The source's window stays while the editor lives: a second request hides what the first
    // showed, the next one shows it again where the user left it.
    if (m_sourceSettings && index == m_sourceSettingsIndex)
    {
        const ZeSize shown = m_sourceSettings->GetShownSize();
        if (m_sourceSettings->IsVisibleWithParents(true) && shown.width > 0 && shown.height > 0)
            m_sourceSettings->HideWindow();
        else
            m_sourceSettings->ShowWindow();
        return;
    }
    m_sourceSettings.reset();
    // The index is cleared before the new window is created and set only after that has succeeded.
    // If creation fails it stays at -1 and does not point to a window that is gone.
    m_sourceSettingsIndex = -1;
    // The source's window stands over the plug-in's editor, as the source's other windows do.
    ZeControl* owner = this;
    // If there is no plug-in, or its editor has no window, this modulation window stays the owner.
    if (ZeAudioPlugin* plugin = PluginOf(*m_modulation))
        if (ZeControl* editorWindow = ZeAudioPluginEditor::Of(plugin)->GetEditorWindow())
            owner = editorWindow;
    m_sourceSettings = CreateSourceSettingsWindow(owner, *source);
    if (!m_sourceSettings)
        return;
    m_sourceSettingsIndex = index;
    m_sourceSettings->ShowWindow();
}
