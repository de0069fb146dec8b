// ZeLFOEditor: construction of the modulator window, its refreshes and the target actions.
//
// [SECTION] opening and closing
// [SECTION] construction
// [SECTION] refreshes
// [SECTION] actions
// [SECTION] the plug-in editor's modulator menu entries
#include "modulation/editors/ZeLFOEditor.h"

#include "bindings/ZeValueBinding.h"
#include "bindings/ZeValueBindingEnum.h"
#include "bindings/ZeValueBindingSpecial.h"
#include "controls/ZeButton.h"
#include "controls/ZeCheckBox.h"
#include "controls/ZeControlBuilder.h"
#include "controls/ZeStatic.h"
#include "controls/edit/ZeEdit.h"
#include "controls/lists/ZeListBox.h"
#include "controls/lists/ZeListModel.h"
#include "controls/panels/ZePanel.h"
#include "controls/panels/ZeTabSet.h"
#include "controls/values/ZeKnob.h"
#include "controls/values/ZeSwitcher.h"
#include "core/ZeException.h"
#include "core/module/ZeFrameworkGlobals.h"
#include "core/threads/ZeLock.h"
#include "dialogs/ZeDialogs_Internal.h"
#include "dialogs/presets/ZePresetBar.h"
#include "drawing/ZeContent.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeStandardIconNames.h"
#include "graphs/envelope/ZeADSREditor.h"
#include "graphs/envelope/ZeSignalGeneratorEditor.h"
#include "graphs/panels/ZeLevelDetectorPanel.h"
#include "graphs/panels/ZeMIDIResetEditor.h"
#include "gui/ZeCaptionButton.h"
#include "gui/ZeControlHelp.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"
#include "gui/windowing/ZeWindows.h"
#include "modulation/ZeLFO.h"
#include "modulation/ZeModulatorBank.h"
#include "modulation/ZeModulatorDetectors.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/editors/ZeEditorRows.h"
#include "modulation/editors/ZeLFOMeters.h"
#include "modulation/editors/ZeLearnActions.h"
#include "modulation/multiparameters/ZeMultiParameterList.h"
#include "platform/ZeWindowMessages.h"
#include "plugin/core/ZeAudioPluginInterface.h"
#include "plugin/editors/equalizer/ZeEqualizerEditor.h"
#include "plugin/editors/panel/ZeParameterControls.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"
#include "plugin/parameters/kinds/ZeNamedChoices.h"
#include "presets/ZePresetManager.h"

#include <algorithm>
#include <cmath>
#include <utility>

// Builds and runs the window that edits one modulator: a tabbed panel with a page for each kind on
// offer, and a panel with the target list and the selected target's settings. Controls bind to the
// modulator's own fields and parameters, or to small mirrors of them. Edits of the target list go
// through Run as an undo step and change the links under the modulator's lock; UpdateParameterList
// then reads them back. A frame handler moves the meters and picks up a kind or target count
// changed elsewhere. A list of open windows keeps one editor per modulator.
const char* const ZeLFOEditor::kModeNames[5] = {"Normal", "Follower", "Envelope", "Random", "Pitch"};

namespace
{
constexpr int32_t kExclusive = 1;
/// The kind each tab stands for when the plug-in has no audio input.
constexpr int32_t kInputlessModes[3] = {0, 2, 3};

ZeString Latin(const char* text)
{
    return ZeString::FromLatin1(text);
}

// Pairs of a modulator and its open window, neither of them owned here. The list is made at its
// first use and is shared by the editors of different plug-in instances, which is why CloseAll has
// to filter by plug-in.
std::vector<std::pair<const ZeLFO*, ZeLFOEditor*>>& OpenEditors()
{
    static std::vector<std::pair<const ZeLFO*, ZeLFOEditor*>> editors;
    return editors;
}

// Makes a button and adds it to the row, so the order of the calls is the order in the row. A
// negative icon number selects the text form, where the id doubles as the caption: "Learn" with -1
// shows the word, "add" with 12 shows icon 12. Zero still counts as an icon.
ZeButton* AddButton(ZeControl* parent, ZeLayout* row, const char* id, int32_t icon, const char* help)
{
    const ZeContentPtr content = icon >= 0 ? ZeContentPtr_LiteralIcon("", icon, 1, 24) : ZeContentPtr(Latin(id), 24);
    auto* button = new ZeButton(parent, Latin(id), content);
    button->SetHelp(Latin(help));
    row->AddControl(button);
    return button;
}

// What the list shows of a link: its own name, else its target's description.
ZeString TargetText(const ZeParameterLink& link)
{
    // An empty name counts as no name, so clearing a target's name brings its description back
    // into the list.
    return link.GetName().IsEmpty() ? link.GetDescription() : link.GetName();
}

// The help texts from here on carry markup for names, values, controls and references. They quote
// captions of controls built further down, such as "Threshold on" or "Action ON", so a caption
// that is renamed there has to be renamed here too.
constexpr const char* kModeHelp =
    "<name>Mode</name> defines the way in which the modulator works. <value>Normal</value> mode makes it a "
    "traditional low-frequency oscillator (LFO) running through the modulator shape. <value>Follower</value> mode "
    "makes it follow the level of the input signal, so that louder passages give higher values. "
    "<value>Envelope</value> mode generates an envelope, triggered by MIDI notes, by the trigger button or by the "
    "level of the audio input. <value>Random</value> mode generates a pseudorandom sequence, smooth or in steps. "
    "<value>Pitch</value> mode detects the pitch of the input and turns it into the modulator value. The follower "
    "and pitch modes are available only in plugins that process audio input. In every mode you can blend in the "
    "LFO using the <control>LFO modulation</control> parameter and project the result onto the modulator shape.";
constexpr const char* kNormalHelp =
    "<name>Normal mode</name> makes the modulator work as a traditional low-frequency oscillator (LFO). The "
    "modulator shape defines the curve, the rate panel its speed, either as a frequency or synchronized to the "
    "tempo of your host, and the MIDI reset lets incoming notes restart the oscillator. The targets of the "
    "modulator follow the curve within the ranges set in the parameters panel.";
constexpr const char* kEnvelopeHelp =
    "<name>Envelope mode</name> makes the modulator generate arbitrary envelopes from input MIDI or by analyzing the "
    "audio input level. Each note-on event starts the envelope and each note-off event releases it, as the "
    "<control>Action ON</control> and <control>Action OFF</control> settings define. With MIDI triggering the "
    "events come from the notes within the channel and note range of the MIDI settings; with audio triggering they "
    "come from the detector, which sends a note-on when the input level rises above <control>Threshold on</control> "
    "and a note-off when it falls below <control>Threshold off</control>. The <control>Trigger</control> button "
    "starts the envelope manually and can itself be a target of another modulator or a multiparameter. The ADSR "
    "editor defines the envelope's shape and times.";
constexpr const char* kRandomHelp =
    "<name>Random mode</name> makes the modulator generate a pseudorandom sequence. The speed is relative to the "
    "tempo of your host, the smoothness removes abrupt edges, and the values can change smoothly, in steps or with "
    "each MIDI note. By default the sequence depends on the position within the project, so that it repeats "
    "identically every time you play the same passage.";
constexpr const char* kSyncGroupHelp =
    "<name>Sync group</name> lets you synchronize the modulators with each other and potentially with other parts of "
    "the plugin. All modulators of the same group share the phase of the first modulator of the group, so that they "
    "run together even when their shapes or ranges differ. A modulator whose group is <value>Disabled</value> runs "
    "on its own. Note that the rate of the modulators of a group is that of the first one; the rates of the others "
    "only matter when they leave the group.";
constexpr const char* kMIDIResetHelp =
    "<name>MIDI reset panel</name> configures the MIDI reset feature, which will reset the oscillator when a MIDI "
    "note is received or its <reference>MIDI reset parameter</reference> is a target of another modulator or "
    "multiparameter. The oscillator then starts again from the phase given here, so that each note meets the same "
    "part of the modulator shape.";
constexpr const char* kFollowerBandPassHelp =
    "<name>Band-pass panel</name> contains parameters of the follower band-pass filter. The filter is applied to the "
    "input before its level is measured, so that the follower reacts only to the chosen frequency band, for example "
    "to the kick drum of a full mix. It is disabled when both frequencies are at their limits.";
constexpr const char* kEnvelopeBandPassHelp =
    "<name>Band-pass panel</name> contains parameters of the envelope detector band-pass. The filter is applied to "
    "the input before its level is compared with the thresholds, so that only the chosen frequency band triggers "
    "the envelope. It is disabled when both frequencies are at their limits.";
constexpr const char* kFollowerModeHelp =
    "<name>Mode</name> controls the way in which the audio level is treated. <value>Linear</value> maps the level "
    "in decibels between <control>Level min</control> and <control>Level max</control> straight onto the modulator "
    "value. <value>Squared</value> squares that value, so that the follower reacts mostly to loud passages. "
    "<value>Logarithmic</value> compresses it, so that quiet passages move the value more. <value>Direct</value> "
    "uses the linear amplitude of the signal instead of decibels, which is closest to what an analog envelope "
    "follower does.";
constexpr const char* kActionOnHelp =
    "<name>Action ON</name> controls what happens when a note-on event occurs (either via audio or MIDI). "
    "<value>Start single</value> starts the envelope unless it is already running. <value>Start</value> starts it "
    "again from its current level. <value>Start forced</value> starts it from the beginning, from zero. "
    "<value>Start legato</value> starts it only when no other note is held. <value>Stop single</value> and "
    "<value>Stop</value> release it instead, and <value>Ignore</value> does nothing.";
constexpr const char* kActionOffHelp =
    "<name>Action OFF</name> controls what happens when a note-off event occurs (either via audio or MIDI). "
    "<value>Stop single</value> releases the envelope when the last held note ends, <value>Stop</value> releases "
    "it at every note-off, the start actions start it again, and <value>Ignore</value> lets it run to its end.";
constexpr const char* kRandomModeHelp =
    "<name>Mode</name> defines the behaviour of the randomizer. <value>Smooth</value> glides between the random "
    "values, with the <control>Smoothness</control> shaping the glides. <value>Steps</value> jumps from one value "
    "to the next at each step of the sequence. <value>Change on MIDI note</value> draws a new value whenever a MIDI "
    "note arrives and holds it until the next one.";
constexpr const char* kAutoTuneHelp =
    "<name>Auto-tune panel</name> contains the automatic tuner parameters. The tuner moves the detected pitch "
    "towards the nearest note, so that the modulator values follow the notes rather than every small deviation of "
    "the input. Only the detected pitch is adjusted; the audio itself is never changed.";
} // namespace

// [SECTION] opening and closing ------------------------------------------------------------------------

ZeLFOEditor* ZeLFOEditor::Find(const ZeLFO* modulator) noexcept
{
    // Compares addresses only and does not read the modulator. A modulator without an open window
    // gives null, which Close relies on.
    for (const auto& entry : OpenEditors())
        if (entry.first == modulator)
            return entry.second;
    return nullptr;
}

// Closes and deletes the modulator's window and tells whether there was one. The entry in the open
// list is taken out by the destructor, not here.
bool ZeLFOEditor::Close(const ZeLFO& modulator)
{
    ZeLFOEditor* open = Find(&modulator);
    if (open == nullptr)
        return false;
    open->HideWindow();
    open->CloseWindow();
    delete open;
    return true;
}

// Replaces an open window of the same modulator instead of reusing it, so there is at most one
// window per modulator and the new one starts at the wanted target. A negative target keeps the
// initial selection. The result is a plain pointer to a window that Close or CloseAll deletes, so
// a caller must not keep it beyond that.
ZeLFOEditor* ZeLFOEditor::Open(ZeLFO& modulator, int32_t target)
{
    Close(modulator);
    auto* editor = new ZeLFOEditor(modulator.GetIndex(), modulator, target);
    editor->ShowWindow();
    return editor;
}

void ZeLFOEditor::CloseAll(const ZeAudioPlugin* plugin)
{
    // The windows are collected before the first one is deleted, because each destructor erases
    // its entry from the open list and would invalidate a loop running over that list.
    std::vector<ZeLFOEditor*> closing;
    for (const auto& entry : OpenEditors())
        if (entry.second->m_plugin == plugin)
            closing.push_back(entry.second);
    for (ZeLFOEditor* editor : closing)
    {
        editor->HideWindow();
        editor->CloseWindow();
        delete editor;
    }
}

// [SECTION] construction -------------------------------------------------------------------------------

