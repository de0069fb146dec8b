// ZeTimeGraphSettings: building the window, its handlers and its presets.
#include "graphs/meters/ZeTimeGraphSettings.h"

#include "bindings/ZeValueBinding.h"
#include "bindings/ZeValueBindingEnum.h"
#include "controls/ZeButton.h"
#include "controls/ZeCheckBox.h"
#include "controls/ZeColorSelectButton.h"
#include "controls/ZeControlBuilder.h"
#include "controls/ZeStatic.h"
#include "controls/panels/ZePanel.h"
#include "controls/values/ZeKnob.h"
#include "controls/values/ZeSwitcher.h"
#include "controls/values/ZeValueButton.h"
#include "core/ZeVariant.h"
#include "core/module/ZeFrameworkGlobals.h"
#include "core/text/format/ZeFormatter.h"
#include "dialogs/ZeDialogs_Internal.h"
#include "dialogs/presets/ZePresetBar.h"
#include "drawing/ZeContent.h"
#include "graphs/ZeGraphStore_Internal.h"
#include "graphs/meters/ZeMeterSettings.h"
#include "graphs/meters/ZeMeters.h"
#include "gui/ZeCaptionButton.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"
#include "io/xml/ZeXMLElement.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace
{
// Builds the window that edits a ZeMeters panel in place, answers its controls, and saves and
// loads its presets. Most bindings point straight at fields of the panel or of its graph meters,
// so the handlers only have to make the meters follow. The show boxes differ: they edit byte
// copies in m_shownStates, which the box handlers and LoadPreset copy to the graphs and
// SyncGraphBoxes copies back. The constructor fills the graph and group lists before it builds the
// panels, because the click handlers keep indexes into those lists.
const char* const kTempoSyncTexts[25] = {"Off",   "32",   "32 T",   "16",   "16 T",   "8",     "8 T",   "4",     "4 T",
                                         "2",     "2 T",  "1",      "1 T",  "1/2",    "1/2 T", "1/4",   "1/4 T", "1/8",
                                         "1/8 T", "1/16", "1/16 T", "1/32", "1/32 T", "1/64",  "1/64 T"};

// Chooses the control the new window is created under: the parent of the owner's window when that
// parent is a root. In the remaining cases, a null owner included, DialogRootFor decides.
ZeControl* SettingsRootFor(ZeControl* owner)
{
    ZeControl* w = owner ? owner->window : nullptr;
    if (w && w->parent && w->parent->flags.isRoot)
        return w->parent;
    return ze::detail::DialogRootFor(owner);
}

// The framework's text of the key, or the fallback while the key has no text.
ZeString HelpText(const char* key, const char* fallback)
{
    ZeString text = ZeFrameworkGlobals::Get().GetText(ZeString::FromUTF8(key));
    return text.IsEmpty() ? ZeString::FromUTF8(fallback) : text;
}

// Turns a display text into a control id, so "Peak 1" becomes "Peak1". LoadAttributePreset builds
// its attribute names through this same function, so a change here would also change which stored
// attributes are found. Two names that differ only in dropped characters get the same id.
ZeString Alphanumeric(const ZeString& text)
{
    // KeepAlphanumeric edits the string in place, so it works on a copy and the caller's text
    // stays usable as a caption.
    ZeString kept = text;
    kept.KeepAlphanumeric();
    return kept;
}

ZeLayout* LastLayoutOf(ZeControl* control) noexcept
{
    return control->layouts.Count() > 0 ? control->layouts[control->layouts.Count() - 1] : nullptr;
}

// Does nothing when the parent has no layout, which leaves the control without a place and reports
// no error. The parent's layout therefore has to be created before this is called.
void AddToLast(ZeControl* parent, ZeControl* control)
{
    if (ZeLayout* layout = LastLayoutOf(parent))
        layout->AddControl(control);
}

using OptionalLock = ze::detail::OptionalLockGuard;
} // namespace

