// ZeModularProcessorSettings: building the window's panels and the handlers of its selectors and
// buttons.
#include "hosting/editors/ZeModularProcessorSettings.h"

#include "bindings/ZeValueBinding.h"
#include "bindings/ZeValueBindingEnum.h"
#include "controls/ZeButton.h"
#include "controls/ZeCheckBox.h"
#include "controls/ZeStatic.h"
#include "controls/edit/ZeEdit.h"
#include "controls/panels/ZeCollapsiblePanel.h"
#include "controls/panels/ZePanel.h"
#include "controls/values/ZeKnob.h"
#include "controls/values/ZeSelector.h"
#include "controls/values/ZeSwitcher.h"
#include "controls/values/ZeValueButton.h"
#include "core/threads/ZeLock.h"
#include "dialogs/ZeEditDialog.h"
#include "drawing/ZeContent.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeStandardIconNames.h"
#include "gui/ZeCaptionButton.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"
#include "gui/windowing/ZeClipboard.h"
#include "hosting/editors/ZeHostingEditors_Internal.h"
#include "io/xml/ZeXMLElement.h"
#include "modulation/editors/ZeEditorRows.h"
#include "modulation/midi/ZeMIDIController.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"
#include "plugin/parameters/kinds/ZeNamedChoices.h"

#include <algorithm>
#include <string>

namespace
{
ZeString SettingsText(const char* text)
{
    return ZeString::FromUTF8(text);
}

// The index is the value kept in the module's MIDIChannel: 0 is "All" and 1 to 16 are the channels
// themselves, so channel 10 is stored as 10 and not as 9.
const char* const kChannelNames[17] = {"All", "1",  "2",  "3",  "4",  "5",  "6",  "7", "8",
                                       "9",   "10", "11", "12", "13", "14", "15", "16"};
// The leading blank matters, because BuildInputs appends this text directly to the full stop of
// the input's own help sentence.
const char kInputHelpTail[] =
    " By default the <value>Auto</value> option is selected, which makes the processor use the same lane that it is "
    "on. If there is nothing on that lane yet, it tries to select the closest input to the left.";
const char kStealHelp[] =
    "<name>Steal the input</name> makes the processor steal the input lane signal, so that it is not available for "
    "any further processors on that lane. It's just a convenience option that may simplify the routing in some cases.";

// A content of a text with one of the standard icons.
ZeContentPtr IconText(const char* text, int32_t icon)
{
    return ZeContentPtr_LiteralIcon(text, icon, 1, 0);
}

// A check box on a bool field: it shows the field and writes it at each change (a bool's byte
// holds 0 or 1, the check box's own states).
ZeCheckBox* AddCheck(ZeControl* parent, const char* id, const char* caption, bool& field, const char* help)
{
    // The box works on the address of the caller's field, so the field must live as long as the
    // box. Callers pass members of the module or of the hosted plug-in's settings, and a local
    // variable would not do.
    auto* box = ZeAddRow(parent, nullptr,
                         new ZeCheckBox(parent, SettingsText(id), ZeContentPtr(SettingsText(caption), 0),
                                        ZeCheckStateReference::Outside(reinterpret_cast<uint8_t*>(&field))));
    if (help != nullptr)
        box->SetHelp(SettingsText(help));
    return box;
}

// A selector whose cells are the texts, on an outside selection.
ZeSelector* AddSelector(ZeControl* parent, const char* id, const char* label, const std::vector<ZeString>& items,
                        int32_t& selection, const char* help, const ZeContentPtr& first = ZeContentPtr())
{
    auto* selector = new ZeSelector(parent, SettingsText(id), nullptr, false, false);
    const bool leading = first.Get() != nullptr;
    // A leading cell moves the items up by one: item 0 is then selection 1, and selection 0 is the
    // leading cell. Callers that pass one therefore keep their choice plus one in the selection
    // variable.
    if (leading)
        selector->AddItem(first);
    for (const ZeString& item : items)
        selector->AddItem(ZeContentPtr(item, 0));
    const int32_t count = static_cast<int32_t>(items.size()) + (leading ? 1 : 0);
    // The clamped value is written back to the caller's variable before the selector is bound to
    // it. With 4 items and a leading cell there are 5 cells and the range is 0 to 4. With no cells
    // count - 1 would be -1, and the inner max keeps the upper bound at 0, because std::clamp
    // needs a lower bound that is not above the upper one.
    selection = std::clamp(selection, 0, std::max(0, count - 1));
    // The selector is bound to the caller's variable by address, so that variable must outlive it.
    // This is why the selections are members of the window and not locals of the Build methods.
    selector->SetSelection(ZeValueRef<int32_t>(&selection), false);
    if (help != nullptr)
        selector->SetHelp(SettingsText(help));
    ZeAddRow(parent, label, selector);
    return selector;
}

// The "Channel" switcher of the MIDI panels: "All" or one of the 16 channels.
ZeControl* AddChannelSwitcher(ZeControl* panel, int32_t& channel)
{
    // The channel indexes the 17 names, so it is forced into 0 to 16 first. This changes the
    // module's own field when the window is built: a stored 20 becomes 16 even if the user touches
    // nothing.
    channel = std::clamp(channel, 0, 16);
    ZeControl* switcher = ZeAddRow(
        panel, "Channel",
        new ZeSwitcher(panel, SettingsText("Channel"),
                       new ZeValueBinding_NameList(ZeValueRef<int32_t>(&channel), kChannelNames, 17), true, true));
    switcher->SetHelp(SettingsText("<name>Channel</name> defines the MIDI channel(s) that the processor is allowed to "
                                   "receive."));
    return switcher;
}

// Gives the cell texts for a choice of lanes, counted from 1 for the user. With "Auto" in front,
// the cell number minus one is the zero-based lane and "Auto" gives -1. Without it, cell 0 reads
// "1", which suits a count stored as the cell number plus one.
std::vector<ZeString> LaneItems(int32_t lanes, bool withAuto)
{
    std::vector<ZeString> items;
    if (withAuto)
        items.push_back(SettingsText("Auto"));
    for (int32_t lane = 1; lane <= lanes; ++lane)
        items.push_back(ZeString::FromInteger(lane));
    return items;
}
} // namespace

