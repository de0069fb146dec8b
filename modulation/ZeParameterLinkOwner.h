// ZeParameterLinkOwner: the base of every object that drives parameters through a list of links
// (modulators, multiparameters, the parameter lock): the owned links, their lock, learning and the
// links' stored list.
#pragma once

#include "core/ZeEvent.h"
#include "core/ZeException.h"
#include "core/settings/ZeGlobalDefaults.h"
#include "core/threads/ZeLock.h"
#include "io/xml/ZeXMLElement.h"
#include "modulation/ZeLearnRing.h"
#include "modulation/ZeLinkParameter.h"
#include "modulation/ZeParameterLink.h"
#include "plugin/core/ZeAudioPlugin.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

/// Runs the action as one undo step of the plug-in's root (none when one is open already or undo
/// storing is suspended).
void ZeRunAsUndoStep(ZeAudioPlugin* plugin, const std::function<void()>& action);

/// What a link owner holds while it loads or saves its own presets: the root plug-in's busy count
/// raised (the automation then takes the change for the plug-in's own), and the root's
/// host-parameter, plug-in and process locks in this order (waited for; ZeException "Could not
/// acquire lock." when one cannot be taken, with the ones before it given back). One thread; the
/// root must outlive it.
class ZeLinkOwnerStoreLocks
{
public:
    explicit ZeLinkOwnerStoreLocks(ZeAudioPlugin& root)
        : m_busy(root.m_automationDepth)
        , m_host(root.GetHostParameterLock(), true, 1)
        , m_plugin(root.GetPluginLock(), true, 1)
        , m_process(root.GetProcessLock(), true, 1)
    {
    }
    ZeLinkOwnerStoreLocks(const ZeLinkOwnerStoreLocks&) = delete;
    ZeLinkOwnerStoreLocks& operator=(const ZeLinkOwnerStoreLocks&) = delete;

private:
    struct Busy
    {
        std::atomic<int32_t>& count;
        explicit Busy(std::atomic<int32_t>& c)
            : count(c)
        {
            count.fetch_add(1);
        }
        ~Busy()
        {
            if (count.fetch_sub(1) <= 0)
                count.store(0);
        }
    } m_busy;
    ZeLockGuard m_host;
    ZeLockGuard m_plugin;
    ZeLockGuard m_process;
};

/// The record of a link owner's change event: the owner whose link list changed.
template <class Owner> struct ZeLinkOwnerEventArgs
{
    Owner* owner = nullptr;
};

