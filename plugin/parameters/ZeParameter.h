// The parameter class tree: the base parameter, value parameters and the double, decibel, volume,
// choice, switch and off-text kinds.
#pragma once

#include "bindings/ZeValueBinding.h"
#include "core/ZeColor.h"
#include "core/ZeEvent.h"
#include "core/text/ZeHashedString.h"
#include "core/text/ZeString.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

class ZeAudioPluginBase;
class ZeAudioPluginEditorInterface;
class ZeDoubleParameter;
class ZeModulatorSet;
class ZeParameter;
class ZeParameterModulation;
class ZePresetManagerPluginGroupBase;
class ZeValueBindingDoubleExtended;
class ZeValueBindingIndex;
struct ZeStoreContext;
struct ZeVoiceContext;

/// The argument record of a parameter's change events.
struct ZeParameterEventArgs
{
    ZeParameter* parameter = nullptr;
};

/// A change listener that a set-up subscribes to a parameter's change event (OnChange): the function
/// is called with the receiver and the event's record, and the subscription goes with the receiver.
/// Empty (nothing is subscribed) while either member is null.
struct ZeParameterListener
{
    ZeEventReceiver* receiver = nullptr;
    void (*function)(ZeEventReceiver& receiver, ZeParameterEventArgs& args) = nullptr;
};

/// The gesture record of a parameter's touch event: the control or point concerned, the kind
/// (0 press, 3 release, 4 menu request, -1 consumed) and the modifier byte (bits 4 to 6: keys).
struct ZeParameterTouch
{
    void* item = nullptr;
    int32_t kind = 0;
    uint8_t modifiers = 0;
};

/// The behaviour bits of a parameter.
enum class ZeParameterFlag : uint32_t
{
    Immediate = 1u << 0,                 ///< changes apply at once, never through the change-request event
    Automatable = 1u << 1,               ///< counted among the host parameters the host may automate
    RouteThroughEvent = 1u << 2,         ///< changes go to OnChangeRequest (set on every listed parameter)
    MarksOwner = 1u << 3,                ///< a change sets the owner's parameters-changed mark
    Stored = 1u << 4,                    ///< written and read by the generic stores
    Randomizable = 1u << 5,              ///< random settings may change it
    Modulated = 1u << 6,                 ///< a modulation object exists
    AlwaysStored = 1u << 7,              ///< stored even into trees carrying the restricted mark
    SendsAutomation = 1u << 8,           ///< the host is sent its value by SendAllAutomation
    HostShortName = 1u << 9,             ///< the host list names it by its short name
    FineAutomation = 1u << 10,           ///< timed events use the fine update interval
    Stepped = 1u << 11,                  ///< the value moves in steps (switches, choices)
    Enabled = 1u << 12,                  ///< its controls are enabled
    Visible = 1u << 13,                  ///< its controls are shown
    EndsGroup = 1u << 14,                ///< a tab or group parameter with it ends the group in front of it
    StoreForced = 1u << 15,              ///< a group store writes it even at its default (with its group's)
    NotifyOnControlChange = 1u << 16,    ///< a connected control's change announces the change
    ForwardControlEdits = 1u << 17,      ///< a connected control's edit notification fires OnEdited
    OutputGain = 1u << 18,               ///< the plug-in's output gain (the automatic gain tools correct it)
    SingleValueModulation = 1u << 19,    ///< per-block readers take one modulated value, no block
    PreferShortName = 1u << 21,          ///< GetName(true) answers the short name
    SmartRandomGroup = 1u << 22,         ///< the random settings treat what follows as one group (tabs)
    TrimmedReference = 1u << 23,         ///< GetReferenceText with adjust trims the digits off the text
    ReferenceKeepsLast = 1u << 24,       ///< ... and appends the text's last character again
    ReferenceKeepsSecondLast = 1u << 25, ///< ... and, before it, the second-to-last character
    Morphable = 1u << 26,                ///< the ABCD morph moves it (set by the plug-in class)
};

/// How the generic editor lays a parameter out: the grid it starts, its cells, its size hints and
/// whether it is shown at all, on the main editor or in the "Advanced settings" window. Plain data
/// that the plug-in sets in its constructor; the editor only reads it.
struct ZeEditorHints
{
    /// Parameters per row of the grid that this parameter starts; 0 or less starts none.
    int8_t columnCount = 0;
    /// Places the parameter is moved by in the list before layout (positive: later).
    int8_t moveBy = 0;
    /// Parameter cells the control covers.
    int8_t columnSpan = 1;
    /// Layout ratio x of the control (written only when not 100) or of a group panel (always).
    int16_t layoutRatioX = 100;
    /// Minimal client width of the control (only when positive) or of a group panel (always).
    int16_t minWidth = 0;
    /// Colourize value: a group panel's, taken by the controls after it; a control takes its own
    /// only when the alpha byte is not 0.
    ZeColor colour = ZeColor::FromRGBA(0x80, 0x80, 0x80, 0);
    bool hiddenInEditor = false;
    /// An 8 x 8 spacer follows the control and ends the grid row.
    bool spacerAfter = false;
    /// Copied into option bit 2 of a grid that the parameter starts.
    bool gridFlag = false;
    /// The control's help counts for its parent's help and documentation (the control's
    /// helpCountsForParent).
    bool helpToParent = true;
    bool showInAdvancedWindow = false;
    /// With showInAdvancedWindow: shown on the main editor as well.
    bool alsoOnMainEditor = false;
    /// Scratch mark of the layout's reordering.
    bool moved = false;
};

/// Base of every parameter: the object through which a plug-in exposes one setting to the host, its
/// editor and its processing. Carries the id, help text, behaviour bits, the owner (the plug-in; not
/// owned) and six change events. Values that pass through the base operations are normalised
/// positions 0..1. The owner that embeds or allocates a parameter owns it.
/// Threads: values are written without a lock (GUI thread, audio thread for automation); posting
/// OnChange takes the global event lock (inside a block it is handed over without one), so its
/// handlers run at the next frame tick.
class ZeParameter : public ZeEventReceiver
{
public:
    ZeParameter();
    ~ZeParameter() override;