// Builds the whole window at once; the module's type and the state of the owner decide which
// panels appear. The window keeps plain pointers to both, and many controls are bound directly to
// fields of the module, so the window must be gone before the module is destroyed. A later change
// of the lane count is not followed, because the lists of lanes are made here.
ZeModularProcessorSettings::ZeModularProcessorSettings(ZeAudioPluginModular& owner,
                                                       ZeAudioPluginModular::Module& module)
    : ZePopupWindow(ZeAudioPluginEditor::Of(owner).GetEditorWindow(), SettingsText("PluginSettings"))
    , m_owner(&owner)
    , m_module(&module)
{
    // A settings window stays while the rename dialog or another window takes the focus; only its
    // buttons end it with a result that acts on the module.
    flags.closeOnDeactivate = false;
    // A window with its caption (the module's name and the "Enabled" button), not a bare pop-up.
    controlType = 2;
    ZeString caption = SettingsText("Plugin settings - ");
    caption.Append(module.Name);
    SetCaption(caption, 2);
    flags.styleCaption = true;
    minimalClientSize.width = 300;
    // Rename asks through these two callables instead of calling the dialogs itself, and it gives
    // up if either is empty. The first edits the text in place and returns whether to go on; the
    // second asks for the confirmation.
    editName = [this](ZeString& text) { return EditDialog(this, SettingsText("Rename module"), text); };
    confirmRename = [this] { return ze::detail::ConfirmModuleRename(this); };

    // The lane count sizes the selectors and the per-lane flags, so it is kept between 1 and
    // kMaxLanes before any panel is built from it.
    const int32_t lanes = std::clamp(owner.LaneCount, 1, ZeAudioPluginModular::kMaxLanes);
    // An input selector has one cell per lane plus "Auto". Up to 6 lanes, which is 7 cells, the
    // panels stand in two columns; from 7 lanes on each panel gets the full width.
    m_columns = lanes < 7 ? 2 : 1;
    // The comments take the top band, the panels the grid below it.
    m_top = new ZeSideLayout(this, 2);
    m_grid = new ZeLayoutGrid(this, m_columns);
    const ZeProcessorType& type = module.GetType();
    BuildInputs(type.inputCount, lanes);
    // A negative output count in the type means that the user chooses the number. A type with a
    // fixed count gets no panel for it.
    if (type.outputCount < 0)
        BuildOutputs(lanes);
    // An inactive instance gets the note filter instead of the phase, feedback and MIDI input
    // panels. BuildMIDIFilter and BuildMIDIInput use the same panel id and the same channel and
    // note range fields, so exactly one of them may run for a window.
    if (owner.IsInactiveInstance())
        BuildMIDIFilter();
    else
    {
        if (module.GetPlugin().GetEditorOptions().supportsPhaseSynchronisation)
            BuildPhaseSynchronisation();
        BuildFeedback();
        // The second condition keeps the panel reachable for a type that takes no MIDI by default
        // but whose module has the input switched on; without it the switch could not be turned
        // off here.
        if (type.midiInputDefault || module.EnableMIDIInput)
            BuildMIDIInput();
    }
    BuildMiscellaneous();
    BuildButtons();
}

ZeModularProcessorSettings::~ZeModularProcessorSettings() = default;

// Tells the window's listeners that the module has changed. The handlers below call it after the
// fields are written and after any ChangeLocks scope has ended, so that listeners find the new
// values and do not run under locks taken by the handler. Keep that order in new handlers.
void ZeModularProcessorSettings::FireChange()
{
    ZeControlEventArgs args;
    args.control = this;
    ChangeEvent.ExecuteImmediately(args);
}

// [SECTION] the panels ---------------------------------------------------------------------------------------------

ZePanel* ZeModularProcessorSettings::AddPanel(const char* id, const char* caption, const char* help)
{
    // The panel is a child of the window, while the grid only arranges it. The grid receives the
    // panels in the order in which the constructor calls the Build methods. A null help is allowed
    // and leaves the panel without one, as for "Miscellaneous".
    auto* panel = new ZePanel(this, SettingsText(id), true);
    panel->SetCaption(SettingsText(caption), 2);
    if (help != nullptr)
        panel->SetHelp(SettingsText(help));
    m_grid->AddControl(panel);
    return panel;
}

