// ZeMultiParameterEditor: construction of the settings window, its refreshes, the link handlers
// and the bank panel.
//
// [SECTION] the value entry
// [SECTION] opening and closing
// [SECTION] construction
// [SECTION] refreshes
// [SECTION] the behaviour handlers
// [SECTION] the link handlers
// [SECTION] the bank panel
#include "modulation/editors/ZeMultiParameterEditor.h"

#include "bindings/ZeValueBinding.h"
#include "bindings/ZeValueBindingEnum.h"
#include "bindings/ZeValueBindingSpecial.h"
#include "controls/ZeButton.h"
#include "controls/ZeCheckBox.h"
#include "controls/ZeColorSelectButton.h"
#include "controls/ZeControlBuilder.h"
#include "controls/ZeStatic.h"
#include "controls/edit/ZeEdit.h"
#include "controls/lists/ZeListBox.h"
#include "controls/lists/ZeListModel.h"
#include "controls/panels/ZePanel.h"
#include "controls/panels/ZeScroller.h"
#include "controls/panels/ZeSplitter.h"
#include "controls/panels/ZeTabSet.h"
#include "controls/values/ZeKnob.h"
#include "controls/values/ZeSwitcher.h"
#include "controls/values/ZeValueButton.h"
#include "core/ZeException.h"
#include "core/ZeForward.h"
#include "core/module/ZeFrameworkGlobals.h"
#include "core/settings/ZeGlobalDefaults.h"
#include "core/text/format/ZeFormatter.h"
#include "core/threads/ZeLock.h"
#include "dialogs/ZeDialogs_Internal.h"
#include "dialogs/ZeEditDialog.h"
#include "dialogs/presets/ZePresetBar.h"
#include "drawing/ZeContent.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeDrawer.h"
#include "drawing/ZeStandardIconNames.h"
#include "gui/ZeCaptionButton.h"
#include "gui/ZePopupDocumenter.h"
#include "gui/layouts/ZeLayout.h"
#include "io/xml/ZeXMLElement.h"
#include "modulation/ZeLinkParameter.h"
#include "modulation/ZeParameterExpression.h"
#include "modulation/editors/ZeEditorRows.h"
#include "modulation/editors/ZeLearnActions.h"
#include "modulation/editors/ZeMultiParameterControls.h"
#include "modulation/multiparameters/ZeMultiParameterList.h"
#include "platform/ZeWindowMessages.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/core/ZeAudioPluginInterface.h"
#include "plugin/core/ZePluginSharedState.h"
#include "plugin/core/base/ZeAutomationGuard.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"
#include "plugin/parameters/bindings/ZeMultiParameterValueBinding.h"
#include "plugin/parameters/bindings/ZeSmallBindings.h"
#include "plugin/parameters/bindings/ZeTargetBindings.h"
#include "plugin/parameters/kinds/ZeNamedChoices.h"
#include "presets/ZePresetManager.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>
#include <vector>

namespace
{
// The ids, captions and help texts written here as literals pass through this conversion, which
// reads one character per byte. A literal must therefore hold Latin-1 characters; a UTF-8 sequence
// of two bytes would show as two characters.
ZeString Latin(const char* text)
{
    return ZeString::FromLatin1(text);
}

// The framework's built-in help text of a key (empty for a key without text).
ZeString BuiltInHelp(const char* key)
{
    return ZeFrameworkGlobals::Get().GetText(Latin(key));
}

// The register of open settings windows, one pair per window, which Find, CloseAll and ResetAll
// search. A window enters it near the end of its constructor and leaves it in its destructor, so a
// pointer found here belongs to a window that has not been destroyed.
std::vector<std::pair<const ZeMultiParameter*, ZeMultiParameterEditor*>>& OpenEditors()
{
    // A function-local static is made on the first call, so the register exists whenever the first
    // window asks for it, whatever the order in which other static objects are set up.
    static std::vector<std::pair<const ZeMultiParameter*, ZeMultiParameterEditor*>> editors;
    return editors;
}

// Makes a panel and places it on the given side of the parent in a layout of its own. A null
// caption gives a panel without a caption, as the "global" panel that holds the two upper sections
// has; those two sections pass one.
ZePanel* AddPanel(ZeControl* parent, const char* id, const char* caption, int32_t side)
{
    auto* panel = new ZePanel(parent, Latin(id), caption != nullptr);
    if (caption != nullptr)
        panel->SetCaption(Latin(caption), 2);
    (new ZeSideLayout(parent, side))->AddControl(panel);
    return panel;
}

// A control with its label on a row of its own along the top of the parent.
template <class Control> Control* AddRow(ZeControl* parent, const char* label, Control* control)
{
    // A new layout is made per call, so successive calls stack their rows downwards in call order.
    // The row also becomes the last entry of the parent's layouts, which BuildBehaviour relies on
    // to add more controls to the value mode's row. A null label leaves the control alone on its
    // row.
    auto* row = new ZeSideLayout(parent, 2);
    if (label != nullptr)
        row->AddControl(new ZeStatic(parent, ZeString(), ZeContentPtr(Latin(label), 0)));
    row->AddControl(control);
    return control;
}

// A labelled control appended to a row that holds two of them.
template <class Control> Control* AddToRow(ZeLayout* row, ZeControl* parent, const char* label, Control* control)
{
    // The label goes in before its control, so two calls on one row read label, control, label,
    // control, as the "Name" and "Group" edits do. The caller makes the row; nothing is added to
    // the parent's layouts here.
    row->AddControl(new ZeStatic(parent, ZeString(), ZeContentPtr(Latin(label), 0)));
    row->AddControl(control);
    return control;
}

// The id doubles as the button's caption. A literal help text wins over builtHelp, so a caller
// with a composed text must pass null for help: "Make first" does this to hand over its text with
// the order warning.
ZeButton* AddButton(ZeControl* parent, ZeLayout* row, const char* id, const char* help,
                    const ZeString& builtHelp = ZeString())
{
    auto* button = new ZeButton(parent, Latin(id), ZeContentPtr(Latin(id), 24));
    if (help != nullptr)
        button->SetHelp(Latin(help));
    else if (!builtHelp.IsEmpty())
        button->SetHelp(builtHelp);
    row->AddControl(button);
    return button;
}

// Help texts that two places share or that are long enough to read better apart.
constexpr const char* kAddHelp =
    "<name><img icon=add> Add</name> button adds a parameter to the list of controlled parameters. Alternatively you "
    "can use the learn feature available by right-clicking the multiparameter button.";
constexpr const char* kDeleteHelp =
    "<name><img icon=delete> Delete</name> button deletes the selected parameter from the list of controlled "
    "parameters.";
constexpr const char* kMakeFirstHelp =
    "<name>Make first</name> button moves the selected parameter to the first item in the list. This is useful for "
    "sake of the <value>By first parameter</value> value mode, which makes the multiparameter show the units of the "
    "first parameter in the list.";
constexpr const char* kLearnHelp =
    "<name>Learn</name> button starts or stops the learning. Click it, then move some parameters in the plugin, then "
    "click it again. Learning can also be accessed from the global multiparameter menu.";
constexpr const char* kUpHelp = "<name><img icon=up> Up</name> button moves the selected parameter up one item, if "
                                "possible.";
constexpr const char* kDownHelp = "<name><img icon=down> Down</name> button moves the selected parameter down one "
                                  "item, if possible.";
// The assignable ranges belong to the places in the list (the host knows them by place), so the
// buttons that reorder the list warn of it.
constexpr const char* kLinkOrderWarning =
    "<p>Please note that the assignable parameter ranges belong to the places in the list, not to the parameters: "
    "moving a parameter to another place gives it the ranges of its new place and breaks the assignments made to "
    "the old one.";

// Puts the warning after a button's own help. "Make first", "Up" and "Down" use it because these
// three change the places of links; "Add" and "Delete" keep their plain texts.
ZeString WithOrderWarning(const char* help)
{
    ZeString text = Latin(help);
    text.Append(Latin(kLinkOrderWarning));
    return text;
}
constexpr const char* kXYPadHelp =
    "<name>XY-pad between banks</name> switch is available only for Banks mode and it lets you create XY pads, that "
    "would interpolate between 3 or more banks that you specify. With 4 banks the engine creates a classic XY pad, "
    "where the 1st bank belongs to the left top corner, 2nd to the right top, 3rd to left bottom and 4th to the right "
    "bottom. With more banks the engine creates a circular pad with vertices associated to individual banks. "
    "<p>Please note that in order for this to work, the multiparameter actual needs 2 multiparameters (X and Y "
    "values), hence must NOT be the last one and it occupies the next multiparameter as well. It is recommended to "
    "name the next multiparameter and associate it to some parameters, ideally the same ones, just to make sure the "
    "engine won't remove it. But in fact only the first multiparameter will actually be working.";
constexpr const char* kCyclicModeHelp =
    "<name>Cyclic mode</name> switches the multiparameter into so-called cyclic mode. If you have say 4 banks, called "
    "A, B, C and D, and gradually increase the multiparameter value, it starts with A, then interpolates to B, then to "
    "C and finally to D. But after that you cannot interpolate back to A, because D is the last one, the maximum "
    "value. In cyclic mode the multiparameter behaves as if there were a clone of A at the end, hence after D is "
    "reached, the multiparameter interpolates back to A and creates a full circle A->B->C->D->A. This is handy for "
    "example if you use a saw wave modulator to drive the multiparameter and want to repeat the sequence of the "
    "banks.";
constexpr const char* kInterpolateHelp =
    "<name>Interpolate values</name> controls if the parameter value is to be interpolated between the bank values or "
    "if it will take the value from the nearest bank. For example, when bank A contains the value 0% for the "
    "parameter and bank B contains 100% and you set the multiparameter to 30%, then when interpolation is enabled, "
    "30% is selected for that parameter, when the interpolation is disabled, the nearest value, 0%, is selected. If "
    "you want the parameter to step from one bank value to another then disable interpolate values.";
constexpr const char* kBankCountHelp =
    "<name>Number of banks</name> controls the number of settings that the multiparameter stores for all parameters. "
    "By changing the multiparameter value all associated parameters are then modified according to these settings. "
    "Please note that when you change the number of banks, the multiparameter will behave differently, because the "
    "multiparameter's range from 0% to 100% will now be distributed between a different number of presets. If you "
    "had automated the multiparameter value in your host for example you will almost certainly need to edit / "
    "rewrite the automation envelope.";
constexpr const char* kValuePowerHelp =
    "<name>Value power</name> lets you post-process values for each bank by specific power function. This either "
    "leads to higher values for low powers, or lower values for high powers. The same thing can be implemented using "
    "transforms, but this is much easier considering the potential number of parameters you may have there. It is "
    "especially usedful for circular XY pads. Use trial-and-error approach to set this up to your liking.";
constexpr const char* kXYPowerHelp =
    "<name>XY power</name> is used only if <reference>XY-pad between banks</reference> is enabled and controls how "
    "the engine produces values for individual parameters. The higher the number is, the more will the engine "
    "separate them. Use trial-and-error approach to set this up to your liking.";
constexpr const char* kBanksMenuHelp =
    "<name>Menu</name> button provides some additional features for processing the entire set of banks."
    "<p><name>Sort banks (up)</name> reorders the banks by the values of the selected parameter, lowest first; the "
    "names and the values of all other parameters move with their banks."
    "<p><name>Sort banks (down)</name> does the same, highest first."
    "<p><name>Reverse</name> reverses the order of the banks."
    "<p><name>Interpolate</name> changes the number of banks while keeping the course of every parameter: the new "
    "banks take the values at their places between the old ones."
    "<p><name>Auto-gain</name> goes through the banks one by one and lets the automatic gain control of the plugin "
    "find the output gain for each of them, storing what it finds in the banks."
    "<p><name>Set names by values</name> names every bank by the value that the selected parameter has in it.";

// A button that shows only the standard icon, named by its id.
ZeButton* AddIconButton(ZeControl* parent, ZeLayout* row, const char* id, int32_t icon, const char* help)
{
    // The icon is the whole content, so the id serves to find the button and not as a caption. The
    // help is set here in any case, and a caller that needs a composed or built-in text sets it
    // again afterwards, as "Up", "Down" and the banks' "Random" do.
    ZeContentPtr content = ZeContentPtr_LiteralIcon(nullptr, icon);
    auto* button = new ZeButton(parent, Latin(id), content);
    button->SetHelp(Latin(help));
    row->AddControl(button);
    return button;
}

// The bank scroller's height: this many rows of about this height show without scrolling.
constexpr int32_t kShownBankRows = 8;
// Together with kShownBankRows this gives the scroller's minimal height: 4 banks ask for 4 * 28 =
// 112, while 8 or more ask for 8 * 28 = 224 and scroll beyond that.
constexpr int32_t kBankRowHeight = 28;
/// The colour of the selected link's value buttons in the bank rows: dark red (red 127, no green or blue).
constexpr ZeColor kSelectedLinkColor = ZeColor::FromRGBA(127, 0, 0, 255);

// What the link list and the "Parameter" button show of a link: its target's id, and the display
// name in parentheses when that differs; empty for a target that is not there.

// The root's plug-in and processing locks, for changes the audio thread must see whole; the
// plug-in lock first, in the order set-up takes them, so that the two cannot wait for each other.
struct PluginLocks
{
    // Both locks are taken at the root plug-in, not at the plug-in passed in. Where the
    // multiparameter's own lock is needed as well, it is taken after these two (SetMode,
    // OnRandomizeBank); a new caller must keep that order, or two threads holding one lock each
    // could wait for each other.
    explicit PluginLocks(ZeAudioPlugin* plugin)
        : locked(plugin->GetRoot().GetPluginLock(), true, 1)
        , process(plugin->GetRoot().GetProcessLock(), true, 1)
    {
    }
    // C++ constructs members in the order of their declaration and destroys them in reverse,
    // whatever the initialiser list says. Swapping these two lines would therefore swap the order
    // of locking.
    ZeLockGuard locked;
    ZeLockGuard process;
};

/// A bank row: no background of its own, filled with its row colour faintly (opacity 40) so that a
/// row reads as one across its buttons and values.
class BankRowPanel final : public ZePanel
{
public:
    // The tint comes in as the row's opaque colour and has its opacity replaced in the
    // constructor, so the caller can use the same colour at full strength for the row's buttons.
    BankRowPanel(ZeControl* parent, const ZeString& id, ZeColor tint)
        : ZePanel(parent, id, false)
        , m_tint(tint)
    {
        controlType = 1;
        m_tint.a = 40;
    }

    void PaintContents(ZeDrawer& drawer) override
    {
        // An empty row is not filled. The rectangle's corners are inclusive: a row 200 wide and 28
        // high is filled from 0,0 to 199,27.
        const ZeSize size = GetShownSize();
        if (size.width > 0 && size.height > 0)
            drawer.FillRectangle(ZeRect{0, 0, size.width - 1, size.height - 1}, m_tint, BlendMode::AlphaBlend);
        // The base class paints after the fill, so that what it draws lies over the tint instead
        // of being veiled by it.
        ZePanel::PaintContents(drawer);
    }

private:
    // The row's colour with its opacity already lowered to 40; PaintContents blends it as it is.
    ZeColor m_tint;
};
} // namespace

// [SECTION] the value entry -------------------------------------------------------------------------------

double ZeMultiParameterValueEntry::TextToValue(const ZeString& text)
{
    // Text and value are converted by the multiparameter itself, so the "Default" and "Origin"
    // buttons read and accept its own units while the stored number stays between 0 and 1.
    return m_multi.TextToValue(text);
}

ZeString ZeMultiParameterValueEntry::ValueToText(double value)
{
    return m_multi.ValueToText(value);
}

// Adds a helper panel to the dialog in which a value is typed, chosen by what the multiparameter's
// values are. With no helper the dialog is left as it came.
void ZeMultiParameterValueEntry::AddValueEntryHelper(ZeControl& dialog)
{
    switch (m_multi.GetValueEntryHelper())
    {
    case ZeMultiParameter::EntryHelper::Tempo:
        // The tempo panel comes from a factory that may not have been set; then the dialog simply
        // opens without that panel.
        if (ZeValueBindingTime::s_tempoPanelFactory)
            ZeValueBindingTime::s_tempoPanelFactory(dialog);
        break;
    // The note panel is limited to 20 to 20000 Hz, whatever range the multiparameter's targets
    // have.
    case ZeMultiParameter::EntryHelper::Notes: ZeValueBindingFrequency::AddNotePanel(dialog, 20.0, 20000.0); break;
    case ZeMultiParameter::EntryHelper::None: break;
    }
}