    // ---- virtual operations, in slot order ----
    /// 1 for a value, 3 a choice, 4 a switch, 7 a group, 8 a tab.
    virtual int32_t GetKind() const;
    virtual ZeValueBinding* GetBinding();
    virtual ZeString GetHelpText() const;
    /// Sets the value from a position and fires OnValueApplied at once (also when unchanged).
    virtual void ApplyNormalizedValue(double position);
    /// Sets the value from a position when it differs and posts OnChange; true when it changed.
    virtual bool SetNormalizedValue(double position);
    virtual double GetNormalisedProcessingValue();
    virtual double GetNormalisedValue();
    /// The position the processing was last given through ApplyNormalizedValue (the value timed
    /// events ramp from); the current position until a value was applied.
    virtual double GetAppliedValue();
    /// Takes the control value over as the processing value.
    virtual void Snapshot();
    virtual void ResetRamp();
    virtual double GetNormalisedDefault();
    /// Number of steps; 0 for a continuous value.
    virtual int32_t GetStepCount();
    /// Brings the value back into its range.
    virtual void Refresh();
    /// Multiplies the represented gain by an amplitude factor; false when the kind has no gain.
    virtual bool ScaleGain(double factor);
    /// The parameter's own randomisation, which the smart random settings run on every host
    /// parameter; nothing here (0). Answers what the kind reports (a count, or 1 for a change).
    virtual int32_t Randomize() { return 0; }
    /// One random step of the shared generator with the amount: 0.5 or more gives a uniform
    /// position in [0, 1), a smaller amount the current position plus amount times a symmetric
    /// value in [-1, 1), clamped to 0..1. RandomizeValue sets the new position and, when it changed,
    /// applies it at once; true when it changed. GUI thread.
    static double RandomPosition(double current, double amount) noexcept;
    bool RandomizeValue(double amount);
    virtual ZeParameterModulation* GetModulation();
    virtual ZeString GetName(bool preferShort) const;
    virtual ZeString GetValueText();
    virtual ZeString GetValueTextAt(double position);
    /// The position a typed text stands for.
    virtual double NormalizedFromText(const ZeString& text);
    /// Loads or saves the value under the reference name (see ZeValueParameter kinds).
    virtual void Store(ZeStoreContext& context, bool force);
    virtual double GetUpperLimit() const;
    /// The gain ramp of a block of n samples scaled by gain: start and per-sample step; true when
    /// the gain changes within the block. The base has no ramp (0, 0, false).
    virtual bool GetRamp(int32_t n, double& start, double& step, double gain);
    /// One value per sample of a block of n: the ramp from the previous to the current processing
    /// position (or the constant), with the modulation of the voice (context may be null) added,
    /// converted to values. The base gives the processing position, modulated.
    virtual void RenderModulatedBuffer(const ZeVoiceContext* context, int32_t n, float* buffer);
    /// RenderModulatedBuffer in double precision, for callers whose arithmetic on the values is
    /// double (pitch in semitones, phase steps, time constants): the ramp, the modulation and the
    /// conversion keep every digit.
    virtual void RenderModulatedBufferDouble(const ZeVoiceContext* context, int32_t n, double* buffer);
    /// The value for the voice now (context may be null): without an active modulation the plain
    /// value (a floating parameter's control value, else the normalised value); otherwise that value
    /// normalised, moved by the modulation for the voice and mapped back. Audio thread.
    double GetModulatedValueNow(const ZeVoiceContext* context);

    // ---- the plug-in framework's hooks ----
    /// The name in the host list: the short name with HostShortName (hostForm), else the name.
    virtual ZeString GetListName(bool hostForm) const;
    /// The text GetListName gives, where the parameter keeps it as it is (no copy); null when it is
    /// made on each call (then GetListName is to be asked). A class that overrides GetListName
    /// overrides this too.
    virtual const ZeString* PeekListName(bool hostForm) const noexcept;
    /// A stamp of the host-form list name: a new one with each change of the names, told apart by
    /// HostShortName; equal stamps mean equal names. 0 when the parameter has none (its list name
    /// is made on each call).
    uint64_t GetListNameStamp() const noexcept
    {
        return m_listNameStamp == 0 ? 0 : m_listNameStamp << 1 | (HasFlag(ZeParameterFlag::HostShortName) ? 1 : 0);
    }
    virtual bool HasOwnDisplayName(const ZeString& id) const;
    virtual ZeString GetDisplayName(bool full) const;
    /// Called for every host-listed parameter by the plug-in's base set-up; nothing here.
    virtual void ResetForSetup();
    /// Called for every parameter of the plug-in's list after ResetForSetup; nothing here.
    virtual void PrepareForSetup();
    /// Called for every host-listed parameter after the list was built; nothing here.
    virtual void ResetState();
    /// Brings the value back to its default (the group reset calls it on every member of a group);
    /// kinds without a value of their own (groups, tabs, files) leave it empty.
    virtual void ResetToDefault();
    /// The current value becomes the value ResetToDefault returns to (the stored default and the
    /// host's default stay). Kinds without a value of their own to keep do nothing.
    virtual void StoreResetValue() {}
    /// ApplyNormalizedValue of the position that SetNormalizedValue has just taken (and reported as
    /// a change), with nothing in between: the same effects, but a kind whose set already wrote
    /// the value that the apply would write skips the second conversion. A kind that adds steps
    /// to ApplyNormalizedValue adds them here too.
    virtual void ApplyTakenNormalizedValue(double position);

    /// The base class's GetAppliedValue and ApplyNormalizedValue, called without the virtual
    /// dispatch by the host's value path for the kinds that keep both as they are.
    double GetBaseAppliedValue() { return m_appliedValue >= 0.0 ? m_appliedValue : GetNormalisedValue(); }
    void ApplyBaseNormalizedValue(double position)
    {
        m_appliedValue = position;
        FireValueApplied();
    }
    /// The position last applied, or a negative number while none was (GetAppliedValue then
    /// answers the current position).
    double GetAppliedPosition() const noexcept { return m_appliedValue; }
    /// Whether a position was applied (the applied position is not negative). Until one was,
    /// GetAppliedValue answers the current position, which a change has just become: a comparison
    /// with it tells nothing about what the processing had, so the first change is applied as it is.
    bool HasAppliedPosition() const noexcept { return !(m_appliedValue < 0.0); }
    /// The applied value alone, for the host path that takes the other steps of
    /// ApplyBaseNormalizedValue in place (the owner's mark, then RunValueAppliedHandlers).
    void WriteBaseAppliedValue(double position) noexcept { m_appliedValue = position; }
    /// OnValueApplied at once; the caller has seen that it has handlers.
    void RunValueAppliedHandlers();

    // ---- notification and set-up ----
    /// Announces a change made in code: the change request or ApplyNormalizedValue, OnEdited when
    /// edited, OnChange posted when post.
    void NotifyChange(bool edited, bool force, bool post);
    /// Posts OnChange (when it has handlers and notification is not suspended); true. Inside a
    /// plug-in block (ZeAudioThreadScope) the post is handed to the GUI side without a lock or an
    /// allocation and made at the next run of the global event queue, once however many changes
    /// came before it.
    bool PostChangeEvent()
    {
        // Nobody listening: nothing to post, and no global lock taken on the audio thread.
        if (OnChange.HasHandlers())
        {
            if (ZeAudioThreadScope::IsActive())
                m_deferredChange.Defer();
            else
                PostChangeEventLocked();
        }
        return true;
    }
    /// Whether a change made inside a block waits for its post.
    bool IsChangePostDeferred() const noexcept { return m_deferredChange.IsListed(); }
    /// Names the parameter and appends it to the owner's parameter list. A short name "~" keeps the
    /// parameter out of the generic stores.
    void Initialize(ZeAudioPluginBase* owner, const ZeString& name, const ZeString& shortName, const ZeString& help);
    /// Chains OnChange to the owner's parameters-changed event (once).
    void ForwardChangeToOwner();
    /// An event handler that announces a change: NotifyChange(true, false, true).
    void OnChangeNotify(ZeParameterEventArgs& args);
    /// The editor object of the plug-in that owns the parameter, or null (no owner, an owner that is
    /// no plug-in with an editor, or no editor object now): what the parameter and its modulation
    /// tell the editor goes there. The owner must be alive. GUI thread.
    ZeAudioPluginEditorInterface* GetPluginEditor() const noexcept;
    /// Makes the plug-in the owner (when given) and adds the parameter to its host list.
    void RegisterAs(ZeAudioPluginBase* plugin, const ZeString& groupText);
    void RegisterIn(ZeAudioPluginBase* plugin, const ZeString& groupText);
    /// The stored attribute name: "#" and the id (long form), else "parameter" and the id.
    /// With adjust and TrimmedReference, the text loses its leading and trailing digits and blanks
    /// (ZeString::TrimDigits); the second-to-last (ReferenceKeepsSecondLast) and then the last
    /// character (ReferenceKeepsLast) of the untrimmed text are appended again.
    ZeString GetReferenceText(bool longForm, bool adjust = false) const;
    /// GetReferenceText as a hashed attribute name, kept until the id or the form changes (stores
    /// ask for it once per parameter and tree).
    const ZeHashedString& GetReferenceKey(bool longForm) const
    {
        return m_referenceKeyForm == (longForm ? 1 : 0) ? m_referenceKey : MakeReferenceKey(longForm);
    }
    /// Counts the keys made by GetReferenceKey in the process: while it stands still, every key
    /// object holds the text it held (copies of keys are compared by address then).
    static uint64_t GetReferenceKeyGeneration() noexcept;
    /// The text of the key GetReferenceKey made last as 8-bit characters, or empty when one of its
    /// characters lies above U+00FF (list readers compare parsed names with it byte for byte).
    std::string_view GetReferenceKeyBytes() const noexcept { return m_referenceKeyBytes; }

