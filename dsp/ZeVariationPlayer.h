// ZeVariationPlayer: an endless stream of randomly chosen sample variations with random pitch, pan,
// level and time-warp envelope, crossfaded into one another.
#pragma once

#include "dsp/envelopes/ZeEnvelopeFunction.h"

#include <atomic>
#include <climits>
#include <cstdint>
#include <vector>

class ZeEnvelope;

/// One variation: samples per channel, a crossfade length and the offset within the next processed
/// block from which a pending one may be taken. Shared between its producer and the player by
/// reference count (atomic); the producer owns and frees it once nobody counts it. A sample a player
/// plays needs length >= 1 and 2 x crossfade <= length.
struct ZeVariationSample
{
    int32_t length = 0;
    std::atomic<int32_t> references{0};
    int32_t dueOffset = 0;
    int32_t crossfade = 0;
    std::vector<std::vector<float>> channels;

    ZeVariationSample() = default;
    ZeVariationSample(const ZeVariationSample&) = delete;
    ZeVariationSample& operator=(const ZeVariationSample&) = delete;
    virtual ~ZeVariationSample() = default;
};

/// A table of allowed semitone offsets (-24 to +24, byte k of a row for offset k - 24), walked row by
/// row: drawsPerRow draws per row. Pick modes: 0 table unused; 1 and 4 a random candidate, 2 and 5
/// the lowest, 3 and 6 the highest; modes 1 to 3 look inside the pitch range first.
struct ZeVariationScale
{
    int32_t rowCount = 0;
    int32_t drawsPerRow = 1;
    int32_t pickMode = 0;
    std::vector<uint8_t> rows;
};

/// One of the player's two voices: a variation prepared with its pitch, pan, gain and fades, computed
/// whole when short and rendered piecewise while it plays when 5000 samples or longer.
struct ZeVariationVoice
{
    int32_t length = 0;
    int32_t crossfade = 0;
    std::vector<std::vector<float>> channels;
    float pan = 0.0f;
    float gain = 1.0f;
    bool streaming = false;
    int32_t renderPosition = 0;
    /// 0 envelope time-warp, 1 copy, 2 linear resampling, -1 fully computed.
    int32_t renderMode = 0;
    int32_t fadeIn = 0;
    int32_t fadeOutStart = -1;
    int32_t fadeOutLength = 0;
    /// The variation a streaming voice reads from; it holds one reference.
    ZeVariationSample* source = nullptr;
    std::vector<float> positionMap;
    ZeEnvelopeFunction envelope;

    void Reset() noexcept;
};

/// Plays variations handed over through a pending queue: at each crossfade point it picks one of the
/// kept variations at random (or replays its own 64 silent samples while it has none), draws a pitch
/// (from the range or the scale), a pan and a level, optionally warps its time course through one of
/// sixteen envelopes, and crossfades into it. Draws use the 32-bit step seed x 214013 + 2531011 of
/// the record `randomSeed` points to (the player's own seed unless the owner shares one), so a seed
/// gives a reproducible stream.
///
/// All processing runs on the caller's thread; the caller serialises access to the queue. Process
/// grows voice buffers when a longer variation starts (std::bad_alloc).
class ZeVariationPlayer : public ZeVariationSample
{
public:
    std::vector<ZeVariationSample*> variations;
    ZeVariationVoice voices[2];
    ZeVariationVoice* current = &voices[0];
    ZeVariationVoice* next = &voices[1];
    int32_t currentPosition = 0;
    int32_t nextPosition = -1;
    int32_t scaleRow = 0;
    int32_t scaleDraws = 0;
    double pitchRange[2] = {0.0, 0.0};
    double panRange[2] = {0.0, 0.0};
    double levelRange[2] = {0.0, 0.0};
    int32_t keepCount = 1;
    uint32_t seed = 0;
    uint32_t* randomSeed = &seed;
    /// At least 16 envelopes, or null.
    ZeEnvelope* envelopes = nullptr;
    const ZeVariationScale* scale = nullptr;
    /// 0 or less none, 1 a random envelope, 2 and more envelope mode - 2.
    int32_t envelopeMode = 0;

    ZeVariationPlayer() = default;
    ~ZeVariationPlayer() override;

    /// Becomes a silent 64-sample source, drops the kept variations and starts playing it.
    void Reset(int32_t channelCount);
    /// Writes n samples to channelCount outputs (overwriting them), taking due entries of queue (ordered
    /// by due offset) as it goes and the rest at the end.
    void Process(std::vector<ZeVariationSample*>& queue, float* const* outputs, int32_t n, int32_t channelCount);

    /// The next 15-bit draw.
    uint32_t Draw() noexcept;
    double NextPitch() noexcept;
    double NextPan() noexcept;
    double NextLevel() noexcept;

private:
    double Uniform(const double (&range)[2]) noexcept;
    void StartNextVoice(ZeVariationSample& source, int32_t channelCount);
    void RenderVoice(ZeVariationVoice& voice, int32_t channelCount, int32_t start, int32_t count) noexcept;
    void ApplyFadeOut(ZeVariationVoice& voice, int32_t channelCount, int32_t start, int32_t length) noexcept;
    void AcceptPending(std::vector<ZeVariationSample*>& queue, int32_t limit);
    void Write(const ZeVariationVoice& voice, int32_t position, float* const* outputs, int32_t offset, int32_t count,
               int32_t channelCount, bool add) const noexcept;
    void Interpolate(ZeVariationVoice& voice, const ZeVariationSample& source, int32_t channelCount, int32_t start,
                     int32_t count) noexcept;
};
