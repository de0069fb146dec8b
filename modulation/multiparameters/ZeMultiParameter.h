// ZeMultiParameter: one macro control of a plug-in, a value that moves any set of the plug-in's
// parameters through its links, with modes, smoothing, switch times, steps, banks and value texts;
// ZeMultiParameterLink, the form of link it keeps.
#pragma once

#include "modulation/ZeLearnRing.h"
#include "modulation/ZeMappingHandOver.h"
#include "modulation/ZeParameterLinkOwner.h"
#include "modulation/multiparameters/ZeTextList.h"
#include "plugin/parameters/ZeParameter.h"
#include "plugin/parameters/kinds/ZeFeatureParameters.h"
#include "presets/ZeCurrentPreset.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <vector>

class ZeControl;
class ZeModulationSource;
class ZePresetManager;
class ZePresetObject;
class ZeMultiParameter;
class ZeValueBinding_ChoiceList;

/// A link of a multiparameter: a parameter link with one target value per bank and the switch that
/// interpolates between neighbouring banks.
class ZeMultiParameterLink final : public ZeParameterLink
{
public:
    static constexpr int32_t kBankValues = 129;

    explicit ZeMultiParameterLink(ZeAudioPlugin* plugin);

    /// The link's attributes, then, in "Banks" mode, "Interpolate", "ExtRes" and the first bank
    /// count bank values as the element's binary value (64-bit doubles; older trees without
    /// "ExtRes" hold 32-bit floats). Outside "Banks" the bank values are reset to 0.5. Loaded bank
    /// values are clamped to 0..1.
    void StoreBanks(ZeStoreContext& context, const ZeMultiParameter& owner);

    double m_bankValues[kBankValues];
    bool m_interpolate = true;
};

/// The "Value" parameter of a multiparameter: its host face (name, steps, texts and the switch
/// position that a value from outside moves when the switch time is 0).
class ZeMultiParameterValue final : public ZeDoubleParameter
{
public:
    explicit ZeMultiParameterValue(ZeMultiParameter& owner);

    bool SetNormalizedValue(double position) override;
    double GetNormalisedValue() override;
    int32_t GetStepCount() override;
    ZeString GetValueText() override;
    ZeString GetValueTextAt(double position) override;
    double NormalizedFromText(const ZeString& text) override;
    bool HasOwnDisplayName(const ZeString& id) const override;
    ZeString GetDisplayName(bool full) const override;

private:
    ZeMultiParameter& m_multi;
};

/// One multiparameter. Owned by its plug-in's list (ZeMultiParameterList), which outlives it; its
/// index is its fixed slot: its "Value" is the host parameter "Param " + (index + 1) of the group
/// "MultiParameters". UpdateBlock runs on the audio thread (trying the object lock: a busy list
/// leaves the targets for the next block); everything else on the GUI or host threads, where a
/// busy lock throws "Could not acquire lock.". An atomic guard makes a nested or concurrent
/// application of the same multiparameter return at once.
class ZeMultiParameter final : public ZeParameterLinkOwner<ZeMultiParameter>
{
public:
    enum : int32_t
    {
        kNormal = 0,
        kSwitch = 1,
        kTrigger = 2,
        kBanks = 3,
        kMeter = 4,
    };
    static constexpr int32_t kExpressionValueMode = 9;
    /// The editor mode "Title enable button": the multiparameter switches its group on and off.
    static constexpr int32_t kTitleEnableButtonMode = 17;
    static constexpr uint32_t kDefaultColor = 0x808080;

    ZeMultiParameter(ZeAudioPlugin* owner, int32_t index);
    ~ZeMultiParameter() override;

    /// Deletes every link and returns every setting to the value of a new multiparameter.
    void SetupParameters();
    /// SetupParameters (the manager's and the learn menu's "Reset"), then the change is announced
    /// (OnChange, posted), so that the controls and windows showing the multiparameter follow.
    void Reset() override
    {
        SetupParameters();
        PostChange();
    }
    /// The base attach (every link gets the plug-in and the object lock), then, under the object
    /// lock, "Value" takes the Immediate behaviour of its targets: set when any enabled link's
    /// target has it, else cleared; a "Trigger" with Randomizer is Immediate whatever it drives.
    /// Throws "Could not acquire lock." when the lock cannot be taken.
    void AttachLinks() override;
    /// Works "Value"'s Immediate behaviour out again from the links, the mode and Randomizer, as
    /// AttachLinks does; the editor calls it after a change of the mode or of Randomizer. The
    /// caller holds the multiparameter's lock.
    void UpdateImmediate();
    /// Registers "Value", "Enabled" and "Visible" (and, when exposed, the timing parameters) with
    /// the plug-in's host list.
    void RegisterHostParameters();
    /// "Param " + (index + 1) as the value's name and short name.
    void SetHostNames();
    /// The host faces of the links ("Parameter 1 Value" ...) made or deleted as they are wanted;
    /// true when that changed the plug-in's parameter set.
    bool CreateLinkParametersIfNeeded();

