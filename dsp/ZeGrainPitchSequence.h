// ZeGrainPitchSequence, the sixteen-step pitch pattern of granular processing, and ZeTransformCurveSet,
// its sixteen default transfer curves, with their storage.
#pragma once

#include "dsp/envelopes/ZeEnvelope.h"

#include <cstdint>
#include <memory>

struct ZeStoreContext;

/// Sixteen steps of 49 allowed semitones (0 to 48) with the way a grain's pitch is chosen among
/// them. Stored as "Count", "GrainsPerInc", "RandomMode" (the mode's name) and "Step0" to "Step15"
/// (64-bit masks, bit k for semitone k). A value; Store throws the element's errors.
struct ZeGrainPitchSequence
{
    static constexpr int32_t kSteps = 16;
    static constexpr int32_t kSemitones = 49;
    static constexpr int32_t kModeCount = 7;

    int32_t count = 1;
    int32_t grainsPerIncrement = 1;
    int32_t randomMode = 0;
    bool steps[kSteps][kSemitones] = {};

    /// Every step allows semitones 0, 12, 24, 36 and 48.
    ZeGrainPitchSequence() noexcept;
    /// Saves (flag bit 0) or loads the attributes of the context's element.
    void Store(ZeStoreContext& context);
    /// The name of a random mode, "Any pitch (no sequencer)" to "Highest (unlimited)"; empty outside.
    static const char* GetModeName(int32_t mode) noexcept;
};

/// Sixteen envelopes built from a table of default transfer curves, stored in sub-items named
/// "Transform0" to "Transform15". Owns its envelopes; Store throws the envelopes' errors.
class ZeTransformCurveSet
{
public:
    static constexpr int32_t kCurves = 16;

    ZeTransformCurveSet();
    ~ZeTransformCurveSet();
    ZeTransformCurveSet(const ZeTransformCurveSet&) = delete;
    ZeTransformCurveSet& operator=(const ZeTransformCurveSet&) = delete;

    ZeEnvelope& operator[](int32_t index) noexcept { return m_curves[index]; }
    const ZeEnvelope& operator[](int32_t index) const noexcept { return m_curves[index]; }
    /// The sixteen envelopes as an array (the variation player's envelope table).
    ZeEnvelope* Curves() noexcept { return m_curves.get(); }
    void Store(ZeStoreContext& context);

private:
    std::unique_ptr<ZeEnvelope[]> m_curves;
};
