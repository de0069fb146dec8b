// ZeParamLock: the load brackets, the store and the target look-up of the parameter lock.
#include "modulation/midi/ZeParamLock.h"

#include "core/ZeException.h"
#include "io/xml/ZeStoreContextLists.h"
#include "io/xml/ZeXMLElement.h"
#include "modulation/midi/ZeMIDIController.h"
#include "modulation/multiparameters/ZeMultiParameterList.h"
#include "presets/ZePresetManager.h"
#include "presets/ZePresetObject.h"

#include <algorithm>

ZeParamLock::ZeParamLock(ZeAudioPlugin* plugin)
    : m_plugin(plugin)
{
    // As every link owner: the host faces of its first links exist from the start while the
    // plug-in keeps the older automation layouts.
    CreateLinkParameters();
}

// The plug-in closes the lock's window (its tool windows) before its parts go.
ZeParamLock::~ZeParamLock() = default;

void ZeParamLock::Reset()
{
    DeleteLinks();
    Enabled = false;
    EndLearning();
}

void ZeParamLock::EndLearning()
{
    // Learning ends without the clean-up of StopLearn: the links are the ones just set.
    if (m_learning)
        m_plugin->OnParameterChanged.RemoveHandlersOf(this);
    m_learning = false;
}

bool ZeParamLock::IsLocked(const ZeString& name) const noexcept
{
    return Enabled && IsLinkedTo(name);
}

bool ZeParamLock::KeepsIndex(int32_t parameterIndex) const noexcept
{
    return parameterIndex >= 0 && std::any_of(m_links.begin(), m_links.end(),
                                              [parameterIndex](const std::unique_ptr<ZeParameterLink>& link)
                                              { return link->m_enabled && link->GetTargetIndex() == parameterIndex; });
}

void ZeParamLock::LockIndex(int32_t parameterIndex)
{
    {
        ZeLockGuard guard(m_lock, true, 1);
        for (const std::unique_ptr<ZeParameterLink>& link : m_links)
            if (link->GetTargetIndex() == parameterIndex)
            {
                link->m_enabled = true;
                return;
            }
    }
    Lock(parameterIndex);
}

void ZeParamLock::SetLocked(const ZeString& name, bool locked)
{
    ZeParameterLink* link = nullptr;
    for (const std::unique_ptr<ZeParameterLink>& candidate : m_links)
        if (candidate->GetTargetName().EqualsNoCase(name))
        {
            link = candidate.get();
            break;
        }
    if (link == nullptr)
        link = AddLink(m_plugin->FindParameter(name, nullptr));
    link->m_enabled = locked;
    if (locked)
        Enabled = true;
}

void ZeParamLock::BeforeLoad()
{
    // Every bracket counts, on or off, and only the outermost one takes the lock's state: a load
    // that switches the lock before an inner bracket opens must not leave the count behind, or
    // the lock would never save nor restore again.
    if (m_loadDepth > 0)
    {
        ++m_loadDepth;
        return;
    }
    m_activeDuringLoad = Enabled;
    if (m_activeDuringLoad)
    {
        // Throws "Could not acquire lock." before the depth moves.
        ZeLockGuard guard(m_lock, true, 1);
        std::vector<Saved> saved;
        for (const std::unique_ptr<ZeParameterLink>& link : m_links)
        {
            const ZeAudioPluginBase::Parameter* record = m_plugin->GetRecord(link->GetTargetIndex());
            double value =
                record != nullptr && record->parameter != nullptr ? record->parameter->GetNormalisedValue() : 0.0;
            value = std::max(std::min(value, link->m_value.GetMaximum()), link->m_value.GetMinimum());
            link->m_value.SetValue(value);
            saved.push_back(Saved{link->GetTargetName(), value, link->m_enabled});
        }
        m_saved.swap(saved);
    }
    ++m_loadDepth;
}

