// The multiparameter buttons panel: building the rows, refreshing them and their handlers; the
// multiparameter controls' clicks and the settings gesture on them, and the order control's filler.
//
// [SECTION] the rows
// [SECTION] the switch button
// [SECTION] the lock button
// [SECTION] the settings gesture on the controls
// [SECTION] the order control
#include "modulation/editors/ZeMultiParameterControls.h"

#include "controls/ZeButton.h"
#include "controls/ZeStatic.h"
#include "controls/panels/ZePanel.h"
#include "controls/values/ZeOrderControl.h"
#include "controls/values/ZeValueButton.h"
#include "core/ZeColor.h"
#include "core/module/ZeFrameworkGlobals.h"
#include "core/text/format/ZeFormatter.h"
#include "core/threads/ZeLock.h"
#include "drawing/ZeContent.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeStandardIconNames.h"
#include "gui/ZeControlMessage.h"
#include "gui/layouts/ZeLayout.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/editors/ZeMultiParameterBarGraph.h"
#include "modulation/editors/ZeMultiParameterEditor.h"
#include "modulation/editors/ZeMultiParameterManager.h"
#include "modulation/editors/ZeMultiParameterMenu.h"
#include "modulation/editors/ZeParamLockEditor.h"
#include "modulation/midi/ZeParamLock.h"
#include "modulation/multiparameters/ZeMultiParameterList.h"
#include "platform/ZeWindowMessages.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/editors/panel/ZeParameterControls.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"
#include "presets/ZeCategoryColor.h"

#include <algorithm>
#include <memory>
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

// [SECTION] the rows -------------------------------------------------------------------------------------