// [SECTION] opening and closing ------------------------------------------------------------------------

ZeMultiParameterEditor* ZeMultiParameterEditor::Find(const ZeMultiParameter* multi) noexcept
{
    // A linear search by address, returning null when no window shows this multiparameter. The
    // pointer is compared and not followed, so a null argument just finds nothing.
    for (const auto& entry : OpenEditors())
        if (entry.first == multi)
            return entry.second;
    return nullptr;
}

// Opens a window for the multiparameter, with the given link selected when it is not negative.
// Returns null in two cases: while learning, when the call ends the learning instead, and while
// the plug-in blocks editing. The window returned is deleted by a later Open, ToggleSettingsEditor
// or CloseAll, so callers should not keep the pointer.
ZeMultiParameterEditor* ZeMultiParameterEditor::Open(ZeMultiParameter& multi, int32_t link)
{
    if (multi.IsLearning())
    {
        // Learning is checked before the editing block, so a click on a learning multiparameter
        // ends the learning even when no window could be opened.
        multi.StopLearn();
        return nullptr;
    }
    if (ZeAudioPluginEditor::Of(*multi.GetPlugin()).IsEditingBlocked())
        return nullptr;
    if (ZeMultiParameterEditor* open = Find(&multi))
    {
        // An open window is replaced, not brought forward: the new one is built from the present
        // settings with the wanted link selected. Deleting the old one first also keeps one
        // register entry per multiparameter, which Find depends on because it returns the first
        // match.
        open->HideWindow();
        open->CloseWindow();
        delete open;
    }
    auto* editor = new ZeMultiParameterEditor(multi, link);
    editor->ShowWindow();
    return editor;
}

// Like Open, except that with toggle set a second call closes the window and returns null. A
// learning multiparameter or a blocked editor goes through Open even then, so that its rules
// apply: learning stops, or nothing opens, and the window that is there stays.
ZeMultiParameterEditor* ZeMultiParameterEditor::ToggleSettingsEditor(ZeMultiParameter& multi, bool toggle, int32_t link)
{
    ZeMultiParameterEditor* open = Find(&multi);
    if (!toggle || open == nullptr || multi.IsLearning() ||
        ZeAudioPluginEditor::Of(*multi.GetPlugin()).IsEditingBlocked())
        return Open(multi, link);
    // Reached only when a window is open, toggling is wanted and neither learning nor a block
    // stands in the way; the window is hidden and closed before it is deleted.
    open->HideWindow();
    open->CloseWindow();
    delete open;
    return nullptr;
}

// Closes the settings windows of one plug-in; those of other plug-ins stay open, since the
// register is shared by all of them.
void ZeMultiParameterEditor::CloseAll(const ZeAudioPlugin* plugin)
{
    // The windows are collected first and deleted in a second loop. Each destructor erases its own
    // entry from the register, which would invalidate the iterators of a loop still walking it.
    std::vector<ZeMultiParameterEditor*> closing;
    // A window whose multiparameter is being randomised stays: its own action is running.
    for (const auto& entry : OpenEditors())
        if (entry.second->m_plugin == plugin && !entry.second->m_multi.IsRandomizing())
            closing.push_back(entry.second);
    for (ZeMultiParameterEditor* editor : closing)
    {
        editor->HideWindow();
        editor->CloseWindow();
        delete editor;
    }
}

// Brings the plug-in's open windows up to date after a reset, without closing them: the links are
// shown anew now and once more at the next refresh.
void ZeMultiParameterEditor::ResetAll(const ZeAudioPlugin* plugin)
{
    for (const auto& entry : OpenEditors())
        if (entry.second->m_plugin == plugin)
        {
            // The order matters: UpdateLinkControls ends in Actualise, which takes the flag down
            // and rebuilds when it finds it up. Raised before the call, the flag would be used up
            // at once and the next refresh would not rebuild.
            entry.second->UpdateLinkControls();
            entry.second->m_rebuildLinksOnRefresh = true;
        }
}

// [SECTION] construction -------------------------------------------------------------------------------

ZeMultiParameterEditor::ZeMultiParameterEditor(ZeMultiParameter& multi, int32_t link)
    : ZeControl(ze::detail::DialogRootFor(ZeAudioPluginEditor::Of(multi.GetPlugin())->GetEditorWindow()),
                ZeString("MultiParameter_Settings"))
    , m_multi(multi)
    , m_plugin(multi.GetPlugin())
{
    // The plug-in's editor window is the parent and may be null; the window then keeps its own
    // module and is initialised without a parent.
    ZeControl* parent = ZeAudioPluginEditor::Of(m_plugin)->GetEditorWindow();
    if (parent != nullptr)
        module = parent->module;
    controlType = 2;
    InitializeAsWindow(parent, ZeString());
    // A lower bound for the width. The real minimal size is measured from the controls, and
    // Relayout has it measured again when they change.
    minimalClientSize.width = 700;
    flags.saveSubControlState = false;
    SetHelp(BuiltInHelp("F_MultiParameter"));
    ZeControlBuilder::AddCloseButton(this, ZeContentPtr());
    // The multiparameter's own presets, its clipboard and the plug-in's mapping report.
    ZePresetManager& presets = multi.GetPresets();
    ZePresetBar::CreatePresetButtons(presets, this, 0, false, true, true);
    ZePresetBar::AddClipboardButtons(presets, this);
    // Loading one of the multiparameter's own presets replaces settings behind the controls'
    // backs, so the window takes everything from the multiparameter again.
    presets.OnPresetLoaded.AddHandler(this, [this](ZePresetEventArgs&) { OnPresetLoaded(); });
    ZeAudioPluginEditor::Of(m_plugin)->CreateMapButton(*m_plugin, this);
    auto* global = AddPanel(this, "global", nullptr, 2);
    ZePanel* behaviour = BuildBehaviour(global);
    ZePanel* appearance = BuildAppearance(global);
    // The two sections collapse together.
    behaviour->collapseRingNext = appearance;
    // The link is set in both directions, so that collapsing either section reaches the other.
    appearance->collapseRingNext = behaviour;
    // This makes the link list and the empty settings panel. UpdateLinkControls below uses both,
    // and UpdateModeControls uses the controls of the two upper sections, so all three build steps
    // come before the first refresh.
    BuildParameters();
    if (link >= 0)
        m_selected = link;
    // From here on Find returns this window. The wanted link is stored above without a range
    // check; UpdateLinkControls below clamps it to the links there are, so link 7 of a
    // multiparameter with 3 links becomes link 2.
    OpenEditors().emplace_back(&multi, this);
    // What changes the multiparameter from outside (learning, a reset from its menu) shows here.
    multi.OnChange.AddHandler(this, [this](ZeLinkOwnerEventArgs<ZeMultiParameter>&) { OnMultiParameterChanged(); });
    // A value set from outside (the host, automation, a control) moves the bank highlight at the
    // tick that runs its posted change; the value may be posted from the audio thread.
    {
        // The subscriptions to parameter events are made under the global event lock, because
        // another thread may be dealing with the same events while this window is being built.
        ZeGlobalEventLock lock;
        multi.Value.OnChange.AddHandler(this, [this](ZeParameterEventArgs&) { Actualise(); });
        // The "Visible", "Enabled" and "Functional when disabled" boxes follow the two switches
        // whoever changes them (automation, another multiparameter).
        for (ZeSwitchParameter* parameter : {&multi.Visible, &multi.Enabled})
            parameter->OnChange.AddHandler(this, [this](ZeParameterEventArgs&) { SyncFlagBoxes(); });
    }
    // The first fill. UpdateLinkControls builds the link panel that fits the mode, so
    // UpdateModeControls finds it in place and does not build it a second time.
    UpdateLinkControls();
    UpdateModeControls();
    UpdateCaption();
    flags.minimalSizeValid = false;
}

ZeMultiParameterEditor::~ZeMultiParameterEditor()
{
    // The information dialog has handlers that capture this window, so it is dismissed while the
    // window's members still exist.
    DismissInfoDialog();
    auto& editors = OpenEditors();
    // The entry is removed by the window's address and not by the multiparameter's, so a window
    // takes just its own entry out, wherever it stands in the register.
    editors.erase(std::remove_if(editors.begin(), editors.end(), [this](const auto& e) { return e.second == this; }),
                  editors.end());
}

// Builds the section with the mode, the speeds, the value mode, default and origin, and the two
// expressions. Most controls bind straight to the multiparameter's fields, so a handler usually
// finds the new value already stored and just has to spread its effects.
ZePanel* ZeMultiParameterEditor::BuildBehaviour(ZePanel* global)
{
    auto* behaviour = AddPanel(global, "Behaviour", "Behaviour", 2);
    behaviour->flags.collapsable = true;
    struct Flag
    {
        const char* id;
        const char* caption;
        bool* flag;
        const char* help;
    };
    const Flag flags_[] = {
        {"Randomizer", "Randomizer", &m_multi.Randomizer,
         "<name>Randomizer</name> switch is available only for <reference>Trigger</reference> mode and it makes the "
         "multiparameter produce random values for each associated parameters. This is useful to implement some sort "
         "of randomization feature, which covers a set of parameters. You usually want to set the <reference>Switch "
         "time</reference> to 0, so that the randomization is instant, but longer values may be useful for some "
         "creative effects."},
        {"ActLikeRandomizer", "Act like randomizer", &m_multi.ActLikeRandomizer,
         "<name>Act like randomizer</name> switch is similar to <reference>Randomizer</reference> switch in the way "
         "it works, but it does not generate random values itself. It only makes sure it is triggered instantly and "
         "stores proper undo point."},
        {"", "XY-pad between banks", &m_multi.XYPad4Banks, kXYPadHelp},
    };
    // This array runs parallel to flags_ and is filled by the same index. An entry inserted in one
    // of them must go into the other at the same place, and the loop's count must follow.
    ZeCaptionButton** buttons[] = {&randomizerButton, &actLikeRandomizerButton, &xyPadButton};
    for (size_t i = 0; i < 3; ++i)
    {
        const Flag& f = flags_[i];
        auto* button =
            new ZeCaptionButton(Latin(f.id), ZeContentPtr(Latin(f.caption), 24), false, ZeBoolBinding::Outside(f.flag));
        button->SetHelp(Latin(f.help));
        behaviour->AddCaptionButton(button);
        *buttons[i] = button;
    }
    // A randomizing trigger takes its changes at once: the flag follows the switch.
    randomizerButton->ChangeEvent.AddHandler(this,
                                             [this](ZeControlEventArgs&)
                                             {
                                                 // The caption button has already written the
                                                 // Randomizer flag through its binding. The immediate
                                                 // state is derived from it under the
                                                 // multiparameter's lock.
                                                 ZeLockGuard own(m_multi.GetLock(), true, 1);
                                                 m_multi.UpdateImmediate();
                                             });
    xyPadButton->ChangeEvent.AddHandler(this,
                                        [this](ZeControlEventArgs&)
                                        {
                                            // The flag is already written here too; it is passed
                                            // on as it stands, because OnXYPadChanged also updates
                                            // the active state, applies the value and rebuilds the
                                            // bank panel.
                                            OnXYPadChanged(m_multi.XYPad4Banks);
                                            ActualiseAfterChange();
                                        });
    // A stored mode outside the five known ones is shown as the nearest: -1 selects the first tab
    // and 9 the last. The multiparameter's Mode itself is not changed here.
    m_modeChoice = std::clamp(m_multi.Mode, 0, 4);
    // One tab per mode along the top of the section; the tab selected is the mode.
    modeTabs = new ZeTabSet(behaviour, ZeString("Mode"), true);
    modeTabs->layoutRatio = ZePoint{100, 0};
    modeTabs->minimalClientSize.height = 24;
    // The tabs follow the order of the mode numbers, since the index of the selected tab is handed
    // to OnModeChange as the mode.
    for (int32_t m = 0; m < 5; ++m)
    {
        ZeContentPtr tab(Latin(kMultiParameterModeNames[m]), 0);
        tab.Edit().fontIndex = 4;
        modeTabs->AddTab(tab, nullptr, 0);
    }
    // The tab set is given the address of m_modeChoice and not a copy, so the selection lives in a
    // member of the window. UpdateModeControls passes the same address when the mode changes from
    // elsewhere.
    modeTabs->SetSelection(&m_modeChoice, m_modeChoice, false);
    modeTabs->SetHelp(BuiltInHelp("F_MultiParameterMode"));
    (new ZeSideLayout(behaviour, 2))->AddControl(modeTabs);
    modeTabs->ChangeEvent.AddHandler(this,
                                     [this](ZeControlEventArgs&)
                                     {
                                         // OnModeChange closes its undo step before the plug-in's
                                         // own refresh runs; the two calls are not one step.
                                         OnModeChange(modeTabs->GetSelection());
                                         ActualiseAfterChange();
                                     });
    auto* knobs = new ZeSideLayout(behaviour, 2);
    struct KnobSpec
    {
        const char* id;
        ZeParameter* parameter;
        const char* help;
    } specs[] = {
        {"Speed", &m_multi.Speed,
         "<name>Speed</name> controls the interpolation time. When it is zero and you change the multiparameter value, "
         "the associated parameters are adjusted immediately. If this is non-zero however, the actual parameters won't "
         "change immediately but will interpolate over time. The speed value is actually the time needed to go from "
         "minimum to maximum or vice versa. So if this is 1 second and the current value is say 0% and you click "
         "100%, it will take 1 second for the multiparameter to get there.<p>This feature is provided mainly because "
         "changing some parameter via MIDI or mouse may cause unnecessary zipper noise or inaccuracies due to low MIDI "
         "precision. Using the interpolation you can somewhat slow everything down, so that the artifacts become "
         "negligible. It can also be used creatively. The default value has been experimentally tested to avoid all "
         "artifacts for most parameters."},
        {"SwitchTime", &m_multi.SwitchTime,
         "<name>Switch time</name> defines the time needed to switch from the minimum value to the maximum one, or "
         "conversely. It is used only in <value>switch</value> and <value>trigger</value> modes."},
        {"Steps", &m_multi.StepCount,
         "<name>Steps</name> lets you create an arbitrary number of equi-distant steps for the multiparameter values. "
         "While this technically limits the possibilities of the multiparameter by limiting the number of accessible "
         "values, it is sometimes easier to choose from a predefined number of options than from the full range. If "
         "you want to use different ranges between the steps, use the Banks mode with Interpolate values disabled."}};
    for (const KnobSpec& spec : specs)
    {
        // The knobs use the bindings that belong to the parameters, hence the false at the end.
        // Where a control gets a freshly made binding, as in the link settings, true is passed
        // instead.
        auto* knob = new ZeKnob(behaviour, Latin(spec.id), spec.parameter->GetBinding(), false);
        // Speed and Switch time are captioned by their parameters' names, the steps knob "Steps".
        knob->SetCaptionContent(
            ZeContentPtr(spec.parameter == &m_multi.StepCount ? Latin("Steps") : spec.parameter->GetName(false), 0));
        knob->SetHelp(Latin(spec.help));
        // A new step count changes the Easy screen's control and the host's steps: the whole refresh.
        if (spec.parameter == &m_multi.StepCount)
            knob->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { ActualiseAfterChange(); });
        else
            knob->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { m_multi.UpdateSteps(); });
        // The knobs stand in the order of the table above; their ids "SwitchTime" and "Speed" are
        // looked up again in UpdateModeControls, so they cannot be changed here alone.
        knobs->AddControl(knob);
    }
    // The clamp is written back into the multiparameter, because the switcher binds directly to
    // the field: a stored 12 becomes 9 just by opening the window.
    m_multi.ValueMode = std::clamp(m_multi.ValueMode, 0, 9);
    auto* valueMode =
        AddRow(behaviour, "Value mode",
               new ZeSwitcher(behaviour, ZeString("ValueMode"),
                              new ZeValueBinding_ValueDisplay(ZeValueRef<int32_t>(&m_multi.ValueMode)), true, true));
    valueMode->SetHelp(BuiltInHelp("F_MultiParameter_ValueMode"));
    // The value mode decides whether the two expression edits can be used, which
    // UpdateModeControls settles, and it changes how values read elsewhere, hence the plug-in's
    // refresh.
    valueMode->ChangeEvent.AddHandler(this,
                                      [this](ZeControlEventArgs&)
                                      {
                                          UpdateModeControls();
                                          ActualiseAfterChange();
                                      });
    // "Off : " Min, Max and Origin at the right end of the value mode's row.
    ZeLayout* off = behaviour->layouts[behaviour->layouts.Count() - 1];
    // They take only their own width; the switcher takes the rest of the row.
    auto* offLabel = new ZeStatic(behaviour, ZeString("Off"), ZeContentPtr(Latin("Off : "), 0));
    offLabel->layoutRatio.x = 0;
    // The row is the layout that AddRow made last for this section. A row created between the
    // value mode and this point would receive the three boxes instead.
    off->AddControl(offLabel);
    const std::pair<const char*, bool*> offFlags[] = {
        {"MinIsOff", &m_multi.MinIsOff}, {"MaxIsOff", &m_multi.MaxIsOff}, {"OriginIsOff", &m_multi.OriginIsOff}};
    const char* const offCaptions[] = {"Min", "Max", "Origin"};
    for (size_t i = 0; i < 3; ++i)
    {
        // These three boxes use the same records as the appearance flags and take the first three
        // places in m_flagBoxes. With no action set, a click stores the flag and leaves it at
        // that.
        ZeCheckBox* box =
            AddFlagBox(behaviour, offFlags[i].first, offCaptions[i], offFlags[i].second, nullptr, FlagAction::None);
        box->layoutRatio.x = 0;
        off->AddControl(box);
    }
    // "Default" and "Origin" in the multiparameter's own value text.
    m_defaultBinding = std::make_unique<ZeMultiParameterValueBinding>(ZeValueRef<double>(&m_defaultValue), 0.0, 1.0,
                                                                      0.5, &m_valueEntry);
    // Both bindings are owned by the window through unique pointers and lent to the buttons below
    // with false. The origin is bound directly to the multiparameter's field; the default goes
    // through m_defaultValue, because it is read and set through functions of the Value parameter.
    m_originBinding = std::make_unique<ZeMultiParameterValueBinding>(ZeValueRef<double>(&m_multi.Origin), 0.0, 1.0, 0.0,
                                                                     &m_valueEntry);
    // The copy is taken before the button that shows it is made. OnMultiParameterChanged takes it
    // again when the multiparameter changes from outside.
    m_defaultValue = m_multi.Value.GetDefault();
    auto* defaultRow = new ZeSideLayout(behaviour, 2);
    defaultRow->AddControl(new ZeStatic(behaviour, ZeString(), ZeContentPtr(Latin("Default"), 0)));
    defaultButton = new ZeValueButton(behaviour, ZeString("Default"), m_defaultBinding.get(), false);
    defaultButton->SetHelp(Latin(
        "<name>Default</name> controls the default value of the multiparameter. You can edit it directly or just set "
        "the MP into its reasonable default and click the <reference>Set current value</reference>.Most GUI "
        "components created for the multiparameter respond to right-click by setting the default value in the same "
        "way that other parameters do. It is essential for user experience when building your own devices."));
    // OnValueChange serves both value buttons. It writes the default back from the window's copy,
    // which after a change of the origin is simply the default already shown.
    defaultButton->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnValueChange(); });
    defaultRow->AddControl(defaultButton);
    AddButton(behaviour, defaultRow, "Set current value",
              "<name>Set current value</name> stores the current value as the default one for the multiparameter.")
        ->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnSetDefaultFromValue(); });
    auto* originRow = new ZeSideLayout(behaviour, 2);
    originRow->AddControl(new ZeStatic(behaviour, ZeString(), ZeContentPtr(Latin("Origin"), 0)));
    originButton = new ZeValueButton(behaviour, ZeString("Origin"), m_originBinding.get(), false);
    originButton->SetHelp(Latin(
        "<name>Origin</name> informs the GUI engine of the origin of the value. For instance, a default value for "
        "panorama is in the center and it is logical that visual elements controlling panorama should somehow "
        "highlight the center position. If, for example, you are using a value button to edit the panorama, by "
        "default it displays the current value using a bar starting from the left side (being the origin defined as "
        "minimum) towards the actual value, but here it is better to display the bar from the center towards the "
        "current value, whether it is on the left or right of the center. Therefore the center should be the "
        "origin."));
    originButton->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnValueChange(); });
    originRow->AddControl(originButton);
    AddButton(behaviour, originRow, "Set current value",
              "<name>Set current value</name> stores the current value as the origin for the multiparameter.")
        ->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnSetOriginFromValue(); });
    AddButton(behaviour, originRow, "Set center",
              "<name>Set center</name> sets the center (50%) as the origin for the multiparameter. This is often the "
              "case for parameters such as gain and panorama, so it deserves a dedicated button. It is supported only "
              "for knobs.")
        ->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnSetOriginCenter(); });
    expressionEdit =
        AddRow(behaviour, "Value to text", new ZeEdit(behaviour, ZeString("Expression"), m_multi.VMExpression, false));
    expressionToValueEdit =
        AddRow(behaviour, "Text to value",
               new ZeEdit(behaviour, ZeString("ExpressionToValue"), m_multi.VMExpressionToValue, false));
    expressionEdit->SetHelp(BuiltInHelp("F_MultiParameter_Expression"));
    expressionToValueEdit->SetHelp(BuiltInHelp("F_MultiParameter_ExpressionToValue"));
    // Either edit triggers the same handler, which reads both texts. The two messages can so be
    // shown together in the line below.
    for (ZeEdit* edit : {expressionEdit, expressionToValueEdit})
        edit->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnExpressionChange(); });
    expressionMessage =
        AddRow(behaviour, nullptr, new ZeStatic(behaviour, ZeString("ExpressionMessage"), ZeContentPtr(ZeString(), 0)));
    return behaviour;
}

