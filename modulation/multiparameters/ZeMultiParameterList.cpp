// ZeMultiParameterList: the part's duties (set-up, block update, registration, the two store
// passes), reordering, the manager's value actions, the device switch's view and the group links.
//
// [SECTION] undo step guard
// [SECTION] the part
// [SECTION] reordering
// [SECTION] the manager's value actions
// [SECTION] the device switch's view
// [SECTION] the group links
#include "modulation/multiparameters/ZeMultiParameterList.h"

#include "core/ZeException.h"
#include "core/containers/ZeHashMap.h"
#include "core/settings/ZeGlobalDefaults.h"
#include "io/xml/ZeXMLElement.h"
#include "modulation/ZeModulatorBank.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/midi/ZeMIDIController.h"
#include "modulation/midi/ZeMIDIControllerSet.h"
#include "modulation/midi/ZeParamLock.h"
#include "plugin/core/ZeAudioPluginEditorInterface.h"
#include "plugin/core/ZeEditorKit.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{
ZeString ElementName(int32_t position)
{
    ZeString name("MultiParameter");
    name.Append(ZeString::FromInteger(position));
    return name;
}

// The root's automation depth raised for the scope (released clamped at 0).
class AutomationDepth
{
public:
    explicit AutomationDepth(ZeAudioPlugin& root) noexcept
        : m_count(root.m_automationDepth)
    {
        m_count.fetch_add(1);
    }
    ~AutomationDepth()
    {
        if (m_count.fetch_sub(1) <= 0)
            m_count.store(0);
    }
    AutomationDepth(const AutomationDepth&) = delete;
    AutomationDepth& operator=(const AutomationDepth&) = delete;

private:
    std::atomic<int32_t>& m_count;
};

} // namespace

namespace
{
/// The failure of a step that a list operation then goes past (a link pass of a reorder, a row of
/// "Defaults > Current values"): an error box over no window in particular, which the plug-in's
/// editor shows; a program without an editor kit logs it.
void ShowListError(ZeAudioPlugin* plugin, const ZeString& message)
{
    if (plugin != nullptr && ZeEditorKit::GetInstalled() != nullptr)
        plugin->EnsureEditor().ShowErrorMessage(message, ZeErrorBoxPlace::Free);
    else
        ZeLogException(message);
}
} // namespace

// [SECTION] undo step guard -------------------------------------------------------------------------------

void ZeRunAsUndoStep(ZeAudioPlugin* plugin, const std::function<void()>& action)
{
    ZeUndoStoreGuard undo(plugin);
    action();
}

ZeUndoStoreGuard::ZeUndoStoreGuard(ZeAudioPlugin* plugin)
{
    if (plugin == nullptr)
        return;
    ZeAudioPlugin& root = plugin->GetRoot();
    if (root.m_undoSuspension.load() > 0 || ZeAudioPluginBase::s_globalUndoSuspension.load() > 0)
        return;
    root.UndoStoreSettings(false);
    root.m_undoSuspension.fetch_add(1);
    m_root = &root;
}

ZeUndoStoreGuard::~ZeUndoStoreGuard()
{
    if (m_root != nullptr)
        m_root->m_undoSuspension.fetch_sub(1);
}

// [SECTION] the part --------------------------------------------------------------------------------------

ZeMultiParameterList::ZeMultiParameterList(ZeAudioPlugin* plugin, int32_t count)
    : m_plugin(plugin)
{
    m_items.reserve(static_cast<size_t>(std::max(0, count)));
    for (int32_t i = 0; i < count; ++i)
        m_items.push_back(std::make_unique<ZeMultiParameter>(plugin, i));
}

ZeMultiParameterList::~ZeMultiParameterList() = default;

void ZeMultiParameterList::ActualiseItemsAfterChange()
{
    // A link added, deleted or given another expression changes which multiparameters read which.
    RegisterDependencies();
}