void ZeParamLock::AfterLoad() noexcept
{
    if (m_loadDepth == 1 && m_activeDuringLoad)
    {
        try
        {
            ZeLockGuard guard(m_lock, true, 1);
            // The values of the links as they were when the load began (a loaded state brings links
            // of its own, whose stored values are not the ones to keep); the load may have rebuilt
            // the parameter list, so the targets are found again by name.
            for (const Saved& saved : m_saved)
            {
                const int32_t index = ZeFindControllerTarget(*m_plugin, saved.name);
                if (saved.enabled && index >= 0)
                    m_plugin->SetParameterValue(index, saved.value);
            }
        }
        catch (...)
        {
            // A busy list keeps the loaded values; the depth still closes.
        }
    }
    m_loadDepth = std::max(0, m_loadDepth - 1);
}

void ZeParamLock::ResolveLinkTargets()
{
    ZeLockGuard guard(m_lock, true, 1);
    for (const std::unique_ptr<ZeParameterLink>& link : m_links)
    {
        // A gone target keeps its name: it locks again once the parameter is back.
        link->SetTargetIndex(ZeFindControllerTarget(*m_plugin, link->GetTargetName()));
    }
}

void ZeParamLock::Store(ZeStoreContext& context)
{
    const bool saving = context.IsSaving();
    if (!saving && context.element->GetRootFlag() != 0 && context.element->GetParent() == nullptr)
    {
        ResolveLinkTargets();
        return;
    }
    ZeValueParameter::StoreAttribute_Bool(context, ZeString("Enabled"), Enabled, false);
    m_currentPreset.Store(context);
    StoreLinks(context);
    if (saving)
        return;
    ResolveLinkTargets();
    EndLearning();
}

void ZeParamLock::StoreLinks(ZeStoreContext& context)
{
    const ZeString name("Parameter");
    if (context.IsSaving())
    {
        context.StoreParameterLinks(GetLinks(), name, false, GetLinkPlugin());
        return;
    }
    ZeAudioPlugin::CheckStoredLinkCounts(*context.element);
    Links loaded;
    context.StoreParameterLinks(loaded, name, true, GetLinkPlugin());
    {
        ZeLockGuard guard(GetLock(), true, 1);
        GetLinks().swap(loaded);
    }
    AttachLinks();
}

ZePresetManager& ZeParamLock::GetPresets()
{
    if (!m_presets)
    {
        m_presetObject = std::make_unique<ZeForwardingPresetObject<ZeParamLock>>(*this);
        m_presets = std::make_unique<ZePresetManager>();
        ZeString name = m_plugin != nullptr ? m_plugin->GetName() : ZeString();
        name.Append(ZeString("ParamLock"));
        m_presets->Setup(m_presetObject.get(), name, nullptr, ZeString());
        m_presets->SetCurrentPresetRecord(&m_currentPreset);
    }
    return *m_presets;
}

bool ZeParamLock::SavePreset(ZeXMLElement& preset, int32_t presetIndex, ZeControl* parent, bool alreadyNamed,
                             const ZeString& proposedName)
{
    ZePresetObject header;
    if (!header.SavePreset(preset, presetIndex, parent, alreadyNamed, proposedName))
        return false;
    ZeStoreContext context{ZeStoreContext::kSaving, preset.FindOrAddSubItem(ZeString("Data"))};
    Store(context);
    return true;
}

bool ZeParamLock::LoadPreset(ZeXMLElement& preset, ZeControl*)
{
    ZeUndoStoreGuard undo(m_plugin);
    ZeLockGuard plugin(m_plugin->GetPluginLock(), true, 1);
    // A preset without its data loads as an empty lock: off, nothing locked.
    ZeStoreContext context{0, preset.FindOrAddSubItem(ZeString("Data"))};
    Store(context);
    return true;
}

void ZeMakeParamLock(ZeAudioPlugin& plugin)
{
    auto lock = std::make_unique<ZeParamLock>(&plugin);
    ZeParamLock* view = lock.get();
    plugin.AdoptParamLock(view, std::move(lock));
}