    // ---- value application (audio thread through UpdateBlock, else GUI and host threads) ----
    /// Computes the effective value and pushes it through every enabled link; true when applied.
    /// notify announces the change of "Value"; force makes the current value jump to the value.
    bool ApplyValue(bool notify, bool force) { return Apply(notify, force, true); }
    /// Clamps to the range, stores and applies (notifying).
    void SetValue(double value);
    double GetValue() const noexcept { return Value.GetValue(); }
    /// The value last applied to the links (the smoothed value in "Normal" and "Banks").
    double GetCurrentValue() const noexcept { return m_current; }
    double GetSwitchPosition() const noexcept { return m_switchPosition; }
    bool IsTransitionRunning() const noexcept { return m_transition; }
    /// A random value (small: within 0.1 of the value) applied at once; nothing unless randomisable.
    void Randomize(bool small);
    void UpdateSteps();
    /// "Enabled" or "Speed" changed (posted, GUI thread): the plug-in's list works out again whether
    /// the per-block walk is needed (ZeMultiParameterList::UpdateActive).
    void OnTimingParameterChanged();
    /// "Value" changed (posted, GUI thread): the step sizes follow, then the editor's controls.
    void OnValueParameterChanged();
    void ResetTransitionState();
    /// Ends a running transition at once (the list's second pass and a reorder).
    void ResetTransition();
    bool NeedsBlockUpdate();
    /// Smoothing and transitions of one block (audio thread).
    void UpdateBlock(int32_t samples);
    /// "Meter": the value follows the first enabled link's target (audio thread).
    void UpdateMeter();
    /// GUI thread: hands the links' current mappings to the block walk when they changed (skipped
    /// while the link list is busy; the next call catches up). True when it handed them over.
    bool RefreshMappings();
    bool IsSwitchOn() const noexcept;
    /// An application refused by a busy lock waits for the next block.
    bool HasRetry() const noexcept { return m_retry.load(std::memory_order_relaxed); }
    void StartTransition(bool setValue);
    bool HasTimedBehaviour() const noexcept;
    /// The bank value of a link at bank i and fraction f (nearest bank r when not interpolating),
    /// with the value power and the shape.
    double GetBankValue(ZeMultiParameterLink& link, int32_t i, double f, int32_t r) noexcept;
    double GetBankValueAt(ZeMultiParameterLink& link, double x) noexcept;
    /// The first link's mapping of x (x itself in "Banks" or without links).
    double MapThroughFirstLink(double x) noexcept;
    /// The value whose mapping through the first link gives that link's target its current value
    /// (the nearest end when no value reaches it), into value. False, value untouched: outside
    /// "Normal" and "Switch", without an enabled first link to a parameter of the list, or when the
    /// current value maps to the target's value already (on the target's own steps). Waits for the
    /// object lock. GUI thread.
    bool ComputeValueFromLinks(double& value);
    /// The bank weights of an XY pad over count banks at (x, y) with the distance exponent.
    static void ComputeXYWeights(int32_t count, double x, double y, double exponent, double* weights) noexcept;

    // ---- dependents ----
    bool AddDependent(int32_t index);
    bool RemoveDependent(int32_t index);
    void ClearDependents();
    std::vector<int32_t> GetDependents() const;

