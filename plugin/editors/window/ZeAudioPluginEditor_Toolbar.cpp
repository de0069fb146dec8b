// ZeAudioPlugin's toolbar: the collapsible panel of global controls at the editor's right edge, or
// its compact form on the caption, and the refresh of its oversampling and channel-mode buttons.
#include "plugin/editors/window/ZeAudioPluginEditor.h"

#include "controls/ZeButton.h"
#include "controls/panels/ZeCollapsiblePanel.h"
#include "controls/panels/ZePanel.h"
#include "controls/panels/ZeResizer.h"
#include "controls/values/ZeSelector.h"
#include "core/ZeException.h"
#include "core/module/ZeFrameworkGlobals.h"
#include "core/settings/ZeGlobalSettings.h"
#include "dialogs/ZeMessageDialog.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeStandardIconNames.h"
#include "gui/ZeCaptionButton.h"
#include "gui/layouts/ZeLayout.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/editors/panel/ZeFileButton.h"
#include "plugin/editors/panel/ZeToggleButton.h"
#include "plugin/editors/window/ZePluginEditorKit.h"
#include "plugin/parameters/ZeParameter.h"

namespace
{
// Builds the global controls of the editor and connects them to the plug-in. CreateToolbar chooses
// between caption buttons and a collapsible panel at the right edge, then adds controls in a fixed
// order as the editor options allow. AddToolbarButton fills the rows, and the small helpers create
// toggles and file buttons in one style. Toggles are bound directly to plug-in settings, and the
// click handlers go through RunEditorAction. File buttons reach their action by a FileTool value,
// and ShowCurrentAHSlot later brings the slot selector in line with the plug-in.
constexpr uint8_t kCaptionOption = 24;
constexpr int32_t kSmallFont = 3;
constexpr int32_t kBoldFont = 1;

const char kToolbarHelp[] = "<name>Plugin toolbar</name> provides some global features, A-H presets and more.";

ZeContentPtr Text(const char* text)
{
    return ZeContentPtr(ZeString::FromLatin1(text), kCaptionOption);
}

ZeContentPtr Icon(int32_t icon)
{
    ZeContentPtr content = ZeContentPtr_LiteralIcon(nullptr, icon);
    return content;
}

// Looks the help text up by its key when the control is created; the control receives the text,
// not the key.
void SetHelpKey(ZeControl* control, const char* key)
{
    control->SetHelp(ZeFrameworkGlobals::Get().GetText(ZeString::FromLatin1(key)));
}

/// A toggle named and captioned by the id, bound to the flag.
ZeButton* ToggleButton(ZeControl* parent, const char* id, bool* flag)
{
    // The id serves as both control name and caption, so changing a visible caption here also
    // changes the name.
    auto* button = new ZeToggleButton(parent, ZeString::FromLatin1(id), Text(id));
    // The button works on the caller's flag through its address, so the flag must live as long as
    // the button.
    button->BindSwitched(flag);
    return button;
}

/// Moves the control's last layout to the position among its layouts.
void MoveLastLayoutTo(ZeControl* control, int32_t position)
{
    // With four layouts and position 0, the layout at index 3 is taken out and inserted at 0, and
    // the other three move back by one. An empty list gives -1 and a layout already in place gives
    // its own position, so both return early.
    const int32_t last = control->layouts.Count() - 1;
    if (last <= position)
        return;
    // The pointer is fetched before the removal because the same layout object is inserted again.
    ZeLayout* layout = control->layouts[last];
    control->layouts.RemoveAt(last, true, false);
    control->layouts.Insert(position, layout);
}

/// The toolbar's file tools, in the order of their actions in RunFileTool.
enum class FileTool : int32_t
{
    Process,
    AnalyseAndProcess,
    ImpulseResponse
};

// Maps the tool value to the editor's method, so that CreateFileTool needs a single handler for
// its buttons. A new tool needs a case here as well as a value in the enum.
void RunFileTool(ZeAudioPluginEditor& editor, FileTool tool, const ZeArray<ZeString>& files)
{
    switch (tool)
    {
    case FileTool::Process: editor.OnProcessAudioFiles(files); break;
    case FileTool::AnalyseAndProcess: editor.OnAnalyseAndProcessAudioFiles(files); break;
    case FileTool::ImpulseResponse: editor.OnGenerateImpulseResponse(files); break;
    }
}

/// A file tool of the toolbar: a file button in the small font without button look, taking audio
/// files, whose chosen or dropped files go to the tool's action (an error shown in the error box).
ZeFileButton* CreateFileTool(ZeAudioPluginEditor& editor, ZeControl* parent, const char* name, const char* title,
                             bool saveMode, bool multipleFiles, FileTool tool)
{
    auto* button = new ZeFileButton(parent, ZeString::FromLatin1(name), Text(name), ZeString::FromLatin1(title),
                                    saveMode, multipleFiles);
    button->fontIndex = kSmallFont;
    button->SetButtonLook(false);
    const ZeFileTypeFilterList& audio = ZeFileTypeFilterList::AudioFiles();
    // Copies the audio groups into the button's own filter list, joining the extensions with
    // semicolons: wav and aiff would become "wav;aiff". As it is a copy, a caller can clear it
    // without touching the shared list.
    for (int32_t i = 0; i < audio.GetGroupCount(); ++i)
        button->filters.Add(audio.GetGroup(i).name, audio.GetGroup(i).extensions.Join(ZeString(";")));
    // A pointer is copied into the handler, because the handler runs long after this function and
    // its parameters are gone.
    ZeAudioPluginEditor* const receiver = &editor;
    button->FilesChosenEvent.AddHandler(receiver,
                                        [receiver, tool](ZeControlEventArgs& args)
                                        {
                                            // The cast holds because this handler is attached only
                                            // to the ZeFileButton created above.
                                            auto* chosenBy = static_cast<ZeFileButton*>(args.GetControl());
                                            ZeArray<ZeString> files;
                                            files = chosenBy->GetFiles();
                                            // The files are captured by reference from the
                                            // handler's local list, so the action has to finish
                                            // before the handler returns.
                                            receiver->RunEditorAction([receiver, tool, &files]
                                                                      { RunFileTool(*receiver, tool, files); });
                                        });
    return button;
}
} // namespace

