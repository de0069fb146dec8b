// ZeSaturator: the waveshaping stage with nine odd shapes, a linear region, clipping or folding,
// normalisation, an even-harmonic term, a wet/dry mix and antiderivative anti-aliasing.
#pragma once

#include <cstdint>

struct WaveshaperAntialiasState;
struct WaveshaperParams;

/// The anti-aliasing memory of one channel: the previous scaled input, its antiderivative and the
/// previous result. Owned by the caller, zeroed when a stream starts.
struct ZeSaturatorState
{
    double previousInput = 0.0;
    double previousAntiderivative = 0.0;
    double previousResult = 0.0;
};

/// The process-wide "SaturationAntialiasing" setting (default on), read by ZeSaturator::Setup.
bool GetSaturationAntialiasing() noexcept;
void SetSaturationAntialiasing(bool enabled) noexcept;

/// Bends each sample through one of nine odd-symmetric shapes (types 0 to 8; above 8 the signal
/// passes through): 0 sine, 1 cubic, 2 parabola, 3 x / (1 + x²), 4 tanh, 5 rational, 6 arctangent,
/// 7 and 8 the cubic and the arctangent folding above full scale. Setup computes the scales and
/// picks the routines, and does nothing when no argument changed, so owners call it every block.
///
/// A value of one processing thread; nothing throws and every finite input gives a finite output.
struct ZeSaturator
{
    using SampleRoutine = float (*)(ZeSaturator& s, ZeSaturatorState& state, float x) noexcept;
    using ShapeRoutine = double (*)(const ZeSaturator& s, double m) noexcept;
    using BlockRoutine = void (*)(ZeSaturator& s, ZeSaturatorState& state, const float* in, float* out,
                                  int32_t n) noexcept;

    float mix = 1.0f;
    float threshold = 0.0f;
    float asymmetry = 0.0f;
    /// -1 until the first Setup, so that it is never skipped as unchanged.
    int32_t type = -1;
    uint8_t antiAliased = 0;
    uint8_t normalize = 0;
    float fullScaleValue = 1.0f;
    float gain = 1.0f;
    float clipLevel = 1.0f;
    float inputScale = 1.0f;
    float outputScale = 1.0f;
    float foldScale = 1.0f;
    SampleRoutine sampleRoutine;
    ShapeRoutine shapeRoutine;
    BlockRoutine scalarBlockRoutine;
    /// The block routine: for types 0 to 8 it runs blockProcessor, the vectorised waveshaper kernel
    /// of the type and family (selectWaveshaper), on the fields above and the channel's state.
    BlockRoutine blockRoutine;
    void (*blockProcessor)(const WaveshaperParams* params, WaveshaperAntialiasState* state, const float* in, float* out,
                           int32_t count) noexcept = nullptr;

    /// A new stage passes its input through.
    ZeSaturator() noexcept;

    void Setup(int32_t type, double threshold, bool normalize, bool antiAlias) noexcept;

    /// The shape with the current scales at m >= 0: f(m x inputScale) x outputScale.
    double Shape(double m) const noexcept;

    /// out[i] from in[i] with mix and asymmetry advancing by their steps per sample; with both steps
    /// below 1e-10 one block call. in may equal out.
    void Process(ZeSaturatorState& state, const float* in, float* out, int32_t n, double mix, double mixStep,
                 double asymmetry, double asymmetryStep) noexcept;
    /// The same with only the mix ramped.
    void ProcessMix(ZeSaturatorState& state, const float* in, float* out, int32_t n, double mix,
                    double mixStep) noexcept;
    /// channels streams with their own states; with ramp, mix, input gain and asymmetry advance per
    /// sample from their start values in every channel; without, the input gain (ramped when its
    /// step is at least 1e-10) is applied into the output first, which is then shaped in place.
    void ProcessChannels(ZeSaturatorState* states, const float* const* inputs, float* const* outputs, int32_t n,
                         int32_t channels, bool ramp, double mix, double mixStep, double inputGain,
                         double inputGainStep, double asymmetry, double asymmetryStep) noexcept;
};