    // ---- texts and queries ----
    /// In value mode "Expression" only: the template parsed and the "Text to value" formula compiled
    /// from VMExpression and VMExpressionToValue; true. Any other value mode: false.
    bool PrepareValueModeExpression();
    /// The dependents that this one's expressions make (its links' formulas and, in value mode
    /// "Expression", the template's blocks and the "Text to value" formula): it is made a dependent
    /// of each multiparameter they read.
    void RegisterExpressionDependencies();
    ZeString GetValueText(double x);
    double GetValueFromText(const ZeString& text);
    /// The value a typed text stands for in the value mode, and the text of a value (the value
    /// bindings' conversion, ZeMultiParameterValueEntry).
    double TextToValue(const ZeString& text) { return GetValueFromText(text); }
    ZeString ValueToText(double value) { return GetValueText(value); }
    /// The unit of the value's entry dialog's helper, chosen by the last word of the value text:
    /// the tempo panel for "ms" (a text of 4 characters or more), the note panel of 20 to 20000 Hz
    /// for "kHz" and for "Hz" from a leading integer of 20 on; none otherwise. The dialog and its
    /// helper are the editor's (ZeMultiParameterValueEntry::AddValueEntryHelper).
    enum class EntryHelper
    {
        None,
        Tempo,
        Notes,
    };
    EntryHelper GetValueEntryHelper();
    bool IsContinuous() const noexcept;
    /// The items of a stepped control, made once into slot (an existing binding is returned as it
    /// is): in "Banks" one item per bank (its check name when set, else its name; "1" to the bank
    /// count in value mode 7), else the value texts of max(step count, 2) steps. The binding holds the
    /// current item and, as default, the default value's item.
    ZeValueBinding_ChoiceList& CreateItemBinding(std::unique_ptr<ZeValueBinding_ChoiceList>& slot);
    /// The host step count of "Value".
    int32_t GetHostStepCount() const noexcept;
    bool IsShown(bool requireName) const noexcept;
    /// IsShown without the name, and, with a visibility master, only while the master's value is
    /// at least 0.5.
    bool IsShownWithMaster() const noexcept;
    /// The developer tools' refresh of a named multiparameter: transition reset, applied again
    /// (not a randomizer trigger, not one that drives other multiparameters), the name trimmed and
    /// the links that are off deleted.
    void Refresh();
    /// Not owned; null: none.
    ZeMultiParameter* m_visibilityMaster = nullptr;
    bool IsActive() const noexcept;
    /// In use: a spacer, a meter, named, with dependents or an enabled link (stored only then).
    bool IsInUse() const noexcept;
    /// Whether "Value" of this one is driven by the XY pad of the previous multiparameter.
    bool IsXYSlave() const noexcept;
    /// Whether the banks lie on a plane whose points carry the bank names (the X of an XY pad with
    /// one point per bank): banks mode, more than two banks, the XY pad flag, and a multiparameter
    /// after this one in the plug-in's list to give the second axis.
    bool UsesBankNames() const noexcept;
    ZeString GetFullName() const;
    /// The text that names this multiparameter's slot among the plug-in's parameters:
    /// "MultiParameters - " + the short name of "Value" ("Param " + index + 1). Renames and
    /// renumberings map these texts.
    ZeString GetIdentityText() const;
    /// After parameters were renamed or moved (a reorder of the list): every link's target name goes
    /// through the rename table and the prefix pairs (oldPrefixes[i] becomes newPrefixes[i]) and is
    /// found again; the links' formulas renumber their "mp" references by the same table (it maps
    /// identity texts); in value mode "Expression" the template and the "Text to value" formula are
    /// renumbered as well (VMExpression and VMExpressionToValue follow). Takes the object lock.
    void RenameReferences(const ZeHashMap<ZeString, ZeString>& names, const std::vector<ZeString>& newPrefixes,
                          const std::vector<ZeString>& oldPrefixes);
    ZeString GetGroupTitle() const;
    /// The help text of the controls made for this multiparameter, from "Info": in the order modes
    /// only the part from the first "<" on (the part before it lists the items); "#" followed by a
    /// key stands for the built-in text of that key; a text without markup gets "<p>" for each line
    /// feed.
    ZeString GetHelpText() const;
    ZeString GetLabel(bool markup, bool withGroup) const;
    /// The name shown in lists: group + " - " + name, or the name.
    ZeString GetDisplayName() const;
    void ClearBankNames();
    void ResizeBankNames();
    int32_t GetIndex() const noexcept { return m_index; }
    void SetIndex(int32_t index) noexcept { m_index = index; }
    ZeAudioPlugin* GetPlugin() const noexcept { return m_owner; }
    ZeMultiParameterLink* GetBankLink(int32_t i) const noexcept
    {
        return static_cast<ZeMultiParameterLink*>(GetLink(i));
    }

    // ---- banks ----
    /// Selects bank: the value at the bank's position, applied.
    void SelectBank(int32_t bank);
    /// Each link's bank value at bank becomes its target's current value (0 without a target).
    void SaveBank(int32_t bank);