void ZeMultiParameterList::UpdateActive() noexcept
{
    // Both the blocks and the GUI side (after an edit) work the flag out: each from what it reads,
    // into a local, and the answer goes in whole. A link list that another thread holds counts as
    // having links; the settings are read relaxed, as an edit or a load may be writing them.
    bool active = false;
    for (const std::unique_ptr<ZeMultiParameter>& multi : m_items)
    {
        if (active)
            break;
        if (!multi->MayHaveLinks())
            continue;
        const int32_t mode = std::atomic_ref<int32_t>(multi->Mode).load(std::memory_order_relaxed);
        if (mode == ZeMultiParameter::kTrigger || mode == ZeMultiParameter::kMeter ||
            (mode == ZeMultiParameter::kSwitch && multi->SwitchTime.GetValue() > 1e-10) ||
            ((mode == ZeMultiParameter::kNormal || mode == ZeMultiParameter::kBanks) &&
             multi->Speed.GetValue() > 1e-10))
            active = true;
    }
    m_active.store(active, std::memory_order_relaxed);
}

void ZeMultiParameterList::Prepare()
{
    UpdateActive();
    for (const std::unique_ptr<ZeMultiParameter>& multi : m_items)
        multi->ResetTransitionState();
}

bool ZeMultiParameterList::RunsThisBlock()
{
    // The flag is recomputed here as well: the settings it reads change without telling the list.
    UpdateActive();
    bool retry = false;
    for (const std::unique_ptr<ZeMultiParameter>& multi : m_items)
        retry = retry || multi->HasRetry();
    return m_active.load(std::memory_order_relaxed) || retry;
}

bool ZeMultiParameterList::NeedsShortBlocks()
{
    if (!RunsThisBlock())
        return false;
    for (const std::unique_ptr<ZeMultiParameter>& multi : m_items)
        if (multi->NeedsBlockUpdate())
            return true;
    return false;
}

void ZeMultiParameterList::ProcessBlock(float**, int32_t n)
{
    if (!RunsThisBlock())
        return;
    bool update = false;
    bool meter = false;
    for (const std::unique_ptr<ZeMultiParameter>& multi : m_items)
    {
        if (multi->NeedsBlockUpdate())
            update = meter = true;
        if (multi->Mode == ZeMultiParameter::kMeter)
            meter = true;
    }
    if (meter)
        for (const std::unique_ptr<ZeMultiParameter>& multi : m_items)
            multi->UpdateMeter();
    if (update)
        for (const std::unique_ptr<ZeMultiParameter>& multi : m_items)
            multi->UpdateBlock(n);
}

void ZeMultiParameterList::ProcessIdle()
{
    for (const std::unique_ptr<ZeMultiParameter>& multi : m_items)
    {
        multi->ProcessLearnRequests();
        multi->ProcessQuickLearnRequests();
        multi->RefreshMappings();
    }
}

void ZeMultiParameterList::FindLinksNamed(const ZeString& name, std::vector<ZePluginPartLink>& found) const
{
    for (int32_t i = 0; i < GetCount(); ++i)
    {
        const ZeMultiParameter& multi = *m_items[static_cast<size_t>(i)];
        for (int32_t k = 0; k < multi.GetLinkCount(); ++k)
            if (multi.GetLink(k)->GetTargetName().EqualsNoCase(name))
                found.push_back({0, i, k});
    }
}

int32_t ZeMultiParameterList::FindItemOwning(const ZeParameter* parameter) const
{
    for (int32_t i = 0; i < GetCount(); ++i)
        if (&m_items[static_cast<size_t>(i)]->Value == parameter)
            return i;
    return -1;
}

bool ZeMultiParameterList::GetItemLabel(int32_t item, ZeString& label) const
{
    if (item < 0 || item >= GetCount())
        return false;
    label = m_items[static_cast<size_t>(item)]->GetLabel(false, true);
    return true;
}

bool ZeMultiParameterList::GetItemValueText(int32_t item, ZeString& text) const
{
    if (item < 0 || item >= GetCount())
        return false;
    text = m_items[static_cast<size_t>(item)]->Value.GetValueText();
    return true;
}

void ZeMultiParameterList::RegisterParameters()
{
    for (const std::unique_ptr<ZeMultiParameter>& multi : m_items)
        multi->RegisterHostParameters();
}

