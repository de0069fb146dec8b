// ZeAudioPlugin's parameter context menu: the entries a host parameter offers, the pop-up menu
// over the editor and what each chosen entry does; the choice of one multiparameter by its label.
#include "plugin/editors/window/ZeAudioPluginEditor.h"

#include "controls/menus/ZeMenu.h"
#include "core/ZeException.h"
#include "dialogs/ZeListSelectDialog.h"
#include "drawing/ZeContent.h"
#include "drawing/ZeSTMLDocument.h"
#include "drawing/ZeStandardIconNames.h"
#include "gui/ZeControlHelp.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/parameters/ZeParameter.h"

#include <algorithm>
#include <memory>

namespace
{
/// A packed entry value: the kind in bits 16 and up, an index in bits 8 to 15 and a second index
/// in bits 0 to 7, each index clamped to 0..255.
int32_t Pack(int32_t kind, int32_t index, int32_t second) noexcept
{
    // Pack(2, 3, 1) gives 131072 + 768 + 1 = 131841, which OnParameterMenu takes apart again into
    // 2, 3 and 1. Kinds start at 1, so a packed value is at least 65536 and cannot meet the plain
    // entry values up to 21. Clamping keeps an index out of its neighbour's bits: 300 becomes 255
    // and -1 becomes 0.
    return (kind << 16) + (std::clamp(index, 0, 255) << 8) + std::clamp(second, 0, 255);
}

/// caption + " " + number + " " + rest, so "MultiParameter 3 settings".
ZeString Numbered(const char* caption, int32_t number, const char* rest)
{
    ZeString text = ZeString::FromLatin1(caption);
    text.Append(ZeString(" "));
    text.Append(ZeString::FromInteger(number));
    text.Append(ZeString(" "));
    text.Append(ZeString::FromLatin1(rest));
    return text;
}

void AddEntry(std::vector<ZeAudioPlugin::MenuEntry>& list, const char* caption, const char* help, int32_t icon,
              int32_t value)
{
    list.push_back({ZeString::FromLatin1(caption), ZeString::FromLatin1(help), icon, value});
}

void AddSeparator(std::vector<ZeAudioPlugin::MenuEntry>& list)
{
    // The value -1 is what marks a separator: ShowEntryMenu treats every negative value as one, so
    // a real entry needs a value of 0 or more.
    list.push_back({ZeString(), ZeString(), 0, -1});
}

/// The root plug-in's host index of sub-plug-in parameter #index; -1 when the root does not list it.
int32_t MapToRoot(ZeAudioPlugin& plugin, ZeAudioPlugin& root, int32_t index)
{
    ZeAudioPluginBase::Parameter* record = plugin.GetRecord(index);
    if (record == nullptr)
        return -1;
    // The search goes by the parameter object, because the same parameter can have a different
    // index in the root than in the sub-plug-in.
    return root.FindParameterObject(record->parameter);
}
} // namespace

