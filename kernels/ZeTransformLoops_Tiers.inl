// Waveform transformation loops, the power-law gain loop and the spectral tilt, once per kernel tier.
// Every mode is one scalar formula; the loops only differ in how they walk the block and index the
// depth, so blocks and single samples give the same results.
#include "kernels/ZeKernelLanes.inl"
#include "kernels/ZeLaneRoutines.h"
#include "kernels/ZeTransformLoops.h"

namespace ze::tier::ZE_TIER
{
namespace
{
ZE_LANE_INLINE float Pow(float x, float y) noexcept
{
    return __builtin_powf(x, y);
}
ZE_LANE_INLINE float SplitPoint(float p, float slope) noexcept
{
    return Fma(slope, p, 0.01f);
}
ZE_LANE_INLINE float PulseWidth(float x, float c) noexcept
{
    return x <= c ? 0.5f * x / c : 0.5f + 0.5f * (x - c) / (1.0f - c);
}
/// The smooth modes: x^(8^(2p - 1)) from p = 0.5 up, else max(0, 1 - (1 - x)^(8^(1 - 2p))).
ZE_LANE_INLINE float Smooth(float x, float p, bool capAtOne) noexcept
{
    if (p >= 0.5f)
    {
        const float y = Pow(x, Pow(8.0f, p + p - 1.0f));
        return capAtOne ? FMin(1.0f, y) : y;
    }
    return FMax(0.0f, 1.0f - Pow(1.0f - x, Pow(8.0f, 1.0f - (p + p))));
}
ZE_LANE_INLINE float Fold(float x) noexcept
{
    return Abs(Fma(2.0f, x, -1.0f));
}

// One struct per mode: Apply(x, v, p), x = in[i] (phase or reversed lookup), v = out[i] on entry.
// kReadsIn / kReadsOut say which arrays the loop loads.
struct ModePWM
{
    static constexpr bool kReadsIn = true, kReadsOut = false;
    static float Apply(float x, float, float p) noexcept { return PulseWidth(x, SplitPoint(p, 0.98f)); }
};
struct ModePWMSmooth
{
    static constexpr bool kReadsIn = true, kReadsOut = false;
    static float Apply(float x, float, float p) noexcept { return Smooth(x, p, false); }
};
struct ModePWMPadded
{
    static constexpr bool kReadsIn = true, kReadsOut = false;
    static float Apply(float x, float, float p) noexcept
    {
        const float c = SplitPoint(p, 0.99f);
        return x <= c ? x / c : 0.0f;
    }
};
struct ModeSync
{
    static constexpr bool kReadsIn = true, kReadsOut = false;
    static float Apply(float x, float, float p) noexcept { return Fma(15.0f, p, 1.0f) * x; }
};
struct ModeSyncAM
{
    static constexpr bool kReadsIn = true, kReadsOut = true;
    static float Apply(float x, float v, float p) noexcept
    {
        return v * __builtin_sinf(6.2831855f * (Fma(15.0f, p, 1.0f) * x));
    }
};
struct ModeASync
{
    static constexpr bool kReadsIn = true, kReadsOut = false;
    static float Apply(float x, float, float p) noexcept { return Fma(x * x * p, 15.0f, x); }
};
struct ModeBend
{
    static constexpr bool kReadsIn = true, kReadsOut = false;
    static float Apply(float x, float, float p) noexcept
    {
        const float e = __builtin_expf(Fma(8.0f, p, -4.0f));
        if (x <= 0.5f)
            return 0.5f * Pow(x + x, e);
        return FMin(1.0f, Fma(-0.5f, Pow(2.0f - (x + x), e), 1.0f));
    }
};
struct ModePhase
{
    static constexpr bool kReadsIn = true, kReadsOut = false;
    static float Apply(float x, float, float p) noexcept { return x + p; }
};
struct ModeMirror
{
    static constexpr bool kReadsIn = true, kReadsOut = false;
    static float Apply(float x, float, float p) noexcept
    {
        const float c = SplitPoint(p, 0.98f);
        return x < c ? x / c : 1.0f - (1.0f - x) / (1.0f - c);
    }
};
struct ModeMirrorPWM
{
    static constexpr bool kReadsIn = true, kReadsOut = false;
    static float Apply(float x, float, float p) noexcept { return PulseWidth(Fold(x), SplitPoint(p, 0.98f)); }
};
struct ModeMirrorSmooth
{
    static constexpr bool kReadsIn = true, kReadsOut = false;
    static float Apply(float x, float, float p) noexcept { return Smooth(Fold(x), p, true); }
};
struct ModeReverse
{
    static constexpr bool kReadsIn = true, kReadsOut = false;
    static float Apply(float x, float, float p) noexcept { return x >= p ? FMax(0.0f, 1.0f - x) : x; }
};
struct ModeReverseBlend
{
    static constexpr bool kReadsIn = true, kReadsOut = true;
    static float Apply(float r, float v, float p) noexcept { return Fma(r - v, p, v); }
};
struct ModeInvertVertical
{
    static constexpr bool kReadsIn = false, kReadsOut = true;
    static float Apply(float, float v, float p) noexcept
    {
        const float g = p + p - 1.0f;
        return v >= g ? (1.0f - v) + g : v;
    }
};
struct ModePower
{
    static constexpr bool kReadsIn = false, kReadsOut = true;
    /// The power of |v| with the sign of v put back (v = -0 counts as non-negative).
    static float WithExponent(float v, float e) noexcept
    {
        const float y = Pow(Abs(v), e);
        return v < 0.0f ? -y : y;
    }
    static float Apply(float, float v, float p) noexcept { return WithExponent(v, Pow(20.0f, p + p - 1.0f)); }
};
struct ModeQuantize
{
    static constexpr bool kReadsIn = true, kReadsOut = false;
    static float Apply(float x, float, float p) noexcept
    {
        const float k = Fma(p * p, 100.0f, 2.0f);
        return __builtin_floorf(k * x) / k;
    }
};
struct ModeReversedAM
{
    static constexpr bool kReadsIn = true, kReadsOut = true;
    /// Both steps fused: fma(p, fma(v, r, -v), v).
    static float Apply(float r, float v, float p) noexcept { return Fma(p, Fma(v, r, -v), v); }
};

/// Where a sample's depth comes from: depth[i] (audio rate) or depth[(start + i) >> shift]. A shift
/// outside 0..63 would be undefined; it is held to that range.
struct AudioDepth
{
    const float* depth;
    ZE_LANE_INLINE float operator()(int32_t i) const noexcept { return depth[i]; }
};
struct HeldDepth
{
    const float* depth;
    int64_t start;
    int32_t shift;
    ZE_LANE_INLINE float operator()(int32_t i) const noexcept { return depth[(start + i) >> shift]; }
};

ZE_LANE_INLINE HeldDepth Held(const float* depth, int64_t start, int32_t shift) noexcept
{
    return HeldDepth{depth, start, shift < 0 ? 0 : shift > 63 ? 63 : shift};
}

/// n samples from i: every input of the block is read before any output is written.
template <class Mode, int32_t n, class Depth>
ZE_LANE_INLINE void Block(float* out, const float* in, Depth depth, int32_t i) noexcept
{
    float x[n], v[n], p[n], y[n];
    for (int32_t k = 0; k < n; ++k)
    {
        x[k] = Mode::kReadsIn ? in[i + k] : 0.0f;
        v[k] = Mode::kReadsOut ? out[i + k] : 0.0f;
        p[k] = depth(i + k);
    }
    if constexpr (n == 8 && std::is_same_v<Mode, ModePower>)
    {
        // The eight exponents 20^(2p - 1) in one call of the lane routine.
        float base[8], arg[8], e[8];
        for (int32_t k = 0; k < 8; ++k)
            base[k] = 20.0f, arg[k] = p[k] + p[k] - 1.0f;
        powLanes8(e, base, arg);
        for (int32_t k = 0; k < 8; ++k)
            y[k] = ModePower::WithExponent(v[k], e[k]);
    }
    else
        for (int32_t k = 0; k < n; ++k)
            y[k] = Mode::Apply(x[k], v[k], p[k]);
    for (int32_t k = 0; k < n; ++k)
        out[i + k] = y[k];
}

template <class Mode> void AudioRate(float* out, const float* in, const float* depth, int32_t count) noexcept
{
    const AudioDepth d{depth};
    int32_t i = 0;
    for (; count - i > 7; i += 8)
        Block<Mode, 8>(out, in, d, i);
    for (; count - i > 3; i += 4)
        Block<Mode, 4>(out, in, d, i);
    for (; i < count; ++i)
        Block<Mode, 1>(out, in, d, i);
}

/// The control-rate blocks of 8 (Eights) and of 4 (Fours) from *progress on.
template <class Mode, bool Eights, bool Fours>
void ControlRate(float* out, const float* in, const float* depth, int64_t start, int32_t shift, int32_t* progress,
                 int32_t count) noexcept
{
    const HeldDepth held = Held(depth, start, shift);
    if constexpr (Eights)
        for (int32_t d = *progress; count - d > 7; d = *progress)
        {
            Block<Mode, 8>(out, in, held, d);
            *progress = d + 8;
        }
    if constexpr (Fours)
        for (int32_t d = *progress; count - d > 3; d = *progress)
        {
            Block<Mode, 4>(out, in, held, d);
            *progress = d + 4;
        }
}

/// A complete loop: the audio-rate loop, or the control-rate loop and the samples it leaves.
template <class Mode>
void Complete(void (*audio)(float*, const float*, const float*, int32_t) noexcept,
              void (*control)(float*, const float*, const float*, int64_t, int32_t, int32_t*, int32_t) noexcept,
              float* out, const float* in, const float* depth, int64_t start, int32_t shift, int32_t count) noexcept
{
    if (shift == 0)
    {
        audio(out, in, depth + start, count);
        return;
    }
    int32_t progress = 0;
    control(out, in, depth, start, shift, &progress, count);
    const HeldDepth held = Held(depth, start, shift);
    for (int32_t i = progress; i < count; ++i)
        Block<Mode, 1>(out, in, held, i);
}
} // namespace

#define ZE_TRANSFORM_LOOPS(Name)                                                                                       \
    void transform##Name(float* out, const float* in, const float* depth, int32_t count) noexcept                      \
    {                                                                                                                  \
        AudioRate<Mode##Name>(out, in, depth, count);                                                                  \
    }
#define ZE_TRANSFORM_DECIMATED(Name)                                                                                   \
    void transform##Name##Decimated(float* out, const float* in, const float* depth, int64_t start, int32_t shift,     \
                                    int32_t* progress, int32_t count) noexcept                                         \
    {                                                                                                                  \
        ControlRate<Mode##Name, true, true>(out, in, depth, start, shift, progress, count);                            \
    }