void ZeClearMultiParameterButtons(const ZeAudioPlugin& plugin)
{
    if (FindRows(plugin) != nullptr)
    {
        auto& owner = const_cast<ZeAudioPlugin&>(plugin);
        for (int32_t i = 0; i < owner.GetMultiParameterCount(); ++i)
            ZePluginModulation(owner).GetMultiParameter(i)->OnChange.RemoveHandlersOf(&owner);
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
        ZeMultiParameter* multi = ZePluginModulation(plugin).GetMultiParameter(i);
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
        number->RightClickEvent.AddHandler(&plugin, [multi, number](ZeControlEventArgs&)
                                           { ZeMultiParameterMenu::OpenMenu(*multi, number, true); });
        (new ZeSideLayout(parent, 2))->AddControl(number);
        row.number = number;

        ZeContentPtr menuIcon = ZeContentPtr_LiteralIcon(nullptr, kZeIconMenu);
        auto* menu = new ZeButton(number, ZeString("Menu"), menuIcon);
        menu->minimalClientSize.width = 24;
        menu->flags.documented = i == 0;
        menu->SetHelp(ZeFrameworkGlobals::Get().GetText(ZeString("F_MultiParameterSmartLearn")));
        for (ZeControlEvent* event : {&menu->clickEvent, &menu->RightClickEvent})
            event->AddHandler(&plugin, [multi, menu](ZeControlEventArgs&)
                              { ZeMultiParameterMenu::OpenMenu(*multi, menu, true); });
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
        toggle->clickEvent.AddHandler(&plugin, [multi](ZeControlEventArgs&)
                                      { ZeMultiParameterControls::OnSwitchClicked(*multi); });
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
        if (ZeMultiParameterEditor* editor =
                ZeMultiParameterEditor::Find(ZePluginModulation(plugin).GetMultiParameter(i)))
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
        ZeMultiParameter& multi = *ZePluginModulation(plugin).GetMultiParameter(i);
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

// [SECTION] the switch button ------------------------------------------------------------------------------

void ZeMultiParameterControls::OnSwitchClicked(ZeMultiParameter& multi)
{
    const bool fired = multi.PressSwitch();
    if (ZeAudioPlugin* plugin = multi.GetPlugin())
        ZeActualiseMultiParameterControls(*plugin, false);
    if (!fired)
        multi.Value.NotifyChange(false, false, true);
}

// [SECTION] the lock button -------------------------------------------------------------------------------

void ZeMultiParameterControls::ToggleLock(ZeMultiParameter& multi)
{
    ZeAudioPlugin* const owner = multi.GetPlugin();
    ZeParamLock* lock = owner != nullptr ? owner->GetParamLock() : nullptr;
    const int32_t index = lock != nullptr ? owner->FindParameterObject(&multi.Value) : -1;
    if (index < 0)
        return;
    // This one and the multiparameters that share its indicator (one lock button for several).
    std::vector<int32_t> group{index};
    if (multi.m_lockIndicator != nullptr)
        for (int32_t i = 0; i < owner->GetMultiParameterCount(); ++i)
            if (ZeMultiParameter* other = ZePluginModulation(*owner).GetMultiParameter(i);
                other != nullptr && other != &multi && other->m_lockIndicator == multi.m_lockIndicator)
                if (const int32_t otherIndex = owner->FindParameterObject(&other->Value); otherIndex >= 0)
                    group.push_back(otherIndex);
    // A link switched off in the lock window keeps nothing: the click locks the value again.
    const bool locking = !lock->KeepsIndex(index);
    if (locking)
    {
        for (const int32_t target : group)
            if (!lock->KeepsIndex(target))
                lock->LockIndex(target);
        // A value locked here is meant to stay through the next load: the lock goes on, and the
        // editor's lock button, bound to it, shows that.
        lock->Enabled = true;
        if (ZeControl* editor = owner->GetEditorWindow())
            if (ZeControl* button = editor->FindControl(ZeString("ParamLock")))
                button->Invalidate();
    }
    else
    {
        ZeLockGuard guard(lock->GetLock(), true, 1);
        std::erase_if(lock->GetLinks(), [&group](const auto& link)
                      { return std::find(group.begin(), group.end(), link->GetTargetIndex()) != group.end(); });
    }
    if (multi.m_lockIndicator != nullptr)
        *multi.m_lockIndicator = locking;
    // The lock's open window lists its links anew, and every control that shows a lock state (the
    // lock buttons of the group's other multiparameters among them) follows.
    if (ZeParamLockEditor* editor = ZeParamLockEditor::Find(lock))
        editor->UpdateLinkControls();
    ZeActualiseMultiParameterControls(*owner, false);
}

// [SECTION] the settings gesture on the controls ---------------------------------------------------------

void ZeMultiParameterControls::OnControlMouse(ZeMultiParameter& multi, ZeControlEventArgs& args)
{
    // The event's record carries no modifier byte: the keys are read while the release is handled,
    // as the event runs at once on the GUI thread.
    constexpr uint8_t kGesture = kModifierControl | kModifierAlt;
    ZeAudioPlugin* const owner = multi.GetPlugin();
    if (args.code != ZeControlMessage::LeftUp || args.control == nullptr || owner == nullptr ||
        ZeAudioPluginEditor::Of(*owner).IsEditingBlocked() || (args.control->GetModifierKeys() & kGesture) != kGesture)
        return;
    ZeMultiParameter* target = &multi;
    if (auto* bars = dynamic_cast<ZeMultiParameterBarEditor*>(args.control))
    {
        // The bar under the pointer names the multiparameter; its graph's transform may be older
        // than the last layout.
        ZeMultiParameterBarGraph& graph = bars->graph;
        graph.UpdateTransform(*bars);
        const int32_t bar = graph.BarAt(args.point);
        if (bar < 0 || bar >= static_cast<int32_t>(graph.items.size()))
            return;
        target = graph.items[static_cast<size_t>(bar)];
        bool listed = false;
        for (int32_t i = 0; i < owner->GetMultiParameterCount() && !listed; ++i)
            listed = ZePluginModulation(*owner).GetMultiParameter(i) == target;
        if (!listed)
            return;
    }
    ZeMultiParameterEditor::Open(*target, -1);
    args.code = -1;
}

void ZeMultiParameterControls::SubscribeControlMouse(ZeMultiParameter& multi, ZeControl& control)
{
    control.MessageEvent.AddHandlerUnique(&control,
                                          [&multi](ZeControlEventArgs& args) { OnControlMouse(multi, args); });
}

// [SECTION] the order control ----------------------------------------------------------------------------

namespace
{
/// A multiparameter's value as the switch of an order item (on at 0.5 or more).
class ValueSwitch final : public ZeOrderSwitch
{
public:
    explicit ValueSwitch(ZeDoubleParameter& value)
        : m_value(value)
    {
    }
    double GetValue() override { return m_value.GetValue(); }
    void SetValueFromUserInterface(double value) override { m_value.SetValue(value); }
    void NotifyChange(bool edited, bool force, bool post) override { m_value.NotifyChange(edited, force, post); }

private:
    ZeDoubleParameter& m_value;
};

/// The colour after a part's "#" (up to its "*" when that comes later): a category's colour, else
/// the text read as hex digits.
ZeColor MarkedColor(const ZeString& part, int32_t hash, int32_t star)
{
    const int32_t end = star > hash ? star : part.Length();
    const ZeString name = part.Mid(hash + 1, end - hash - 1);
    const uint32_t category = GetCategoryColor(name);
    return category != kDefaultCategoryColor ? ZeColor::FromUInt32(category) : ZeColor::FromHexString(name);
}

/// The number after a part's "*": an optional "-", then digits (0 without any).
int32_t StarNumber(const ZeString& part, int32_t star)
{
    int32_t i = star + 1;
    const bool negative = i < part.Length() && part[i] == u'-';
    if (negative)
        ++i;
    int64_t number = 0;
    for (; i < part.Length() && part[i] >= u'0' && part[i] <= u'9'; ++i)
        number = std::min<int64_t>(number * 10 + (part[i] - u'0'), INT32_MAX);
    return static_cast<int32_t>(negative ? -number : number);
}
} // namespace

void ZeMultiParameterControls::AttachOrderSwitch(ZeMultiParameter& multi, ZeOrderControl& control)
{
    control.AdoptSwitch(std::make_unique<ValueSwitch>(multi.Value));
    ZeGlobalEventLock lock;
    multi.Value.OnChange.AddHandler(&control, [&control](ZeParameterEventArgs&) { control.Invalidate(); });
}

bool ZeMultiParameterControls::FillOrderControl(ZeMultiParameter& multi, ZeOrderControl& control)
{
    const ZeString& info = multi.Info;
    if (info.IsEmpty())
        return false;
    const int32_t markup = info.FindChar(u'<');
    const ZeString items = markup < 0 ? info : info.Mid(0, markup);
    const ZeString help = markup < 0 ? ZeString() : info.Mid(markup, info.Length() - markup);
    ZeArray<ZeString> parts;
    items.Split(u';', parts, ZeString());
    // The order record holds twelve places.
    const int32_t count = std::min(parts.Count(), ZeOrderPermutation::kMaxCount);
    control.ClearItems();
    control.ClearSwitches();
    const bool switched = count > 0 && parts[0].FindChar(u'*') >= 0;
    ZeAudioPlugin* const owner = multi.GetPlugin();
    const int32_t multiParameters = owner != nullptr ? owner->GetMultiParameterCount() : 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const ZeString& part = parts[i];
        const int32_t hash = part.FindChar(u'#');
        const int32_t star = part.FindChar(u'*');
        if (switched)
        {
            const int32_t number = star >= 0 ? StarNumber(part, star) : 0;
            ZeMultiParameter* source = number >= 1 && number <= multiParameters
                                           ? ZePluginModulation(*owner).GetMultiParameter(number - 1)
                                           : nullptr;
            if (source != nullptr)
                AttachOrderSwitch(*source, control);
            else
                control.AdoptSwitch(nullptr);
        }
        const ZeColor color = hash >= 0 ? MarkedColor(part, hash, star) : ZeColor::FromIndex(i, 128, 128);
        int32_t cut = part.Length();
        if (hash >= 0)
            cut = std::min(cut, hash);
        if (star >= 0)
            cut = std::min(cut, star);
        control.AddItem(ZeContentPtr(part.Mid(0, cut), 24), color);
    }
    control.SetHelp(help);
    control.GetPermutation().Reset(count);
    control.SyncFromBinding();
    return true;
}