    /// The flags are read relaxed: the blocks read them while the GUI side sets some (a link added
    /// to a multiparameter marks its targets) under locks the blocks do not take.
    bool HasFlag(ZeParameterFlag flag) const noexcept { return (GetFlags() & static_cast<uint32_t>(flag)) != 0; }
    void SetFlag(ZeParameterFlag flag, bool on) noexcept
    {
        // One writer at a time (the owner's side); the word goes in whole.
        const uint32_t flags = GetFlags();
        std::atomic_ref<uint32_t>(m_flags).store(on ? (flags | static_cast<uint32_t>(flag))
                                                    : (flags & ~static_cast<uint32_t>(flag)),
                                                 std::memory_order_relaxed);
        MarkSetupChanged();
    }
    uint32_t GetFlags() const noexcept
    {
        return std::atomic_ref<uint32_t>(const_cast<uint32_t&>(m_flags)).load(std::memory_order_relaxed);
    }

    ZeAudioPluginBase* GetOwner() const noexcept { return m_owner; }
    void SetOwner(ZeAudioPluginBase* owner) noexcept
    {
        m_owner = owner;
        MarkSetupChanged();
    }
    ZeAudioPluginBase* GetHostOwner() const noexcept { return m_hostOwner; }
    void SetHostOwner(ZeAudioPluginBase* owner) noexcept
    {
        m_hostOwner = owner;
        MarkSetupChanged();
    }
    /// Counts the changes of the flags, owners and host owners of all parameters in the process,
    /// and of the floating parameters' bindings (SetBinding): it moves on after each write of
    /// them. Code that keeps what it found out about them reads the count first; while it stands
    /// still, they are as they were (any thread, without a lock).
    static uint64_t GetSetupGeneration() noexcept { return s_setupGeneration.load(std::memory_order_acquire); }
    int32_t GetHostIndex() const noexcept { return m_hostIndex; }
    void SetHostIndex(int32_t index) noexcept { m_hostIndex = index; }
    int32_t GetOrderValue() const noexcept { return m_orderValue; }
    void SetOrderValue(int32_t value) noexcept { m_orderValue = value; }
    const ZeString& GetId() const noexcept { return m_id; }
    void SetId(const ZeString& id)
    {
        m_id = id;
        m_referenceKeyForm = -1;
    }
    void SetHelpText(const ZeString& help) { m_help = help; }
    /// While above 0, OnChange is not posted.
    void SuspendNotification() noexcept { ++m_suspendCount; }
    void ResumeNotification() noexcept { --m_suspendCount; }
    int32_t GetSuspendCount() const noexcept { return m_suspendCount; }

    ZeEvent<ZeParameterEventArgs> OnChange;
    ZeEvent<ZeParameterEventArgs> OnValueApplied;
    ZeEvent<ZeParameterEventArgs> OnEdited;
    ZeEvent<ZeParameterEventArgs> OnChangeRequest;
    ZeEvent<ZeParameterEventArgs> OnAutomate;
    ZeEvent<ZeParameterTouch> OnTouch;

protected:
    /// Moves the setup generation on, after the write it follows.
    static void MarkSetupChanged() noexcept { s_setupGeneration.fetch_add(1, std::memory_order_acq_rel); }
    /// The base steps of ApplyNormalizedValue: the owner's mark, then OnValueApplied at once.
    void FireValueApplied();
    /// PostChangeEvent once OnChange has handlers: the post under the global event lock.
    void PostChangeEventLocked();
    /// The deferred post's call, on the side that runs the global event queue.
    static void PostDeferredChange(void* parameter) noexcept;

    static constexpr uint32_t kDefaultFlags =
        static_cast<uint32_t>(ZeParameterFlag::Automatable) | static_cast<uint32_t>(ZeParameterFlag::MarksOwner) |
        static_cast<uint32_t>(ZeParameterFlag::Stored) | static_cast<uint32_t>(ZeParameterFlag::AlwaysStored) |
        static_cast<uint32_t>(ZeParameterFlag::Randomizable) | static_cast<uint32_t>(ZeParameterFlag::SendsAutomation) |
        static_cast<uint32_t>(ZeParameterFlag::Enabled) | static_cast<uint32_t>(ZeParameterFlag::Visible) |
        static_cast<uint32_t>(ZeParameterFlag::EndsGroup);

    uint32_t m_flags = kDefaultFlags;
    double m_appliedValue = -1.0;
    ZeAudioPluginBase* m_owner = nullptr;
    ZeAudioPluginBase* m_hostOwner = nullptr;
    int32_t m_hostIndex = -1;
    int32_t m_orderValue = 0;
    int32_t m_suspendCount = 0;
    /// Renewed (from one process-wide count) by the classes whose list name is their stored
    /// names, each time the names change; 0 in the others. Beside the host index, which a list
    /// building reads with it.
    uint64_t m_listNameStamp = 0;
    static uint64_t NewListNameStamp() noexcept;
    ZeString m_id;
    ZeString m_help;
    const ZeHashedString& MakeReferenceKey(bool longForm) const;

    /// The last reference key made and its form (-1 none, 0 "parameter", 1 "#").
    mutable ZeHashedString m_referenceKey;
    mutable int8_t m_referenceKeyForm = -1;
    mutable std::string m_referenceKeyBytes;
    /// OnChange handed over by a block; taken out of the list when the parameter goes.
    ZeDeferredPost m_deferredChange{&PostDeferredChange, this};

    static std::atomic<uint64_t> s_setupGeneration;
};

/// A parameter with names and the hints that lay its editor control out (the editor makes and
/// connects the control: ZeParameterControls). The name is shown to the host; the short name
/// serves as caption and, through the id, as stored attribute name.
class ZeValueParameter : public ZeParameter
{
public:
    ZeValueParameter();
    ~ZeValueParameter() override;

    ZeString GetName(bool preferShort) const override;
    // Final: the stored names are the list name, which PeekListName hands out without a copy.
    ZeString GetListName(bool hostForm) const final;
    const ZeString* PeekListName(bool hostForm) const noexcept final;

    /// Names a floating parameter and sets its range (the smaller end first) and default
    /// (value = default).
    void SetupRange(ZeAudioPluginBase* owner, const ZeString& name, const ZeString& shortName, const ZeString& help,
                    double minimum, double maximum, double defaultValue);
    /// SetupRange over the two ends in either order, with the zero position first end / (first end
    /// - second end) (-12..12 gives 0.5, 3..-1 gives 0.75).
    void SetupRangeBipolar(ZeAudioPluginBase* owner, const ZeString& name, const ZeString& shortName,
                           const ZeString& help, double firstEnd, double secondEnd, double defaultValue);
    /// Names a floating parameter whose range is set already, with a new default (value = default).
    void SetupDefault(ZeAudioPluginBase* owner, const ZeString& name, const ZeString& shortName, const ZeString& help,
                      double defaultValue);
    /// Names a floating parameter whose range and default are set already (value = default).
    void Setup_Double(ZeAudioPluginBase* owner, const ZeString& name, const ZeString& shortName, const ZeString& help);
    /// Setup_Double for a parameter kept out of every store (the name only, no help), with the
    /// larger of the given order value and the owner's.
    void SetupHidden(ZeAudioPluginBase* owner, const ZeString& name, int32_t order);
    /// SetupRange under its second name.
    void SetupRange_2(ZeAudioPluginBase* owner, const ZeString& name, const ZeString& shortName, const ZeString& help,
                      double minimum, double maximum, double defaultValue);