bool ZeMultiParameterList::UpdateParameterBlocks()
{
    bool changed = false;
    for (const std::unique_ptr<ZeMultiParameter>& multi : m_items)
        changed = multi->CreateLinkParametersIfNeeded() || changed;
    return changed;
}

bool ZeMultiParameterList::TargetsParameter(int32_t index) const noexcept
{
    for (const std::unique_ptr<ZeMultiParameter>& multi : m_items)
        if (multi->HasLinkTo(index))
            return true;
    return false;
}

void ZeMultiParameterList::Store(ZeStoreContext& context)
{
    // A loaded link whose target has a legacy name takes the target's current id.
    std::optional<ZeParameterLink::RenameScope> renames;
    if (!context.IsSaving())
        renames.emplace();
    for (int32_t i = 0; i < GetCount(); ++i)
    {
        ZeMultiParameter& multi = Get(i);
        const ZeString name = ElementName(i);
        if (context.IsSaving())
        {
            if (!multi.IsInUse())
                continue;
            ZeStoreContext sub = context.Sub(context.element->FindOrAddSubItem(name));
            multi.Store(sub);
            continue;
        }
        ZeXMLElement* element = context.element->FindSubItem(name);
        if (element == nullptr)
        {
            multi.Reset();
            continue;
        }
        ZeStoreContext sub = context.Sub(element);
        multi.Store(sub);
    }
}

namespace
{
/// The links of the modulators and the multiparameters as a graph: each owner drives the owners
/// whose parameters its enabled links target. A modulator owns the parameters of its host group
/// ("Modulators - Mod <n> - ..."), a multiparameter its value and the settings registered under it
/// ("<value's id> - ...").
class LinkCycleBreaker
{
public:
    explicit LinkCycleBreaker(ZeAudioPlugin& plugin)
    {
        for (int32_t i = 0; i < plugin.GetModulatorCount(); ++i)
            if (ZeLFO* modulator = ZePluginModulation(plugin).GetModulator(i))
            {
                ZeString prefix = modulator->GetHostGroup();
                prefix.Append(ZeString(" - "));
                m_owners.push_back({nullptr, modulator, nullptr, prefix, {}});
            }
        for (int32_t i = 0; i < plugin.GetMultiParameterCount(); ++i)
            if (ZeMultiParameter* multi = ZePluginModulation(plugin).GetMultiParameter(i))
            {
                ZeString prefix = plugin.GetParameterID(plugin.FindParameterObject(&multi->Value));
                prefix.Append(ZeString(" - "));
                m_owners.push_back({multi, nullptr, &multi->Value, prefix, {}});
            }
        for (Owner& owner : m_owners)
        {
            const auto& links = owner.multi != nullptr ? owner.multi->GetLinks() : owner.modulator->GetLinks();
            for (const std::unique_ptr<ZeParameterLink>& link : links)
            {
                const int32_t target = OwnerOf(plugin, link->GetTargetIndex());
                if (target >= 0)
                    owner.edges.push_back({link.get(), target});
            }
        }
    }