// The parent may be null, and each use of it here allows for that. The panel may not: its fields
// are bound and read without a check.
ZeTimeGraphSettings::ZeTimeGraphSettings(ZeControl* parent, ZeMeters* panel)
    : ZeControl(SettingsRootFor(parent), ZeString("TimeGraphSettings"))
    , meters(panel)
{
    InitializeAsWindow(parent ? parent->window : nullptr, ZeString("Time-graph settings"));
    // The handler is attached here, but the timer starts further down and only if the panel offers
    // detection or tempo sync. Without both features no tick occurs.
    refreshTimer.TickEvent.AddHandler(this, [this](ZeTimerEventArgs&) { OnRefresh(); });
    ZeControlBuilder::AddCloseButton(this, ZeContentPtr());
    ZeString presetName("TimeGraphSettings");
    // The id of the owner's window becomes part of the preset name, so owners in windows with
    // different ids use different names. Without an owner window the plain name stays.
    if (parent && parent->window)
        presetName.Append(Alphanumeric(parent->window->id));
    presets.Setup(this, presetName, this, ZeString());
    ZePresetBar::CreatePresetButtons(presets, this, 1, false, true, true);

    auto* options = new ZePanel(this, ZeString("Options"), false);
    (new ZeSideLayout(this, 2))->AddControl(options);
    // The value is seconds per pixel: at the default of 0.005, 200 pixels show one second. A
    // smaller value makes the graph move faster.
    auto* resolution = new ZeValueBindingDouble(ZeValueRef<double>(&meters->secondsPerPixel), 1e-6, 1.0, 0.005);
    resolutionKnob = ZeControlBuilder::AddKnobToGrid(options, ZeContentPtr(ZeString("Resolution"), 24),
                                                     ZeString("Resolution"), resolution, true);
    resolutionKnob->SetHelp(ZeString("<name>Resolution</name> controls the time it takes for the graph to move one "
                                     "pixel. Therefore this actually controls the display speed."));
    resolutionKnob->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnResolution(); });
    if (meters->features & ZeMeters::kDetectFeature)
    {
        auto* detect = new ZeButton(options, ZeString("Detect"), ZeContentPtr(ZeString("Detect"), 24));
        detect->switchable = true;
        // The button is bound to the panel's flag, so OnDetect does not have to set it.
        detect->BindSwitched(&meters->detect);
        detect->layoutRatio = {0, 0};
        AddToLast(options, detect);
        detect->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnDetect(); });
        detect->SetHelp(ZeString(
            "<name>Detect</name> enables automatic pitch detection, which lets the plugin detect and update the "
            "<reference>Resolution</reference> on the fly. This basically transforms the analyzer into an oscilloscope "
            "as you can see individual periods of the signal. However note that since the time-graphs show integral "
            "meters and are not designed to be an oscilloscope, it doesn't work perfectly, mainly as one period will "
            "rarely fit the screen and the whole screen will most likely be slightly moving especially for higher "
            "frequencies."));
        refreshTimer.Start(500);
    }
    if (meters->features & ZeMeters::kTempoSyncFeature)
    {
        // The field stores the index into the text table, 0 for "Off" and 15 for "1/4". Reordering
        // the texts would change the meaning of stored values, and the count 25 has to agree with
        // the upper limit of 24 in LoadAttributePreset.
        auto* binding = new ZeValueBinding_NameList(ZeValueRef<int32_t>(&meters->tempoSyncValue), kTempoSyncTexts, 25);
        auto* sync = new ZeSwitcher(options, ZeString("TempoSync"), binding, true, true);
        ZeControlBuilder::AddWithLabel(options, ZeContentPtr(ZeString("Tempo sync"), 24), sync);
        sync->SetHelp(ZeString("<name>Tempo sync</name> lets you synchronize the time-graphs to the current tempo. "
                               "This way the graphs will be repeating at the selected synchronization rate."));
        // Either feature alone needs the timer, so both blocks start it, with the same period.
        refreshTimer.Start(500);
    }
    // Static mode and "Process hidden graphs" are switches on the window's caption.
    if (meters->staticModeButtonOffered)
    {
        auto* b = new ZeCaptionButton(ZeString("TimeGraphStatic"), ZeContentPtr(ZeString("Static mode"), 24), false,
                                      ZeBoolBinding::Outside(&meters->staticMode));
        b->SetHelp(HelpText("FM_TimeGraphStatic", "In static mode the graphs stay in place and the current position "
                                                  "moves from left to right."));
        b->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnStaticMode(); });
        AddCaptionButton(b);
    }
    auto* hidden =
        new ZeCaptionButton(ZeString("ProcessHiddenGraphs"), ZeContentPtr(ZeString("Process hidden graphs"), 24), false,
                            ZeBoolBinding::Outside(&meters->processHiddenGraphs));
    hidden->SetHelp(HelpText("FM_ProcessHiddenGraphs", "Hidden graphs keep recording, so that they are complete when "
                                                       "they are shown again."));
    hidden->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnProcessHidden(); });
    AddCaptionButton(hidden);

    for (ZeGraphMeterSettings* g : meters->GetGraphMeters())
    {
        // A meter skipped here gets no row and adds no group. The group buttons and the presets
        // leave it alone too, since they walk the graphs list.
        if (!g->available)
            continue;
        graphs.Add(g);
        if (g->groupList.IsEmpty())
            continue;
        ZeArray<ZeString> parts;
        g->groupList.SplitByChar(u',', parts);
        for (const ZeString& name : parts)
        {
            // Empty parts come from doubled or trailing commas, as in "Level,,Pitch", and must not
            // become a group without a name.
            if (name.IsEmpty())
                continue;
            int32_t at = 0;
            bool present = false;
            // Walks to the first entry that is not smaller than the name, which is either its
            // duplicate or the place to insert it. With "Level" and "Stereo" present, "Pitch"
            // stops at index 1 and goes between them, while "level" equals entry 0 and is dropped,
            // so the first spelling stays. A name larger than all entries ends at Count() and is
            // appended.
            for (; at < groups.Count(); ++at)
            {
                const int32_t order = groups[at].CompareNoCase(0, name, 0, 2147483647);
                present = order == 0;
                if (order >= 0)
                    break;
            }
            if (!present)
                groups.Insert(at, name);
        }
    }
    auto* panels = new ZePanel(this, ZeString("Panels"), false);
    (new ZeSideLayout(this, 2))->AddControl(panels);
    // BuildGroups and BuildGraphs place their panels through AddToLast, which needs this layout to
    // exist first.
    new ZeLineLayout(panels, 0);
    if (groups.Count() > 0)
        BuildGroups(panels);
    BuildGraphs(panels);
}

