// ZeMIDISettingsWindow: the frame and pages, the rows and detail panels of the two controller
// lists, learning from the plug-in's MIDI events, and the row actions.
//
// [SECTION] opening and closing
// [SECTION] construction
// [SECTION] detail panels
// [SECTION] refresh
// [SECTION] learning
// [SECTION] row actions
#include "modulation/editors/ZeMIDISettingsWindow.h"

#include "bindings/ZeValueBinding.h"
#include "bindings/ZeValueBindingEnum.h"
#include "controls/ZeButton.h"
#include "controls/ZeCheckBox.h"
#include "controls/ZeCheckGrid.h"
#include "controls/ZeControlBuilder.h"
#include "controls/ZeStatic.h"
#include "controls/edit/ZeEdit.h"
#include "controls/lists/ZeListBox.h"
#include "controls/lists/ZeListModel.h"
#include "controls/panels/ZePanel.h"
#include "controls/panels/ZeTabSet.h"
#include "controls/values/ZeKnob.h"
#include "controls/values/ZeSelector.h"
#include "controls/values/ZeSwitcher.h"
#include "controls/values/ZeValueButton.h"
#include "core/module/ZeFrameworkGlobals.h"
#include "core/text/format/ZeValueText.h"
#include "dialogs/ZeDialogs_Internal.h"
#include "dialogs/presets/ZePresetBar.h"
#include "drawing/ZeContent.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeStandardIconNames.h"
#include "gui/ZeCaptionButton.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"
#include "modulation/editors/ZeEditorRows.h"
#include "modulation/midi/ZeMIDIController.h"
#include "modulation/midi/ZeMIDIControllerSet.h"
#include "modulation/multiparameters/ZeMultiParameterList.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"
#include "plugin/parameters/kinds/ZeFeatureParameters.h"
#include "plugin/parameters/kinds/ZeNamedChoices.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace
{
ZeString MIDILatin(const char* text)
{
    return ZeString::FromLatin1(text);
}

// A function-local static is built at its first use, so the list depends on no start-up order. The
// window's constructor appends an entry and its destructor erases it, so a pointer found here
// belongs to a living window. Open closes the kept window before it creates another, which leaves
// one entry per plug-in.
std::vector<std::pair<const ZeAudioPlugin*, ZeMIDISettingsWindow*>>& OpenMIDIWindows()
{
    static std::vector<std::pair<const ZeAudioPlugin*, ZeMIDISettingsWindow*>> windows;
    return windows;
}

// The value of FullRange for which BuildControllerDetails enables the Max value knob and disables
// Depth. For the modes 0 to 3 it is the other way round.
constexpr int32_t kRangeInterval = 4;

// The text and picture alpha of a disabled controller's row.
constexpr uint8_t kDisabledRowAlpha = 80;

// Gives -1 for an index out of range and not the nearest valid one: with a count of 5, selection 4
// stays 4, while 5 and -1 both give -1. With a count of zero the result is -1 for whatever
// selection comes in. Callers take a negative result as "no row".
int32_t MIDIClampIndex(int32_t selection, int32_t count)
{
    return selection >= 0 && selection < count ? selection : -1;
}

// Exchanges the values through the getters and setters. The parameter objects stay where they are,
// and with them the handlers and bindings attached to them. The first value has to be saved, since
// the next line overwrites it.
void SwapValues(ZeDoubleParameter& a, ZeDoubleParameter& b)
{
    const double value = a.GetValue();
    a.SetValue(b.GetValue());
    b.SetValue(value);
}

// Exchanges the settings field by field while both objects keep their place in the set. Handlers
// and pointers into them stay valid but then show the other row's settings, so MoveSelected
// refreshes the window afterwards. A setting added to ZeMIDIController needs a line here as well,
// or it would stay behind when its row moves.
void SwapControllers(ZeMIDIController& a, ZeMIDIController& b)
{
    const bool enabled = a.Enabled.IsOn();
    a.Enabled.SetOn(b.Enabled.IsOn());
    b.Enabled.SetOn(enabled);
    const bool invert = a.Invert.IsOn();
    a.Invert.SetOn(b.Invert.IsOn());
    b.Invert.SetOn(invert);
    SwapValues(a.Value, b.Value);
    SwapValues(a.MaxValue, b.MaxValue);
    SwapValues(a.Range, b.Range);
    std::swap(a.targetIndex, b.targetIndex);
    std::swap(a.ParameterName, b.ParameterName);
    std::swap(a.FullRange, b.FullRange);
    std::swap(a.Interpolated, b.Interpolated);
    std::swap(a.Toggle, b.Toggle);
    std::swap(a.Trigger, b.Trigger);
    std::swap(a.Channel, b.Channel);
    // The index is saved before the first write, as for the switches above; otherwise both
    // controllers would end up with b's source.
    const int32_t source = a.Controller.GetIndex();
    a.Controller.SetIndex(b.Controller.GetIndex());
    b.Controller.SetIndex(source);
}

// The same exchange for note controllers, which have a mode, a shift and note numbers where the
// others have a source, a depth and an inversion. Parameters go through their setters, plain
// fields through std::swap.
void SwapNoteControllers(ZeMIDINoteController& a, ZeMIDINoteController& b)
{
    const bool enabled = a.Enabled.IsOn();
    a.Enabled.SetOn(b.Enabled.IsOn());
    b.Enabled.SetOn(enabled);
    SwapValues(a.Value, b.Value);
    SwapValues(a.MaxValue, b.MaxValue);
    const int32_t shift = a.Shift.GetValue();
    a.Shift.SetValue(b.Shift.GetValue());
    b.Shift.SetValue(shift);
    std::swap(a.targetIndex, b.targetIndex);
    std::swap(a.ParameterName, b.ParameterName);
    std::swap(a.Mode, b.Mode);
    std::swap(a.Channel, b.Channel);
    std::swap(a.Note, b.Note);
    std::swap(a.NoteMin, b.NoteMin);
    std::swap(a.NoteMax, b.NoteMax);
    std::swap(a.FONR, b.FONR);
}

// "Enable" with the enable icon, as every Enable caption button of the window shows it.
ZeContentPtr EnableContent()
{
    ZeContentPtr content = ZeContentPtr_LiteralIcon("Enable", kZeIconEnable, 1, 0);
    return content;
}

// An Enable switches what a page or panel holds; its caption row (a decoration) stays live, so
// that the switch can always be turned back on.
void SetContentsEnabled(ZeControl* target, bool on)
{
    // Without a change nothing is repainted. This keeps ActualiseControls cheap, which calls this
    // for the registered switches at each refresh.
    if (target->flags.childrenEnabled == on)
        return;
    target->flags.childrenEnabled = on;
    target->Invalidate();
}

ZeContentPtr IconContent(int32_t icon)
{
    ZeContentPtr content = ZeContentPtr_LiteralIcon("", icon, 1, 24);
    return content;
}

// A label and its control in the next two cells of a grid.
template <class Control>
Control* AddGridLabelled(ZeControl* parent, ZeLayoutGrid* grid, const char* label, Control* control)
{
    // Fills two cells at a time, the caption first, so the grid needs an even number of columns to
    // keep the pairs together: the four columns of the MIDI panel hold two pairs a row. The
    // control is returned with its own type, so that the caller can go on setting it up.
    auto* caption = new ZeStatic(parent, ZeString(), ZeContentPtr(MIDILatin(label), 0));
    caption->layoutRatio.x = 0;
    grid->AddControl(caption);
    grid->AddControl(control);
    return control;
}

// A grid of the given columns on a row of its own of the panel (a plain panel of its own carries it,
// so that several grids stack).
ZeLayoutGrid* AddGridRow(ZePanel* parent, int32_t columns, ZePanel** holder)
{
    // Callers must use the panel returned through holder as the parent of the controls they put
    // into the grid, because the grid lays out that panel and not the outer one.
    auto* row = new ZePanel(parent, ZeString(), false);
    row->layoutRatio.y = 0;
    (new ZeSideLayout(parent, 2))->AddControl(row);
    *holder = row;
    return new ZeLayoutGrid(row, columns);
}

ZeButton* MIDIAddListButton(ZeControl* parent, ZeLayout* row, const char* id, const ZeContentPtr& content,
                            const char* help)
{
    auto* button = new ZeButton(parent, MIDILatin(id), content);
    button->SetHelp(MIDILatin(help));
    row->AddControl(button);
    return button;
}

// The warning follows from how rows move: SwapControllers exchanges the settings and leaves the
// objects in place, so whatever addresses the parameters of one position finds another
// controller's settings there after a move.
const char* const kUpHelp =
    "<name><img icon=up> Up</name> button moves the selected controller up one item, if possible. This may be useful "
    "when keeping things organized, but please note that if you have some multiparameter, modulator or another "
    "subsystem access the ranges of individual controllers, this function will reorder them, so these connections "
    "will no longer be correct.";
const char* const kDownHelp =
    "<name><img icon=down> Down</name> button moves the selected controller down one item, if possible. This may be "
    "useful when keeping things organized, but please note that if you have some multiparameter, modulator or "
    "another subsystem access the ranges of individual controllers, this function will reorder them, so these "
    "connections will no longer be correct.";
const char* const kResetHelp = "<name>Reset</name> button resets the selected controller to undefined state.";
const char* const kControllersLearnHelp =
    "<name>Learn</name> enables or disables MIDI learn. When enabled, the plugin listens to both the MIDI CC messages "
    "from the controllers that you touch and the target parameters that you touch and associates the last-touched of "
    "each with the selected slot. You can perform several mappings by selecting another slot, adjusting a hardware "
    "controller. Then adjusting a target parameter, and repeating those steps for each mapping desired.";
const char* const kNotesLearnHelp =
    "<name>Learn</name> enables or disables MIDI learn. When enabled, the plugin listens to both the notes you touch "
    "and the parameters you touch and associates them with the selected slot.";
const char* const kChannelHelp = "<name>Channel</name> defines the controller MIDI channel.";
// BuildNoteDetails appends this text to the help of both Note min and Note max. The percentage in
// it comes from twelve notes having eleven steps between them: 100 / 11 = 9.09.
const char* const kNoteRangeHelp =
    "<p>If both Note min and Note max parameters are default, the plugin takes the actual frequency of each note, and "
    "transforms it into the range 20Hz to 20kHz, which is the range used by all equalizers and filters, so that you "
    "can literally play a parameter on a MIDI keyboard. If you change either of these 2 parameters however, the plugin "
    "takes the range of notes as the requested interval. This is useful for example if you have a small MIDI keyboard "
    "used for soloing and you want increase some parameter the higher you play. In the default mode it would be "
    "difficult, since the range of frequencies is much bigger than the range of your MIDI keyboard.<example>Set the "
    "<reference>Note min</reference> and <reference>Note max</reference> to C0 and B0 respectively, the "
    "<reference>Mode</reference> to Logarithmic and select a suitable target parameter (Dry/Wet is fine). Send MIDI "
    "notes in the specified range to the plugin and you will see the target parameter increase (by 9.09% (= 100 / "
    "(12-1)) for a 100% range).</example>";
const char* const kNoteModeHelp =
    "<name>Mode</name> controls how the controller works. <p><value>Key</value> takes the note index and transforms "
    "it into 0..1, which is the output of any controller. This mode is useful for scale switches for example - if you "
    "want to use MIDI keys to change values linearily.<p><value>Key (in octave)</value> is similar but it has only 12 "
    "values - one per each key and it doesn't matter which octave you press it in.<p><value>Linear</value> converts "
    "the notes into frequencies and then transform them into the linear scale from 20Hz to 20kHz. "
    "<p><value>Logarithmic</value> converts the notes into the frequencies and then into the logarithmic scale from "
    "log(20) to log(20000). A typical use case is when you want to control an equalizer band using a MIDI keyboard. "
    "Since EQ frequencies work in logarithmic scale, this mode makes both things compatible and the EQ frequency will "
    "be set to the note frequency.<p><value>On/off</value> modes react only to single notes and can be used for "
    "triggers. When the Note On is received the parameter is changed to its <reference>Max value</reference> and when "
    "the Note Off is received the parameter is changed to its <reference>Min value</reference>. So this mode can also "
    "be used to change between any 2 parameter values. <p><value>Switch</value> modes are similar, but only recognize "
    "when a note is pressed. The Note Offs are ignored. Note Ons select the <reference>Max value</reference> and "
    "<reference>Min value</reference> alternately. In all octaves mode it doesn't matter which octave is used. For "
    "example, this is useful when you want to use any note C to switch something on and off.<p><value>Velocity</value> "
    "modes do not actually follow the note number being pressed, but it's velocity instead. While you can do the same "
    "thing with normal MIDI controllers using the special Velocity controllers, this one allows you to select only "
    "some notes to follow.";
const char* const kDoNotLoadHelp =
    "<name>Do not load from presets</name> button disables loading the controllers from presets. This may be handy if "
    "you have configured specific MIDI controllers with target parameters and you want to browse the presets without "
    "the need to configure them every time. Please note that some presets may rely on specific controllers though. "
    "For example, if a preset requires a velocity controller to provide velocity-dependent response, this option will "
    "avoid loading it, so the preset won't be complete, until you reconfigure it.";
const char* const kSingleChannelHelp =
    "<name>Last note-on channel only</name> button makes the engine more suitable for voice-per-channel devices. These "
    "devices are able to send different controllers for each note you press, which however means that these could "
    "collide. This option makes the engine pass only the controllers that are related to the last note you pressed. "
    "For classic keyboards it is not relevant as you will usually use a single MIDI channel to transmit both the "
    "controllers and notes. Some more modern keyboard controllers will allow you to select one MIDI channel for the "
    "notes and a different one (or the same one) for the controllers.";
const char* const kTargetHelp = "<name>ParameterIndex</name> button lets you choose the parameter being controlled. "
                                "The set contains all automatable parameters.";
} // namespace

