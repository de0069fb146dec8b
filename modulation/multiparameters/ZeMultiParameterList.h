// ZeMultiParameterList: a plug-in's fixed list of multiparameters as a part of the plug-in (set-up,
// per-block update, host registration, the stored list in two passes), the list operations
// (reorder, move, reset, defaults, templates, bank editing) and ZeUndoStoreGuard.
#pragma once

#include "modulation/multiparameters/ZeMultiParameter.h"
#include "plugin/core/ZePluginPart.h"

#include <functional>
#include <memory>
#include <vector>

/// Makes one user action one undo step of the root plug-in: the first guard of an action stores a
/// settings snapshot and raises the root's undo nesting count (its undo suspension) until it ends;
/// guards opened while the count (or the process-wide one) is above 0 stay empty. GUI thread.
class ZeUndoStoreGuard
{
public:
    explicit ZeUndoStoreGuard(ZeAudioPlugin* plugin);
    ~ZeUndoStoreGuard();
    ZeUndoStoreGuard(const ZeUndoStoreGuard&) = delete;
    ZeUndoStoreGuard& operator=(const ZeUndoStoreGuard&) = delete;

private:
    ZeAudioPlugin* m_root = nullptr;
};

/// The settings a template may carry besides name and group ("Save template"'s boxes).
struct ZeTemplateInclude
{
    bool index = true, origin = true, color = true, groupColor = true, editorMode = true, panelType = true;
    bool separateCollapse = true, visible = true, resizable = true, resizableY = true, showName = true;
    bool allowSteppedContinuous = true, fineControl = true, advanced = true, lockable = true, randomizable = true;
};

/// Owned by its plug-in (ZeAudioPlugin::CreateMultiParameters), which outlives it; the count never
/// changes. ProcessBlock runs on the audio thread under the plug-in's locks (it never allocates or
/// waits); Prepare under the plug-in lock; the rest on the GUI thread.
class ZeMultiParameterList final : public ZePluginPart
{
public:
    ZeMultiParameterList(ZeAudioPlugin* plugin, int32_t count);
    ~ZeMultiParameterList() override;
    ZeMultiParameterList(const ZeMultiParameterList&) = delete;
    ZeMultiParameterList& operator=(const ZeMultiParameterList&) = delete;

    int32_t GetCount() const noexcept override { return static_cast<int32_t>(m_items.size()); }
    ZeMultiParameter& Get(int32_t index) noexcept { return *m_items[static_cast<size_t>(index)]; }

    // ---- the part's duties ----
    /// The active flag recomputed, every transition reset.
    void Prepare() override;
    /// Before the block: the update scan, then every meter and every moving multiparameter.
    void ProcessBlock(float** inputs, int32_t n) override;
    /// The plug-in's periodic update (GUI thread): every multiparameter learns the moves reported
    /// since and hands its changed link mappings to the block walk.
    void ProcessIdle() override;
    void RegisterParameters() override;
    /// Every multiparameter's link parameters made or dropped by its "Assignable parameter ranges".
    /// Whether a multiparameter moves in this block (a transition, a value not yet reached).
    bool NeedsShortBlocks() override;
    bool UpdateParameterBlocks() override;
    /// Whether a multiparameter's link targets the host parameter at index.
    bool TargetsParameter(int32_t index) const noexcept override;
    /// Every multiparameter's links find their targets by name, under its lock (tried: a
    /// busy one throws "Could not acquire lock.", those before it stay resolved).
    void ResolveLinks() override;
    /// Every multiparameter's refresh step (ZeMultiParameter::Refresh).
    void RefreshItems() override;
    /// Every link formula compiled again (each under its formula's lock), then the dependents made
    /// again from them (RegisterDependencies).
    void RecompileLinks() override;
    /// ZeAudioPlugin::UpdateMultiParameters: every enabled multiparameter (ZeMultiParameter::IsActive;
    /// a "Trigger" one that is switched on excepted) takes the value its first link gives back from its
    /// target when it differs (ComputeValueFromLinks; the targets stay), refreshes, and posts its
    /// change unless it is learning.
    void UpdateItems(bool recompute, bool refresh) override;
    /// Every link whose target name equals name (ignoring case), as (0, multiparameter, link).
    void FindLinksNamed(const ZeString& name, std::vector<ZePluginPartLink>& found) const override;
    /// The multiparameter whose "Value" is parameter, or -1.
    int32_t FindItemOwning(const ZeParameter* parameter) const override;
    /// The label with its group (plain text).
    bool GetItemLabel(int32_t item, ZeString& label) const override;
    bool GetItemValueText(int32_t item, ZeString& text) const override;
    void KeepItemValues(std::vector<double>& values) const override;
    void RestoreItemValues(const std::vector<double>& values, bool advanced) override;
    void ReapplyItems() override;
    void SetItemLockable(int32_t item) override { m_items[static_cast<size_t>(item)]->GUILockable = true; }
    void ResetItemsToDefaults() override;
    bool HasNamedItem() const override;
    void UpdateItemSteps(bool continuous) override;
    /// After an editor's change: the dependents are made again from the link expressions
    /// (RegisterDependencies).
    void ActualiseItemsAfterChange() override;