/// The link list of one owner class. Owns its links. The lock guards the list and every use of the
/// links by the audio thread (which only tries it); the GUI side takes it for every change. While
/// learning, parameter moves reported through RequestLearn (from any thread, the audio thread
/// among them) go into a fixed ring that ProcessLearnRequests empties into LearnValue on the GUI
/// thread (the plug-in's periodic update), never on the reporting thread.
/// Lock order: the plug-in's processing lock, then this lock.
template <class Owner> class ZeParameterLinkOwner : public ZeEventReceiver
{
public:
    using Links = std::vector<std::unique_ptr<ZeParameterLink>>;

    ZeParameterLinkOwner() = default;
    ~ZeParameterLinkOwner() override = default;
    ZeParameterLinkOwner(const ZeParameterLinkOwner&) = delete;
    ZeParameterLinkOwner& operator=(const ZeParameterLinkOwner&) = delete;

    Links& GetLinks() noexcept { return m_links; }
    const Links& GetLinks() const noexcept { return m_links; }
    int32_t GetLinkCount() const noexcept { return static_cast<int32_t>(m_links.size()); }
    ZeParameterLink* GetLink(int32_t i) const noexcept
    {
        return i >= 0 && i < GetLinkCount() ? m_links[static_cast<size_t>(i)].get() : nullptr;
    }
    ZeCriticalSectionLock& GetLock() noexcept { return m_lock; }
    /// Whether the owner has links, for a thread that must not wait (the audio thread deciding
    /// whether to run the owner): the list is looked at under a try of its lock, and a list that
    /// another thread holds (perhaps adding a link) counts as having links, so that the caller goes
    /// on to its own try of the lock instead of reading the list while it changes.
    bool MayHaveLinks() noexcept
    {
        if (!m_lock.TryLockInline())
            return true;
        const bool any = !m_links.empty();
        m_lock.UnlockInline();
        return any;
    }

    bool IsLearning() const noexcept { return m_learning; }
    /// Begins learning: subscribes to the plug-in's parameter changes; with clear every link is
    /// deleted first, else every link forgets what it learned. Throws "Could not acquire lock." when
    /// the list is busy (nothing changes then).
    void StartLearn(bool clear)
    {
        ZeLockGuard guard(m_lock, false, 1);
        if (ZeAudioPlugin* plugin = GetLinkPlugin())
            plugin->OnParameterChanged.AddHandlerUnique(this, &ZeParameterLinkOwner::OnLearnedChange);
        m_learning = true;
        m_clearedForLearning = clear;
        if (clear)
            m_links.clear();
        else
            for (const std::unique_ptr<ZeParameterLink>& link : m_links)
            {
                link->m_learnedMinimum = -1.0;
                link->m_learnedMaximum = -1.0;
            }
    }
    /// Ends learning and removes the links whose learned range is a single value while their
    /// "Value" and "MaxValue" are equal. Throws "Could not acquire lock." when the list is busy.
    void StopLearn()
    {
        ZeLockGuard guard(m_lock, false, 1);
        if (ZeAudioPlugin* plugin = GetLinkPlugin())
            plugin->OnParameterChanged.RemoveHandlersOf(this);
        m_learning = false;
        std::erase_if(m_links, [](const std::unique_ptr<ZeParameterLink>& link) { return !link->HasUsableRange(); });
        guard.Release();
        PostChange();
    }
    bool WasClearedForLearning() const noexcept { return m_clearedForLearning; }

    /// The plug-in's parameter-change handler while learning (any thread): the moved parameter and
    /// its value are handed to the GUI thread, which runs LearnValue.
    void OnLearnedChange(ZePluginEventArgs& args)
    {
        ZeAudioPlugin* plugin = GetLinkPlugin();
        const ZeAudioPluginBase::Parameter* record = plugin != nullptr ? plugin->GetRecord(args.value) : nullptr;
        if (record != nullptr && record->parameter != nullptr)
            RequestLearn(args.value, record->parameter->GetNormalisedValue());
    }
    /// Hands a moved parameter to ProcessLearnRequests while learning (any thread; never allocates
    /// or waits; a full ring drops the move).
    void RequestLearn(int32_t parameterIndex, double value) noexcept
    {
        if (m_learning)
            m_learnRing.Push(parameterIndex, value);
    }
    /// GUI thread: learns every move handed over since the last call, in order. A busy list keeps
    /// the move for the next call.
    void ProcessLearnRequests()
    {
        for (;;)
        {
            if (!m_heldLearn && !m_learnRing.Pop(m_heldIndex, m_heldValue))
                return;
            m_heldLearn = true;
            try
            {
                LearnValue(m_heldIndex, m_heldValue);
            }
            catch (const ZeException&)
            {
                return;
            }
            m_heldLearn = false;
        }
    }

    /// Each link's target value becomes its remembered value (0 for a target outside the list).
    void RememberOriginalValues()
    {
        const ZeAudioPlugin* plugin = GetLinkPlugin();
        for (const std::unique_ptr<ZeParameterLink>& link : m_links)
        {
            const ZeAudioPluginBase::Parameter* record =
                plugin != nullptr ? plugin->GetRecord(link->GetTargetIndex()) : nullptr;
            link->m_valueBackup =
                record != nullptr && record->parameter != nullptr ? record->parameter->GetNormalisedValue() : 0.0;
        }
    }
    /// Every enabled link with a remembered value sets its target back to it.
    void RestoreOriginalValues()
    {
        for (const std::unique_ptr<ZeParameterLink>& link : m_links)
            if (link->m_enabled && link->m_valueBackup >= 0.0)
                link->ApplyTo(link->m_valueBackup);
    }

    /// GUI thread. While learning, records x in the link of that parameter (FindOrAddLink);
    /// announces a change in every case. Throws "Could not acquire lock." before anything changes.
    void LearnValue(int32_t parameterIndex, double x)
    {
        if (m_learning)
        {
            ZeLockGuard guard(m_lock, false, 1);
            GetLink(FindOrAddLink(parameterIndex))->LearnValue(x);
        }
        PostChange();
    }

    /// Links the parameter: the first link whose target it is, or a new "Interval" link to it
    /// appended; that link's "Value" and "MaxValue" take the given values (clamped). Returns the
    /// link's index. Waits for the (recursive) lock; "Could not acquire lock." when it fails.
    int32_t LinkParameter(int32_t parameterIndex, double value, double maxValue)
    {
        ZeLockGuard guard(m_lock, true, 1);
        int32_t index = 0;
        for (; index < GetLinkCount(); ++index)
            if (m_links[static_cast<size_t>(index)]->GetTargetIndex() == parameterIndex)
                break;
        if (index == GetLinkCount())
        {
            ZeAudioPlugin::CheckParameterLinkCount(GetLinkCount() + 1);
            std::unique_ptr<ZeParameterLink> link = MakeLink();
            link->SetTarget(parameterIndex);
            link->m_rangeMode = static_cast<int32_t>(ZeRangeMode::Interval);
            m_links.push_back(std::move(link));
            AttachLinks();
        }
        ZeParameterLink& link = *m_links[static_cast<size_t>(index)];
        link.m_value.SetValue(value);
        link.m_maxValue.SetValue(maxValue);
        return index;
    }
    /// The index of the first link whose target is the parameter, or of a new link to it appended
    /// with the defaults of a new link ("Value" 0, "MaxValue" 1); an existing link keeps its range.
    /// Waits for the (recursive) lock; "Could not acquire lock." when it fails, and the refusal of
    /// a full list ("invalid content") before anything changes.
    int32_t FindOrAddLink(int32_t parameterIndex)
    {
        ZeLockGuard guard(m_lock, true, 1);
        for (int32_t index = 0; index < GetLinkCount(); ++index)
            if (m_links[static_cast<size_t>(index)]->GetTargetIndex() == parameterIndex)
                return index;
        ZeAudioPlugin::CheckParameterLinkCount(GetLinkCount() + 1);
        std::unique_ptr<ZeParameterLink> link = MakeLink();
        link->SetTarget(parameterIndex);
        m_links.push_back(std::move(link));
        AttachLinks();
        return GetLinkCount() - 1;
    }
    /// LinkParameter, giving the link.
    ZeParameterLink* FindOrCreateLink(int32_t parameterIndex, double value, double maxValue)
    {
        return GetLink(LinkParameter(parameterIndex, value, maxValue));
    }

    /// Appends a link to the host parameter at index and attaches the links (GUI thread, under the
    /// lock). A list that holds kMaxParameterLinks already is refused ("invalid content").
    ZeParameterLink* AddLink(int32_t parameterIndex)
    {
        ZeAudioPlugin::CheckParameterLinkCount(GetLinkCount() + 1);
        ZeLockGuard guard(m_lock, false, 1);
        std::unique_ptr<ZeParameterLink> link = MakeLink();
        link->SetTarget(parameterIndex);
        m_links.push_back(std::move(link));
        ZeParameterLink* added = m_links.back().get();
        AttachLinks();
        return added;
    }
    /// Gives every link the owner's plug-in and a pointer to this list's lock, under the lock
    /// (waiting; it is recursive, so a caller may hold it already). Owners add steps that follow
    /// from the links (a multiparameter's value flags). Runs after every load of the list and after
    /// a link was added. Throws "Could not acquire lock." when the lock cannot be taken.
    virtual void AttachLinks()
    {
        ZeLockGuard guard(m_lock, true, 1);
        ZeAudioPlugin* plugin = GetLinkPlugin();
        for (const std::unique_ptr<ZeParameterLink>& link : m_links)
            link->Attach(plugin, &m_lock);
    }
    /// Removes and deletes every link (under the lock).
    void DeleteLinks()
    {
        ZeLockGuard guard(m_lock, false, 1);
        m_links.clear();
    }
    /// The first step of a state load: an owner with links loses them all, under the lock waited
    /// for (the audio thread reads the list). Throws "Could not acquire lock." when it cannot be
    /// taken.
    void DropLinksForLoad()
    {
        if (m_links.empty())
            return;
        ZeLockGuard guard(m_lock, true, 1);
        m_links.clear();
    }
    /// Finds every link's target again by name (after the parameter list changed).
    void ResolveTargets()
    {
        ZeLockGuard guard(m_lock, false, 1);
        for (const std::unique_ptr<ZeParameterLink>& link : m_links)
            link->ResolveTarget();
    }
    /// After the plug-in renamed parameters: every link's target name goes through the rename table
    /// (names may be null) and then the prefix pairs (oldPrefixes[i] becomes newPrefixes[i]), and
    /// takes the index the translated name has now; a name nothing matches keeps name and index.
    void ApplyParameterRenames(const ZeHashMap<ZeString, ZeString>* names, const std::vector<ZeString>& newPrefixes,
                               const std::vector<ZeString>& oldPrefixes)
    {
        ZeAudioPlugin* plugin = GetLinkPlugin();
        if (plugin == nullptr)
            return;
        ZeLockGuard guard(m_lock, true, 1);
        for (const std::unique_ptr<ZeParameterLink>& link : m_links)
        {
            ZeString name = link->GetTargetName();
            int32_t index = link->GetTargetIndex();
            ZeAudioPluginBase::FindParameterWithReplacements(*plugin, names, newPrefixes, oldPrefixes, name, index);
            link->SetTargetName(name);
            link->SetTargetIndex(index);
        }
    }
    /// Whether a link's target is the host parameter at index.
    bool HasLinkTo(int32_t index) const noexcept
    {
        return std::any_of(m_links.begin(), m_links.end(),
                           [index](const std::unique_ptr<ZeParameterLink>& link)
                           { return link->GetTargetIndex() == index; });
    }
    /// Whether an enabled link's target is the parameter of that name (ignoring case).
    bool IsLinkedTo(const ZeString& name) const noexcept
    {
        for (const std::unique_ptr<ZeParameterLink>& link : m_links)
            if (link->m_enabled && link->GetTargetName().EqualsNoCase(name))
                return true;
        return false;
    }

    /// The links as "Parameter" sub-elements of the context's element, each with its "ValueBackup"
    /// when it has one (written only when it differs from -1; a missing one loads as -1). Loading
    /// parses every link before the list is replaced, so a damaged link, or more than
    /// kMaxParameterLinks of them, leaves the old list; the replacement takes the lock.
    void StoreLinks(ZeStoreContext& context)
    {
        const ZeString parameterName("Parameter");
        const ZeHashedString backupKey("ValueBackup");
        if (context.IsSaving())
        {
            for (const std::unique_ptr<ZeParameterLink>& link : m_links)
            {
                ZeXMLElement* item = context.element->AddSubItem(parameterName);
                ZeStoreContext sub = context.Sub(item);
                StoreLink(*link, sub);
                if (std::abs(link->m_valueBackup + 1.0) >= 1e-10)
                    item->SetAttribute(backupKey, ZeVariant(link->m_valueBackup));
            }
            return;
        }
        ZeAudioPlugin::CheckStoredLinkCounts(*context.element);
        Links loaded;
        for (ZeXMLElement* item = context.element->GetFirstSubItem(); item != nullptr; item = item->GetNext())
        {
            // Sub-item names compare without case, as everywhere in the tree (the check of the
            // owner's "ParameterRangesEnabled" finds the same items).
            if (!item->GetName().EqualsNoCase(parameterName))
                continue;
            std::unique_ptr<ZeParameterLink> link = MakeLink();
            ZeStoreContext sub = context.Sub(item);
            StoreLink(*link, sub);
            link->m_valueBackup =
                item->HasAttribute(backupKey) ? ZeLinkValueBackup(item->GetAttribute().ToDouble()) : -1.0;
            loaded.push_back(std::move(link));
        }
        // Waited for: a block that walks the links holds the lock only for its walk, and a load
        // must not fail because it met one.
        ZeLockGuard guard(m_lock, true, 1);
        m_links.swap(loaded);
        AttachLinks();
    }

    /// Replaces the links by 0 to 3 random ones (the count from the shared 48-bit generator), never
    /// two to one target; the owner's own settings stay (a modulator's random settings come from
    /// its preset randomizer just before). Throws "Could not acquire lock." when the list is busy.
    void RandomizeLinks()
    {
        ZeLockGuard guard(m_lock, false, 1);
        m_links.clear();
        const uint32_t bits = ZeRandom::Next() & 0xFFu;
        const int32_t n = static_cast<int32_t>(std::floor(std::pow(static_cast<double>(bits), 0.25)));
        for (int32_t i = 0; i < n; ++i)
        {
            std::unique_ptr<ZeParameterLink> link = MakeLink();
            link->RandomizeTarget();
            const bool taken = std::any_of(m_links.begin(), m_links.end(),
                                           [&](const std::unique_ptr<ZeParameterLink>& other)
                                           { return other->GetTargetIndex() == link->GetTargetIndex(); });
            if (!taken)
                m_links.push_back(std::move(link));
        }
        AttachLinks();
    }

    /// Removes the links that are switched off, keeping the others in order, and attaches the rest
    /// again (the owner's steps that follow from its links), all under the lock.
    void RemoveDisabledLinks()
    {
        ZeLockGuard guard(m_lock, true, 1);
        std::erase_if(m_links, [](const std::unique_ptr<ZeParameterLink>& link) { return !link->m_enabled; });
        AttachLinks();
    }

    static constexpr int32_t kLinkParameterSets = 8;
    /// The first set (0-based) of the later layout, and the order value its sets are made with.
    static constexpr int32_t kFirstLaterLinkSet = 4;
    static constexpr int32_t kLaterLinkSetOrder = 120000;
    using LinkParameterBlock = std::array<ZeLinkParameterSet, kLinkParameterSets>;
    /// Creates the host faces of links 1 to 8 ("Parameter 1 Value" ... "Parameter 8 Range") while
    /// they are wanted (in use by the host, or the plug-in keeps older automation layouts), deletes
    /// them when not. True when it created or deleted the block.
    bool CreateLinkParameters()
    {
        const ZeAudioPlugin* plugin = GetLinkPlugin();
        const bool wanted = ParameterRangesEnabled || (plugin != nullptr && plugin->GetAutomationCompatibilityV10());
        if (wanted == (m_linkParameters != nullptr))
            return false;
        if (!wanted)
        {
            m_linkParameters.reset();
            return true;
        }
        auto block = std::make_unique<LinkParameterBlock>();
        for (int32_t i = 0; i < kLinkParameterSets; ++i)
            for (int32_t j = 0; j < 3; ++j)
            {
                ZeLinkParameter& parameter = (*block)[static_cast<size_t>(i)].parameters[j];
                parameter.Setup(&m_links, &m_lock, i, j);
                // Sets 5 to 8 came with the 12.0 layout: they sort after the older host parameters
                // and are not offered for automation unless the owner's registration says so.
                if (i >= kFirstLaterLinkSet)
                {
                    parameter.SetOrderValue(kLaterLinkSetOrder);
                    parameter.SetFlag(ZeParameterFlag::Automatable, false);
                }
            }
        m_linkParameters = std::move(block);
        return true;
    }
    LinkParameterBlock* GetLinkParameters() const noexcept { return m_linkParameters.get(); }
    /// Keeps the links' host faces marked as in use only while the root plug-in owns or lists one of
    /// the 24 parameter objects of the block (a copied owner may carry a block no host knows).
    void UpdateLinkParametersUse()
    {
        if (!ParameterRangesEnabled || m_linkParameters == nullptr)
            return;
        ZeAudioPlugin* plugin = GetLinkPlugin();
        if (plugin != nullptr)
        {
            ZeAudioPlugin& root = plugin->GetRoot();
            for (const ZeLinkParameterSet& set : *m_linkParameters)
                for (const ZeLinkParameter& parameter : set.parameters)
                    if (root.OwnsParameterObject(&parameter) || root.FindParameterObject(&parameter) >= 0)
                        return;
        }
        ParameterRangesEnabled = false;
    }
    /// The detect-assignable analysis: "Assignable parameter ranges" stays on only while something
    /// of the root plug-in (a link, a controller) targets one of the 24 parameters of the block.
    void KeepRangesWhileTargeted(ZeAudioPlugin& root)
    {
        if (!ParameterRangesEnabled || m_linkParameters == nullptr)
            return;
        ParameterRangesEnabled = false;
        for (const ZeLinkParameterSet& set : *m_linkParameters)
            for (const ZeLinkParameter& parameter : set.parameters)
                if (root.IsParameterTargeted(&parameter))
                {
                    ParameterRangesEnabled = true;
                    return;
                }
    }
    bool AreLinkParametersInUse() const noexcept { return ParameterRangesEnabled; }
    void SetLinkParametersInUse(bool on) noexcept { ParameterRangesEnabled = on; }
    /// "Assignable parameter ranges": the host faces of links 1 to 8 exist (CreateLinkParameters
    /// makes or drops them; the plug-in's reset does it for every owner). Stored by the owners.
    bool ParameterRangesEnabled = false;

    /// Deletes every link; the owners return their own settings to their defaults as well.
    virtual void Reset() { DeleteLinks(); }

    /// The learn menu's own commands (the menu is the editors', ShowLearnMenu in
    /// modulation/editors/ZeLearnActions.h): "Learn" (10) starts learning; "Clear & Learn" (11) and
    /// "Reset" (20) run as one undo step of the root plug-in. False for any other code: the owner's
    /// own rows' (a multiparameter's, ZeMultiParameterMenu::OnMenuCommand).
    bool OnLearnMenuCommand(int32_t code)
    {
        switch (code)
        {
        case 10: StartLearn(false); return true;
        case 11: ZeRunAsUndoStep(GetLinkPlugin(), [this] { StartLearn(true); }); return true;
        case 20: ZeRunAsUndoStep(GetLinkPlugin(), [this] { Reset(); }); return true;
        default: return false;
        }
    }

    ZeEvent<ZeLinkOwnerEventArgs<Owner>> OnChange;

    /// The plug-in whose parameters the links target (null before the owner has one).
    ZeAudioPlugin* GetOwnerPlugin() const noexcept { return GetLinkPlugin(); }

protected:
    /// The plug-in whose parameters the links target.
    virtual ZeAudioPlugin* GetLinkPlugin() const noexcept = 0;
    /// A new link of the owner's form (every link of the list is made here).
    virtual std::unique_ptr<ZeParameterLink> MakeLink() { return std::make_unique<ZeParameterLink>(GetLinkPlugin()); }
    /// Loads or saves one link of the list on its own sub-element.
    virtual void StoreLink(ZeParameterLink& link, ZeStoreContext& context) { link.Store(context); }
    /// Announces a change of the list: OnChange, posted. Inside a plug-in block (ZeAudioThreadScope)
    /// the post is handed to the GUI side without a lock or an allocation and made at the next run
    /// of the global event queue, once however many changes came before it.
    void PostChange()
    {
        if (!ZeAudioThreadScope::IsActive())
            PostChangeNow();
        else if (OnChange.HasHandlers())
            m_deferredChange.Defer();
    }

    Links m_links;
    std::unique_ptr<LinkParameterBlock> m_linkParameters;
    std::atomic<bool> m_learning{false};
    bool m_clearedForLearning = false;
    ZeCriticalSectionLock m_lock;

private:
    void PostChangeNow() { OnChange.Post(ZeLinkOwnerEventArgs<Owner>{static_cast<Owner*>(this)}); }
    static void PostDeferredChange(void* owner) noexcept
    {
        try
        {
            static_cast<ZeParameterLinkOwner*>(owner)->PostChangeNow();
        }
        catch (...)
        {
            ZeLogSystemException("ZeParameterLinkOwner::PostChange");
        }
    }

    ZeDeferredPost m_deferredChange{&PostDeferredChange, this};
    ZeLearnRing m_learnRing;
    bool m_heldLearn = false;
    int32_t m_heldIndex = 0;
    double m_heldValue = 0.0;
};