// The shaping routines that ZeSaturator::Setup installs, named after the curve and the mode: AA the
// anti-aliased evaluation (types 0 to 6 without a threshold), Knee the linear region below the
// threshold, KneeFold and Fold the folding types 7 and 8 with and without a threshold, and no suffix
// the plain curve clipped at full scale. Each per-sample routine returns the output for one input;
// its Block twin shapes n samples (in may be out) by the same rule, except that the AA twins apply
// the plain curve to the signed input without clipping and without the antiderivative.
float ShapeSineAA(ZeSaturator& s, ZeSaturatorState& state, float x) noexcept;
float ShapeCubicAA(ZeSaturator& s, ZeSaturatorState& state, float x) noexcept;
float ShapeParabolaAA(ZeSaturator& s, ZeSaturatorState& state, float x) noexcept;
float ShapeRationalAA(ZeSaturator& s, ZeSaturatorState& state, float x) noexcept;
float ShapeTanhAA(ZeSaturator& s, ZeSaturatorState& state, float x) noexcept;
float ShapeTanhApproxAA(ZeSaturator& s, ZeSaturatorState& state, float x) noexcept;
float ShapeAtanAA(ZeSaturator& s, ZeSaturatorState& state, float x) noexcept;
float ShapeSineKnee(ZeSaturator& s, ZeSaturatorState& state, float x) noexcept;
float ShapeCubicKnee(ZeSaturator& s, ZeSaturatorState& state, float x) noexcept;
float ShapeParabolaKnee(ZeSaturator& s, ZeSaturatorState& state, float x) noexcept;
float ShapeRationalKnee(ZeSaturator& s, ZeSaturatorState& state, float x) noexcept;
float ShapeTanhKnee(ZeSaturator& s, ZeSaturatorState& state, float x) noexcept;
float ShapeTanhApproxKnee(ZeSaturator& s, ZeSaturatorState& state, float x) noexcept;
float ShapeAtanKnee(ZeSaturator& s, ZeSaturatorState& state, float x) noexcept;
float ShapeCubicKneeFold(ZeSaturator& s, ZeSaturatorState& state, float x) noexcept;
float ShapeAtanKneeFold(ZeSaturator& s, ZeSaturatorState& state, float x) noexcept;
float ShapeCubicFold(ZeSaturator& s, ZeSaturatorState& state, float x) noexcept;
float ShapeAtanFold(ZeSaturator& s, ZeSaturatorState& state, float x) noexcept;
float ShapeSine(ZeSaturator& s, ZeSaturatorState& state, float x) noexcept;
float ShapeCubic(ZeSaturator& s, ZeSaturatorState& state, float x) noexcept;
float ShapeParabola(ZeSaturator& s, ZeSaturatorState& state, float x) noexcept;
float ShapeRational(ZeSaturator& s, ZeSaturatorState& state, float x) noexcept;
float ShapeTanh(ZeSaturator& s, ZeSaturatorState& state, float x) noexcept;
float ShapeTanhApprox(ZeSaturator& s, ZeSaturatorState& state, float x) noexcept;
float ShapeAtan(ZeSaturator& s, ZeSaturatorState& state, float x) noexcept;
void ShapeSineAABlock(ZeSaturator& s, ZeSaturatorState& state, const float* in, float* out, int32_t n) noexcept;
void ShapeCubicAABlock(ZeSaturator& s, ZeSaturatorState& state, const float* in, float* out, int32_t n) noexcept;
void ShapeParabolaAABlock(ZeSaturator& s, ZeSaturatorState& state, const float* in, float* out, int32_t n) noexcept;
void ShapeRationalAABlock(ZeSaturator& s, ZeSaturatorState& state, const float* in, float* out, int32_t n) noexcept;
void ShapeTanhAABlock(ZeSaturator& s, ZeSaturatorState& state, const float* in, float* out, int32_t n) noexcept;
void ShapeTanhApproxAABlock(ZeSaturator& s, ZeSaturatorState& state, const float* in, float* out, int32_t n) noexcept;
void ShapeAtanAABlock(ZeSaturator& s, ZeSaturatorState& state, const float* in, float* out, int32_t n) noexcept;
void ShapeSineKneeBlock(ZeSaturator& s, ZeSaturatorState& state, const float* in, float* out, int32_t n) noexcept;
void ShapeCubicKneeBlock(ZeSaturator& s, ZeSaturatorState& state, const float* in, float* out, int32_t n) noexcept;
void ShapeParabolaKneeBlock(ZeSaturator& s, ZeSaturatorState& state, const float* in, float* out, int32_t n) noexcept;
void ShapeRationalKneeBlock(ZeSaturator& s, ZeSaturatorState& state, const float* in, float* out, int32_t n) noexcept;
void ShapeTanhKneeBlock(ZeSaturator& s, ZeSaturatorState& state, const float* in, float* out, int32_t n) noexcept;
void ShapeTanhApproxKneeBlock(ZeSaturator& s, ZeSaturatorState& state, const float* in, float* out, int32_t n) noexcept;
void ShapeAtanKneeBlock(ZeSaturator& s, ZeSaturatorState& state, const float* in, float* out, int32_t n) noexcept;
void ShapeCubicKneeFoldBlock(ZeSaturator& s, ZeSaturatorState& state, const float* in, float* out, int32_t n) noexcept;
void ShapeAtanKneeFoldBlock(ZeSaturator& s, ZeSaturatorState& state, const float* in, float* out, int32_t n) noexcept;
void ShapeCubicFoldBlock(ZeSaturator& s, ZeSaturatorState& state, const float* in, float* out, int32_t n) noexcept;
void ShapeAtanFoldBlock(ZeSaturator& s, ZeSaturatorState& state, const float* in, float* out, int32_t n) noexcept;
void ShapeSineBlock(ZeSaturator& s, ZeSaturatorState& state, const float* in, float* out, int32_t n) noexcept;
void ShapeCubicBlock(ZeSaturator& s, ZeSaturatorState& state, const float* in, float* out, int32_t n) noexcept;
void ShapeParabolaBlock(ZeSaturator& s, ZeSaturatorState& state, const float* in, float* out, int32_t n) noexcept;
void ShapeRationalBlock(ZeSaturator& s, ZeSaturatorState& state, const float* in, float* out, int32_t n) noexcept;
void ShapeTanhBlock(ZeSaturator& s, ZeSaturatorState& state, const float* in, float* out, int32_t n) noexcept;
void ShapeTanhApproxBlock(ZeSaturator& s, ZeSaturatorState& state, const float* in, float* out, int32_t n) noexcept;
void ShapeAtanBlock(ZeSaturator& s, ZeSaturatorState& state, const float* in, float* out, int32_t n) noexcept;
