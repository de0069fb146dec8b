// ZeParameterModulation: a parameter's additive modulation slots and their block forms.
#pragma once

#include "core/ZeEvent.h"
#include "core/text/ZeString.h"
#include "synthesis/ZeVoiceContext.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class ZeAudioPluginBase;
class ZeControl;
class ZeXMLElement;
class ZeDoubleParameter;
class ZeEnvelope;
class ZeEnvelopeFunction;
class ZeLock;
class ZeModulationSource;
class ZeModulatorSet;
class ZeParameter;
class ZeVoiceModulationState;
class ZeValueParameter;
struct ZeStoreContext;

/// The modulation of one parameter: up to four additive slots, each combining up to four sources of
/// the engine's ZeModulatorSet (by index, with amounts, inversions, operations and optional
/// transformation shapes), summed, shaped by an optional output transformation and scaled by
/// Depth; analog drift adds a smooth random movement per voice; the result moves the parameter's
/// normalised value linearly or (domain 1) on the logarithmic 20 Hz .. 20 kHz axis, where one unit
/// moves the frequency by 10 kHz, and is wrapped (circular) or clamped into 0..1.
/// Besides the set's slots a modulation may carry direct slots: sources outside any set (tests,
/// in-process modulators) scaled by an amount and added after the set's slots, without Depth.
/// Owned by its parameter; owns its eighteen parameters (Depth, Analog drift, the amounts A1 .. D4)
/// and the transformation shapes. Editing and storing run on the GUI thread under the plug-in's
/// locks; the block forms run on the audio thread, allocate nothing (temporaries of up to 1024
/// floats on the stack) and only the shapes' locks are taken (shared).
/// The editor's "Modulation" buttons belong to the editor, which the modulation never points at: a
/// load tells the editor of the parameter's plug-in (its buttons' open editors show what was
/// loaded), and the modulation's end runs OnDestroyed, by which the buttons let it go (a parameter
/// may outlive the plug-in it was set up for, so its end is no news for a plug-in's editor).
class ZeParameterModulation : public ZeEventReceiver
{
public:
    /// A modulation without a set (direct slots only) and without parameters of its own.
    ZeParameterModulation();
    /// The modulation of the parameter over the set's sources; its parameters belong to the owner
    /// (may be null).
    ZeParameterModulation(ZeModulatorSet* set, ZeValueParameter* parameter, ZeAudioPluginBase* owner);
    ZeParameterModulation(const ZeParameterModulation&) = delete;
    ZeParameterModulation& operator=(const ZeParameterModulation&) = delete;
    ~ZeParameterModulation() override;

    static constexpr int32_t kSlotCount = 4;
    static constexpr int32_t kSourcesPerSlot = 4;
    static constexpr int32_t kFrequencyDomain = 1;
    /// The depth argument of AddSlot that keeps the Depth as it is.
    static constexpr double kKeepDepth = 1.7e308;

    enum Operation : int32_t
    {
        Mul = 0,
        Add = 1,
        Sub = 2,
        Max = 3,
        Min = 4,
    };

    /// One source of a slot.
    struct Source
    {
        Source();
        ~Source();
        /// The index into the modulator set, -1 = none.
        int32_t index = -1;
        bool invert = false;
        int32_t op = Mul;
        /// The source's amount: -1..1 for a slot's first source, 0..1 for the others; default 1.
        std::unique_ptr<ZeDoubleParameter> amount;
        bool transformationEnabled = false;
        /// Guards the transformation.
        std::unique_ptr<ZeLock> lock;
        std::unique_ptr<ZeEnvelope> transformation;
        std::unique_ptr<ZeEnvelopeFunction> function;

        /// 1 - v when inverted, then the transformation's value at v when it is enabled.
        double Transform(double v) noexcept;
        /// Transform of every value, from in to out (which may be the same).
        void TransformBuffer(float* out, const float* in, int32_t n) noexcept;
        /// Makes the transformation's function and builds it from the shape under the lock (GUI
        /// side, whenever a shape is made, copied or loaded), so that the blocks only evaluate it:
        /// a shape without its function passes values unchanged. Nothing without a shape.
        void PrepareTransformation();
        /// Index -1, not inverted, op 0, amount 1, transformation disabled and deleted.
        void Clear();
        /// Takes the other's index, inversion, operation, amount (clamped to this amount's range,
        /// announced as an edit), transformation switch and a copy of its shape; without a shape
        /// in the other this source keeps its own.
        void CopyFrom(const Source& other);
    };

