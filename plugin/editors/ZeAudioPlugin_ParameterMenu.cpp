// ZeAudioPlugin's parameter context menu: the entries a host parameter offers, the pop-up menu
// over the editor and what each chosen entry does.
#include "plugin/core/ZeAudioPlugin.h"

#include "controls/menus/ZeMenu.h"
#include "core/ZeException.h"
#include "drawing/ZeContent.h"
#include "drawing/ZeSTMLDocument.h"
#include "gui/ZeControlHelp.h"
#include "plugin/parameters/ZeParameter.h"

#include <memory>

namespace
{
constexpr int32_t kIconDefault = 116;
constexpr int32_t kIconHelp = 30;
constexpr int32_t kIconUnticked = 92;
constexpr int32_t kIconTicked = 93;
constexpr int32_t kIconMIDI = 101;
constexpr int32_t kIconSettings = 114;

// The value comes back as the chosen code in OnParameterMenu's switch, so each value given here
// needs a case there. It must not be negative, because ShowEntryMenu turns an entry below 0 into a
// separator.
void AddEntry(std::vector<ZeAudioPlugin::MenuEntry>& list, const char* caption, const char* help, int32_t icon,
              int32_t value)
{
    list.push_back({ZeString::FromLatin1(caption), ZeString::FromLatin1(help), icon, value});
}

// The value -1 alone marks the separator; caption, help and icon are left empty and ShowEntryMenu
// does not read them.
void AddSeparator(std::vector<ZeAudioPlugin::MenuEntry>& list)
{
    list.push_back({ZeString(), ZeString(), 0, -1});
}

/// The root plug-in's host index of sub-plug-in parameter #index; -1 when the root does not list it.
int32_t MapToRoot(ZeAudioPlugin& plugin, ZeAudioPlugin& root, int32_t index)
{
    // The lookup goes by the parameter object, because the same parameter can stand at different
    // indices in the two lists.
    ZeAudioPluginBase::Parameter* record = plugin.GetRecord(index);
    if (record == nullptr)
        return -1;
    return root.FindParameterObject(record->parameter);
}
} // namespace

// Appends to the list without clearing it. The list stays as it was when the index has no record
// or the root does not list the parameter, which ShowParameterMenu takes as "no menu".
void ZeAudioPlugin::BuildParameterMenu(ZeAudioPlugin& plugin, int32_t index, std::vector<MenuEntry>& list)
{
    if (plugin.GetParent() != nullptr)
    {
        // A sub-plug-in adds no entries of its own. The call is repeated on the root with the
        // root's index, so the lock and MIDI switches that decide the entries are the root's.
        ZeAudioPlugin& root = plugin.GetRoot();
        const int32_t mapped = MapToRoot(plugin, root, index);
        if (mapped >= 0)
            BuildParameterMenu(root, mapped, list);
        return;
    }
    ZeAudioPluginBase::Parameter* record = plugin.GetRecord(index);
    if (record == nullptr)
        return;
    AddEntry(list, "Default value", "Resets the parameter to its default value.", kIconDefault, 1);
    // Each group closes with a separator, so the last entry before the help test is a separator.
    // Without a help text the final pop_back removes it: with no lock, MIDI or help, the list
    // shrinks from "Default value" plus separator to "Default value" alone.
    AddSeparator(list);
    const ZeString id = plugin.GetParameterID(index);
    if (plugin.m_hasParameterLock)
    {
        AddEntry(list, "Lock", "Controls locking for presets loading and randomization.",
                 plugin.IsParameterLocked(id) ? kIconTicked : kIconUnticked, 5);
        AddEntry(list, "Parameter lock settings", "Displays settings of the global lock feature.", kIconSettings, 6);
        AddSeparator(list);
    }
    const bool takesMIDI = (plugin.GetParent() == nullptr && plugin.m_hasPresetTriggers) || plugin.m_hasControllers ||
                           plugin.m_hasNoteControllers;
    // A parameter with an empty ID gets no MIDI entries, even when the plug-in takes MIDI.
    if (!id.IsEmpty() && takesMIDI)
    {
        AddEntry(list, "MIDI learn",
                 "Displays MIDI settings with learning enabled, so just touch your MIDI controller.", kIconMIDI, 2);
        AddEntry(list, "Open MIDI settings", "Opens MIDI settings, so you can check all mappings.", kIconMIDI, 3);
        AddSeparator(list);
    }
    // The multiparameter, MIDI-controller and modulator entries join here with those features.
    if (!record->parameter->GetHelpText().IsEmpty())
        AddEntry(list, "Help", "Displays information about the parameter.", kIconHelp, 4);
    else
        list.pop_back();
}