// Builds the section for the name, group, information, editor style, colours and display flags.
// The texts and colours are copies that their handlers write back, while the two style selectors
// bind to the multiparameter's own fields.
ZePanel* ZeMultiParameterEditor::BuildAppearance(ZePanel* global)
{
    auto* appearance = AddPanel(global, "Info", "Appearance", 2);
    appearance->flags.collapsable = true;
    auto* info = infoButton = new ZeButton(appearance, ZeString("Info"),
                                           ZeContentPtr(Latin("Edit information about the multiparameter"), 24));
    info->SetHelp(BuiltInHelp("F_MultiParameterInfo"));
    info->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnInfo(); });
    (new ZeSideLayout(appearance, 2))->AddControl(info);
    ZeLayout* names = new ZeSideLayout(appearance, 2);
    nameEdit = AddToRow(names, appearance, "Name", new ZeEdit(appearance, ZeString("Name"), m_multi.Name, false));
    nameEdit->SetHelp(Latin(
        "<name>Name</name> specifies the name of the multiparameter, which is shown on the multiparameter button. The "
        "name is also used for devices - the multiparameter serves as a parameter for the device (on the Easy "
        "screen). If no name is specified or if the first character is an *, then the parameter is hidden. This is "
        "useful if you need some internal multiparameters which you don't want to show on the Easy screen for some "
        "reason."));
    groupEdit = AddToRow(names, appearance, "Group", new ZeEdit(appearance, ZeString("Group"), m_multi.Group, false));
    groupEdit->SetHelp(Latin(
        "<name>Group</name> can be used to put some multiparameters into the same group, which results in them being "
        "placed in the same panel on the Easy screen (the device editor). Additionally you can actually place the "
        "groups into tabs by setting group to \"tabname#groupname\". The name of the tab needs to be there only for "
        "the first parameter of the new group. This makes it possible to build a complex devices with dozens of "
        "parameters."));
    // Name and group share a handler that stores both, so it does not matter which of them was
    // edited. The plug-in's refresh follows because the number buttons and group headings show
    // these texts.
    for (ZeEdit* edit : {nameEdit, groupEdit})
        edit->ChangeEvent.AddHandler(this,
                                     [this](ZeControlEventArgs&)
                                     {
                                         OnNameChange();
                                         ActualiseAfterChange();
                                     });
    // Like the value mode, these two are clamped in place before a switcher binds to them, so that
    // the switchers start on a choice that exists.
    m_multi.GUIEditorMode = std::clamp(m_multi.GUIEditorMode, 0, 32);
    m_multi.GUIPanelType = std::clamp(m_multi.GUIPanelType, 0, 18);
    ZeLayout* modes = new ZeSideLayout(appearance, 2);
    auto* editorMode = AddToRow(
        modes, appearance, "Editor mode",
        new ZeSwitcher(appearance, ZeString("EditorMode"),
                       new ZeValueBinding_ControlStyle(ZeValueRef<int32_t>(&m_multi.GUIEditorMode)), true, true));
    editorMode->SetHelp(BuiltInHelp("F_MultiParameter_EditorMode"));
    auto* panelType =
        AddToRow(modes, appearance, "Panel type",
                 new ZeSwitcher(appearance, ZeString("PanelType"),
                                new ZeValueBinding_PanelStyle(ZeValueRef<int32_t>(&m_multi.GUIPanelType)), true, true));
    panelType->SetHelp(Latin("<name>Panel type</name> defines the type of panel in which multiple controls of the "
                             "same group are placed. These differ only in their graphics display."));
    for (ZeControl* control : {static_cast<ZeControl*>(editorMode), static_cast<ZeControl*>(panelType)})
        control->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { ActualiseAfterChange(); });
    // The multiparameter keeps its colours as 32-bit numbers and the buttons need ZeColor objects,
    // so the window holds two converted copies. OnColorChange converts both back after either
    // button was used.
    m_color = ZeColor::FromUInt32(m_multi.GUIColor);
    m_groupColor = ZeColor::FromUInt32(m_multi.GUIGroupColor);
    ZeLayout* groupRow = new ZeSideLayout(appearance, 2);
    // "Color" and "Group color" share one row. The group button additionally acts as the parent of
    // the small "Set" button, which lies inside it.
    colorButton = AddToRow(groupRow, appearance, "Color",
                           new ZeColorSelectButton(appearance, ZeString("Color"), ZeValueRef<ZeColor>(&m_color)));
    colorButton->SetHelp(Latin(
        "<name>Color</name> defines colorization for the element on the Easy screen (if the plugin has one). The "
        "feature is disabled if the Alpha value of the color is 0. Using this feature often increases memory "
        "consumption of the plugin, so make sure you use it only if necessary and try to use as low a number of "
        "different colors as possible. It is recommended to use only the snapshot colors to make sure the same colors "
        "are used in most cases, reducing the memory consumption. It is also highly recommended to use colors with a "
        "value (lightness) of 128 (the middle value), which makes sure that the lightness of the elements won't be "
        "changed. This works best for most styles. Please note that the style may be configured to simply ignore this "
        "color, so there may be no change at all. If you use this feature, make sure that you test it with all "
        "styles.<p><p>For the sake of workflow the colors have predefined meanings. It's highly recommended to follow "
        "this standard:<p>Orange - dynamics<p>Green - equalization, filtering<p>Brown/yellow - reverb, delay<p>Blue - "
        "modulation<p>Red - limiting, saturation, distortion<p>Cyan/yellow - stereo<p>Purple/pink - time, pitch, "
        "unison...<p>Grey - utilities, tools"));
    groupRow->AddControl(new ZeStatic(appearance, ZeString(), ZeContentPtr(Latin("Group color"), 0)));
    groupColorButton = new ZeColorSelectButton(appearance, ZeString("GroupColor"), ZeValueRef<ZeColor>(&m_groupColor));
    groupColorButton->SetHelp(Latin(
        "<name>Group color</name> defines colorization for the group panel on the Easy screen (if the plugin has one) "
        "and is ignored for all multiparameters except for the first one in a group. Using this feature often "
        "increases memory consumption of the plugin, so make sure you use it only if necessary and try to use as low "
        "number of different colors as possible. It is recommended to use only the snapshot colors to make sure the "
        "same colors are used in most cases, reducing the memory consumption. It is also highly recommended to use "
        "colors with a value (lightness) of 128 (the middle value), which makes sure that the lightness of the "
        "elements won't be changed. This works best for most styles. Please note that the style may be configured to "
        "simply ignore this color, so there may be no change at all. If you use this feature, make sure you test it "
        "with all styles.<p><p>For the sake of workflow the colors have predefined meanings. It's highly "
        "recommended to follow this standard:<p>Orange - dynamics<p>Green - equalization, filtering<p>Brown/yellow - "
        "reverb, delay<p>Blue - modulation<p>Red - limiting, saturation, distortion<p>Cyan/yellow - stereo<p>"
        "Purple/pink - time, pitch, unison...<p>Grey - utilities, tools"));
    groupRow->AddControl(groupColorButton);
    // "Set" sits at the right end inside the group colour button.
    AddButton(groupColorButton, new ZeSideLayout(groupColorButton, 1), "Set",
              "<name>Set</name> button sets the color and group color for all multiparameters in the same group. It is "
              "pretty sensible to do that as all controls should look similar within each group. This can also be "
              "done by editing each parameter, but this way is easier.")
        ->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnSetGroupColors(); });
    // One handler for both buttons: it stores the pair, so no case has to be distinguished.
    for (ZeColorSelectButton* button : {colorButton, groupColorButton})
        button->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnColorChange(); });
    BuildDisplayFlags(appearance);
    return appearance;
}