// The modes with two transcendental calls per lane: an 8-sample routine ending in a 4-sample one.
#define ZE_TRANSFORM_DECIMATED_SPLIT(Name)                                                                             \
    void transform##Name##Decimated4(float* out, const float* in, const float* depth, int64_t start, int32_t shift,    \
                                     int32_t* progress, int32_t count) noexcept                                        \
    {                                                                                                                  \
        ControlRate<Mode##Name, false, true>(out, in, depth, start, shift, progress, count);                           \
    }                                                                                                                  \
    void transform##Name##Decimated(float* out, const float* in, const float* depth, int64_t start, int32_t shift,     \
                                    int32_t* progress, int32_t count) noexcept                                         \
    {                                                                                                                  \
        ControlRate<Mode##Name, true, false>(out, in, depth, start, shift, progress, count);                           \
        transform##Name##Decimated4(out, in, depth, start, shift, progress, count);                                    \
    }

ZE_TRANSFORM_LOOPS(PWM)
ZE_TRANSFORM_LOOPS(PWMSmooth)
ZE_TRANSFORM_LOOPS(PWMPadded)
ZE_TRANSFORM_LOOPS(Sync)
ZE_TRANSFORM_LOOPS(SyncAM)
ZE_TRANSFORM_LOOPS(ASync)
ZE_TRANSFORM_LOOPS(Bend)
ZE_TRANSFORM_LOOPS(Phase)
ZE_TRANSFORM_LOOPS(Mirror)
ZE_TRANSFORM_LOOPS(MirrorPWM)
ZE_TRANSFORM_LOOPS(MirrorSmooth)
ZE_TRANSFORM_LOOPS(Reverse)
ZE_TRANSFORM_LOOPS(ReverseBlend)
ZE_TRANSFORM_LOOPS(InvertVertical)
ZE_TRANSFORM_LOOPS(Power)
ZE_TRANSFORM_LOOPS(Quantize)
ZE_TRANSFORM_LOOPS(ReversedAM)

