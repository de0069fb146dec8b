// ZeLevelDetector processing: power averaging and hold, amplitude, sliding maximum, attack/release
// steps and the linked multi-channel form.
#include "dsp/dynamics/ZeLevelDetector.h"

#include "dsp/dynamics/ZeScratchBlock.h"
#include "kernels/ZeBlendKernels.h"
#include "kernels/ZeElementKernels.h"
#include "kernels/ZeFilterKernels.h"
#include "kernels/ZeMapKernels.h"
#include "kernels/ZeMeasureKernels.h"
#include "kernels/ZePowerKernels.h"
#include "kernels/ZePrecisionKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Power values become envelope levels here in fixed stages: averaging and falling hold of the
// power, square root, sliding maximum, then one attack or release step per value. ProcessBlock
// does this in place for a block and ProcessSample for a single value, while ProcessChannels
// squares and mixes audio into powers and leaves the rest to ProcessBlock. The detector's own
// fields are only read; power, level, release coefficient and windows run on in the channel, so
// the blocks of one stream must arrive in order with the same channel.
void ZeLevelDetector::ProcessBlock(ZeLevelDetectorChannel& ch, float* x, int32_t n) noexcept
{
    if (n < 1)
        return;

    // 1. Averaging and hold of the power.
    const bool decayingHold = peakSamples >= 1 && !trueHold;
    double p = ch.power;
    if (rmsBypass)
    {
        if (decayingHold)
        {
            for (int32_t i = 0; i < n; ++i)
            {
                // The output is also the memory of the hold: with a coefficient of 0.9 the powers
                // 1, 0, 0 leave as 1, 0.9, 0.81.
                p = std::max(static_cast<double>(x[i]), peakCoefficient * p);
                x[i] = static_cast<float>(p);
            }
            ch.power = p;
        }
    }
    else if (decayingHold)
    {
        if (trueRMS)
        {
            for (int32_t i = 0; i < n; ++i)
            {
                ch.rmsWindow.Push(&x[i], 1);
                // p carries the held power rather than the mean, so the decay starts from the last
                // output. A mean below 0 counts as 0.
                p = std::max(std::max(0.0, ch.rmsWindow.sum * ch.rmsWindow.reciprocal), peakCoefficient * p);
                x[i] = static_cast<float>(p);
            }
        }
        else
        {
            scaleConvertFloatToFloat(x, x, n, static_cast<float>(rmsGain));
            for (int32_t i = 0; i < n; ++i)
            {
                // One memory serves averaging and hold, so the slower decay wins: from p = 1 and
                // silent input, coefficients of 0.9 and 0.99 give 0.99.
                p = std::max(x[i] + rmsCoefficient * p, peakCoefficient * p);
                x[i] = static_cast<float>(p);
            }
        }
        ch.power = p;
    }
    else if (trueRMS)
    {
        // The window holds the whole memory of this mode, so ch.power stays as it was.
        ch.rmsWindow.ProcessMean(x, x, n);
    }
    else
    {
        ch.power = filterOnePoleBlockFloat(x, x, n, rmsGain, rmsCoefficient, p);
    }

    // 2. Power to amplitude.
    for (int32_t i = 0; i < n; ++i)
        x[i] = std::max(x[i], 1e-20f);
    // After the floor of 1e-20 the amplitudes are at least 1e-10, and no negative power reaches
    // the root.
    sqrtFloat(x, x, n);

    // 3. The exact hold.
    if (trueHold)
    {
        for (int32_t i = 0; i < n; ++i)
            x[i] = ch.holdWindow.Push(x[i]);
    }

    // 4. Attack and release.
    const bool anyLog = attackUsesLog || releaseUsesLog;
    // When just one side works on logarithms, the other moves the level without moving runningLog,
    // which then has to be recomputed after each of its steps.
    const bool onlyAttackLog = attackUsesLog && !releaseUsesLog;
    const bool onlyReleaseLog = releaseUsesLog && !attackUsesLog;
    // The logarithms go through stack scratch a piece at a time; the level, the release
    // coefficient and the running logarithm run on across the pieces as over one block.
    constexpr int32_t kPiece = ZeScratchBlock::kStackFloats;
    alignas(32) float lx[kPiece];
    double L = ch.level;
    double runningLog = 0;
    if (anyLog)
        runningLog = ch.continuesBlock ? ch.runningLog : std::log(L + 1e-15);
    // An active minimum switches the limit off: with a minimum of 0.1 and limitLevel set, a level
    // of 1.5 stays 1.5.
    const bool floor = minimumLevel > 1e-5;
    const bool limit = !floor && limitLevel;
    const double ac = ch.attackCoefficient;
    double r = ch.releaseCoefficient;
    // 2500 values run as pieces of 1024, 1024 and 452. L, r and runningLog live outside this loop,
    // so a piece boundary does not change the envelope.
    for (int32_t offset = 0; offset < n; offset += kPiece)
    {
        const int32_t piece = std::min(kPiece, n - offset);
        float* xp = x + offset;
        if (anyLog)
        {
            // The offset keeps the logarithm finite at 0 and must equal the one used for
            // runningLog, since the steps work with both.
            scaleOffsetFloat(lx, xp, piece, 1.0f, 1e-15f);
            logFloat(lx, lx, piece);
        }
        for (int32_t i = 0; i < piece; ++i)
        {
            const double xi = xp[i];
            const double d = anyLog ? static_cast<double>(lx[i]) : 0.0;
            double next;
            // An input equal to the level takes the release branch.
            if (xi > L)
            {
                next = attackStep(ch, L, xi, ac, d, &runningLog);
                if (limit)
                    next = std::min(next, 1.0);
                if (floor)
                    next = std::max(minimumLevel, next);
                // Without this the next release step would start from the logarithm of the level
                // before the attack.
                if (onlyReleaseLog)
                    runningLog = std::log(next + 1e-15);
            }
            else
            {
                next = releaseStep(ch, L, xi, r, d, &runningLog);
                if (limit)
                    next = std::min(next, 1.0);
                if (floor)
                    next = std::max(minimumLevel, next);
                if (onlyAttackLog)
                    runningLog = std::log(next + 1e-15);
            }
            // The law runs after attack steps too. Its result is first used by a later release
            // step, because this value's step is already done.
            r = releaseLaw(releaseParameters, ch, r, next);
            xp[i] = static_cast<float>(next);
            L = next;
        }
    }
    ch.level = L;
    ch.releaseCoefficient = r;
    ch.runningLog = runningLog;

    // 5. The block's peak.
    float lowest = 0.0f;
    float peak = 0.0f;
    minMaxFloat(x, n, &lowest, &peak);
    // For pieces with peaks 0.5 and 0.3, the second one marked as continuing, the peak stays 0.5;
    // an unmarked block would replace it with 0.3.
    ch.blockPeak = ch.continuesBlock ? std::max(ch.blockPeak, static_cast<double>(peak)) : peak;
}