// [SECTION] opening and closing ------------------------------------------------------------------------

namespace
{
// The plug-in's window, closed by the user or not: a closed one is kept until the next open or
// close replaces it, so that no event of its own runs on a deleted window.
ZeMIDISettingsWindow* FindKept(const ZeAudioPlugin* plugin) noexcept
{
    // The plug-in serves only as a key compared by address and is not dereferenced. Null comes
    // back when it has no entry.
    for (const auto& entry : OpenMIDIWindows())
        if (entry.first == plugin)
            return entry.second;
    return nullptr;
}
} // namespace

// Hides a window that the user has closed but that is still kept, so callers see it as absent.
// Close goes through FindKept, because it has to delete such a window too.
ZeMIDISettingsWindow* ZeMIDISettingsWindow::Find(const ZeAudioPlugin* plugin) noexcept
{
    ZeMIDISettingsWindow* window = FindKept(plugin);
    return window != nullptr && !window->m_closed ? window : nullptr;
}

// Deletes the plug-in's window at once, whether the user had closed it or not, and does nothing if
// there is none. It must therefore not be called from an event of that same window, which would
// continue on a deleted object.
void ZeMIDISettingsWindow::Close(const ZeAudioPlugin* plugin)
{
    if (ZeMIDISettingsWindow* window = FindKept(plugin))
    {
        window->HideWindow();
        window->CloseWindow();
        // The destructor takes the window out of the list, so no entry is left that points to it.
        delete window;
    }
}

// Replaces the plug-in's window with a new one, or, with toggle set and the window open, just
// closes it and returns null. A window the user has closed does not count as open, so a toggle
// then shows a new one. The index and learn arguments take effect in the constructor.
ZeMIDISettingsWindow* ZeMIDISettingsWindow::Open(ZeAudioPlugin* plugin, int32_t index, bool learn, bool toggle)
{
    // Has to be read before Close, which removes the entry that Find looks for.
    const bool wasOpen = Find(plugin) != nullptr;
    Close(plugin);
    if (wasOpen && toggle)
        return nullptr;
    auto* window = new ZeMIDISettingsWindow(plugin, index, learn);
    window->ShowWindow();
    return window;
}

// [SECTION] construction ------------------------------------------------------------------------------

ZeMIDISettingsWindow::ZeMIDISettingsWindow(ZeAudioPlugin* plugin, int32_t index, bool learn)
    : ZeControl(ze::detail::DialogRootFor(ZeAudioPluginEditor::Of(plugin)->GetEditorWindow()),
                ZeString("MIDI_Settings"))
    , m_plugin(plugin)
    , m_set(plugin->GetMIDIControllerSet())
{
    // The editor window can be absent, so its module and its top window are used only after a test
    // for null.
    ZeControl* owner = ZeAudioPluginEditor::Of(plugin)->GetEditorWindow();
    if (owner != nullptr)
        module = owner->module;
    controlType = 2;
    InitializeAsWindow(owner != nullptr && owner->window != nullptr ? owner->window : owner,
                       MIDILatin("MIDI settings"));
    SetHelp(MIDILatin("<name>MIDI settings window</name> lets you configure, how the plugin reacts to various MIDI "
                      "messages. You can use MIDI controllers or MIDI notes and you can also configure a controller to "
                      "switch between presets, which is especially useful for realtime performances."));
    flags.saveSubControlState = false;
    minimalClientSize.width = 600;
    // The controller presets are stored under the name of the plug-in's own presets with
    // "Controllers" added, which keeps the two kinds apart and keeps plug-ins with different
    // preset names from sharing them.
    ZeString presetName = plugin->GetPluginPresetManager().GetPresetName();
    presetName.Append(ZeString("Controllers"));
    presets.Setup(&presetObject, presetName, this, ZeString());
    // The record of the current preset belongs to the controller set and not to the window, so the
    // choice is still there when the window is opened again.
    if (m_set != nullptr)
        presets.SetCurrentPresetRecord(&m_set->m_currentPreset);
    ZePresetBar::CreatePresetButtons(presets, this, 1, false, false, true);
    ZePresetBar::AddClipboardButtons(presets, this);
    ZeAudioPluginEditor::Of(plugin)->CreateMapButton(*plugin, this);
    ZeControlBuilder::AddCloseButton(this, ZeContentPtr());

    // The tab row and the page area must exist before the Build methods run: AddPage adds a tab to
    // m_tabs and puts the page into the first layout of m_pages.
    auto* holder = new ZePanel(this, ZeString("ControllerTypes"), false);
    SetOverlayControl(holder);
    m_tabs = new ZeTabSet(holder, ZeString("TabSet"), true);
    m_tabs->SetHelp(MIDILatin("<name>Tab selector</name> switches between subsections."));
    m_tabs->layoutRatio = ZePoint{100, 0};
    m_tabs->minimalClientSize.height = 24;
    (new ZeSideLayout(holder, 2))->AddControl(m_tabs);
    m_pages = new ZePanel(holder, ZeString("ControllerTypesPanel"), false);
    holder->SetOverlayControl(m_pages);
    new ZeOverlayLayout(m_pages);

    // Without a controller set both counts are zero, so the pages that use m_set unchecked are not
    // built. The methods that work on the lists test the list pointers for null for the same
    // reason.
    const int32_t controllers = m_set != nullptr ? m_set->GetControllerCount() : 0;
    const int32_t notes = m_set != nullptr ? m_set->GetNoteControllerCount() : 0;
    // The order of these calls is the order of the tabs, and the first page built is the one shown
    // at the start.
    if (controllers > 0)
    {
        BuildControllersPage();
        BuildMainControllersPage();
    }
    if (notes > 0)
        BuildNotesPage();
    if (m_plugin->HasPresets())
        BuildPresetSwitchPage();
    BuildChannelsPage();

    // A parameter the user changes becomes the learning row's target.
    m_plugin->OnParameterChanged.AddHandler(this, [this](ZePluginEventArgs& args)
                                            { OnParameterTouched(static_cast<int32_t>(args.value)); });
    // The handlers capture this window, so the destructor has to remove them; the sender's events
    // outlive the window.
    if (m_set != nullptr)
    {
        m_set->OnMIDIActivity.AddHandler(this, [this](ZeMIDIActivityArgs& args) { OnMIDIActivity(args.value); });
        m_set->OnNoteOn.AddHandler(this, [this](ZeMIDIActivityArgs& args) { OnNoteOn(args.value); });
    }
    // Has to follow the page builders: it copies the pointers to the detail panels into its
    // handlers, and these are set only once the pages are built.
    WatchControllers();
    // Closed by the user (its Close button or the frame): the plug-in no longer has the window,
    // and nothing it receives is learnt any more.
    NotifyEvent.AddHandler(this,
                           [this](ZeControlEventArgs&)
                           {
                               if (!flags.visible)
                                   m_closed = true;
                           });

    // The index runs over both lists, controllers first. With 16 controllers and 8 note
    // controllers, index 3 selects controller row 3, while index 18 opens the Notes tab and
    // selects note row 2 (18 - 16). An index past both lists still opens the Notes tab but selects
    // nothing there, and a negative one leaves the window as it starts.
    if (controllers > 0 && index >= 0)
    {
        if (index < controllers)
        {
            m_controllerList->SelectIndex(index, false);
            // The learn argument takes effect only here, together with a selected controller row,
            // since learning writes into the selected row.
            controllersLearn = learn;
        }
        else if (notes > 0)
        {
            m_tabs->SetSelection(m_notesTab, false);
            if (index - controllers < notes)
                m_noteList->SelectIndex(index - controllers, false);
        }
    }
    else if (controllers == 0 && notes > 0 && index >= 0 && index < notes)
    {
        // With no controllers the index counts directly from the first note row.
        m_tabs->SetSelection(m_notesTab, false);
        m_noteList->SelectIndex(index, false);
    }
    // Comes after the selection, because it fills the rows and builds the details for whichever
    // row is selected by now.
    ActualiseControls();
    // The entry is added last. If an earlier step threw, the destructor would not run, and an
    // entry added before that would stay in the list and point to freed memory.
    OpenMIDIWindows().emplace_back(plugin, this);
}