ZeLFOEditor::ZeLFOEditor(int32_t index, ZeLFO& modulator, int32_t target)
    : ZeControl(ze::detail::DialogRootFor(ZeAudioPluginEditor::Of(modulator.GetPlugin())->GetEditorWindow()),
                ZeString("Modulator_Editor"))
    , m_plugin(modulator.GetPlugin())
    , m_modulator(modulator)
    , m_index(index)
{
    // Both meter objects exist from the start, even when their pages are never built, so the frame
    // handler and the destructor can call them without a null test.
    for (std::unique_ptr<ZeLFOMeters>& meters : m_meters)
        meters = std::make_unique<ZeLFOMeters>();
    ZeControl* parent = ZeAudioPluginEditor::Of(m_plugin)->GetEditorWindow();
    if (parent != nullptr)
        module = parent->module;
    controlType = 2;
    ZeString caption("Modulator ");
    // The index counts from 0 and the caption from 1: index 0 is titled "Modulator 1".
    caption.Append(ZeString::FromInteger(index + 1));
    InitializeAsWindow(parent, caption);
    minimalClientSize.width = 300;
    flags.saveSubControlState = false;
    SetHelp(ZeFrameworkGlobals::Get().GetText(ZeString("F_Modulator")));
    BuildCaptionButtons();
    ZeControlBuilder::AddCloseButton(this, ZeContentPtr());
    // The destructor does not run for an object whose constructor throws, so a failure while the
    // controls are built has to release the meters here and then pass the exception on.
    try
    {
        // The mode panel and the parameters panel side by side.
        BuildModePanel();
        StartFrames();
        (new ZeSideLayout(this, 0))->AddControl(modePanel);
        // This has to come before the change handler and the refreshes below, which use the list,
        // the learn button and the settings panel without testing them for null.
        BuildParametersPanel();
        (new ZeSideLayout(this, 0))->AddControl(parametersPanel);
        // Changes of the target list that start outside this window, such as targets added while
        // learning, arrive through this event and rebuild the list.
        modulator.OnChange.AddHandler(this, [this](ZeLinkOwnerEventArgs<ZeLFO>&) { UpdateParameterList(true); });
        // This call remembers the kind that is shown, and the list update below remembers the
        // number of targets. Without both, FollowModulator could find a difference at the first
        // frame and refresh everything once more.
        SelectModeTab();
        // Set before the list is filled, because UpdateParameterList clamps the selection to the
        // links there are: target 5 of a modulator with 3 links selects index 2.
        if (target >= 0)
            m_selected = target;
        UpdateParameterList(true);
        flags.minimalSizeValid = false;
        UpdateEnabledStates();
    }
    catch (...)
    {
        // The meters' views lie in this window's controls, which go with the failed window.
        m_meters[0]->Destroy();
        m_meters[1]->Destroy();
        throw;
    }
    // Listed last: a window whose building failed is never found as open.
    OpenEditors().emplace_back(&modulator, this);
}

ZeLFOEditor::~ZeLFOEditor()
{
    // The detector window goes first, while this window, which is its parent and receives its
    // change events, is still whole.
    m_advancedWindow.reset();
    // The meters panels go with this window's controls; their settings stay with the modulator.
    m_meters[0]->Destroy();
    m_meters[1]->Destroy();
    auto& editors = OpenEditors();
    // Searches by the window and not by the modulator, so it takes out exactly this editor's
    // entry.
    editors.erase(std::remove_if(editors.begin(), editors.end(), [this](const auto& e) { return e.second == this; }),
                  editors.end());
}

// Runs an action as one undo step inside the plug-in editor's own action wrapper. The action is
// captured by reference, so it is valid only until Run returns; handlers can therefore capture
// their locals by reference in what they pass.
void ZeLFOEditor::Run(const std::function<void()>& action)
{
    ZeAudioPluginEditor::Of(m_plugin)->RunEditorAction([this, &action] { ZeRunAsUndoStep(m_plugin, action); });
}

// Called after a flag that decides which host parameters exist has been changed. The flag must be
// set before the call, since the reset makes the parameters again from the state it finds.
void ZeLFOEditor::OnParameterSetChanged()
{
    Run([this] { ZeAudioPlugin::Reset(*m_plugin, true); });
}

// Fills the caption strip with the buttons that concern the whole modulator. The R and W buttons
// bind straight to bool fields and need no click handler. Enable stands for a parameter, so it
// binds to the mirror m_enabledShown, which the click handler writes to the parameter and the tick
// handler keeps up to date.
void ZeLFOEditor::BuildCaptionButtons()
{
    auto* random =
        new ZeCaptionButton(ZeString("Random"), ZeContentPtr(ZeString("Random"), 24), false, ZeBoolBinding());
    random->SetHelp(Latin("<name><img icon=randomize/> Random</name> button generates random settings. Presets and "
                          "randomization do not change the set of targets. Hold Shift to undo the previous "
                          "randomization."));
    // Shift is read while the click is handled and chooses between a new randomization and the
    // return to the state before the last one. Either way the change is one undo step.
    random->ClickEvent.AddHandler(this, [this](ZeControlEventArgs&)
                                  { Run([this] { Randomize((GetModifierKeys() & kModifierShift) != 0); }); });
    AddCaptionButton(random);
    ZePresetManager& presets = m_modulator.GetPresets();
    ZePresetBar::CreatePresetButtons(presets, this, 0, false, false, true);
    ZePresetBar::AddClipboardButtons(presets, this);
    // A loaded preset changes the modulator behind the controls, so they are all read again and
    // the processing is given the new shape and detector settings.
    presets.OnPresetLoaded.AddHandler(this, [this](ZePresetEventArgs&) { RefreshAll(); });
    presets.OnRandomized.AddHandler(this, [this](ZePresetEventArgs&) { RefreshAll(); });
    struct Flag
    {
        const char* id;
        const char* text;
        bool* flag;
        const char* help;
    } flags_[] = {{"AutomationR", " R ", &m_modulator.AutomationR,
                   "<name>R</name> button enables automation read. The modulator then takes its output from its "
                   "<reference>Automated value</reference> parameter instead of computing it, so that the values the "
                   "host recorded earlier are played back exactly. Switch it on after recording with the "
                   "<control>W</control> button, when the targets should follow the recorded automation rather than "
                   "the modulator's own curve."},
                  {"AutomationW", " W ", &m_modulator.AutomationW,
                   "<name>W</name> button enables automation write. The modulator then writes every value it "
                   "computes into its <reference>Automated value</reference> parameter, which the host can record "
                   "as automation. Use it to capture a random sequence or the reaction to an input, then switch "
                   "<control>R</control> on to play the recording back."}};
    // The table lives only during this function. What the buttons keep are the pointers to the
    // modulator's own flags, which do not depend on it.
    for (const Flag& f : flags_)
    {
        auto* button =
            new ZeCaptionButton(Latin(f.id), ZeContentPtr(Latin(f.text), 24), false, ZeBoolBinding::Outside(f.flag));
        button->SetHelp(Latin(f.help));
        AddCaptionButton(button);
    }
    // "Map": every mapping of the plug-in's modulators, multiparameters and MIDI.
    ZeAudioPluginEditor::Of(m_plugin)->CreateMapButton(*m_plugin, this);
    ZeContentPtr enable = ZeContentPtr_LiteralIcon("Enable", kZeIconEnable, 1, 24);
    // The switch shows the modulator's "Enabled": a click writes it, and a change made elsewhere
    // (the editor's modulator panel, an undo, a preset) shows at the next frame.
    m_enabledShown = m_modulator.Enabled.IsOn();
    auto* enabled = new ZeCaptionButton(ZeString("Enable"), enable, false, ZeBoolBinding::Outside(&m_enabledShown));
    enabled->switchable = true;
    enabled->SetHelp(m_modulator.Enabled.GetHelpText());
    enabled->ClickEvent.AddHandler(this,
                                   [this](ZeControlEventArgs&)
                                   {
                                       // The handler counts on the button having flipped
                                       // m_enabledShown before the event is raised. SetOn tells
                                       // whether the parameter really changed, and
                                       // OnEnabledChanged runs only in that case.
                                       if (m_modulator.Enabled.SetOn(m_enabledShown))
                                           m_modulator.OnEnabledChanged();
                                       Invalidate();
                                   });
    AddCaptionButton(enabled);
    // Without a window system object there are no ticks, and the switch then follows nothing but
    // its own clicks.
    if (ZeWindows* windows = ZeWindows::Get())
        windows->TickEvent.AddHandler(this, [this, enabled](ZeTimerEventArgs&)
                                      { enabled->SetSwitched(m_modulator.Enabled.IsOn()); });
}

// Builds the tabs and the pages of the mode panel. m_audioInput is decided here once and then used
// by the tab mapping, the enabled states and the side-chain buttons, so that they agree with the
// pages that were really built.
void ZeLFOEditor::BuildModePanel()
{
    // Without an audio input the kinds that listen to it (Follower, Pitch) get no page at all.
    m_audioInput = m_plugin->GetInputBusCount() > 0;
    modePanel = new ZePanel(this, ZeString("LFOMode"), false);
    modeTabs = new ZeTabSet(modePanel, ZeString("LFOMode"), true);
    modeTabs->SetHelp(Latin(kModeHelp));
    modeTabs->layoutRatio = ZePoint{100, 0};
    modeTabs->minimalClientSize.height = 24;
    (new ZeSideLayout(modePanel, 2))->AddControl(modeTabs);
    modePagesPanel = ZePanel::ZePanel_Caption(modePanel, ZeString("LFOModePanel"), ZeString(), 1);
    modePanel->SetOverlayControl(modePagesPanel);
    new ZeOverlayLayout(modePagesPanel);
    // One slot per kind, indexed by the kind's number and not by the tab's. The slots of kinds
    // without a page stay null.
    pages.assign(5, nullptr);
    // The order of these calls is the order of the tabs. With an audio input the tab number equals
    // the kind. Without one the tabs 0, 1, 2 are Normal, Envelope and Random, which is what
    // kInputlessModes and the table in SelectModeTab assume; a new or moved page has to be entered
    // in both.
    BuildNormalPage();
    if (m_audioInput)
        BuildFollowerPage();
    BuildEnvelopePage();
    BuildRandomPage();
    if (m_audioInput)
        BuildPitchPage();
    // Attached after the pages have been added, so OnModeChanged does not run for anything the tab
    // set raises while it is being filled.
    modeTabs->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { Run([this] { OnModeChanged(); }); });
}

// Makes the page of one kind together with its tab and records it under the kind's number. The
// kind has to be from 0 to 4, as it indexes both kModeNames and the five slots of pages, and
// BuildModePanel must have made the tab set and the pages panel before.
ZePanel* ZeLFOEditor::AddPage(int32_t kind, const char* help)
{
    auto* page = new ZePanel(modePagesPanel, Latin(kModeNames[kind]), false);
    page->SetHelp(Latin(help));
    // The cast relies on the overlay layout being the first layout of the pages panel.
    // BuildModePanel makes it right after the panel; another layout put in front of it would break
    // this line.
    static_cast<ZeOverlayLayout*>(modePagesPanel->layouts[0])->AddControl(page);
    ZeContentPtr tab(Latin(kModeNames[kind]), 0);
    tab.Edit().fontIndex = 4;
    modeTabs->AddTab(tab, page, 0);
    // The count is 1 only for the first page added, so that page starts visible and the later ones
    // hidden until their tab is selected.
    page->SetVisible(modeTabs->GetTabCount() == 1);
    pages[static_cast<size_t>(kind)] = page;
    return page;
}

// Makes a switcher with its label. The helper that places the pair is given the parent but no
// layout, so the callers make the grid meant for it on the parent beforehand. Help is optional:
// null leaves the switcher without any.
ZeSwitcher* ZeLFOEditor::AddChoice(ZeControl* parent, const char* id, const char* label, ZeValueBinding* binding,
                                   const char* help)
{
    auto* switcher = new ZeSwitcher(parent, Latin(id), binding, true, true);
    if (help != nullptr)
        switcher->SetHelp(Latin(help));
    ZeControlBuilder::AddWithLabel(parent, ZeContentPtr(Latin(label), 0), switcher);
    return switcher;
}

// Makes a check box that writes a plain bool of the modulator. The handler keeps a reference to
// the flag, so the flag must live as long as the box; a local variable would not do. A null layout
// gives the box a row of its own along the top of the parent.
ZeCheckBox* ZeLFOEditor::AddFlagBox(ZeControl* parent, ZeLayout* layout, const char* id, const char* caption,
                                    bool& flag, const char* help)
{
    auto* box =
        new ZeCheckBox(parent, Latin(id), ZeContentPtr(Latin(caption), 0), ZeCheckStateReference::Value(flag ? 1 : 0));
    box->SetHelp(Latin(help));
    box->ChangeEvent.AddHandler(this, [box, &flag](ZeControlEventArgs&) { flag = box->IsChecked(); });
    (layout != nullptr ? layout : new ZeSideLayout(parent, 2))->AddControl(box);
    return box;
}

// Makes a captioned panel on its own row of the page. With collapsed set, the panel starts closed
// and can be opened; without it, the panel is neither closed nor collapsable, despite the method's
// name. The zero height ratio gives it the height it needs instead of a share of the spare room.
ZePanel* ZeLFOEditor::AddCollapsedPanel(ZeControl* page, const char* id, const char* caption, const char* help,
                                        bool collapsed)
{
    auto* panel = ZePanel::ZePanel_Caption(page, Latin(id), Latin(caption), 1);
    panel->SetHelp(Latin(help));
    panel->layoutRatio.y = 0;
    if (collapsed)
    {
        panel->flags.collapsable = true;
        panel->SetCollapsed(ZeBoolBinding::Value(true));
    }
    (new ZeSideLayout(page, 2))->AddControl(panel);
    return panel;
}