    /// A direct slot: a source outside any set, scaled by an amount.
    struct Slot
    {
        ZeModulationSource* source = nullptr; ///< not owned
        float amount = 0.0f;
    };

    // ---- editing (GUI thread) ----
    /// Starts slot Count with the source; the amount is clamped to its range; Depth is set to depth
    /// (clamped) while it is 0 unless depth is kKeepDepth. Throws "All additive modulation slots are
    /// full." (nothing changed) when four slots are in use.
    void AddSlot(int32_t sourceIndex, double amount, double depth);
    /// Back to the defaults; source indices, operations, inversions, their shapes and the domain stay.
    void Reset();
    /// The Analog drift value (clamped) and its default become the value.
    void SetDriftDepth(double value);
    bool GetUpAndDown(int32_t slot, bool& flag) const noexcept;
    bool SetUpAndDown(int32_t slot, bool flag) noexcept;
    int32_t GetSourceCount(int32_t slot) const noexcept
    {
        return slot >= 0 && slot < kSlotCount ? m_sourceCounts[slot] : 0;
    }
    /// Sets the number of sources in use of a slot (0..4).
    void SetSourceCount(int32_t slot, int32_t sources) noexcept;
    Source& GetSource(int32_t slot, int32_t source) noexcept { return m_sources[slot][source]; }
    const Source& GetSource(int32_t slot, int32_t source) const noexcept { return m_sources[slot][source]; }
    /// Null for a modulation made without a set.
    ZeDoubleParameter* GetDepth() const noexcept { return m_depth.get(); }
    /// The text of Depth at normalised position x, as its binding shows it: "{0.2}% , max {1}" with
    /// the depth 2x - 1 in percent and the parameter's value text at the largest value the depth
    /// reaches (its value plus the depth, wrapped into 0..1 with Circular, then clamped to 0..1).
    ZeString GetDepthText(double x) const;
    ZeDoubleParameter* GetAnalogDrift() const noexcept { return m_analogDrift.get(); }
    ZeModulatorSet* GetModulatorSet() const noexcept { return m_set; }
    ZeValueParameter* GetParameter() const noexcept { return m_parameter; }
    ZeEnvelope* GetOutputTransformation() const noexcept { return m_outputTransformation.get(); }
    /// Adds Depth, Analog drift and the sixteen amounts (slot A to D, source 1 to 4) to the
    /// plug-in's host list with groupText, in that order; nothing for a modulation made without a set.
    void RegisterParameters(ZeAudioPluginBase* plugin, const ZeString& groupText);

    // ---- queries ----
    /// True while analog drift moves the value besides the slots: the engine's drift is on, not
    /// suspended, and the Analog drift value is above 1e-8.
    virtual bool IsDriftActive() const noexcept;
    /// The engine's drift depth times the Analog drift value.
    double GetDriftAmount() const noexcept;
    double GetDriftSpeed() const noexcept;
    /// True when no voice needs work of its own: no drift, and every used source is known and has a
    /// constant output (or is disabled).
    bool IsConstant() const noexcept;
    bool UsesSource(const ZeModulationSource* source) const noexcept;
    /// True when working the value out reads a source that moves when read
    /// (ZeModulationSource::ReadMovesState): a source of the set's slots or of the direct slots in
    /// use. Audio thread; never allocates.
    bool ReadsAMovingSource() const noexcept;
    /// Adds each enabled use to its source's use accumulator (ZeModulatorSet::UpdateActiveModulators).
    void CountUses() const noexcept;
    /// Appends "<source>   >>>   <target>" for each enabled use.
    void ListMappings(std::vector<ZeString>& list, const ZeString& targetName) const;
    /// Whether the block forms would change anything: enabled with a slot (of the set or direct) in
    /// use, or active drift.
    bool IsActive() const noexcept;

