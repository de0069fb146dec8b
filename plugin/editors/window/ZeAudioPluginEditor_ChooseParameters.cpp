// The editor's parameter selection: the plug-in's host parameters filed by group in the modal
// "Select parameter" window.
#include "plugin/editors/window/ZeAudioPluginEditor.h"

#include "controls/lists/ZeListBox.h"
#include "graphs/panels/ZeParameterSelectorWindow.h"

#include <array>
#include <memory>

namespace
{
/// The groups that go after all others, in this order of their first appearance.
constexpr std::array<const char*, 6> kLastGroups = {"Arpeggiator", "MIDI controllers", "MIDI note controllers",
                                                    "Modulators",  "MultiParameters",  "Preset trigger"};

const ZeString kSeparator(" - ");

/// Whether the label's top group is one of the groups that go last.
bool GoesLast(const ZeString& label)
{
    const int32_t at = label.Find(kSeparator, 0);
    if (at < 0)
        return false;
    const ZeString top = label.Mid(0, at);
    for (const char* name : kLastGroups)
        if (top == ZeString::FromLatin1(name))
            return true;
    return false;
}

/// Case-insensitive (ASCII letters folded) containment of the marker.
bool HoldsReserved(const ZeString& label)
{
    const std::u16string text = label.ToUTF16();
    static const std::u16string marker = u"reserved ";
    auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
    for (size_t i = 0; i + marker.size() <= text.size(); ++i)
    {
        size_t k = 0;
        while (k < marker.size() && fold(text[i + k]) == marker[k])
            ++k;
        if (k == marker.size())
            return true;
    }
    return false;
}
} // namespace

int32_t (*ZeAudioPluginEditor::s_selectorShown)(ZeControl& window) = nullptr;

int32_t ZeAudioPluginEditor::ChooseParameters(ZeControl* owner, std::vector<int64_t>* chosen, int32_t current)
{
    auto window = std::make_unique<ZeParameterSelectorWindow>(owner, ZeString("ParameterSelector"),
                                                              ZeString("Select parameter"), true, ZeString("Global"));
    if (chosen != nullptr)
        for (ZeListBox* list : {window->list, window->singleList})
            list->listFlags |= ZeListControl::kMultiSelect;
    // Filing the groups that go last in a second pass puts them after all others, each kept in the
    // order of its first appearance, as the other groups are.
    for (int pass = 0; pass < 2; ++pass)
        for (int32_t i = 0; i < m_plugin.GetRecordCount(); ++i)
        {
            const ZeString label = m_plugin.GetSelectorLabel(i);
            if (HoldsReserved(label) || GoesLast(label) != (pass == 1))
                continue;
            window->AddItem(label, kSeparator, static_cast<uint64_t>(i));
        }
    // The list shows the entries of the folder in view from the start, not only after the user
    // picks a folder.
    window->Actualise();
    // A single choice starts at the current parameter; one that is not listed (out of range or
    // reserved) raises "Unknown item to set." here, before the window shows, and the window goes
    // with the unwinding. Without a current parameter (a link or controller that lost its target)
    // the window opens with nothing selected, so that the user can give it one.
    if (chosen == nullptr && current >= 0)
        window->SetSelectedValue(static_cast<uint64_t>(static_cast<int64_t>(current)));
    const int32_t answered = s_selectorShown != nullptr ? s_selectorShown(*window) : 0;
    if ((answered != 0 ? answered : window->RunModal()) != 1)
        return -1;
    if (chosen == nullptr)
        return static_cast<int32_t>(window->GetSelectedValue());
    std::vector<uint64_t> values;
    window->GetSelectedValues(values);
    for (uint64_t value : values)
        chosen->push_back(static_cast<int64_t>(value));
    return -1;
}