    // Set-ups over outside variables (ZeParameter_Setups.cpp). The processing owner is the owner
    // given; the order value becomes the owner's minimum order value, or the larger of it and the
    // order given. Bound and value variables: see ZeDoubleParameter::BindStorage. A listener, when
    // given, is subscribed to OnChange; the event is joined to OnChange, so that every change of
    // the parameter fires it too: the owner's OnBoundParameterChange for SetupBound and
    // SetupNamesBound, the given one (when any) for the hidden set-ups.
    /// The range over two ends in either order; the default is what the bound variable holds.
    void SetupBound(ZeAudioPluginBase* owner, const ZeString& name, const ZeString& shortName, double firstEnd,
                    double secondEnd, double* bound, double* value, const ZeParameterListener& listener);
    /// Names a floating parameter whose range and default are set (value = default), without help.
    void SetupNames(ZeAudioPluginBase* owner, const ZeString& name, const ZeString& shortName);
    /// SetupNames, then the storage, the listener and the owner's event.
    void SetupNamesBound(ZeAudioPluginBase* owner, const ZeString& name, const ZeString& shortName, double* bound,
                         double* value, const ZeParameterListener& listener);
    /// A parameter kept out of every store over outside variables. The hidden set-ups take whether
    /// the host-parameter list counts it (the Automatable flag that RegisterParameter reads).
    void SetupHidden(ZeAudioPluginBase* owner, const ZeString& name, double* bound, double* value,
                     const ZeParameterListener& listener, ZeEvent<ZeParameterEventArgs>* event, bool counted,
                     int32_t order);
    /// The storage form of SetupHidden with a range over two ends; the default is what the bound variable holds.
    void SetupHiddenRange(ZeAudioPluginBase* owner, const ZeString& name, double firstEnd, double secondEnd,
                          double* bound, double* value, const ZeParameterListener& listener,
                          ZeEvent<ZeParameterEventArgs>* event, bool counted, int32_t order);
    /// The set-ups' last step: subscribes the listener (when given) to OnChange, then joins the
    /// event (when given) to OnChange. Each once, however often a set-up runs.
    void JoinListeners(const ZeParameterListener& listener, ZeEvent<ZeParameterEventArgs>* event);

    // Single values that plug-in components store beside their parameters: saving writes the
    // attribute only when the value differs from the default; loading reads it, else the default.
    /// Floating values differ by 1e-10 or more; a loaded value is clamped, upper bound first.
    static void StoreAttribute_Double(ZeStoreContext& context, const ZeString& name, double& value, double defaultValue,
                                      double minimum, double maximum);
    static void StoreAttribute_Int(ZeStoreContext& context, const ZeString& name, int32_t& value, int32_t defaultValue);
    static void StoreAttribute_Bool(ZeStoreContext& context, const ZeString& name, bool& value, bool defaultValue);
    /// The same under a name hashed once by the caller (stores of many fixed keys).
    static void StoreAttribute_Int(ZeStoreContext& context, const ZeHashedString& name, int32_t& value,
                                   int32_t defaultValue);
    static void StoreAttribute_Bool(ZeStoreContext& context, const ZeHashedString& name, bool& value,
                                    bool defaultValue);
    /// A value transform of the parameter classes: the square root of the value (NaN below 0).
    static double SqrtTransform(double value) noexcept;

    const ZeString& GetNameText() const noexcept { return m_name; }
    const ZeString& GetShortName() const noexcept { return m_shortName; }
    void SetNames(const ZeString& name, const ZeString& shortName);
    /// Puts the group text in front of the name (group + " - " + name, no second separator after a
    /// group ending in "- "; the name alone without a group); a parameter without a short name
    /// keeps its old name as its short name first.
    void PrefixName(const ZeString& group);
    /// The generic editor's layout hints.
    ZeEditorHints editorHints;
    /// The control flags (0x04: a separate label, 0x20: a rotator knob).
    uint8_t GetControlFlags() const noexcept { return m_controlFlags; }
    void SetControlFlags(uint8_t flags) noexcept { m_controlFlags = flags; }
    /// The second control flag byte: bit 0 asks the modulation buttons for the small form of their
    /// depth display.
    uint8_t GetOptionFlags() const noexcept { return m_optionFlags; }
    void SetOptionFlags(uint8_t flags) noexcept { m_optionFlags = flags; }
    /// The caption of the parameter's controls: the one set with SetCaption, else the short name,
    /// else the name.
    ZeString GetCaption() const
    {
        if (!m_caption.IsEmpty())
            return m_caption;
        return m_shortName.IsEmpty() ? m_name : m_shortName;
    }
    /// A caption for the parameter's controls when the short name, which stays the parameter's key
    /// in stores and in the host list, does not read well on them.
    void SetCaption(const ZeString& caption) { m_caption = caption; }
    /// With a modulation: saves or loads it in the sub-element "MOD" + the compact reference text of
    /// the context's element (found, else appended, in both directions), with the context's two
    /// low flag bits. Nothing without a modulation.
    void StoreModulation(ZeStoreContext& context, bool force);
    /// Creates the modulation object when there is none and sets Modulated (the floating kinds and
    /// ZeModulatedParameter only). With a set (not owned) the modulation's slots draw on its
    /// sources; without, it has direct slots only.
    void EnableModulation(ZeModulatorSet* modulatorSet);
    /// on: EnableModulation; off: deletes the modulation and clears Modulated. True only when
    /// something changed.
    bool SetModulatable(ZeModulatorSet* modulatorSet, bool on);
    /// Adds the parameter to the plug-in's host list and, with a modulation, the modulation's own
    /// parameters after it (ZeParameterModulation::RegisterParameters), all with groupText.
    void RegisterWithModulation(ZeAudioPluginBase* plugin, const ZeString& groupText);

protected:
    friend class ZeParameter;
    /// Written through SetNames only, which renews the list-name stamp.
    ZeString m_name;
    ZeString m_shortName;
    ZeString m_caption;
    uint8_t m_controlFlags = 0x5E;
    uint8_t m_optionFlags = 0;
};

/// The position law and texts of a floating parameter kind.
enum class ZeDoubleLaw : int32_t
{
    Percent,    ///< 0..1 shown as percent
    Time,       ///< fourth-power law over seconds, shown in milliseconds
    Frequency,  ///< log10 of 20 Hz .. 20 kHz, shown as a frequency
    Plain,      ///< the plain number or its format
    LinearTime, ///< seconds 0..1 on a linear law, default 1, shown in milliseconds
};

/// The ramp starts that the voices of one block share. While a thread renders voices for a hold
/// (its Scope open, on the audio thread and on every worker of the block), a floating parameter
/// rendered per sample leaves its ramp start where it is and is listed with the hold instead, once,
/// lock-free: every voice then ramps from the same start, whichever thread renders it and in
/// whatever order. Release, once the block's voices are done, moves each listed start on to its
/// processing value. Nothing here allocates or waits.
class ZeVoiceRampHold
{
public:
    /// Marks the calling thread as rendering voices for the hold until the scope ends.
    class Scope
    {
    public:
        explicit Scope(ZeVoiceRampHold& hold) noexcept;
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        ZeVoiceRampHold* m_previous;
    };