ZeMIDISettingsWindow::~ZeMIDISettingsWindow()
{
    // The plug-in and its controller set must still be alive here. Their events hold handlers that
    // capture this window, and one left behind would be called on a deleted object.
    m_plugin->OnParameterChanged.RemoveHandlersOf(this);
    if (m_set != nullptr)
    {
        m_set->OnMIDIActivity.RemoveHandlersOf(this);
        m_set->OnNoteOn.RemoveHandlersOf(this);
        // Covers the same six parameters of a controller that WatchControllers attaches to. A
        // parameter watched there in addition needs to be released here as well.
        for (int32_t i = 0; i < m_set->GetControllerCount(); ++i)
        {
            ZeMIDIController& c = m_set->GetController(i);
            for (ZeParameter* p : {static_cast<ZeParameter*>(&c.Value), static_cast<ZeParameter*>(&c.MaxValue),
                                   static_cast<ZeParameter*>(&c.Range), static_cast<ZeParameter*>(&c.Invert),
                                   static_cast<ZeParameter*>(&c.Controller), static_cast<ZeParameter*>(&c.Enabled)})
                p->OnChange.RemoveHandlersOf(this);
        }
        // For note controllers WatchControllers attaches to these two parameters only.
        for (int32_t i = 0; i < m_set->GetNoteControllerCount(); ++i)
        {
            ZeMIDINoteController& c = m_set->GetNoteController(i);
            c.Value.OnChange.RemoveHandlersOf(this);
            c.MaxValue.OnChange.RemoveHandlersOf(this);
        }
    }
    auto& windows = OpenMIDIWindows();
    // Matches by window and not by plug-in, so precisely this window's entry goes.
    windows.erase(
        std::remove_if(windows.begin(), windows.end(), [this](const auto& entry) { return entry.second == this; }),
        windows.end());
}

// Creates the page together with its tab, so pages and tabs cannot get out of step. The caption
// text is used for the tab in either case, and for the page's own caption row only when that row
// is shown.
ZePanel* ZeMIDISettingsWindow::AddPage(const char* id, const char* caption, PageCaption row)
{
    auto* page = new ZePanel(m_pages, MIDILatin(id), row == PageCaption::Shown);
    if (row == PageCaption::Shown)
        page->SetCaption(MIDILatin(caption), 1);
    // The cast relies on the constructor having given m_pages an overlay layout as its first
    // layout. The pages lie on top of one another there, and visibility decides which one is seen.
    static_cast<ZeOverlayLayout*>(m_pages->layouts[0])->AddControl(page);
    // Tab captions in the framework's large1 font.
    ZeContentPtr tab(MIDILatin(caption), 0);
    tab.Edit().fontIndex = 1;
    m_tabs->AddTab(tab, page, 0);
    // The count is 1 only right after the first tab was added, so the first page starts visible
    // and the later ones hidden. Which page that is depends on the builders that ran: Controllers
    // if there are controllers, otherwise the next one built.
    page->SetVisible(m_tabs->GetTabCount() == 1);
    return page;
}

void ZeMIDISettingsWindow::BuildControllersPage()
{
    // The caption row carries the page's switches.
    ZePanel* page = AddPage("Controllers", "Controllers", PageCaption::Shown);
    page->SetHelp(MIDILatin("<name>Controllers panel</name> contains settings of MIDI controllers."));
    // Slot 0 of m_enableButtons. The slots let ActualiseControls bring a page in line with its
    // switch again after the option was changed by a loaded preset.
    AddContentsSwitch(page, &m_plugin->GetMIDIOptions().controllersEnabled, 0);
    const struct
    {
        const char* id;
        const char* caption;
        bool* flag;
        const char* help;
    } switches[] = {
        {"DoNotLoadFromPresets", "Do not load from presets",
         &m_plugin->GetMIDIOptions().doNotLoadControllersFromPresets, kDoNotLoadHelp},
        {"SingleChannel", "Last note-on channel only", &m_plugin->GetMIDIOptions().singleChannel, kSingleChannelHelp}};
    for (const auto& entry : switches)
    {
        // The button is bound to the option through its address, so a click needs no handler of
        // its own. The option belongs to the plug-in and outlives the window.
        auto* button = new ZeCaptionButton(MIDILatin(entry.id), ZeContentPtr(MIDILatin(entry.caption), 0), false,
                                           ZeBoolBinding::Outside(entry.flag));
        button->switchable = true;
        button->SetHelp(MIDILatin(entry.help));
        page->AddCaptionButton(button);
    }

    // The rows fill what the details leave: on a narrow screen the list gives up width, so that
    // the details never lie over it.
    auto* left = new ZePanel(page, ZeString("ControllerRows"), false);
    page->SetOverlayControl(left);
    // List number 0 stands for the controllers and 1 for the note controllers throughout this
    // class. The row actions receive the number and choose the list and the set's objects by it.
    m_controllerList = BuildList(left, 0, "Controllers", "Controllers", 450, m_set->GetControllerCount());
    m_controllerDetails = ZeAddSidePanel(page, "ControllerDetails", nullptr, 1);
}

// Builds either list with its Reset, Up and Down buttons. The handlers capture the list number, so
// one set of row actions serves both lists. The rows are added without text here; RefreshRows
// fills in text, check and fading.
ZeListBox* ZeMIDISettingsWindow::BuildList(ZePanel* rows, int32_t list, const char* id, const char* caption,
                                           int32_t width, int32_t count)
{
    auto* box = new ZeListBox(rows, MIDILatin(id));
    box->SetCaption(MIDILatin(caption), 1);
    box->minimalClientSize.width = width;
    box->itemOptions |= ZeItemControl::kItemChecks;
    // Clears this one flag and keeps the others. The cast is needed because the complement is
    // computed as an int, while the flags are held in a byte.
    box->listFlags &= static_cast<uint8_t>(~ZeListControl::kSelectCurrentWhenNone);
    rows->SetOverlayControl(box);
    // The row's buttons lie inside the list, at its top.
    auto* buttons = new ZeSideLayout(box, 2);
    MIDIAddListButton(box, buttons, "Reset", ZeContentPtr(MIDILatin("Reset"), 24), kResetHelp)
        ->clickEvent.AddHandler(this, [this, list](ZeControlEventArgs&) { ResetSelected(list); });
    MIDIAddListButton(box, buttons, "Up", IconContent(kZeIconUp), kUpHelp)
        ->clickEvent.AddHandler(this, [this, list](ZeControlEventArgs&) { MoveSelected(list, -1); });
    MIDIAddListButton(box, buttons, "Down", IconContent(kZeIconDown), kDownHelp)
        ->clickEvent.AddHandler(this, [this, list](ZeControlEventArgs&) { MoveSelected(list, 1); });
    // One item for each controller, in the set's order. RefreshRows and the row actions use an
    // item's position as the controller's index, so items must not be added, removed or sorted on
    // their own.
    for (int32_t i = 0; i < count; ++i)
        box->AddText(ZeString());
    // Both lists start without a selected row.
    box->ownSelection = -1;
    // The details show the selected row, so a new selection has them rebuilt.
    box->SelectionChangedEvent.AddHandler(this, [this](ZeControlEventArgs&) { ActualiseControls(); });
    // Activating a row does the same as the target button in its details: it opens the choice of a
    // parameter.
    box->ItemActivatedEvent.AddHandler(this, [this, list](ZeControlEventArgs&) { ChooseTarget(list); });
    box->CheckChangedEvent.AddHandler(this, [this, list](ZeControlEventArgs&) { SetRowsChecked(list); });
    return box;
}

void ZeMIDISettingsWindow::BuildNotesPage()
{
    // Read before AddPage, when the number of tabs equals the index the new tab is about to get: 2
    // behind Controllers and Main controllers, 0 if those pages do not exist. The constructor uses
    // it to open this tab.
    m_notesTab = m_tabs->GetTabCount();
    ZePanel* page = AddPage("Notes", "Notes", PageCaption::Shown);
    page->SetHelp(
        MIDILatin("<name>Notes panel</name> contains settings of MIDI note controllers, if you want to control "
                  "parameters using MIDI keys."));
    AddContentsSwitch(page, &m_plugin->GetMIDIOptions().noteControllersEnabled, 1);
    auto* left = new ZePanel(page, ZeString("NoteRows"), false);
    page->SetOverlayControl(left);
    m_noteList = BuildList(left, 1, "NoteControllers", "Note controllers", 350, m_set->GetNoteControllerCount());
    m_noteDetails = ZeAddSidePanel(page, "NoteDetails", nullptr, 1);
}

void ZeMIDISettingsWindow::MainControllerPresets::Store(ZeStoreContext& context)
{
    window.m_plugin->StoreMainControllers(context);
}