// Runs the stages on one value without the block's scratch or pieces. It neither reads nor writes
// ch.runningLog and leaves ch.blockPeak alone.
double ZeLevelDetector::ProcessSample(ZeLevelDetectorChannel& ch, double q) noexcept
{
    const bool decayingHold = peakSamples >= 1 && !trueHold;
    const double p = ch.power;
    if (!rmsBypass)
    {
        if (trueRMS)
        {
            const float value = static_cast<float>(q);
            ch.rmsWindow.Push(&value, 1);
            q = std::max(0.0, ch.rmsWindow.sum * ch.rmsWindow.reciprocal);
        }
        else
        {
            q = rmsGain * q + rmsCoefficient * p;
        }
    }
    // p is still the power from before this call, so averaging and hold both start from the same
    // old value.
    if (decayingHold)
        q = std::max(q, peakCoefficient * p);
    ch.power = q;

    double v = std::sqrt(q);
    if (trueHold)
        v = ch.holdWindow.Push(static_cast<float>(v));

    const double L = ch.level;
    double next;
    if (v > L)
    {
        // The logarithms are taken afresh from the level, so what the step writes to s is dropped
        // afterwards.
        double s = 0, d = 0;
        if (attackUsesLog)
        {
            s = std::log(L + 1e-15);
            d = std::log(v + 1e-15);
        }
        next = attackStep(ch, L, v, ch.attackCoefficient, d, &s);
    }
    else
    {
        double s = 0, d = 0;
        if (releaseUsesLog)
        {
            s = std::log(L + 1e-15);
            d = std::log(v + 1e-15);
        }
        next = releaseStep(ch, L, v, ch.releaseCoefficient, d, &s);
    }
    if (limitLevel)
        next = std::min(next, 1.0);
    ch.releaseCoefficient = releaseLaw(releaseParameters, ch, ch.releaseCoefficient, next);
    if (minimumLevel >= 1e-5)
        next = std::max(minimumLevel, next);
    ch.level = next;
    return next;
}