// Returns true when a menu was put up, not when something was chosen; the choice arrives through
// the menu's ChosenEvent and ends in OnParameterMenu.
bool ZeAudioPlugin::ShowParameterMenu(int32_t index, void*)
{
    if (m_parent != nullptr)
    {
        ZeAudioPlugin& root = GetRoot();
        const int32_t mapped = MapToRoot(*this, root, index);
        return mapped >= 0 && root.ShowParameterMenu(mapped, nullptr);
    }
    std::vector<MenuEntry> entries;
    BuildParameterMenu(*this, index, entries);
    if (entries.empty() || GetEditorContainer() == nullptr)
        return false;
    // The handler reads this member when an entry is chosen, so it must be set before the menu
    // shows. One slot is enough because a new menu replaces the one before.
    m_menuParameter = index;
    return ShowEntryMenu(entries, [this](int32_t value) { OnParameterMenu(m_menuParameter, value); });
}

// Without an editor container it returns false before anything is stored, so the handler of an
// earlier menu stays in place.
bool ZeAudioPlugin::ShowEntryMenu(const std::vector<MenuEntry>& entries, std::function<void(int32_t value)> chosen)
{
    ZeControl* container = GetEditorContainer();
    if (container == nullptr)
        return false;
    auto menu = std::make_unique<ZeMenu>(container, ZeString("Menu"));
    for (const MenuEntry& entry : entries)
    {
        if (entry.value < 0)
            menu->AddSeparator();
        else
            menu->AddItem(new ZeMenuItem(entry.caption, entry.help, entry.icon, entry.value));
    }
    // Kept by the plug-in: the menu's handler holds no more than the plug-in's address.
    m_entryMenuChosen = std::move(chosen);
    // The callback is looked up when the event fires, not copied into the handler. The test is
    // needed because calling an empty std::function throws.
    menu->ChosenEvent.AddHandler(this,
                                 [this](ZeControlEventArgs& args)
                                 {
                                     if (m_entryMenuChosen)
                                         m_entryMenuChosen(static_cast<int32_t>(args.code));
                                 });
    // Taken before release(), which leaves the unique_ptr empty; the menu is then shown through
    // this pointer.
    ZeMenu* shown = menu.get();
    // The window keeps one pop-up menu: this one replaces (and deletes) the one before.
    ZeMenuOwnerSlot::Hold(container, menu.release());
    shown->ShowAtCursor();
    return true;
}

// Acts on the values that BuildParameterMenu handed out; an unknown value does nothing. A
// ZeException from an action ends in an error box and does not leave this method.
void ZeAudioPlugin::OnParameterMenu(int32_t index, int32_t value)
{
    if (m_parent != nullptr)
    {
        ZeAudioPlugin& root = GetRoot();
        const int32_t mapped = MapToRoot(*this, root, index);
        if (mapped >= 0)
            root.OnParameterMenu(mapped, value);
        return;
    }
    try
    {
        ZeAudioPluginBase::Parameter* record = GetRecord(index);
        if (record == nullptr)
            return;
        ZeParameter* parameter = record->parameter;
        switch (value)
        {
        case 1:
            // The value is set first and announced second, so whoever hears of the change finds
            // the default already in place.
            SetParameterValue(index, parameter->GetNormalisedDefault());
            parameter->NotifyChange(true, false, true);
            break;
        case 4:
        {
            // The tag sets stand in front of the help text and both are parsed as one document.
            ZeString text = GetHelpPageTagSets();
            text.Append(parameter->GetHelpText());
            auto document = std::make_unique<ZeSTMLDocument>();
            document->Parse(text);
            ShowHelpDialog(GetEditorContainer(), ZeContentPtr(std::move(document)), ZeString("Help"), true);
            break;
        }
        case 2: ShowMIDIEditor(-1, true, true); break;
        case 3: ShowMIDIEditor(-1, false, true); break;
        // Both lock entries share one handler; the flag is true for the settings entry (6) and
        // false for the lock switch (5).
        case 5:
        case 6: OnParameterLockMenu(GetParameterID(index), value == 6); break;
        default: break;
        }
    }
    catch (const ZeException& failure)
    {
        ShowErrorBox(GetEditorContainer(), ZeContentPtr(failure.GetMessage(), 24), ZeString());
    }
}