void ZeMIDISettingsWindow::BuildMainControllersPage()
{
    // A caption row of its own carries the page's preset buttons.
    ZePanel* page = AddPage("", "Main controllers", PageCaption::Shown);
    page->SetHelp(MIDILatin(
        "<name>Main controllers panel</name> lets you define the set of main MIDI controllers on your MIDI device. "
        "These are not stored with the presets, so using them lets you easily switch between MIDI controllers, create "
        "presets that will work for users of other MIDI controllers etc. Using the Main controllers is no different "
        "than using the standard MIDI controllers, but the extra 'layer' can make things simple when using multiple "
        "controllers and also in general situations where your MIDI device has several controllers with quite "
        "'random' numbers."));
    // The record starts from the name and id held in the options, and the handler below copies
    // them back after a preset was loaded. The record is a member and goes with the window; the
    // copy in the options is what the next window starts from.
    mainCurrentPreset.name = m_plugin->GetMIDIOptions().mainControllersPresetName;
    mainCurrentPreset.id = m_plugin->GetMIDIOptions().mainControllersPresetId;
    mainPresets.Setup(&mainPresetObject, MIDILatin("MainControllers"), page, ZeString());
    mainPresets.SetCurrentPresetRecord(&mainCurrentPreset);
    mainPresets.OnPresetLoaded.AddHandler(this,
                                          [this](ZePresetEventArgs&)
                                          {
                                              m_plugin->GetMIDIOptions().mainControllersPresetName =
                                                  mainCurrentPreset.name;
                                              m_plugin->GetMIDIOptions().mainControllersPresetId = mainCurrentPreset.id;
                                              Invalidate();
                                          });
    ZePresetBar::CreatePresetButtons(mainPresets, page, 1, false, false, true);

    // Rows 0 to 134 of the source table, then "Off" (135).
    static const char* const* table = []
    {
        // The array is static because the lambda returns a pointer to it, which the switchers go
        // on using. The initialiser runs once, so later windows share the table. It has 136
        // entries: 0 to 134 are copied and 135 reads "Off". In the full source table the main
        // controllers begin at that number, so a main controller cannot be set to another main
        // controller here.
        static const char* rows[ZeMIDISource::kMain1 + 1];
        const char* const* all = ZeMIDISource::GetNames();
        for (int32_t i = 0; i < ZeMIDISource::kMain1; ++i)
            rows[i] = all[i];
        rows[ZeMIDISource::kMain1] = "Off";
        return rows;
    }();
    const bool mpe = m_plugin->GetMIDIOptions().mpeOption;
    // Two main controllers a row: the left column shows 1 to 8, the right one 9 to 16.
    auto* grid = new ZeLayoutGrid(page, mpe ? 8 : 6);
    for (int32_t k = 0; k < 16; ++k)
    {
        // Turns the filling order of the grid, row by row, into the number of the main controller:
        // k = 0, 1, 2, 3 gives m = 0, 8, 1, 9, and k = 15 gives 15.
        const int32_t m = k / 2 + (k % 2) * 8;
        int32_t& source = m_plugin->GetMIDIOptions().mainControllerSources[m];
        // Corrects the stored option itself, before the switcher binds to it, because the table
        // ends at kMain1. A larger number becomes "Off", a negative one the first entry.
        source = std::clamp(source, 0, ZeMIDISource::kMain1);
        const std::string number = std::to_string(m + 1);
        auto* label = new ZeStatic(page, ZeString(), ZeContentPtr(ZeString::FromUTF8(number.c_str()), 0));
        label->SetFont(1);
        label->layoutRatio = ZePoint{0, 100};
        grid->AddControl(label);
        // The switcher is bound to the address of the array element, so choosing a source writes
        // the option directly, and a source learnt by OnMIDIActivity shows after a repaint.
        auto* switcher = new ZeSwitcher(
            page, ZeString::FromUTF8(("Main" + number).c_str()),
            new ZeValueBinding_NameList(ZeValueRef<int32_t>(&source), table, ZeMIDISource::kMain1 + 1), true, true);
        switcher->SetHelp(
            MIDILatin("<name>Controller</name> defines the MIDI controller associated to this Main controller."));
        // The fifteen other main controllers repeat the first one: the manual shows only its controls.
        const bool documented = m == 0;
        switcher->flags.documented = documented;
        grid->AddControl(switcher);
        if (mpe)
        {
            bool* flag = &m_plugin->GetMIDIOptions().mainControllerMPE[m];
            auto* box = new ZeCheckBox(page, ZeString::FromUTF8(("MPE" + number).c_str()),
                                       ZeContentPtr(MIDILatin("MPE"), 0), ZeCheckStateReference::Value(*flag ? 1 : 0));
            box->SetHelp(MIDILatin(
                "<name>MPE</name> switch makes the associated MIDI controller MPE compatible meaning that it will "
                "recognize different values for each MIDI channel and that can be exploited using per-voice "
                "modulation. Use this option ONLY for custom MPE controllers, which have further per-voice controllers "
                "available."));
            box->layoutRatio = ZePoint{0, 100};
            box->flags.documented = documented;
            // The box was given a number and not the flag's address, so its new state has to be
            // written back here.
            box->ChangeEvent.AddHandler(this, [box, flag](ZeControlEventArgs&) { *flag = box->IsChecked(); });
            grid->AddControl(box);
        }
        auto* learn =
            new ZeButton(page, ZeString::FromUTF8(("Learn" + number).c_str()), ZeContentPtr(MIDILatin("Learn"), 24));
        learn->switchable = true;
        // OnMIDIActivity tests these flags. Several can be on at the same time, and then each of
        // those main controllers takes the touched source.
        learn->BindSwitched(&mainLearn[m]);
        learn->SetHelp(MIDILatin("<name>Learn</name> enables or disables MIDI learn. When enabled, the plugin listens "
                                 "to the controllers you touch and associates them to the main controller."));
        learn->layoutRatio = ZePoint{0, 100};
        learn->flags.documented = documented;
        grid->AddControl(learn);
    }
}

void ZeMIDISettingsWindow::BuildPresetSwitchPage()
{
    ZePanel* page = AddPage("PresetSwitch", "Preset switch");
    auto* programChange = ZeAddRow(
        page, nullptr,
        new ZeCheckBox(page, ZeString("MIDIProgramChangeEnable"),
                       ZeContentPtr(MIDILatin("Enable MIDI program change"), 0),
                       ZeCheckStateReference::Value(m_plugin->GetMIDIOptions().midiProgramChangeEnable ? 1 : 0)));
    programChange->SetHelp(
        MIDILatin("<name>Enable MIDI program change</name> enables processing program change MIDI message."));
    programChange->layoutBorder = ZePoint{16, 8};
    // The check box starts from a copy of the option; this handler is what carries a click back
    // into it.
    programChange->ChangeEvent.AddHandler(
        this, [this, programChange](ZeControlEventArgs&)
        { m_plugin->GetMIDIOptions().midiProgramChangeEnable = programChange->IsChecked(); });
    // Bank select browses the devices' categories only where devices carry presets of their own.
    if (m_plugin->HasDevicePresets() && m_plugin->GetDeviceCount() > 0)
        AddFlagBox(page, "ProgramChangeCategorizer", "Enable bank & program change for the categorizer",
                   &m_plugin->GetMIDIOptions().programChangeCategorizer,
                   "<name>Enable bank & program change for the categorizer</name> activates browsing devices using "
                   "the bank select MIDI messages. Program change MIDI message then switches between the device "
                   "presets.")
            ->layoutBorder = ZePoint{16, 8};

    // The two controller panels: an Enable and a Learn caption button, then the channel and the
    // controller the switch listens to. Learning is done by the activity handler (OnMIDIActivity).
    const auto controllerPanel = [this](ZePanel* parent, const char* id, const char* caption, const char* help,
                                        ZeMIDIOptions::ControllerSwitch& target, bool& learning, int32_t slot)
    {
        // The controls built here keep the addresses of target and learning, so both must live as
        // long as the panel. The callers pass options of the plug-in and members of the window; a
        // local variable would not do.
        ZePanel* panel = ZeAddSidePanel(parent, id, caption, 2);
        panel->SetHelp(MIDILatin(help));
        AddContentsSwitch(panel, &target.enabled, slot);
        // Learning is off whenever the window is built, so a controller moved right after opening
        // does not change the switch.
        learning = false;
        auto* learn = new ZeCaptionButton(ZeString("Learn"), ZeContentPtr(MIDILatin("Learn"), 24), false,
                                          ZeBoolBinding::Outside(&learning));
        learn->switchable = true;
        learn->SetHelp(MIDILatin("<name>Learn</name> enables or disables MIDI learn."));
        panel->AddCaptionButton(learn);
        ZeAddRow(panel, "Channel",
                 new ZeSwitcher(panel, ZeString("Channel"),
                                new ZeValueBinding_MIDIChannel(ZeValueRef<int32_t>(&target.channel)), true, true))
            ->SetHelp(MIDILatin(kChannelHelp));
        // Just the first kMain1 names are offered, so a main controller cannot be chosen for a
        // preset switch. In keeping with this, OnMIDIActivity stores the plain source number here,
        // without the translation it makes for controller rows.
        ZeAddRow(panel, "Controller",
                 new ZeSwitcher(panel, ZeString("Controller"),
                                new ZeValueBinding_NameList(ZeValueRef<int32_t>(&target.controller),
                                                            ZeMIDISource::GetNames(), ZeMIDISource::kMain1),
                                true, true))
            ->SetHelp(MIDILatin("<name>Controller</name> defines the source controller."));
        return panel;
    };
    // Slot 2 here and slot 3 below are the ones OnMIDIActivity uses to find the panel it has to
    // repaint after learning.
    m_triggerPanel = controllerPanel(
        page, "PresetSwitchTrigger", "Preset previous/next trigger",
        "<name>Preset previous/next trigger panel</name> lets you select a MIDI controller, which will switch presets. "
        "It provides the same action as clicking the arrows next to the main preset button. When the controller value "
        "gets below 33%, the previous preset is loaded. When the controller value gets above 66%, the next preset is "
        "loaded.",
        m_plugin->GetMIDIOptions().previousNextController, triggerLearn, 2);
    ZePanel* simulation = controllerPanel(
        page, "SimulateProgramChange", "Simulate program change via controller",
        "<name>Simulate program change via controller panel</name> lets you select a MIDI controller, that will work "
        "as program change, for convenience. You can use it then to switch between A-H presets or presets via panel "
        "below.",
        m_plugin->GetMIDIOptions().simulateProgramChange, simulationLearn, 3);
    // Brings the stored number into the range of the button before binding to it: 0 becomes 2 and
    // 500 becomes 128. The lower end leaves at least two programs to switch between.
    m_plugin->GetMIDIOptions().simulateProgramValues =
        std::clamp(m_plugin->GetMIDIOptions().simulateProgramValues, 2, 128);
    ZeAddRow(simulation, "Number of values",
             new ZeValueButton(
                 simulation, ZeString("Values"),
                 new ZeValueBindingInt(ZeValueRef<int32_t>(&m_plugin->GetMIDIOptions().simulateProgramValues), 2, 128),
                 true))
        ->SetHelp(MIDILatin("<name>Number of values</name> defines the number of programs to switch between. By "
                            "default Program change MIDI standard offers 128 programs. However it may by too many and "
                            "could be hard to actually control with the specific controller. Hence you can lower the "
                            "number of actual programs."));

    ZePanel* folder = ZeAddSidePanel(page, "ProgramChange", "Program change in presets", 2);
    folder->SetHelp(MIDILatin(
        "<name>Program change in presets panel</name> enables the MIDI program change processing. If disabled, the "
        "plugin follows Program Change messages by changing the A-H presets. The obvious disadvantage is that this way "
        "there are just 8 presets. When enabled, the plugin no longer selects the A-H presets, but loads the presets "
        "from the specified preset folder and all its sub-folders, in their order. The default folder is called "
        "Programs, and you can change the folder at any time, so you can keep several sets of presets."));
    // The fifth and last slot: ActualiseControls goes through the slots 0 to 4, so a further one
    // needs a larger array and a longer loop.
    AddContentsSwitch(folder, &m_plugin->GetMIDIOptions().programChangeFromFolder, 4);
    auto* path =
        ZeAddRow(folder, "Folder",
                 new ZeEdit(folder, ZeString("Folder"), m_plugin->GetMIDIOptions().programChangeFolder, false));
    path->SetHelp(MIDILatin(
        "<name>Folder</name> defines the preset folder from which the presets for program-change MIDI messages are "
        "taken."));
    // The edit receives the folder as text when it is created, and each change event writes its
    // text back to the option.
    path->ChangeEvent.AddHandler(this, [this, path](ZeControlEventArgs&)
                                 { m_plugin->GetMIDIOptions().programChangeFolder = path->GetText(); });
    // The channel options of this window are held between 0 and 16, seventeen values in all,
    // before a channel switcher binds to them.
    m_plugin->GetMIDIOptions().programChangeChannel =
        std::clamp(m_plugin->GetMIDIOptions().programChangeChannel, 0, 16);
    ZeAddRow(folder, "Channel",
             new ZeSwitcher(
                 folder, ZeString("Channel"),
                 new ZeValueBinding_MIDIChannel(ZeValueRef<int32_t>(&m_plugin->GetMIDIOptions().programChangeChannel)),
                 true, true))
        ->SetHelp(MIDILatin("<name>Channel</name> defines the program change MIDI channel."));
}