    /// Switches off every link of a multiparameter to an owner that drives the multiparameter back
    /// (directly or through others, the multiparameter itself among them), multiparameter by
    /// multiparameter in list order, so that the same links go off whenever the same state loads
    /// and a state saved afterwards holds no such cycle (the links stay, off). Time linear in the
    /// links for each multiparameter.
    /// A cycle of modulators alone is kept: a load sets each of them to its stored values, and no
    /// modulator is left without its links (one without an enabled link is not saved). Answers how
    /// many links were switched off.
    int32_t Break()
    {
        // The links into each owner, for the walk back from a multiparameter (each with the owner
        // it comes from in place of its target).
        std::vector<std::vector<Edge>> incoming(m_owners.size());
        for (size_t i = 0; i < m_owners.size(); ++i)
            for (const Edge& edge : m_owners[i].edges)
                incoming[static_cast<size_t>(edge.target)].push_back({edge.link, static_cast<int32_t>(i)});
        int32_t broken = 0;
        for (size_t m = 0; m < m_owners.size(); ++m)
        {
            Owner& owner = m_owners[m];
            if (owner.multi == nullptr)
                continue;
            // The owners from which enabled links lead to the multiparameter (itself among them).
            // Switching its own links off changes none of these paths, so one walk serves all its
            // targets.
            std::vector<bool> reaches(m_owners.size(), false);
            std::vector<size_t> pending{m};
            reaches[m] = true;
            while (!pending.empty())
            {
                const size_t at = pending.back();
                pending.pop_back();
                for (const Edge& edge : incoming[at])
                {
                    const auto from = static_cast<size_t>(edge.target);
                    if (edge.link->m_enabled && !reaches[from])
                    {
                        reaches[from] = true;
                        pending.push_back(from);
                    }
                }
            }
            ZeLockGuard guard(owner.multi->GetLock(), true, 1);
            for (const Edge& edge : owner.edges)
                if (edge.link->m_enabled && reaches[static_cast<size_t>(edge.target)])
                {
                    edge.link->m_enabled = false;
                    ++broken;
                }
        }
        return broken;
    }

private:
    struct Edge
    {
        ZeParameterLink* link;
        int32_t target;
    };
    struct Owner
    {
        ZeMultiParameter* multi;
        ZeLFO* modulator;
        const ZeParameter* value;
        ZeString prefix;
        std::vector<Edge> edges;
    };

    /// The owner of the host parameter at index, or -1.
    int32_t OwnerOf(ZeAudioPlugin& plugin, int32_t index) const
    {
        const ZeAudioPluginBase::Parameter* record = plugin.GetRecord(index);
        if (record == nullptr)
            return -1;
        const ZeString id = plugin.GetParameterID(index);
        for (size_t i = 0; i < m_owners.size(); ++i)
        {
            const Owner& o = m_owners[i];
            if ((o.value != nullptr && record->parameter == o.value) ||
                id.CompareNoCase(0, o.prefix, 0, o.prefix.Length()) == 0)
                return static_cast<int32_t>(i);
        }
        return -1;
    }
    std::vector<Owner> m_owners;
};
} // namespace

void ZeMultiParameterList::StoreSecondPass(ZeStoreContext& context)
{
    const bool loading = !context.IsSaving();
    std::optional<ZeParameterLink::RenameScope> renames;
    if (loading)
        renames.emplace();
    for (int32_t i = 0; i < GetCount(); ++i)
    {
        ZeMultiParameter& multi = Get(i);
        ZeXMLElement* element = context.element->FindSubItem(ElementName(i));
        if (element == nullptr)
        {
            if (loading)
                multi.Reset();
            continue;
        }
        ZeStoreContext sub = context.Sub(element);
        multi.StoreLinkPass(sub);
    }
    UpdateActive();
}

void ZeMultiParameterList::FinishLinkLoad(ZeStoreContext& context)
{
    // Every link of the multiparameters and the modulators has loaded: a cycle through a
    // multiparameter (a modulator that moves the multiparameter which drives the modulator's
    // frequency, a multiparameter that drives itself) would move its members again at every load,
    // and is broken before the values go to their targets, the modulators' link ranges among them.
    LinkCycleBreaker(*m_plugin).Break();
    for (int32_t i = 0; i < GetCount(); ++i)
        if (context.element->FindSubItem(ElementName(i)) != nullptr)
            Get(i).ApplyValue(false, true);
    RegisterDependencies();
    UpdateActive();
}

void ZeMultiParameterList::ClearLinksForLoad()
{
    for (const std::unique_ptr<ZeMultiParameter>& multi : m_items)
        multi->DropLinksForLoad();
}

void ZeMultiParameterList::ResolveLinks()
{
    for (const std::unique_ptr<ZeMultiParameter>& multi : m_items)
        multi->ResolveTargets();
}

void ZeMultiParameterList::RefreshItems()
{
    for (const std::unique_ptr<ZeMultiParameter>& multi : m_items)
        multi->Refresh();
}