ZeTimeGraphSettings::~ZeTimeGraphSettings()
{
    // The tick handler uses this window, so the timer is stopped before the members are destroyed.
    refreshTimer.Stop();
}

void ZeTimeGraphSettings::OnRefresh()
{
    // With detection off and the sync index at 0, a tick ends at this test and repaints nothing.
    if (resolutionKnob && (meters->detect || meters->tempoSyncValue != 0))
        resolutionKnob->Invalidate();
}

// Adds one grid row of three cells per group: the name, "Solo" and "Show/Hide".
void ZeTimeGraphSettings::BuildGroups(ZeControl* parent)
{
    auto* panel = new ZePanel(parent, ZeString("Groups"), true);
    panel->SetCaption(ZeString("Groups"), 2);
    panel->layoutRatio.x = 0;
    panel->SetHelp(ZeString("<name>Groups panel</name> lets you show or hide multiple graphs at once using the "
                            "provided groups."));
    AddToLast(parent, panel);
    auto* grid = new ZeLayoutGrid(panel, 3);
    for (int32_t i = 0; i < groups.Count(); ++i)
    {
        grid->AddControl(
            ZeStatic::ZeStatic_Caption(panel, Alphanumeric(groups[i]), ZeContentPtr(groups[i], 24), false));
        auto* solo = new ZeButton(panel, ZeString("Solo"), ZeContentPtr(ZeString("Solo"), 24));
        // The index is captured by value and stays valid because the groups list is not changed
        // after the constructor has filled it.
        solo->clickEvent.AddHandler(this, [this, i](ZeControlEventArgs&) { OnGroupSolo(i); });
        grid->AddControl(solo);
        auto* show = new ZeButton(panel, ZeString("Show"), ZeContentPtr(ZeString("Show/Hide"), 24));
        show->clickEvent.AddHandler(this, [this, i](ZeControlEventArgs&) { OnGroupShow(i); });
        grid->AddControl(show);
    }
}