// Adds the side-chain switch to a detector panel; a plug-in without audio input gets none. Several
// panels carry this button for the same parameter, so each button has a bool of its own to show
// and writes it to the parameter when clicked.
void ZeLFOEditor::AddSideChainButton(ZeControl* panel)
{
    if (!m_audioInput)
        return;
    ZeContentPtr content(Latin("Side-chain"), 24);
    // Each bool is allocated on its own because the button and the handler keep its address. In a
    // plain vector of values, adding the next button could move the earlier ones and leave those
    // addresses dangling.
    m_sideChainShown.push_back(std::make_unique<bool>(m_modulator.SideChain.IsOn()));
    bool* shown = m_sideChainShown.back().get();
    auto* button = new ZeCaptionButton(ZeString("Side-chain"), content, false, ZeBoolBinding::Outside(shown));
    button->switchable = true;
    button->SetHelp(m_modulator.SideChain.GetHelpText());
    button->ClickEvent.AddHandler(this, [this, shown](ZeControlEventArgs&) { m_modulator.SideChain.SetOn(*shown); });
    panel->AddCaptionButton(button);
}

// Stacks the shape editor, the rate panel and the MIDI reset panel in one line layout. The rate
// panel holds both a frequency part and a tempo part; both are built at once, and
// UpdateEnabledStates later enables the one that Sync selects.
void ZeLFOEditor::BuildNormalPage()
{
    ZePanel* page = AddPage(0, kNormalHelp);
    new ZeLineLayout(page, 1);
    ZeLayout* line = page->layouts[0];
    signalEditor = new ZeSignalGeneratorEditor(page, ZeString("SignalGenerator"), &m_modulator.GetGenerator(), false,
                                               &ZeParameterControls::ConnectEditorControl);
    signalEditor->SetCaption(Latin("Modulator shape"), 2);
    signalEditor->SetHelp(Latin("<name>Signal generator</name> defines the modulation LFO shape. It is used by the LFO "
                                "generator, but also for the <reference>Project</reference> feature."));
    signalEditor->ChangeEvent.AddHandler(this,
                                         [this](ZeControlEventArgs&)
                                         {
                                             // The table that the processing reads is brought up
                                             // to date first. The reset of the plug-in follows as
                                             // an undoable action.
                                             m_modulator.UpdateShape();
                                             Run([this] { ZeAudioPlugin::Reset(*m_plugin, true); });
                                         });
    line->AddControl(signalEditor);
    // The shape's advanced settings as host parameters: the box sets the generator's flag first,
    // then the plug-in's parameters are made again.
    if (ZeCheckBox* assignable = signalEditor->AddAssignableCheckBox())
        assignable->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnParameterSetChanged(); });
    // The shape's trackers (Custom, Step, Smooth and Advanced) each as wide as it needs, not all as
    // wide as the widest: the row of trackers sets the page's minimal width.
    if (signalEditor->smoothKnob != nullptr && signalEditor->smoothKnob->parent != nullptr)
        for (ZeControl* tracker : signalEditor->smoothKnob->parent->children)
            tracker->layoutRatio.x = 0;

    // The rate: a frequency, or the host's tempo while "Sync" is on.
    auto* rate = ZePanel::ZePanel_Caption(page, ZeString("Rate"), ZeString("Rate"), 2);
    rate->layoutRatio.y = 0;
    rate->SetHelp(Latin("<name>Rate panel</name> contains parameters controlling the speed of the LFO, either as a "
                        "frequency or, with <control>Sync</control> on, in musical units of the host's tempo."));
    line->AddControl(rate);
    auto* sync = new ZeCaptionButton(ZeString("Sync"), ZeContentPtr(ZeString("Sync"), 24), false,
                                     ZeBoolBinding::Outside(m_modulator.Sync.Header.GetSwitchFlag()));
    sync->switchable = true;
    sync->SetHelp(Latin("<name>Sync</name> switch turns the modulator into synced mode, where its speed is not defined "
                        "by frequency, but it uses musical units instead."));
    sync->ClickEvent.AddHandler(this,
                                [this](ZeControlEventArgs&)
                                {
                                    // The button flips the header's flag directly, so the header
                                    // has to be told of the edit. Only then are the two rate parts
                                    // switched over, since that step reads the sync state back.
                                    m_modulator.Sync.Header.OnSwitchEdited();
                                    UpdateEnabledStates();
                                });
    rate->AddCaptionButton(sync);
    syncButton = sync;

    frequencyPanel = new ZePanel(rate, ZeString("Frequency"), false);
    frequencyPanel->layoutRatio.y = 0;
    (new ZeSideLayout(rate, 2))->AddControl(frequencyPanel);
    auto* frequencyGrid = new ZeLayoutGrid(frequencyPanel, 2);
    if (ZeControl* frequency =
            ZeParameterControls::CreateLabel(m_modulator.Frequency, frequencyPanel, frequencyGrid, true, false))
        frequency->minimalClientSize.width = 250;
    static const char* const kSyncGroups[5] = {"Disabled", "1", "2", "3", "4"};
    // The value is used as an index into the five names, so a number outside their range is
    // brought back first: 7 becomes 4, -1 becomes 0. The clamp changes the modulator's own field,
    // not only what is shown.
    m_modulator.PhaseSyncGroup = std::clamp(m_modulator.PhaseSyncGroup, 0, 4);
    AddChoice(frequencyPanel, "PhaseSyncGroup", "Sync group",
              new ZeValueBinding_NameList(ZeValueRef<int32_t>(&m_modulator.PhaseSyncGroup), kSyncGroups, 5),
              kSyncGroupHelp);
    // The box is offered only by a plug-in that has an ARP; elsewhere the flag keeps its value
    // without a control.
    if (m_plugin->GetArp() != nullptr)
        AddFlagBox(frequencyPanel, nullptr, "Arp", "Reset on ARP", m_modulator.ArpReset,
                   "<name>Reset on ARP</name> makes the LFO phase reset every time the ARP position jumps to the "
                   "beginning. This is useful if you want to make the ARP and LFO in sync in a way.");

    syncPanel = new ZePanel(rate, ZeString("Sync"), false);
    syncPanel->layoutRatio.y = 0;
    (new ZeSideLayout(rate, 2))->AddControl(syncPanel);
    auto* set = new ZeButton(syncPanel, ZeString("SetFrequency"), ZeContentPtr(Latin("Set frequency"), 24));
    set->SetHelp(Latin("<name>Set frequency</name> button sets the <reference>Frequency</reference> parameter "
                       "available for the frequency mode so that it matches the current synchronization. Switch "
                       "<control>Sync</control> off afterwards and the modulator keeps its speed, now independent "
                       "of the host's tempo."));
    set->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { Run([this] { SetFrequency(); }); });
    (new ZeSideLayout(syncPanel, 1))->AddControl(set);
    auto* syncGrid = new ZeLayoutGrid(syncPanel, 4);
    ZeValueParameter* syncParameters[5];
    // Fills the array and returns how many entries are valid, so the loop must stop at count; the
    // entries after it are not set. The array has room for five pointers.
    const int32_t count = m_modulator.Sync.GetPanelParameters(syncParameters);
    for (int32_t i = 0; i < count; ++i)
        if (ZeControl* control = ZeParameterControls::CreateLabel(*syncParameters[i], syncPanel, syncGrid, true, true))
            control->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { UpdateEnabledStates(); });

    // The MIDI reset's own panel: the oscillator restarts at a phase when a matching note arrives
    // (a modulator runs single shots as well). Collapsed while the reset is off.
    m_modulator.MIDIReset.singleShotOffered = true;
    midiResetPanel = new ZeMIDIResetEditor(page, false, m_modulator.MIDIReset);
    midiResetPanel->layoutRatio.y = 0;
    midiResetPanel->SetHelp(Latin(kMIDIResetHelp));
    midiResetPanel->flags.collapsable = true;
    midiResetPanel->SetCollapsed(ZeBoolBinding::Value(!m_modulator.MIDIReset.enabled));
    line->AddControl(midiResetPanel);
}

// Builds the page in rows: the range parameters, the detector, three collapsed panels and the
// meters in the room that is left. It is called only when the plug-in has an audio input.
void ZeLFOEditor::BuildFollowerPage()
{
    ZeLFO::Follower& f = m_modulator.m_follower;
    ZePanel* page = AddPage(1, "<name>Follower mode</name> makes the modulator follow the input signal level.");
    auto* grid = new ZeLayoutGrid(page, 6);
    for (ZeValueParameter* p :
         {static_cast<ZeValueParameter*>(&f.LFOModulation), static_cast<ZeValueParameter*>(&f.LevelMin),
          static_cast<ZeValueParameter*>(&f.LevelMax)})
        ZeParameterControls::CreateLabel(*p, page, grid, true, false);
    // A new grid for the feedback switcher, which is placed through the page without naming a
    // layout. It stays empty when AddFeedbackChannel decides that the plug-in has no use for the
    // switcher.
    new ZeLayoutGrid(page, 6);
    AddFeedbackChannel(page);
    new ZeOccupyBorderLayout(page, 0, 10, 0, 0);

    ZePanel* detector = AddCollapsedPanel(
        page, "Detector", "Detector",
        "<name>Detector panel</name> contains the dynamic detector parameters, which control how the signal level is "
        "measured.",
        false);
    AddSideChainButton(detector);
    auto* timing = new ZeLayoutGrid(detector, 6);
    for (ZeValueParameter* p : {static_cast<ZeValueParameter*>(&f.Attack), static_cast<ZeValueParameter*>(&f.Release),
                                static_cast<ZeValueParameter*>(&f.Hold)})
        ZeParameterControls::CreateLabel(*p, detector, timing, true, false);
    auto* advanced = new ZeLayoutGrid(detector, 4);
    ZeParameterControls::CreateLabel(f.RMSLength, detector, advanced, true, false);
    ZeParameterControls::CreateLabel(f.Delay, detector, advanced, true, false);
    AddAdvancedDetectorSettings(detector, advanced, false);

    ZePanel* bandPass = AddCollapsedPanel(page, "BandPass", "Bandpass", kFollowerBandPassHelp, true);
    auto* bandGrid = new ZeLayoutGrid(bandPass, 2);
    for (ZeValueParameter* p :
         {static_cast<ZeValueParameter*>(&f.BandpassMin), static_cast<ZeValueParameter*>(&f.BandpassMax),
          static_cast<ZeValueParameter*>(&f.BandpassQ)})
        ZeParameterControls::CreateLabel(*p, bandPass, bandGrid, true, false);
    ZePanel* projection = AddProjectionPanel(page, true, f.Project, f.Phase, f.IntervalSize);
    projection->layoutRatio.x = 0;
    ZePanel* more = AddCollapsedPanel(
        page, "Advanced", "Advanced",
        "<name>Advanced panel</name> contains some more advanced features of the level follower.", true);
    more->layoutRatio.x = 0;
    // Not used by name, but it must exist before AddChoice, which places its switcher through the
    // panel and not through a grid passed to it.
    auto* moreGrid = new ZeLayoutGrid(more, 2);
    (void)moreGrid;
    AddChoice(more, "Mode", "Mode", new ZeValueBinding_Curve(ZeValueRef<int32_t>(&f.FollowerMode)), kFollowerModeHelp);
    ZeCheckBox* maximize = AddFlagBox(more, nullptr, "Maximize", "Maximize", f.Maximize,
                                      "<name>Maximize</name> enables threshold-based maximization, which treats "
                                      "each input sample as either 0 or 1 by the <control>Threshold</control>.");
    maximize->layoutRatio.x = 0;
    ZeParameterControls::CreateLabel(f.Threshold, more, new ZeLayoutGrid(more, 2), true, false);
    // The three collapsible panels open one at a time.
    bandPass->collapseRingNext = projection;
    // Together with the lines around it this closes the ring: band-pass leads to projection,
    // projection to advanced, advanced back to band-pass. A panel added to the group has to be
    // linked in on both sides, or the chain no longer reaches all of them.
    projection->collapseRingNext = more;
    more->collapseRingNext = bandPass;
    AddMeterPanel(page, 0);
}

