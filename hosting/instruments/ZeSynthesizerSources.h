// The instrument's voice modulation sources: controllers, note values, per-note random values,
// counters, noise, gates and the custom channels.
#pragma once

#include "modulation/ZeModulationSources.h"

#include <cstdint>

class ZeMIDIProcessorBase;
struct ZeSynthesizerVoice;

/// The 48-bit step's draw in [0, 1): u / 4294967295 with u = state >> 16, and 0 for u = 4294967295.
double ZeSynthesizerDraw(uint32_t u) noexcept;
/// One step of the state and its draw.
double ZeSynthesizerNextDraw(uint64_t& state) noexcept;

/// A smoothed controller that reads the entry of the voice's MIDI channel in an array of 16 values
/// (the instrument's, set after construction).
class ZeChannelControllerSource : public ZeControllerSource
{
public:
    double ComputeValue(ZeVoiceModulationState* voice, ZeModulationVoiceState* state, ZeParameter* target,
                        int32_t samples) override;
    const double* channelValues = nullptr;
};

/// A smoothed value of the voice record: its pressure, its pressure from 1, its frequency (mapped
/// logarithmically 20 Hz .. 20 kHz to 0..1, unclamped) or its release velocity.
class ZeVoiceFieldSource : public ZeControllerSource
{
public:
    enum class Field : uint8_t
    {
        Pressure,
        PressureFromOne,
        Frequency,
        VelocityOff,
    };
    explicit ZeVoiceFieldSource(Field field);
    double ComputeValue(ZeVoiceModulationState* voice, ZeModulationVoiceState* state, ZeParameter* target,
                        int32_t samples) override;
    const Field field;
};

/// A value that holds for the whole block: the key, the two velocities, the constant and the value
/// of "Random on note" (one for every voice, drawn at each key press by the instrument).
class ZePlainVoiceSource : public ZeModulationSource
{
public:
    enum class Kind : uint8_t
    {
        Key,
        Velocity,
        VelocityFollowsMono,
        Constant,
        RandomOnNote,
    };
    explicit ZePlainVoiceSource(Kind kind);
    bool IsConstantForBlock(ZeVoiceModulationState* voice, ZeModulationVoiceState* state, int32_t samples) override;
    double ComputeValue(ZeVoiceModulationState* voice, ZeModulationVoiceState* state, ZeParameter* target,
                        int32_t samples) override;
    void Render(ZeVoiceModulationState* voice, ZeModulationVoiceState* state, ZeParameter* target, float* buffer,
                int32_t samples) noexcept override;
    /// False: a read gives the voice's value or the one drawn at the key press.
    bool ReadMovesState() const noexcept override { return false; }
    /// A new value of "Random on note" from its own generator (at every key press).
    void DrawOnNote() noexcept;

    const Kind kind;
    /// "Random on note": the current value and the generator (seeded from the millisecond clock).
    double value = 0.0;
    uint64_t generator = 0;
};

/// A value drawn or counted when the voice starts and held for the voice: note random, note random
/// by position, random every N notes, flip-flops, counters, polyphony, and the times from the
/// previous press or release.
class ZeNoteRandomSource : public ZeModulationSource
{
public:
    enum class Kind : uint8_t
    {
        NoteRandom,
        ByPosition,
        RandomEvery,
        FlipFlop,
        Counter,
        Polyphony,
        TimeFromPress,
        TimeFromRelease,
    };
    ZeNoteRandomSource(Kind kind, int32_t n);
    void ClearLastValues() override;
    int32_t InitVoiceState(void* memory) override;
    void VoiceStart(ZeVoiceModulationState* voice, ZeModulationVoiceState* state) override;
    void VoiceRelease(ZeVoiceModulationState* voice, ZeModulationVoiceState* state) override;
    bool IsConstantForBlock(ZeVoiceModulationState* voice, ZeModulationVoiceState* state, int32_t samples) override;
    double ComputeValue(ZeVoiceModulationState* voice, ZeModulationVoiceState* state, ZeParameter* target,
                        int32_t samples) override;
    void Render(ZeVoiceModulationState* voice, ZeModulationVoiceState* state, ZeParameter* target, float* buffer,
                int32_t samples) noexcept override;
    /// False: a read gives the value the voice's start drew or counted (the counting is the start's).
    bool ReadMovesState() const noexcept override { return false; }
    /// The value a starting voice keeps.
    double Generate(ZeVoiceModulationState& voice) noexcept;

    const Kind kind;
    /// N of the numbered families (2 for the flip-flops' wrap is 2N).
    const int32_t n;
    int32_t counter = 0;
    double held = 0.0;
    double lastPress = -1.0;
    double lastRelease = -1.0;
    /// The instrument's MIDI processor (held-note count) and its clock in seconds; set by the owner.
    const ZeMIDIProcessorBase* notes = nullptr;
    const double* now = nullptr;
};