    /// The plug-in that owns the list (null for a list made without one).
    ZeAudioPlugin* GetPlugin() const noexcept { return m_plugin; }
    /// First pass: each used multiparameter's settings as "MultiParameter" + position children of
    /// the context's element ("MultiParameters"); a multiparameter without child is reset.
    void Store(ZeStoreContext& context) override;
    /// Second pass: the links of the same children (after the host-parameter list is rebuilt).
    void StoreSecondPass(ZeStoreContext& context) override;
    /// After the modulators' links loaded too: the cycles through a multiparameter are broken (its
    /// links back to it go off) and every loaded multiparameter pushes its value to its targets.
    void FinishLinkLoad(ZeStoreContext& context) override;
    /// Every multiparameter with links loses them, under its lock (waited for).
    void ClearLinksForLoad() override;
    /// Whether some multiparameter with links has timed behaviour (the block update runs only then).
    void UpdateActive() noexcept;
    bool IsActive() const noexcept { return m_active.load(std::memory_order_relaxed); }

    // ---- list operations (GUI thread; a step that an operation goes past, a link pass of a reorder
    // or a row of "Defaults > Current values", shows its failure in the plug-in's error box, which
    // its editor object shows; a program without an editor kit logs it) ----
    /// Rewrites the list in a new order: position i receives the settings of old position
    /// permutation[i]; references to moved multiparameters follow. One undo step.
    void Reorder(const std::vector<int32_t>& permutation);
    /// Moves one multiparameter's settings to another position (the others shift). One undo step.
    void MoveTo(int32_t from, int32_t to);
    /// The manager's "Reset" (selected rows), "Current values > Defaults" and "Defaults > Current
    /// values" actions; selected has one flag per multiparameter (missing entries: not selected).
    void ResetSelected(const std::vector<bool>& selected);
    void CurrentValuesToDefaults(const std::vector<bool>& selected);
    void DefaultsToCurrentValues(const std::vector<bool>& selected);
    /// Every multiparameter reset (a full random).
    void ResetAll();
    /// The dependents made again from the link expressions: a multiparameter whose expressions read
    /// "mp" + n is applied again after multiparameter n (after loads, reorders and link edits).
    void RegisterDependencies();

    // ---- templates ("MPTemplate" files; ZeMultiParameterTemplates.cpp) ----
    /// Writes the template of the selected, named multiparameters to path (through a temporary
    /// file and rename). Throws ZeException when the file cannot be written; nothing changes then.
    void SaveTemplate(const ZeString& path, const std::vector<bool>& selected, const ZeTemplateInclude& include);
    /// Applies a template file to every multiparameter matched by group and name; returns the
    /// display names the template did not identify. Throws ZeException ("Duplicate index {0}.",
    /// "Something went wrong, there are not enough free indices.", an index outside the list, or the
    /// file's own errors) with no reordering done. beforeApplying runs once, after the file is read
    /// and before anything changes, and only when the template has an entry: a template without one
    /// changes nothing (the manager closes the multiparameter editors there).
    std::vector<ZeString> ProcessTemplate(const ZeString& path, const std::function<void()>& beforeApplying = {});

    /// Whether the parameter lock keeps the host parameter at index (set by the parameter lock; none:
    /// nothing is locked). Audio thread: the test must not allocate or wait.
    std::function<bool(int32_t)> m_isLocked;

private:
    /// Whether the list steps in this block: some multiparameter enabled, or one retrying.
    bool RunsThisBlock();

    ZeAudioPlugin* m_plugin;
    std::vector<std::unique_ptr<ZeMultiParameter>> m_items;
    std::atomic<bool> m_active{false};
};

/// Sets each item's group-head link (`m_groupEnabler`): every item in editor mode "Title enable
/// button" (17) heads the run of its neighbours, before and after it, whose group texts after their
/// first "#" match its own (ignoring case; the whole text when there is no "#"). A named item of
/// another group ends the run; unnamed items (unused multiparameters) join any run they lie in.
/// Every other link becomes null. The items are not owned. GUI thread.
void LinkItemGroups(ZeMultiParameter* const* items, int32_t count);

/// The bank editing of one multiparameter (the bank menu and rows of its settings editor). The
/// caller holds what the editor holds (the GUI thread); each takes the multiparameter's lock where
/// the audio thread reads what it changes.
class ZeMultiParameterBanks
{
public:
    /// Sorts the banks (names, check names, every link's values): 1 up / 2 down by the selected
    /// link's value (1e-10 tolerance), 3 up / 4 down by name in natural order. Stable.
    static void Sort(ZeMultiParameter& multi, int32_t how, int32_t selectedLink);
    static void Reverse(ZeMultiParameter& multi);
    /// Resamples every link's bank values to count banks (2..128).
    static void Interpolate(ZeMultiParameter& multi, int32_t count);
    static void SingleParameterPerBank(ZeMultiParameter& multi);
    static void SetAllByFirst(ZeMultiParameter& multi);
    static void Distribute(ZeMultiParameter& multi);
    static void Invert(ZeMultiParameter& multi);
    /// Moves bank from to position to (values and both name lists; the others shift).
    static void Move(ZeMultiParameter& multi, int32_t from, int32_t to);
    /// Each bank's name becomes the selected link's target text at the bank's value.
    static void SetNamesByValues(ZeMultiParameter& multi, int32_t selectedLink);
    /// The bank names each followed by a line feed, and back (trimmed; extra lines ignored).
    static ZeString CopyNames(const ZeMultiParameter& multi);
    static void PasteNames(ZeMultiParameter& multi, const ZeString& text);
    /// A random value of bank b on every link: small moves within 0.05 of the value.
    static void Randomize(ZeMultiParameter& multi, int32_t bank, bool small);
};