void ZeMIDISettingsWindow::BuildChannelsPage()
{
    m_channelsPage = AddPage("Channels", "Channels");
    ZePanel* page = m_channelsPage;
    const auto maskGrid = [](ZeControl* parent, const char* id, int32_t* mask)
    {
        // Signed and unsigned forms of one int may alias: the grid edits the mask's bits in place.
        ZeCheckGrid* grid =
            ZeCheckGrid::ZeCheckGrid_Mask(parent, MIDILatin(id), reinterpret_cast<uint32_t*>(mask), 16, false);
        grid->hasColumnLabels = true;
        // The labels count from one, so the cell in column c stands for channel c + 1: column 0 is
        // labelled 1 and column 15 is labelled 16.
        for (int32_t c = 0; c < 16; ++c)
            grid->columnLabels.push_back(ZeString::FromInteger(c + 1));
        grid->options |= ZeCheckGrid::kToggle; // clicks only: a held drag paints nothing across cells
        grid->minimalClientSize.width = 400;
        return grid;
    };
    ZePanel* channels = ZeAddSidePanel(page, "ChannelPanel", "Channels", 2);
    channels->layoutRatio.y = 0;
    ZeAddRow(channels, nullptr,
             new ZeStatic(channels, ZeString("ChannelMaskLabel"), ZeContentPtr(MIDILatin("Channel mask"), 0)));
    ZeAddRow(channels, nullptr, maskGrid(channels, "ChannelMask", &m_plugin->GetMIDIOptions().channelMask));
    ZeAddRow(channels, nullptr,
             new ZeStatic(channels, ZeString("MPEChannelMaskLabel"), ZeContentPtr(MIDILatin("MPE Channel mask"), 0)));
    m_mpeMask =
        ZeAddRow(channels, nullptr, maskGrid(channels, "MPEChannelMask", &m_plugin->GetMIDIOptions().mpeChannelMask));
    // The user cannot edit this grid. OnMPEChange computes its mask from the MPE options, and a
    // click would only be overwritten by the next change there.
    m_mpeMask->SetEnabled(false);

    ZePanel* mpe = ZeAddSidePanel(page, "MPE", "MPE", 2);
    mpe->SetHelp(MIDILatin("<name>MPE panel</name> allows configuration of MPE zones."));
    // The panel is built for whichever plug-in opens the window and then hidden unless the name
    // matches, case ignored. Its controls therefore exist in both cases.
    mpe->SetVisible(m_plugin->GetName().EqualsNoCase(MIDILatin("ZeQuillon")));
    // The slot number -1 keeps this button out of m_enableButtons. AddContentsSwitch has already
    // attached a handler that switches the panel's contents; the one added below recomputes the
    // channel mask as well.
    ZeCaptionButton* enable = AddContentsSwitch(mpe, &m_plugin->GetMIDIOptions().enableMPE, -1);
    enable->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnMPEChange(); });
    static const char* const kZones[] = {"Lower", "Upper"};
    // The order of the names matters: the option holds the index, and MPEChannelMask takes 1 as
    // the upper zone and anything else as the lower one.
    auto* zone = ZeAddRow(mpe, "MPE zone",
                          new ZeSelector(mpe, ZeString("MPEzone"),
                                         new ZeValueBinding_NameList(
                                             ZeValueRef<int32_t>(&m_plugin->GetMIDIOptions().mpeZoneActive), kZones, 2),
                                         true, true));
    zone->SetHelp(
        MIDILatin("<name>MPE Zone</name> selects the MPE zone to which the current plugin instance responds."));
    zone->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnMPEChange(); });
    // At most fifteen members, because the zone's master channel takes one of the sixteen
    // channels. MPEChannelMask clamps to the same range.
    auto* members = ZeAddRow(
        mpe, "Member channels",
        new ZeSelector(mpe, ZeString("MPEChannelCount"),
                       new ZeValueBindingInt(ZeValueRef<int32_t>(&m_plugin->GetMIDIOptions().mpeZoneChannels), 1, 15),
                       true, true));
    members->SetHelp(MIDILatin("<name>Member channels</name> selects the number of channels assigned to the "
                               "selected<reference>MPE zone</reference>."));
    members->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnMPEChange(); });
    auto* range =
        ZeAddRow(mpe, nullptr,
                 new ZeKnob(mpe, ZeString("MasterPitchBendRange"),
                            new ZeValueBindingDouble(
                                ZeValueRef<double>(&m_plugin->GetMIDIOptions().mpeMasterPitchBendRange), 0.0, 48.0),
                            true));
    range->SetCaptionContent(ZeContentPtr(MIDILatin("Master pitch-bend range"), 0));
    range->SetHelp(MIDILatin("<name>Master pitch-range</name> controls the MPE Master channel pitch-bend range.Member "
                             "channel pitch-bend range is controlled by the same global <reference>Pitch-bend "
                             "range</reference>control used for the non-MPE mode."));
    AddFlagBox(mpe, "IgnoreMasterPBRMessage", "Ignore Master channel pitch-bend range message",
               &m_plugin->GetMIDIOptions().ignoreMasterPBRMessage,
               "<name>Ignore Master channel pitch-bend range message</name> allows one to ignore the MIDI Registered "
               "Parameter message communicating the MPE Master channel pitch-bend range and to keepthe value set by "
               "the <reference>Master pitch-range</reference> control.");
    AddFlagBox(page, "IgnorePBRMessage", "Ignore pitch-bend range message",
               &m_plugin->GetMIDIOptions().ignorePBRMessage,
               "<name>Ignore pitch-bend range message</name> allows one to ignore the MIDI Registered Parameter "
               "message communicating the pitch-bend range and to keepthe value set by the <reference>Pitch-bend "
               "range</reference> control.");
    AddFlagBox(page, "IgnoreMPEConfigureMessage", "Ignore MPE Configure message",
               &m_plugin->GetMIDIOptions().ignoreMPEConfigureMessage,
               "<name>Ignore MPE Configure message</name> toggles whether the plugin should respond to the "
               "MPEConfigure message, or should just rely on the configuration provided in the "
               "<reference>MPE</reference> panel.");
}

// Adds an Enable button that switches both the option and the panel's contents. The flag's address
// is kept by the binding and by the handler, so it must outlive the panel. The button is returned
// for callers that have more to do on a change.
ZeCaptionButton* ZeMIDISettingsWindow::AddContentsSwitch(ZePanel* panel, bool* flag, int32_t slot)
{
    auto* enable =
        ZeCaptionButton::ZeCaptionButton_Enable(ZeBoolBinding::Outside(flag), nullptr, false, EnableContent());
    enable->ChangeEvent.AddHandler(this, [panel, flag](ZeControlEventArgs&) { SetContentsEnabled(panel, *flag); });
    panel->AddCaptionButton(enable);
    // The handler runs only on a change, so the state that the option has now is applied once by
    // hand.
    SetContentsEnabled(panel, *flag);
    // A slot of zero or more registers the button for ActualiseControls; a negative one leaves it
    // unregistered.
    if (slot >= 0)
        m_enableButtons[slot] = enable;
    return enable;
}

// Adds a check box on a row of its own that edits a plain bool. The box starts from a copy of the
// value, and its change event writes the new state through the pointer, which therefore has to
// stay valid as long as the box exists.
ZeControl* ZeMIDISettingsWindow::AddFlagBox(ZeControl* parent, const char* id, const char* caption, bool* flag,
                                            const char* help)
{
    auto* box = ZeAddRow(parent, nullptr,
                         new ZeCheckBox(parent, MIDILatin(id), ZeContentPtr(MIDILatin(caption), 0),
                                        ZeCheckStateReference::Value(*flag ? 1 : 0)));
    box->SetHelp(MIDILatin(help));
    box->ChangeEvent.AddHandler(this, [flag, box](ZeControlEventArgs&) { *flag = box->IsChecked(); });
    return box;
}

// Computes which channels an MPE zone covers, with bit 0 for channel 1 and bit 15 for channel 16.
// A zone is one unbroken run of n + 1 channels, the master and its n members, starting at the low
// end for the lower zone and at the high end for the upper one.
int32_t ZeMIDISettingsWindow::MPEChannelMask(bool on, int32_t zone, int32_t members) noexcept
{
    // A value of -1 has all its bits set, so with MPE off the sixteen cells of the grid all show
    // as ticked.
    if (!on)
        return -1;
    // Keeps the shifts in range for a stored number outside 1 to 15: the run then has between 2
    // and 16 bits, and the shift below is not negative.
    const int32_t n = std::clamp(members, 1, 15);
    // The zone's master channel (1 for the lower zone, 16 for the upper) and its member channels.
    const int32_t bits = (1 << (n + 1)) - 1;
    // The shift brings the top of the run to bit 15. With four members the run is 0x1F: the lower
    // zone covers channels 1 to 5, and the upper one is 0x1F << 11 = 0xF800, channels 12 to 16.
    // With fifteen members the shift is 0 and both zones give 0xFFFF.
    return zone == 1 ? bits << (15 - n) : bits;
}