// Puts a button into the current row or starts a new one, and returns the row for the next call.
// With two buttons per row, the first call gets no row and creates one, the second finds one
// control and joins it, and the third finds two and starts another. With one per row, each button
// gets its own.
ZeLayout* ZeAudioPluginEditor::AddToolbarButton(ZeControl* panel, ZeControl* button, ZeLayout* row, bool small)
{
    const int32_t perRow = m_plugin.GetEditorOptions().twoButtonsPerRow ? 2 : 1;
    if (row == nullptr || row->controls.Count() >= perRow)
        row = ZeSideLayout::ZeSideLayout_Top(panel);
    // The small form is 12 high instead of 20 and takes the small font; the separate Set button
    // uses it.
    button->minimalClientSize.height = small ? 12 : 20;
    if (small)
        button->fontIndex = kSmallFont;
    // The button goes to the panel's last layout, not to row by name. The two are the same only
    // while no other layout has been added to the panel since row was made, so callers must keep
    // that order.
    panel->layouts[panel->layouts.Count() - 1]->AddControl(button);
    return row;
}

// Either source is enough. CreateToolbar uses the answer to decide whether a Set button makes
// sense.
bool ZeAudioPluginEditor::HasOutputGainParameter() const
{
    // A host parameter flagged as the output gain is what the gain tools correct.
    return m_plugin.GetOutputGainParameter() != nullptr || m_plugin.HasOutputGainControl();
}