// Appends to the list and leaves it unchanged when the index has no record or the root does not
// list the parameter. A sub-plug-in hands the work to its root with the translated index. The
// entry values written here are the cases of OnParameterMenu, so the two have to be changed
// together.
void ZeAudioPluginEditor::BuildParameterMenu(ZeAudioPlugin& plugin, int32_t index, std::vector<MenuEntry>& list)
{
    if (plugin.GetParent() != nullptr)
    {
        ZeAudioPlugin& root = plugin.GetRoot();
        const int32_t mapped = MapToRoot(plugin, root, index);
        if (mapped >= 0)
            BuildParameterMenu(root, mapped, list);
        return;
    }
    ZeAudioPluginBase::Parameter* record = plugin.GetRecord(index);
    if (record == nullptr)
        return;
    AddEntry(list, "Default value", "Resets the parameter to its default value.", kZeIconReset, 1);
    AddSeparator(list);
    const ZeString id = plugin.GetParameterID(index);
    const bool modulation = !plugin.HasDeviceOnlyView();
    // True when the parameter is itself a control of a multiparameter, as opposed to one that a
    // multiparameter drives; the links for that case come further down.
    if (modulation && plugin.GetMultiParameterPart() != nullptr &&
        plugin.GetMultiParameterPart()->FindItemOwning(record->parameter) >= 0)
    {
        AddEntry(list, "MultiParameter settings", "Displays settings of this multiparameter.", kZeIconSettings, 10);
        AddEntry(list, "Manager", "Displays the multiparameter manager.", kZeIconSettings, 11);
        AddSeparator(list);
    }
    // One list serves the three link searches below and is cleared before the second and the
    // third, so that links of one kind do not appear under another.
    std::vector<ZePluginPartLink> links;
    if (plugin.HasParameterLock())
    {
        // The check box is chosen from the lock state at the time the menu is built.
        AddEntry(list, "Lock", "Controls locking for presets loading and randomization.",
                 plugin.IsParameterLocked(id) ? kZeIconCheckBoxOn : kZeIconCheckBoxOff, 5);
        AddEntry(list, "Parameter lock settings", "Displays settings of the global lock feature.", kZeIconSettings, 6);
        AddSeparator(list);
    }
    // A hosted sub-plug-in does not count as taking MIDI by itself; it gets these entries only
    // through its controllers or note controllers.
    const bool takesMIDI =
        (!plugin.IsHostedSubPlugin() && plugin.TakesMIDI()) || plugin.HasControllers() || plugin.HasNoteControllers();
    if (!id.IsEmpty() && takesMIDI)
    {
        AddEntry(list, "MIDI learn",
                 "Displays MIDI settings with learning enabled, so just touch your MIDI controller.", kZeIconMidi, 2);
        AddEntry(list, "Open MIDI settings", "Opens MIDI settings, so you can check all mappings.", kZeIconMidi, 3);
        if (plugin.GetControllerPart() != nullptr)
            plugin.GetControllerPart()->FindLinksNamed(id, links);
        for (const ZePluginPartLink& link : links)
        {
            // List 0 holds the controllers, another list the note controllers. Captions count from
            // 1 and packed values from 0: item 2 reads "MIDI controller 3 settings" and carries
            // Pack(3, 2, 0), which is 197120.
            if (link.list == 0)
                list.push_back({Numbered("MIDI controller", link.item + 1, "settings"),
                                ZeString("Configure the MIDI controller attached to this parameter."), kZeIconSettings,
                                Pack(3, link.item, 0)});
            else
                list.push_back({Numbered("MIDI note controller", link.item + 1, "settings"),
                                ZeString("Configure the MIDI note controller attached to this parameter."),
                                kZeIconSettings, Pack(4, link.item, 0)});
        }
        AddSeparator(list);
    }
    if (modulation && plugin.GetMultiParameterCount() > 0)
    {
        AddEntry(list, "Assign to a multiparameter", "Control this parameter using one of the multiparameters.",
                 kZeIconAdd, 20);
        links.clear();
        plugin.GetMultiParameterPart()->FindLinksNamed(id, links);
        for (const ZePluginPartLink& link : links)
            list.push_back({Numbered("MultiParameter", link.item + 1, "settings"),
                            ZeString("Configure the multiparameter attached to this parameter."), kZeIconSettings,
                            Pack(1, link.item, link.link)});
        AddSeparator(list);
    }
    if (modulation && plugin.GetModulatorPart() != nullptr && plugin.GetModulatorPart()->GetCount() > 0)
    {
        AddEntry(list, "Assign to a modulator", "Modulate this parameter using one of the modulators.", kZeIconAdd, 21);
        links.clear();
        plugin.GetModulatorPart()->FindLinksNamed(id, links);
        for (const ZePluginPartLink& link : links)
            list.push_back({Numbered("Mod", link.item + 1, "settings"),
                            ZeString("Configure the modulator attached to this parameter."), kZeIconSettings,
                            Pack(2, link.item, link.link)});
        AddSeparator(list);
    }
    // Each section above ends with a separator, so without a help text the last element is a
    // separator and is removed. There is at least the one after "Default value", so the list is
    // not empty here.
    if (!record->parameter->GetHelpText().IsEmpty())
        AddEntry(list, "Help", "Displays information about the parameter.", kZeIconHelp, 4);
    else
        list.pop_back();
}

// For a sub-plug-in the root shows the menu, with the translated index. False means that no menu
// came up: the parameter is unknown or there is no editor container.
bool ZeAudioPluginEditor::ShowParameterMenu(int32_t index, void*)
{
    if (m_plugin.GetParent() != nullptr)
    {
        ZeAudioPlugin& root = m_plugin.GetRoot();
        const int32_t mapped = MapToRoot(m_plugin, root, index);
        return mapped >= 0 && root.ShowParameterMenu(mapped, nullptr);
    }
    std::vector<MenuEntry> entries;
    BuildParameterMenu(m_plugin, index, entries);
    if (entries.empty() || GetEditorContainer() == nullptr)
        return false;
    // The handler reads the index from this member when an entry is chosen, so the member has to
    // be set before the menu is shown and must hold until then.
    m_menuParameter = index;
    return ShowEntryMenu(entries, [this](int32_t value) { OnParameterMenu(m_menuParameter, value); });
}

