// ZeOversampledSaturator set-up and block processing.
#include "dsp/ZeOversampledSaturator.h"

#include "dsp/ZeGainRamps.h"
#include "dsp/ZeOversampler.h"
#include "kernels/ZeBiquadKernels.h"
#include "kernels/ZeMapKernels.h"
#include "kernels/ZePrecisionKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

void ZeOversampledSaturator::SetSampleRate(double rate)
{
    sampleRate = rate;
    highPass.Setup(ZeBiquad::HighPass, 0.0, 10.0, rate, 0.7071067811865476);
    // The cutoff is held at or below half the host rate: 20000 Hz at 48000, but 16000 Hz at 32000.
    // The design rate is the oversampled one, as the cascade runs only on oversampled blocks.
    bank.SetupButterworth(ZeBiquad::LowPass, std::min(20000.0, rate / 2), kFactor * rate, 8);
    bank.sections[0].pairwise = 1;
    bank.PreparePairs();
}

// Derives all settings from s = drive². With drive 0.5 and shape 0, s is 0.25, p comes to about
// 9.19 and m to 1, so the returned gain is about 0.347, a cut of 9.19 dB.
double ZeOversampledSaturator::SetShape(int32_t newMode, double drive, double shape, bool oversample)
{
    mode = newMode;
    oversampling = oversample;
    const double s = drive * drive;
    saturator.Setup(mode != 0 ? 6 : 5, 0.0, true, false);
    saturator.mix = static_cast<float>(s);
    saturator.asymmetry = static_cast<float>(2.0 * shape + 1.0);
    harmonics[3] = -(s * shape);
    harmonics[5] = mode <= 1 ? s : 1.2 * s;
    const double p = 0.0649834137338 + 47.040933354 * s - 46.6135516388 * s * s + 17.5264136643 * s * s * s;
    const double m = (1.0 - shape) + shape * (1.07280905924 + 0.036371507976 * s - 0.00296672684567 * s * s);
    compensationGain = static_cast<float>(std::exp(-0.11512925464970228 * p * m));
    return compensationGain;
}

void ZeOversampledSaturator::Process(ZeOversampledSaturatorState& state, const float* source, float* destination,
                                     int32_t n)
{
    // Oversampled blocks go through stack scratch in pieces of kPiece samples (kFactor times as many
    // at the high rate), so that the audio thread neither allocates nor waits for a lock; every
    // step runs sample by sample on the state's memories, so the pieces give the whole block.
    alignas(32) float work[kFactor * kPiece];
    for (int32_t offset = 0; offset < n; offset += kPiece)
    {
        // A block of 300 samples runs as pieces of 128, 128 and 44.
        const int32_t piece = std::min(kPiece, n - offset);
        ProcessPiece(state, source + offset, destination + offset, piece, work);
    }
}

void ZeOversampledSaturator::ProcessPiece(ZeOversampledSaturatorState& state, const float* source, float* destination,
                                          int32_t n, float* scratch) noexcept
{
    const int32_t length = oversampling ? kFactor * n : n;
    // Without oversampling the shaping runs in place in the destination and the scratch stays
    // untouched.
    float* work = destination;
    if (oversampling)
    {
        work = scratch;
        UpsampleZeroStuff(source, n, work, kFactor);
        // Removes the spectral images that zero-stuffing creates before the nonlinear stages can
        // mix them with the signal. Up and down passes share coefficients but need separate
        // memories.
        filterBiquadCascadeFloat(bank.sections, state.upBank.sections, bank.count, work, work, length, 1);
    }
    else if (source != destination)
    {
        std::memmove(destination, source, sizeof(float) * static_cast<size_t>(n));
    }
    saturator.blockRoutine(saturator, state.saturator, work, work, length);
    ApplyHarmonicShaper(harmonics, work, length);
    // Clipping comes before the down filter, so that the harmonics it adds are also attenuated
    // before decimation.
    if (mode > 1)
        clampFloat(work, work, length, -1.0f, 1.0f);
    if (oversampling)
    {
        filterBiquadCascadeFloat(bank.sections, state.downBank.sections, bank.count, work, work, length, 1);
        // Every piece starts on a multiple of kFactor at the high rate, so taking samples 0, 8, 16
        // and so on keeps the same phase across pieces.
        for (int32_t i = 0; i < n; ++i)
            destination[i] = work[i * kFactor];
    }
    scaleConvertFloatToFloat(destination, destination, n, compensationGain);
    // The high-pass is designed for the host rate, so it must follow the decimation.
    filterBiquadFloat(&highPass, &state.highPass, destination, destination, n);
}