// Builds the trigger settings, the MIDI and audio detector panels, the projection and the envelope
// editor. Without an audio input the choice of trigger, the audio panels and the meters are left
// out, and the envelope editor gets the whole remaining page.
void ZeLFOEditor::BuildEnvelopePage()
{
    ZeLFO::Envelope& e = m_modulator.m_envelope;
    ZePanel* page = AddPage(2, kEnvelopeHelp);
    auto* grid = new ZeLayoutGrid(page, 4);
    (void)grid;
    if (m_audioInput)
    {
        // The trigger source decides which detector panels are usable, so each change goes through
        // UpdateEnabledStates.
        AddChoice(page, "Mode", "Mode", new ZeValueBinding_TriggerSource(ZeValueRef<int32_t>(&e.AudioTrigger)),
                  "<name>Mode</name> controls if the envelope is triggered by audio or by MIDI input.")
            ->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { UpdateEnabledStates(); });
        AddFeedbackChannel(page);
    }
    // The last layout is still the grid made at the top of the page, as long as nothing between
    // has added another one.
    ZeParameterControls::CreateLabel(e.LFOModulation, page, page->layouts[page->layouts.Count() - 1], true, false);
    // The defaults of a new envelope: note-on starts it once, note-off stops it once.
    AddChoice(page, "ActionOn", "Action ON", new ZeValueBinding_IntChoice7(ZeValueRef<int32_t>(&e.ActionOn), 0),
              kActionOnHelp);
    AddChoice(page, "ActionOff", "Action OFF", new ZeValueBinding_IntChoice7(ZeValueRef<int32_t>(&e.ActionOff), 4),
              kActionOffHelp);
    // The manual trigger: the button shows the "Trigger" parameter, which links may move as well.
    auto* trigger = new ZeButton(page, ZeString("Trigger"), ZeContentPtr(Latin("Trigger"), 24));
    trigger->switchable = true;
    // The button can show only a bool, while the trigger is a parameter, so m_triggerShown mirrors
    // it. It is written from both sides: by a click, and by the parameter's own change event when
    // a link or the host moves it.
    m_triggerShown = e.Trigger.IsOn();
    trigger->BindSwitched(&m_triggerShown);
    trigger->SetHelp(e.Trigger.GetHelpText());
    trigger->clickEvent.AddHandler(this,
                                   [this](ZeControlEventArgs&)
                                   {
                                       // A click flips the parameter as it is now (a posted change
                                       // may have shown an older state meanwhile).
                                       ZeSwitchParameter& parameter = m_modulator.m_envelope.Trigger;
                                       // The new state is derived from the parameter and not from
                                       // the mirror. If a link has just switched the trigger on
                                       // while the button still shows off, the click switches it
                                       // off, which is the opposite of what is really set.
                                       m_triggerShown = !parameter.IsOn();
                                       parameter.SetOn(m_triggerShown);
                                       parameter.NotifyChange(true, false, true);
                                   });
    // Registered in the name of the button and not of the window, because the handler repaints the
    // button. It copies the parameter into the mirror before repainting, as the button draws the
    // mirror.
    e.Trigger.OnChange.AddHandlerUnique(trigger,
                                        [this, trigger](ZeParameterEventArgs&)
                                        {
                                            m_triggerShown = m_modulator.m_envelope.Trigger.IsOn();
                                            trigger->Invalidate();
                                        });
    // Has to stay before the border layout below is made: that one becomes the last layout of the
    // page, and the button would land in it instead of the grid.
    page->layouts[page->layouts.Count() - 1]->AddControl(trigger);
    new ZeOccupyBorderLayout(page, 0, 10, 0, 0);

    ZePanel* midi = AddCollapsedPanel(page, "MIDI", "MIDI settings",
                                      "<name>MIDI panel</name> contains parameters of the MIDI event detector.", true);
    // Remembered in a group of its own, so that UpdateEnabledStates can switch the MIDI panels
    // against the audio ones.
    midiTriggerPanels.push_back(midi);
    new ZeLayoutGrid(midi, 6);
    static const char* const kChannels[17] = {"All", "1",  "2",  "3",  "4",  "5",  "6",  "7", "8",
                                              "9",   "10", "11", "12", "13", "14", "15", "16"};
    // The channel is an index into the 17 names: 0 means every channel and 1 to 16 are the
    // channels themselves. A value from outside, such as 20, becomes 16 before the binding uses
    // it.
    e.MIDIChannel = std::clamp(e.MIDIChannel, 0, 16);
    ZeControlBuilder::AddKnobToGrid(midi, ZeContentPtr(Latin("Channel"), 0), ZeString("Channel"),
                                    new ZeValueBinding_NameList(ZeValueRef<int32_t>(&e.MIDIChannel), kChannels, 17),
                                    true);
    ZeControlBuilder::AddKnobToGrid(midi, ZeContentPtr(Latin("Note min"), 0), ZeString("NoteMin"),
                                    new ZeValueBinding_MIDINote(ZeValueRef<int32_t>(&e.MIDINoteMin), 0, 127), true);
    ZeControlBuilder::AddKnobToGrid(midi, ZeContentPtr(Latin("Note max"), 0), ZeString("NoteMax"),
                                    new ZeValueBinding_MIDINote(ZeValueRef<int32_t>(&e.MIDINoteMax), 0, 127), true);
    // Stays null without an audio input; the ring of collapsing panels at the end of the page is
    // built only when it was set.
    ZePanel* bandPass = nullptr;
    if (m_audioInput)
    {
        ZePanel* detector =
            AddCollapsedPanel(page, "Detector", "Detector",
                              "<name>Detector panel</name> contains parameters of the audio event detector.", true);
        audioTriggerPanels.push_back(detector);
        AddSideChainButton(detector);
        auto* rows = new ZeLayoutGrid(detector, 6);
        for (ZeValueParameter* p :
             {static_cast<ZeValueParameter*>(&e.ThresholdOn), static_cast<ZeValueParameter*>(&e.ThresholdOff),
              static_cast<ZeValueParameter*>(&e.DetectorHold), static_cast<ZeValueParameter*>(&e.DetectorAttack),
              static_cast<ZeValueParameter*>(&e.DetectorRelease), static_cast<ZeValueParameter*>(&e.RMSLength)})
            ZeParameterControls::CreateLabel(*p, detector, rows, true, false);
        AddAdvancedDetectorSettings(detector, new ZeLayoutGrid(detector, 4), true);
        bandPass = AddCollapsedPanel(page, "BandPass", "Bandpass", kEnvelopeBandPassHelp, true);
        // Both audio panels belong to the group, so the band-pass is disabled along with the
        // detector while the envelope is triggered by MIDI.
        audioTriggerPanels.push_back(bandPass);
        auto* bandGrid = new ZeLayoutGrid(bandPass, 2);
        for (ZeValueParameter* p :
             {static_cast<ZeValueParameter*>(&e.BandpassMin), static_cast<ZeValueParameter*>(&e.BandpassMax),
              static_cast<ZeValueParameter*>(&e.BandpassQ)})
            ZeParameterControls::CreateLabel(*p, bandPass, bandGrid, true, false);
    }
    ZePanel* projection = AddProjectionPanel(page, true, e.Project, e.Phase, e.IntervalSize);
    // A ring of two panels needs both of them. Without the band-pass the projection panel opens
    // and closes on its own.
    if (bandPass != nullptr)
    {
        bandPass->collapseRingNext = projection;
        projection->collapseRingNext = bandPass;
    }
    // The envelope generator's editor; it edits the generator under its lock (the plug-in's
    // processing lock). Its own caption strip carries its custom shape, percussive, sync and preset
    // buttons.
    adsrEditor = new ZeADSREditor(page, ZeString("Envelope.ADSR"), &e.adsr, nullptr);
    adsrEditor->SetCaption(Latin("ADSR"), 2);
    if (m_audioInput)
    {
        auto* line = new ZeLineLayout(page, 1);
        // The line layout must be the last one on the page when AddMeterPanel runs, because that
        // method puts the envelope's meters into the page's last layout.
        line->AddControl(adsrEditor);
        AddMeterPanel(page, 1);
    }
    else
        page->SetOverlayControl(adsrEditor);
}

// Builds the page of the random sequence. It has no detector and no meters, as this kind does not
// listen to the input, and it exists for every plug-in.
void ZeLFOEditor::BuildRandomPage()
{
    ZeLFO::Random& r = m_modulator.m_random;
    ZePanel* page = AddPage(3, kRandomHelp);
    // A grid for the mode switcher alone. The knobs below are put into the second grid, which is
    // named in their calls.
    new ZeLayoutGrid(page, 2);
    AddChoice(page, "Mode", "Mode", new ZeValueBinding_UpdateMode(ZeValueRef<int32_t>(&r.Mode)), kRandomModeHelp);
    auto* grid = new ZeLayoutGrid(page, 6);
    for (ZeValueParameter* p :
         {static_cast<ZeValueParameter*>(&r.LFOModulation), static_cast<ZeValueParameter*>(&r.Speed),
          static_cast<ZeValueParameter*>(&r.Smoothness)})
        ZeParameterControls::CreateLabel(*p, page, grid, true, false);
    AddFlagBox(page, nullptr, "SyncToLFO", "Synchronize to LFO", r.SyncToLFO,
               "<name>Synchronize to LFO</name> lets you synchronize the speed of the random sequence to LFO (Normal "
               "mode), hence also to your host. The random values then change at the rate set on the Normal page, "
               "including its tempo sync.");
    AddFlagBox(page, nullptr, "EachTargetDifferent", "Each target different", r.EachTargetDifferent,
               "<name>Each target different</name> transforms value for each target, so that you can easily produce "
               "lots of different random values.");
    AddFlagBox(page, nullptr, "TrueRandom", "True random", r.TrueRandom,
               "<name>True random</name> makes the modulator produce a true pseudo-random sequence independent of the "
               "current position within the project. Without it the sequence is computed from the song position, so "
               "that every playback of the same passage gives the same values.");
    new ZeOccupyBorderLayout(page, 0, 10, 0, 0);
    // The compact form of the projection panel. This has to remain the last projection panel that
    // is built, as the highlighting in UpdateEnabledStates goes by the order of creation.
    AddProjectionPanel(page, false, r.Project, r.Phase, r.IntervalSize);
}

// Builds the page of the pitch kind. It is reached only with an audio input, so autoTunePanel
// stays null otherwise and has to be tested before use.
void ZeLFOEditor::BuildPitchPage()
{
    ZePitchDetectorParameters& p = m_modulator.m_pitch;
    ZePanel* page = AddPage(4, "<name>Pitch mode</name> makes the modulator detect the input pitch.");
    auto* grid = new ZeLayoutGrid(page, 6);
    for (ZeValueParameter* v :
         {static_cast<ZeValueParameter*>(&p.LFOModulation), static_cast<ZeValueParameter*>(&p.MinFrequency),
          static_cast<ZeValueParameter*>(&p.MaxFrequency)})
        ZeParameterControls::CreateLabel(*v, page, grid, true, false);
    AddFeedbackChannel(page);
    new ZeOccupyBorderLayout(page, 0, 10, 0, 0);

    ZePanel* shift = AddCollapsedPanel(page, "Shift", "Shift",
                                       "<name>Shift panel</name> lets you shift the detected frequency by specified "
                                       "different amounts. The shifts add up: octaves, semitones and cents.",
                                       false);
    auto* shiftGrid = new ZeLayoutGrid(shift, 6);
    for (ZeValueParameter* v :
         {static_cast<ZeValueParameter*>(&p.ShiftOctaves), static_cast<ZeValueParameter*>(&p.ShiftSemitones),
          static_cast<ZeValueParameter*>(&p.ShiftCents)})
        ZeParameterControls::CreateLabel(*v, shift, shiftGrid, true, false);

    autoTunePanel = AddCollapsedPanel(page, "Auto-tune", "Auto-tune", kAutoTuneHelp, false);
    ZeContentPtr enable = ZeContentPtr_LiteralIcon("Enable", kZeIconEnable, 1, 24);
    // Bound straight to the flag in the modulator, so a click has changed the setting by the time
    // its handler runs. The handler only has to update the highlight that shows the tuner as
    // active.
    auto* tuneOn = new ZeCaptionButton(ZeString("Enable"), enable, false, ZeBoolBinding::Outside(&p.AutoTuneEnable));
    tuneOn->switchable = true;
    tuneOn->SetHelp(Latin("<name><img icon=enable> Enable</name> button enables or disables the auto-tuner."));
    tuneOn->ClickEvent.AddHandler(this, [this](ZeControlEventArgs&) { UpdateEnabledStates(); });
    autoTunePanel->AddCaptionButton(tuneOn);
    auto* tuneGrid = new ZeLayoutGrid(autoTunePanel, 4);
    ZeParameterControls::CreateLabel(p.AutoTuneSpeed, autoTunePanel, tuneGrid, true, false);
    ZeParameterControls::CreateLabel(p.AutoTuneDepth, autoTunePanel, tuneGrid, true, false);

    ZePanel* detector = AddCollapsedPanel(page, "Detector", "Detector",
                                          "<name>Detector panel</name> contains parameters affecting the pitch "
                                          "detection. They set its range, its algorithm and how quickly it follows "
                                          "the input.",
                                          true);
    AddSideChainButton(detector);
    auto* rows = new ZeLayoutGrid(detector, 4);
    ZeParameterControls::CreateLabel(p.MinRecognized, detector, rows, true, false);
    ZeParameterControls::CreateLabel(p.MaxRecognized, detector, rows, true, false);
    auto* modeRow = new ZeLayoutGrid(detector, 4);
    modeRow->SetRatioYOfAll(0);
    ZeParameterControls::CreateLabel(p.DetectionMode, detector, modeRow, true, false);
    auto* tail = new ZeLayoutGrid(detector, 4);
    for (ZeValueParameter* v :
         {static_cast<ZeValueParameter*>(&p.Stabilization), static_cast<ZeValueParameter*>(&p.Speed),
          static_cast<ZeValueParameter*>(&p.Accuracy), static_cast<ZeValueParameter*>(&p.Threshold),
          static_cast<ZeValueParameter*>(&p.FFTSize)})
        ZeParameterControls::CreateLabel(*v, detector, tail, true, false);
}