bool ZeAudioPluginEditor::ShowEntryMenu(const std::vector<MenuEntry>& entries,
                                        std::function<void(int32_t value)> chosen)
{
    ZeControl* container = GetEditorContainer();
    if (container == nullptr)
        return false;
    auto menu = std::make_unique<ZeMenu>(container, ZeString("Menu"));
    for (const MenuEntry& entry : entries)
    {
        // The sign test has to come first, as a separator has neither a caption nor a value to
        // report.
        if (entry.value < 0)
            menu->AddSeparator();
        else
            menu->AddItem(new ZeMenuItem(entry.caption, entry.help, entry.icon, entry.value));
    }
    // Kept by the plug-in: the menu's handler holds no more than the plug-in's address.
    m_entryMenuChosen = std::move(chosen);
    menu->ChosenEvent.AddHandler(this,
                                 [this](ZeControlEventArgs& args)
                                 {
                                     // A copy: the choice may open the next menu, which
                                     // replaces the kept handler while this one runs.
                                     if (std::function<void(int32_t)> handler = m_entryMenuChosen)
                                         handler(static_cast<int32_t>(args.code));
                                 });
    // The plain pointer is taken before release() empties the unique_ptr. After Hold the slot owns
    // the menu, and this pointer is only used to show it.
    ZeMenu* shown = menu.get();
    // The window keeps one pop-up menu: this one replaces (and deletes) the one before.
    ZeMenuOwnerSlot::Hold(container, menu.release());
    shown->ShowAtCursor();
    return true;
}

void ZeAudioPluginEditor::ResetParameterToDefault(ZeControl* control, int32_t index)
{
    ZeAudioPluginBase::Parameter* record = m_plugin.GetRecord(index);
    if (record == nullptr)
        return;
    ZeParameter* parameter = record->parameter;
    // This position is the normalised default. A kept reset value is converted to the same
    // normalised scale before it replaces it, since SetParameterValue gets the result in either
    // case.
    double position = parameter->GetNormalisedDefault();
    // A value kept as the reset value wins over the default, as the parameter's own reset does.
    if (auto* value = dynamic_cast<ZeDoubleParameter*>(parameter); value != nullptr && value->HasResetValue())
        position = value->GetBinding()->ValueToNormalized(value->GetResetValue());
    // The value is set before the change is announced, so listeners find the new one. The control
    // is optional: the parameter menu passes null and then nothing is repainted here.
    m_plugin.SetParameterValue(index, position);
    parameter->NotifyChange(true, false, true);
    if (control != nullptr)
        control->Invalidate();
}

// Carries out an entry built by BuildParameterMenu. A sub-plug-in's call goes to the root's editor
// with the translated index, and is dropped when the root does not list the parameter. A
// ZeException from an action ends in an error box instead of reaching the menu.
void ZeAudioPluginEditor::OnParameterMenu(int32_t index, int32_t value)
{
    if (m_plugin.GetParent() != nullptr)
    {
        ZeAudioPlugin& root = m_plugin.GetRoot();
        const int32_t mapped = MapToRoot(m_plugin, root, index);
        if (mapped >= 0)
            ZeAudioPluginEditor::Of(root).OnParameterMenu(mapped, value);
        return;
    }
    try
    {
        ZeAudioPluginBase::Parameter* record = m_plugin.GetRecord(index);
        if (record == nullptr)
            return;
        ZeParameter* parameter = record->parameter;
        switch (value)
        {
        case 1: ResetParameterToDefault(nullptr, index); break;
        case 4:
        {
            ZeString text = GetHelpPageTagSets();
            text.Append(parameter->GetHelpText());
            auto document = std::make_unique<ZeSTMLDocument>();
            document->Parse(text);
            ShowHelpDialog(GetEditorContainer(), ZeContentPtr(std::move(document)), ZeString("Help"), true);
            break;
        }
        case 2: StartMIDILearn(m_plugin.GetParameterID(index)); break;
        case 3: ShowMIDIEditor(-1, false, false); break;
        case 5:
        // Both lock entries share one call: 5 toggles the lock of this parameter and 6 opens the
        // settings.
        case 6: OnParameterLockMenu(m_plugin.GetParameterID(index), value == 6); break;
        case 10:
        case 11:
        {
            // Values 10 and 11 carry no index, so the owning multiparameter is searched again at
            // the time of the choice. If there is none any more, nothing happens.
            const int32_t owner = m_plugin.GetMultiParameterPart() != nullptr
                                      ? m_plugin.GetMultiParameterPart()->FindItemOwning(parameter)
                                      : -1;
            if (owner >= 0)
                OnModulationMenuAction(value == 10 ? ModulationAction::MultiParameterSettings
                                                   : ModulationAction::MultiParameterManager,
                                       index, owner, -1);
            break;
        }
        case 20: ShowAssignMenu(index, true); break;
        case 21: ShowAssignMenu(index, false); break;
        default:
        {
            // The reverse of Pack: for 131841 the kind is 2, n is 3 and s is 1. Only the
            // modulation kinds 1 and 2 use s, as the index of the link.
            const int32_t n = (value >> 8) & 0xFF;
            const int32_t s = value & 0xFF;
            switch (value >> 16)
            {
            case 1: OnModulationMenuAction(ModulationAction::MultiParameterSettings, index, n, s); break;
            case 2: OnModulationMenuAction(ModulationAction::ModulatorSettings, index, n, s); break;
            case 3: ShowMIDIEditor(n, false, false); break;
            // The MIDI editor counts the note controllers after the controllers, so the length of
            // list 0 is added: with 5 controllers, note controller 2 is opened as 7.
            case 4:
                ShowMIDIEditor(
                    (m_plugin.GetControllerPart() != nullptr ? m_plugin.GetControllerPart()->GetListCount(0) : 0) + n,
                    false, false);
                break;
            default: break;
            }
            break;
        }
        }
    }
    catch (const ZeException& failure)
    {
        ShowErrorBox(GetEditorContainer(), ZeContentPtr(failure.GetMessage(), 24), ZeString());
    }
}