    ZeVoiceRampHold() = default;
    ZeVoiceRampHold(const ZeVoiceRampHold&) = delete;
    ZeVoiceRampHold& operator=(const ZeVoiceRampHold&) = delete;

    /// The hold the calling thread renders voices for, or null.
    static ZeVoiceRampHold* Current() noexcept;
    /// Lists the parameter unless it is listed already.
    void Hold(ZeDoubleParameter& parameter) noexcept;
    /// Every listed parameter's ramp start becomes its processing value, and the list empties. Runs
    /// when no thread renders for the hold any more.
    void Release() noexcept;

private:
    std::atomic<ZeDoubleParameter*> m_head{nullptr};
};

/// A parameter with a floating value: the control value lives in the binding; the processing value
/// is taken over from it by Snapshot, and the decibel and volume kinds ramp between the two.
class ZeDoubleParameter : public ZeValueParameter
{
public:
    explicit ZeDoubleParameter(ZeDoubleLaw law = ZeDoubleLaw::Percent);
    ~ZeDoubleParameter() override;

    int32_t GetKind() const override { return 1; }
    ZeValueBinding* GetBinding() override;
    void ApplyNormalizedValue(double position) override;
    bool SetNormalizedValue(double position) override;
    /// The set left the binding's variable at the position's value: only the applied position and
    /// the notification remain.
    void ApplyTakenNormalizedValue(double position) override;
    double GetNormalisedProcessingValue() override;
    double GetNormalisedValue() override;
    void Snapshot() override;
    void ResetRamp() override;
    double GetNormalisedDefault() override;
    void Refresh() override;
    ZeString GetValueText() override;
    ZeString GetValueTextAt(double position) override;
    double NormalizedFromText(const ZeString& text) override;
    void Store(ZeStoreContext& context, bool force) override;
    double GetUpperLimit() const override { return m_upperLimit; }
    ZeParameterModulation* GetModulation() override;
    /// Back to the reset value when one was kept (StoreResetValue), else to the default.
    void ResetToDefault() override;
    /// Keeps the current value as the reset value, until the default is set again.
    void StoreResetValue() override;
    bool HasResetValue() const noexcept { return m_hasResetValue; }
    /// The kept reset value (plain), meaningful while HasResetValue.
    double GetResetValue() const noexcept { return m_resetValue; }
    /// Without active modulation, or with the ramp-while-modulated flag: the ramp from the ramp
    /// start to the processing value when they differ by 1e-10 per sample or more, else the
    /// constant; the ramp start then moves to the processing value (for voices rendered under a
    /// ZeVoiceRampHold, at the hold's Release).
    void RenderModulatedBuffer(const ZeVoiceContext* context, int32_t n, float* buffer) override;
    /// The same block in double precision; the ramp start moves on in the same way.
    void RenderModulatedBufferDouble(const ZeVoiceContext* context, int32_t n, double* buffer) override;
    /// Takes the modulation over (null removes it) and sets Modulated to match.
    void SetModulation(std::unique_ptr<ZeParameterModulation> modulation) noexcept;
    /// With active modulation, ramp between the two values only when set.
    void SetRampWhileModulated(bool on) noexcept { m_rampWhileModulated = on; }
    bool GetRampWhileModulated() const noexcept { return m_rampWhileModulated; }
    /// The processing value for a voice (context may be null): moved by the modulation of the
    /// voice when it is active, else the plain value. Audio thread.
    double GetVoiceValue(const ZeVoiceContext* context);
    /// The value a block of count samples starts from for a voice: the previous value (the ramp
    /// start) moved by the modulation when it is enabled, else the plain processing value.
    double GetModulatedValue(const ZeVoiceContext* context, int32_t count);

    /// The control value (what the binding holds).
    /// The control value, read relaxed: the blocks read it while the GUI side or a load writes it.
    double GetValue() const noexcept { return std::atomic_ref<double>(Bound()).load(std::memory_order_relaxed); }
    /// The value the processing reads.
    double GetProcessingValue() const noexcept { return *m_working; }
    bool IsProcessingValueSet() const noexcept { return m_processingSet; }
    double GetRampStart() const noexcept { return m_rampStart; }
    double GetMinimum() const noexcept;
    double GetMaximum() const noexcept;
    double GetDefault() const noexcept;
    /// Writes the control value (clamped by the binding); true when it changed.
    bool SetValue(double value);
    /// SetValue then this class's Snapshot for a value that the audio thread writes every block
    /// while other threads read the parameter's position (a meter): with the plain law both copies
    /// are written through relaxed atomic stores, the value unvalidated, so it must lie inside the
    /// range already. Another law takes SetValue and Snapshot themselves. Allocates nothing, no lock.
    void PublishValue(double value);
    void SetRange(double minimum, double maximum);
    void SetDefault(double value);
    void SetFormat(const ZeString& format);
    void SetReferencePosition(double position);
    void SetUpperLimit(double limit) noexcept { m_upperLimit = limit; }
    /// Saves (only when it differs from the binding's default by 1e-10 or more) or loads (the default
    /// when absent, clamped into the range) the value under an attribute name of the caller's.
    void StoreNamed_Double(ZeStoreContext& context, const ZeString& name);
    /// The stored form of a value and back: the value itself here; a kind stored in another form
    /// (the frequency parameter's base-10 logarithm) overrides both.
    virtual double ToStored(double x) const;
    virtual double FromStored(double y) const;
    /// Saves ToStored of the value under key when it differs from defaultValue by 1e-10 or more
    /// (nothing otherwise); loads FromStored of the attribute (defaultValue when it is missing),
    /// clamped into the range with the upper bound first, into the value and the processing value.
    void StoreValue(ZeStoreContext& context, const ZeString& key, double defaultValue);
    /// StoreValue under the parameter's id, or under its name when the id is empty (the range
    /// parameters of a parameter link: "Value" and "MaxValue").
    void StoreValueByName(ZeStoreContext& context, double defaultValue);
    /// Multiplies the value by the factor, clamped to the range (upper bound first), without
    /// notification; true.
    bool MultiplyValue(double factor);
    /// Where 0 lies between the two ends of a bipolar range (0 for other ranges).
    double GetZeroPosition() const noexcept { return m_zeroPosition; }
    void SetZeroPosition(double position) noexcept;
    ZeValueBindingDouble& GetDoubleBinding() noexcept { return *m_binding; }
    /// Whether the binding's class keeps the plain floating law (ze::detail::HasPlainDoubleLaw of
    /// the binding, worked out whenever a binding is set).
    bool HasPlainLaw() const noexcept { return m_linearPosition; }
    /// The kind of the editor's control: a knob, or 0x01 a value button, 0x02 a tracker, 0x04 made
    /// through the parent's captioned-row helpers.
    uint8_t GetControlKind() const noexcept { return m_controlKind; }
    void SetControlKind(uint8_t kind) noexcept { m_controlKind = kind; }

