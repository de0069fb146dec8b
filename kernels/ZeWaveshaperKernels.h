// The waveshaper: its parameter record, the 28 block processors (one copy per kernel tier), the seven
// anti-aliased processors with their antiderivative steps, and the selector that picks one of the 35.
#pragma once

#include "kernels/ZeKernelDispatch.h"

#include <cstdint>

/// The seven curves S(u), u >= 0, applied to a sample's magnitude (the sign is restored after), and
/// the two folding types that reuse the Cubic and Arctan curves.
enum class WaveshapeType : int32_t
{
    Sine = 0,         ///< sin u; full-scale argument c = pi/2, output factor d = 2/pi
    Cubic = 1,        ///< u - 0.15 u^2 - 0.15 u^3; c = 1.1941919 (its maximum), d = 1/c
    Parabola = 2,     ///< 1 - (u - 1)^2; c = 1, d = 0.5
    Rational = 3,     ///< u / (1 + u^2); c = 1, d = 1
    Tanh = 4,         ///< tanh u; c = pi, d = 1/pi
    PadeTanh = 5,     ///< u (u^2 + 27) / (9 u^2 + 27); c = 3, d = 1/3
    Arctan = 6,       ///< atan u; c = 2 pi, d = 1/(2 pi)
    CubicFolded = 7,  ///< Cubic, folding beyond full scale
    ArctanFolded = 8, ///< Arctan, folding beyond full scale
};

/// The waveshaper's settings, filled by its owner whenever the shape settings change (see
/// setupWaveshaperParams for the relations the processors rely on). A block processor copies the
/// record at entry; an anti-aliased processor reads mix, asymmetry and gain from it directly. The
/// field order is that of the shaper objects that embed the record as their leading fields.
struct WaveshaperParams
{
    float mix = 1.0f;         ///< wet share: 0 leaves the input unchanged, 1 outputs the shaped signal only
    float threshold = 0.0f;   ///< x in [0, 1]: magnitudes below it pass linearly (knee processors)
    float asymmetry = 0.0f;   ///< k: weight of the even-order term
    int32_t shapeType = -1;   ///< WaveshapeType 0..8; -1 before the first set-up
    uint8_t antialiased = 1;  ///< the anti-aliased processor is in use
    uint8_t normalized = 1;   ///< full-scale input gives 1
    float curvePeak = 0.0f;   ///< r: the curve part's rise above the threshold at full scale
    float gain = 0.0f;        ///< applied to the shaped magnitude
    float clipLevel = 0.0f;   ///< output magnitude at and beyond full scale (clip processors)
    float inputScale = 0.0f;  ///< (magnitude - threshold) to the curve argument u
    float outputScale = 0.0f; ///< curve value to output (all block processors but Rational)
    float foldScale = 0.0f;   ///< (magnitude - threshold) to the fold argument (knee-fold processors)
};

/// One channel's memory of the anti-aliased processors: all zero is a signal resting at 0.
struct WaveshaperAntialiasState
{
    double previousArgument = 0.0; ///< the previous sample's curve argument u
    double previousIntegral = 0.0; ///< the curve's antiderivative at previousArgument
    double previousOutput = 0.0;   ///< the previous sample's mean, unrounded
};

/// A waveshaper processor: shapes count samples of in into out (out may be in; count <= 0 writes
/// nothing). Block processors ignore state; anti-aliased ones need the channel's own state.
using WaveshaperProcessor = void (*)(const WaveshaperParams* params, WaveshaperAntialiasState* state, const float* in,
                                     float* out, int32_t count) noexcept;

/// Derives the record from a shape type, a threshold x (clamped into [0, 1]; NaN counts as 0), the
/// normalize flag and whether the anti-aliased processor is in use (only for types 0..6 and
/// x <= 1e-8; otherwise it is stored as off). mix and asymmetry are left as they are. With
/// g = 1/(1 - x) (1 when x >= 0.9999999999): inputScale = c·g, outputScale = d·(1 - x), foldScale =
/// min(g, 100000), or c, d, 1 when x <= 1e-8; curvePeak = the curve part at magnitude 1; normalized:
/// gain = 1/(x + r) (anti-aliased: outputScale/(x + r)) and clipLevel = 1; otherwise gain = 1
/// (anti-aliased: outputScale) and clipLevel = x + r. A type outside 0..8 sets gain, clipLevel and
/// curvePeak to 1.
void setupWaveshaperParams(WaveshaperParams* params, int32_t shapeType, double threshold, bool normalized,
                           bool antialiased) noexcept;