// Makes the check boxes of the appearance section from a table, three to a row. An entry names
// either a plain flag or a switch parameter and leaves the other null; AddFlagBox reads the flag
// when there is one and the parameter otherwise, so an entry with neither would dereference null.
void ZeMultiParameterEditor::BuildDisplayFlags(ZePanel* appearance)
{
    struct Box
    {
        const char* id;
        const char* caption;
        bool* flag;
        ZeSwitchParameter* parameter;
        FlagAction action;
        const char* help;
    };
    // The action says what follows a click: Actualise refreshes the plug-in's controls,
    // FineControl recomputes the steps, and None just stores the flag. "Visible" and "Enabled" are
    // switch parameters, so their changes are also announced through the parameter.
    const Box boxes[] = {
        {"Visible", "Visible", nullptr, &m_multi.Visible, FlagAction::Actualise,
         "<name>Visible</name> checkbox controls if the parameter is visible on the Easy screen (if the plugin has "
         "one). Its effect is similar to the '*' prefix in the parameter name, but the multiparameter's name is also "
         "available to the plugin host. This is useful when you wish to automate that multiparameter from the host but "
         "not show it on the Easy screen. This parameter can also be attached to another multiparameter for example "
         "in order to change the GUI somehow."},
        {"Enabled", "Enabled", nullptr, &m_multi.Enabled, FlagAction::Actualise,
         "<name>Enabled</name> switch enables/disables the multiparameter. If disabled, it is grayed on the easy "
         "screen."},
        {"SameRow", "Same row", &m_multi.GUISameRow, nullptr, FlagAction::Actualise,
         "<name>Same row</name> checkbox defines if the parameter should be displayed next to the previous one on the "
         "Easy screen. Otherwise it will be placed on the next row. This setting serves as a hint and the plugin may "
         "ignore it, if it is impossible to do."},
        {"Resizable", "Resizable X", &m_multi.GUIResizable, nullptr, FlagAction::Actualise,
         "<name>Resizable X</name> switch lets you specify if the panel could be resized. It is on by default to make "
         "sure everything gets resized, however when using multiple panels next to each other, it may be "
         "advantageous to disable resizing of some of them to save space. Otherwise each panel's size is "
         "proportional to number of controls it contains, which could make some of the panels larger than actually "
         "necessary."},
        {"ResizableY", "Resizable Y", &m_multi.GUIResizableY, nullptr, FlagAction::Actualise,
         "<name>Resizable Y</name> switch lets you specify if the panel could be resized vertically. It is off by "
         "default to make sure everything has the minimum size it requires, but for aesthetic reasons you may want to "
         "make all groups on the same row the same size even if the controls inside them are not."},
        {"Randomizable", "Randomizable", &m_multi.GUIRandomizable, nullptr, FlagAction::Actualise,
         "<name>Randomizable</name> option defines if the multiparameter can be randomized on the easy screen. You may "
         "want to disable this for input/output gain for example."},
        {"ShowName", "Show name", &m_multi.GUIShowName, nullptr, FlagAction::Actualise,
         "<name>Show name</name> option lets you show or hide the name of the multiparameter for some editor modes. "
         "The option has no effect for several editor modes."},
        {"AllowSteppedContinous", "Stepped / Continuous", &m_multi.GUIAllowSteppedContinous, nullptr,
         FlagAction::Actualise,
         "<name>Stepped / Continuous</name> option tells the engine that the multiparameter can be in 2 modes, stepped "
         "or continuous. If so, it is assumed that you either used <reference>Banks mode</reference> or "
         "<reference>Steps</reference> to produce some sort of predefined set of values for the stepped mode. By "
         "enabling this option you allow the engine to convert the multiparameter to continous mode by either "
         "ignoring the steps or interpolating the bank values. It can be used when designing devices."},
        {"Lockable", "Lockable", &m_multi.GUILockable, nullptr, FlagAction::Actualise,
         "<name>Lockable</name> option creates a lock button next to the parameter on the Easy screen, allowing the "
         "user to browse through presets without this parameter changing. Please note that this feature is available "
         "only for some editor modes.<p>When the parameter is first locked on the Easy screen it is added to the set "
         "of lockable parameters (which are listed in the Global Lock window)."},
        {"SeparateCollapse", "Separate collapse", &m_multi.GUISeparateCollapse, nullptr, FlagAction::Actualise,
         "<name>Separate collapse</name> checkbox makes the panel collapsable separately on the Easy screen. By "
         "default it is disabled and that makes the engine find all panels on the same row and collapse all of then "
         "or none of them."},
        {"FuncDisabled", "Functional when disabled", &m_multi.GUIFuncDisabled, nullptr, FlagAction::Actualise,
         "<name>Functional when disabled</name> switch makes the multiparameter work even when disabled. This may be "
         "useful in some complex scenarios, where you need to make the MP control the target parameters and only use "
         "the <reference>Enabled</reference> flag to grey out the controls on the easy screen."},
        {"FineControl", "Fine control", &m_multi.GUIFineControl, nullptr, FlagAction::FineControl,
         "<name>Fine control</name> switch makes the multiparameter editor steps extra small, which is useful, when "
         "you need very high precision. This is often handy when using banks mode with many banks interpolating."},
        {"Advanced", "Advanced", &m_multi.GUIAdvanced, nullptr, FlagAction::Actualise,
         "<name>Advanced</name> switch makes the multiparameter 'advanced', disabled by default. If such an "
         "multiparameter exists, the engine also creates a button to show/hide all advanced multiparameters. In "
         "effect this lets you create a simple GUI with optional advanced controls."},
        {"Storable", "Store", &m_multi.Storable, nullptr, FlagAction::None,
         "<name>Store</name> makes the multiparameter stored. Relevant when creating devices. In some rare cases you "
         "may want to disable this, e.g. if the value is a meter or somehow it just doesn't need to be save at all."},
        {"StorableInPresets", "Store in presets", &m_multi.StorableInPresets, nullptr, FlagAction::None,
         "<name>Store in presets</name> makes the multiparameter stored in presets. Relevant when creating devices. In "
         "some cases you may want to store the value, but ignore it when browsing presets. For instance, input gain "
         "may be ignored if the user is supposed to set the gain to some predefined value and then browse the "
         "presets without changing that gain."},
        {"ControlsMPs", "Controls MPs", &m_multi.ControlsMPs, nullptr, FlagAction::None,
         "<name>Controls MPs</name> informs the engine that this MP is controlling other multiparameters. As such it "
         "shouldn't be 'invoked' unless it is explicitly touched by the user. This is relevant for example when it is "
         "used in a device with a device presets - loading a device preset invokes all relevant MPs, so that the "
         "state of the device is remembered properly, but invoking this one would actually make things incorrect."},
        {"GenerateDoc", "Include in doc", &m_multi.GenerateDoc, nullptr, FlagAction::None,
         "<name>Include in doc</name> makes the multiparameter's help included in the documentation / panel help. You "
         "may want to disable this if there are multiple 'identical' controls with the exact same help info, for all "
         "of them except for one."},
    };
    // The row is made when the first box needs it. The check for "Lockable" comes before that, so
    // a left-out box leaves neither a gap nor an empty row: with it 17 boxes fill five rows and
    // two places of a sixth, without it one place.
    ZeSideLayout* row = nullptr;
    int32_t inRow = 0;
    for (const Box& box : boxes)
    {
        // "Lockable" only where the plug-in has a parameter lock.
        if (box.flag == &m_multi.GUILockable && m_plugin->GetParamLock() == nullptr)
            continue;
        if (row == nullptr || inRow == 3)
        {
            row = new ZeSideLayout(appearance, 2);
            inRow = 0;
        }
        // The id, flag and action go into a lasting record of the window; the table itself is
        // local and gone when this method returns.
        ZeCheckBox* control = AddFlagBox(appearance, box.id, box.caption, box.flag, box.parameter, box.action);
        control->SetHelp(Latin(box.help));
        row->AddControl(control);
        ++inRow;
    }
}

// Builds the lower part: the buttons and the list of links on the left, and on the right an empty
// panel that BuildLinkSettings fills for the selected link.
void ZeMultiParameterEditor::BuildParameters()
{
    // Two cells side by side, the list and the selected link's settings, with a divider the user
    // drags.
    auto* section = new ZeSplitter(this, ZeString("MultiParamParameters"), true);
    section->SetCaption(Latin("Parameters"), 2);
    section->SetGridSize(2, 1);
    section->SetHelp(Latin("<name>Parameters panel</name> configures how the multiparameter assigns values to the "
                           "target parameters."));
    // The section takes the space that the two upper ones leave, so a taller window gives its
    // height to the links and banks.
    SetOverlayControl(section);
    auto* left = new ZePanel(section, ZeString("Links"), false);
    left->minimalClientSize.width = 250;
    section->SetCell(0, 0, left);
    auto* buttons = new ZeSideLayout(left, 2);
    AddIconButton(left, buttons, "", kZeIconAdd, kAddHelp)
        ->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnAddParameters(); });
    AddIconButton(left, buttons, "", kZeIconDelete, kDeleteHelp)
        ->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnDeleteParameter(); });
    AddButton(left, buttons, "Make first", nullptr, WithOrderWarning(kMakeFirstHelp))
        ->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnMakeFirst(); });
    learnButton = AddButton(left, buttons, "Learn", kLearnHelp);
    learnButton->switchable = true;
    // The request is the opposite of what the multiparameter reports, not of how the button looks.
    // Learning can also be ended elsewhere, and OnLearn sets the button to the real state
    // afterwards.
    learnButton->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnLearn(!m_multi.IsLearning()); });
    ZeButton* up = AddIconButton(left, buttons, "", kZeIconUp, kUpHelp);
    // The plain help was set by AddIconButton and is replaced here with the text that carries the
    // order warning; "Down" does the same.
    up->SetHelp(WithOrderWarning(kUpHelp));
    up->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnMoveParameter(-1); });
    ZeButton* down = AddIconButton(left, buttons, "", kZeIconDown, kDownHelp);
    down->SetHelp(WithOrderWarning(kDownHelp));
    down->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnMoveParameter(1); });
    linkList = new ZeListBox(left, ZeString("ParameterList"));
    // The check of a list item shows whether its link is enabled, so a link can be switched off
    // without selecting it.
    linkList->itemOptions |= ZeItemControl::kItemChecks;
    left->SetOverlayControl(linkList);
    linkList->SelectionChangedEvent.AddHandler(this, [this](ZeControlEventArgs&)
                                               { OnListSelection(linkList->GetSelection()); });
    // Activating an item chooses a new target for its link. With an empty list OnChooseParameter
    // adds parameters instead.
    linkList->ItemActivatedEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnChooseParameter(); });
    linkList->CheckChangedEvent.AddHandler(this,
                                           [this](ZeControlEventArgs& args)
                                           {
                                               // The event's code carries the index of the checked
                                               // item, which need not be the selected one. An index
                                               // without an item is ignored.
                                               const auto i = static_cast<int32_t>(args.code);
                                               if (ZeListItem* item = linkList->GetItem(i))
                                                   OnListItemCheck(i, item->GetCheck() != 0);
                                           });
    linkSettings = new ZePanel(section, ZeString("ParameterSettings"), false);
    // With the list's 250 this keeps both cells usable when the divider is dragged or the window
    // is made small.
    linkSettings->minimalClientSize.width = 150;
    section->SetCell(1, 0, linkSettings);
}

// The selected link's controls, made again for the link (they bind straight to its fields).
void ZeMultiParameterEditor::BuildLinkSettings()
{
    // The old controls bind to fields of a particular link, so they are thrown away and not
    // redirected. The pointers below refer to controls just deleted and are cleared before
    // anything can follow them: Actualise walks the bank numbers and values, and
    // UpdateModeControls judges by the two panel pointers whether a build is needed.
    linkSettings->DeleteChildren(0);
    normalPanel = nullptr;
    bankPanel = nullptr;
    m_bankNumbers.fill(nullptr);
    m_bankValues.fill(nullptr);
    m_linkBankValues.clear();
    ZeParameterLink* link = m_multi.GetLink(m_selected);
    // The mode alone decides which of the two panels is made. A change of mode must therefore come
    // through here again; SetMode sees to it by clearing both pointers.
    const bool banks = m_multi.Mode == ZeMultiParameter::kBanks;
    ZeControl* settings = linkSettings;
    // Without a link the controls show empty and point at the window's own storage; the disabled
    // settings panel keeps them from being used.
    const ZeString description = link != nullptr ? link->GetDescription() : ZeString();
    auto* target =
        AddRow(settings, "Parameter", new ZeButton(settings, ZeString("Parameter"), ZeContentPtr(description, 24)));
    target->SetHelp(Latin("<name>Parameter</name> defines the target parameter which is being modulated. The set "
                          "contains all automatable parameters."));
    // The button does what activating the list item does: it opens the choice of a target for the
    // selected link.
    target->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnChooseParameter(); });
    auto* name = AddRow(settings, "Name",
                        new ZeEdit(settings, ZeString("Name"), link != nullptr ? link->GetName() : ZeString(), false));
    name->SetHelp(Latin("<name>Name</name> lets you name the parameter somehow and may be helpful in situations, "
                        "where there are many parameters being edited without obvious meanings."));
    // The handler reads the edit it was made for through the captured pointer; the link, in
    // contrast, is looked up by m_selected when the text changes.
    name->ChangeEvent.AddHandler(this, [this, name](ZeControlEventArgs&) { OnLinkNameChange(name->GetText()); });
    if (ZeCheckBox* ranges = ZeAddAssignableRangesBox(settings, 3, m_multi.ParameterRangesEnabled))
        ranges->ChangeEvent.AddHandler(this,
                                       [this, ranges](ZeControlEventArgs&)
                                       {
                                           m_multi.ParameterRangesEnabled = ranges->IsChecked();
                                           OnAssignableRanges();
                                       });
    // The shape and its switch stand on one row, the switch first. Both are off in meter mode, as
    // the range mode selector further down is.
    auto* shapeRow = new ZeSideLayout(settings, 3);
    auto* shape =
        new ZeButton(settings, ZeString("TransformationShape"), ZeContentPtr(Latin("Transformation shape"), 24));
    shape->minimalClientSize.height = 20;
    shape->SetHelp(Latin("<name>Transformation shape</name> button displays the graph editor, which lets you "
                         "tweak the shape of the curve used to control the selected parameter. The X axis shows "
                         "the original values, the Y axis defines the results. Please note that this takes some "
                         "CPU, therefore you have to enable it using the enable button in the title bar."));
    shape->SetEnabled(m_multi.Mode != ZeMultiParameter::kMeter);
    shape->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnTransformationShape(); });
    ZeContentPtr enableContent = ZeContentPtr_LiteralIcon("Enable", kZeIconEnable, 1, 24);
    auto* enable = new ZeButton(settings, ZeString("ShapeEnabled"), enableContent);
    enable->switchable = true;
    // The switch shows the link's state at the time of building. OnShapeEnabled toggles the link
    // and has these controls built again, so the two stay together.
    enable->SetSwitched(link != nullptr && link->m_shapeEnabled);
    enable->SetEnabled(m_multi.Mode != ZeMultiParameter::kMeter);
    enable->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnShapeEnabled(); });
    shapeRow->AddControl(enable);
    shapeRow->AddControl(shape);
    if (!banks)
    {
        normalPanel = new ZePanel(settings, ZeString("Normal"), false);
        settings->SetOverlayControl(normalPanel);
        // Tells whether the link's own range counts. The first link has nobody to borrow from, so
        // its range can be edited even when m_useFirstRange is set: link 0 with the flag is
        // editable, link 2 with the flag is greyed out.
        const bool own = link == nullptr || m_selected == 0 || !link->m_useFirstRange;
        // Without a link the selector writes to m_ownRangeMode, a member of the window, so that
        // its binding has a place to point at.
        int32_t* rangeModeValue = link != nullptr ? &link->m_rangeMode : &m_ownRangeMode;
        const bool interval =
            m_multi.Mode == ZeMultiParameter::kMeter || *rangeModeValue == static_cast<int32_t>(ZeRangeMode::Interval);
        *rangeModeValue = std::clamp(*rangeModeValue, 0, 4);
        auto* rangeMode =
            AddRow(normalPanel, "Range mode",
                   new ZeSwitcher(normalPanel, ZeString("RangeMode"),
                                  new ZeValueBinding_IntChoice5(ZeValueRef<int32_t>(rangeModeValue)), true, true));
        rangeMode->SetHelp(ZeFrameworkGlobals::Get().GetText(ZeString("F_RangeMode")));
        rangeMode->SetEnabled(own && m_multi.Mode != ZeMultiParameter::kMeter);
        // The range mode decides which of "MaxValue" and "Depth" can be used, so after a change
        // the value is applied and the controls are made again.
        rangeMode->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnRefreshParameters(); });
        auto* knobs = new ZeSideLayout(normalPanel, 2);
        // The place of a knob in this table is its role: 0 is the value, 1 the maximum and 2 the
        // depth. The same number indexes the link's assignable parameters and is passed to
        // OnRangeValueChange, so the order must match theirs. In the interval mode the first two
        // can be used, otherwise the first and the last.
        struct KnobSpec
        {
            const char* id;
            ZeDoubleParameter* parameter;
            bool enabled;
            const char* helpKey;
        } specs[] = {
            {"Value", link != nullptr ? &link->m_value : nullptr, own, "F_RangeMode_Value"},
            {"MaxValue", link != nullptr ? &link->m_maxValue : nullptr, own && interval, "F_RangeMode_MaxValue"},
            {"Depth", link != nullptr ? &link->m_range : nullptr, own && !interval, "F_RangeMode_Depth"}};
        for (size_t k = 0; k < std::size(specs); ++k)
        {
            const KnobSpec& spec = specs[k];
            // With a link the knob uses the link parameter's binding and range. Without one it
            // gets a new binding from 0 to 1 on the window's own array, where the index is again
            // the role.
            auto* knob =
                spec.parameter != nullptr
                    ? new ZeKnob(normalPanel, Latin(spec.id), spec.parameter->GetBinding(), false)
                    : new ZeKnob(normalPanel, Latin(spec.id),
                                 new ZeValueBindingDouble(ZeValueRef<double>(&m_ownValues[k]), 0.0, 1.0, 0.5), true);
            knob->SetHelp(ZeFrameworkGlobals::Get().GetText(Latin(spec.helpKey)));
            knob->SetEnabled(spec.enabled);
            const int32_t role = static_cast<int32_t>(k);
            // The role is copied into the handler, since the loop's variable has changed by the
            // time the knob is turned.
            knob->ChangeEvent.AddHandler(this, [this, role](ZeControlEventArgs&) { OnRangeValueChange(role); });
            // Host automation of the link parameters of this role (the first links' host face)
            // repaints the knob.
            if (auto* block = m_multi.GetLinkParameters())
            {
                // The subscription is made in the knob's name, not the window's, because the knob
                // can be replaced while the window lives on. Every set in the block is subscribed
                // for this role, so a change on another link costs a repaint that shows the same
                // value.
                ZeGlobalEventLock lock;
                for (ZeLinkParameterSet& set : *block)
                    set.parameters[role].OnChange.AddHandler(knob,
                                                             [knob](ZeParameterEventArgs&) { knob->Invalidate(); });
            }
            knobs->AddControl(knob);
        }
        struct CheckSpec
        {
            const char* id;
            const char* caption;
            bool value;
            const char* help;
        } checks[] = {{"Invert", "Invert", link != nullptr && link->m_invert,
                       "<name>Invert</name> checkbox inverts the target parameter's range, so that minimum becomes "
                       "maximum and vice versa."},
                      {"UseFirstRange", "Use first parameter's range", link != nullptr && link->m_useFirstRange,
                       "<name>Use first parameter's range</name> makes the parameter display use the same range as "
                       "the first parameter in the list. This is often useful if want to control the range in some "
                       "way and apply the range to multiple parameters."}};
        for (const CheckSpec& spec : checks)
        {
            auto* box = AddRow(normalPanel, nullptr,
                               new ZeCheckBox(normalPanel, Latin(spec.id), ZeContentPtr(Latin(spec.caption), 0),
                                              ZeCheckStateReference::Value(spec.value ? 1 : 0)));
            box->SetHelp(Latin(spec.help));
            // The box was given a copy of the flag, so the handler writes it back, to the link
            // that is selected at that moment. The id tells which of the two flags is meant;
            // renaming "Invert" in the table would send its clicks to the other one.
            box->ChangeEvent.AddHandler(this,
                                        [this, box](ZeControlEventArgs&)
                                        {
                                            if (ZeParameterLink* selected = m_multi.GetLink(m_selected))
                                                (box->id == ZeString("Invert") ? selected->m_invert
                                                                               : selected->m_useFirstRange) =
                                                    box->IsChecked();
                                            OnRefreshParameters();
                                        });
            // The first link cannot borrow its own range, so the box is greyed out for it. This
            // goes with the test for an own range above.
            if (box->id == ZeString("UseFirstRange"))
                box->SetEnabled(link != nullptr && m_selected > 0);
        }
        // The expression panel binds to a link's expression, so it is left out when there is no
        // link.
        if (link == nullptr)
            return;
        BuildExpressionPanel(*link);
        return;
    }
    // The bank panel takes the rest of the settings panel, as the normal panel does in the other
    // modes.
    bankPanel = new ZePanel(settings, ZeString("Bank"), false);
    settings->SetOverlayControl(bankPanel);
    // The rows are built even without a link. They then show the numbers, names and buttons, but
    // no values.
    BuildBankRows();
}