// Runs at every tick, so it compares two remembered values and does real work only when one
// differs. The refreshes store the new values themselves, which ends the difference. Refresh
// rebuilds the list as well, so the count is tested only when the kind agrees.
void ZeLFOEditor::FollowModulator()
{
    // A change made elsewhere (a state or bank preset load, an undo, the modulators menu) shows at
    // the next frame: the kind with its page and the whole list, or the list alone.
    if (m_modulator.Mode != m_shownMode)
        Refresh();
    else if (m_modulator.GetLinkCount() != m_shownLinkCount)
        UpdateParameterList(true);
}

void ZeLFOEditor::ShowOscillatorPhase()
{
    // The shape editor marks where the oscillator ran in the last block, while the modulator runs.
    if (signalEditor == nullptr || signalEditor->viewer == nullptr)
        return;
    // A phase of -1 lies outside the shape and stands for no position; it is what the viewer gets
    // while the modulator is not runnable.
    const double phase = m_modulator.IsRunnable() ? m_modulator.GetDisplayPhase() : -1.0;
    ZeSignalGenerator& generator = m_modulator.GetGenerator();
    // Repaints only when the mark has moved. A stopped modulator gives -1 at every frame, which
    // equals the stored value after the first one and costs no further drawing.
    if (std::fabs(generator.highlightPosition - phase) < 1e-10)
        return;
    generator.highlightPosition = phase;
    signalEditor->viewer->Invalidate();
}

// Brings the enabled and highlighted states of the panels in line with the modulator's switches.
// It changes no setting, so it may be called after any edit. Panels that depend on the plug-in or
// have not been built are null or absent from their lists.
void ZeLFOEditor::UpdateEnabledStates()
{
    Invalidate();
    if (m_audioInput)
    {
        // The two groups are opposites: with audio triggering the detector and band-pass panels
        // work and the MIDI panel is greyed, otherwise the reverse. Without an audio input MIDI is
        // the only source, so its panel stays enabled whatever the stored trigger value says.
        const bool audio = m_modulator.m_envelope.AudioTrigger == 1;
        for (ZeControl* panel : audioTriggerPanels)
            panel->SetEnabled(audio);
        for (ZeControl* panel : midiTriggerPanels)
            panel->SetEnabled(!audio);
    }
    else
        for (ZeControl* panel : midiTriggerPanels)
            panel->SetEnabled(true);
    // Exactly one of the two rate parts is usable: the frequency while Sync is off, the tempo
    // settings while it is on.
    const bool synced = m_modulator.Sync.IsOn();
    if (frequencyPanel != nullptr)
        frequencyPanel->SetEnabled(!synced);
    if (syncPanel != nullptr)
        syncPanel->SetEnabled(synced);
    // The projection panels of the follower (with an audio input only), the envelope and the random kinds.
    const bool projects[3] = {m_modulator.m_follower.Project, m_modulator.m_envelope.Project,
                              m_modulator.m_random.Project};
    // The list of panels has no entry for a page that was not built, so panel and kind are counted
    // separately. With an audio input, panels 0, 1, 2 belong to the follower, envelope and random
    // kinds; without one, panels 0 and 1 belong to envelope and random, and the loop starts at
    // kind 1.
    size_t next = 0;
    for (int32_t kind = m_audioInput ? 0 : 1; kind < 3 && next < projectionPanels.size(); ++kind, ++next)
        projectionPanels[next]->flags.highlighted = projects[kind];
    if (autoTunePanel != nullptr)
        autoTunePanel->flags.highlighted = m_modulator.m_pitch.AutoTuneEnable;
}

// Adds the detector settings that the follower and envelope pages have in common. The modulation
// depths and the transient mode are shared by both pages, while the release mode is kept
// separately for each kind; envelope chooses which of the two is edited.
void ZeLFOEditor::AddAdvancedDetectorSettings(ZeControl* page, ZeLayoutGrid* grid, bool envelope)
{
    ZeParameterControls::CreateLabel(m_modulator.PitchModulation, page, grid, true, false);
    ZeParameterControls::CreateLabel(m_modulator.TransientModulation, page, grid, true, false);
    // The two modes on rows of their own: their longest items need the width of the page.
    auto* modes = new ZePanel(page, ZeString("DetectorModes"), false);
    auto* rows = new ZeLayoutGrid(modes, 2);
    (new ZeSideLayout(page, 2))->AddControl(modes);
    // Adds the caption and then the switcher to the grid of two columns, so each call fills one
    // row. It returns the switcher for callers that want its change event.
    auto labelled = [&](const char* id, const char* label, ZeValueBinding* binding, const ZeString& help)
    {
        auto* switcher = new ZeSwitcher(modes, Latin(id), binding, true, true);
        switcher->SetHelp(help);
        auto* caption = new ZeStatic(modes, ZeString(), ZeContentPtr(Latin(label), 24));
        rows->AddControl(caption);
        rows->AddControl(switcher);
        return switcher;
    };
    labelled("TransientMode", "Transient mode",
             new ZeValueBinding_DetectorMode(ZeValueRef<int32_t>(&m_modulator.TransientMode)),
             Latin("<name>Transient mode</name> controls the way in which the transients are detected. "
                   "<value>Enhanced</value> mode uses an advanced algorithm that detects the transients more "
                   "precisely, <value>Basic</value> mode is faster and simpler, and the attack-only modes react "
                   "only to the rising edge of each transient, ignoring its decay."));
    // A reference to the field itself, not a copy, because the binding made below writes through
    // its address for as long as the window is open.
    int32_t& releaseMode = envelope ? m_modulator.m_envelope.ReleaseTimeMode : m_modulator.m_follower.ReleaseTimeMode;
    auto* release =
        labelled("ReleaseTimeMode", "Release mode", new ZeValueBinding_ReleaseMode(ZeValueRef<int32_t>(&releaseMode)),
                 ZeFrameworkGlobals::Get().GetText(ZeString("D_ReleaseMode")));
    // The level detector takes the new mode (the modulator compares what its kind uses).
    release->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { m_modulator.ConfigureDetectors(); });
    auto* advanced = new ZeButton(page, ZeString("Advanced"), ZeContentPtr(Latin("Advanced detector settings"), 24));
    (new ZeSideLayout(page, 2))->AddControl(advanced);
    advanced->clickEvent.AddHandler(this,
                                    [this](ZeControlEventArgs&) { Run([this] { OnAdvancedDetectorSettings(); }); });
    // Kept by page, 0 for the follower and 1 for the envelope, so that the settings window can be
    // placed below the button of the page in use.
    advancedButtons[envelope ? 1 : 0] = advanced;
}

// Opens the detailed settings of the level detector below the button that belongs to the current
// kind. The detectors are made on demand, so the window can be opened before the modulator has
// ever listened to the input.
void ZeLFOEditor::OnAdvancedDetectorSettings()
{
    ZeModulatorDetectors& detectors = m_modulator.EnsureLevelDetector();
    // The earlier window goes first: its equalizer editor must be released before a new one takes
    // the same equalizer over.
    ZeControl* anchor = advancedButtons[m_modulator.Mode == 2 ? 1 : 0];
    // The separate reset is needed: assigning the new window directly would construct it first and
    // destroy the old one only afterwards, so both would hold the equalizer for a moment.
    m_advancedWindow.reset();
    m_advancedWindow = std::make_unique<ZeLevelDetectorPanel>(
        this, ZeString("AdvancedDetectorSettings"), &detectors.GetLevelDetector(), &detectors.GetAdvancedSettings(),
        &detectors.GetFilter(), ZeEqualizerEditor::SideChainEditorHooks());
    m_advancedWindow->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnDetectorSettingsChanged(); });
    if (anchor != nullptr)
        m_advancedWindow->PlaceBelow(anchor);
    m_advancedWindow->ShowWindow();
}

// Marks the level detector as out of date and then has the modulator configure its detectors.
// ConfigureDetectors compares the settings in use, so without the mark an edit that changes only
// the curve would look like no change.
void ZeLFOEditor::OnDetectorSettingsChanged()
{
    // A custom shape may have changed without any setting: the detector is set up again in any case.
    if (ZeModulatorDetectors* detectors = m_modulator.GetDetectors())
    {
        // The lock covers only the invalidation and is released before ConfigureDetectors is
        // called.
        ZeLockGuard guard(m_modulator.GetLock(), true, 1);
        detectors->InvalidateLevel();
    }
    m_modulator.ConfigureDetectors();
}

// Adds the panel that maps a kind's value onto the oscillator shape. The flag is passed by
// reference and bound to the caption switch, so it must be a field that outlives the window. The
// full form uses a grid of two columns; the compact one puts phase and interval size side by side
// in four and does not stretch in height.
ZePanel* ZeLFOEditor::AddProjectionPanel(ZeControl* page, bool full, bool& project, ZeDoubleParameter& phase,
                                         ZeDoubleParameter& size)
{
    auto* panel = ZePanel::ZePanel_Caption(page, ZeString("Project"), ZeString("Projection"), 1);
    panel->SetHelp(Latin("<name>Projection panel</name> contains parameters of projection onto the LFO oscillator "
                         "shape, which takes the value generated by the modulator and puts it onto the LFO oscillator "
                         "shape. Use the Phase and Interval size to select the part of the shape that is used."));
    auto* grid = new ZeLayoutGrid(panel, full ? 2 : 4);
    if (!full)
        grid->SetRatioYOfAll(0);
    panel->flags.collapsable = true;
    panel->SetCollapsed(ZeBoolBinding::Value(true));
    ZeContentPtr enable = ZeContentPtr_LiteralIcon("Enable", kZeIconEnable, 1, 24);
    auto* button = new ZeCaptionButton(ZeString("Enable"), enable, false, ZeBoolBinding::Outside(&project));
    button->switchable = true;
    button->SetHelp(Latin("<name><img icon=enable> Enable</name> button enables or disables the projection onto the "
                          "LFO oscillator shape."));
    // The binding has already changed the flag; what is left is to highlight the panel, so that an
    // active projection can be seen while the panel is collapsed.
    button->ClickEvent.AddHandler(this, [this](ZeControlEventArgs&) { UpdateEnabledStates(); });
    panel->AddCaptionButton(button);
    ZeParameterControls::CreateLabel(phase, panel, grid, true, false);
    ZeParameterControls::CreateLabel(size, panel, grid, true, false);
    (new ZeSideLayout(page, 2))->AddControl(panel);
    // The position in this list tells UpdateEnabledStates which kind the panel belongs to, so the
    // pages have to be built in the order follower, envelope, random.
    projectionPanels.push_back(panel);
    return panel;
}

// Adds the meters of the follower (kind 0) or of the envelope (kind 1) to their page and connects
// them to the modulator's feed of the same number. The caller must have set up the page's layouts
// first, because the envelope's panel goes into the last one.
void ZeLFOEditor::AddMeterPanel(ZeControl* page, int32_t kind)
{
    const bool follower = kind == 0;
    auto* panel = ZePanel::ZePanel_Caption(page, ZeString("Meters"), Latin(follower ? "Level" : "Analyzer"), 1);
    panel->SetHelp(Latin(follower ? "<name>Level panel</name> contains the metering system showing the follower "
                                    "level. The orange curve is the detected level, the grey one the value of the "
                                    "modulator and the faint one the input waveform. Drag the Level Min and Level Max "
                                    "lines to set the level range that the follower maps onto its output."
                                  : "<name>Analyzer panel</name> contains the metering system showing the envelope "
                                    "level. The orange curve is the detected level, the grey one the value of the "
                                    "modulator and the faint one the input waveform. Drag the On and Off lines to set "
                                    "the thresholds of the audio trigger."));
    if (!follower)
    {
        panel->flags.collapsable = true;
        panel->SetCollapsed(ZeBoolBinding::Value(true));
    }
    // The follower's meters fill the rest of its page; the envelope's share the line layout of the
    // envelope generator's editor.
    if (follower)
        page->SetOverlayControl(panel);
    else
        page->layouts[page->layouts.Count() - 1]->AddControl(panel);
    ZeLFOMeters& meters = GetMeters(kind);
    ZeLFOMeterFeed& feed = m_modulator.GetMeterFeed(kind);
    // Each kind passes the two parameters that its draggable lines stand for: the level range for
    // the follower, the two trigger thresholds for the envelope. Dragging a line therefore edits
    // the same parameter as the knob on the page.
    if (follower)
        meters.Build(feed, panel, m_plugin->GetMeterLock(), m_plugin->GetSampleRate(), 150,
                     m_modulator.m_follower.LevelMin, m_modulator.m_follower.LevelMax, "Level Min", "Level Max");
    else
        meters.Build(feed, panel, m_plugin->GetMeterLock(), m_plugin->GetSampleRate(), 0,
                     m_modulator.m_envelope.ThresholdOn, m_modulator.m_envelope.ThresholdOff, "On", "Off");
    StartFrames();
}