void ZeLevelDetector::ProcessChannels(const float* const* inputs, float* const* outputs, int32_t n, int32_t channels,
                                      ZeLevelDetectorChannel* const* states, double link) noexcept
{
    if (n < 1 || channels < 1)
        return;
    if (std::abs(link - 1.0) < 1e-10)
    {
        // Full linking averages the powers: samples 0.6 and 0.8 of two channels give 0.5 * (0.36 +
        // 0.64) = 0.5. Only states[0] advances; the other channels receive copies of its envelope
        // and their states stay as they were.
        sumSquaresScaledFloat(outputs[0], inputs, channels, n, static_cast<float>(1.0 / channels));
        ProcessBlock(*states[0], outputs[0], n);
        for (int32_t c = 1; c < channels; ++c)
            std::memcpy(outputs[c], outputs[0], sizeof(float) * static_cast<size_t>(n));
        return;
    }
    if (std::abs(link) >= 1e-10 && channels != 1)
    {
        // Each channel hears itself at 1 - link + link / C and every other channel at link / C.
        // The envelopes go out one channel at a time, so an output that is also an input of a later
        // channel is read before it is overwritten: the weighted sums come first.
        const float w = static_cast<float>(1.0 / channels);
        // The weights of a channel add up to 1, so linking does not change the overall power: two
        // channels at link 0.5 give 0.75 for itself and 0.25 for the other.
        const float own = static_cast<float>(1.0 - link + w * link);
        const float other = static_cast<float>(w * link);
        // The sums go through the stack scratch a stretch of samples at a time (each sample's sums
        // read only that sample of every input), so that no block length reaches the pool.
        const int32_t stretch = std::max(1, std::min(n, ZeScratchBlock::kStackFloats / channels));
        ZeScratchBlock mix(stretch * channels);
        for (int32_t start = 0; start < n; start += stretch)
        {
            const int32_t length = std::min(stretch, n - start);
            for (int32_t c = 0; c < channels; ++c)
            {
                // Rows are packed by the current length, which is shorter in the last stretch, so
                // the copy below must use the same spacing.
                float* m = mix.Data() + static_cast<size_t>(c) * length;
                const float* in = inputs[c] + start;
                // This first product overwrites the uninitialised scratch; the other channels are
                // then added to it.
                multiplyScaledFloat(m, in, in, length, own);
                for (int32_t j = 0; j < channels; ++j)
                    if (j != c)
                        multiplyScaledAddFloat(m, inputs[j] + start, inputs[j] + start, length, other);
            }
            for (int32_t c = 0; c < channels; ++c)
                std::memcpy(outputs[c] + start, mix.Data() + static_cast<size_t>(c) * length,
                            sizeof(float) * static_cast<size_t>(length));
        }
        // The envelopes run over the whole block, not per stretch, so the running logarithm and
        // the block's peak see one block.
        for (int32_t c = 0; c < channels; ++c)
            ProcessBlock(*states[c], outputs[c], n);
        return;
    }
    // Reached with no linking, or with a single channel whatever the link. Squaring goes straight
    // into the output, which may be the channel's own input.
    for (int32_t c = 0; c < channels; ++c)
    {
        const float* in = inputs[c];
        float* out = outputs[c];
        squareFloat(out, in, n);
        ProcessBlock(*states[c], out, n);
    }
}