// Places one row per graph into the current panel, which starts as the global one and moves on
// with each new category. Graphs of a category have to follow each other: "Level", "Level",
// "Pitch" gives two panels, but "Level", "Pitch", "Level" gives three. Graphs without a category
// that come first stay in the global panel.
void ZeTimeGraphSettings::BuildGraphs(ZeControl* parent)
{
    auto* panel = new ZePanel(parent, ZeString("Graphs"), true);
    panel->SetCaption(ZeString("Graphs"), 2);
    panel->SetHelp(ZeString("<name>Graphs panel</name> contains all available graphs and lets you show or hide "
                            "each of them, and change their visual properties."));
    AddToLast(parent, panel);
    auto* global = new ZePanel(panel, ZeString("GlobalGraphs"), false);
    (new ZeSideLayout(panel, 2))->AddControl(global);
    ZeControl* current = global;
    ZeLayout* grid = new ZeLayoutGrid(global, 3);
    ZeLayout* categoryGrid = nullptr;
    ZePanel* rowStart = nullptr;
    ZeString previous;
    // Sized once, before the loop, because each check box gets the address of its element. Growing
    // the vector later would leave the boxes pointing at freed memory, so other code may only
    // write to existing elements.
    m_shownStates.assign(static_cast<size_t>(graphs.Count()), 0);
    for (int32_t i = 0; i < graphs.Count(); ++i)
    {
        ZeGraphMeterSettings* g = graphs[i];
        if (!g->category.IsEmpty() && !g->category.EqualsNoCase(previous))
        {
            // Created with the first category, so a panel whose graphs have none gets no empty
            // grid.
            if (!categoryGrid)
                categoryGrid = new ZeLayoutGrid(panel, 2);
            auto* category = new ZePanel(panel, Alphanumeric(g->category), true);
            category->SetCaption(g->category, 2);
            // The caption shows the colour of the category's first graph beside its name.
            ZeContentPtr row;
            row.Edit().SetSTMLText(
                ZeFormatter(
                    ZeString(
                        "<tr><td width=16 valign=center><rectangle color={1} width=12 height=12 /></td><td>{0}</td>"))
                    .AddString(g->category)
                    .AddString(g->color.ToHexString())
                    .GetText());
            category->SetCaptionContent(row);
            category->flags.collapsable = true;
            category->SetCollapsed(ZeBoolBinding::Value(true));
            // The two panels of one grid row collapse and expand together.
            if (rowStart)
            {
                // Links the two panels to each other and clears rowStart, so the next category
                // begins a new row. Of three categories the first two are linked and the third
                // keeps no partner.
                rowStart->collapseRingNext = category;
                category->collapseRingNext = rowStart;
                rowStart = nullptr;
            }
            else
                rowStart = category;
            categoryGrid->AddControl(category);
            current = category;
            grid = new ZeLayoutGrid(category, 3);
        }
        previous = g->category;
        const ZeString key = Alphanumeric(g->name);
        // Set before the box is created, so that the box starts out with the graph's real state.
        m_shownStates[static_cast<size_t>(i)] = g->shown ? 1 : 0;
        ZeString enableId = key;
        enableId.Append(ZeString("Enable"));
        auto* box = new ZeCheckBox(current, enableId, ZeContentPtr(g->name, 24),
                                   ZeCheckStateReference::Outside(&m_shownStates[static_cast<size_t>(i)]));
        box->layoutRatio.x = 0;
        // The box changes only the byte in m_shownStates. The flag has to reach the graph before
        // OnGraphEnable runs, because the relayout there concerns the graph and not the byte.
        box->ChangeEvent.AddHandler(this,
                                    [this, i](ZeControlEventArgs&)
                                    {
                                        graphs[i]->shown = m_shownStates[static_cast<size_t>(i)] != 0;
                                        OnGraphEnable(i);
                                    });
        grid->AddControl(box);
        // The grid has three columns, so a graph without a colour gets a spacer to keep its
        // opacity button in the third.
        if (g->hasColor)
        {
            ZeString colorId = key;
            colorId.Append(ZeString("Color"));
            auto* color = ZeColorSelectButton::ZeColorSelectButton_Bound(current, colorId, &g->color);
            color->layoutRatio.x = 0;
            // A colour change needs the same relayout as an opacity change, so both use one
            // handler.
            color->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnOpacity(); });
            grid->AddControl(color);
        }
        else
            grid->AddControl(ZeControl::ZeControl_Spacer(current, ZeString(), {0, 0}));
        ZeString opacityId = key;
        opacityId.Append(ZeString("Opacity"));
        auto* opacity = new ZeValueBindingDouble(ZeValueRef<double>(&g->opacity), 0.0, 1.0, g->opacityDefault);
        opacity->SetSteps(0.00025, 0.0025);
        auto* button = new ZeValueButton(current, opacityId, opacity, true);
        button->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnOpacity(); });
        grid->AddControl(button);
    }
}