    // ---- storage and the modulated position (ZeParameter_Setups.cpp) ----
    /// Binds the control value to an outside variable and the processing value to another (null:
    /// the parameter's own storage). The variables are the caller's and must outlive the
    /// parameter; binding a new control variable leaves its content as it is.
    void BindStorage(double* bound, double* value) noexcept;
    bool IsBoundOutside() const noexcept { return &Bound() != &m_value; }
    /// The position of the processing value moved by the voice's modulation when that is enabled
    /// and has a slot in use or active analog drift (else the plain position), kept as the last
    /// modulated position. Audio thread (or a voice's reader).
    double GetModulatedPosition(const ZeVoiceContext* voice);
    double GetLastModulatedPosition() const noexcept { return m_lastModulatedPosition; }

protected:
    /// A value moved by the (present) modulation for the voice, through the normalised scale.
    double ModulatedValueFrom(double value, const ZeVoiceContext* context);
    /// Replaces the binding (the kind's class) over the parameter's own storage.
    void SetBinding(std::unique_ptr<ZeValueBindingDouble> binding);
    /// Writes the value into both the control and processing copies (stored state, gain scaling).
    void WriteBoth(double value);
    /// WriteBoth of the value clamped to the range.
    void ScaleTo(double value);
    /// After a rendered block: the ramp start moves to the processing value, or, for a voice
    /// rendered under a voice hold, the parameter is listed with the hold, which moves it later.
    void MoveRampStartAfterBlock() noexcept;
    friend class ZeVoiceRampHold;
    /// The ramp between the gains of the ramp start and of the processing value when they differ by
    /// 1e-10 or more (the ramp start then moves on); else the flat current gain.
    bool RampGains(int32_t n, double& start, double& step, double previousGain, double currentGain);

    /// The control value: the binding's variable (m_value or an outside one).
    double& Bound() const noexcept { return *m_binding->GetTarget(); }
    /// The processing value: m_processingValue or an outside variable.
    double& Working() const noexcept { return *m_working; }

    double m_upperLimit = 1.7e308;
    /// The value kept by StoreResetValue; a new default drops it.
    double m_resetValue = 0.0;
    bool m_hasResetValue = false;
    double m_zeroPosition = 0.0;
    double m_value = 0.0;
    // Declared before the binding: the binding goes first, then the modulation.
    std::unique_ptr<ZeParameterModulation> m_modulation;
    std::unique_ptr<ZeValueBindingDouble> m_binding;
    double m_rampStart = 0.0;
    double m_processingValue = 0.0;
    double* m_working = &m_processingValue;
    double m_lastModulatedPosition = 0.0;
    /// The next parameter listed with the same voice hold.
    ZeDoubleParameter* m_nextHeld = nullptr;
    /// Listed with a voice hold: the ramp start waits for the hold's Release.
    std::atomic<bool> m_rampHeld{false};
    bool m_processingSet = false;
    bool m_rampWhileModulated = false;
    uint8_t m_controlKind = 0;
    /// The binding's class keeps the plain linear position and clamping validation (set with the
    /// binding).
    bool m_linearPosition = false;
};

/// A floating parameter in decibels (-24..24 dB, "{+0.2} dB") with a decibel gain ramp.
class ZeDecibelParameter : public ZeDoubleParameter
{
public:
    ZeDecibelParameter();
    bool ScaleGain(double factor) override;
    bool GetRamp(int32_t n, double& start, double& step, double gain) override;
};

/// A floating parameter whose value v stands for the amplitude v squared (0..1, default 1).
class ZeVolumeParameter : public ZeDoubleParameter
{
public:
    ZeVolumeParameter();
    bool ScaleGain(double factor) override;
    bool GetRamp(int32_t n, double& start, double& step, double gain) override;
};

/// A floating parameter whose binding carries one more pointer: a descriptor, an outside kind whose
/// value decides the texts (for example the type of the equalizer band whose width it edits). The
/// descriptor is not owned and must outlive its use; null at first.
class ZeExtendedDoubleParameter : public ZeDoubleParameter
{
public:
    /// A plain binding (0..1, default 0) with a descriptor slot.
    ZeExtendedDoubleParameter();
    ~ZeExtendedDoubleParameter() override;

    void SetDescriptor(const int32_t* kind) noexcept;
    const int32_t* GetDescriptor() const noexcept;

protected:
    /// Replaces the binding by one of a kind with the descriptor slot (the descriptor is kept).
    void SetExtendedBinding(std::unique_ptr<ZeValueBindingDoubleExtended> binding);

private:
    /// The binding, as its kind with the descriptor.
    ZeValueBindingDoubleExtended* m_extended = nullptr;
};

/// A fourth-power time parameter whose minimum shows a text of its own ("Off" at first).
class ZeOffDoubleParameter : public ZeDoubleParameter
{
public:
    ZeOffDoubleParameter();
    void SetMinimumText(const ZeString& text);
};

/// An index into a table of item texts. The table is borrowed and must outlive the parameter.
class ZeChoiceParameter : public ZeValueParameter
{
public:
    ZeChoiceParameter();
    ~ZeChoiceParameter() override;

    int32_t GetKind() const override { return 3; }
    ZeValueBinding* GetBinding() override;
    bool SetNormalizedValue(double position) override;
    double GetNormalisedValue() override;
    double GetNormalisedDefault() override;
    int32_t GetStepCount() override { return m_count; }
    void Refresh() override;
    ZeString GetValueText() override;
    ZeString GetValueTextAt(double position) override;
    double NormalizedFromText(const ZeString& text) override;
    void Store(ZeStoreContext& context, bool force) override;

    /// Stores the items, names the parameter, and makes index the value and the default.
    void SetupChoice(ZeAudioPluginBase* owner, const ZeString& name, const ZeString& shortName, const ZeString& help,
                     const char* const* items, int32_t count, int32_t index);
    /// The first item equal to the text without case, -1 when none.
    int32_t IndexOfItem(const ZeString& text) const;
    /// The index, read relaxed: the blocks read it while an edit or a load on the GUI side writes
    /// it (every write of the class goes through Index()).
    int32_t GetIndex() const noexcept { return Index().load(std::memory_order_relaxed); }
    /// Binds the index to an outside int (null: its own); the int must outlive the parameter.
    void BindExternal(int32_t* index);
    int32_t GetCount() const noexcept { return m_count; }
    int32_t GetDefaultIndex() const noexcept { return m_defaultIndex; }
    /// Writes the index (clamped to the items); true when it changed.
    bool SetIndex(int32_t index);
    /// Items stored by text (the default) or by index.
    void SetStoredByText(bool byText) noexcept { m_storedByText = byText; }
    /// The style of the editor's control (a switcher unless 0x02): 0x02 selector, 0x04 switcher
    /// arrows, 0x08 captioned row, 0x10 the switcher's flag bit 7.
    uint8_t GetChoiceStyle() const noexcept { return m_style; }
    void SetChoiceStyle(uint8_t style) noexcept { m_style = style; }

private:
    int32_t Clamp(int32_t index) const noexcept;
    /// A stored index of any size clamped to an item.
    int32_t ClampStored(int64_t index) const noexcept;
    ZeString ItemText(int32_t index) const;

    int32_t m_count = 0;
    int32_t m_defaultIndex = 0;
    std::atomic_ref<int32_t> Index() const noexcept { return std::atomic_ref<int32_t>(*m_indexTarget); }

    int32_t m_index = 0;
    int32_t* m_indexTarget = &m_index;
    const char* const* m_items = nullptr;
    std::unique_ptr<ZeValueBindingIndex> m_binding;
    bool m_storedByText = true;
    uint8_t m_style = 0;
};

/// An on/off parameter over its own byte or an outside one.
class ZeSwitchParameter : public ZeValueParameter
{
public:
    ZeSwitchParameter();
    ~ZeSwitchParameter() override;

    int32_t GetKind() const override { return 4; }
    bool SetNormalizedValue(double position) override;
    double GetNormalisedProcessingValue() override { return IsOn() ? 1.0 : 0.0; }
    double GetNormalisedValue() override { return IsOn() ? 1.0 : 0.0; }
    double GetNormalisedDefault() override { return m_default != 0 ? 1.0 : 0.0; }
    int32_t GetStepCount() override { return 2; }
    ZeString GetValueText() override;
    ZeString GetValueTextAt(double position) override;
    /// 0 for the text "0" (any case), 1 for every other text.
    double NormalizedFromText(const ZeString& text) override;
    void Store(ZeStoreContext& context, bool force) override;