    // ---- computation (audio thread) ----
    /// The modulation value of the voice for a block (set slots, output transformation, Depth,
    /// drift, then the direct slots).
    double ComputeModulation(const ZeVoiceContext* context, int32_t samples) noexcept;
    /// One modulation value per sample (0 without any).
    void ComputeModulationBuffer(const ZeVoiceContext* context, float* out, int32_t n) noexcept;
    /// The voice's gathered block of n values when one waits for it (taken, see CanBeGatheredAhead),
    /// else ComputeModulationBuffer into scratch; either way the values, scratch untouched by the
    /// first.
    const float* TakeOrComputeModulationBuffer(const ZeVoiceContext* context, float* scratch, int32_t n) noexcept;
    /// ComputeModulationBuffer for a run of voices in one block: outs[v] receives the values of
    /// contexts[v] (which may be null), with the bits and the calls on each voice's sources that one
    /// call per voice in that order would make. For the common modulation (every slot one source
    /// without inversion or shape, none shared by two slots, no output shape, drift or direct slots)
    /// what does not depend on the voice is worked out once, and the next voices' source headers are
    /// fetched while a voice is summed; any other modulation or voice takes the per-voice form.
    void ComputeModulationBuffers(const ZeVoiceContext* const* contexts, float* const* outs, int32_t voices,
                                  int32_t n) noexcept;
    /// True when ComputeModulationBuffers takes its voices-at-once form for blocks of n and every
    /// slot's source is settled before a voice renders: an engine may then work out its voices'
    /// blocks before they render and hand them over (ZeVoiceModulationState::SetGatheredModulations),
    /// and a voice's first ask for a block of n takes its gathered values.
    bool CanBeGatheredAhead(int32_t n) noexcept;
    /// Moves the sources and the drift on without output.
    void AdvanceVoice(const ZeVoiceContext* context, int32_t samples) noexcept;
    /// Adds the voice's modulation to a block of normalised values in place (see the domains), then
    /// wraps (circular) or clamps them into 0..1. Nothing when not active.
    void ProcessBuffer(const ZeVoiceContext* context, float* values, int32_t n) noexcept;
    /// ProcessBuffer over double-precision values.
    void ProcessBufferDouble(const ZeVoiceContext* context, double* values, int32_t n) noexcept;
    /// One normalised value moved by the voice's modulation now, with the block form's domains,
    /// wrap and clamp; x itself when not active.
    double ApplyToValue(double x, const ZeVoiceContext* context) noexcept;

    // ---- display (GUI thread) ----
    /// No modulated value of the primary voice (see GetPrimaryVoiceValue).
    static constexpr double kNoValue = 1.7e308;
    /// The normalised value the last block form moved for the primary voice (voice 0, or no voice
    /// context) left at its end; kNoValue before any and while the modulation is not active.
    /// Written by the audio thread, read without a lock.
    double GetPrimaryVoiceValue() const noexcept { return m_primaryValue.load(std::memory_order_relaxed); }
    /// Called by the block forms with the value they left for a voice (audio thread).
    void NotePrimaryVoiceValue(const ZeVoiceContext* context, double value) noexcept
    {
        if (context == nullptr || context->voice == 0)
            m_primaryValue.store(value, std::memory_order_relaxed);
    }
    double GetSourceDisplayValue(int32_t source, int32_t slot, bool transformed);
    double GetSlotDisplayValue(int32_t slot);
    double GetDisplayTotal(bool finished);

    // ---- storage (ZeParameterModulation_Store.cpp) ----
    /// Loads or saves the settings on the context's element: only what differs from the defaults.
    /// A stored count outside 0..4 is clamped; names not found load as the first source, "Mul"
    /// and "Off". Throws "Could not acquire lock." when a shape's lock cannot be taken. After a
    /// load the parameter's editor is told (its open modulation editors show what was loaded).
    void Store(ZeStoreContext& context);

    // ---- presets (ZeParameterModulation_Store.cpp) ----
    /// Asks for the new preset's name and note (the preset dialog) and then stores the settings
    /// into the element; false when the user cancels.
    bool SavePreset(ZeXMLElement& preset, int32_t presetIndex, ZeControl* parent, bool alreadyNamed,
                    const ZeString& proposedName);
    /// Loads the settings from the preset element; true.
    bool LoadPreset(ZeXMLElement& preset, ZeControl* window);
    /// Loads a random preset of the "ParameterModulation" preset file through its randomizer (its
    /// "Randomizer" folders when it has them); nothing when the file has no presets.
    static void Randomize(ZeParameterModulation& modulation);

