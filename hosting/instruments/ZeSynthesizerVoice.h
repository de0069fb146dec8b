// ZeSynthesizerVoice: one voice record of the instrument, and the interface through which the
// hosted sound generator renders voices.
#pragma once

#include "plugin/parameters/modulation/ZeModulatorSet.h"

#include <cstdint>
#include <memory>

class ZeParameter;
class ZeVoiceState;

/// One of the instrument's 256 voices: what the note handling, the pitch and the modulation sources
/// read and write. It is the voice's modulation state too (its per-source block and 48-bit seed),
/// so a voice source reaches the voice's fields from the state it is handed. Owned by the
/// instrument; the records exist from construction and move between the free and active lists.
/// Touched under the plug-in lock (note handling, block processing); during multi-threaded rendering
/// each worker renders a voice of its own.
struct ZeSynthesizerVoice : ZeVoiceModulationState
{
    static constexpr int32_t kMaxBuses = 2;
    static constexpr int32_t kMaxChannels = 2;
    /// The longest sub-block a voice renders at once (the block is cut to it).
    static constexpr int32_t kMaxBlock = 512;
    static constexpr int32_t kCustomChannels = 8;
    /// The most parameters whose modulation a generator may have gathered for all voices at once.
    static constexpr int32_t kMaxGatheredParameters = 16;

    ZeSynthesizerVoice();
    ~ZeSynthesizerVoice();

    /// The record's start values (allocation, reset, a finished generator voice).
    void ResetRecord() noexcept;

    uint32_t startOffset = 0;
    int32_t channel = 0;
    int32_t silentSamples = 0;
    double position = 0.0;
    double pitchFactor = 1.0;
    double basePitchFactor = 1.0;
    /// velocity (the base's) follows legato notes; noteOnVelocity is kept from the allocation.
    double noteOnVelocity = 1.0;
    double pressure = 0.0;
    double pressureFromOne = 1.0;
    double velocityGain = 1.0;
    double volume = 1.0;
    float panorama = 0.0f;
    double gains[3] = {1.0, 1.0, 1.0};
    double controllerState[4] = {0.0, 0.0, 0.0, 0.0};
    // The base's keyReleased is the key-up mark (a note-off arrived, perhaps held by a pedal) and
    // its released the release mark (the release stage has begun).
    bool pitchFactorSet = false;
    bool referenceVoice = true;
    double frequency = 0.0;
    double logFrequency = 0.0;
    double glideFrequency = 0.0;
    double glideLogFrequency = 0.0;
    /// The per-sample frequencies of the sub-block being rendered while the voice glides, or null.
    const double* glideBuffer = nullptr;
    int32_t indices[4] = {-1, -1, -1, -1};
    /// The custom modulation channels a generator writes for the Custom sources.
    const float* customChannel[kCustomChannels] = {};
    int32_t customLength[kCustomChannels] = {};

    ZeSynthesizerVoice* previous = nullptr;
    ZeSynthesizerVoice* next = nullptr;
    bool inActiveList = false;
    /// The generator's record of this voice (made by the generator, owned here), or null.
    std::unique_ptr<ZeVoiceState> generatorVoice;

    bool fading = false;
    bool beingKilled = false;
    double fadeStart = 0.0;
    double fadeDelta = 0.0;
    double fadePosition = 0.0;
    double fadeStep = 1.0;
    bool gliding = false;
    double glidePosition = 0.0;
    /// The glide shape's segment this voice read last (its own, as voices glide side by side).
    int32_t glideCursor = 0;
    double glideStep = 0.0;
    double glideStart = 0.0;
    double glideDistance = 0.0;

    // ---- rendering scratch (preallocated, never grown on the audio thread) ----
    float* Channel(int32_t bus, int32_t c) noexcept { return render.get() + (bus * kMaxChannels + c) * kMaxBlock; }
    float* Gain() noexcept { return render.get() + kMaxBuses * kMaxChannels * kMaxBlock; }
    double* Glide() noexcept { return glide.get(); }
    std::unique_ptr<float[]> render;
    std::unique_ptr<double[]> glide;
    /// The room of the modulation blocks the instrument works out for all its voices at once before
    /// they render: kMaxBlock values per parameter the generator names, sized on the set-up side.
    float* Gathered(int32_t parameter) noexcept { return gathered.get() + parameter * kMaxBlock; }
    std::unique_ptr<float[]> gathered;
    int32_t gatheredRoom = 0;
    /// What the voice's current sub-block was handed (ZeVoiceModulationState::SetGatheredModulations).
    ZeGatheredModulation gatheredEntries[kMaxGatheredParameters];
    /// Set by the renderer: the voice ended in this sub-block.
    bool finished = false;
    /// The voice glided in this sub-block (its glide frequency is the latest).
    bool glided = false;
};

/// What the instrument asks of its sound generator for the voices. The generator is a plug-in
/// (hosted by the instrument) that also implements this interface; RenderVoice may run on worker
/// threads for different voices at once, and must then touch only that voice's state.
class ZeSynthesizerGenerator
{
public:
    static constexpr int32_t kVoiceFinished = 3;

    virtual ~ZeSynthesizerGenerator() = default;
    /// The generator's record of a new voice (GUI thread or allocation of a voice that has none).
    virtual std::unique_ptr<ZeVoiceState> CreateGeneratorVoice() = 0;
    /// Back to the start for a new note (audio thread).
    virtual void ResetGeneratorVoice(ZeVoiceState& /*state*/) noexcept {}
    /// The voice events, under the generator's lock (audio thread).
    virtual bool OnVoiceStart(ZeSynthesizerVoice& voice, ZeVoiceState* state) = 0;
    virtual void OnVoiceHeld(ZeSynthesizerVoice& /*voice*/, ZeVoiceState* /*state*/) {}
    virtual void OnVoiceReleased(ZeSynthesizerVoice& /*voice*/, ZeVoiceState* /*state*/) {}
    virtual void OnVoiceRetuned(ZeSynthesizerVoice& /*voice*/, ZeVoiceState* /*state*/) {}
    /// The voice ends (the instrument stops it, or it finished), before its record is freed for
    /// another note; state is the voice's own record, which the voice keeps for its next note.
    virtual void OnVoiceStopped(ZeSynthesizerVoice& /*voice*/, ZeVoiceState* /*state*/) {}
    /// Once per sub-block before the voices.
    virtual void OnBlockStart(int32_t /*n*/) {}
    /// The parameters whose modulated block RenderVoice asks for (through the parameter's block
    /// forms) exactly once per voice and sub-block, with the voice's context and the sub-block's
    /// length: at most capacity into parameters, their count returned. The instrument then works
    /// out each one's modulation for all its voices at once before they render, and the voice's ask
    /// takes its block. Asked on the set-up side (ZeSynthesizer::ReserveVoiceBuffers); the list must
    /// not change until the next set-up. None in the base.
    virtual int32_t GetVoiceModulatedParameters(ZeParameter** /*parameters*/, int32_t /*capacity*/) { return 0; }
    /// Renders n samples of the voice into buffers[bus * 2 + channel] (zeroed, channels min(2,
    /// output channels) per bus); returns kVoiceFinished when the voice is over, else 0. inTask is
    /// set on a worker thread.
    virtual int32_t RenderVoice(ZeSynthesizerVoice& voice, ZeVoiceState* state, float* const* buffers, int32_t buses,
                                int32_t channels, int32_t n, bool inTask) noexcept = 0;
};