// Handles three cases of the type's input count. From 1 to 3, each input gets a panel with a lane
// selector and a steal box. A negative count means any number of inputs and gives one panel with
// two boxes per lane, kept as bit masks. With 0 or more than 3 no panel is built.
void ZeModularProcessorSettings::BuildInputs(int32_t inputs, int32_t lanes)
{
    ZeAudioPluginModular::Module& m = *m_module;
    if (inputs >= 1 && inputs <= 3)
    {
        struct InputSpec
        {
            const char* panel;
            const char* caption;
            const char* panelHelp;
            const char* inputHelp;
            const char* steal;
        };
        static const InputSpec kInputs[3] = {
            {"Input", "Input", "<name>Input panel</name> lets you choose the processor's input and its properties.",
             "<name>Input</name> controls from which lane (chain) the processor takes its main input.",
             "Steal the input"},
            {"Side-chain", "Side-chain",
             "<name>Side-chain panel</name> lets you choose the processor's side-chain input and its properties.",
             "<name>Input</name> controls from which lane the processor takes its side-chain input.",
             "Steal the side-chain"},
            {"Side-chain 2", "Side-chain 2",
             "<name>Side-chain 2 panel</name> lets you choose the processor's secondary side-chain input and its "
             "properties.",
             "<name>Input</name> controls from which lane the processor takes its secondary side-chain input.",
             "Steal the side-chain"},
        };
        for (int32_t i = 0; i < inputs; ++i)
        {
            const InputSpec& spec = kInputs[i];
            ZePanel* panel = AddPanel(spec.panel, spec.caption, spec.panelHelp);
            // The module stores a zero-based lane or -1 for "Auto", and the selector needs cells
            // from 0. So -1 becomes cell 0 and lane 2 becomes cell 3, which reads "3". With 4
            // lanes a stored 9 is shown as the last lane, cell 4; the module keeps its 9 until the
            // user chooses something, since only the window's copy is clamped.
            m_inputSelection[i] = std::clamp(m.InputIndex[i], -1, lanes - 1) + 1;
            const std::string help = std::string(spec.inputHelp) + kInputHelpTail;
            ZeSelector* selector =
                AddSelector(panel, "Input", "Input", LaneItems(lanes, true), m_inputSelection[i], help.c_str());
            // The index is captured by value because the handler runs long after the loop has
            // ended. The selector is bound to m_inputSelection[i], so the handler reads the new
            // cell from there and SetInput turns it back into a lane.
            selector->ChangeEvent.AddHandler(this,
                                             [this, i](ZeControlEventArgs&) { SetInput(i, m_inputSelection[i]); });
            // The stored byte may hold any value: the box shows it as on or off.
            m.InputSteal[i] = m.InputSteal[i] != 0;
            // The box is bound to the module's own flag, so the handler has nothing to store and
            // just reports the change.
            AddCheck(panel, "StealInput", spec.steal, m.InputSteal[i], kStealHelp)
                ->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { FireChange(); });
        }
        return;
    }
    if (inputs >= 0)
        return;
    // Any number of inputs: one pair of check boxes per lane.
    ZePanel* panel = AddPanel("Inputs", "Inputs",
                              "<name>Inputs panel</name> lets you choose which lanes the processor takes as inputs. "
                              "This processor is a multi-input FX, which means that it can take as many inputs as "
                              "necessary and it will automatically recognize them.");
    // Both vectors get their final size before the boxes are made, because each box keeps the
    // address of one element. Resizing or reassigning them while the boxes exist would leave those
    // addresses dangling.
    m_inputFlags.assign(static_cast<size_t>(lanes), 0);
    m_stealFlags.assign(static_cast<size_t>(lanes), 0);
    auto* grid = new ZeLayoutGrid(panel, 2);
    for (int32_t lane = 0; lane < lanes; ++lane)
    {
        // Bit n of a mask stands for the zero-based lane n. A MaskIn of 5, binary 101, ticks
        // "Input 1" and "Input 3". The flags are one byte each because a check box cannot be bound
        // to a single bit; SetInputMasks packs them again.
        m_inputFlags[static_cast<size_t>(lane)] = (m.MaskIn >> lane) & 1u;
        m_stealFlags[static_cast<size_t>(lane)] = (m.MaskInSteal >> lane) & 1u;
        const ZeString id = ZeString::FromInteger(lane + 1);
        // The input box is added before the steal box, so in the grid of two columns each lane
        // fills one row.
        for (int32_t steal = 0; steal < 2; ++steal)
        {
            std::string text = steal ? "Steal input " : "Input ";
            text += std::to_string(lane + 1);
            auto* box = new ZeCheckBox(
                panel, id, ZeContentPtr(SettingsText(text.c_str()), 0),
                ZeCheckStateReference::Outside(&(steal ? m_stealFlags : m_inputFlags)[static_cast<size_t>(lane)]));
            // Every box shares this handler. It needs no lane number, since SetInputMasks rebuilds
            // both masks from all the flags.
            box->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { SetInputMasks(); });
            grid->AddControl(box);
        }
    }
}