// Takes several files at once; whether the button asks for files to save or to open follows the
// batchSaveMode option.
ZeControl* ZeAudioPluginEditor::CreateBatchProcessingButton(ZeControl* parent)
{
    ZeFileButton* button = CreateFileTool(*this, parent, "WAV", "Process audio files",
                                          m_plugin.GetEditorOptions().batchSaveMode, true, FileTool::Process);
    SetHelpKey(button, "F_BatchProcessing");
    return button;
}

// Differs from the plain batch button in name, title, help and tool; the tool value leads to
// processing with analysis.
ZeControl* ZeAudioPluginEditor::CreateBatchAnalysisButton(ZeControl* parent)
{
    ZeFileButton* button = CreateFileTool(*this, parent, "WAV+", "Analyse and process audio files",
                                          m_plugin.GetEditorOptions().batchSaveMode, true, FileTool::AnalyseAndProcess);
    SetHelpKey(button, "F_BatchProcessingAnalyse");
    return button;
}

ZeControl* ZeAudioPluginEditor::CreateImpulseResponseButton(ZeControl* parent)
{
    // Save mode with a single file: the chosen path is where the response is written, not a source
    // to read.
    ZeFileButton* button =
        CreateFileTool(*this, parent, "IR", "Generate impulse response", true, false, FileTool::ImpulseResponse);
    // CreateFileTool has already added the audio groups, so they are removed before the single WAV
    // group goes in.
    button->filters.Clear();
    // One group of one extension: a typed "ir" is saved as "ir.wav".
    button->filters.Add(ZeString("WAV files"), ZeString("wav"));
    button->SetHelp(ZeString(
        "<name>IR</name> button lets you generate impulse response file, which approximates what the plugin does. "
        "You can use that in various IR players, including some hardware. Please note that any "
        "dynamic/modulated/somehow changing in time behaviour cannot be captured by an IR file. Also note that the "
        "IR will be generated as 24-bit WAV file ONLY if it is actually possible - if the output exceeds 0dBFS (or "
        "goes below -40dBFS), this cannot be accurately produced, so a 32-bit floating point WAV file will be "
        "generated. Some HW devices are known to have problems importing such files."));
    return button;
}

void ZeAudioPluginEditor::OnProcessAudioFiles(const ZeArray<ZeString>& files)
{
    const ZePluginEditorKit& kit = ZePluginEditorKit::Get();
    // Without offline tools the files are ignored and no box appears.
    if (!kit.HasOfflineTools())
        return;
    // The last argument is the difference between the two batch actions: false here, true in
    // OnAnalyseAndProcessAudioFiles. The returned text is shown to the user as it is.
    const ZeString result = kit.ProcessAudioFiles(m_plugin, files, m_plugin.WritesProcessedFiles(), false);
    ShowInformationBox(GetEditorWindow(), ZeContentPtr(result, 0), ZeString());
}

void ZeAudioPluginEditor::OnAnalyseAndProcessAudioFiles(const ZeArray<ZeString>& files)
{
    const ZePluginEditorKit& kit = ZePluginEditorKit::Get();
    if (!kit.HasOfflineTools())
        return;
    // Same path as OnProcessAudioFiles, with the final true asking for the analysis.
    const ZeString result = kit.ProcessAudioFiles(m_plugin, files, m_plugin.WritesProcessedFiles(), true);
    ShowInformationBox(GetEditorWindow(), ZeContentPtr(result, 0), ZeString());
}

void ZeAudioPluginEditor::OnGenerateImpulseResponse(const ZeArray<ZeString>& files)
{
    // An empty list does nothing, and the check must come before files[0] is read. Further files
    // would be ignored.
    if (!files.IsEmpty())
        ZePluginEditorKit::Get().GenerateImpulseResponse(m_plugin, files[0]);
}