// Without a lock part neither choice does anything. The id matters only for toggling; the settings
// window covers the whole lock.
void ZeAudioPluginEditor::OnParameterLockMenu(const ZeString& id, bool settings)
{
    if (m_plugin.GetLockPart() == nullptr)
        return;
    if (settings)
        ZePluginEditorKit::Get().OpenSettingsWindow(*m_plugin.GetLockPart());
    else
        ZePluginEditorKit::Get().ToggleParameterLock(*m_plugin.GetLockPart(), id);
}

bool ZeAudioPluginEditor::ShowAssignMenu(int32_t index, bool multiParameters)
{
    ZePluginPart* part = multiParameters ? m_plugin.GetMultiParameterPart() : m_plugin.GetModulatorPart();
    if (part == nullptr)
        return false;
    std::vector<MenuEntry> entries;
    for (int32_t i = 0; i < part->GetCount(); ++i)
    {
        ZeString label;
        // An item without a label of its own gets a numbered one that counts from 1, so modulator
        // 0 appears as "Mod 1".
        if (!part->GetItemLabel(i, label))
        {
            label = ZeString::FromLatin1(multiParameters ? "MultiParameter " : "Mod ");
            label.Append(ZeString::FromInteger(i + 1));
        }
        // Here the value is the plain item index and not a packed one, so this menu needs its own
        // handler and cannot use OnParameterMenu. Index 0 is a valid choice.
        entries.push_back({label, ZeString(), -1, i});
    }
    m_menuParameter = index;
    const ModulationAction action =
        multiParameters ? ModulationAction::AssignMultiParameter : ModulationAction::AssignModulator;
    // The handler is kept in a member beyond this call, so it holds the action by value. It passes
    // -1 as the link, because the choice names an item and not an existing link.
    return ShowEntryMenu(entries,
                         [this, action](int32_t item) { OnModulationMenuAction(action, m_menuParameter, item, -1); });
}

void ZeAudioPluginEditor::OnModulationMenuAction(ModulationAction action, int32_t index, int32_t item, int32_t link)
{
    ZePluginEditorKit::Get().OnModulationMenuAction(m_plugin, action, index, item, link);
}

// Returns the index of the chosen multiparameter, or -1 when the dialog ends with a result other
// than 1.
int32_t ZeAudioPluginEditor::SelectMultiParameter(ZeControl* parent, const ZeString& title, int32_t preselected)
{
    ZeArray<ZeString> labels;
    if (m_plugin.GetMultiParameterPart() != nullptr)
        for (int32_t i = 0; i < m_plugin.GetMultiParameterPart()->GetCount(); ++i)
        {
            ZeString label;
            // The label is added whether or not the item supplied one. This keeps one row per
            // multiparameter, so that the selected row is also the item's index.
            m_plugin.GetMultiParameterPart()->GetItemLabel(i, label);
            labels.Add(label);
        }
    ZeListSelectDialog dialog(ZeString("SelectMultiparameter"), parent, title, labels);
    // A negative value means that no row is selected beforehand.
    if (preselected >= 0)
        dialog.Select(preselected);
    return dialog.Run() == 1 ? dialog.GetSelectedIndex() : -1;
}