// The common handler of the MPE switch, the zone and the member count. It has the plug-in apply
// the zones and then stores the mask that follows from these three options.
void ZeMIDISettingsWindow::OnMPEChange()
{
    m_plugin->ApplyMPEZones();
    m_plugin->GetMIDIOptions().mpeChannelMask =
        MPEChannelMask(m_plugin->GetMIDIOptions().enableMPE, m_plugin->GetMIDIOptions().mpeZoneActive,
                       m_plugin->GetMIDIOptions().mpeZoneChannels);
    // The mask grid works on the option in place, so a repaint is enough to show the new mask.
    if (m_channelsPage != nullptr)
        m_channelsPage->Invalidate();
}

// [SECTION] detail panels -----------------------------------------------------------------------------

ZeLayoutGrid* ZeMIDISettingsWindow::BuildTargetAndLearn(int32_t list, const ZeString& caption, ZePanel** panel)
{
    // The part that both detail panels have in common: it empties the panel, then adds the target
    // button and the MIDI panel with its Learn switch. The panel itself stays and only its
    // contents are new, which the handlers of WatchControllers rely on.
    ZePanel* details = list == 0 ? m_controllerDetails : m_noteDetails;
    details->DeleteChildren(0);
    // The caption names the current target; a row without one shows the prompt to select a
    // parameter.
    auto* button =
        ZeAddRow(details, nullptr,
                 new ZeButton(details, ZeString("ParameterIndex"),
                              ZeContentPtr(caption.IsEmpty() ? MIDILatin("Select target parameter") : caption, 24)));
    button->SetHelp(MIDILatin(kTargetHelp));
    (list == 0 ? m_controllerTarget : m_noteTarget) = button;
    button->clickEvent.AddHandler(this, [this, list](ZeControlEventArgs&) { ChooseTarget(list); });

    auto* midi = ZeAddSidePanel(details, "MIDI", "MIDI", 2);
    // Bound to a member of the window and not to the row, so learning stays on while the details
    // are rebuilt and while the user moves to another row. This is what allows mapping several
    // rows in one go.
    auto* learn = new ZeCaptionButton(ZeString("Learn"), ZeContentPtr(MIDILatin("Learn"), 0), false,
                                      ZeBoolBinding::Outside(list == 0 ? &controllersLearn : &notesLearn));
    learn->switchable = true;
    learn->SetHelp(MIDILatin(list == 0 ? kControllersLearnHelp : kNotesLearnHelp));
    midi->AddCaptionButton(learn);
    *panel = midi;
    // The caller fills the grid: four columns, so two captioned controls fit side by side.
    return new ZeLayoutGrid(midi, 4);
}

void ZeMIDISettingsWindow::BuildControllerDetails()
{
    // Returns before BuildTargetAndLearn empties the panel, so without a selected row the panel is
    // left as it is.
    ZeMIDIController* c = GetSelectedController();
    if (c == nullptr)
        return;
    ZePanel* details = m_controllerDetails;
    ZePanel* midi = nullptr;
    ZeLayoutGrid* grid = BuildTargetAndLearn(0, c->GetListText(), &midi);
    // Corrects the stored channel before the switcher binds to it, so that the switcher starts on
    // one of its own values.
    c->Channel = std::clamp(c->Channel, 0, 16);
    auto* channel =
        AddGridLabelled(midi, grid, "Channel",
                        new ZeSwitcher(midi, ZeString("Channel"),
                                       new ZeValueBinding_MIDIChannel(ZeValueRef<int32_t>(&c->Channel)), true, true));
    channel->SetHelp(MIDILatin(kChannelHelp));
    // At least 32 wide; it shares the row with the Controller switcher, since at its own least
    // width the switcher's arrows would cover its text.
    channel->minimalClientSize.width = 32;
    auto* source =
        AddGridLabelled(midi, grid, "Controller",
                        new ZeSwitcher(midi, ZeString("Controller"), c->Controller.GetBinding(), false, true));
    source->SetHelp(MIDILatin("<name>Controller</name> defines the source controller."));
    source->ChangeEvent.AddHandler(this,
                                   [this](ZeControlEventArgs&)
                                   {
                                       // The binding has already changed the parameter; this tells
                                       // the parameter's listeners. The rows are refreshed because
                                       // a row's text begins with the name of its source.
                                       if (ZeMIDIController* s = GetSelectedController())
                                           s->Controller.NotifyChange(true, false, false);
                                       RefreshRows();
                                   });

    auto* values = ZeAddSidePanel(details, "Values", "Values", 2);
    const ZeFrameworkGlobals& texts = ZeFrameworkGlobals::Get();
    // Keeps the mode within the five choices of the switcher, and has to come before the
    // comparison with kRangeInterval below.
    c->FullRange = std::clamp(c->FullRange, 0, 4);
    ZePanel* row = nullptr;
    ZeLayoutGrid* modeGrid = AddGridRow(values, 2, &row);
    auto* mode =
        AddGridLabelled(row, modeGrid, "Range mode",
                        new ZeSwitcher(row, ZeString("RangeMode"),
                                       new ZeValueBinding_IntChoice5(ZeValueRef<int32_t>(&c->FullRange)), true, true));
    mode->SetHelp(texts.GetText(ZeString("F_RangeMode")));
    // Whether Max value or Depth is enabled is decided while the knobs are built, so a new mode
    // has the details built again.
    mode->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { ActualiseControls(); });
    ZeLayoutGrid* knobs = AddGridRow(values, 6, &row);
    // Max value has a meaning only in the interval mode, and Depth only in the others, so one of
    // the two knobs is enabled at a time. In mode 4 that is Max value, in mode 2 it is Depth.
    const bool interval = c->FullRange == kRangeInterval;
    struct KnobSpec
    {
        const char* id;
        const char* caption;
        ZeDoubleParameter* parameter;
        bool enabled;
        const char* help;
    } specs[] = {{"Value", "Value", &c->Value, true, "F_RangeMode_Value"},
                 {"MaxValue", "Max value", &c->MaxValue, interval, "F_RangeMode_MaxValue"},
                 {"Depth", "Depth", &c->Range, !interval, "F_RangeMode_Depth"}};
    for (const KnobSpec& spec : specs)
    {
        auto* knob = new ZeKnob(row, MIDILatin(spec.id), spec.parameter->GetBinding(), false);
        knob->SetCaptionContent(ZeContentPtr(MIDILatin(spec.caption), 0));
        knob->SetHelp(texts.GetText(MIDILatin(spec.help)));
        knob->SetEnabled(spec.enabled);
        // Copied out of the loop's entry, because the handler outlives the array of specs, which
        // ends with this method. The parameter belongs to the controller set.
        ZeDoubleParameter* parameter = spec.parameter;
        knob->ChangeEvent.AddHandler(this,
                                     [parameter](ZeControlEventArgs&) { parameter->NotifyChange(true, false, false); });
        // Each knob spans two of the six columns, so the three of them share one row.
        knobs->AddSpanning(knob, 2);
    }
    struct CheckSpec
    {
        const char* id;
        bool* flag;
        const char* help;
    } checks[] = {
        {"Interpolated", &c->Interpolated,
         "<name>Interpolated</name> makes the controller value interpolated over the time using the smart "
         "interpolation. This approach ensures there won't be abrupt changes, which could lead to clicks and pops. "
         "However sometimes you may want to apply these changes immediately - for example when changing ADSR based on "
         "the note velocity, in which case this parameter should be disabled."},
        {"Toggle", &c->Toggle,
         "<name>Toggle</name> mode makes the controller switch between the maximum and minimum of the target "
         "parameter whenever triggered. By default triggering it means going from values below 50% to above 50%. By "
         "enabling <reference>Trigger</reference> you can make it perform the trigger everytime the value is "
         "changed."},
        {"Trigger", &c->Trigger,
         "<name>Trigger</name> mode makes the controller automatically produce maximum and the minimum right after it. "
         "It can be handy with some buggy MIDI controllers providing buttons, which however do not send value 0, and "
         "only repeat value 127. Trigger makes it behave like the minimum was actually sent by the MIDI controller a "
         "little bit after the original message."}};
    // Invert is a parameter of its own and not a plain bool like the three flags below: its
    // handler has to set it and then notify its listeners, so it is built outside the loop.
    auto* invert = ZeAddRow(values, nullptr,
                            new ZeCheckBox(values, ZeString("Invert"), ZeContentPtr(MIDILatin("Invert"), 0),
                                           ZeCheckStateReference::Value(c->Invert.IsOn() ? 1 : 0)));
    invert->SetHelp(MIDILatin("<name>Invert</name> checkbox inverts the controller shape, so the minimum becomes the "
                              "maximum etc."));
    invert->ChangeEvent.AddHandler(this,
                                   [this, invert](ZeControlEventArgs&)
                                   {
                                       // Looks the controller up again at the time of the click,
                                       // and does nothing if no row is selected by then.
                                       if (ZeMIDIController* s = GetSelectedController())
                                       {
                                           s->Invert.SetOn(invert->IsChecked());
                                           s->Invert.NotifyChange(true, false, false);
                                       }
                                   });
    for (const CheckSpec& spec : checks)
    {
        // A copy of the pointer for the handler, since the entry of the array is gone when the
        // handler runs. It points into the controller the details were built for.
        bool* flag = spec.flag;
        auto* box = ZeAddRow(values, nullptr,
                             new ZeCheckBox(values, MIDILatin(spec.id), ZeContentPtr(MIDILatin(spec.id), 0),
                                            ZeCheckStateReference::Value(*flag ? 1 : 0)));
        box->SetHelp(MIDILatin(spec.help));
        box->ChangeEvent.AddHandler(this, [box, flag](ZeControlEventArgs&) { *flag = box->IsChecked(); });
    }
}