// Builds the collapsible panel with the link's formula, its two switches and the line for its
// error. The link must exist; the caller has checked it.
void ZeMultiParameterEditor::BuildExpressionPanel(ZeParameterLink& link)
{
    auto* panel = new ZePanel(normalPanel, ZeString("ParameterExpressionPanel"), true);
    panel->SetCaption(Latin("Parameter expression"), 2);
    panel->flags.collapsable = true;
    panel->SetHelp(Latin("<name>Parameter expression</name> panel lets you provide an algebraic expression for "
                         "computing the final parameter value."));
    (new ZeSideLayout(normalPanel, 3))->AddControl(panel);
    // Each refresh shows the panel open exactly while the link's expression is on.
    m_expressionCollapsed = !link.m_expression.IsEnabled();
    // Collapsing is bound to a member of the window, so the user can open or close the panel
    // without switching the expression, until the next rebuild sets it from the link again.
    panel->SetCollapsed(ZeBoolBinding::Outside(&m_expressionCollapsed));
    // The two caption buttons work on these copies. OnExpressionSwitchesChanged carries them into
    // the link, where they are changed under the multiparameter's lock.
    m_expressionEnabled = link.m_expression.IsEnabled();
    m_expressionPost = link.m_expression.IsPostProcess();
    ZeContentPtr enableContent = ZeContentPtr_LiteralIcon("Enable", kZeIconEnable, 1, 24);
    auto* enable =
        new ZeCaptionButton(ZeString("Enable"), enableContent, false, ZeBoolBinding::Outside(&m_expressionEnabled));
    enable->SetHelp(Latin("<name>Enable</name> button switches the parameter expression on or off."));
    panel->AddCaptionButton(enable);
    auto* post = new ZeCaptionButton(ZeString("Post"), ZeContentPtr(Latin("Post"), 24), false,
                                     ZeBoolBinding::Outside(&m_expressionPost));
    post->SetHelp(Latin("<name>Post</name> button toggles whether the transform and min/max range are applied to the "
                        "value x before evaluating the expression (Postprocessing mode, button on), or to the result "
                        "of evaluating the expression (Preprocessing mode, button off, default)."));
    panel->AddCaptionButton(post);
    auto* expression =
        ZeEdit::ZeEdit_MultiLine(panel, ZeString("ParameterExpression"), link.m_expression.GetText(), false);
    expression->SetHelp(BuiltInHelp("F_MultiParameter_ExpressionParam"));
    // The text can be edited just while the expression is on; when it is off the text stays
    // visible and is kept.
    expression->SetEnabled(m_expressionEnabled);
    panel->SetOverlayControl(expression);
    // The text goes to the selected link on each change, and the message below then shows whether
    // it could be compiled.
    expression->ChangeEvent.AddHandler(this, [this, expression](ZeControlEventArgs&)
                                       { OnParameterExpression(expression->GetText()); });
    // Both switches share a handler that writes both states, so it need not know which one was
    // clicked.
    for (ZeCaptionButton* button : {enable, post})
        button->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnExpressionSwitchesChanged(); });
    (new ZeSideLayout(panel, 3))
        ->AddControl(
            new ZeStatic(panel, ZeString("ParameterExpressionMessage"), ZeContentPtr(link.m_expression.GetError(), 0)));
}

// Carries the states of "Enable" and "Post" from the window's copies into the link and makes them
// take effect. Nothing happens when the link has gone.
void ZeMultiParameterEditor::OnExpressionSwitchesChanged()
{
    ZeParameterLink* link = m_multi.GetLink(m_selected);
    if (link == nullptr)
        return;
    {
        ZeLockGuard own(m_multi.GetLock(), true, 1);
        link->m_expression.SetEnabled(m_expressionEnabled);
        link->m_expression.SetPostProcess(m_expressionPost);
    }
    if (ZeControl* edit = FindControl(ZeString("ParameterExpression")))
        edit->SetEnabled(m_expressionEnabled);
    // Setting the unchanged text again goes through the whole path of an edit: the error line, the
    // dependencies on other multiparameters and the applied value all follow the new switches. The
    // lock was released at the end of the block above, before this call.
    OnParameterExpression(link->m_expression.GetText());
}

std::function<void(ZeControl& window)>& ZeMultiParameterEditor::ShapeEditorShownHook() noexcept
{
    // One hook for all windows, empty until somebody assigns it through the reference returned. It
    // is passed on to the shape editor.
    static std::function<void(ZeControl & window)> hook;
    return hook;
}

void ZeMultiParameterEditor::OnTransformationShape()
{
    ZeParameterLink* link = m_multi.GetLink(m_selected);
    if (link == nullptr)
        return;
    // Both callbacks of the shape editor lead to OnShapeChanged, so a change there is compiled and
    // applied in the same way whichever of them reports it.
    ZeRunTransformationShapeEditor(
        this, "MultiParameter_TransformationShape", *link, [this] { OnShapeChanged(); }, [this] { OnShapeChanged(); },
        ShapeEditorShownHook());
    // The controls are made again because the "Enable" button reads the link's m_shapeEnabled when
    // it is built.
    UpdateLinkControls();
}

// Announces a turned range knob to the host and applies the value. A link beyond the block of
// assignable parameters, or a multiparameter without such a block, is not announced, but its value
// is applied all the same.
void ZeMultiParameterEditor::OnRangeValueChange(int32_t role)
{
    // The host sees the edit of the link's assignable range parameter as its own.
    if (auto* block = m_multi.GetLinkParameters(); block != nullptr && m_selected >= 0 &&
                                                   m_selected < static_cast<int32_t>(block->size()) && role >= 0 &&
                                                   role < 3)
        (*block)[static_cast<size_t>(m_selected)].parameters[role].NotifyChange(true, false, true);
    m_multi.ApplyValue(true, true);
}

void ZeMultiParameterEditor::OnShapeChanged()
{
    // Compiles the drawn shape into the function used for the values. This happens under the
    // multiparameter's lock, so that a reader holding the same lock does not meet a half-built
    // function; the value is applied after the lock is released.
    if (ZeParameterLink* link = m_multi.GetLink(m_selected))
    {
        {
            ZeLockGuard own(m_multi.GetLock(), true, 1);
            link->m_shapeFunction.Build(link->m_shape, false, true);
        }
        m_multi.ApplyValue(true, true);
    }
}

void ZeMultiParameterEditor::OnShapeEnabled()
{
    if (ZeParameterLink* link = m_multi.GetLink(m_selected))
    {
        {
            ZeLockGuard own(m_multi.GetLock(), true, 1);
            // The flag is flipped from the link's own state and not from the button's look.
            link->m_shapeEnabled = !link->m_shapeEnabled;
        }
        // The function is built again when the shape is switched on, so it matches the shape as
        // drawn, and the targets move at once. Only then are the controls made anew.
        OnShapeChanged();
        UpdateLinkControls();
    }
}

void ZeMultiParameterEditor::OnRenameBank(int32_t bank, bool check)
{
    // One method serves both lists of names: the main one, and the secondary one used for check
    // boxes and selectors.
    ZeTextList& names = check ? m_multi.BankNameCheck : m_multi.BankName;
    if (bank < 0 || bank >= m_multi.BankCount)
        return;
    ZeString text = names.GetItemText(bank);
    if (!EditDialog(this, check ? Latin("Rename bank for checkboxes") : Latin("Rename bank"), text))
        return;
    // The list may be shorter than the number of banks, since names are optional. Naming bank 5
    // (index 4) in a list of two entries grows it to five, with the ones between left empty.
    if (static_cast<int32_t>(names.size()) <= bank)
        names.resize(static_cast<size_t>(bank) + 1);
    names[static_cast<size_t>(bank)] = text;
    // Clearing the pointer makes UpdateModeControls build the panel again. The names are the
    // contents of buttons made in BuildBankRows, so without this the old name would stay on the
    // button.
    bankPanel = nullptr;
    UpdateModeControls();
    Relayout();
    ActualiseAfterChange();
}