void ZeModularProcessorSettings::BuildOutputs(int32_t lanes)
{
    ZePanel* panel = AddPanel("Outputs", "Outputs",
                              "<name>Outputs panel</name> lets you choose how many outputs this plugin has. This "
                              "processor is a multi-output FX, which means that it can produce as many outputs as "
                              "you need and it will automatically recognize them.");
    // A count of 1 is cell 0 and a count of 4 is cell 3. AddSelector clamps this copy to the lanes
    // on offer, so a stored count of 8 with 6 lanes is shown as 6, while the module keeps 8 until
    // a new choice is made.
    m_outputSelection = m_module->OutputCount - 1;
    ZeSelector* selector =
        AddSelector(panel, "OutputCount", "Outputs", LaneItems(lanes, false), m_outputSelection, nullptr);
    selector->ChangeEvent.AddHandler(this, [this, selector](ZeControlEventArgs&)
                                     { SetOutputCount(selector->GetSelection()); });
}

// Builds the filter that an inactive instance shows. Its controls are bound directly to the
// module's fields and none of them fires the change event, unlike the channel and note range in
// BuildMIDIInput.
void ZeModularProcessorSettings::BuildMIDIFilter()
{
    ZeAudioPluginModular::Module& m = *m_module;
    ZePanel* panel = AddPanel("MIDI", "MIDI filter",
                              "<name>MIDI filter</name> lets you enable this module only for notes that match the "
                              "settings.");
    AddChannelSwitcher(panel, m.MIDIChannel);
    struct Range
    {
        const char* id;
        const char* label;
        int32_t* field;
        int32_t defaultValue;
        const char* help;
    };
    // The lowest velocity is held in TVelocityOn and the highest in TVelocityMax. The table itself
    // is a local, but the bindings take the field pointers out of it, and these lead into the
    // module and stay valid after this method returns.
    const Range ranges[] = {
        {"NoteMin", "Note min", &m.NoteMin, 0,
         "<name>Note min</name> controls the lowest note to be played by this module."},
        {"NoteMax", "Note max", &m.NoteMax, 127,
         "<name>Note max</name> controls the highest note to be played by this module."},
        {"VelocityMin", "Velocity min", &m.TVelocityOn, 0,
         "<name>Velocity min</name> controls the lowest velocity to be played by this module."},
        {"VelocityMax", "Velocity max", &m.TVelocityMax, 127,
         "<name>Velocity max</name> controls the highest velocity to be played by this module."},
    };
    for (const Range& r : ranges)
        ZeAddRow(panel, r.label,
                 new ZeValueButton(panel, SettingsText(r.id),
                                   new ZeValueBindingInt(ZeValueRef<int32_t>(r.field), 0, 127, r.defaultValue), true))
            ->SetHelp(SettingsText(r.help));
    AddCheck(panel, "SustainOff", "Sustain-off", m.VoiceSustainOff,
             "<name>Sustain-off</name> allows the note to be played if when the sustain pedal is released.");
    AddCheck(panel, "SustainOn", "Sustain-on", m.VoiceSustainOn,
             "<name>Sustain-on</name> allows the note to be played if when the sustain pedal is pressed.");
    // This is the same field that the "Note-off" box of BuildMIDIInput shows, so a value set in
    // one panel is also seen by the other kind of instance.
    AddCheck(panel, "TriggerByNoteOff", "Trigger by Note-off", m.TNoteOff,
             "<name>Trigger by Note-off</name> triggers the generator by key releases instead of key presses. "
             "This is handy for release sounds, such as the noise of a piano's damper or the click of a key "
             "going up: the sound starts when you let the key go and the note-on of the key itself is ignored.");
}

void ZeModularProcessorSettings::BuildPhaseSynchronisation()
{
    ZeAudioPlugin& hosted = m_module->GetPlugin();
    ZePanel* panel = AddPanel("Synchronize phases", "Synchronize rate & phase",
                              "<name>Synchronize rate & phase panel</name> lets you synchronize phase between "
                              "multiple processors that support it. Processors that run on their own clock, such as "
                              "modulated delays, choruses or tremolos, normally start wherever they happen to be, "
                              "so two of them drift apart. Put them into the same group and they share one rate "
                              "and one phase: they move together, as if they were a single processor. Processors in "
                              "different groups stay independent, and a processor without a group runs on its own. "
                              "This is mainly useful for stereo or multiband setups built from several processors.");
    std::vector<ZeString> items;
    for (int32_t group = 1; group <= kPhaseGroups; ++group)
        items.push_back(SettingsText("Group ").Append(ZeString::FromInteger(group)));
    // The plug-in stores a zero-based group or -1 for none, and cell 0 is the cancel icon. So -1
    // gives cell 0, and index 2 gives cell 3, "Group 3". An index beyond the last group is shown
    // as the last one.
    m_syncGroupSelection = std::clamp(hosted.GetSynchronizePhaseIndex(), -1, kPhaseGroups - 1) + 1;
    ZeSelector* group = AddSelector(panel, "Group", "Group ", items, m_syncGroupSelection,
                                    "<name>Group</name> controls the synchronization group for this processor. All "
                                    "processors with the same synchronization group will be in sync with each other.",
                                    IconText("", kZeIconCancel));
    group->ChangeEvent.AddHandler(this, [this, group](ZeControlEventArgs&) { SetSyncGroup(group->GetSelection()); });
}