// Starts the one frame handler that serves the whole window. It is called from the constructor and
// after each meter panel; the first call that finds the window system registers the handler and
// the later ones do nothing. The constructor's call is needed for plug-ins without audio input,
// which build no meters but still follow the modulator.
void ZeLFOEditor::StartFrames()
{
    if (m_ticking)
        return;
    if (ZeWindows* windows = ZeWindows::Get())
    {
        // Set only when a handler is really registered, so a call made without a window system
        // does not block a later attempt.
        m_ticking = true;
        windows->TickEvent.AddHandler(this,
                                      [this](ZeTimerEventArgs&)
                                      {
                                          // Both meters are updated whichever page is shown. The
                                          // modulator is compared last, as that step may rebuild
                                          // controls.
                                          m_meters[0]->UpdateDisplay();
                                          m_meters[1]->UpdateDisplay();
                                          ShowOscillatorPhase();
                                          FollowModulator();
                                      });
    }
}

void ZeLFOEditor::AddFeedbackChannel(ZeControl* page)
{
    // Only a plug-in with audio input that reaches feedback channels (a modular plug-in's module).
    if (m_plugin->GetInputBusCount() < 1 || !m_plugin->HasFeedbackChannels())
        return;
    static const char* const kChannels[17] = {"Off", "1",  "2",  "3",  "4",  "5",  "6",  "7", "8",
                                              "9",   "10", "11", "12", "13", "14", "15", "16"};
    // Here 0 means that no feedback channel is used, unlike the MIDI channel list, where 0 stands
    // for all. The clamp keeps the index within the 17 names.
    m_modulator.FeedbackChannel = std::clamp(m_modulator.FeedbackChannel, 0, 16);
    auto* channel = new ZeSwitcher(
        page, ZeString("FeedbackChannel"),
        new ZeValueBinding_NameList(ZeValueRef<int32_t>(&m_modulator.FeedbackChannel), kChannels, 17), true, true);
    ZeControlBuilder::AddWithLabel(page, ZeContentPtr(Latin("Input from feedback"), 0), channel);
}

// Builds the target list with its buttons and the frame of the settings panel. The settings
// themselves are left to BuildSettingsPanel, which needs a selected target and is called from
// every UpdateParameterList.
void ZeLFOEditor::BuildParametersPanel()
{
    parametersPanel = new ZePanel(this, ZeString("LFOParameters"), true);
    parametersPanel->SetCaption(Latin("Parameters"), 2);
    parametersPanel->layoutRatio = ZePoint{0, 100};
    parametersPanel->SetHelp(Latin("<name>Parameters panel</name> contains the list of the parameters that the "
                                   "modulator is controlling, their ranges etc."));
    // The presets of the target list, in the panel's caption.
    ZePresetManager& targetPresets = m_modulator.GetTargetListPresets();
    ZePresetBar::CreatePresetButtons(targetPresets, parametersPanel, 0, false, true, true);
    targetPresets.OnPresetLoaded.AddHandler(this, [this](ZePresetEventArgs&) { RefreshAll(); });
    targetPresets.OnRandomized.AddHandler(this, [this](ZePresetEventArgs&) { RefreshAll(); });
    // The list fills the panel's line layout; above it, in a top side layout of the list box itself,
    // its five buttons, and below it, in a bottom side layout moved to the front of the list's
    // layouts, the selected target's settings.
    auto* column = new ZeLineLayout(parametersPanel, 1);
    parameterList = new ZeListBox(parametersPanel, ZeString("ParameterList"));
    auto* buttons = new ZeSideLayout(parameterList, 2);
    AddButton(parameterList, buttons, "add", 12,
              "<name><img icon=add> Add</name> button adds a parameter to the list of controlled parameters. "
              "Alternatively you can use the learn feature available by right-clicking the modulator button.")
        ->clickEvent.AddHandler(this,
                                [this](ZeControlEventArgs&)
                                {
                                    // The parameters are chosen before Run, so the undo step holds
                                    // only the insertion and not the time the chooser is open. If
                                    // nothing is chosen the vector stays empty and AddTargets
                                    // returns at once.
                                    std::vector<int64_t> chosen;
                                    ZeAudioPluginEditor::Of(m_plugin)->ChooseParameters(this, &chosen, -1);
                                    std::vector<int32_t> parameters(chosen.begin(), chosen.end());
                                    Run([this, &parameters] { AddTargets(parameters); });
                                });
    AddButton(parameterList, buttons, "delete", 13,
              "<name><img icon=delete> Delete</name> button deletes the selected parameter from the list of "
              "controlled parameters.")
        ->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { Run([this] { DeleteTarget(); }); });
    learnButton = AddButton(parameterList, buttons, "Learn", -1,
                            "<name>Learn</name> button starts or stops the learning. Click it, then move some "
                            "parameters in the plugin, then click it again. Learning can also be accessed from the "
                            "global modulator menu.");
    learnButton->switchable = true;
    learnButton->clickEvent.AddHandler(this,
                                       [this](ZeControlEventArgs&)
                                       {
                                           // The wanted state is the opposite of the modulator's
                                           // present one and not the look of the button, so
                                           // learning started from another place is stopped by
                                           // this click. The update that follows sets the button
                                           // to what the modulator then reports.
                                           Run([this] { OnLearnButton(m_modulator, this, !m_modulator.IsLearning()); });
                                           UpdateParameterList(true);
                                       });
    AddButton(parameterList, buttons, "up", 2,
              "<name><img icon=up> Up</name> button moves the selected parameter up one item, if possible. "
              "Moving breaks the references other parts hold to the ranges of single targets.")
        ->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { Run([this] { MoveTarget(-1); }); });
    AddButton(parameterList, buttons, "down", 3,
              "<name><img icon=down> Down</name> button moves the selected parameter down one item, if possible. "
              "Moving breaks the references other parts hold to the ranges of single targets.")
        ->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { Run([this] { MoveTarget(1); }); });

    parameterList->SetCaption(Latin("Parameter list"), 1);
    parameterList->minimalClientSize.width = 200;
    parameterList->itemOptions |= ZeItemControl::kItemChecks;
    column->AddControl(parameterList);
    parameterList->SelectionChangedEvent.AddHandler(this,
                                                    [this](ZeControlEventArgs&)
                                                    {
                                                        // The selection is stored first, since the update
                                                        // uses it to make the settings panel again. The list
                                                        // items themselves have not changed and are kept.
                                                        m_selected = parameterList->GetSelection();
                                                        UpdateParameterList(false);
                                                    });
    parameterList->CheckChangedEvent.AddHandler(this,
                                                [this](ZeControlEventArgs& args)
                                                {
                                                    // The event carries the index of the item whose box
                                                    // was clicked, which need not be the selected one.
                                                    // Item and link are looked up with the same index,
                                                    // so the list must be in the order of the links.
                                                    const auto i = static_cast<int32_t>(args.code);
                                                    ZeLockGuard guard(m_modulator.GetLock(), true, kExclusive);
                                                    if (ZeListItem* item = parameterList->GetItem(i))
                                                        if (ZeParameterLink* link = m_modulator.GetLink(i))
                                                            link->m_enabled = item->GetCheck() != 0;
                                                });
    parameterList->DoubleClickEvent.AddHandler(
        this,
        [this](ZeControlEventArgs&)
        {
            // A missing link gives -1, so the chooser opens without a current parameter. The test
            // guards against a double click on an empty list.
            const int32_t current =
                m_modulator.GetLink(m_selected) != nullptr ? m_modulator.GetLink(m_selected)->GetTargetIndex() : -1;
            const int32_t chosen = ZeAudioPluginEditor::Of(m_plugin)->ChooseParameters(this, nullptr, current);
            // The chosen index is copied into the action, and a negative one is left for
            // ChooseTarget to ignore.
            Run([this, chosen] { ChooseTarget(chosen); });
        });
    settingsPanel = new ZePanel(parameterList, ZeString("ParameterSettings"), true);
    settingsPanel->SetCaption(Latin("Parameter Settings"), 1);
    settingsPanel->layoutRatio = ZePoint{100, 0};
    (new ZeSideLayout(parameterList, 3))->AddControl(settingsPanel);
    // The front position matters because the list's remaining area is shared out in the order of
    // its layouts: the settings take the bottom before the buttons take the top.
    parameterList->layouts.Move(parameterList->layouts.Count() - 1, 0);
    auto* restore = new ZeCheckBox(parametersPanel, ZeString("RestoreWhenDisabled"),
                                   ZeContentPtr(Latin("Restore original values when disabled"), 0),
                                   ZeCheckStateReference::Value(m_modulator.RestoreWhenDisabled ? 1 : 0));
    restore->SetHelp(Latin("<name>Restore original values when disabled</name> makes the modulator restore the "
                           "original parameter values when it is disabled by automation or modulation."));
    restore->ChangeEvent.AddHandler(this, [this, restore](ZeControlEventArgs&)
                                    { m_modulator.RestoreWhenDisabled = restore->IsChecked(); });
    // The box keeps its own height, so the spare height of the column goes to the list.
    restore->layoutRatio.y = 0;
    column->AddControl(restore);
    // The links' range parameters come and go with the box: the plug-in's parameters are made again.
    if (ZeCheckBox* ranges = ZeAddAssignableRangesBox(parametersPanel, 2, m_modulator.ParameterRangesEnabled))
    {
        // Under the restore box, in the panel's column.
        if (ranges->ownerLayout != nullptr)
            ranges->ownerLayout->DetachControl(ranges);
        column->AddControl(ranges);
        ranges->ChangeEvent.AddHandler(this,
                                       [this, ranges](ZeControlEventArgs&)
                                       {
                                           // The flag has to be stored before the parameters are
                                           // made again, because it decides whether the links'
                                           // range parameters are among them.
                                           m_modulator.ParameterRangesEnabled = ranges->IsChecked();
                                           OnParameterSetChanged();
                                       });
    }
}