void ZeMultiParameterEditor::BuildBankRows()
{
    // The link may be null when the multiparameter has no links; the two controls that concern a
    // single link are then left out.
    ZeParameterLink* link = m_multi.GetLink(m_selected);
    auto* cyclic = AddRow(bankPanel, nullptr,
                          new ZeCheckBox(bankPanel, ZeString("CyclicMode"), ZeContentPtr(Latin("Cyclic mode"), 0),
                                         ZeCheckStateReference::Value(m_multi.CyclicMode ? 1 : 0)));
    cyclic->SetHelp(Latin(kCyclicModeHelp));
    // The cyclic flag is stored directly, without applying the value or building the rows again.
    // Actualise reads it when it next works out the highlight.
    cyclic->ChangeEvent.AddHandler(this,
                                   [this, cyclic](ZeControlEventArgs&) { m_multi.CyclicMode = cyclic->IsChecked(); });
    // In banks mode the links are treated as ZeMultiParameterLink, the type that holds the bank
    // values. The cast keeps null as null, so this test covers the missing link too.
    if (auto* bankLink = static_cast<ZeMultiParameterLink*>(link))
    {
        auto* interpolate =
            AddRow(bankPanel, nullptr,
                   new ZeCheckBox(bankPanel, ZeString("Interpolate"), ZeContentPtr(Latin("Interpolate values"), 0),
                                  ZeCheckStateReference::Value(bankLink->m_interpolate ? 1 : 0)));
        interpolate->SetHelp(Latin(kInterpolateHelp));
        interpolate->ChangeEvent.AddHandler(this,
                                            [this, interpolate](ZeControlEventArgs&)
                                            {
                                                // The link is looked up again by the selection, and
                                                // a missing one is passed over.
                                                if (ZeMultiParameterLink* selected = m_multi.GetBankLink(m_selected))
                                                    selected->m_interpolate = interpolate->IsChecked();
                                                OnRefreshParameters();
                                            });
        auto* setToAll = AddRow(bankPanel, nullptr,
                                new ZeButton(bankPanel, ZeString("SetToAll"),
                                             ZeContentPtr(Latin("Set interpolate to all parameters"), 24)));
        setToAll->SetHelp(Latin("<name>Set interpolate to all parameters buttons</name> sets the interpolate values "
                                "setting for all parameters controlled by that multiparameter."));
        setToAll->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnSetInterpolateToAll(); });
    }
    auto* xyPad =
        AddRow(bankPanel, nullptr,
               new ZeCheckBox(bankPanel, ZeString("XYPad4Banks"), ZeContentPtr(Latin("XY-pad between banks"), 0),
                              ZeCheckStateReference::Value(m_multi.XYPad4Banks ? 1 : 0)));
    xyPad->SetHelp(Latin(kXYPadHelp));
    // A pad needs at least three banks. With two the box is greyed out but keeps showing the
    // stored flag, and the caption button of the behaviour section follows the same rule in
    // UpdateModeControls.
    xyPad->SetEnabled(m_multi.BankCount >= 3);
    xyPad->ChangeEvent.AddHandler(this, [this, xyPad](ZeControlEventArgs&) { OnXYPadChanged(xyPad->IsChecked()); });
    // "Bank control": the count, the powers, the menu and the rows.
    auto* banks = new ZePanel(bankPanel, ZeString("Banks"), true);
    banks->SetCaption(Latin("Bank control"), 1);
    banks->layoutRatio.y = 100;
    banks->minimalClientSize.height = 150;
    banks->SetHelp(BuiltInHelp("F_MultiParameter_BanksControl"));
    bankPanel->SetOverlayControl(banks);
    auto* count =
        AddRow(banks, "Number of banks",
               new ZeValueButton(banks, ZeString("Banks"),
                                 new ZeValueBindingInt(ZeValueRef<int32_t>(&m_multi.BankCount), 2, 128), true));
    count->SetHelp(Latin(kBankCountHelp));
    // The value button has already written the new count into BankCount. The handler passes it on
    // so that the names are resized and the rows are built to match.
    count->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnBankCountChanged(m_multi.BankCount); });
    auto* valuePower =
        AddRow(banks, "Value power",
               new ZeValueButton(
                   banks, ZeString("ValuePower"),
                   new ZeValueBinding_DoubleLog(ZeValueRef<double>(&m_multi.BankValuePower), 0.1, 10.0, 1.0), true));
    valuePower->SetHelp(Latin(kValuePowerHelp));
    valuePower->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnBankPowerChange(); });
    auto* xyPower =
        AddRow(banks, "XY power",
               new ZeValueButton(
                   banks, ZeString("XYPower"),
                   new ZeValueBinding_DoubleLog(ZeValueRef<double>(&m_multi.XYRatioPower), 0.1, 10.0, 1.0), true));
    xyPower->SetHelp(Latin(kXYPowerHelp));
    // The power between the pad's banks matters just while the pad is on and possible.
    // OnXYPadChanged and OnBankCountChanged both build the panel again, so this line is evaluated
    // anew after either changes.
    xyPower->SetEnabled(m_multi.XYPad4Banks && m_multi.BankCount >= 3);
    xyPower->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnBankPowerChange(); });
    ZeContentPtr banksMenuContent = ZeContentPtr_LiteralIcon("Menu", kZeIconMenu, 1, 24);
    auto* banksMenu = new ZeButton(banks, ZeString("Menu"), banksMenuContent);
    banksMenu->SetHelp(Latin(kBanksMenuHelp));
    banksMenu->layoutRatio.x = 0;
    banksMenu->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { ShowBankMenu(); });
    (new ZeSideLayout(banks, 2))->AddControl(banksMenu);
    // The bank rows scroll below the settings: up to kShownBankRows show at once, the rest of the
    // 128 are reached by scrolling rather than by a window taller than the screen.
    auto* scroller = new ZeScroller(banks, ZeString("Scroller"), ZeScroller::kVertical, 0);
    // The height follows the count up to the limit, so a multiparameter with 2 banks does not
    // reserve room for eight: 2 * 28 = 56.
    scroller->minimalClientSize.height = kBankRowHeight * std::min(m_multi.BankCount, kShownBankRows);
    banks->SetOverlayControl(scroller);
    ZePanel* rows = scroller->container;
    for (int32_t b = 0; b < m_multi.BankCount; ++b)
    {
        // The colour comes from the bank's index, so a bank keeps its colour when the rows are
        // built again. Actualise uses the same index with other numbers for the value buttons.
        const ZeColor rowColor = ZeColor::FromIndex(b, 255, 96);
        auto* row = new BankRowPanel(rows, ZeString::FromInteger(b + 1), rowColor);
        (new ZeSideLayout(rows, 2))->AddControl(row);
        // One bank per line: number, actions, names and the selected link's value side by side.
        auto* line = new ZeLineLayout(row, 0);
        // The number sits on a box whose fill is the bank's highlight (Actualise).
        auto* number = new ZeColorBox(row, ZeString::FromInteger(b + 1), ZeContentPtr(ZeString::FromInteger(b + 1), 0));
        // Opaque black under the number, so that the highlight darkens the box and the number stays
        // readable on it.
        number->color = ZeColor::FromRGBA(0, 0, 0, 255);
        // The box starts without highlight; the refresh that follows a build sets the level from
        // the current value.
        number->alpha = 0;
        number->SetFont(1);
        // Stored by bank index, so that Actualise can set the highlight and GetBankHighlight can
        // read it. The entries beyond the bank count stay null from BuildLinkSettings.
        m_bankNumbers[static_cast<size_t>(b)] = number;
        line->AddControl(number);
        AddIconButton(row, line, "Load", kZeIconLoad,
                      "<name><img icon=load> Load</name> button loads the bank settings by setting all associated "
                      "parameters to the values in the particular bank.")
            ->clickEvent.AddHandler(this, [this, b](ZeControlEventArgs&) { OnLoadBank(b); });
        AddIconButton(
            row, line, "Save", kZeIconSave,
            "<name><img icon=save> Save</name> button saves the current values of all associated parameters "
            "into the particular bank. So you can edit all those parameters in the plugin then click the save "
            "button to store them in the bank.")
            ->clickEvent.AddHandler(this, [this, b](ZeControlEventArgs&) { OnSaveBank(b); });
        auto* random = AddIconButton(row, line, "Random", kZeIconRandomize, "");
        random->SetHelp(BuiltInHelp("F_MultiParameter_BanksRandom"));
        // The modifier keys are read at the click and decide how the bank is randomised: Ctrl
        // gives small steps, Alt plain random values.
        random->clickEvent.AddHandler(this, [this, b](ZeControlEventArgs&) { OnRandomizeBank(b, GetModifierKeys()); });
        ZeContentPtr menuContent = ZeContentPtr_LiteralIcon(nullptr, kZeIconMenu);
        auto* menuButton = new ZeButton(row, ZeString("Process"), menuContent);
        menuButton->minimalClientSize.width = 24;
        menuButton->SetHelp(
            Latin("<name><img icon=Menu> Menu</name> button provides some additional options related to the bank."));
        menuButton->clickEvent.AddHandler(this, [this, b](ZeControlEventArgs&) { ShowBankRowMenu(b); });
        line->AddControl(menuButton);
        const ZeString& name = m_multi.BankName.GetItemText(b);
        const ZeString& check = m_multi.BankNameCheck.GetItemText(b);
        auto* nameButton =
            new ZeButton(row, ZeString("Name"), ZeContentPtr(name.IsEmpty() ? ZeString("Name") : name, 24));
        nameButton->minimalClientSize.width = 24;
        nameButton->SetHelp(Latin("<name>Name</name> button lets you rename the bank."));
        // The bank's index is captured by value. It stays right because a change in the number of
        // banks builds the rows again.
        nameButton->clickEvent.AddHandler(this, [this, b](ZeControlEventArgs&) { OnRenameBank(b, false); });
        line->AddControl(nameButton);
        auto* checkButton =
            new ZeButton(row, ZeString("NameCheck"), ZeContentPtr(check.IsEmpty() ? ZeString(" ") : check, 24));
        checkButton->minimalClientSize.width = 24;
        checkButton->SetHelp(Latin("<name>Name check</name> button lets you rename the bank. This is a secondary name "
                                   "used for controls such as checkboxes and selectors if defined."));
        checkButton->clickEvent.AddHandler(this, [this, b](ZeControlEventArgs&) { OnRenameBank(b, true); });
        line->AddControl(checkButton);
        // A small gap between the names and the values.
        auto* gap = new ZeControl(row, ZeString("4"));
        gap->controlType = 0;
        gap->minimalClientSize = ZeSize{8, 8};
        gap->layoutRatio = ZePoint{0, 0};
        line->AddControl(gap);
        // The row's buttons carry its colour, so that a row reads as one across its values.
        for (ZeControl* button : line->controls)
            if (dynamic_cast<ZeButton*>(button) != nullptr)
                button->colorize = rowColor;
        // One value button per link, in link order, each in the units of its link's target; the
        // selected link's is the one the row's highlight and the tests reach.
        auto* values = new ZePanel(row, ZeString("values"), false);
        auto* valuesLine = new ZeLineLayout(values, 0);
        line->AddControl(values);
        // The outer index is the link and the inner list the bank, so m_linkBankValues[2][5] is
        // the button of link 2 in bank 5. The rows are built in bank order and append one button
        // per link, which keeps the inner index equal to the bank.
        for (int32_t k = 0; k < m_multi.GetLinkCount(); ++k)
        {
            ZeMultiParameterLink* bankLink = m_multi.GetBankLink(k);
            if (bankLink == nullptr)
                continue;
            // The value reads in the units of whatever the link points at when the text is made.
            auto* binding = new ZeValueBinding_AssignedTarget(ZeValueRef<double>(&bankLink->m_bankValues[b]),
                                                              m_multi.GetLinks(), k, &m_multi.GetLock());
            // The button edits the number in the link's bank directly through its binding. It must
            // therefore not outlive the link; the handlers that add, delete or move links end in
            // UpdateLinkControls, which makes these buttons again.
            auto* value = new ZeValueButton(values, ZeString::FromInteger(b), binding, true);
            value->layoutRatio.y = 0;
            // The bank value is already stored when this runs; applying the multiparameter moves
            // the target at once if the bank takes part in the current position.
            value->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { m_multi.ApplyValue(true, true); });
            valuesLine->AddControl(value);
            // Grown on demand, by link index. A link that was passed over above leaves an empty
            // list at its index instead of shifting the ones after it.
            if (static_cast<size_t>(k) >= m_linkBankValues.size())
                m_linkBankValues.resize(static_cast<size_t>(k) + 1);
            m_linkBankValues[static_cast<size_t>(k)].push_back(value);
            if (k == m_selected)
                m_bankValues[static_cast<size_t>(b)] = value;
        }
    }
}

// [SECTION] refreshes ----------------------------------------------------------------------------------

void ZeMultiParameterEditor::UpdateCaption()
{
    // The index counts from 0 and the caption from 1: index 2 with the name "Cutoff" gives
    // "Multiparameter 3 : Cutoff", and without a name just "Multiparameter 3".
    ZeString caption = ZeFormatter(Latin("Multiparameter {0}")).AddInteger(m_multi.GetIndex() + 1).GetText();
    if (!m_multi.Name.IsEmpty())
    {
        caption.Append(ZeString(" : "));
        caption.Append(m_multi.Name);
    }
    SetCaption(caption, 3);
}

// Brings the controls that depend on the mode, the value mode or the bank count into line with the
// multiparameter. Callers that want the link panel built again clear the panel pointer first;
// otherwise it is kept whenever it already fits the mode.
void ZeMultiParameterEditor::UpdateModeControls()
{
    const int32_t mode = m_multi.Mode;
    m_modeChoice = std::clamp(mode, 0, 4);
    modeTabs->SetSelection(&m_modeChoice, m_modeChoice, false);
    // Looked up by id, since no member keeps the knobs. The switch time matters to the switch and
    // trigger modes, the speed to the normal and banks modes.
    if (ZeControl* control = FindControl(ZeString("SwitchTime")))
        control->SetEnabled(mode == ZeMultiParameter::kSwitch || mode == ZeMultiParameter::kTrigger);
    if (ZeControl* control = FindControl(ZeString("Speed")))
        control->SetEnabled(mode == ZeMultiParameter::kNormal || mode == ZeMultiParameter::kBanks);
    randomizerButton->SetEnabled(mode == ZeMultiParameter::kTrigger);
    actLikeRandomizerButton->SetEnabled(mode == ZeMultiParameter::kTrigger);
    // The same condition as for the check box in the bank panel, so that the two switches for the
    // pad can be used at the same times.
    xyPadButton->SetEnabled(mode == ZeMultiParameter::kBanks && m_multi.BankCount >= 3);
    const bool expression = m_multi.ValueMode == ZeMultiParameter::kExpressionValueMode;
    expressionEdit->SetEnabled(expression);
    expressionToValueEdit->SetEnabled(expression);
    // The link section shows "Normal" or "Bank" as the mode asks.
    const bool wantsBanks = mode == ZeMultiParameter::kBanks;
    if ((wantsBanks && bankPanel == nullptr) || (!wantsBanks && normalPanel == nullptr))
        BuildLinkSettings();
    Actualise();
}

// The refresh that shows the current value. It runs when the value changes, so it touches existing
// controls only, unless a rebuild was asked for; then it hands over to UpdateLinkControls, which
// comes back here.
void ZeMultiParameterEditor::Actualise()
{
    if (m_rebuildLinksOnRefresh)
    {
        // The rebuild ends in this refresh again, with the flag down.
        m_rebuildLinksOnRefresh = false;
        UpdateLinkControls();
        return;
    }
    // The base class goes first; what follows is the part of the picture that this window works
    // out itself.
    ZeControl::Actualise();
    linkList->Invalidate();
    // All highlights are cleared before the mode is tested, so no bank stays marked from an
    // earlier position.
    for (ZeColorBox* number : m_bankNumbers)
        if (number != nullptr)
            number->alpha = 0;
    // The count is limited to the size of the array of number boxes, so that the highlight's index
    // stays inside it even for an odd stored count.
    const int32_t n = std::clamp(m_multi.BankCount, 0, static_cast<int32_t>(m_bankNumbers.size()));
    if (m_multi.Mode != ZeMultiParameter::kBanks || n <= 0)
        return;
    // The value's position among the banks: bank i fully at its integer part, shared with the next
    // by the fraction (in cyclic mode the last bank leads back to the first).
    const double value = std::clamp(m_multi.GetValue(), 0.0, 1.0);
    // With 4 banks and the value 0.5 the position is 3 * 0.5 = 1.5, between the second and the
    // third bank. In cyclic mode it is 4 * 0.5 = 2, exactly the third.
    const double position = (m_multi.CyclicMode ? n : n - 1) * value;
    const auto whole = static_cast<int32_t>(std::floor(position));
    // The fraction becomes a level from 0 to 255. For position 1.5 it is 127.5, which in the
    // default rounding mode gives the even neighbour 128, so bank index 1 gets 127 and index 2
    // gets 128; the two add up to 255.
    const auto share = static_cast<int32_t>(std::nearbyint((position - whole) * 255.0));
    auto highlight = [this](int32_t bank, int32_t level)
    {
        if (ZeColorBox* number = m_bankNumbers[static_cast<size_t>(bank)])
        {
            number->alpha = static_cast<uint8_t>(level);
            number->Invalidate();
        }
    };
    // The remainder closes the circle: with 4 banks in cyclic mode the value 1 gives position 4,
    // and 4 % 4 marks the first bank again. Without cyclic mode the value 1 gives whole 3 and
    // share 0, so the neighbour, which wraps to index 0, gets level 0 and stays unmarked.
    highlight(whole % n, 255 - share);
    highlight((whole + 1) % n, share);
    // The rows show the selected link's values only, and those are marked dark red so that they
    // read as the link picked in the list.
    // The other links' values take their bank row's colour.
    for (size_t k = 0; k < m_linkBankValues.size(); ++k)
        for (size_t j = 0; j < m_linkBankValues[k].size(); ++j)
        {
            ZeValueButton* value = m_linkBankValues[k][j];
            const ZeColor wanted = static_cast<int32_t>(k) == m_selected ? kSelectedLinkColor
                                   : static_cast<int32_t>(j) < n ? ZeColor::FromIndex(static_cast<int32_t>(j), 90, 96)
                                                                 : value->colorize;
            // Comparing first avoids repainting: with 128 banks and several links there can be
            // hundreds of buttons, and this runs whenever the value moves. A button beyond the
            // bank count is compared with its own colour and so keeps it.
            if (value->colorize != wanted)
            {
                value->colorize = wanted;
                value->Invalidate();
            }
        }
}

// The selected link's value button in a bank. Null for an index outside the array, for a bank
// without a row, in the modes without banks and when there is no link.
ZeValueButton* ZeMultiParameterEditor::GetBankValueButton(int32_t bank) const noexcept
{
    if (bank < 0 || bank >= static_cast<int32_t>(m_bankValues.size()))
        return nullptr;
    return m_bankValues[static_cast<size_t>(bank)];
}

// The level Actualise gave the bank's number, from 0 to 255; 0 also when the bank has no row.
uint8_t ZeMultiParameterEditor::GetBankHighlight(int32_t bank) const noexcept
{
    if (bank < 0 || bank >= static_cast<int32_t>(m_bankNumbers.size()) ||
        m_bankNumbers[static_cast<size_t>(bank)] == nullptr)
        return 0;
    return m_bankNumbers[static_cast<size_t>(bank)]->alpha;
}

void ZeMultiParameterEditor::OnRefreshParameters()
{
    // The value is applied before the controls are built again, so what they show comes after the
    // change has reached the targets.
    m_multi.ApplyValue(true, true);
    UpdateLinkControls();
}

// Rebuilds everything that depends on the links: the list, the selection, the learn button and the
// selected link's settings. The handlers that change links call it after they have released the
// multiparameter's lock and before they refresh the plug-in.
void ZeMultiParameterEditor::UpdateLinkControls()
{
    // Whether some multiparameter needs the per-block update follows the links as they are now.
    m_plugin->GetMultiParameters()->UpdateActive();
    {
        // The links are read under the multiparameter's lock and the items hold copies of the
        // texts. The lock ends with this block, so the building of the controls further down runs
        // without it.
        ZeLockGuard guard(m_multi.GetLock(), true, 1);
        ZeArray<ZeListItem*> items;
        for (int32_t i = 0; i < m_multi.GetLinkCount(); ++i)
        {
            ZeParameterLink& link = *m_multi.GetLink(i);
            // A link that lost its cached target name takes the target's id again.
            const int32_t target = link.GetTargetIndex();
            // A target index that the plug-in does not have is left alone, so a link to a missing
            // parameter keeps its empty name.
            if (link.GetTargetName().IsEmpty() && target >= 0 && target < m_plugin->GetParameterCount())
                link.SetTargetName(m_plugin->GetParameterID(target));
            // The user's name for the link comes first; without one the item shows the description
            // of the target.
            auto* item = new ZeListBoxItem(link.GetName().IsEmpty() ? link.GetDescription() : link.GetName());
            item->check = link.m_enabled ? 1 : 0;
            items.Add(item);
        }
        linkList->SetItems(std::move(items), true);
        // Keeps the selection valid after links have gone: with 2 links left a selection of 2
        // becomes 1. Without links it becomes 0, which GetLink answers with null.
        m_selected = std::clamp(m_selected, 0, std::max(0, m_multi.GetLinkCount() - 1));
    }
    if (m_multi.GetLinkCount() > 0)
        linkList->SelectIndex(m_selected, false);
    // Without links the settings are shown empty and disabled. Their controls then point at the
    // window's own storage, so they must not look usable.
    linkSettings->SetEnabled(m_multi.GetLinkCount() > 0);
    m_learnState = m_multi.IsLearning() ? 1 : 0;
    learnButton->SetSwitched(m_multi.IsLearning());
    // The order of the last three steps matters: the controls are built, then the window is
    // measured with them, and the refresh at last sets highlights and colours on the buttons just
    // made.
    BuildLinkSettings();
    Relayout();
    Actualise();
}

void ZeMultiParameterEditor::Relayout()
{
    // The rebuilt controls measure differently: the window's minimal size is measured again.
    flags.minimalSizeValid = false;
    // Without a native window there is nothing to arrange yet; the cleared flag alone then has the
    // size measured later.
    if (flags.hasNativeWindow)
        LayoutWindow();
}

// [SECTION] the behaviour handlers ---------------------------------------------------------------------