    /// Names the switch and sets its value and default.
    void SetupSwitch(ZeAudioPluginBase* owner, const ZeString& name, const ZeString& shortName, const ZeString& help,
                     bool defaultOn);
    /// SetupSwitch with the switch's option integer and control style: bit 0 of the control
    /// options from the style's low bit, bit 2 set for style 0, bit 3 set.
    void Setup_Switch(ZeAudioPluginBase* owner, const ZeString& name, const ZeString& shortName, const ZeString& help,
                      bool state, int32_t option, int32_t style);
    /// SetupSwitch of the instrument globals: the option goes to bit 5 of the display options
    /// (bit 4 set, the two top bits kept, the rest cleared), value is the default and the state.
    void SetupSwitch(ZeAudioPluginBase* owner, const ZeString& name, const ZeString& shortName, const ZeString& help,
                     bool option, bool value);
    /// A switch kept out of every store, off, without help: a sets bit 5 of the display options,
    /// b bit 2 (bit 3 set); bit 3 of the control options is cleared.
    void SetupHiddenSwitch(ZeAudioPluginBase* owner, const ZeString& name, bool a, bool b);
    /// A switch that starts off; style bit 0 asks for the off-text look.
    void SetupSwitchOff(ZeAudioPluginBase* owner, const ZeString& name, const ZeString& shortName, const ZeString& help,
                        int32_t style);
    /// SetupSwitchOff kept out of every store, without help or the off-text look; bit 3 of the
    /// display options marks it hidden, as SetupHiddenSwitch does.
    void SetupSwitchOffHidden(ZeAudioPluginBase* owner, const ZeString& name);
    /// A switch kept out of every store, over an outside byte (null: its own), with the larger of
    /// the given order value and the owner's; counted, the listener and the event as SetupHidden.
    void SetupHiddenSwitch(ZeAudioPluginBase* owner, const ZeString& name, uint8_t* bound, bool state,
                           const ZeParameterListener& listener, ZeEvent<ZeParameterEventArgs>* event, bool counted,
                           int32_t order);
    int32_t GetOption() const noexcept { return m_option; }
    uint8_t GetControlOptions() const noexcept { return m_controlFlags; }
    /// Bit 5: the off-text look that SetupSwitchOff's style asks for.
    uint8_t GetDisplayOptions() const noexcept { return m_displayOptions; }
    /// Read relaxed, as the blocks read a switch while the GUI side or a load writes it.
    bool IsOn() const noexcept { return Target().load(std::memory_order_relaxed) != 0; }
    /// Writes the value; true when it changed (the changed flag is raised in every case).
    bool SetOn(bool on) noexcept;
    bool IsDefaultOn() const noexcept { return m_default != 0; }
    void SetDefault(bool on) noexcept { m_default = on ? 1 : 0; }
    /// Saves (only when it differs from the default) or loads (the default when absent) the switch
    /// under an attribute name of the caller's.
    void StoreNamed_Bool(ZeStoreContext& context, const ZeString& name);
    /// Binds the switch to an outside byte (null: its own).
    void BindExternal(uint8_t* value) noexcept { m_target = value != nullptr ? value : &m_value; }
    /// A momentary on: the value goes on, OnChange runs at once, the value comes back.
    void Pulse();
    /// While Pulse runs its handlers: the momentary "on" is no state for a control to show.
    bool IsPulsing() const noexcept { return m_pulsing; }
    /// Option bit 3: a click on the switch's controls does not pulse it.
    static constexpr int32_t kNoPulse = 0x08;
    /// Option bit 0: the push button of styles 2 and 3 is switchable; bits 1 and 2: its switched
    /// state shows its content with other colour indices.
    static constexpr int32_t kSwitchableButton = 0x01;
    static constexpr int32_t kSwitchedContentA = 0x02;
    static constexpr int32_t kSwitchedContentB = 0x04;
    void SetOption(int32_t option) noexcept { m_option = option; }
    /// The editor's control of the switch by display style: 0 (and any other) a check box, 1 a
    /// caption button of the parent, 2 a push button, 3 a push button with a content border of 10
    /// and the large font.
    int32_t GetDisplayStyle() const noexcept { return m_displayStyle; }
    void SetDisplayStyle(int32_t style) noexcept { m_displayStyle = style; }
    /// The push button's fixed size (styles 2 and 3; 0 each way: the button's own).
    int32_t GetButtonWidth() const noexcept { return m_buttonWidth; }
    int32_t GetButtonHeight() const noexcept { return m_buttonHeight; }
    void SetButtonSize(int32_t width, int32_t height) noexcept
    {
        m_buttonWidth = width;
        m_buttonHeight = height;
    }
    /// The horizontal layout ratio of every control the switch makes (100 unless set).
    int32_t GetLayoutValue() const noexcept { return m_layoutValue; }
    void SetLayoutValue(int32_t value) noexcept { m_layoutValue = value; }
    /// The byte the switch keeps its value in (its own or the bound outside one), for a control
    /// that shows it; it lives as long as the switch (or the outside owner).
    uint8_t* GetValueByte() const noexcept { return m_target; }
    bool IsChanged() const noexcept { return m_changed; }
    void ClearChanged() noexcept { m_changed = false; }

private:
    int32_t m_option = 0;
    int32_t m_displayStyle = 0;
    int32_t m_buttonWidth = 0;
    int32_t m_buttonHeight = 0;
    int32_t m_layoutValue = 100;
    uint8_t m_displayOptions = 0;
    uint8_t m_value = 0;
    std::atomic_ref<uint8_t> Target() const noexcept { return std::atomic_ref<uint8_t>(*m_target); }

    uint8_t* m_target = &m_value;
    /// Set while Pulse runs.
    bool m_pulsing = false;
    bool m_changed = false;
    uint8_t m_default = 0;
};

/// The forms of ZeValueParameter_Int's construction.
enum class ZeIntForm : uint8_t
{
    Range,  ///< 0..1, the plain integer text
    Toggle, ///< 0..1, a forced sign ("{+0}")
    Note,   ///< a MIDI note 0..127, default 48, read "48 (C3)"; its items are the notes
};

/// An integer parameter over a range in the order given: positions map to the nearest integer (ties
/// to even) of minimum + position x (maximum - minimum), clamped. Stored as an integer attribute.
/// Its binding (named "value", over the parameter's own value) serves its controls.
class ZeValueParameter_Int : public ZeValueParameter
{
public:
    explicit ZeValueParameter_Int(ZeIntForm form = ZeIntForm::Range);
    ~ZeValueParameter_Int() override;

    int32_t GetKind() const override { return 1; }
    bool SetNormalizedValue(double position) override;
    double GetNormalisedValue() override;
    double GetNormalisedDefault() override;
    /// The number of values the range holds (as the choice and switch parameters count theirs): 0..4
    /// has 5, a range of one value has 1, in either order of the ends.
    int32_t GetStepCount() override { return std::abs(m_maximum - m_minimum) + 1; }
    ZeString GetValueText() override;
    ZeString GetValueTextAt(double position) override;
    double NormalizedFromText(const ZeString& text) override;
    void Store(ZeStoreContext& context, bool force) override;