    // ---- quick learn and the switch-time report (ZeMultiParameter_QuickLearn.cpp; GUI thread). The
    // multiparameter's menu, its controls' clicks and gestures are the editors'
    // (ZeMultiParameterMenu, ZeMultiParameterControls) ----
    /// Makes this the plug-in's quick-learn target (the one there was stops): the next parameter
    /// the user moves is attached by QuickLearnAttach.
    void StartQuickLearn();
    void StopQuickLearn();
    bool IsQuickLearning() const noexcept { return m_quickLearning; }
    /// The plug-in's quick-learn target, or null.
    static ZeMultiParameter* GetQuickLearnTarget(ZeAudioPlugin* plugin) noexcept;
    /// Reset, then one full-range link to the parameter; the name and group come from the
    /// parameter's display name ("group - name"), the value from its current value, the value mode
    /// follows the first parameter and the default becomes defaultValue.
    void QuickLearnAttach(int32_t parameterIndex, double defaultValue);
    /// The lines of the switch-time report ("MP {0} name {1} switch time {2}"), empty when no
    /// multiparameter has a switch time of at least 1e-5.
    static ZeString BuildSwitchTimeReport(ZeAudioPlugin& plugin);
    /// GUI thread (the plug-in's periodic update): the first parameter moved while quick learning
    /// becomes the multiparameter's one link, and the plug-in's editor hears it
    /// (ZeAudioPluginEditorInterface::OnItemLearned); the moves are handed over through a fixed ring
    /// from whichever thread reported them.
    void ProcessQuickLearnRequests();
    /// The change post of the link owner, for the menu's "Quick learn" on the editor side.
    using ZeParameterLinkOwner<ZeMultiParameter>::PostChange;
    /// The click on the multiparameter's switch or trigger button, as far as it is the model's (the
    /// editor's ZeMultiParameterControls::OnSwitchClicked refreshes the controls after it and
    /// announces the value): a trigger goes to 1, a switch flips. A randomizer trigger (or one that
    /// acts like a randomizer) without switch time fires at once under the plug-in's two locks as
    /// one undo step and ends back at 0, so that every click fires again (true: it fired so, and
    /// its value needs no announcing); otherwise the switch moves over its switch time (a trigger
    /// falls back by itself). GUI thread; "Could not acquire lock." when the locks cannot be had.
    bool PressSwitch();

    /// The randomising mark: set while a bank randomisation runs the plug-in's random action
    /// around this multiparameter; its settings window is then left open by the closing operations.
    bool IsRandomizing() const noexcept { return m_randomizing; }
    void SetRandomizing(bool on) noexcept { m_randomizing = on; }

    // ---- stored form (ZeMultiParameter_Store.cpp) ----
    /// The settings as attributes of the context's element (not the links).
    void Store(ZeStoreContext& context);
    /// Store under the root plug-in's three locks when loading; withLinks adds the link pass.
    void StoreLocked(ZeStoreContext& context, bool withLinks);
    /// The links as "Parameter" sub-elements; after a load the transition ends.
    void StoreLinkPass(ZeStoreContext& context);
    /// The preset form: the name dialog ("name" and "info", proposing the multiparameter's name
    /// and info; false when cancelled), then the whole multiparameter in "Data".
    bool SavePreset(ZeXMLElement& preset, int32_t presetIndex = 0, ZeControl* parent = nullptr,
                    bool alreadyNamed = false, const ZeString& proposedName = ZeString());
    /// Loads the whole multiparameter from "Data" in one undo step under the plug-in lock, then
    /// refreshes the controls and shows the parameter replacement log. A preset without "Data"
    /// throws "Value doesn't have correct format." and changes nothing.
    bool LoadPreset(ZeXMLElement& preset, ZeControl* window = nullptr);
    /// The multiparameter's own presets (the plug-in's name + "MultiParameter"), made on first use;
    /// its current preset is CurrentPreset.
    ZePresetManager& GetPresets();
    /// Custom plug-in data: the value under the attribute (offset + index + 1).
    void SaveValueToElement(ZeXMLElement& element, bool inPreset, int32_t offset);
    void LoadValueFromElement(ZeXMLElement& element, double* values, bool inPreset, int32_t offset);