// Builds the toolbar from top to bottom. The order of the blocks is the order on screen, and row,
// agc, current and toolRow carry the placement from one block to the next.
void ZeAudioPluginEditor::CreateToolbar()
{
    ZeControl* window = GetEditorWindow();
    if (window == nullptr)
        return;
    // Without the full toolbar the essentials go to the caption, which requires a real editor
    // window; an editor without one gets neither form.
    if (!m_plugin.GetEditorOptions().showToolbar)
    {
        // The compact form: the toolbar's essentials as caption buttons of an editor window.
        if (m_editorWindow == nullptr)
            return;
        CreateChannelModeButton(window);
        AddMIDICaptionButton(window);
        AddSettingsClipboardButtons(window);
        return;
    }

    // The container takes the right edge before anything else of the window.
    auto* container = new ZePanel(window, ZeString("ToolbarContainer"), false);
    // A documentation run of the whole plug-in ("Doc" 2) describes the toolbar as one piece.
    if (ZeGetGlobalSettings().doc == 2)
        container->flags.documentChildren = false;
    ZeSideLayout::ZeSideLayout_Right(window)->AddControl(container);
    // The right-edge layout was added last, but earlier layouts take their space first, so it is
    // moved to the front to get the full height of the edge.
    MoveLastLayoutTo(window, 0);
    container->SetHelp(ZeString(kToolbarHelp));
    // A plug-in hosted inside another one gets no resizer of its own.
    if (!m_plugin.IsHostedSubPlugin())
    {
        auto* resizer = new ZeResizer(container);
        resizer->layoutRatio = ZePoint{100, 0};
        ZeSideLayout::ZeSideLayout_Bottom(container)->AddControl(resizer);
    }
    // Container and left layout are kept as members so that other methods of the editor can reach
    // them.
    m_toolbarContainer = container;
    m_toolbarLeftLayout = ZeSideLayout::ZeSideLayout_Left(container);

    auto* collapsible = new ZeCollapsiblePanel(container, ZeString("Toolbar"), ZeString("Toolbar"), 3, 1, container,
                                               m_toolbarLeftLayout, false, false);
    // The collapsed state lives in the plug-in's editor record and not in the panel, so the panel
    // starts in the state recorded there.
    collapsible->BindCollapsed(ZeBoolBinding::Outside(&m_plugin.GetEditorRecord().pluginToolbarCollapsed));
    container->SetOverlayControl(collapsible);
    // Buttons belong in the collapsible panel's inner container, not in the panel itself.
    ZeControl* panel = collapsible->container;
    // Starts as null so that the first button shown, whichever the options allow, opens the first
    // row.
    ZeLayout* row = nullptr;

    if (m_plugin.GetEditorOptions().showOversamplingButton)
    {
        auto* button = new ZeButton(panel, ZeString("Oversampling"), ZeContentPtr());
        m_toolbarOversampling = button;
        row = AddToolbarButton(panel, button, row, false);
        button->ClickEvent.AddHandler(this, [this](ZeControlEventArgs&)
                                      { RunEditorAction([this] { ShowOversamplingSettings(); }); });
        SetHelpKey(button, "F_Oversampling");
        FollowOversamplingChoices();
        // The button was created with empty content, so it is brought up to date here at once and
        // not at the first change.
        ActualiseOversamplingButton();
    }
    if (m_plugin.GetEditorOptions().showChannelModeButton)
    {
        auto* button = new ZeButton(panel, ZeString("ChannelMode"), ZeContentPtr(ZeString(), kCaptionOption));
        m_toolbarChannelMode = button;
        row = AddToolbarButton(panel, button, row, false);
        button->ClickEvent.AddHandler(this, [this](ZeControlEventArgs&)
                                      { RunEditorAction([this] { ShowChannelModeMenu(); }); });
        SetHelpKey(button, "F_ChannelMode");
    }
    // Stays null when the AGC button is not shown; the Set block below uses this to choose its
    // parent.
    ZeButton* agc = nullptr;
    if (m_plugin.GetEditorOptions().showAutoGainButton)
    {
        // The toggle is bound to the setting itself, so the click handler has no value to copy and
        // just calls Setup. Limiter and Diff follow the same pattern.
        agc = ToggleButton(panel, "AGC", &m_plugin.GetPluginSettings().agc);
        row = AddToolbarButton(panel, agc, row, false);
        agc->ClickEvent.AddHandler(this,
                                   [this](ZeControlEventArgs&) { RunEditorAction([this] { m_plugin.Setup(); }); });
        SetHelpKey(agc, "F_AGC");
    }
    // Set needs a gain it can correct, plus either no input buses or a visible AGC button. An
    // instrument without AGC still gets Set, while an effect with one input bus and no AGC button
    // does not.
    if ((m_plugin.GetInputBusCount() == 0 || m_plugin.GetEditorOptions().showAutoGainButton) &&
        HasOutputGainParameter())
    {
        ZeButton* set = nullptr;
        if (agc != nullptr)
        {
            // Inside the AGC button, at its bottom, in the small font.
            set = new ZeButton(agc, ZeString("Set"), Text("Set"));
            set->fontIndex = kSmallFont;
            set->layoutPlacement = 0;
            ZeSideLayout::ZeSideLayout_Bottom(agc)->AddControl(set);
        }
        else
        {
            // With no AGC button to sit in, Set becomes a small button in the toolbar's rows.
            set = new ZeButton(panel, ZeString("Set"), Text("Set"));
            row = AddToolbarButton(panel, set, row, true);
        }
        SetHelpKey(set, "F_AGCSet");
        // A developer tool (the bulk auto-gain with Ctrl+Shift+Alt) may take the click first.
        set->ClickEvent.AddHandler(this,
                                   [this](ZeControlEventArgs&)
                                   {
                                       RunEditorAction(
                                           [this]
                                           {
                                               // The tool is asked first, and the ordinary
                                               // correction runs only when it returns false.
                                               if (!ZePluginEditorKit::Get().RunAutoGainSetTool(m_plugin))
                                                   m_plugin.OnAutoGainSet();
                                           });
                                   });
    }
    if (m_plugin.GetEditorOptions().showLimiterButton)
    {
        ZeButton* limiter = ToggleButton(panel, "Limiter", &m_plugin.GetPluginSettings().limiter);
        row = AddToolbarButton(panel, limiter, row, false);
        limiter->ClickEvent.AddHandler(this,
                                       [this](ZeControlEventArgs&) { RunEditorAction([this] { m_plugin.Setup(); }); });
        SetHelpKey(limiter, "F_Limiter");
    }
    if (m_plugin.GetEditorOptions().showDiffButton)
    {
        ZeButton* diff = ToggleButton(panel, "Diff", &m_plugin.GetPluginSettings().auditionDifference);
        row = AddToolbarButton(panel, diff, row, false);
        diff->ClickEvent.AddHandler(this,
                                    [this](ZeControlEventArgs&) { RunEditorAction([this] { m_plugin.Setup(); }); });
        SetHelpKey(diff, "F_AuditionDifference");
    }

    // The parent for the controls after the A-H block: the panel itself, or the lower panel once
    // the slots are shown.
    ZeControl* current = panel;
    if (m_plugin.GetEditorOptions().showAHPresets)
    {
        auto* selector = new ZeSelector(panel, ZeString("AH"), nullptr, false, false);
        m_ahSelector = selector;
        // Items are added in slot order because the selector's index is used directly as the slot
        // number: index 2 is C, both when read from GetAHCurrent and when given to SelectAHSlot.
        for (const char* letter : {"A", "B", "C", "D", "E", "F", "G", "H"})
            selector->AddItem(Text(letter));
        // The selection is set before the change handler is attached, so building the toolbar does
        // not select a slot in the plug-in.
        selector->SetSelection(m_plugin.GetAHCurrent(), false);
        selector->fontIndex = kBoldFont;
        SetHelpKey(selector, "F_AHPresets");
        selector->ChangeEvent.AddHandler(
            this, [this, selector](ZeControlEventArgs&)
            { RunEditorAction([this, selector] { m_plugin.SelectAHSlot(selector->GetSelection()); }); });
        // The slot cells fill what the rows leave free.
        panel->SetOverlayControl(selector);
        // The eight slots form two rows of four in the wide toolbar and four rows of two in the
        // narrow one.
        selector->columns = m_plugin.GetEditorOptions().twoButtonsPerRow ? 4 : 2;
        selector->options |= ZeSelector::kGridMode;

        // The cells take the free middle of the panel, so the controls that follow go into a panel
        // of their own at the bottom.
        auto* lower = new ZePanel(panel, ZeString(), false);
        ZeSideLayout::ZeSideLayout_Bottom(panel)->AddControl(lower);
        current = lower;

        auto* ab = new ZeButton(lower, ZeString("AB"), Text("A/B"));
        ab->minimalClientSize.height = 20;
        ZeSideLayout::ZeSideLayout_Top(lower)->AddControl(ab);
        ab->ClickEvent.AddHandler(this, [this](ZeControlEventArgs&)
                                  { RunEditorAction([this] { m_plugin.OnAHPresetAB(); }); });
        SetHelpKey(ab, "F_AB");

        auto* copyPaste = new ZePanel(lower, ZeString("CopyPaste"), false);
        copyPaste->minimalClientSize.height = 20;
        ZeSideLayout::ZeSideLayout_Top(lower)->AddControl(copyPaste);
        // Side by side, sharing the row.
        ZeLayout* axis = ZeLineLayout::ZeLineLayout_Horizontal(copyPaste);
        // Morph is optional and added first, so it stands before Copy and Paste in the shared row.
        if (m_plugin.GetEditorOptions().showMorphButton)
        {
            auto* morph = new ZeButton(copyPaste, ZeString("Morph"), Icon(kZeIconMorphing));
            axis->AddControl(morph);
            morph->ClickEvent.AddHandler(this, [this](ZeControlEventArgs&)
                                         { RunEditorAction([this] { OnAHPresetMorph(); }); });
            SetHelpKey(morph, "F_AHMorphing");
        }
        auto* copy = new ZeButton(copyPaste, ZeString("Copy"), Icon(kZeIconClipboardCopy));
        copy->minimalClientSize.height = 24;
        axis->AddControl(copy);
        // OnSaveSettings reads the modifier keys itself: Ctrl selects a file instead of the
        // clipboard, so one button covers both.
        copy->ClickEvent.AddHandler(this,
                                    [this](ZeControlEventArgs&) { RunEditorAction([this] { OnSaveSettings(); }); });
        copy->SetHelp(ZeString(
            "<name><img icon=clipboardcopy> Copy</name> button copies the current settings to the system clipboard."
            "<p>Hold <control>Ctrl</control> to save the settings as a file instead. That may be necessary for complex "
            "settings, which may be too long for system clipboard to handle. It may also be advantageous when you want "
            "to send the settings via email. You can load the settings by drag & dropping them to a plugin or holding "
            "<control>Ctrl</control> and clicking <reference>Paste</reference>."));
        auto* paste = new ZeButton(copyPaste, ZeString("Paste"), Icon(kZeIconClipboardPaste));
        axis->AddControl(paste);
        // OnLoadSettings also reads the keys: Ctrl loads from a file, and Shift asks before
        // filling all slots from the clipboard.
        paste->ClickEvent.AddHandler(this,
                                     [this](ZeControlEventArgs&) { RunEditorAction([this] { OnLoadSettings(); }); });
        paste->SetHelp(ZeString("<name><img icon=clipboardpaste> Paste</name> button pastes settings from the system "
                                "clipboard into the current preset. Hold <control>Ctrl</control> to load the settings "
                                "from a file instead. Hold <control>Shift</control> to paste the settings to all of "
                                "the A-H slots at once."));

        // A hosted sub-plug-in gets no undo and redo buttons here.
        if (!m_plugin.IsHostedSubPlugin())
        {
            auto* undoRedo = new ZePanel(lower, ZeString("UndoRedo"), false);
            undoRedo->minimalClientSize.height = 20;
            ZeSideLayout::ZeSideLayout_Top(lower)->AddControl(undoRedo);
            ZeLineLayout::ZeLineLayout_Horizontal(undoRedo);
            CreateUndoButton(undoRedo);
            CreateRedoButton(undoRedo);
        }
    }

    // Remembers the row made last by the MIDI, arpeggiator or lock block, so that the file tools
    // can continue it.
    ZeLayout* toolRow = nullptr;
    const bool takesMIDI = !m_plugin.IsHostedSubPlugin() && m_plugin.TakesMIDI();
    // A hosted sub-plug-in never counts as taking MIDI here, but it still gets the button if it
    // has controllers or note controllers. With midiButtonInCaption set, the toolbar leaves the
    // button out.
    if (m_plugin.GetEditorOptions().showMIDIButton && !m_plugin.GetEditorOptions().midiButtonInCaption &&
        (takesMIDI || m_plugin.HasControllers() || m_plugin.HasNoteControllers()))
    {
        auto* midi = new ZeButton(current, ZeString("MIDI"), Text("MIDI"));
        toolRow = ZeSideLayout::ZeSideLayout_Top(current);
        toolRow->AddControl(midi);
        midi->ClickEvent.AddHandler(this, [this](ZeControlEventArgs&)
                                    { RunEditorAction([this] { ShowMIDIEditor(-1, false, true); }); });
        SetHelpKey(midi, "F_MIDI");
    }
    if (m_plugin.GetEditorOptions().showArpButton)
    {
        toolRow = ZeSideLayout::ZeSideLayout_Top(current);
        // The toolbar's arpeggiator button opens the window and switches it, without Randomize.
        if (ZeControl* arp = CreateArpButton(current, false))
        {
            toolRow->AddControl(arp);
            arp->layoutRatio.y = 0;
        }
    }
    // May return null, in which case no row is added for it.
    if (ZeControl* lock = CreateParamLockButton(current))
    {
        toolRow = ZeSideLayout::ZeSideLayout_Top(current);
        toolRow->AddControl(lock);
        lock->layoutRatio.y = 0;
    }
    // The file tools need audio to process, so a plug-in with no input buses gets none of them,
    // and neither does a hosted sub-plug-in.
    const bool tools = !m_plugin.IsHostedSubPlugin() && m_plugin.GetInputBusCount() > 0;
    if (tools && m_plugin.GetEditorOptions().showBatchProcessing)
    {
        // The button joins toolRow only when two buttons per row are allowed and that row still
        // has room; otherwise AddToolbarButton opens a new one.
        AddToolbarButton(current, CreateBatchProcessingButton(current), toolRow, false);
        // The analysis button depends on two things: batch processing being shown and the plug-in
        // reporting a value above zero.
        if (m_plugin.QueryBatchAnalysis() > 0)
            AddToolbarButton(current, CreateBatchAnalysisButton(current), toolRow, false);
    }
    if (tools && m_plugin.GetEditorOptions().showImpulseResponse)
        AddToolbarButton(current, CreateImpulseResponseButton(current), toolRow, false);
}

// Copies the plug-in's current slot into the selector, for changes that did not start with a click
// on it. Without the A-H block there is no selector and nothing happens.
void ZeAudioPluginEditor::ShowCurrentAHSlot()
{
    // The selector's own change arrives here with its selection already current: nothing moves.
    if (m_ahSelector != nullptr)
        m_ahSelector->SetSelection(m_plugin.GetAHCurrent(), false);
}