void ZeMultiParameterList::RecompileLinks()
{
    // A formula that reads "mp" + n is bound to the multiparameters when it is compiled.
    for (const std::unique_ptr<ZeMultiParameter>& multi : m_items)
    {
        ZeLockGuard guard(multi->GetLock(), true, 1);
        for (const std::unique_ptr<ZeParameterLink>& link : multi->GetLinks())
            link->m_expression.SetExpression(ZeString(link->m_expression.GetText()));
        multi->PrepareValueModeExpression();
    }
    RegisterDependencies();
}

void ZeMultiParameterList::UpdateItems(bool recompute, bool refresh)
{
    for (const std::unique_ptr<ZeMultiParameter>& multi : m_items)
    {
        if (!multi->IsActive() || (multi->Mode == ZeMultiParameter::kTrigger && multi->IsSwitchOn()))
            continue;
        double value = 0.0;
        if (recompute && multi->ComputeValueFromLinks(value) && std::fabs(value - multi->GetValue()) >= 1e-8)
            multi->Value.SetValue(value);
        if (refresh)
            multi->Refresh();
        if (!multi->IsLearning())
            multi->PostChange();
    }
}

void ZeMultiParameterList::RegisterDependencies()
{
    for (const std::unique_ptr<ZeMultiParameter>& multi : m_items)
        multi->ClearDependents();
    for (const std::unique_ptr<ZeMultiParameter>& multi : m_items)
        multi->RegisterExpressionDependencies();
}

void ZeMultiParameterList::ResetAll()
{
    for (const std::unique_ptr<ZeMultiParameter>& multi : m_items)
        multi->Reset();
    UpdateActive();
}

// [SECTION] reordering --------------------------------------------------------------------------------

void ZeMultiParameterList::Reorder(const std::vector<int32_t>& permutation)
{
    const int32_t count = GetCount();
    if (static_cast<int32_t>(permutation.size()) != count)
        throw ZeException("", "Value doesn't have correct format.", ZeErrorCode::General);
    std::vector<bool> seen(static_cast<size_t>(count), false);
    for (int32_t old : permutation)
    {
        // A permutation that names a position twice would lose the settings of another.
        if (old < 0 || old >= count || seen[static_cast<size_t>(old)])
            throw ZeException("", "Value doesn't have correct format.", ZeErrorCode::General);
        seen[static_cast<size_t>(old)] = true;
    }
    ZeUndoStoreGuard undo(m_plugin);
    ZeAudioPlugin& root = m_plugin->GetRoot();
    AutomationDepth depth(root);
    ZeLockGuard host(root.GetHostParameterLock(), true, 1);
    ZeLockGuard plugin(root.GetPluginLock(), true, 1);
    ZeLockGuard process(root.GetProcessLock(), true, 1);
    std::vector<std::unique_ptr<ZeXMLElement>> elements;
    ZeHashMap<ZeString, ZeString> names;
    std::vector<ZeString> newPrefixes;
    std::vector<ZeString> oldPrefixes;
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t old = permutation[static_cast<size_t>(i)];
        auto element = std::make_unique<ZeXMLElement>(ElementName(i));
        ZeStoreContext saving{ZeStoreContext::kSaving, element.get()};
        Get(old).StoreLocked(saving, true);
        elements.push_back(std::move(element));
        const ZeString newId = Get(i).GetIdentityText();
        const ZeString oldId = Get(old).GetIdentityText();
        names.InsertText(oldId, newId);
        ZeString newPrefix = newId;
        newPrefix.AppendChar(u' ');
        ZeString oldPrefix = oldId;
        oldPrefix.AppendChar(u' ');
        newPrefixes.push_back(newPrefix);
        oldPrefixes.push_back(oldPrefix);
    }
    for (int32_t i = 0; i < count; ++i)
    {
        ZeStoreContext loading{0, elements[static_cast<size_t>(i)].get()};
        Get(i).Store(loading);
    }
    // A slot that now holds assignable ranges needs its link parameters, one that no longer does
    // loses them: the host's parameter list is built again once.
    if (UpdateParameterBlocks())
        ZeAudioPlugin::Reset(*m_plugin, false);
    // A link pass that fails is reported and ends the link passes; the references are renamed all
    // the same.
    try
    {
        for (int32_t i = 0; i < count; ++i)
        {
            ZeStoreContext loading{0, elements[static_cast<size_t>(i)].get()};
            Get(i).StoreLinkPass(loading);
        }
    }
    catch (const ZeException& e)
    {
        ShowListError(m_plugin, e.GetMessage());
    }
    // Links that target a moved multiparameter (its value or its settings) follow it: those of the
    // multiparameters (whose formulas also renumber their "mp" references), of the modulators and of
    // the parameter lock (what it holds).
    for (int32_t i = 0; i < count; ++i)
        Get(i).RenameReferences(names, newPrefixes, oldPrefixes);
    if (ZeModulatorBank* bank = m_plugin->GetModulatorBank())
        for (int32_t k = 0; k < bank->GetCount(); ++k)
            bank->Get(k).ApplyParameterRenames(&names, newPrefixes, oldPrefixes);
    if (ZeParamLock* lock = m_plugin->GetParamLock())
        lock->ApplyParameterRenames(&names, newPrefixes, oldPrefixes);
    // So do the MIDI controllers and note controllers that name one.
    if (ZeMIDIControllerSet* controllers = m_plugin->GetMIDIControllerSet())
    {
        const auto rename = [&](ZeString& name)
        {
            if (name.IsEmpty())
                return;
            int32_t index = -1;
            ZeAudioPluginBase::FindParameterWithReplacements(*m_plugin, &names, newPrefixes, oldPrefixes, name, index);
        };
        for (int32_t k = 0; k < controllers->GetControllerCount(); ++k)
            rename(controllers->GetController(k).ParameterName);
        for (int32_t k = 0; k < controllers->GetNoteControllerCount(); ++k)
            rename(controllers->GetNoteController(k).ParameterName);
        controllers->ResolveTargets();
    }
    RegisterDependencies();
    for (int32_t i = 0; i < count; ++i)
        Get(i).ApplyValue(false, true);
    UpdateActive();
}

