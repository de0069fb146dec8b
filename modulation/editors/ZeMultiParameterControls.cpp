// The multiparameter buttons panel: building the rows, refreshing them and their handlers.
#include "modulation/editors/ZeMultiParameterControls.h"

#include "controls/ZeButton.h"
#include "controls/ZeStatic.h"
#include "controls/panels/ZePanel.h"
#include "controls/values/ZeValueButton.h"
#include "core/ZeColor.h"
#include "core/module/ZeFrameworkGlobals.h"
#include "core/text/format/ZeFormatter.h"
#include "drawing/ZeContent.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeStandardIconNames.h"
#include "gui/layouts/ZeLayout.h"
#include "modulation/editors/ZeMultiParameterEditor.h"
#include "modulation/editors/ZeMultiParameterManager.h"
#include "modulation/multiparameters/ZeMultiParameterList.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/editors/panel/ZeParameterControls.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace
{
struct Rows
{
    const ZeAudioPlugin* plugin;
    std::vector<ZeMultiParameterRow> rows;
};

std::vector<Rows>& AllRows()
{
    static std::vector<Rows> all;
    return all;
}

Rows* FindRows(const ZeAudioPlugin& plugin)
{
    for (Rows& r : AllRows())
        if (r.plugin == &plugin)
            return &r;
    return nullptr;
}

void ActualiseRows(ZeAudioPlugin& plugin);

// The group as shown: the text after its first "#".
ZeString ShownGroup(const ZeString& group)
{
    const int32_t hash = group.Find(ZeString("#"));
    return hash >= 0 ? group.Mid(hash + 1, group.Length() - hash - 1) : group;
}
} // namespace

namespace
{
void CreateListControls(ZeMultiParameterList& list, ZeControl* panel, int32_t /*columns*/)
{
    // One row a multiparameter, whatever the panel's columns: a row is as wide as a column.
    ZeCreateMultiParameterButtons(*list.GetPlugin(), panel);
}

void CloseListWindows(ZeMultiParameterList& list)
{
    // The settings windows and the manager are owned by the editor's window.
    ZeCloseMultiParameterEditors(list.GetPlugin(), true);
}

ZeControl* OpenListDocumentedEditor(ZeMultiParameterList& list)
{
    if (list.GetCount() == 0)
        return nullptr;
    ZeMultiParameter& first = list.Get(0);
    ZeAudioPlugin* plugin = list.GetPlugin();
    // The window shows the settings of the selected link: a multiparameter without one gets one
    // that leaves its target where it is. The multiparameters' own parameters head the host list;
    // the first target is the first parameter past them (a multiparameter linked to its own value
    // would feed itself).
    if (first.GetLinkCount() == 0)
    {
        const auto ownedByItem = [&list](const ZeParameter* parameter)
        {
            for (int32_t i = 0; i < list.GetCount(); ++i)
            {
                const ZeMultiParameter& multi = list.Get(i);
                if (parameter == &multi.Value || parameter == &multi.Enabled || parameter == &multi.Visible)
                    return true;
            }
            return false;
        };
        int32_t index = 0;
        while (index < plugin->GetRecordCount() && ownedByItem(plugin->GetRecord(index)->parameter))
            ++index;
        if (index < plugin->GetRecordCount())
        {
            first.LinkParameter(index, 0.0, 1.0);
            first.CreateLinkParametersIfNeeded();
            ZeParameter* target = plugin->GetRecord(index)->parameter;
            const double value = target != nullptr ? target->GetNormalisedValue() : 0.0;
            first.Value.SetValue(std::clamp(value, first.Value.GetMinimum(), first.Value.GetMaximum()));
            first.ResetTransitionState();
            list.UpdateActive();
        }
    }
    return ZeMultiParameterEditor::Open(first, -1);
}

void ForgetListRows(ZeMultiParameterList& list)
{
    ZeClearMultiParameterButtons(*list.GetPlugin());
}

void RepaintListManager(ZeMultiParameterList& list)
{
    if (ZeMultiParameterManager* manager = ZeMultiParameterManager::Find(list.GetPlugin()))
        manager->Repaint();
}

void ActualiseListControls(ZeMultiParameterList& list)
{
    ZeActualiseMultiParameterControls(*list.GetPlugin(), false);
}

void CloseListEditors(ZeMultiParameterList& list)
{
    // The settings editors show one multiparameter each; the manager shows the list and stays.
    ZeCloseMultiParameterEditors(list.GetPlugin(), false);
}
} // namespace