// Undoes the shift by one made in BuildPhaseSynchronisation: cell 0 stores -1 and takes the
// processor out of its group, cell 3 stores index 2. The cell is clamped before the subtraction,
// so the result stays between -1 and kPhaseGroups - 1.
void ZeModularProcessorSettings::SetSyncGroup(int32_t selection)
{
    // The network's graph does not depend on the group: nothing is rebuilt for it.
    m_module->GetPlugin().SetSynchronizePhaseIndex(std::clamp(selection, 0, kPhaseGroups) - 1);
}

void ZeModularProcessorSettings::BuildFeedback()
{
    ZeAudioPluginModular::Module& m = *m_module;
    ZePanel* panel = AddPanel("Generate feedback", "Generate feedback",
                              "<name>Generate feedback panel</name> lets you take the output of the processor and "
                              "generate feedback from it. You can then use the Feedback FX to send the signal "
                              "anywhere in the grid structure.");
    std::vector<ZeString> items;
    for (int32_t channel = 1; channel <= ZeAudioPluginModular::kFeedbackChannels; ++channel)
        items.push_back(ZeString::FromInteger(channel));
    // Same shift as for the inputs: -1, no feedback, is cell 0 with the cancel icon, and a stored
    // 3 is cell 4, which reads "4".
    m_feedbackSelection = std::clamp(m.FeedbackChannel, -1, ZeAudioPluginModular::kFeedbackChannels - 1) + 1;
    // Seventeen cells: the selector takes a row of its own below its label.
    ZeAddRow(panel, nullptr, new ZeStatic(panel, ZeString(), ZeContentPtr(SettingsText("Channel"), 0)));
    ZeSelector* channel =
        AddSelector(panel, "Channel", nullptr, items, m_feedbackSelection,
                    "<name>Channel</name> controls the feedback channel. There must be at most one processor "
                    "generating a signal on the same feedback channel to make the feedback engine work properly.",
                    IconText("", kZeIconCancel));
    channel->ChangeEvent.AddHandler(this,
                                    [this, channel](ZeControlEventArgs&)
                                    {
                                        // Cell 0 stores -1 and so ends the feedback of this
                                        // module; cell 4 stores 3. The bound variable holds the
                                        // cell number and not the channel, so the module's field
                                        // has to be written here.
                                        m_module->FeedbackChannel = channel->GetSelection() - 1;
                                        FireChange();
                                    });
    // The knob works on a linear gain from 0 to 1, where 1.0, also the default, is the 0 dB the
    // help warns about. It writes the module's field directly and fires no change event, in
    // contrast to the channel above.
    ZeAddRow(panel, "Volume",
             new ZeKnob(panel, SettingsText("Volume"),
                        new ZeValueBindingDouble(ZeValueRef<double>(&m.FeedbackGain), 0.0, 1.0, 1.0), true))
        ->SetHelp(SettingsText("<name>Volume</name> controls the feedback level. Be careful when using feedback of 0dB "
                               "as it can result in level build-up and infinite feedback. When creating feedback it "
                               "is advised to set volume to silence first and then increase it as needed."));
}