    /// The master switch of the slots (drift does not depend on it); a modulation over a set starts
    /// on, one without a set off.
    bool enabled = false;
    bool circular = false;
    /// The number of the set's slots in use (0..4).
    int32_t count = 0;
    int32_t domain = 0;
    bool transformationEnabled = false;
    bool upAndDown[kSlotCount] = {false, false, false, false};
    /// The setting is read only when a note starts: the source selector then offers only the
    /// sources whose value is known at note start (kModulationSourceNoteStart), and with the second
    /// mark also those known at note off (kModulationSourceNoteOff).
    bool readAtNoteStart = false;
    bool readAtNoteStartAllowsNoteOff = false;
    /// Whether the source selector offers the source for this modulation (see readAtNoteStart).
    bool OffersSource(const ZeModulationSource& source) const noexcept;
    /// Runs at once as the modulation is destroyed (switched off, replaced, or going with its
    /// parameter), with the modulation still whole: what shows it lets it go.
    ZeEvent<ZeParameterModulation*> OnDestroyed;
    /// The direct slots in use: the first directCount entries of directSlots.
    int32_t directCount = 0;
    std::vector<Slot> directSlots;

private:
    bool SlotsOn() const noexcept { return enabled && count > 0; }
    std::atomic<double> m_primaryValue{kNoValue};
    /// The transformed value of a used source for the voice (0 when the voice has no state).
    double SourceValue(ZeVoiceModulationState* voice, Source& source, int32_t samples) noexcept;
    /// A slot as one term of the slots' sum (see sumTermsFloat): its values (null for a constant),
    /// their kind and gain, and whether a later slot asks for the same source (whose buffer may then
    /// be rendered anew).
    struct SumTerm
    {
        const float* values = nullptr;
        uint8_t kind = 0;
        float gain = 0.0f;
        bool askedAgain = false;
    };
    /// The slot as a term when it is one source without inversion or shape, rendered or constant
    /// for the block; false otherwise (the slot is then made by ComputeSlotBuffer).
    bool SlotTerm(ZeVoiceModulationState* voice, int32_t slot, int32_t n, SumTerm& term) noexcept;
    /// A slot of the common modulation as the voices-at-once form sees it for the block.
    struct CommonSlot
    {
        ZeModulationSource* source = nullptr;
        int32_t index = -1;
        float amount = 0.0f;
        uint8_t kind = 0;
        bool perTarget = false;
    };
    /// The slots of the common modulation for blocks of n samples; false for any other.
    bool PlanCommonSlots(CommonSlot (&slots)[kSlotCount], int32_t n) noexcept;
    void ComputeSlotBuffer(ZeVoiceModulationState* voice, int32_t slot, float* out, float* scratch, int32_t n,
                           bool& skipped) noexcept;
    void ApplyOutputTransformation(float* values, int32_t n) noexcept;
    double ApplyOutputTransformation(double value) noexcept;
    /// The value of slot i: its first source (bipolar with UpAndDown, times its amount) combined with
    /// the further ones, each value given by valueOf(source entry, source).
    /// f(source) for each used entry of an enabled source while the slots are on.
    template <class F> void ForEnabledUses(F f) const;
    /// f(source entry, source) for each further used, enabled source of the slot.
    template <class F> void ForFurtherSources(int32_t slot, F f);
    template <class ValueOf> double CombineSlot(int32_t i, bool keepDisabledFirst, ValueOf valueOf);
    /// The drift phase step per sample.
    double DriftStep() const noexcept;
    void AddDrift(ZeVoiceModulationState* voice, float* out, int32_t n) noexcept;
    void AddDirectSlots(const ZeVoiceContext* context, float* out, int32_t n, bool written) noexcept;
    void InitializeParameters(ZeAudioPluginBase* owner);
    void StoreSettings(ZeStoreContext& context);
    void StoreSource(ZeStoreContext& context, int32_t slot, int32_t source);

    ZeModulatorSet* m_set = nullptr;
    ZeValueParameter* m_parameter = nullptr;
    int32_t m_sourceCounts[kSlotCount] = {0, 0, 0, 0};
    Source m_sources[kSlotCount][kSourcesPerSlot];
    std::unique_ptr<ZeDoubleParameter> m_depth;
    std::unique_ptr<ZeDoubleParameter> m_analogDrift;
    std::unique_ptr<ZeLock> m_lock;
    std::unique_ptr<ZeEnvelope> m_outputTransformation;
    std::unique_ptr<ZeEnvelopeFunction> m_outputFunction;
};