// The selected target's controls, made again for it (they bind straight to its fields).
void ZeLFOEditor::BuildSettingsPanel()
{
    // All controls of the previous target go at once, since they are bound to fields of a link
    // that may no longer exist. Every member pointer to one of them is assigned anew below; none
    // of them may be used in between.
    settingsPanel->DeleteChildren(0);
    // Null when the list is empty. The controls are built all the same, bound to spare fields of
    // the window, so the panel keeps its size and look; UpdateParameterList disables it as a
    // whole.
    ZeParameterLink* link = m_modulator.GetLink(m_selected);
    auto* grid = new ZeLayoutGrid(settingsPanel, 2);
    // Puts a caption and its control into the next two cells of the grid, so the order of the
    // calls is the order of the rows.
    auto label = [this, grid](const char* text, ZeControl* control)
    {
        grid->AddControl(new ZeStatic(settingsPanel, ZeString(), ZeContentPtr(Latin(text), 0)));
        grid->AddControl(control);
    };
    parameterButton = new ZeButton(settingsPanel, ZeString("Parameter"),
                                   ZeContentPtr(link != nullptr ? link->GetDescription() : ZeString(), 24));
    parameterButton->SetHelp(Latin("<name>Parameter</name> defines the target parameter which is being modulated. "
                                   "The set contains all automatable parameters."));
    parameterButton->clickEvent.AddHandler(this,
                                           [this](ZeControlEventArgs&)
                                           {
                                               // Looked up again at the click instead of keeping
                                               // the pointer from the build, and tested, so that an
                                               // empty list opens no chooser.
                                               ZeParameterLink* selected = m_modulator.GetLink(m_selected);
                                               if (selected == nullptr)
                                                   return;
                                               const int32_t chosen =
                                                   ZeAudioPluginEditor::Of(m_plugin)->ChooseParameters(
                                                       this, nullptr, selected->GetTargetIndex());
                                               Run([this, chosen] { ChooseTarget(chosen); });
                                           });
    label("Parameter", parameterButton);
    nameEdit = new ZeEdit(settingsPanel, ZeString("Name"), link != nullptr ? link->GetName() : ZeString(), false);
    nameEdit->SetHelp(Latin("<name>Name</name> lets you name the parameter somehow and may be helpful in situations, "
                            "where there are many parameters being edited without obvious meanings."));
    // Every edit renames the link through an undo step, and the list then shows the new text.
    nameEdit->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&)
                                     { Run([this] { RenameTarget(nameEdit->GetText()); }); });
    label("Name", nameEdit);
    // The switcher writes through this pointer, either into the link or into the window's spare
    // field. The value is then clamped to 0 to 4, the five choices of the binding, so a stored 9
    // becomes 4.
    int32_t* rangeMode = link != nullptr ? &link->m_rangeMode : &m_ownRangeMode;
    *rangeMode = std::clamp(*rangeMode, 0, 4);
    rangeModeSwitcher = new ZeSwitcher(settingsPanel, ZeString("RangeMode"),
                                       new ZeValueBinding_IntChoice5(ZeValueRef<int32_t>(rangeMode)), true, true);
    rangeModeSwitcher->SetHelp(ZeFrameworkGlobals::Get().GetText(ZeString("F_RangeMode")));
    rangeModeSwitcher->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { UpdateParameterList(true); });
    label("Range mode", rangeModeSwitcher);

    // The three range knobs on rows of their own, their captions in the label column: side by side
    // they would make the column as wide as three knobs with their value texts.
    static const char* const kKnobs[3][3] = {{"Value", "Value", "F_RangeMode_Value"},
                                             {"MaxValue", "Max", "F_RangeMode_MaxValue"},
                                             {"Depth", "Depth", "F_RangeMode_Depth"}};
    // Value, maximum and depth in the same order as the knob table and as the parameters of a
    // link's host set. The index k therefore means the same role in the three places, and
    // OnRangeKnob receives it unchanged.
    ZeDoubleParameter* ranges[3] = {nullptr, nullptr, nullptr};
    if (link != nullptr)
    {
        ranges[0] = &link->m_value;
        ranges[1] = &link->m_maxValue;
        ranges[2] = &link->m_range;
    }
    for (int32_t k = 0; k < 3; ++k)
    {
        // The knob uses the link parameter's own binding, so turning it edits the parameter
        // directly, with that parameter's range and text. Only the spare knobs use a plain range
        // from 0 to 1 with a default of 0.5.
        ZeValueBinding* binding = ranges[k] != nullptr ? ranges[k]->GetBinding() : nullptr;
        // Without a target the knobs show the window's own values.
        knobs[k] = binding != nullptr
                       ? new ZeKnob(settingsPanel, Latin(kKnobs[k][0]), binding, false)
                       : new ZeKnob(settingsPanel, Latin(kKnobs[k][0]),
                                    new ZeValueBindingDouble(ZeValueRef<double>(&m_ownValues[k]), 0.0, 1.0, 0.5), true);
        knobs[k]->SetHelp(ZeFrameworkGlobals::Get().GetText(Latin(kKnobs[k][2])));
        knobs[k]->ChangeEvent.AddHandler(this, [this, k](ZeControlEventArgs&) { OnRangeKnob(k); });
        label(kKnobs[k][1], knobs[k]);
        // The host faces of the role in the eight sets: their automation repaints the knob.
        if (auto* faces = m_modulator.GetLinkParameters())
        {
            // The role is watched in every set, not just in the one of the selected target, so a
            // knob may be redrawn without a change of its own value. The handlers are registered
            // in the name of the knob, which is the control they touch.
            ZeKnob* knob = knobs[k];
            for (auto& set : *faces)
                set.parameters[k].OnChange.AddHandlerUnique(knob, [knob](ZeParameterEventArgs&) { knob->Actualise(); });
        }
    }
    // The check boxes are bound to integers, while the link keeps bools, so the two flags are
    // copied into members here and written back by the handler below.
    m_invert = link != nullptr && link->m_invert ? 1 : 0;
    m_useFirstRange = link != nullptr && link->m_useFirstRange ? 1 : 0;
    invertBox = new ZeCheckBox(settingsPanel, ZeString("Invert"), ZeContentPtr(Latin("Invert"), 0),
                               ZeCheckStateReference::Outside(&m_invert));
    invertBox->SetHelp(Latin("<name>Invert</name> checkbox inverts the target parameter's range, so that minimum "
                             "becomes maximum and vice versa."));
    useFirstRangeBox =
        new ZeCheckBox(settingsPanel, ZeString("UseFirstRange"), ZeContentPtr(Latin("Use first parameter's range"), 0),
                       ZeCheckStateReference::Outside(&m_useFirstRange));
    useFirstRangeBox->SetHelp(Latin("<name>Use first parameter's range</name> makes the parameter display use the "
                                    "same range as the first parameter in the list."));
    for (ZeCheckBox* box : {invertBox, useFirstRangeBox})
    {
        (new ZeSideLayout(settingsPanel, 2))->AddControl(box);
        // Both boxes share one handler that writes both flags. This is harmless for the box that
        // was not clicked, as its member still holds the link's value from the build.
        box->ChangeEvent.AddHandler(this,
                                    [this](ZeControlEventArgs&)
                                    {
                                        {
                                            // The inner block ends the lock before the list is
                                            // rebuilt, because UpdateParameterList takes the same
                                            // lock itself.
                                            ZeLockGuard guard(m_modulator.GetLock(), true, kExclusive);
                                            if (ZeParameterLink* selected = m_modulator.GetLink(m_selected))
                                            {
                                                selected->m_invert = m_invert != 0;
                                                selected->m_useFirstRange = m_useFirstRange != 0;
                                            }
                                        }
                                        UpdateParameterList(true);
                                    });
    }
    // After a gap of 8, the button of the target's transformation shape.
    new ZeOccupyBorderLayout(settingsPanel, 0, 8, 0, 0);
    shapeButton = new ZeButton(settingsPanel, ZeString("Shape"), ZeContentPtr(Latin("Transformation shape"), 24));
    shapeButton->minimalClientSize.height = 20;
    shapeButton->SetHelp(Latin("<name>Transformation shape</name> button displays the graph editor, which lets you "
                               "tweak the shape of the curve used to control the selected parameter. The X axis "
                               "shows the original values, the Y axis defines the results. Please note that this "
                               "takes some CPU, therefore you have to enable it using the enable button in the title "
                               "bar."));
    shapeButton->SetEnabled(link != nullptr);
    shapeButton->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnTransformationShape(); });
    (new ZeSideLayout(settingsPanel, 2))->AddControl(shapeButton);
    // Inside it, on its right, the switch of the shape: the processing reads it at every block.
    ZeContentPtr enable = ZeContentPtr_LiteralIcon("", kZeIconEnable, 1, 24);
    // A child of the shape button and not of the panel, so it lies inside that button. A click on
    // it switches the shape without opening the shape editor.
    shapeEnableButton = new ZeButton(shapeButton, ZeString("Enable"), enable);
    shapeEnableButton->switchable = true;
    // Bound directly to the link's flag, so no click handler is needed. Without a target it shows
    // the window's spare flag and is disabled.
    shapeEnableButton->BindSwitched(link != nullptr ? &link->m_shapeEnabled : &m_ownShapeEnabled);
    shapeEnableButton->SetHelp(Latin("<name><img icon=enable> Enable</name> button switches the transformation shape "
                                     "of the selected parameter on or off."));
    shapeEnableButton->SetEnabled(link != nullptr);
    (new ZeSideLayout(shapeButton, 1))->AddControl(shapeEnableButton);
    // The enabled states of the range controls.
    const bool own = m_selected == 0 || link == nullptr || !link->m_useFirstRange;
    // Only the interval mode has an upper limit of its own; the other modes work with value and
    // depth. Maximum and depth are therefore never enabled together.
    const bool interval = link != nullptr && link->m_rangeMode == static_cast<int32_t>(ZeRangeMode::Interval);
    // The first target has nothing before it to borrow a range from, so the box works from the
    // second one on. With the box checked on target 2, the mode and the three knobs are disabled,
    // while the box itself stays usable to get them back.
    useFirstRangeBox->SetEnabled(m_selected > 0);
    rangeModeSwitcher->SetEnabled(own);
    knobs[0]->SetEnabled(own);
    knobs[1]->SetEnabled(own && interval);
    knobs[2]->SetEnabled(own && !interval);
}

// [SECTION] refreshes ----------------------------------------------------------------------------------

void ZeLFOEditor::UpdateParameterList(bool rebuild)
{
    {
        // The modulator's lock is held while links are read and controls are bound to them, so the
        // list cannot change between the count and the last access. The calls after the block do
        // not need it.
        ZeLockGuard guard(m_modulator.GetLock(), true, kExclusive);
        const int32_t count = m_modulator.GetLinkCount();
        if (rebuild)
        {
            // Stored together with the rebuild, so FollowModulator sees the list as up to date
            // from here on. A call without rebuild leaves the number alone, and a difference is
            // still found at the next frame.
            m_shownLinkCount = count;
            ZeArray<ZeListItem*> items;
            for (int32_t i = 0; i < count; ++i)
            {
                ZeParameterLink& link = *m_modulator.GetLink(i);
                // A link that lost its cached target name takes the target's id again.
                const int32_t target = link.GetTargetIndex();
                // The test of the range comes first because the target index may be negative for a
                // link without a target, or lie past the end when the plug-in has fewer parameters
                // now.
                if (link.GetTargetName().IsEmpty() && target >= 0 && target < m_plugin->GetParameterCount())
                    link.SetTargetName(m_plugin->GetParameterID(target));
                auto* item = new ZeListBoxItem(TargetText(link));
                item->check = link.m_enabled ? 1 : 0;
                items.Add(item);
            }
            parameterList->SetItems(std::move(items), true);
        }
        // Keeps the selection inside the list after any change: when the last of 3 targets is
        // deleted, index 2 becomes 1. For an empty list the upper bound is 0 and not -1, as
        // std::clamp requires the lower bound not to exceed the upper one.
        m_selected = std::clamp(m_selected, 0, std::max(0, count - 1));
        if (count > 0)
            parameterList->SelectIndex(m_selected, false);
        settingsPanel->SetEnabled(count > 0);
        // Called with every update, even without a rebuild of the list, because the selection or a
        // setting that decides the enabled states may have changed.
        BuildSettingsPanel();
    }
    learnButton->SetSwitched(m_modulator.IsLearning());
    if (ZeModulatorBank* bank = m_plugin->GetModulatorBank())
        bank->UpdateModulatorsActive();
    // The settings panel may need another size now, so the remembered minimal size is dropped. The
    // layout is run only when there is a native window; during construction it is left to the
    // first showing.
    flags.minimalSizeValid = false;
    if (flags.hasNativeWindow)
        LayoutWindow();
    parametersPanel->Invalidate();
}

void ZeLFOEditor::SelectModeTab()
{
    // Without an audio input a follower or pitch kind left from elsewhere shows the Normal or the
    // Random tab; its pages are never offered.
    static constexpr int32_t kInputlessTab[5] = {0, 0, 1, 2, 2};
    // The clamped kind is used only to index the tab table; the modulator's own value is not
    // changed here.
    const int32_t kind = std::clamp(m_modulator.Mode, 0, 4);
    // Remembers the value as it stands, without the clamp. If a stored kind were out of range,
    // remembering the clamped one would make FollowModulator see a difference at every frame and
    // refresh endlessly.
    m_shownMode = m_modulator.Mode;
    // With an audio input the kind is the tab number. Without one the table translates it: kind 2
    // selects tab 1, kind 3 selects tab 2, and the kinds without a page, 1 and 4, select tabs 0
    // and 2.
    modeTabs->SetSelection(m_audioInput ? kind : kInputlessTab[kind], false);
    flags.minimalSizeValid = false;
    if (flags.hasNativeWindow)
        LayoutWindow();
    Invalidate();
}

// Reads the whole modulator back into the controls and leaves the processing alone. It is enough
// when the change has already reached the processing; after a preset or a randomization RefreshAll
// does the rest.
void ZeLFOEditor::Refresh()
{
    UpdateParameterList(true);
    UpdateEnabledStates();
    SelectModeTab();
    // The shape and the envelope generator as loaded (the envelope editor takes the generator's
    // lock, the plug-in's change lock, where it reads what the blocks use).
    if (signalEditor != nullptr)
        signalEditor->Actualise();
    if (adsrEditor != nullptr)
        adsrEditor->Actualise();
}

// Used after a preset load or a randomization, when the settings were replaced as a whole. The
// controls are refreshed first, then the shape table and the detectors are brought up to date.
void ZeLFOEditor::RefreshAll()
{
    Refresh();
    // The loaded shape reaches the blocks' table, and a kind that listens to the input follows it
    // from the next block on, not only from the plug-in's next preparation.
    m_modulator.UpdateShape();
    // Taken only for the detector setup, so the processing is not held up while the controls are
    // redrawn.
    ZeLockGuard pluginLock(m_plugin->GetPluginLock(), true, kExclusive);
    m_modulator.ConfigureDetectors();
}

// [SECTION] actions ------------------------------------------------------------------------------------