// Builds the MIDI panel of an active instance: the switch in the caption, the channel and the note
// range, and below them a folding panel with the events that count as a note-on. Every control is
// bound to a field of the module; the switch, the channel and the two notes also fire the change
// event.
void ZeModularProcessorSettings::BuildMIDIInput()
{
    ZeAudioPluginModular::Module& m = *m_module;
    ZePanel* panel = AddPanel("MIDI", "MIDI input", "<name>MIDI input</name> contains features of the MIDI input.");
    auto* enable = ZeCaptionButton::ZeCaptionButton_Enable(ZeBoolBinding::Outside(&m.EnableMIDIInput), panel, false,
                                                           IconText("Enable", kZeIconEnable));
    enable->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { FireChange(); });
    panel->AddCaptionButton(enable);
    // The MIDI routing of the network follows the channel and the note range.
    const auto refires = [this](ZeControl* control)
    { control->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { FireChange(); }); };
    refires(AddChannelSwitcher(panel, m.MIDIChannel));
    const char* const noteHelp = " controls the MIDI note range to be sent to the processor. You can use it to filter "
                                 "only some notes for the processor. Those that are outside the range will simply be "
                                 "ignored. It does not affect the controllers and other MIDI messages however.";
    struct NoteRow
    {
        const char* label;
        const char* id;
        int32_t* field;
        int32_t defaultValue;
    };
    const NoteRow notes[] = {{"Note min", "NoteMin", &m.NoteMin, 0}, {"Note max", "NoteMax", &m.NoteMax, 127}};
    for (const NoteRow& note : notes)
    {
        ZeControl* button = ZeAddRow(
            panel, note.label,
            new ZeValueButton(panel, SettingsText(note.id),
                              new ZeValueBindingInt(ZeValueRef<int32_t>(note.field), 0, 127, note.defaultValue), true));
        // The label is put in front of the shared text, so its leading blank is needed: the two
        // rows read "Note min controls ..." and "Note max controls ...".
        button->SetHelp(SettingsText((std::string("<name>") + note.label + "</name>" + noteHelp).c_str()));
        refires(button);
    }

    // Folded at first where the notes mostly come from the audio (the root plug-in has inputs).
    auto* collapse = new ZeCollapsiblePanel(panel, SettingsText("Triggering"), SettingsText("Note-on triggering"), 2, 2,
                                            nullptr, nullptr, true, false);
    collapse->BindCollapsed(ZeBoolBinding::Value(m_owner->GetRoot().GetInputBusCount() != 0));
    collapse->SetHelp(SettingsText("<name>Note-on triggering panel</name> controls which events will trigger a "
                                   "note-on MIDI event. Normally the processor is triggered by the notes you play, "
                                   "but it can also be triggered by note releases, by pressing or releasing the "
                                   "sustain pedal, or by a MIDI controller crossing the middle of its range. "
                                   "Enable the events that should start the processor; each of them then acts as "
                                   "a key press, so envelopes and generators of the processor start with it."));
    (new ZeSideLayout(panel, 2))->AddControl(collapse);
    // The rows below are added to the inner container, not to the collapsible panel itself, so
    // that they fold away with it.
    ZePanel* triggering = collapse->container;
    struct Trigger
    {
        const char* id;
        const char* caption;
        bool* field;
    };
    const Trigger triggers[] = {{"NoteOn", "Note-on", &m.TNoteOn},
                                {"NoteOff", "Note-off", &m.TNoteOff},
                                {"SustainPress", "Sustain press", &m.TSustainOn},
                                {"SustainRelease", "Sustain release", &m.TSustainOff},
                                {"CCPress", "CC press", &m.TCCOn},
                                {"CCRelease", "CC release", &m.TCCOff},
                                {"OverrideOffVelocity", "Override off velocity", &m.TVOOverride}};
    // These boxes and the rows after them write the module's fields without firing the change
    // event. A new setting here that affects the routing would have to be passed through refires
    // as well.
    for (const Trigger& t : triggers)
        AddCheck(triggering, t.id, t.caption, *t.field, nullptr);
    // The controller by its name ("Global 001 Modulation wheel" ...), one of the 128 controllers.
    m.TCC = std::clamp(m.TCC, 0, 127);
    // The value is used as an index into 128 names, which is why it was limited to 0 to 127 just
    // before.
    ZeAddRow(triggering, "CC",
             new ZeSwitcher(triggering, SettingsText("CC"),
                            new ZeValueBinding_NameList(ZeValueRef<int32_t>(&m.TCC), ZeMIDISource::GetNames(), 128),
                            true, true));
    ZeAddRow(triggering, "Off velocity mode",
             new ZeSwitcher(triggering, SettingsText("OffVelocityMode"),
                            new ZeValueBinding_VelocitySource(ZeValueRef<int32_t>(&m.TVOBy)), true, true));
    ZeAddRow(triggering, "Off velocity inc per sec",
             new ZeValueButton(triggering, SettingsText("OffVelocityIncPerSec"),
                               new ZeValueBindingDouble(ZeValueRef<double>(&m.TVOIncPerSec), -1.0, 1.0, -0.1), true));
    ZeAddRow(triggering, "Probability",
             new ZeValueButton(triggering, SettingsText("Probability"),
                               new ZeValueBindingDouble(ZeValueRef<double>(&m.TProbability), 0.0, 1.0, 1.0), true));
}