    // ---- settings (SetupParameters gives names, ranges and defaults) ----
    ZeSwitchParameter Enabled;
    ZeSwitchParameter Visible;
    ZeMultiParameterValue Value{*this};
    ZeValueParameter_SquareTime Speed;
    ZeValueParameter_SquareTime SwitchTime;
    ZeValueParameter_IntOff StepCount;
    ZeString Name;
    ZeString Group;
    ZeString Info;
    int32_t Mode = kNormal;
    int32_t ValueMode = 0;
    int32_t GUIEditorMode = 0;
    int32_t GUIPanelType = 0;
    bool GUISameRow = false;
    bool GUISeparateCollapse = false;
    bool GUICollapsed = false;
    bool GUIResizable = true;
    bool GUIResizableY = false;
    bool GUIShowName = true;
    bool GUIAllowSteppedContinous = false;
    bool GUIFineControl = false;
    bool GUIAdvanced = false;
    bool GUILockable = false;
    bool GUIRandomizable = true;
    bool MachineLearningEnable = true;
    bool GUIFuncDisabled = false;
    bool Storable = true;
    bool StorableInPresets = true;
    bool ControlsMPs = false;
    bool GenerateDoc = true;
    uint32_t GUIColor = kDefaultColor;
    uint32_t GUIGroupColor = kDefaultColor;
    int32_t GUISelectedTab = 0;
    bool MinIsOff = false;
    bool MaxIsOff = false;
    bool OriginIsOff = false;
    double Origin = 0.0;
    ZeString VMExpression;
    ZeString VMExpressionToValue;
    bool Randomizer = false;
    bool ActLikeRandomizer = false;
    bool XYPad4Banks = false;
    double XYRatioPower = 3.0;
    double BankValuePower = 1.0;
    bool CyclicMode = false;
    int32_t BankCount = 4;
    /// The banks' names ("BankName0" ...), one per bank; a bank past the list has the list's own
    /// text, which is empty: no name.
    ZeTextList BankName;
    /// The banks' second names for check boxes and selectors ("BankNameCheck0" ...); an empty one
    /// gives way to the bank's name. Past the list, the list's own (empty) text.
    ZeTextList BankNameCheck;
    /// Shared flag of the parameter lock: a locked multiparameter ignores values from custom data.
    bool* m_lockIndicator = nullptr;
    /// The "Title enable button" multiparameter of this one's group (ZePluginModulation::LinkGroupEnablers):
    /// while its value is below 0.5 the custom GUI's controls of this one are disabled. Not owned
    /// (a multiparameter of the same plug-in); null: none.
    ZeMultiParameter* m_groupEnabler = nullptr;
    /// The multiparameter that a custom GUI's XY pad pairs with this one, each the other's partner;
    /// cleared when a custom GUI attaches another control to this one. Not owned; null: none.
    ZeMultiParameter* m_xyPartner = nullptr;
    /// The modulation sources that offer a button of their own to a custom GUI ("modulationbutton"
    /// controls ask the first one). Not owned: a plug-in that gives its multiparameters sources
    /// fills the list and keeps the sources alive as long as the multiparameters; empty otherwise.
    std::vector<ZeModulationSource*> m_modulationSources;
    /// The preset manager's current preset ("CurrentPresetID", "CurrentPresetName").
    ZeCurrentPreset CurrentPreset;

protected:
    ZeAudioPlugin* GetLinkPlugin() const noexcept override { return m_owner; }
    std::unique_ptr<ZeParameterLink> MakeLink() override;
    void StoreLink(ZeParameterLink& link, ZeStoreContext& context) override;

private:
    friend class ZeMultiParameterValue;
    bool Apply(bool notify, bool force, bool wait);
    void PushThroughLinks(double c, bool refresh);
    bool PublishMappings();
    ZeMultiParameter* Neighbour(int32_t offset) const noexcept;
    bool IsSteppingContinuous() const noexcept;
    double Quantise(double c) const noexcept;
    ZeString GetBankName(int32_t i) const;

    ZeAudioPlugin* m_owner;
    int32_t m_index;
    ZeValueModeExpression m_valueModeExpression;
    double m_current = 0.5;
    bool m_transition = false;
    double m_switchPosition = 0.0;
    double m_direction = 0.0;
    double m_previousTrigger = 0.0;
    bool m_quickLearning = false;
    bool m_randomizing = false;
    ZeLearnRing m_quickLearnRing;
    std::atomic<int32_t> m_applyGuard{0};
    std::atomic<bool> m_retry{false};
    std::atomic<int32_t> m_textGuard{0};
    std::atomic<int32_t> m_valueGuard{0};
    std::vector<int32_t> m_dependents;
    std::atomic<int32_t> m_dependentCount{0};
    mutable std::shared_mutex m_dependentsLock;
    // The links' mappings as the block walk reads them: each link is a large object, a record is a
    // few words, so the walk touches a few lines instead of the links themselves.
    ZeMappingHandOver<ZeLinkMapping> m_mappings;
    std::vector<ZeLinkMapping> m_mappingScratch;
    std::atomic<bool> m_mappingsStale{false};
    std::unique_ptr<ZePresetObject> m_presetObject;
    std::unique_ptr<ZePresetManager> m_presets;
};