void ZeMultiParameterEditor::OnModeChange(int32_t mode)
{
    // The guard lives until the end of the method and so spans the whole change of mode. It sits
    // here and not in SetMode, because the window's reset and the documentation use SetMode too
    // and make no undo step of their own.
    ZeUndoStoreGuard undo(m_plugin);
    SetMode(mode);
}

void ZeMultiParameterEditor::ResetState()
{
    ZeControl::ResetState();
    // A reset window shows the plain multiparameter: "Normal" mode with its own controls.
    SetMode(ZeMultiParameter::kNormal);
}

void ZeMultiParameterEditor::DocumentationHook(void* argument)
{
    auto* context = static_cast<ZeDocumentationContext*>(argument);
    if (!ZeCanDocumentWindow(context))
        return;
    // Shows the bank panel in a typical state, banks mode with four banks, before it is
    // documented. This changes the multiparameter for real, so the check above must have let the
    // window through first.
    SetMode(ZeMultiParameter::kBanks);
    OnBankCountChanged(4);
    m_multi.ApplyValue(true, true);
    UpdateModeControls();
    // The panel is documented through the pointer that the rebuild has just set; the pointer from
    // before the change of mode would refer to a deleted panel.
    if (bankPanel != nullptr)
        ZeDocumentWindow(*bankPanel, context, ZeString("#"), 1, 0);
}

// Changes the mode and everything that hangs on it. The field is written with the plug-in's, the
// processing and the multiparameter's locks held, so processing does not see the new mode with the
// old immediate state.
void ZeMultiParameterEditor::SetMode(int32_t mode)
{
    {
        PluginLocks locks(m_plugin);
        ZeLockGuard own(m_multi.GetLock(), true, 1);
        // The mode is limited to the five there are, and the window's copy takes the limited
        // value, so tab and mode agree.
        m_multi.Mode = std::clamp(mode, 0, 4);
        m_modeChoice = m_multi.Mode;
        m_multi.UpdateImmediate();
    }
    // A transition that was under way belongs to the old mode and is dropped, after the locks have
    // been released.
    m_multi.ResetTransitionState();
    m_plugin->GetMultiParameters()->UpdateActive();
    // Both panels are declared gone, so that UpdateModeControls builds the right one even when the
    // mode did not change. The controls themselves are deleted by BuildLinkSettings.
    normalPanel = nullptr;
    bankPanel = nullptr;
    UpdateModeControls();
    UpdateLinkControls();
}

void ZeMultiParameterEditor::OnNameChange()
{
    {
        // Name and group are replaced together under the lock, so a reader holding it does not see
        // the new name with the old group.
        ZeLockGuard own(m_multi.GetLock(), true, 1);
        m_multi.Name = nameEdit->GetText();
        m_multi.Group = groupEdit->GetText();
    }
    // The caption carries the name: the window measures itself again for it.
    UpdateCaption();
    Relayout();
    Invalidate();
}

// Makes a check box whose state lives in a record of the window. The records are handed out one
// after the other from the fixed array m_flagBoxes, so their addresses stay valid for the boxes
// and handlers that keep them.
ZeCheckBox* ZeMultiParameterEditor::AddFlagBox(ZeControl* parent, const char* id, const char* caption, bool* flag,
                                               ZeSwitchParameter* parameter, FlagAction action)
{
    // The number of listed items is also the index of the next free record. A new flag box in
    // BuildBehaviour or BuildDisplayFlags needs room in the array; an assertion may be compiled
    // out of a release build.
    ZE_ASSERT(static_cast<size_t>(m_items.Count()) < m_flagBoxes.size() && "more flag boxes than records");
    FlagBox* record = &m_flagBoxes[static_cast<size_t>(m_items.Count())];
    AddItem(record);
    *record =
        FlagBox{static_cast<uint8_t>((flag != nullptr ? *flag : parameter->IsOn()) ? 1 : 0), flag, parameter, action};
    // The box works on the record's state and not on the flag itself. The record exists first and
    // is filled in, since the box points at it from the start.
    auto* box = new ZeCheckBox(parent, Latin(id), ZeContentPtr(Latin(caption), 0),
                               ZeCheckStateReference::Outside(&record->state));
    record->box = box;
    // The record is captured by its address in the array. When the handler runs, the box has
    // already put the new state there.
    box->ChangeEvent.AddHandler(this, [this, record](ZeControlEventArgs&) { OnFlagBoxChanged(*record); });
    return box;
}

void ZeMultiParameterEditor::AddItem(FlagBox* item)
{
    m_items.Add(item);
}

void ZeMultiParameterEditor::SyncFlagBoxes()
{
    // Goes over the records of all flag boxes, plain flags and switch parameters alike, and takes
    // the multiparameter's state where it differs. Boxes that already agree are not repainted, so
    // frequent calls cost little.
    for (FlagBox* item : m_items)
    {
        FlagBox& record = *item;
        const uint8_t state = (record.flag != nullptr ? *record.flag : record.parameter->IsOn()) ? 1 : 0;
        if (record.state == state)
            continue;
        record.state = state;
        // The record is filled before its box is made, so for a short time it has none.
        if (record.box != nullptr)
            record.box->Invalidate();
    }
}

void ZeMultiParameterEditor::OnFlagBoxChanged(const FlagBox& record)
{
    // A plain flag is simply written. A switch parameter is announced only when SetOn reports a
    // change, so a click that alters nothing does not reach the host.
    if (record.flag != nullptr)
        *record.flag = record.state != 0;
    else if (record.parameter->SetOn(record.state != 0))
        record.parameter->NotifyChange(true, false, true);
    // The action runs after the value is stored, because the refreshes read it from the
    // multiparameter.
    if (record.action == FlagAction::FineControl)
        OnFineControl();
    else if (record.action == FlagAction::Actualise)
        ActualiseAfterChange();
}

// Makes a change known outside this window: the rows of multiparameter buttons first, then the
// mark that the plug-in's parameters have changed, then the plug-in's own refresh.
void ZeMultiParameterEditor::ActualiseAfterChange()
{
    ZeActualiseMultiParameterControls(*m_plugin, false);
    m_plugin->SetParametersChanged(true);
    m_plugin->ActualiseAfterChange();
}

void ZeMultiParameterEditor::SendChangedAutomation()
{
    // Called at the end of the handlers that add, delete or move links. The assignable ranges
    // belong to places in the list, so after such a change the same place stands for another
    // link's values.
    ZeAudioPluginInterface::SendAllAutomation(*m_plugin, false);
}

void ZeMultiParameterEditor::OnPresetLoaded()
{
    OnMultiParameterChanged();
}

// Takes everything shown from the multiparameter again, after a preset was loaded or something
// outside changed it. The links come first, because their number limits the selection that the
// later steps use.
void ZeMultiParameterEditor::OnMultiParameterChanged()
{
    UpdateLinkControls();
    // The edits hold copies of the texts and would otherwise write the old name and group back at
    // the next edit.
    nameEdit->SetText(m_multi.Name);
    groupEdit->SetText(m_multi.Group);
    // The selectors show copies of the settings; they take the changed ones.
    m_modeChoice = std::clamp(m_multi.Mode, 0, 4);
    // The default is also a copy. The origin needs no such line, since its button is bound to the
    // multiparameter's field.
    m_defaultValue = m_multi.Value.GetDefault();
    SyncFlagBoxes();
    UpdateCaption();
    UpdateModeControls();
    Relayout();
    Invalidate();
    ActualiseAfterChange();
}

void ZeMultiParameterEditor::OnValueChange()
{
    // The window's copy is the source: a caller that wants a new default sets m_defaultValue
    // first, as OnSetDefaultFromValue does.
    m_multi.Value.SetDefault(m_defaultValue);
    ActualiseAfterChange();
}

void ZeMultiParameterEditor::OnSetDefaultFromValue()
{
    m_defaultValue = m_multi.GetValue();
    OnValueChange();
    Invalidate();
}

void ZeMultiParameterEditor::OnSetOriginFromValue()
{
    // The origin is written straight into the multiparameter; OnValueChange is then called for the
    // refresh, and the default it writes is the one already shown.
    m_multi.Origin = m_multi.GetValue();
    OnValueChange();
    Invalidate();
}

void ZeMultiParameterEditor::OnSetOriginCenter()
{
    m_multi.Origin = 0.5;
    OnValueChange();
    Invalidate();
}

// Both colours are converted and stored, whichever button was used, and the plug-in's controls
// follow.
void ZeMultiParameterEditor::OnColorChange()
{
    m_multi.GUIColor = m_color.ToUInt32();
    m_multi.GUIGroupColor = m_groupColor.ToUInt32();
    ActualiseAfterChange();
}

namespace
{
// A group text without its tab prefix (everything up to and including the first "#").
ZeString GroupWithoutTab(const ZeString& group)
{
    // "Main#Filter" gives "Filter" and a text without "#" stays whole. Just the first "#" counts,
    // so "a#b#c" gives "b#c"; a text that ends in its first "#" gives an empty group.
    const int32_t hash = group.FindChar(u'#', 0);
    return hash < 0 ? group : group.Mid(hash + 1, group.Length() - hash - 1);
}
} // namespace

// Gives the group colour, both as colour and as group colour, and the panel type of this
// multiparameter to its neighbours in the same group. A group is a run of neighbours and not all
// that bear the name: another run with the same name further away is left alone. Names are
// compared without their tab and without regard to case.
void ZeMultiParameterEditor::OnSetGroupColors()
{
    ZeMultiParameterList& list = *m_plugin->GetMultiParameters();
    const ZeString group = GroupWithoutTab(m_multi.Group);
    const uint32_t color = m_multi.GUIGroupColor;
    const int32_t panelType = m_multi.GUIPanelType;
    // The run starts after the last named multiparameter of another group before this one.
    int32_t start = 0;
    // Walks back from the multiparameter before this one. Unnamed ones are passed over and do not
    // end the run. If none of another group is found, the run starts at 0.
    for (int32_t i = m_multi.GetIndex() - 1; i >= 0; --i)
    {
        const ZeMultiParameter& other = list.Get(i);
        if (other.Name.IsEmpty())
            continue;
        if (!GroupWithoutTab(other.Group).EqualsNoCase(group))
        {
            start = i + 1;
            break;
        }
    }
    // For example, take "Main#Filter", "Filter" (this one), an unnamed one without a group,
    // "filter" and "Amp". The way back finds no other group, so the run starts at 0; the first,
    // second and fourth are coloured, the third is passed over and "Amp" ends the loop.
    for (int32_t i = start; i < list.GetCount(); ++i)
    {
        ZeMultiParameter& other = list.Get(i);
        const ZeString h = GroupWithoutTab(other.Group);
        if (!h.EqualsNoCase(group))
        {
            if (h.IsEmpty() && other.Name.IsEmpty())
                continue;
            break;
        }
        // Matters when the group itself is empty: unnamed multiparameters match it too, but they
        // are placeholders and keep their colours.
        if (other.Name.IsEmpty() && h.IsEmpty())
            continue;
        other.GUIColor = color;
        other.GUIGroupColor = color;
        other.GUIPanelType = panelType;
        // Another settings window may be open for a multiparameter just changed, so it is
        // repainted.
        if (ZeMultiParameterEditor* editor = Find(&other))
            editor->Invalidate();
    }
    // This multiparameter's own colour has become the group colour, so the copy behind the colour
    // button is taken again.
    m_color = ZeColor::FromUInt32(m_multi.GUIColor);
    ActualiseAfterChange();
}

void ZeMultiParameterEditor::OnFineControl()
{
    m_multi.UpdateSteps();
}

void ZeMultiParameterEditor::OnInfo()
{
    // An empty information text is offered as the name in name tags, as a start for the user. This
    // suggestion is not stored unless the dialog is accepted.
    ZeString text = m_multi.Info;
    if (text.IsEmpty())
    {
        text = ZeString("<name>");
        text.Append(m_multi.Name);
        text.Append(ZeString("</name>"));
    }
    // At most one information dialog belongs to the window; an earlier one is dismissed before the
    // next opens.
    DismissInfoDialog();
    ZeControl* owner = infoButton;
    ZeEditDialog* dialog = ZeEditDialog::OpenNonBlocking(
        owner != nullptr ? owner : this, ZeString("MultiParameterInfo"), Latin("Specify multiparameter information"),
        text, true, nullptr, false, ZeEditDialog::MultiLine);
    m_infoDialog = dialog;
    // The dialog does not block, so the result arrives later through this handler. It captures the
    // window, which is why the window dismisses the dialog in its destructor.
    dialog->accepted.AddHandler(this, [this](ZeTextEventArgs& args) { OnInfoEdited(args.text); });
    dialog->DestroyEvent.AddHandler(this,
                                    [this, dialog](ZeControlEventArgs&)
                                    {
                                        // Clears the pointer when the dialog goes by itself. The
                                        // comparison protects a newer dialog: when the old one is
                                        // destroyed late, the pointer may already refer to its
                                        // successor.
                                        if (m_infoDialog == dialog)
                                            m_infoDialog = nullptr;
                                    });
    dialog->ShowNonBlocking();
}

void ZeMultiParameterEditor::DismissInfoDialog() noexcept
{
    // A closed dialog is deleted by the next frame tick, which need not come before the plug-in
    // and its windows are gone: the dialog goes with the window that opened it.
    if (ZeEditDialog* dialog = std::exchange(m_infoDialog, nullptr))
    {
        // The pointer is emptied and the handlers are removed before the dialog is dismissed, so
        // neither the destruction nor a late result calls back into this window.
        dialog->DestroyEvent.RemoveHandlersOf(this);
        dialog->accepted.RemoveHandlersOf(this);
        dialog->Dismiss();
    }
}

void ZeMultiParameterEditor::OnInfoEdited(const ZeString& text)
{
    m_multi.Info = text;
    ActualiseAfterChange();
}

void ZeMultiParameterEditor::OnExpressionChange()
{
    // The texts are kept even when they do not compile, so the user can go on correcting them.
    m_multi.VMExpression = expressionEdit->GetText();
    m_multi.VMExpressionToValue = expressionToValueEdit->GetText();
    // Each text is compiled on its own so that the message names the failing one.
    ZeString message;
    for (const auto& [caption, text] :
         {std::pair<const char*, ZeString>{"Expression: ", m_multi.VMExpression},
          std::pair<const char*, ZeString>{"Expression to value: ", m_multi.VMExpressionToValue}})
    {
        // The program is local and serves just to get the error text. If both fail, the line reads
        // "Expression: " with the first error, a space, then "Expression to value: " with the
        // second; if both compile, it becomes empty.
        ZeParameterExpressionProgram program;
        program.Compile(text);
        if (!program.GetError().IsEmpty())
        {
            if (!message.IsEmpty())
                message.Append(ZeString(" "));
            message.Append(Latin(caption));
            message.Append(program.GetError());
        }
    }
    expressionMessage->SetContent(ZeContentPtr(message, 0));
    m_multi.ApplyValue(true, true);
    ActualiseAfterChange();
}

// [SECTION] the link handlers --------------------------------------------------------------------------

void ZeMultiParameterEditor::OnAddLinks(const std::vector<int32_t>& chosen)
{
    // The choice is first cut to what still fits beside the present links. When nothing is left
    // the method returns before the undo step begins.
    const std::vector<int32_t> parameters = ZeLinksThatFit(chosen, m_multi.GetLinkCount());
    if (parameters.empty())
        return;
    // One undo step for all the parameters added, since the guard spans the whole loop.
    ZeUndoStoreGuard undo(m_plugin);
    {
        ZeLockGuard own(m_multi.GetLock(), true, 1);
        for (int32_t parameter : parameters)
        {
            // New links go in behind the selected one and keep the order of the choice. With 3
            // links and link 1 selected, two parameters land at 2 and 3. In an empty list the
            // first goes to 0 and the second to 1, because the selection moves along.
            const int32_t at = m_multi.GetLinkCount() == 0 ? 0 : std::clamp(m_selected + 1, 0, m_multi.GetLinkCount());
            ZeParameterLink* made = m_multi.AddLink(parameter);
            auto& links = m_multi.GetLinks();
            // AddLink appends at the end. The link is taken out of the last place and put in at
            // the wanted one; moving the unique pointer moves the ownership and leaves the link
            // object at its address.
            std::unique_ptr<ZeParameterLink> taken = std::move(links.back());
            links.pop_back();
            links.insert(links.begin() + at, std::move(taken));
            (void)made;
            m_selected = at;
        }
    }
    // These steps follow after the lock is released and in this order: the assignable parameters
    // for the links, the active state, the controls of this window, the plug-in, and the
    // automation last.
    m_multi.CreateLinkParametersIfNeeded();
    m_plugin->GetMultiParameters()->UpdateActive();
    UpdateLinkControls();
    ActualiseAfterChange();
    SendChangedAutomation();
}