void ZeInstallMultiParameterControls()
{
    ZeMultiParameterList::s_editorHooks = {&CreateListControls, &CloseListWindows,   &OpenListDocumentedEditor,
                                           &ForgetListRows,     &RepaintListManager, &ActualiseListControls,
                                           &CloseListEditors};
}

void ZeClearMultiParameterButtons(const ZeAudioPlugin& plugin)
{
    if (FindRows(plugin) != nullptr)
    {
        auto& owner = const_cast<ZeAudioPlugin&>(plugin);
        for (int32_t i = 0; i < owner.GetMultiParameterCount(); ++i)
            owner.GetMultiParameter(i)->OnChange.RemoveHandlersOf(&owner);
    }
    auto& all = AllRows();
    all.erase(std::remove_if(all.begin(), all.end(), [&](const Rows& r) { return r.plugin == &plugin; }), all.end());
}

ZeMultiParameterRow ZeGetMultiParameterRow(const ZeAudioPlugin& plugin, int32_t index)
{
    const Rows* rows = FindRows(plugin);
    if (rows == nullptr || index < 0 || index >= static_cast<int32_t>(rows->rows.size()))
        return ZeMultiParameterRow{};
    return rows->rows[static_cast<size_t>(index)];
}

void ZeCreateMultiParameterButtons(ZeAudioPlugin& plugin, ZeControl* parent)
{
    const int32_t count = plugin.GetMultiParameterCount();
    if (count <= 0 || parent == nullptr)
        return;
    ZeClearMultiParameterButtons(plugin);
    const bool large = plugin.GetEditorOptions().largeMultiParameterButtons;
    const ZeSize numberSize = large ? ZeSize{300, 40} : ZeSize{240, 26};
    const int32_t valueWidth = large ? 120 : 70;
    AllRows().push_back(Rows{&plugin, {}});
    std::vector<ZeMultiParameterRow>& rows = AllRows().back().rows;
    for (int32_t i = 0; i < count; ++i)
    {
        ZeMultiParameter* multi = plugin.GetMultiParameter(i);
        // A reset, a learn or a quick learn announces itself: the rows follow.
        ZeAudioPlugin* owner = &plugin;
        multi->OnChange.AddHandler(&plugin, [owner](ZeLinkOwnerEventArgs<ZeMultiParameter>&)
                                   { ZeActualiseMultiParameterControls(*owner, true); });
        ZeMultiParameterRow row;
        auto* group = new ZeStatic(parent, ZeString("Group"), ZeContentPtr(ZeString(), 0));
        group->SetFont(4);
        group->flags.visible = false;
        group->layoutRatio.x = 100;
        group->flags.autoMinimalWidth = false;
        (new ZeSideLayout(parent, 2))->AddControl(group);
        row.group = group;

        auto* number = new ZeButton(parent, ZeString::FromInteger(i), ZeContentPtr(ZeString::FromInteger(i), 24));
        number->SetHelp(ZeFrameworkGlobals::Get().GetText(ZeString("F_MultiParameterButton")));
        number->minimalClientSize = numberSize;
        // The manual describes one row: only the first row's buttons have a section of their own.
        number->flags.documented = i == 0;
        number->clickEvent.AddHandler(&plugin, [multi](ZeControlEventArgs&)
                                      { ZeMultiParameterEditor::ToggleSettingsEditor(*multi, true, -1); });
        // A right click on the number opens the multiparameter's menu as its menu button does.
        number->RightClickEvent.AddHandler(&plugin,
                                           [multi, number](ZeControlEventArgs&) { multi->OpenMenu(number, true); });
        (new ZeSideLayout(parent, 2))->AddControl(number);
        row.number = number;

        ZeContentPtr menuIcon = ZeContentPtr_LiteralIcon(nullptr, kZeIconMenu);
        auto* menu = new ZeButton(number, ZeString("Menu"), menuIcon);
        menu->minimalClientSize.width = 24;
        menu->flags.documented = i == 0;
        menu->SetHelp(ZeFrameworkGlobals::Get().GetText(ZeString("F_MultiParameterSmartLearn")));
        for (ZeControlEvent* event : {&menu->clickEvent, &menu->RightClickEvent})
            event->AddHandler(&plugin, [multi, menu](ZeControlEventArgs&) { multi->OpenMenu(menu, true); });
        (new ZeSideLayout(number, 1))->AddControl(menu);
        row.menu = menu;

        auto* valuePanel = new ZePanel(number, ZeString("ValuePanel"), false);
        valuePanel->minimalClientSize.width = valueWidth;
        (new ZeSideLayout(number, 1))->AddControl(valuePanel);
        auto* value = new ZeValueButton(valuePanel, ZeString("Value"), multi->Value.GetBinding(), false);
        // Attached to the value parameter: a drag applies the multiparameter and is its host edit;
        // the parameter refreshes the button.
        ZeParameterControls::ConnectEditControl(multi->Value, value);
        ZeContentPtr switchIcon = ZeContentPtr_LiteralIcon(nullptr, kZeIconEnable);
        auto* toggle = new ZeButton(valuePanel, ZeString("Switch"), switchIcon);
        toggle->switchable = true;
        toggle->flags.visible = false;
        toggle->clickEvent.AddHandler(&plugin, [multi](ZeControlEventArgs&) { multi->OnSwitchClicked(); });
        auto* line = new ZeSideLayout(valuePanel, 0);
        line->AddControl(value);
        line->AddControl(toggle);
        row.value = value;
        row.toggle = toggle;
        rows.push_back(row);
    }
    ZeActualiseMultiParameterControls(plugin, false);
}