// Adds the comments, the last panel of the grid and its buttons. "Disable when bypassed" and
// "Mute" are fields of the module, while smart bypass and latency reporting live in the settings
// of the hosted plug-in; look in the right place when one of them is read or stored.
void ZeModularProcessorSettings::BuildMiscellaneous()
{
    ZeAudioPluginModular::Module& m = *m_module;
    auto* comments = ZeEdit::ZeEdit_MultiLine(this, SettingsText("Comments"), m.Notes, false);
    comments->minimalClientSize.height = 100;
    // The text goes back to the module at every change, so nothing has to be saved when the window
    // ends, by whichever button.
    comments->ChangeEvent.AddHandler(this,
                                     [this, comments](ZeControlEventArgs&) { m_module->Notes = comments->GetText(); });
    m_top->AddControl(comments);

    ZePanel* misc = AddPanel("Miscellaneous", "Miscellaneous", nullptr);
    ZeAudioPlugin& hosted = m.GetPlugin();
    // Smart bypass is not offered for an inactive instance; the other switches of this panel are.
    if (!m_owner->IsInactiveInstance())
        AddCheck(misc, "SmartBypass", "Smart bypass", hosted.GetPluginSettings().smartBypass,
                 "<name>Smart bypass</name> enables the high quality crossfading bypass system. When the processor "
                 "is bypassed or enabled again, the processed and the dry signals are crossfaded and the latency of "
                 "the processor is compensated, so the switch produces no clicks. Without it the switch is "
                 "immediate, which costs less CPU but may produce a click when the signals differ a lot.");
    AddCheck(
        misc, "DWB", "Disable when bypassed", m.DWB,
        "<name>Disable when bypassed</name> completely disables any processing of this module when it is bypassed. "
        "Normally a bypassed processor keeps processing in the background, so that its state (delay lines, "
        "envelopes, analysis) is ready when it is enabled again and the switch is smooth. With this option a "
        "bypassed processor uses no CPU at all, but when you enable it again it starts from silence, so you may "
        "hear its tails and envelopes begin anew.");
    // Mute and latency reporting fire the change event, so listeners can react at once. Smart
    // bypass and "Disable when bypassed" are just written to their fields.
    AddCheck(misc, "Mute", "Mute", m.Mute,
             "<name>Mute</name> switch makes the output of the plugin silent and may get handy when designing complex "
             "structures.")
        ->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { FireChange(); });
    AddCheck(misc, "EnableLatencyReporting", "Enable latency reporting",
             hosted.GetPluginSettings().enableLatencyReporting,
             "<name>Enable latency reporting</name> switch controls the latency reporting for the module. When "
             "disabled, the module's latency is not counted in the latency the plugin reports to the host, which "
             "may be useful for processors whose delay does not matter, such as analyzers.")
        ->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { FireChange(); });
    auto* row = new ZeSideLayout(misc, 2);
    auto* solo = new ZeButton(misc, SettingsText("Solo"), ZeContentPtr(SettingsText("Solo"), 0));
    solo->SetHelp(SettingsText("<name>Solo</name> button (un)solos the processor by disabling all other processors and "
                               "rearranging the routing. Only one processor can be soloed at a time."));
    solo->ClickEvent.AddHandler(this,
                                [this](ZeControlEventArgs&)
                                {
                                    // Solo concerns all the modules, so the owner does the
                                    // switching and this window keeps no solo state of its own.
                                    // The window stays open, is redrawn, and then reports the
                                    // change.
                                    m_owner->ToggleSolo(*m_module);
                                    Invalidate();
                                    FireChange();
                                });
    row->AddControl(solo);
    auto* popup = new ZeButton(misc, SettingsText("ShowInPopup"), ZeContentPtr(SettingsText("Show in popup"), 0));
    popup->SetHelp(SettingsText("<name>Show in popup</name> button displays the editor in a pop-up window"
                                " instead of the panel below the modular editor. This way you can keep the editors "
                                "of several processors open at once and arrange them on the screen as you like."));
    // The window does not open the editor itself. It ends with this result, and the grid that
    // opened the window acts on it.
    popup->ClickEvent.AddHandler(this, [this](ZeControlEventArgs&) { Finish(kShowInPopup); });
    row->AddControl(popup);
}

// Builds the "Enabled" button of the caption and the bottom row. Close, Copy and Rename leave the
// module in place, and Delete merely reports the wish, so nothing in this class destroys the
// module.
void ZeModularProcessorSettings::BuildButtons()
{
    // The button needs a plain bool to work on, while the module's switch is an object with its
    // own setter. This member is the go-between: it is filled once here and written back by the
    // handler below.
    m_enabled = m_module->Enabled.IsOn();
    auto* enable = new ZeCaptionButton(SettingsText("Enabled"), IconText("Enable", kZeIconEnable), false,
                                       ZeBoolBinding::Outside(&m_enabled));
    enable->ChangeEvent.AddHandler(this,
                                   [this](ZeControlEventArgs&)
                                   {
                                       // The order matters. The switch is set first and announced
                                       // if SetOn reports a change, then the network is rebuilt so
                                       // that it takes in the new state, and the window's
                                       // listeners hear of it last, when the network is up to
                                       // date.
                                       if (m_module->Enabled.SetOn(m_enabled))
                                           m_module->Enabled.NotifyChange(true, false, true);
                                       m_owner->RebuildLocked();
                                       FireChange();
                                   });
    enable->SetHelp(SettingsText(
        "<name><img icon=enable> Enable</name> button enables or disables the processor. A disabled processor is "
        "taken out of the processing flow and uses no CPU; the processing plan of the whole network is built again "
        "without it. Unlike bypass, which keeps the processor in the flow and passes its input through, disabling "
        "changes the routing, so use bypass when you want to compare the sound with and without the processor. "
        "You can also enable or disable a processor by double-clicking its box in the modular editor. The settings "
        "of a disabled processor are kept and stored with the plugin, so enabling it again brings it back exactly "
        "as it was."));
    AddCaptionButton(enable);

    auto* row = new ZeSideLayout(this, 3);
    auto* close = new ZeButton(this, SettingsText("Close"), IconText("Close", kZeIconClose));
    close->SetHelp(SettingsText("<name><img icon=ok> Ok</name> button closes the window."));
    // With Close as the default button, the window's default action leaves the module as it is.
    close->SetDefault();
    close->ClickEvent.AddHandler(this, [this](ZeControlEventArgs&) { Finish(kClose); });
    row->AddControl(close);
    auto* rename = new ZeButton(this, SettingsText("Rename"), ZeContentPtr(SettingsText("Rename"), 0));
    rename->SetHelp(SettingsText("<name>Rename</name> button lets you change the name of the processor. Note that "
                                 "changing name of a module may destroy connections to modulators, multiparameters and "
                                 "other subsystems."));
    rename->ClickEvent.AddHandler(this, [this](ZeControlEventArgs&) { Rename(); });
    row->AddControl(rename);
    auto* copy = new ZeButton(this, SettingsText("Copy"), ZeContentPtr(SettingsText("Copy"), 0));
    copy->SetHelp(SettingsText("<name>Copy</name> button copies the plugin to the system clipboard. Paste it to an "
                               "empty bin by clicking on it and then clicking paste instead of selecting a new "
                               "processor."));
    copy->ClickEvent.AddHandler(this, [this](ZeControlEventArgs&) { Copy(); });
    row->AddControl(copy);
    ZeContentPtr deleteText(SettingsText("Delete"), 0);
    deleteText.Edit().textColorIndex = -1;
    deleteText.Edit().textColor = ZeColor::FromRGBA(127, 0, 0, 255);
    auto* remove = new ZeButton(this, SettingsText("Delete"), deleteText);
    remove->SetHelp(SettingsText("<name>Delete</name> button destroys the processor instance and removes it from the "
                                 "grid."));
    // The module is not deleted from here, because this window and its controls still point into
    // it. The result goes to the grid, which deals with the module.
    remove->ClickEvent.AddHandler(this, [this](ZeControlEventArgs&) { Finish(kDelete); });
    row->AddControl(remove);
}