/// "True random": per voice a start value and a rate drawn at the note's start; each value request
/// of a block gives the next of frac(accumulator x a), the accumulator starting at the rate in every
/// block. Per target. The voice's record is a ZeWideVoiceState.
class ZeTrueRandomSource : public ZeModulationSource
{
public:
    ZeTrueRandomSource();
    int32_t InitVoiceState(void* memory) override;
    void VoiceStart(ZeVoiceModulationState* voice, ZeModulationVoiceState* state) override;
    void ProcessVoice(ZeVoiceModulationState* voice, ZeModulationVoiceState* state, int32_t samples) override;
    bool IsConstantForBlock(ZeVoiceModulationState*, ZeModulationVoiceState*, int32_t) override { return true; }
    bool IsPerTarget() override { return true; }
    double ComputeValue(ZeVoiceModulationState* voice, ZeModulationVoiceState* state, ZeParameter* target,
                        int32_t samples) override;
    void Render(ZeVoiceModulationState* voice, ZeModulationVoiceState* state, ZeParameter* target, float* buffer,
                int32_t samples) noexcept override;
    /// True: each read moves the voice's accumulator on by the rate.
    bool ReadMovesState() const noexcept override { return true; }
};

/// "Sequence": a voice's start and every block start set the voice's generator to the seed, each
/// request draws the next value, so every note gives its targets the same values. Per target. The
/// voice's record is a ZeTimedVoiceState: its generator starts from the time the record was made.
class ZeSequenceSource : public ZeModulationSource
{
public:
    explicit ZeSequenceSource(uint32_t seed = 1239764);
    int32_t InitVoiceState(void* memory) override;
    /// The values read at the note's start (before its first block) come from the seed too.
    void VoiceStart(ZeVoiceModulationState* voice, ZeModulationVoiceState* state) override;
    void ProcessVoice(ZeVoiceModulationState* voice, ZeModulationVoiceState* state, int32_t samples) override;
    bool IsConstantForBlock(ZeVoiceModulationState*, ZeModulationVoiceState*, int32_t) override { return true; }
    bool IsPerTarget() override { return true; }
    double ComputeValue(ZeVoiceModulationState* voice, ZeModulationVoiceState* state, ZeParameter* target,
                        int32_t samples) override;
    void Render(ZeVoiceModulationState* voice, ZeModulationVoiceState* state, ZeParameter* target, float* buffer,
                int32_t samples) noexcept override;
    /// True: each read draws the next value from the voice's generator.
    bool ReadMovesState() const noexcept override { return true; }

    uint32_t seed;
};

/// Noise from the voice's own generator: one block per voice shared by the targets, or (per
/// target, "True noise") one for each target.
class ZeNoiseSource : public ZeModulationSource
{
public:
    explicit ZeNoiseSource(bool perTarget);
    bool IsPerTarget() override { return m_perTarget; }
    double ComputeValue(ZeVoiceModulationState* voice, ZeModulationVoiceState* state, ZeParameter* target,
                        int32_t samples) override;
    void Render(ZeVoiceModulationState* voice, ZeModulationVoiceState* state, ZeParameter* target, float* buffer,
                int32_t samples) noexcept override;
    /// False: a read draws only from the voice's random stream, which a reader can put back.
    bool ReadMovesState() const noexcept override { return false; }

private:
    bool m_perTarget;
};

/// 1 while the voice is held, else 0: following the sustain pedal (the release mark) or not (the
/// key-up mark).
class ZeGateSource : public ZeModulationSource
{
public:
    explicit ZeGateSource(bool ignoreSustain);
    void Render(ZeVoiceModulationState* voice, ZeModulationVoiceState* state, ZeParameter* target, float* buffer,
                int32_t samples) noexcept override;
    /// False: a read gives the voice's gate.
    bool ReadMovesState() const noexcept override { return false; }

private:
    bool m_ignoreSustain;
};

/// The custom modulation channel k of the voice, when the generator wrote exactly the block's
/// length into it; zeros otherwise.
class ZeCustomModulationSource : public ZeModulationSource
{
public:
    ZeCustomModulationSource();
    void Render(ZeVoiceModulationState* voice, ZeModulationVoiceState* state, ZeParameter* target, float* buffer,
                int32_t samples) noexcept override;
    /// False: the generator writes the voice's custom channels while it renders the voice.
    bool IsSettledBeforeTheVoiceRenders() override { return false; }
    /// False: a read copies what the generator wrote.
    bool ReadMovesState() const noexcept override { return false; }
    int32_t channel = 0;
};