void ZeActualiseMultiParameterControls(ZeAudioPlugin& plugin, bool full)
{
    // An open settings window follows its multiparameter: a full refresh (links reset, learned,
    // pasted or moved from a menu or another window) rebuilds its link controls, any other one
    // repaints it (the bank highlight). While one of its controls holds the mouse the rebuild
    // waits for a later refresh, so that a drag never loses the control under it.
    for (int32_t i = 0; i < plugin.GetMultiParameterCount(); ++i)
        if (ZeMultiParameterEditor* editor = ZeMultiParameterEditor::Find(plugin.GetMultiParameter(i)))
        {
            if (full && editor->captureChild == nullptr)
                editor->UpdateLinkControls();
            else
                editor->Actualise();
        }
    ActualiseRows(plugin);
    // The controls other editors made for the multiparameters (a custom GUI) follow as well.
    ZePluginEventArgs args;
    args.sender = &plugin;
    plugin.OnMultiParameterControls.ExecuteImmediately(args);
}

namespace
{
void ActualiseRows(ZeAudioPlugin& plugin)
{
    Rows* rows = FindRows(plugin);
    if (rows == nullptr)
        return;
    const ZeMultiParameter* quick = ZeMultiParameter::GetQuickLearnTarget(&plugin);
    ZeString previous;
    for (int32_t i = 0; i < static_cast<int32_t>(rows->rows.size()) && i < plugin.GetMultiParameterCount(); ++i)
    {
        ZeMultiParameter& multi = *plugin.GetMultiParameter(i);
        ZeMultiParameterRow& row = rows->rows[static_cast<size_t>(i)];
        auto* number = static_cast<ZeButton*>(row.number);
        if (number == nullptr)
            continue;
        const ZeString group = ShownGroup(multi.Group);
        auto* heading = static_cast<ZeStatic*>(row.group);
        if (multi.IsInUse())
        {
            heading->flags.visible = !group.EqualsNoCase(previous);
            heading->SetContent(ZeContentPtr(group, 1));
            previous = group;
        }
        else
        {
            heading->flags.visible = false;
        }
        ZeString label;
        if (multi.IsLearning() || &multi == quick)
            label = ZeString::FromLatin1("<cred><l1>REC");
        else if (multi.GUIColor != ZeMultiParameter::kDefaultColor)
            label = ZeFormatter(ZeString::FromLatin1(
                                    "<tr><td width=20 border=1 borderalpha=0 fill=\"{0}\"><td><p singleline=1>"))
                        .AddString(ZeColor::FromUInt32(0xFF000000u | multi.GUIColor).ToHexString())
                        .GetText();
        else
            label = ZeString::FromLatin1("<p singleline=1>");
        if (!(multi.IsLearning() || &multi == quick))
            label.Append(multi.GetLabel(true, false));
        ZeContentPtr content;
        content.Edit().SetSTMLText(label);
        number->SetContent(content);
        number->colorize = ZeColor::FromUInt32(multi.GUIColor);
        row.label = label;
        const bool switching = multi.Mode == ZeMultiParameter::kSwitch || multi.Mode == ZeMultiParameter::kTrigger;
        row.value->flags.visible = !switching;
        row.toggle->flags.visible = switching;
        static_cast<ZeButton*>(row.toggle)->SetSwitched(multi.IsSwitchOn());
        number->Invalidate();
    }
}
} // namespace