// Copies in the opposite direction to the box handlers, and is needed after code has changed the
// shown flags itself. The boxes are bound to plain bytes and do not learn of the change, hence the
// repaint.
void ZeTimeGraphSettings::SyncGraphBoxes()
{
    for (int32_t i = 0; i < graphs.Count(); ++i)
        m_shownStates[static_cast<size_t>(i)] = graphs[i]->shown ? 1 : 0;
    Invalidate();
}

// The knob's binding writes secondsPerPixel, and the samples per pixel have to be brought in line
// with it. LoadPreset makes the same call after loading a resolution.
void ZeTimeGraphSettings::OnResolution()
{
    meters->UpdateSamplesPerPixel();
}

// Runs for switching on as well as off; the new state is in meters->detect.
void ZeTimeGraphSettings::OnDetect()
{
    meters->CreatePitchDetector();
}

void ZeTimeGraphSettings::OnStaticMode()
{
    meters->ResetHistory();
}

void ZeTimeGraphSettings::OnProcessHidden()
{
    // Only switching the option on needs work here; switching it off returns without taking the
    // lock.
    if (!meters->processHiddenGraphs)
        return;
    OptionalLock guard(meters->lock);
    // Static mode passes the panel's current position, and the moving display passes -1.
    // OnGraphEnable follows the same rule.
    meters->SetHistoryPosition(meters->staticMode ? meters->position : -1);
}

void ZeTimeGraphSettings::OnGraphEnable(int32_t graph)
{
    // While hidden graphs are not processed, a graph that was hidden has a gap in its recording,
    // so it starts afresh and the history position is set again. With processing on there is no
    // gap and the relayout is enough.
    if (!meters->processHiddenGraphs)
    {
        // The guard lives only in this block, so the lock is released again before Relayout runs.
        OptionalLock guard(meters->lock);
        // The group buttons pass -1, which fails this test: no single graph is reset, but the
        // history position is still set.
        if (graph >= 0 && graph < graphs.Count())
            graphs[graph]->Reset();
        meters->SetHistoryPosition(meters->staticMode ? meters->position : -1);
    }
    meters->Relayout();
}

void ZeTimeGraphSettings::OnOpacity()
{
    meters->Relayout();
}

void ZeTimeGraphSettings::OnGroupSolo(int32_t group)
{
    if (group < 0 || group >= groups.Count())
        return;
    const ZeString& name = groups[group];
    // Every listed graph is set, not just the members, so a graph with an empty group list is
    // hidden by any Solo.
    for (ZeGraphMeterSettings* g : graphs)
        g->shown = g->groupList.FindNoCase(name) >= 0;
    SyncGraphBoxes();
    // One call after the loop serves the whole group, so the panel is laid out once and not once
    // per graph.
    OnGraphEnable(-1);
}

void ZeTimeGraphSettings::OnGroupShow(int32_t group)
{
    if (group < 0 || group >= groups.Count())
        return;
    const ZeString& name = groups[group];
    // Stays empty until the first member is met, whose state then decides for the whole group. If
    // the members are shown, hidden, hidden, the first click hides all three and the second shows
    // all three.
    std::optional<bool> show;
    for (ZeGraphMeterSettings* g : graphs)
    {
        if (g->groupList.FindNoCase(name) < 0)
            continue;
        if (!show)
            show = !(g->shown && g->available);
        g->shown = *show;
    }
    SyncGraphBoxes();
    OnGraphEnable(-1);
}