void ZeMultiParameterEditor::OnAddParameters()
{
    std::vector<int64_t> chosen;
    ZeAudioPluginEditor::Of(m_plugin)->ChooseParameters(this, &chosen, -1);
    // The chooser delivers 64-bit values and the links use 32-bit indices. An empty choice ends in
    // OnAddLinks without a change.
    OnAddLinks(std::vector<int32_t>(chosen.begin(), chosen.end()));
}

void ZeMultiParameterEditor::OnChooseParameter()
{
    const ZeParameterLink* link = m_multi.GetLink(m_selected);
    if (link == nullptr)
    {
        OnAddParameters();
        return;
    }
    // The present target is passed to the chooser. A negative answer is ignored by OnChooseTarget.
    OnChooseTarget(ZeAudioPluginEditor::Of(m_plugin)->ChooseParameters(this, nullptr, link->GetTargetIndex()));
}

void ZeMultiParameterEditor::OnAssignableRanges()
{
    // Whether the ranges are offered to the host concerns the plug-in's parameters as a whole, so
    // the plug-in is reset, as an action of the editor. The new setting was stored by the check
    // box before this call.
    ZeAudioPluginEditor::Of(m_plugin)->RunEditorAction(
        [this]
        {
            m_plugin->GetSharedState().ClearReplacementLog();
            ZeAudioPlugin::Reset(*m_plugin, true);
        });
}

void ZeMultiParameterEditor::OnDeleteParameter()
{
    if (m_multi.GetLinkCount() == 0)
        return;
    ZeUndoStoreGuard undo(m_plugin);
    {
        ZeLockGuard own(m_multi.GetLock(), true, 1);
        // The selection is tested again under the lock, right before it is used as an index. The
        // exception leaves the list as it is, and the guards release the lock and end the undo
        // step on the way out.
        if (m_selected < 0 || m_selected >= m_multi.GetLinkCount())
            throw ZeException(ZeString(), ZeString("Index out of range."));
        auto& links = m_multi.GetLinks();
        // The selection number stays, so the link behind the deleted one becomes the selected one.
        // After deleting the last, UpdateLinkControls moves the selection back by one.
        links.erase(links.begin() + m_selected);
    }
    m_multi.CreateLinkParametersIfNeeded();
    m_plugin->GetMultiParameters()->UpdateActive();
    UpdateLinkControls();
    ActualiseAfterChange();
    SendChangedAutomation();
}

void ZeMultiParameterEditor::OnMakeFirst()
{
    if (m_multi.GetLinkCount() == 0 || m_selected <= 0)
        return;
    ZeUndoStoreGuard undo(m_plugin);
    {
        ZeLockGuard own(m_multi.GetLock(), true, 1);
        auto& links = m_multi.GetLinks();
        // Only the chosen link jumps; the others keep their order. From A, B, C, D with C selected
        // comes C, A, B, D.
        std::rotate(links.begin(), links.begin() + m_selected, links.begin() + m_selected + 1);
    }
    m_selected = 0;
    UpdateLinkControls();
    ActualiseAfterChange();
    SendChangedAutomation();
}

void ZeMultiParameterEditor::OnMoveParameter(int32_t direction)
{
    // The direction is -1 for up and 1 for down. At either end of the list the target place does
    // not exist and nothing happens.
    const int32_t to = m_selected + direction;
    if (m_multi.GetLinkCount() < 2 || to < 0 || to >= m_multi.GetLinkCount())
        return;
    {
        ZeLockGuard own(m_multi.GetLock(), true, 1);
        auto& links = m_multi.GetLinks();
        std::swap(links[static_cast<size_t>(m_selected)], links[static_cast<size_t>(to)]);
    }
    // The selection goes with the link, so pressing the button again moves the same link further.
    m_selected = to;
    UpdateLinkControls();
    ActualiseAfterChange();
    SendChangedAutomation();
}

void ZeMultiParameterEditor::OnLearn(bool on)
{
    OnLearnButton(m_multi, this, on);
    // The button is set from the multiparameter and not from the request, since the request may
    // not have been carried out.
    learnButton->SetSwitched(m_multi.IsLearning());
    learnButton->Invalidate();
}

void ZeMultiParameterEditor::OnListSelection(int32_t link)
{
    // A negative index means that the list has no selection; the settings then keep showing the
    // last link.
    if (link < 0)
        return;
    // The list keeps the keyboard, so that the arrows go on moving through the links.
    if (linkList != nullptr)
        linkList->SetFocus();
    // Returning here for the same link matters because UpdateLinkControls selects the item again:
    // without the test a selection made there could lead to another rebuild. It comes after the
    // focus is set, so a click on the selected item still gives the list the keyboard.
    if (link == m_selected)
        return;
    m_selected = link;
    UpdateLinkControls();
}

void ZeMultiParameterEditor::OnListItemCheck(int32_t link, bool enabled)
{
    if (ZeParameterLink* target = m_multi.GetLink(link))
    {
        // The link need not be the selected one, and the list already shows the new check, so
        // nothing is built again. The active state is updated before the value is applied.
        target->m_enabled = enabled;
        m_plugin->GetMultiParameters()->UpdateActive();
        m_multi.ApplyValue(true, true);
    }
}

void ZeMultiParameterEditor::OnLinkNameChange(const ZeString& name)
{
    if (ZeParameterLink* link = m_multi.GetLink(m_selected))
    {
        ZeLockGuard own(m_multi.GetLock(), true, 1);
        // The name is changed under the multiparameter's lock, which is released before the list
        // is touched.
        link->SetName(name);
    }
    // Just this item's content is replaced. A full UpdateLinkControls would delete the very edit
    // the user is typing in. An emptied name shows the target's description again, by the same
    // rule as in the list's construction.
    if (ZeListItem* item = linkList->GetItem(m_selected))
        static_cast<ZeListBoxItem*>(item)->content =
            ZeContentPtr(name.IsEmpty() ? m_multi.GetLink(m_selected)->GetDescription() : name, 0);
    linkList->Invalidate();
}

// Stores the formula of the selected link, shows its error, and lets dependencies and values
// follow. It is called both for an edited text and, with the text unchanged, when one of the
// expression's switches moves.
void ZeMultiParameterEditor::OnParameterExpression(const ZeString& text)
{
    ZeParameterLink* link = m_multi.GetLink(m_selected);
    if (link == nullptr)
        return;
    // The expression's own "Enable" switch decides whether it works; the text is kept either way.
    link->m_expression.SetExpression(text);
    if (ZeControl* message =
            normalPanel != nullptr ? normalPanel->FindControl(ZeString("ParameterExpressionMessage")) : nullptr)
        static_cast<ZeStatic*>(message)->SetContent(ZeContentPtr(link->m_expression.GetError(), 0));
    // A formula that now reads another multiparameter follows it from now on, not from the next
    // refresh of the plug-in.
    m_plugin->GetMultiParameters()->RegisterDependencies();
    m_multi.ApplyValue(true, true);
}

void ZeMultiParameterEditor::OnChooseTarget(int32_t parameter)
{
    // A negative parameter means that nothing was chosen, and without a link there is nothing to
    // redirect; both leave the link alone.
    ZeParameterLink* link = m_multi.GetLink(m_selected);
    if (link == nullptr || parameter < 0)
        return;
    {
        ZeLockGuard own(m_multi.GetLock(), true, 1);
        link->SetTarget(parameter);
    }
    // The controls are made again because the description, the range knobs and the units of the
    // bank values follow the new target.
    UpdateLinkControls();
}

// [SECTION] the bank panel -----------------------------------------------------------------------------

void ZeMultiParameterEditor::OnBankCountChanged(int32_t count)
{
    {
        // The count and the lists of names change together while processing is locked out, so the
        // audio side does not see a count that its names do not match.
        PluginLocks locks(m_plugin);
        m_multi.BankCount = std::clamp(count, 2, 128);
        m_multi.ResizeBankNames();
    }
    // The rows are made one per bank, so the panel must be built again; the cleared pointer brings
    // UpdateModeControls to do it.
    bankPanel = nullptr;
    UpdateModeControls();
    Relayout();
    Invalidate();
    ActualiseAfterChange();
}

void ZeMultiParameterEditor::OnXYPadChanged(bool on)
{
    {
        PluginLocks locks(m_plugin);
        // The flag changes what the bank positions mean, so it is written with processing locked
        // out. The caption button has written it before; for the check box in the bank panel this
        // is the place where it is stored.
        m_multi.XYPad4Banks = on;
    }
    m_plugin->GetMultiParameters()->UpdateActive();
    m_multi.ApplyValue(true, true);
    // The panel is built again even though the rows stay the same in number: the "XY power" button
    // and the check box read the flag when they are made.
    bankPanel = nullptr;
    UpdateModeControls();
    Relayout();
}

void ZeMultiParameterEditor::OnLoadBank(int32_t bank)
{
    // Selecting the bank moves the multiparameter's value, so the rows of multiparameter buttons
    // are refreshed; the bank highlight follows through the value's change handler.
    m_multi.SelectBank(bank);
    ZeActualiseMultiParameterControls(*m_plugin, false);
}

void ZeMultiParameterEditor::OnBankPowerChange()
{
    m_multi.ApplyValue(true, true);
}

void ZeMultiParameterEditor::OnSetInterpolateToAll()
{
    const ZeMultiParameterLink* selected = m_multi.GetBankLink(m_selected);
    if (selected == nullptr)
        return;
    // The setting is read from the selected link before the loop, which then writes it to all
    // links, the selected one included. One application of the value at the end covers them all.
    const bool interpolate = selected->m_interpolate;
    for (int32_t k = 0; k < m_multi.GetLinkCount(); ++k)
        m_multi.GetBankLink(k)->m_interpolate = interpolate;
    m_multi.ApplyValue(true, true);
}

void ZeMultiParameterEditor::OnSaveBank(int32_t bank)
{
    m_multi.SaveBank(bank);
    // The value buttons are made again and so show what was saved.
    UpdateLinkControls();
}

uint32_t ZeMultiParameterEditor::NextRandom() noexcept
{
    // The all-ones draw counts as 0, so that a uniform value stays below 1.
    return ZeRandom::Next() % 4294967295u;
}

// Gives one bank new random values for all links and then selects it. There are three ways: with
// Ctrl the values move a little from where they are, with Alt or the plug-in's plain setting they
// are drawn evenly from 0 to 1, and otherwise the plug-in's own random action finds them. Ctrl
// wins when both keys are held.
void ZeMultiParameterEditor::OnRandomizeBank(int32_t bank, uint8_t modifiers)
{
    if (bank < 0 || bank >= ZeMultiParameterLink::kBankValues)
        return;
    ZeAudioPlugin& plugin = *m_plugin;
    const bool small = (modifiers & kModifierControl) != 0;
    const bool plain = !small && ((modifiers & kModifierAlt) != 0 || plugin.IsPlainRandomization());
    // The flag and the busy count go back down however the randomisation ends.
    struct Busy
    {
        // The automation guard is a member, so it is set up before the constructor raises the flag
        // and goes away after the destructor has lowered it.
        ZeAudioPlugin& plugin;
        ZeAutomationGuard automation;
        explicit Busy(ZeAudioPlugin& p)
            : plugin(p)
            , automation(&p)
        {
            ZeAudioPluginEditor::Of(plugin).SetBankRandomizing(true);
        }
        ~Busy() { ZeAudioPluginEditor::Of(plugin).SetBankRandomizing(false); }
    };
    {
        // Declared before the locks and thus destroyed after them: the flag goes down when the
        // locks are already free. The block around both ends before the bank is selected and the
        // controls are rebuilt.
        Busy busy(plugin);
        PluginLocks locks(m_plugin);
        try
        {
            if (small || plain)
            {
                ZeLockGuard own(m_multi.GetLock(), true, 1);
                for (int32_t i = 0; i < m_multi.GetLinkCount(); ++i)
                {
                    double& v = m_multi.GetBankLink(i)->m_bankValues[bank];
                    // The factor is 1 / 4294967295, so the plain way gives 0 up to just below 1.
                    // The small way adds r scaled to 0 to 0.1 minus 0.05, a step between -0.05 and
                    // +0.05, and clamps: 0.02 with a draw of 0 gives -0.03, which becomes 0.
                    const uint32_t r = NextRandom();
                    v = small ? std::clamp(v + r * (0.1 * 2.3283064370807974e-10) - 0.05, 0.0, 1.0)
                              : r * 2.3283064370807974e-10;
                }
            }
            else
                RandomizeBankThroughPlugin(bank);
        }
        catch (const ZeException&)
        {
            // What was written so far stays; the bank is selected as after any randomisation.
        }
        catch (const std::exception&)
        {
        }
    }
    // Selecting the bank applies its values to the targets, so the result of the randomisation can
    // be heard at once, also after one that ended early.
    m_multi.SelectBank(bank);
    UpdateLinkControls();
    ActualiseAfterChange();
    // The plug-in's random action may have changed the modulators too: their buttons show them.
    ZeRefreshLinkOwnerViews(m_plugin, false);
}

// Lets the plug-in randomise itself, reads the result into one bank and then puts everything else
// back. The order of the steps is essential: save the plug-in and this multiparameter, randomise,
// restore the multiparameter, save the bank from the targets, remember its values, restore the
// plug-in, and write the values in.
void ZeMultiParameterEditor::RandomizeBankThroughPlugin(int32_t bank)
{
    ZeAudioPlugin& plugin = *m_plugin;
    ZeXMLElement whole(ZeString("Settings"));
    ZeXMLElement own(ZeString("MultiParameter"));
    {
        ZeStoreContext save{ZeStoreContext::kSaving, &whole};
        plugin.Store(save);
        ZeStoreContext saveOwn{ZeStoreContext::kSaving, &own};
        // The multiparameter is saved separately, because after the random action it must come
        // back alone while the other parameters keep their random values.
        m_multi.StoreLocked(saveOwn, true);
    }
    // The mark stays on until the plug-in's state is back: the random action and the load may
    // rebuild the editor's contents, whose closing would otherwise take this window with it.
    struct Mark
    {
        ZeMultiParameter& multi;
        ~Mark() { multi.SetRandomizing(false); }
    } mark{m_multi};
    // The object that lowers the mark exists before it is raised, so the mark also goes down when
    // a later step throws. CloseAll leaves a marked multiparameter's window open.
    m_multi.SetRandomizing(true);
    try
    {
        plugin.OnRandomize(0);
    }
    catch (const ZeException&)
    {
        // A random action that fails leaves the targets as far as it got.
    }
    {
        ZeStoreContext loadOwn{0, &own};
        // The random action may have changed the multiparameter itself, its links or its banks.
        // They are put back before the bank is saved, so that the values are gathered for the
        // right links.
        m_multi.StoreLocked(loadOwn, true);
    }
    // The targets still hold the random values at this point; SaveBank turns them into the bank's
    // values.
    m_multi.SaveBank(bank);
    // The values are copied out because the next step restores the plug-in's earlier state, and
    // with it the old contents of this bank.
    std::vector<double> taken(static_cast<size_t>(m_multi.GetLinkCount()));
    for (size_t i = 0; i < taken.size(); ++i)
        taken[i] = m_multi.GetBankLink(static_cast<int32_t>(i))->m_bankValues[bank];
    {
        ZeStoreContext load{0, &whole};
        plugin.Store(load);
    }
    // Declared after the mark and so released before it goes down. The values are written back
    // under the multiparameter's lock.
    ZeLockGuard lock(m_multi.GetLock(), true, 1);
    // Loading the plug-in's state may make the links anew, so they are looked up again by index,
    // and the smaller of the two counts bounds the loop.
    const size_t count = std::min(taken.size(), static_cast<size_t>(m_multi.GetLinkCount()));
    for (size_t i = 0; i < count; ++i)
        m_multi.GetBankLink(static_cast<int32_t>(i))->m_bankValues[bank] = taken[i];
}