void ZeMultiParameterList::MoveTo(int32_t from, int32_t to)
{
    ZeUndoStoreGuard undo(m_plugin);
    const int32_t count = GetCount();
    std::vector<int32_t> permutation(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        permutation[static_cast<size_t>(i)] = i;
    if (count > 0 && from != to)
    {
        from = std::clamp(from, 0, count - 1);
        to = std::clamp(to, 0, count - 1);
        const int32_t moved = permutation[static_cast<size_t>(from)];
        permutation.erase(permutation.begin() + from);
        permutation.insert(permutation.begin() + to, moved);
    }
    Reorder(permutation);
}

// [SECTION] the manager's value actions ---------------------------------------------------------------

namespace
{
bool IsSelected(const std::vector<bool>& selected, int32_t i)
{
    return i >= 0 && i < static_cast<int32_t>(selected.size()) && selected[static_cast<size_t>(i)];
}
} // namespace

void ZeMultiParameterList::ResetSelected(const std::vector<bool>& selected)
{
    ZeUndoStoreGuard undo(m_plugin);
    for (int32_t i = 0; i < GetCount(); ++i)
        if (IsSelected(selected, i))
            Get(i).Reset();
    UpdateActive();
}

void ZeMultiParameterList::CurrentValuesToDefaults(const std::vector<bool>& selected)
{
    ZeUndoStoreGuard undo(m_plugin);
    for (int32_t i = 0; i < GetCount(); ++i)
        if (IsSelected(selected, i))
            Get(i).Value.SetDefault(Get(i).GetValue());
}

void ZeMultiParameterList::DefaultsToCurrentValues(const std::vector<bool>& selected)
{
    try
    {
        for (int32_t i = 0; i < GetCount(); ++i)
        {
            if (!IsSelected(selected, i))
                continue;
            ZeMultiParameter& multi = Get(i);
            const double v =
                std::max(std::min(multi.Value.GetDefault(), multi.Value.GetMaximum()), multi.Value.GetMinimum());
            multi.Value.SetValue(v);
            multi.ResetTransitionState();
            multi.Value.NotifyChange(false, true, true);
            if (multi.Enabled.IsOn())
                multi.ApplyValue(false, true);
        }
    }
    catch (const ZeException& e)
    {
        // The rows done so far keep their new values.
        ShowListError(m_plugin, e.GetMessage());
    }
}

// [SECTION] the device switch's view ----------------------------------------------------------------------

void ZeMultiParameterList::KeepItemValues(std::vector<double>& values) const
{
    values.resize(m_items.size());
    for (size_t i = 0; i < m_items.size(); ++i)
        values[i] = m_items[i]->GetValue();
}

void ZeMultiParameterList::RestoreItemValues(const std::vector<double>& values, bool advanced)
{
    if (values.size() != m_items.size())
        return;
    ZeAudioPlugin* plugin = m_items.empty() ? nullptr : m_items.front()->GetPlugin();
    for (size_t i = 0; i < m_items.size(); ++i)
    {
        ZeMultiParameter& m = *m_items[i];
        if (m.Name.IsEmpty() || !m.Enabled.IsOn() || (m.GUIAdvanced && !advanced))
            continue;
        m.Value.SetValue(values[i]);
        m.ResetTransition();
        // The lock's links name their targets by the host list's identifier.
        const bool locked = plugin != nullptr &&
                            plugin->IsParameterLocked(plugin->GetParameterID(plugin->FindParameterObject(&m.Value)));
        if (!locked && !(m.Mode == ZeMultiParameter::kTrigger && m.Randomizer) && !m.ControlsMPs)
            m.ApplyValue(false, true);
    }
}

void ZeMultiParameterList::ReapplyItems()
{
    for (const auto& item : m_items)
    {
        ZeMultiParameter& m = *item;
        if (m.Name.IsEmpty() || (m.Mode == ZeMultiParameter::kTrigger && m.Randomizer) || m.ControlsMPs)
            continue;
        m.ApplyValue(false, true);
    }
}

void ZeMultiParameterList::ResetItemsToDefaults()
{
    for (const auto& item : m_items)
    {
        ZeMultiParameter& m = *item;
        if (m.Name.IsEmpty() || (m.Mode == ZeMultiParameter::kTrigger && m.Randomizer))
            continue;
        m.Value.SetValue(m.Value.GetDefault());
        m.ResetTransition();
        if (!m.ControlsMPs)
            m.ApplyValue(false, true);
    }
}

bool ZeMultiParameterList::HasNamedItem() const
{
    for (const auto& m : m_items)
        if (!m->Name.IsEmpty())
            return true;
    return false;
}

void ZeMultiParameterList::UpdateItemSteps(bool /*continuous*/)
{
    // The items read the plug-in's "Continuous" switch themselves.
    for (const auto& m : m_items)
        m->UpdateSteps();
}

// [SECTION] the group links -------------------------------------------------------------------------------

namespace
{
// The group text that names a run: the text after its first "#" (a tab name goes before it).
ZeString RunGroupOf(const ZeMultiParameter& m)
{
    const int32_t hash = m.Group.FindChar(u'#');
    return hash < 0 ? m.Group : m.Group.Mid(hash + 1, m.Group.Length() - hash - 1);
}
} // namespace

void LinkItemGroups(ZeMultiParameter* const* items, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        items[i]->m_groupEnabler = nullptr;
    for (int32_t i = 0; i < count; ++i)
    {
        ZeMultiParameter* head = items[i];
        if (head->GUIEditorMode != ZeMultiParameter::kTitleEnableButtonMode)
            continue;
        const ZeString group = RunGroupOf(*head);
        // Outwards from the head, both ways, until a named multiparameter of another group.
        for (const int32_t step : {-1, 1})
            for (int32_t j = i + step; j >= 0 && j < count; j += step)
            {
                ZeMultiParameter* m = items[j];
                if (!m->Name.IsEmpty() && !RunGroupOf(*m).EqualsNoCase(group))
                    break;
                m->m_groupEnabler = head;
            }
    }
}