// [SECTION] the handlers -------------------------------------------------------------------------------------------

void ZeModularProcessorSettings::SetInput(int32_t input, int32_t selection)
{
    // Inputs are numbered 0 for the main one, then 1 and 2 for the side-chains. Any other number
    // would index past the three panels, so it is ignored without firing a change.
    if (input < 0 || input > 2)
        return;
    {
        // The inner block limits the locks to the two writes, so they are released before
        // FireChange runs the listeners. Cell 0, "Auto", is stored as -1 and cell 3 as lane 2.
        const ZeAudioPlugin::ChangeLocks locks(*m_owner);
        m_inputSelection[input] = selection;
        m_module->InputIndex[input] = selection - 1;
    }
    FireChange();
}

void ZeModularProcessorSettings::SetInputMasks()
{
    // Both masks are built from zero out of all the flags. Ticking lanes 1 and 3 gives 1 + 4 = 5.
    // Bits of lanes that have no boxes in this window come out as 0.
    uint64_t in = 0;
    uint64_t steal = 0;
    // The masks have 64 bits, and shifting by 64 or more would be undefined, hence the second
    // limit.
    for (size_t lane = 0; lane < m_inputFlags.size() && lane < 64; ++lane)
    {
        in |= static_cast<uint64_t>(m_inputFlags[lane] != 0) << lane;
        // The cast has to come before the shift: a bool would otherwise be promoted to int, which
        // is too narrow for the upper lanes.
        steal |= static_cast<uint64_t>(m_stealFlags[lane] != 0) << lane;
    }
    {
        // Both masks are written under one set of locks, so code holding the same locks cannot
        // meet a new MaskIn together with an old MaskInSteal.
        const ZeAudioPlugin::ChangeLocks locks(*m_owner);
        m_module->MaskIn = in;
        m_module->MaskInSteal = steal;
    }
    FireChange();
}

void ZeModularProcessorSettings::SetOutputCount(int32_t selection)
{
    {
        const ZeAudioPlugin::ChangeLocks locks(*m_owner);
        // The cell number plus one is the count, so the first cell gives 1 output and a count of 0
        // cannot be chosen. The locks end before the change is fired, as in SetInput.
        m_outputSelection = selection;
        m_module->OutputCount = selection + 1;
    }
    FireChange();
}

void ZeModularProcessorSettings::Rename()
{
    // The dialog edits a copy, so cancelling it or refusing the confirmation leaves the module
    // untouched. The tests run from left to right: an empty callable is never called, and the
    // confirmation is asked only after the text was accepted.
    ZeString name = m_module->Name;
    if (!editName || !editName(name) || !confirmRename || !confirmRename())
        return;
    // An empty entry is not an error: the module gets a fresh unique name made from the base name
    // of its type.
    if (name.IsEmpty())
        name = m_owner->MakeUniqueName(m_module->GetType().baseName);
    m_owner->RenameModule(*m_module, name);
    m_owner->NotifyNetworkChanged(-1, -1);
    // The caption is built again with the same prefix as in the constructor. It takes the name
    // from the module and not from the edited text, so it shows what RenameModule really set.
    ZeString caption = SettingsText("Plugin settings - ");
    caption.Append(m_module->Name);
    SetCaption(caption, 2);
    FireChange();
    Invalidate();
}

void ZeModularProcessorSettings::Copy()
{
    // The element is a local that the context points to, so it must stay alive until its text has
    // been taken below.
    ZeXMLElement settings{SettingsText("Settings")};
    ZeStoreContext save{ZeStoreContext::kSaving, &settings};
    m_module->Store(save);
    // The clipboard text is the type name, a semicolon and the settings as XML. The XML can
    // contain semicolons of its own, for instance at the end of an entity, so a reader has to
    // split at the first one. Keep the format in step with the paste in the processor browser.
    ZeString text = m_module->GetType().typeName;
    text.AppendChar(u';');
    text.Append(settings.SaveToString());
    ZeClipboard::SetText(text);
}

void ZeModularProcessorSettings::Finish(int32_t result)
{
    // The result is stored before OnItemChosen, so that whoever is told of the choice can already
    // read it. The call may lead to this window being deleted, so nothing should touch a member
    // after it.
    m_result = result;
    OnItemChosen(result);
}