void ZeMIDISettingsWindow::BuildNoteDetails()
{
    // Like BuildControllerDetails, but for the Notes page; without a selected row the panel is
    // left alone.
    ZeMIDINoteController* c = GetSelectedNoteController();
    if (c == nullptr)
        return;
    ZePanel* details = m_noteDetails;
    ZePanel* midi = nullptr;
    ZeLayoutGrid* grid = BuildTargetAndLearn(1, c->GetListText(), &midi);
    c->Channel = std::clamp(c->Channel, 0, 16);
    // Has to come before the mode is tested below, and keeps the switcher on one of the modes that
    // exist.
    c->Mode = std::clamp(c->Mode, 0, ZeMIDINoteController::kModeCount - 1);
    // The modes 4 to 7 react to one note, the others to a range. So in mode 5 the Note button is
    // enabled and Note min and Note max are disabled, and in mode 2 it is the reverse. The
    // disabled ones stay visible and keep their values.
    const bool single = c->Mode >= 4 && c->Mode <= 7;
    AddGridLabelled(midi, grid, "Channel",
                    new ZeSwitcher(midi, ZeString("Channel"),
                                   new ZeValueBinding_MIDIChannel(ZeValueRef<int32_t>(&c->Channel)), true, true))
        ->SetHelp(MIDILatin(kChannelHelp));
    struct NoteSpec
    {
        const char* id;
        const char* label;
        int32_t* field;
        bool enabled;
        const char* help;
        bool rangeHelp;
    } notes[] = {
        {"Note", "Note", &c->Note, single,
         "<name>Note</name> defines the controller's target MIDI note. It is used only in On/off and Switch modes, "
         "which you can set using <reference>Mode</reference> parameter (in the <reference>Values</reference> "
         "panel).",
         false},
        {"NoteMin", "Note min", &c->NoteMin, !single,
         "<name>Note min</name> controls the lowest note to be used by a controller in Linear or Logarithmic mode. The "
         "minimum value of the target parameter will then be associated to this note.",
         true},
        {"NoteMax", "Note max", &c->NoteMax, !single,
         "<name>Note max</name> controls the highest note to be used by a controller in Linear or Logarithmic mode. "
         "The maximum value of the target parameter will then be associated to this note.",
         true}};
    for (const NoteSpec& spec : notes)
    {
        auto* button =
            AddGridLabelled(midi, grid, spec.label,
                            new ZeValueButton(midi, MIDILatin(spec.id),
                                              new ZeValueBindingInt(ZeValueRef<int32_t>(spec.field), 0, 127), true));
        button->SetEnabled(spec.enabled);
        ZeString help = MIDILatin(spec.help);
        // Only Note min and Note max get the longer explanation of note ranges, since the single
        // note has no range.
        if (spec.rangeHelp)
            help.Append(MIDILatin(kNoteRangeHelp));
        button->SetHelp(help);
    }
    // On a row of its own below the note values.
    auto* fonr = new ZeCheckBox(midi, ZeString("FONR"), ZeContentPtr(MIDILatin("Functional outside note range"), 0),
                                ZeCheckStateReference::Value(c->FONR ? 1 : 0));
    // Spans the four columns, so the box gets a row to itself.
    grid->AddSpanning(fonr, 4);
    fonr->SetHelp(MIDILatin("<name>Functional outside note range</name> makes the note controller work even if the "
                            "note isn't in the specified range, clamping the value to the minimum or maximum."));
    // The address of the flag in the controller, copied so that the handler does not depend on the
    // local variable c.
    bool* fonrFlag = &c->FONR;
    fonr->ChangeEvent.AddHandler(this, [fonr, fonrFlag](ZeControlEventArgs&) { *fonrFlag = fonr->IsChecked(); });

    auto* values = ZeAddSidePanel(details, "Values", "Values", 2);
    auto* mode =
        ZeAddRow(values, "Mode",
                 new ZeSwitcher(values, ZeString("Mode"),
                                new ZeValueBinding_NoteControllerMode(ZeValueRef<int32_t>(&c->Mode)), true, true));
    mode->SetHelp(MIDILatin(kNoteModeHelp));
    // The mode decides which note buttons are enabled, and that is settled while they are built,
    // hence the rebuild.
    mode->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { ActualiseControls(); });
    ZePanel* row = nullptr;
    ZeLayoutGrid* knobs = AddGridRow(values, 6, &row);
    auto* shift = new ZeKnob(row, ZeString("Shift"), c->Shift.GetBinding(), false);
    shift->SetCaptionContent(ZeContentPtr(MIDILatin("Shift"), 0));
    shift->SetHelp(MIDILatin("<name>Shift</name> lets you shift the original note up or down by the specified number "
                             "of semitones."));
    knobs->AddSpanning(shift, 2);
    struct ValueSpec
    {
        const char* id;
        const char* caption;
        ZeDoubleParameter* parameter;
        const char* help;
    } valueKnobs[] = {{"MinValue", "Min value", &c->Value,
                       "<name>Min value</name> defines the minimum value for the target parameter."},
                      {"MaxValue", "Max value", &c->MaxValue,
                       "<name>Max value</name> defines the maximum value for the target parameter."}};
    for (const ValueSpec& spec : valueKnobs)
    {
        // The knob's binding changes the parameter itself; the handler below only passes the
        // change on to the parameter's listeners.
        ZeDoubleParameter* parameter = spec.parameter;
        auto* knob = new ZeKnob(row, MIDILatin(spec.id), parameter->GetBinding(), false);
        knob->SetCaptionContent(ZeContentPtr(MIDILatin(spec.caption), 0));
        knob->SetHelp(MIDILatin(spec.help));
        knob->ChangeEvent.AddHandler(this,
                                     [parameter](ZeControlEventArgs&) { parameter->NotifyChange(true, false, false); });
        knobs->AddSpanning(knob, 2);
    }
}

// Attaches handlers to the parameters of the controllers and note controllers, whether selected or
// not, so that a later selection needs no new ones. The destructor removes them.
void ZeMIDISettingsWindow::WatchControllers()
{
    if (m_set == nullptr)
        return;
    // A change made elsewhere (automation, a modulator, the host) shows at once on the selected
    // row's controls and in the rows' texts and checks.
    // The detail panels stay for the window's life (only their contents are rebuilt).
    const auto repaint = [this](ZeParameter& parameter, int32_t list, const char* id)
    {
        // The panel pointer is copied now, while the control is searched for by id at each change,
        // since a rebuild replaces the controls. The ids must therefore agree with those in the
        // detail builders: Range is shown by the knob "Depth", and a note controller's Value by
        // "MinValue". If the id is not found, nothing happens.
        ZePanel* details = list == 0 ? m_controllerDetails : m_noteDetails;
        parameter.OnChange.AddHandler(this,
                                      [details, id](ZeParameterEventArgs&)
                                      {
                                          if (ZeControl* control = details->FindControl(MIDILatin(id)))
                                              control->Invalidate();
                                      });
    };
    for (int32_t i = 0; i < m_set->GetControllerCount(); ++i)
    {
        ZeMIDIController& c = m_set->GetController(i);
        repaint(c.Value, 0, "Value");
        repaint(c.MaxValue, 0, "MaxValue");
        repaint(c.Range, 0, "Depth");
        repaint(c.Invert, 0, "Invert");
        repaint(c.Controller, 0, "Controller");
        // Enabled and Controller also appear in the list, as the check with the fading and as the
        // start of the text, so a change to either refreshes the rows.
        c.Enabled.OnChange.AddHandler(this, [this](ZeParameterEventArgs&) { RefreshRows(); });
        c.Controller.OnChange.AddHandler(this, [this](ZeParameterEventArgs&) { RefreshRows(); });
    }
    for (int32_t i = 0; i < m_set->GetNoteControllerCount(); ++i)
    {
        ZeMIDINoteController& c = m_set->GetNoteController(i);
        repaint(c.Value, 1, "MinValue");
        repaint(c.MaxValue, 1, "MaxValue");
    }
}

// [SECTION] refresh -----------------------------------------------------------------------------------

ZeMIDIController* ZeMIDISettingsWindow::GetSelectedController() const noexcept
{
    // Gives null when the page does not exist or no row is selected, and callers test for that.
    // The set is used without a test, because the list is built only if the set has controllers.
    if (m_controllerList == nullptr)
        return nullptr;
    const int32_t row = MIDIClampIndex(m_controllerList->GetSelection(), m_set->GetControllerCount());
    return row < 0 ? nullptr : &m_set->GetController(row);
}

ZeMIDINoteController* ZeMIDISettingsWindow::GetSelectedNoteController() const noexcept
{
    // The same for the note list; null again stands for a missing page or no selection.
    if (m_noteList == nullptr)
        return nullptr;
    const int32_t row = MIDIClampIndex(m_noteList->GetSelection(), m_set->GetNoteControllerCount());
    return row < 0 ? nullptr : &m_set->GetNoteController(row);
}

// An index outside the list gives an empty text and not an error. A controller row reads as the
// source, " -> " and the target, while a note row takes its whole text from the controller.
ZeString ZeMIDISettingsWindow::GetRowText(int32_t list, int32_t row) const
{
    if (m_set == nullptr)
        return ZeString();
    if (list == 0 && row >= 0 && row < m_set->GetControllerCount())
    {
        // A row names its source only once it has a target: an unassigned row is empty.
        ZeMIDIController& c = m_set->GetController(row);
        // The stored name of the parameter, and not its index, decides whether a row counts as
        // assigned.
        if (c.ParameterName.IsEmpty())
            return ZeString();
        ZeString text = c.Controller.GetValueText();
        text.Append(ZeString(" -> "));
        text.Append(c.GetListText());
        return text;
    }
    if (list == 1 && row >= 0 && row < m_set->GetNoteControllerCount())
    {
        ZeMIDINoteController& c = m_set->GetNoteController(row);
        return c.GetListText();
    }
    return ZeString();
}

// Brings text, check and fading of the rows in both lists up to date from the controller set, and
// skips a list whose page was not built. The selection and the detail panels are not touched.
void ZeMIDISettingsWindow::RefreshRows()
{
    for (int32_t list = 0; list < 2; ++list)
    {
        ZeListBox* box = list == 0 ? m_controllerList : m_noteList;
        if (box == nullptr)
            continue;
        for (int32_t row = 0; row < box->GetItems().GetCount(); ++row)
        {
            auto* item = static_cast<ZeListBoxItem*>(box->GetItems().GetItem(row));
            // The item's position is taken as the controller's index without a further check. This
            // holds because BuildList added one item for each of them.
            const bool on =
                list == 0 ? m_set->GetController(row).Enabled.IsOn() : m_set->GetNoteController(row).Enabled.IsOn();
            // The content is made anew each time, so the fading of a row that has been enabled
            // again disappears by itself.
            item->content = ZeContentPtr(GetRowText(list, row), 0);
            item->check = on ? 1 : 0;
            // A disabled controller's row is drawn faded, but stays selectable and its check box
            // still turns it back on.
            if (!on)
            {
                ZeContent& shown = item->content.Edit();
                shown.textAlpha = kDisabledRowAlpha;
                shown.pictureAlpha = kDisabledRowAlpha;
            }
        }
        box->Invalidate();
    }
}

// The full refresh, used after a change of selection, target, source or mode and after a preset
// was loaded. The details are rebuilt and not updated, because which of their controls are enabled
// depends on the settings. A layout pass is then needed for the new controls.
void ZeMIDISettingsWindow::ActualiseControls()
{
    RefreshRows();
    BuildControllerDetails();
    BuildNoteDetails();
    // A loaded preset or state may have switched a page or panel: each Enable shows its value again.
    for (int32_t i = 0; i < 5; ++i)
        if (m_enableButtons[i] != nullptr)
            SetContentsEnabled(m_enableButtons[i]->owner, m_enableButtons[i]->IsSwitched());
    RequestLayout();
    Invalidate();
}