ZE_TRANSFORM_DECIMATED(PWM)
ZE_TRANSFORM_DECIMATED_SPLIT(PWMSmooth)
ZE_TRANSFORM_DECIMATED(PWMPadded)
ZE_TRANSFORM_DECIMATED(Sync)
ZE_TRANSFORM_DECIMATED(SyncAM)
ZE_TRANSFORM_DECIMATED(ASync)
ZE_TRANSFORM_DECIMATED_SPLIT(Bend)
ZE_TRANSFORM_DECIMATED(Mirror)
ZE_TRANSFORM_DECIMATED(MirrorPWM)
ZE_TRANSFORM_DECIMATED_SPLIT(MirrorSmooth)
ZE_TRANSFORM_DECIMATED(Reverse)
ZE_TRANSFORM_DECIMATED(ReverseBlend)
ZE_TRANSFORM_DECIMATED(InvertVertical)
ZE_TRANSFORM_DECIMATED(Power)
ZE_TRANSFORM_DECIMATED(Quantize)
ZE_TRANSFORM_DECIMATED(ReversedAM)
#undef ZE_TRANSFORM_LOOPS
#undef ZE_TRANSFORM_DECIMATED
#undef ZE_TRANSFORM_DECIMATED_SPLIT

void runTransformSync(float* out, const float* in, const float* depth, int64_t start, int32_t shift,
                      int32_t count) noexcept
{
    Complete<ModeSync>(transformSync, transformSyncDecimated, out, in, depth, start, shift, count);
}
void runTransformASync(float* out, const float* in, const float* depth, int64_t start, int32_t shift,
                       int32_t count) noexcept
{
    Complete<ModeASync>(transformASync, transformASyncDecimated, out, in, depth, start, shift, count);
}
void runTransformPhase(float* out, const float* in, const float* depth, int64_t start, int32_t shift,
                       int32_t count) noexcept
{
    if (shift == 0)
    {
        transformPhase(out, in, depth + start, count);
        return;
    }
    // No control-rate loop of its own: the same blocks of 8 and 4 with gathered depths, then singles.
    int32_t progress = 0;
    ControlRate<ModePhase, true, true>(out, in, depth, start, shift, &progress, count);
    const HeldDepth held = Held(depth, start, shift);
    for (int32_t i = progress; i < count; ++i)
        Block<ModePhase, 1>(out, in, held, i);
}

void applyPowerLawGain(const float* exponent, float* out, const float* in, const float* x, int32_t count) noexcept
{
    const float k = *exponent;
    for (int32_t i = 0; i < count; ++i)
        out[i] = in[i] * __builtin_expf(k * __builtin_logf(FMax(1.0f, x[i])));
}

void applySpectralTiltFloat(float* out, const float* in, int32_t count, double tilt, double sampleRate) noexcept
{
    if (count <= 0)
        return;
    const float k = static_cast<float>(tilt * 0.16609640474436813);
    // count·40 in 64 bits: as an int32 it would wrap for spectra above 53 million bins.
    const double binStep = sampleRate / static_cast<double>(int64_t{count} * 40);
    constexpr int32_t kBlock = 1024;
    float base[kBlock];
    for (int32_t b = 0; b < count; b += kBlock)
    {
        const int32_t n = count - b < kBlock ? count - b : kBlock;
        for (int32_t j = 0; j < n; ++j)
            base[j] = static_cast<float>(static_cast<double>(b + j) * binStep);
        applyPowerLawGain(&k, out + b, in + b, base, n);
    }
}
} // namespace ze::tier::ZE_TIER