/// The processor for the settings: the anti-aliased processor of the type's curve when antialiased
/// is non-zero, else the block processor of the curve for the knee (hasThreshold) and fold modes;
/// types 1 and 7 share the Cubic processors, 6 and 8 the Arctan ones. shapeType outside 0..8
/// (compared unsigned) gives null. Each tier hands out its own copies of the block processors and
/// the one set of anti-aliased processors.
ZE_KERNEL(WaveshaperProcessor, selectWaveshaper,
          (uint8_t antialiased, uint8_t hasThreshold, uint8_t fold, int32_t shapeType));

// Antiderivative steps of the anti-aliased processors: u = v·c in double; F(u) the antiderivative of
// the curve (held at its full-scale value beyond |v| = 1); the result is (F(u) - previousIntegral) /
// (u - previousArgument) when the argument moved by more than 1e-10, else the curve at the middle of
// the step (held beyond full scale), so that a held input settles on its shaped value; u, F(u) and
// the result are stored in the state and the result is returned rounded to float. params is not
// read.
float evaluateSineAntialiased(const WaveshaperParams* params, WaveshaperAntialiasState* state, float v) noexcept;
float evaluateCubicAntialiased(const WaveshaperParams* params, WaveshaperAntialiasState* state, float v) noexcept;
float evaluateParabolaAntialiased(const WaveshaperParams* params, WaveshaperAntialiasState* state, float v) noexcept;
float evaluateRationalAntialiased(const WaveshaperParams* params, WaveshaperAntialiasState* state, float v) noexcept;
float evaluateTanhAntialiased(const WaveshaperParams* params, WaveshaperAntialiasState* state, float v) noexcept;
float evaluatePadeTanhAntialiased(const WaveshaperParams* params, WaveshaperAntialiasState* state, float v) noexcept;
float evaluateArctanAntialiased(const WaveshaperParams* params, WaveshaperAntialiasState* state, float v) noexcept;

// Anti-aliased processors (one set for every tier): per sample r = step(v), y = r·gain,
// e = fminf(|y|, |y - v|), out = fma(mix, fma(asymmetry, e·e, y), fma(-v, mix, v)). The state is
// copied in, advanced and written back, also for an empty block.
void shapeSineAntialiased(const WaveshaperParams* params, WaveshaperAntialiasState* state, const float* in, float* out,
                          int32_t count) noexcept;
void shapeCubicAntialiased(const WaveshaperParams* params, WaveshaperAntialiasState* state, const float* in, float* out,
                           int32_t count) noexcept;
void shapeParabolaAntialiased(const WaveshaperParams* params, WaveshaperAntialiasState* state, const float* in,
                              float* out, int32_t count) noexcept;
void shapeRationalAntialiased(const WaveshaperParams* params, WaveshaperAntialiasState* state, const float* in,
                              float* out, int32_t count) noexcept;
void shapeTanhAntialiased(const WaveshaperParams* params, WaveshaperAntialiasState* state, const float* in, float* out,
                          int32_t count) noexcept;
void shapePadeTanhAntialiased(const WaveshaperParams* params, WaveshaperAntialiasState* state, const float* in,
                              float* out, int32_t count) noexcept;
void shapeArctanAntialiased(const WaveshaperParams* params, WaveshaperAntialiasState* state, const float* in,
                            float* out, int32_t count) noexcept;

/// The curve part of a block processor at excess w with u = w·inputScale: outputScale·S(u), or
/// w / (1 + u·u) for Rational; the set-up evaluates curvePeak through it. type outside 0..8 gives 0.
float evaluateWaveshapeCurve(const WaveshaperParams* params, int32_t shapeType, float w) noexcept;