void ZeLFOEditor::OnModeChanged()
{
    // The tab set has already changed its selection when this runs. The tab number still has to be
    // translated into a kind, which depends on whether the plug-in has an audio input.
    const int32_t tab = modeTabs->GetSelection();
    if (!m_audioInput)
    {
        // Maps the three tabs to their kinds: tab 1 gives kind 2, the envelope. None of these
        // kinds' pages listens to an input that is not there, so no detectors are set up and the
        // method ends here.
        m_modulator.Mode = kInputlessModes[std::clamp(tab, 0, 2)];
        m_shownMode = m_modulator.Mode;
        return;
    }
    ZeLockGuard pluginLock(m_plugin->GetPluginLock(), true, kExclusive);
    m_modulator.Mode = std::clamp(tab, 0, 4);
    // Stored with the change itself, so the next frame does not take the window's own edit for one
    // made elsewhere.
    m_shownMode = m_modulator.Mode;
    // A kind that listens to the input gets its detectors set up now, not only at the plug-in's next
    // preparation, so that it follows the input from the next block on.
    m_modulator.ConfigureDetectors();
}

void ZeLFOEditor::SetFrequency()
{
    // The increment is the part of a cycle that passes in one sample, so it becomes a frequency
    // when multiplied by the sample rate. It is practically zero until the modulator has run, and
    // there is then nothing to convert.
    const double speed = m_modulator.GetIncrement();
    if (speed < 1e-10)
    {
        ShowErrorBox(this, ZeContentPtr(Latin("Please run the modulator first."), 24), ZeString("Error"));
        return;
    }
    ZeDoubleParameter& frequency = m_modulator.Frequency;
    // For example, an increment of 0.00005 at 48000 samples per second gives 2.4 Hz. The result is
    // limited to the parameter's range, so a very fast or very slow sync ends at the nearest
    // frequency the parameter can hold.
    const double hz = std::clamp(speed * m_plugin->GetSampleRate(), frequency.GetMinimum(), frequency.GetMaximum());
    // The parameter reports whether the value changed; setting the same frequency again announces
    // nothing.
    if (frequency.SetValue(hz))
        frequency.NotifyChange(true, false, false);
    Invalidate();
}

// Inserts the chosen parameters after the selected target, in the order given, and selects the
// last one. With targets A, B, C and A selected, adding X and Y gives A, X, Y, B, C with Y
// selected.
void ZeLFOEditor::AddTargets(const std::vector<int32_t>& chosen)
{
    // The choice is cut down to what the list can still take. If nothing is left, the method
    // returns before an undo state is stored or a lock is taken.
    const std::vector<int32_t> parameters = ZeLinksThatFit(chosen, m_modulator.GetLinkCount());
    if (parameters.empty())
        return;
    ZeUndoStoreGuard undo(m_plugin);
    {
        // The plug-in's lock comes first and the modulator's second, the same order as in the
        // other methods here that take both. Taking them the other way round could leave two
        // threads waiting for each other.
        ZeLockGuard pluginLock(m_plugin->GetPluginLock(), true, kExclusive);
        ZeLockGuard guard(m_modulator.GetLock(), true, kExclusive);
        // The modulator is switched off while its list is being changed and then gets its earlier
        // state back, so one that was off is not started by adding a target.
        const bool wasOn = m_modulator.Enabled.IsOn();
        m_modulator.Enabled.SetOn(false);
        for (int32_t parameter : parameters)
        {
            // The position follows m_selected, which moves along with every insertion. An empty
            // list starts at 0, and the next parameter then goes to 1, the end of a list of one.
            const int32_t at =
                m_modulator.GetLinkCount() == 0 ? 0 : std::clamp(m_selected + 1, 0, m_modulator.GetLinkCount());
            m_modulator.AddLink(parameter);
            auto& links = m_modulator.GetLinks();
            // AddLink puts the new link at the end, so it is taken out there and inserted at its
            // place. Moving the unique pointer leaves the link object itself where it is in
            // memory.
            std::unique_ptr<ZeParameterLink> taken = std::move(links.back());
            links.pop_back();
            links.insert(links.begin() + at, std::move(taken));
            m_selected = at;
        }
        m_modulator.Enabled.SetOn(wasOn);
    }
    UpdateParameterList(true);
    NotifyHost();
}

// Removes the selected target and gives its parameter back the value it had before. The selection
// keeps its index, so the next target moves into it; after the last one is deleted, the list
// update steps back by one.
void ZeLFOEditor::DeleteTarget()
{
    if (m_modulator.GetLinkCount() == 0)
        return;
    ZeUndoStoreGuard undo(m_plugin);
    // An index outside the list ends in an exception before a lock is taken or a link is touched.
    if (m_selected < 0 || m_selected >= m_modulator.GetLinkCount())
        throw ZeException(ZeString(), ZeString("Index out of range."));
    {
        ZeLockGuard pluginLock(m_plugin->GetPluginLock(), true, kExclusive);
        ZeLockGuard guard(m_modulator.GetLock(), true, kExclusive);
        const int32_t at = m_selected;
        ZeParameterLink& link = *m_modulator.GetLink(at);
        // A backup of zero or more is a value saved from the target; a negative one means that
        // none is held. Without this step the parameter would stay at the last modulated value. It
        // has to come before the erase, which destroys the link.
        if (m_modulator.Enabled.IsOn() && link.m_valueBackup >= 0.0)
            m_plugin->SetParameterValue(link.GetTargetIndex(), link.m_valueBackup);
        auto& links = m_modulator.GetLinks();
        links.erase(links.begin() + at);
    }
    UpdateParameterList(true);
    NotifyHost();
}

// Exchanges the selected target with its neighbour, -1 for up and 1 for down, and keeps it
// selected. At either end of the list, or with fewer than two targets, nothing happens.
void ZeLFOEditor::MoveTarget(int32_t step)
{
    const int32_t count = m_modulator.GetLinkCount();
    const int32_t to = m_selected + step;
    if (count < 2 || m_selected < 0 || m_selected >= count || to < 0 || to >= count)
        return;
    {
        ZeLockGuard guard(m_modulator.GetLock(), true, kExclusive);
        auto& links = m_modulator.GetLinks();
        // Only the owning pointers change places. The links stay at their addresses with all their
        // settings.
        std::swap(links[static_cast<size_t>(m_selected)], links[static_cast<size_t>(to)]);
    }
    // The selection follows the target that moved, so repeated clicks carry the same one further
    // along the list.
    m_selected = to;
    UpdateParameterList(true);
    NotifyHost();
}

void ZeLFOEditor::NotifyHost()
{
    // The targets' order and count decide what the modulator's host parameters stand for: the host
    // hears the values that changed with them.
    ZeAudioPluginInterface::SendAllAutomation(*m_plugin, false);
}

// Gives the selected link another parameter and keeps its name, range and shape settings untouched
// here. A negative index, as for a chooser left without a choice, changes nothing.
void ZeLFOEditor::ChooseTarget(int32_t parameter)
{
    if (parameter < 0 || m_modulator.GetLink(m_selected) == nullptr)
        return;
    {
        ZeLockGuard pluginLock(m_plugin->GetPluginLock(), true, kExclusive);
        ZeLockGuard guard(m_modulator.GetLock(), true, kExclusive);
        ZeParameterLink& link = *m_modulator.GetLink(m_selected);
        // The backup belongs to the old target, so it is written back before the link is pointed
        // elsewhere. Afterwards the old parameter's index would be lost and it would keep the last
        // modulated value.
        if (m_modulator.Enabled.IsOn() && link.m_valueBackup >= 0.0)
            m_plugin->SetParameterValue(link.GetTargetIndex(), link.m_valueBackup);
        link.SetTarget(parameter);
    }
    UpdateParameterList(true);
}

// Changes the name under the lock and rebuilds the list after it. An empty name is allowed: the
// list then shows the target's description.
void ZeLFOEditor::RenameTarget(const ZeString& name)
{
    {
        ZeLockGuard guard(m_modulator.GetLock(), true, kExclusive);
        ZeParameterLink* link = m_modulator.GetLink(m_selected);
        if (link == nullptr)
            return;
        link->SetName(name);
    }
    UpdateParameterList(true);
}

// Announces an edit of one of the three range knobs; the role is 0 for the value, 1 for the
// maximum and 2 for the depth. Only as many targets as there are sets have a host face, so with
// eight sets the knobs of target index 8 work without any announcement.
void ZeLFOEditor::OnRangeKnob(int32_t role)
{
    // The knob edits the target's own range parameter; its host face only has to announce it.
    auto* block = m_modulator.GetLinkParameters();
    if (block != nullptr && m_selected >= 0 && m_selected < static_cast<int32_t>(block->size()) && role >= 0 &&
        role < 3)
        (*block)[static_cast<size_t>(m_selected)].parameters[role].NotifyChange(true, false, true);
}

std::function<void(ZeControl& window)>& ZeLFOEditor::ShapeEditorShownHook() noexcept
{
    // Empty unless somebody sets it, and shared by all the editors. ZeRunTransformationShapeEditor
    // tests it and skips the early showing of the window when it is empty.
    static std::function<void(ZeControl & window)> hook;
    return hook;
}

// Opens the shape editor for the selected target and does not return until it is closed. Edits of
// the curve go to OnShapeChanged while the window is open, so they can be heard at once, and the
// enable button only refreshes the settings panel.
void ZeLFOEditor::OnTransformationShape()
{
    ZeParameterLink* link = m_modulator.GetLink(m_selected);
    if (link == nullptr)
        return;
    // The processing reads the shape flag at every block; a flip only has to show.
    ZeRunTransformationShapeEditor(
        this, "Modulator_TransformationShape", *link, [this] { OnShapeChanged(); },
        [this] { UpdateParameterList(false); }, ShapeEditorShownHook());
    // The settings panel is made again once more after the window has closed, so its enable button
    // shows the flag as it was left.
    UpdateParameterList(false);
}

// Builds the function used by the processing from the edited curve. It holds the modulator's lock,
// so a block does not read the function while it is half built. The link is looked up again by the
// selection, and nothing happens when there is none.
void ZeLFOEditor::OnShapeChanged()
{
    ZeLockGuard guard(m_modulator.GetLock(), true, kExclusive);
    if (ZeParameterLink* link = m_modulator.GetLink(m_selected))
        link->m_shapeFunction.Build(link->m_shape, false, true);
}

// Randomizes the modulator, or with shift goes back to the state before the last randomization.
// There is a single step back: the snapshot is used up by it, and a second shift click does
// nothing until the next randomization.
void ZeLFOEditor::Randomize(bool shift)
{
    if (!shift)
    {
        // The state has to be saved before the randomizer runs. Each new randomization replaces
        // the snapshot of the one before.
        m_snapshot = std::make_unique<ZeXMLElement>(ZeString("LFO"));
        ZeStoreContext saving{ZeStoreContext::kSaving, m_snapshot.get()};
        m_modulator.Store(saving);
        m_snapshotValid = true;
        m_modulator.GetPresets().RunRandomizer();
    }
    else
    {
        if (!m_snapshotValid)
            return;
        // Cleared before loading, so the snapshot counts as used from here on.
        m_snapshotValid = false;
        ZeLockGuard pluginLock(m_plugin->GetPluginLock(), true, kExclusive);
        ZeLockGuard guard(m_modulator.GetLock(), true, kExclusive);
        // Store works in both directions, and the context tells which: with the saving flag it
        // fills the element, with 0 it reads the modulator's settings from it.
        ZeStoreContext loading{0, m_snapshot.get()};
        m_modulator.Store(loading);
    }
    // Reached by both ways, after the locks of the branch above have been released, since
    // RefreshAll takes them again itself.
    RefreshAll();
}

// [SECTION] the plug-in editor's modulator menu entries ------------------------------------------------

bool ZeLFOEditor::OnModulationMenuAction(ZeAudioPlugin& plugin, ZePluginEditorKit::ModulationAction action,
                                         int32_t index, int32_t item, int32_t link)
{
    // The item selects the modulator and may give null. Both actions handled here then count as
    // done without opening anything.
    ZeLFO* modulator = ZePluginModulation(plugin).GetModulator(item);
    switch (action)
    {
    // For this action link is the target to select in the window; a negative one leaves the
    // selection at its start.
    case ZePluginEditorKit::ModulationAction::ModulatorSettings:
        if (modulator != nullptr)
            Open(*modulator, link);
        return true;
    case ZePluginEditorKit::ModulationAction::AssignModulator:
    {
        if (modulator == nullptr)
            return true;
        // Here index is the parameter to assign. It is linked over the full range from 0 to 1, and
        // the position of the new link is handed to the window so that it opens with that target
        // selected. The value stays -1 if the step does not set it.
        int32_t at = -1;
        ZeRunAsUndoStep(&plugin, [&] { at = modulator->LinkParameter(index, 0.0, 1.0); });
        // A modulator given a target goes to work.
        if (ZeModulatorBank* bank = plugin.GetModulatorBank())
            bank->SwitchModulatorOn(*modulator);
        Open(*modulator, at);
        return true;
    }
    // Tells the caller that the action is not one of the modulator's and has to be handled
    // elsewhere.
    default: return false;
    }
}