bool ZeMIDISettingsWindow::IsShowing() const noexcept
{
    // Learning from the lists depends on this: a window without area, or with itself or a parent
    // hidden, does not count as showing, and events then leave its rows alone.
    return clientRect.GetWidth() > 0 && clientRect.GetHeight() > 0 && IsVisibleWithParents(true);
}

void ZeMIDISettingsWindow::ControllerPresets::Store(ZeStoreContext& context)
{
    // One method serves both directions. Saving changes nothing that is shown, so it returns
    // without a refresh.
    if (context.IsSaving())
    {
        window.m_plugin->StoreControllers(context);
        return;
    }
    {
        // The guard lives in a block of its own, so that it is finished before the window is
        // refreshed and encloses only the loading.
        ZeUndoStoreGuard undo(window.m_plugin);
        window.m_plugin->StoreControllers(context);
    }
    window.ActualiseControls();
}

// [SECTION] learning ----------------------------------------------------------------------------------

void ZeMIDISettingsWindow::OnMIDIActivity(int64_t value)
{
    // Two numbers arrive packed in one: the upper 32 bits hold the source and the lower 32 the
    // channel. 0x0000004A00000002 gives source 74 and channel 2.
    const int32_t source = static_cast<int32_t>(value >> 32);
    const int32_t channel = static_cast<int32_t>(value & 0xFFFFFFFF);
    // A window closed by the user is still in memory and its handlers are still attached, so it
    // has to ignore the event itself.
    if (m_closed)
        return;
    bool repaint = false;
    if (IsShowing())
    {
        // There is no break here: each main controller that is learning takes the source. A source
        // that is already set is skipped, which avoids a repaint for every message while a control
        // is being moved.
        for (int32_t m = 0; m < 16; ++m)
            if (mainLearn[m] && m_plugin->GetMIDIOptions().mainControllerSources[m] != source)
            {
                m_plugin->GetMIDIOptions().mainControllerSources[m] = source;
                repaint = true;
            }
        if (controllersLearn)
            if (ZeMIDIController* c = GetSelectedController())
            {
                // If a main controller uses this source, the row is assigned to the main
                // controller and not to the source, so it follows when the main controller is
                // later set to something else. With source 74 on the third one (m = 2), mapped
                // becomes 135 + 2 = 137. With several matches the lowest number wins. The loop
                // above has run already, so a source learnt just now counts.
                int32_t mapped = source;
                for (int32_t m = 0; m < 16; ++m)
                    if (m_plugin->GetMIDIOptions().mainControllerSources[m] == source)
                    {
                        mapped = ZeMIDISource::kMain1 + m;
                        break;
                    }
                // A moving control sends many messages in a row. Only the first one with a new
                // channel or source causes the notification and the costly rebuild of the details.
                if (c->Channel != channel || c->Controller.GetIndex() != mapped)
                {
                    c->Channel = channel;
                    c->Controller.SetIndex(mapped);
                    c->Controller.NotifyChange(true, false, false);
                    ActualiseControls();
                    repaint = true;
                }
            }
    }
    // This part is outside the test of IsShowing: the two preset switches learn as long as their
    // flag is on and the window has not been closed.
    if (m_plugin->HasPresets())
    {
        // The panel that shows the switch is the owner of its Enable button.
        auto learnSwitch = [&](bool learning, ZeMIDIOptions::ControllerSwitch& target, ZeCaptionButton* enable)
        {
            // Compares the channel as well as the source, so the same controller on another
            // channel is learnt as a new assignment.
            if (learning && (target.channel != channel || target.controller != source))
            {
                target.channel = channel;
                target.controller = source;
                if (enable != nullptr)
                    enable->InvalidateOwner();
            }
        };
        learnSwitch(triggerLearn, m_plugin->GetMIDIOptions().previousNextController, m_enableButtons[2]);
        learnSwitch(simulationLearn, m_plugin->GetMIDIOptions().simulateProgramChange, m_enableButtons[3]);
    }
    if (repaint)
        Invalidate();
}

void ZeMIDISettingsWindow::OnNoteOn(int64_t value)
{
    // The note row learns only while the window is showing and its own Learn is on. A closed
    // window is not visible and so drops out here too.
    if (!IsShowing() || !notesLearn)
        return;
    ZeMIDINoteController* c = GetSelectedNoteController();
    if (c == nullptr)
        return;
    // Packed like the value in OnMIDIActivity, with the note in the upper half and the channel in
    // the lower.
    const int32_t note = static_cast<int32_t>(value >> 32);
    const int32_t channel = static_cast<int32_t>(value & 0xFFFFFFFF);
    // Playing the learnt note again changes nothing and so does not rebuild the details. Channel
    // and Note are plain numbers, with no listeners to notify.
    if (c->Channel != channel || c->Note != note)
    {
        c->Channel = channel;
        c->Note = note;
        ActualiseControls();
    }
}

void ZeMIDISettingsWindow::OnParameterTouched(int32_t index)
{
    // The index comes from an event argument, so it is checked against the number of parameters
    // before it is used to fetch an id.
    if (!IsShowing() || !(controllersLearn || notesLearn) || index < 0 || index >= m_plugin->GetParameterCount())
        return;
    // The two tests are independent: with both Learn switches on and a row selected in each list,
    // both rows get the touched parameter as their target.
    if (controllersLearn)
        if (ZeMIDIController* c = GetSelectedController())
        {
            // Index and name describe the same parameter and have to be set together. The name
            // also decides whether the row shows a text at all.
            c->targetIndex = index;
            c->ParameterName = m_plugin->GetParameterID(index);
        }
    if (notesLearn)
        if (ZeMIDINoteController* c = GetSelectedNoteController())
        {
            c->targetIndex = index;
            c->ParameterName = m_plugin->GetParameterID(index);
        }
    ActualiseControls();
}

// [SECTION] row actions -------------------------------------------------------------------------------

void ZeMIDISettingsWindow::MoveSelected(int32_t list, int32_t step)
{
    // Moves the settings of the selected row by one place, up for -1 and down for 1, by exchanging
    // them with the neighbour's. At either end of the list nothing happens.
    ZeListBox* box = list == 0 ? m_controllerList : m_noteList;
    if (box == nullptr)
        return;
    const int32_t count = list == 0 ? m_set->GetControllerCount() : m_set->GetNoteControllerCount();
    const int32_t row = MIDIClampIndex(box->GetSelection(), count);
    const int32_t other = row + step;
    // The test of row is needed besides those of other: with nothing selected, row is -1 and a
    // step of 1 gives 0, which would pass as a valid neighbour.
    if (row < 0 || other < 0 || other >= count)
        return;
    if (list == 0)
        SwapControllers(m_set->GetController(row), m_set->GetController(other));
    else
        SwapNoteControllers(m_set->GetNoteController(row), m_set->GetNoteController(other));
    // The selection goes along with the settings, so repeated clicks carry the same controller
    // further.
    box->SelectIndex(other, false);
    ActualiseControls();
}

void ZeMIDISettingsWindow::ResetSelected(int32_t list)
{
    // The controller goes back to its defaults but stays in its place in the list. If no row is
    // selected, just the refresh takes place.
    if (list == 0)
    {
        if (ZeMIDIController* c = GetSelectedController())
            c->Reset();
    }
    else if (ZeMIDINoteController* c = GetSelectedNoteController())
        c->Reset();
    ActualiseControls();
}

void ZeMIDISettingsWindow::SetSelectedTarget(int32_t list, int32_t index)
{
    // The three pointers let one piece of code serve both kinds of controller. They are set
    // together, so testing enabled alone tells whether a row is selected.
    ZeSwitchParameter* enabled = nullptr;
    int32_t* target = nullptr;
    ZeString* name = nullptr;
    if (ZeMIDIController* c = list == 0 ? GetSelectedController() : nullptr)
    {
        enabled = &c->Enabled;
        target = &c->targetIndex;
        name = &c->ParameterName;
    }
    else if (ZeMIDINoteController* n = list == 1 ? GetSelectedNoteController() : nullptr)
    {
        enabled = &n->Enabled;
        target = &n->targetIndex;
        name = &n->ParameterName;
    }
    if (enabled == nullptr)
        return;
    // Happens for an invalid index too, which ChooseTarget makes use of.
    enabled->SetOn(true);
    // An index outside the parameters leaves the present target untouched; index and name are
    // written together or not at all.
    if (index >= 0 && index < m_plugin->GetParameterCount())
    {
        *target = index;
        *name = m_plugin->GetParameterID(index);
    }
    ActualiseControls();
}

// Carries the check marks of a list over to the Enabled parameters, the opposite direction to
// RefreshRows. The refresh at the end then updates the fading of the rows.
void ZeMIDISettingsWindow::SetRowsChecked(int32_t list)
{
    ZeListBox* box = list == 0 ? m_controllerList : m_noteList;
    if (box == nullptr)
        return;
    const int32_t count = list == 0 ? m_set->GetControllerCount() : m_set->GetNoteControllerCount();
    // Stops at the shorter of the two, so neither an item nor a controller beyond the end is asked
    // for.
    for (int32_t i = 0; i < count && i < box->GetItems().GetCount(); ++i)
    {
        ZeSwitchParameter& enabled = list == 0 ? m_set->GetController(i).Enabled : m_set->GetNoteController(i).Enabled;
        const bool on = box->GetItems().GetItem(i)->GetCheck() != 0;
        // A row whose check already agrees with its parameter is passed over, so its listeners get
        // no notification.
        if (enabled.IsOn() != on)
        {
            enabled.SetOn(on);
            enabled.NotifyChange(true, false, false);
        }
    }
    RefreshRows();
}

void ZeMIDISettingsWindow::ChooseTarget(int32_t list)
{
    // Finds the present target first, so that the parameter choice can start from it. Without a
    // selected row the method returns before it changes or opens anything.
    int32_t current = -1;
    if (ZeMIDIController* c = list == 0 ? GetSelectedController() : nullptr)
        current = c->targetIndex;
    else if (ZeMIDINoteController* n = list == 1 ? GetSelectedNoteController() : nullptr)
        current = n->targetIndex;
    else
        return;
    // The index -1 enables the row and leaves its target as it is, so the row is already on while
    // the user is choosing.
    SetSelectedTarget(list, -1);
    // The choice is made before SetSelectedTarget is entered. If it returns an index that is not a
    // parameter, the old target stays and the row remains enabled.
    SetSelectedTarget(list, ZeAudioPluginEditor::Of(m_plugin)->ChooseParameters(this, nullptr, current));
}