    /// Names the parameter, sets the range in the order passed and the default (value = default);
    /// style code 2 (a small range) when maximum - minimum < 20, else 0.
    void SetupRange_Int(ZeAudioPluginBase* owner, const ZeString& name, const ZeString& shortName, const ZeString& help,
                        int32_t minimum, int32_t maximum, int32_t defaultValue);
    /// Read relaxed: the blocks read the value while an edit or a load writes it (relaxed too).
    int32_t GetValue() const noexcept
    {
        return std::atomic_ref<int32_t>(const_cast<int32_t&>(m_value)).load(std::memory_order_relaxed);
    }
    /// Writes the value clamped to the range; true when it changed.
    bool SetValue(int32_t value) noexcept;
    /// Names the parameter and sets its style bits (bit 5 set, bit 7 kept) for values set elsewhere.
    void SetupIntInit(ZeAudioPluginBase* owner, const ZeString& name, const ZeString& shortName, const ZeString& help);
    /// With the random button in its control kind (0x10): DrawRandomValue (1 when the value changed,
    /// else 0); without it nothing happens.
    int32_t Randomize() override;
    /// A random value of the range from the shared generator: minimum + draw mod (range + 1); true
    /// when the value changed.
    bool DrawRandomValue() noexcept;
    /// The dice button of the integer control: DrawRandomValue, then the change is announced at once.
    void OnDiceButton();
    int32_t GetMinimum() const noexcept { return m_minimum; }
    int32_t GetMaximum() const noexcept { return m_maximum; }
    int32_t GetDefault() const noexcept { return m_default; }
    uint8_t GetStyleCode() const noexcept { return static_cast<uint8_t>(m_style & 0x07); }

    /// The binding over the value and the range (the smaller end first).
    ZeValueBinding* GetBinding() override;
    /// Gives the binding the parameter's range, default and steps (before a control is bound to it).
    void SyncBinding();
    /// The control-kind byte (the set-ups write 0x20, with 0x02 for a range of fewer than 20 steps),
    /// which picks the editor's control (tested in this order): 0x10 a random button, 0x08 a
    /// tracker, 0x02 a switcher (arrows with 0x20), 0x04 a selector, 0x01 a value button, else a
    /// knob; 0x40 makes the tracker, switcher, selector or value button a captioned row.
    uint8_t GetControlKind() const noexcept { return m_style; }
    void SetControlKind(uint8_t kind) noexcept { m_style = kind; }

protected:
    /// Replaces the binding (over the parameter's own value, its range and default taken over);
    /// with bindingTexts the parameter's texts are the binding's.
    void SetIntBinding(std::unique_ptr<ZeValueBindingInt> binding, bool bindingTexts);

private:
    int32_t Clamp(int32_t value) const noexcept;
    std::unique_ptr<ZeValueBindingInt> m_binding;
    bool m_bindingTexts = false;

    int32_t m_value = 0;
    int32_t m_minimum = 0;
    int32_t m_maximum = 1;
    int32_t m_default = 0;
    uint8_t m_style = 0;
};

/// The parameter in front of a group of parameters (kind 7): the group's optional enable switch,
/// the collapsed state of its panel, the panel's column count and its optional presets. The group runs from it to the
/// next tab, or group without GroupNested, that carries EndsGroup.
class ZeGroupParameter : public ZeValueParameter
{
public:
    // GroupOptions bits.
    static constexpr uint8_t kEnableIconOnly = 0x02;
    static constexpr uint8_t kCollapsible = 0x04;
    static constexpr uint8_t kCollapsedByDefault = 0x08;
    // LayoutFlags bits.
    static constexpr uint8_t kNested = 0x04;
    /// The group gives no name to the host ids of the parameters after it (with EndsGroup it
    /// takes the names of the groups before it away).
    static constexpr uint8_t kUnnamed = 0x08;
    static constexpr uint8_t kEnableButton = 0x10;
    static constexpr uint8_t kJoinPrevious = 0x20;

    ZeGroupParameter();
    ~ZeGroupParameter() override;

    int32_t GetKind() const override { return 7; }
    /// The switch becomes position >= 0.5; false when it already is, else Changed and the posted change.
    bool SetNormalizedValue(double position) override;
    double GetNormalisedValue() override { return IsOn() ? 1.0 : 0.0; }
    double GetNormalisedDefault() override { return m_default ? 1.0 : 0.0; }
    int32_t GetStepCount() override { return 2; }
    /// The switch under the reference text, and the collapsed state under it + "Collapsed".
    void Store(ZeStoreContext& context, bool force) override;

    /// Options 0x50, not collapsed, two columns, switch and default off, Changed set; joinPrevious
    /// sets kJoinPrevious.
    void Setup(ZeAudioPluginBase* owner, const ZeString& name, const ZeString& shortName, const ZeString& help,
               bool joinPrevious);
    /// The form of a switch the editor never shows: as above without short name, help or join,
    /// then not Stored and hidden in the editor.
    void Setup(ZeAudioPluginBase* owner, const ZeString& name);

    /// The switch, read by the blocks (a voice's note) while the GUI side sets it: both atomic.
    bool IsOn() const noexcept
    {
        return std::atomic_ref<bool>(const_cast<bool&>(m_value)).load(std::memory_order_relaxed);
    }
    void SetOn(bool on) noexcept
    {
        std::atomic_ref<bool>(m_value).store(on, std::memory_order_relaxed);
        m_changed = true;
    }
    bool IsDefaultOn() const noexcept { return m_default; }
    void SetDefault(bool on) noexcept { m_default = on; }
    bool IsChanged() const noexcept { return m_changed; }
    void ClearChanged() noexcept { m_changed = false; }
    bool IsCollapsed() const noexcept { return m_collapsed; }
    void SetCollapsed(bool collapsed) noexcept { m_collapsed = collapsed; }
    /// The collapsed state itself, for the panel bound to it; it lives as long as the group.
    bool* GetCollapsedFlag() noexcept { return &m_collapsed; }
    uint8_t GetGroupOptions() const noexcept { return m_groupOptions; }
    void SetGroupOptions(uint8_t options) noexcept { m_groupOptions = options; }
    uint8_t GetLayoutFlags() const noexcept { return m_layoutFlags; }
    void SetLayoutFlags(uint8_t flags) noexcept { m_layoutFlags = flags; }
    int8_t GetColumnCount() const noexcept { return m_columnCount; }
    void SetColumnCount(int8_t count) noexcept { m_columnCount = count; }
    bool HasEnableSwitch() const noexcept { return (m_layoutFlags & kEnableButton) != 0; }
    bool IsCollapsible() const noexcept { return (m_groupOptions & kCollapsible) != 0; }
    /// The group's own presets (owned), or null.
    ZePresetManagerPluginGroupBase* GetPresetManager() const noexcept { return m_presetManager.get(); }
    /// Takes the manager over, deleting a previous one.
    void SetPresetManager(std::unique_ptr<ZePresetManagerPluginGroupBase> manager) noexcept;
    /// A group has no value of its own to reset.
    void ResetToDefault() override {}

    /// The switch itself, for a control that shows it (the enable button, a tab's switch); it lives
    /// as long as the group.
    bool* GetSwitchFlag() noexcept { return &m_value; }
    /// A control has written the switch: the change of the group made through its control.
    void OnSwitchEdited();
    /// With a preset manager, its randomizer builds and loads new settings of the group (answers
    /// its result); without one nothing happens (0).
    int32_t Randomize() override;

private:
    /// The preset manager's current preset under the reference text + "PresetManager".
    void StorePresetRecord(ZeStoreContext& context);

    std::unique_ptr<ZePresetManagerPluginGroupBase> m_presetManager;
    bool m_value = false;
    bool m_default = false;
    bool m_changed = true;
    bool m_collapsed = false;
    int8_t m_columnCount = 2;
    uint8_t m_groupOptions = 0x50;
    uint8_t m_layoutFlags = 0;
};