bool ZeTimeGraphSettings::SavePreset(ZeXMLElement& preset, int32_t presetIndex, ZeControl* parent, bool alreadyNamed,
                                     const ZeString& proposedName)
{
    // When the base class reports failure, the guide values are not written.
    if (!ZeControl::SavePreset(preset, presetIndex, parent, alreadyNamed, proposedName))
        return false;
    ZeStoreContext save{ZeStoreContext::kSaving, &preset};
    // LoadPreset passes the same name, start index and default to this call; they have to stay
    // equal on both sides for the values to be found again.
    save.StoreIndexedDoubles(meters->guideValues, ZeString("Guide"), 0, 1.0);
    return true;
}

bool ZeTimeGraphSettings::LoadPreset(ZeXMLElement& preset, ZeControl* window)
{
    (void)window;
    ZeStoreContext load{0, &preset};
    // Read before the formats are told apart, so the guides load from both kinds of preset.
    load.StoreIndexedDoubles(meters->guideValues, ZeString("Guide"), 0, 1.0);
    // A guide that is no number or infinite has no place on the graph: it goes back to its default.
    for (double& guide : meters->guideValues)
        if (!std::isfinite(guide))
            guide = 1.0;
    bool loaded = true;
    if (preset.FindSubItem(ZeString("state")))
    {
        // A failed load is only remembered for the return value. The copying and refreshing below
        // still run, so the panel and the boxes agree either way.
        loaded = ZeControl::LoadPreset(preset);
        // The show boxes work on copies of the graphs' flags; a loaded state reaches the graphs here.
        for (int32_t i = 0; i < graphs.Count(); ++i)
            graphs[i]->shown = m_shownStates[static_cast<size_t>(i)] != 0;
    }
    else
    {
        // This path writes the shown flags to the graphs directly, leaving the boxes to the sync
        // below.
        LoadAttributePreset(preset);
    }
    // Limits the value whichever path loaded it, and does so before UpdateSamplesPerPixel uses it.
    meters->secondsPerPixel = ZeMeters::LimitSecondsPerPixel(meters->secondsPerPixel);
    // Has to come after the loaded boxes were copied to the graphs; run earlier, it would
    // overwrite them with the old flags.
    SyncGraphBoxes();
    meters->UpdateViews();
    meters->UpdateGraphAxes();
    meters->UpdateSamplesPerPixel();
    meters->Relayout();
    return loaded;
}

void ZeTimeGraphSettings::LoadAttributePreset(ZeXMLElement& preset)
{
    // HasAttribute also selects the attribute that the following GetAttribute() reads, so no other
    // lookup may come between the two. A missing attribute leaves the current setting as it is.
    if (preset.HasAttribute(ZeHashedString(ZeString("Resolution"))))
        meters->secondsPerPixel = ZeMeters::LimitSecondsPerPixel(preset.GetAttribute().ToDouble());
    if (preset.HasAttribute(ZeHashedString(ZeString("Detect"))))
        meters->detect = preset.GetAttribute().ToBool();
    // Keeps the index inside the 25 texts: 30 becomes 24 and -1 becomes 0, which is "Off".
    if (preset.HasAttribute(ZeHashedString(ZeString("TempoSync"))))
        meters->tempoSyncValue = std::clamp(preset.GetAttribute().ToInt(), 0, 24);
    for (ZeGraphMeterSettings* g : graphs)
    {
        ZeString key = Alphanumeric(g->name);
        // A copy, because key itself is extended with "Opacity" below. A graph named "Peak 1" is
        // looked up as "Peak1Enable" and "Peak1Opacity".
        ZeString enable = key;
        enable.Append(ZeString("Enable"));
        if (preset.HasAttribute(ZeHashedString(enable)))
            g->shown = preset.GetAttribute().ToBool();
        key.Append(ZeString("Opacity"));
        // An opacity that is no number keeps the graph's own.
        if (preset.HasAttribute(ZeHashedString(key)))
            if (const double opacity = preset.GetAttribute().ToDouble(); !std::isnan(opacity))
                g->opacity = std::clamp(opacity, 0.0, 1.0);
    }
}
