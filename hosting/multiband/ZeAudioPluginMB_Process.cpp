// The multiband plug-in's block: gains, the split into bands, the band plug-ins with their delay,
// panorama and dry/wet mix, the sum, the output gain and the master.
#include "hosting/multiband/ZeAudioPluginMB.h"

#include "core/ZeException.h"
#include "dsp/ZeGainRamps.h"
#include "hosting/ZeHosting_Internal.h"
#include "hosting/multiband/ZeAudioPluginMB_Internal.h"
#include "kernels/ZeBiquadKernels.h"
#include "kernels/ZeBlendKernels.h"
#include "kernels/ZeGainKernels.h"
#include "kernels/ZeMixKernels.h"
#include "kernels/ZePairKernels.h"
#include "kernels/ZePrecisionKernels.h"
#include "kernels/ZeStereoKernels.h"
#include "plugin/meters/ZeSpectrumAnalyzer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using ze::detail::multiband::kDecibelFactor;

namespace
{
// Room of each pointer table in ProcessPiece. A block is turned away when stride x (input buses +
// 2 x output buses) exceeds it. No table uses more than stride x its own bus count entries, so an
// index b * s + ch stays inside.
constexpr int32_t kMaxBandPointers = 128;

void Copy(const float* src, float* dst, int32_t n) noexcept
{
    // Callers do pass the same pointer twice: a single bypassed band, or a switched-off master
    // after serial bands. Copying a buffer onto itself is skipped because memcpy must not get
    // overlapping ranges.
    if (src != dst)
        std::memcpy(dst, src, sizeof(float) * static_cast<size_t>(n));
}
} // namespace

/// What one block computes once for all of its bands.
struct ZeAudioPluginMB::BlockContext
{
    // Channels really processed in each bus. The pointer tables are laid out by stride instead:
    // channel ch of bus b is entry b * stride + ch, and entries from channels up to stride are
    // left alone.
    int32_t channels = 0;
    int32_t stride = 0;
    int32_t inputBuses = 0;
    int32_t outputBuses = 0;
    int32_t bands = 0;
    bool serial = false;
    // Linear factors at the two ends of the block. The neutral 1.0 stays when the plug-in has
    // neither an input gain nor a temporary gain, so PrepareBand can multiply without asking which
    // ones exist.
    double inputStart = 1.0;
    double inputEnd = 1.0;
    double wetStart = 1.0;
    double wetStep = 0.0;
    double wetEnd = 1.0;
    bool wetRamping = false;
    // Amount of the unprocessed signal when it has its own control (HasDryWet2). Without that
    // control ProcessBand uses 1 - wet and does not read these three.
    double dryStart = 1.0;
    double dryStep = 0.0;
    bool dryRamping = false;
    // One scratch channel shared by all bands and channels. It holds a delayed dry signal only
    // until the next channel is mixed.
    float* dry = nullptr;
    // Level in decibels for each sample, filled only for the Level crossover and null for the
    // others, so only that branch of PrepareBand may read it.
    const float* levels = nullptr;
};

// Splits a block longer than the scratch into pieces that fit it. Analysis and listening then run
// once on the whole block, after the last piece. Listening comes after the analyzer because it
// changes the outputs the analyzer has to show.
void ZeAudioPluginMB::ProcessBasicPlugin(float** inputs, float** outputs, int32_t n)
{
    if (n <= 0)
        return;
    const int32_t s = GetStride();
    const int32_t in = std::max(GetInputBusCount(), 1);
    const int32_t out = std::max(GetOutputBusCount(), 1);
    if (n > m_scratchLength)
    {
        ze::detail::ProcessInPieces(inputs, in * s, outputs, out * s, n, std::max(m_scratchLength, 1),
                                    [this](float** i, float** o, int32_t length) { ProcessPiece(i, o, length); });
    }
    else
        ProcessPiece(inputs, outputs, n);
    // The crossover analyzer sees the block after it was processed; it only tries its lock. Its
    // second signal (the side-chain) is the second input bus when there are exactly two, else the
    // first again.
    const float* const* sideChain = in == 2 ? inputs + s : inputs;
    CrossoverAnalysis->AnalyzeBlock(inputs, sideChain, outputs, n, std::min(s, 2));
    // While the user listens on the crossover view, only the band under the pointer is heard (the
    // analyzer still shows the whole output).
    CrossoverAnalyzer.Listening.Process(outputs, std::min(s, 2), n);
}

// Runs one piece that fits the scratch: it takes in a rebuilt crossover, works out the gain ramps,
// then calls PrepareBand and ProcessBand for each band in rising order, and ends with output gain
// and master. The values kept from the last block move on once per piece, so when a long block is
// cut up, a changed gain finishes its ramp within the first piece.
void ZeAudioPluginMB::ProcessPiece(float** inputs, float** outputs, int32_t n)
{
    BlockContext ctx;
    ctx.channels = GetActiveChannelCount();
    ctx.stride = GetStride();
    ctx.inputBuses = std::max(GetInputBusCount(), 1);
    ctx.outputBuses = std::max(GetOutputBusCount(), 1);
    const int32_t c = ctx.channels;
    const int32_t s = ctx.stride;
    if (inputs == nullptr || s * (ctx.inputBuses + 2 * ctx.outputBuses) > kMaxBandPointers || MaxBands < 1)
        return;
    // The flag is cleared before the install, not after it, so a request raised by another thread
    // during the install stays set for the next block.
    if (CrossoverRebuildPending.exchange(false))
    {
        // The control thread prepared the new crossover; this block only takes it in.
        if (!InstallPendingCrossover())
        {
            // The rebuild could not be finished (a limit's display was busy): this block passes
            // through delayed by the latency the plug-in reports, rather than leaving the outputs
            // unwritten, and the next block tries again.
            CrossoverRebuildPending.store(true);
            const int32_t latency = GetProcessingLatency();
            for (int32_t b = 0; b < ctx.outputBuses; ++b)
                for (int32_t ch = 0; ch < c; ++ch)
                {
                    float* o = outputs[b * s + ch];
                    const float* i = b < ctx.inputBuses ? inputs[b * s + ch] : nullptr;
                    if (o == nullptr)
                        continue;
                    ZeSampleDelay* line = nullptr;
                    const size_t index = static_cast<size_t>(b * s + ch);
                    if (index < m_failLines.size())
                        line = m_failLines[index].get();
                    if (i == nullptr)
                        std::memset(o, 0, sizeof(float) * static_cast<size_t>(n));
                    else if (line != nullptr && line->GetLength() == std::max(latency, 1) && latency > 0)
                        line->Process(i, o, n);
                    else if (latency > 0)
                        std::memset(o, 0, sizeof(float) * static_cast<size_t>(n));
                    else
                        Copy(i, o, n);
                }
            // Leaving here keeps the last gain and mix values as they were, so the next block that
            // runs ramps from the values last heard.
            return;
        }
    }
    // These two calls follow the install, so they work with the crossover this block will use, and
    // they come before the bands, which read the delay line counts and SideChainUsed.
    InitMultiBandLatencyCompensation();
    UpdateSideChainUsed();
    ctx.bands = std::min(BandCount, MaxBands);
    ctx.serial = BuiltCrossoverType == Serial;

    // Gains, each ramping from its value of the last block when it changed.
    double outputStart = OutputScale;
    // OutputScale enters both ends alike, so by itself it makes no ramp; only the gains multiplied
    // in below can make the ends differ.
    double outputEnd = OutputScale;
    if (HasInputGain)
    {
        const double g = InputGain.GetValue();
        // The decibel factor is ln(10) / 20, so a gain of 20 gives exp(2.3026) = 10 and -20 gives
        // 0.1. The kept value is in decibels and is converted again here.
        ctx.inputStart *= std::exp(m_lastInputGain * kDecibelFactor);
        ctx.inputEnd *= std::exp(g * kDecibelFactor);
        m_lastInputGain = g;
    }
    if (HasOutputGain)
    {
        const double g = OutputGain.GetValue();
        outputStart *= std::exp(m_lastOutputGain * kDecibelFactor);
        outputEnd *= std::exp(g * kDecibelFactor);
        m_lastOutputGain = g;
    }
    // The temporary gain raises the input and lowers the output by its compensated share. With 6
    // dB and a compensation of 1, the input is scaled by 1.995 and the output by 0.501, which
    // cancel for a linear chain; with 0.5, the output falls by 3 dB only.
    if (HasTempGain)
    {
        const double t = TempGain.GetValue();
        ctx.inputStart *= std::exp(m_lastTempGain * kDecibelFactor);
        ctx.inputEnd *= std::exp(t * kDecibelFactor);
        outputStart *= std::exp(-m_lastTempGain * TempGainCompensation * kDecibelFactor);
        outputEnd *= std::exp(-t * TempGainCompensation * kDecibelFactor);
        m_lastTempGain = t;
    }
    if (HasDryWet)
    {
        double w0 = 1.0;
        double w1 = 1.0;
        // The two switches give an exact 1 or 0 without a ramp and take precedence over the
        // parameter, whose last value is kept untouched meanwhile.
        if (DryWet100)
            w0 = w1 = 1.0;
        else if (DryWet0)
            w0 = w1 = 0.0;
        else
        {
            w1 = DryWet.GetValue();
            w0 = std::fabs(w1 - m_lastDryWet) >= 1e-10 ? m_lastDryWet : w1;
            m_lastDryWet = w1;
        }
        ctx.wetStart = w0;
        ctx.wetEnd = w1;
        // The step divides by n, not n - 1, so the end value falls on the first sample of the next
        // block. From 0.25 to 0.75 over 100 samples the step is 0.005: sample 99 has 0.745 and the
        // next block starts at 0.75.
        ctx.wetStep = (w1 - w0) / n;
        ctx.wetRamping = std::fabs(w1 - w0) >= 1e-10;
    }
    if (HasDryWet2)
    {
        double d0 = 1.0;
        double d1 = 1.0;
        if (DryWet2100)
            d0 = d1 = 1.0;
        else if (DryWet20)
            d0 = d1 = 0.0;
        else
        {
            d1 = DryWet2.GetValue();
            d0 = std::fabs(d1 - m_lastDryWet2) >= 1e-10 ? m_lastDryWet2 : d1;
            m_lastDryWet2 = d1;
        }
        ctx.dryStart = d0;
        ctx.dryStep = (d1 - d0) / n;
        ctx.dryRamping = std::fabs(d1 - d0) >= 1e-10;
    }

    // Pointer tables into the scratch: the sums, the band inputs, the band outputs, a dry channel.
    float* sums[kMaxBandPointers] = {};
    float* bandIn[kMaxBandPointers] = {};
    float* bandOut[kMaxBandPointers] = {};
    // The scratch is cut into slots of m_scratchLength samples: stride x output buses for the
    // sums, stride x input buses for the band inputs, stride x output buses for the band outputs,
    // and one dry slot. With stride 2, two input buses and one output bus these are slots 0-1,
    // 2-5, 6-7 and 8. The allocation has to hold all of them.
    float* next = m_scratch.Items();
    auto take = [&next, this]()
    {
        float* p = next;
        next += m_scratchLength;
        return p;
    };
    for (int32_t b = 0; b < ctx.outputBuses; ++b)
        for (int32_t ch = 0; ch < c; ++ch)
        {
            sums[b * s + ch] = take();
            // Parallel bands are added into the sums, so these must start from zero in every
            // block.
            std::memset(sums[b * s + ch], 0, sizeof(float) * static_cast<size_t>(n));
        }
    // The sums took slots for active channels only, so the cursor is set to the end of their full
    // area. The band tables below take a slot for inactive channels too, but leave their pointers
    // null.
    next = m_scratch.Items() + static_cast<size_t>(ctx.outputBuses * s) * m_scratchLength;
    for (int32_t b = 0; b < ctx.inputBuses; ++b)
        for (int32_t ch = 0; ch < s; ++ch)
        {
            float* p = take();
            if (ch < c)
                bandIn[b * s + ch] = p;
        }
    for (int32_t b = 0; b < ctx.outputBuses; ++b)
        for (int32_t ch = 0; ch < s; ++ch)
        {
            float* p = take();
            if (ch < c)
                bandOut[b * s + ch] = p;
        }
    ctx.dry = take();

    if (BuiltCrossoverType == Level)
    {
        // A busy display lock leaves the block as it is; the next block shows the limits again.
        if (!RefreshLevelCrossover())
            CrossoverRebuildPending.store(true);
        // The control position turns into decibels as 8.6859 x ln(v x v): 1 gives 0, 0.5 gives
        // about -12, 0.1 gives -40, and the floor of 0.0001 stops at -80, which also keeps the
        // logarithm away from zero. A moving control is interpolated as a position, sample by
        // sample, and converted afterwards.
        const double v1 = CrossoverLevelValue.GetValue();
        const double v0 = m_lastLevelValue;
        m_lastLevelValue = v1;
        float* levels = m_levels.data();
        if (std::fabs(v1 - v0) >= 1e-10)
        {
            for (int32_t j = 0; j < n; ++j)
            {
                const float v = static_cast<float>(v0 + j * (v1 - v0) / n);
                levels[j] = std::log(std::max(v * v, 0.0001f)) * 8.6858892f;
            }
        }
        else
        {
            const float v = static_cast<float>(v1);
            std::fill(levels, levels + n, std::log(std::max(v * v, 0.0001f)) * 8.6858892f);
        }
        ctx.levels = levels;
    }

    float** sumTable = sums;
    // A single band needs no summing, so it writes straight to the outputs, or to the sums when a
    // master still has to read them. Passing the same table as band output and sum tells
    // ProcessBand that nothing is left to add.
    if (ctx.bands <= 1)
    {
        float** target = Master ? sums : outputs;
        sumTable = target;
        PrepareBand(ctx, 0, inputs, bandIn, n);
        ProcessBand(ctx, 0, bandIn, target, target, n);
    }
    else if (ctx.serial)
    {
        sumTable = outputs;
        for (int32_t k = 0; k < ctx.bands; ++k)
        {
            // From the second band on, the input is what the band before wrote to the outputs.
            // PrepareBand first carries it into the band input scratch, so a band plug-in does not
            // read the buffers it is writing.
            PrepareBand(ctx, k, k == 0 ? inputs : outputs, bandIn, n);
            ProcessBand(ctx, k, bandIn, outputs, outputs, n);
        }
    }
    else
        for (int32_t k = 0; k < ctx.bands; ++k)
        {
            // PrepareBand must run for each band in order, muted and bypassed ones included: band
            // 0 computes the signals of all bands for the FIR and spectral crossovers, and the
            // delay lines need every block.
            PrepareBand(ctx, k, inputs, bandIn, n);
            ProcessBand(ctx, k, bandIn, bandOut, sums, n);
        }

    // The output gain on the sum, blended towards unity by the wet amount when asked.
    if (std::fabs(outputStart - 1.0) >= 1e-10 || std::fabs(outputEnd - 1.0) >= 1e-10)
    {
        double start = outputStart;
        double end = outputEnd;
        if (HasDryWet && MBDryWetAffectsOutputGain)
        {
            // At half wet, an output gain of 2 becomes 2 x 0.5 + 0.5 = 1.5, and at zero wet it
            // becomes 1, so the dry signal leaves at its own level.
            start = start * ctx.wetStart + (1.0 - ctx.wetStart);
            end = end * ctx.wetEnd + (1.0 - ctx.wetEnd);
        }
        const double step = (end - start) / n;
        for (int32_t b = 0; b < ctx.outputBuses; ++b)
            for (int32_t ch = 0; ch < c; ++ch)
            {
                float* p = sumTable[b * s + ch];
                if (std::fabs(step) * n >= 1e-10)
                    applyGainRampFloat(p, p, n, start, step);
                else
                    ApplyGainRamp(p, p, n, start, 0.0);
            }
    }
    // The master reads whichever table holds the result. Without one, only parallel bands need a
    // copy, because a single band and serial bands already wrote to the outputs.
    if (Master)
        ProcessMaster(sumTable, outputs, n);
    else if (ctx.bands > 1 && !ctx.serial)
        for (int32_t b = 0; b < ctx.outputBuses; ++b)
            for (int32_t ch = 0; ch < c; ++ch)
                Copy(sums[b * s + ch], outputs[b * s + ch], n);
}

// Fills bandIn with band i's share of the input, in this order: the split and the gain ramp, the
// band's compensation delay, then its panorama. The inputs are only read, since the other parallel
// bands still need them.
void ZeAudioPluginMB::PrepareBand(const BlockContext& ctx, int32_t i, float** inputs, float** bandIn, int32_t n)
{
    const int32_t c = ctx.channels;
    const int32_t s = ctx.stride;
    // Band gain, input gain and the wet blend make one ramp.
    const double g1 = std::exp(BandGains[i]->GetValue() * kDecibelFactor);
    // The kept value is a linear factor here, unlike the input and output gains, which keep
    // decibels.
    const double g0 = std::fabs(g1 - m_lastBandGains[i]) >= 1e-10 ? m_lastBandGains[i] : g1;
    m_lastBandGains[i] = g1;
    double i0 = ctx.inputStart;
    double i1 = ctx.inputEnd;
    // Serial bands feed each other, so the input gain goes in at the first band only; otherwise it
    // would be applied once per band.
    if (ctx.serial && i > 0)
        i0 = i1 = 1.0;
    double u;
    double end;
    if (HasDryWet && DryWetAffectsInputGain)
    {
        const double w0 = ctx.wetStart;
        const double w1 = ctx.wetEnd;
        // Two ways to fade the gain out with the wet amount. With wet 0.5, input gain 2 and band
        // gain 4, the first blends the whole product: 0.5 x 8 + 0.5 = 4.5. The second blends the
        // band gain only and keeps the input gain in full: 2 x (0.5 x 4 + 0.5) = 5.
        if (MBDryWetAffectsInputGain)
        {
            u = w0 * i0 * g0 + (1.0 - w0);
            end = w1 * i1 * g1 + (1.0 - w1);
        }
        else
        {
            u = i0 * (w0 * g0 + 1.0 - w0);
            end = i1 * (w1 * g1 + 1.0 - w1);
        }
    }
    else
    {
        u = i0 * g0;
        end = i1 * g1;
    }
    const float start = static_cast<float>(u);
    const float step = static_cast<float>((end - u) / n);
    const int32_t type = BuiltCrossoverType;
    const int32_t buses = ctx.inputBuses;
    // The main bus always passes through the crossover; further input buses do so only when
    // FilterSideChain is set, and otherwise reach each band at full range.
    auto filtered = [this](int32_t bus) { return bus == 0 || FilterSideChain; };
    auto rampAll = [&](int32_t busCount)
    {
        for (int32_t b = 0; b < busCount; ++b)
            for (int32_t ch = 0; ch < c; ++ch)
                ApplyGainRamp(bandIn[b * s + ch], inputs[b * s + ch], n, start, step);
    };
    // For serial bands after the first, the source is the output table, which has entries for the
    // output buses only; the smaller bus count keeps the reads inside it.
    if (type == Serial)
        rampAll(std::min(ctx.inputBuses, ctx.outputBuses));
    else if (type == Parallel || ctx.bands <= 1 || ExpandedBand >= 0)
        rampAll(buses);
    else if (type == Level)
    {
        rampAll(buses);
        const ZeLevelSplitter& split = LevelSplitter;
        auto factor = [&split, i](float level)
        {
            const float d = static_cast<float>(split.GetBandGain(i, level));
            return std::exp(d * 0.11512925f);
        };
        // The test for a single sample comes first because levels[1] is not written for a block of
        // one.
        const bool constant = n == 1 || ctx.levels[0] == ctx.levels[1];
        const float first = factor(ctx.levels[0]);
        for (int32_t b = 0; b < buses; ++b)
        {
            if (!filtered(b))
                continue;
            for (int32_t ch = 0; ch < c; ++ch)
            {
                float* p = bandIn[b * s + ch];
                for (int32_t k = 0; k < n; ++k)
                    p[k] *= constant ? first : factor(ctx.levels[k]);
            }
        }
    }
    else if (type == Panorama || type == MidSide)
    {
        rampAll(buses);
        if (c >= 2)
            for (int32_t b = 0; b < buses; ++b)
            {
                if (!filtered(b))
                    continue;
                StereoSplit.Process(i, bandIn[b * s], bandIn[b * s + 1], bandIn[b * s], bandIn[b * s + 1], n);
                // The splitter handles a pair only. Channels from the third on are shared out
                // evenly, such as 0.25 each with four bands, so that the sum of the bands brings
                // them back at their own level.
                for (int32_t ch = 2; ch < c; ++ch)
                    ApplyGainRamp(bandIn[b * s + ch], bandIn[b * s + ch], n, 1.0f / ctx.bands, 0.0);
            }
    }
    else if (type == Spectrum || type == TonalTransient)
    {
        // The splitter computes every band when asked for band 0 and hands out the parts after.
        for (int32_t b = 0; b < buses; ++b)
        {
            if (filtered(b) && static_cast<size_t>(b) < SpectralSplitters.size())
                SpectralSplitters[static_cast<size_t>(b)]->GetBand(i, inputs + b * s, bandIn + b * s, n);
            else
                for (int32_t ch = 0; ch < c; ++ch)
                    Copy(inputs[b * s + ch], bandIn[b * s + ch], n);
        }
        // The gain has to follow the splitter: its parts are computed together at band 0, so a
        // gain on its input would put band 0's gain on every band.
        for (int32_t b = 0; b < buses; ++b)
            for (int32_t ch = 0; ch < c; ++ch)
                ApplyGainRamp(bandIn[b * s + ch], bandIn[b * s + ch], n, start, step);
    }
    else if (type == Analog)
    {
        // When the side-chain is not in use, only the main bus is filtered and its band signal is
        // copied to the other buses. The copy is taken before the gain ramp below, which then
        // covers all buses once.
        const int32_t filteredBuses = SideChainUsed ? buses : 1;
        for (int32_t b = 0; b < filteredBuses; ++b)
            for (int32_t ch = 0; ch < c; ++ch)
            {
                const size_t index = static_cast<size_t>(b * s + ch);
                if (filtered(b) && index < AnalogStates.size())
                    AnalogCrossover.ProcessBand(AnalogStates[index], i, inputs[b * s + ch], bandIn[b * s + ch], n);
                else
                    Copy(inputs[b * s + ch], bandIn[b * s + ch], n);
            }
        for (int32_t b = filteredBuses; b < buses; ++b)
            for (int32_t ch = 0; ch < c; ++ch)
                Copy(bandIn[ch], bandIn[b * s + ch], n);
        for (int32_t b = 0; b < buses; ++b)
            for (int32_t ch = 0; ch < c; ++ch)
                ApplyGainRamp(bandIn[b * s + ch], bandIn[b * s + ch], n, start, step);
    }
    else
    {
        // The FIR crossovers: the channel runs through every band's kernel once per block (at band
        // 0, which is always prepared first); the band's gains then ramp its filtered signal. The
        // filters are linear, so this equals filtering the ramped input while the gains hold, and
        // a gain change is heard at once instead of a latency later.
        const int32_t filteredBuses = SideChainUsed ? buses : 1;
        for (int32_t b = 0; b < filteredBuses; ++b)
            for (int32_t ch = 0; ch < c; ++ch)
            {
                const size_t index = static_cast<size_t>(b * s + ch);
                if (!filtered(b) || index >= FIRStates.size() || i >= FIRCrossover.Count() ||
                    static_cast<size_t>(i) >= FIRStates[index].signals.size())
                {
                    ApplyGainRamp(bandIn[b * s + ch], inputs[b * s + ch], n, start, step);
                    continue;
                }
                FIRChannel& channel = FIRStates[index];
                // The run at band 0 leaves pointers in channel.signals that the later bands of
                // this piece read. Running it again within the piece would push the same input
                // through the filter twice.
                if (i == 0)
                    RunFIRChannel(channel, inputs[b * s + ch], n);
                ApplyGainRamp(bandIn[b * s + ch], channel.signals[static_cast<size_t>(i)], n, start, step);
            }
        // Unlike the analog branch, the main bus already carries the gain ramp here, so the copies
        // must not be ramped again.
        for (int32_t b = filteredBuses; b < buses; ++b)
            for (int32_t ch = 0; ch < c; ++ch)
                Copy(bandIn[ch], bandIn[b * s + ch], n);
    }

    // Band delay: every band reaches the sum as late as the slowest one.
    if (LatencyCompensation && type != Serial && i < m_bandLinesInUse)
    {
        DelayLines& lines = BandDelayLines[static_cast<size_t>(i)];
        for (int32_t b = 0; b < buses; ++b)
            for (int32_t ch = 0; ch < c; ++ch)
            {
                const size_t index = static_cast<size_t>(b * c + ch);
                if (index < lines.size())
                    lines[index]->ProcessInPlace(bandIn[b * s + ch], n);
            }
    }

    // Band panorama between the first two channels.
    if (c == 2)
    {
        const double p1 = BandPanoramas[i]->GetValue();
        const double p0 = std::fabs(p1 - m_lastBandPans[i]) >= 1e-10 ? m_lastBandPans[i] : p1;
        m_lastBandPans[i] = p1;
        double pan = p0;
        double panStep = (p1 - p0) / n;
        // The wet amount at the start of the block scales both the panorama and its step, so the
        // panorama stays a straight ramp within the block.
        if (HasDryWet && DryWetAffectsInputPan)
        {
            pan *= ctx.wetStart;
            panStep *= ctx.wetStart;
        }
        // Each pair (L, R) in place through the pan kernels with unit gain: for P >= 0 L' = (1 - P) L and
        // R' = R + P L, for P < 0 L' = L - P R and R' = (1 + P) R; the ramp kernel advances P per sample.
        const bool ramping = std::fabs(panStep) >= 1e-10;
        // A centred, resting panorama would leave both channels as they are, so it is skipped. At
        // P = 0.25, L' = 0.75 L and R' = R + 0.25 L: the sum of both channels stays the same.
        if (ramping || std::fabs(pan) >= 1e-10)
            for (int32_t b = 0; b < buses; ++b)
            {
                float* l = bandIn[b * s];
                float* r = bandIn[b * s + 1];
                if (ramping)
                    panStereoRampFloat(l, r, l, r, n, 1.0f, 0.0f, static_cast<float>(pan), static_cast<float>(panStep),
                                       0, nullptr);
                else
                    panStereoFloat(l, r, l, r, n, 1.0f, static_cast<float>(pan), 0, nullptr);
            }
    }
}

// Runs one prepared band and passes its result on. Serial and single bands write to their final
// table directly; parallel bands write to bandOut and are then added to the sums. A bypassed
// band's plug-in is not called, and its prepared input, with gain, delay and panorama, takes the
// place of its output.
void ZeAudioPluginMB::ProcessBand(const BlockContext& ctx, int32_t i, float** bandIn, float** bandOut, float** sums,
                                  int32_t n)
{
    const int32_t c = ctx.channels;
    const int32_t s = ctx.stride;
    FeedBandMeter(i, bandIn, c, n);
    const bool bypassed = BandBypasses[i]->IsOn();
    const bool muted = BandMutes[i]->IsOn();
    if (!bypassed)
    {
        // The result goes to a table of its own, because bandIn is still needed below as the dry
        // signal of the mix.
        BandPlugins[i]->ProcessBlock(bandIn, bandOut, n, GetTimeInfo());
        FeedBandOutputMeter(i, bandOut, c, n);
        if (HasDryWet)
        {
            const bool lines = LatencyCompensation && !ctx.serial && i < m_dryLinesInUse;
            const int32_t buses = std::min(ctx.inputBuses, ctx.outputBuses);
            for (int32_t b = 0; b < buses; ++b)
                for (int32_t ch = 0; ch < c; ++ch)
                {
                    const float* dry = bandIn[b * s + ch];
                    if (lines)
                    {
                        DelayLines& list = DryDelayLines[static_cast<size_t>(i)];
                        const size_t index = static_cast<size_t>(b * c + ch);
                        if (index < list.size())
                        {
                            // The dry signal enters its delay line before any shortcut below is
                            // taken, so the line's history has no gap while the mix is fully wet
                            // and is ready when dry signal is wanted again.
                            list[index]->Process(dry, ctx.dry, n);
                            dry = ctx.dry;
                        }
                    }
                    float* o = bandOut[b * s + ch];
                    if (HasDryWet2)
                    {
                        // out x wet + dry x dry amount, both ramps in one kernel.
                        if (!ctx.wetRamping && !ctx.dryRamping && !lines)
                        {
                            const float w = static_cast<float>(ctx.wetStart);
                            const float d = static_cast<float>(ctx.dryStart);
                            if (std::fabs(d) < 1e-10f)
                                ApplyGainRamp(o, o, n, w, 0.0);
                            else
                                mixInPlaceFloat(o, dry, n, w, d);
                            continue;
                        }
                        mixRampedFloat(o, o, dry, n, ctx.wetStart, ctx.wetRamping ? ctx.wetStep : 0.0, ctx.dryStart,
                                       ctx.dryRamping ? ctx.dryStep : 0.0);
                        continue;
                    }
                    // At a steady, full wet amount the plug-in's output already is the result.
                    if (!ctx.wetRamping && !lines && std::fabs(ctx.wetStart - 1.0) < 1e-10)
                        continue;
                    // dry x (1 - wet) + out x wet: a steady amount through the two-input mix, a moving
                    // one through the ramped mix.
                    if (!ctx.wetRamping)
                    {
                        mixFloat(o, dry, o, n, static_cast<float>(1.0 - ctx.wetStart),
                                 static_cast<float>(ctx.wetStart));
                        continue;
                    }
                    // The dry weight starts at 1 - wet and falls by the step with which the wet
                    // weight rises, so the two add up to 1 at every sample: 0.75 and 0.25 at the
                    // start of a ramp become 0.5 and 0.5 halfway to 0.25 and 0.75.
                    mixRampedFloat(o, dry, o, n, 1.0 - ctx.wetStart, -ctx.wetStep, ctx.wetStart, ctx.wetStep);
                }
        }
    }
    else
        FeedBandOutputMeter(i, bandIn, c, n);
    // The next serial band reads the outputs, so a bypassed band must still write its input there;
    // otherwise the chain would lose its gain and panorama.
    if (bypassed && ctx.serial)
        for (int32_t b = 0; b < std::min(ctx.inputBuses, ctx.outputBuses); ++b)
            for (int32_t ch = 0; ch < c; ++ch)
                Copy(bandIn[b * s + ch], bandOut[b * s + ch], n);
    if (ctx.serial)
        return;
    if (ctx.bands <= 1)
    {
        for (int32_t b = 0; b < ctx.outputBuses; ++b)
            for (int32_t ch = 0; ch < c; ++ch)
            {
                if (muted)
                    std::memset(bandOut[b * s + ch], 0, sizeof(float) * static_cast<size_t>(n));
                else if (bypassed)
                    Copy(b < ctx.inputBuses ? bandIn[b * s + ch] : bandOut[b * s + ch], bandOut[b * s + ch], n);
            }
        return;
    }
    // A muted band is dropped only here, after its plug-in ran, so the plug-in's state and the
    // band meters keep following the signal.
    if (muted || bandOut == sums)
        return;
    for (int32_t b = 0; b < ctx.outputBuses; ++b)
        for (int32_t ch = 0; ch < c; ++ch)
        {
            const float* src = bypassed && b < ctx.inputBuses ? bandIn[b * s + ch] : bandOut[b * s + ch];
            addToFloat(sums[b * s + ch], src, n);
        }
}

// Filters one channel for all bands by overlap-add: a hop of input is padded with zeros to twice
// its length, transformed once, multiplied by each band's spectrum and transformed back. The band
// signals appear one hop late through channel.signals, whose pointers hold until the next run.
void ZeAudioPluginMB::RunFIRChannel(FIRChannel& channel, const float* input, int32_t n) noexcept
{
    // The bands the channel was prepared for make up a set.
    const auto prepared = static_cast<int32_t>(channel.signals.size());
    const int32_t bands = std::min(FIRCrossover.bandCount, prepared);
    const int32_t length = static_cast<int32_t>(channel.spectrum.size());
    const int32_t hop = length / 2;
    // Band b's hop of set k.
    const auto bandHop = [&](int32_t k, int32_t b)
    { return channel.bandHops.data() + (static_cast<size_t>(k) * prepared + static_cast<size_t>(b)) * length; };
    // A block within one hop is handed out where it lies; one across hops is gathered in block.
    const bool gathered = hop < 1 || n > hop - channel.filled;
    // A direct pointer stays good even if this block completes the hop. The new hop is written to
    // the other set, and a block that fits the rest of the hop can complete only one, so the
    // samples handed out are not overwritten before the bands have read them.
    for (int32_t b = 0; b < bands; ++b)
        channel.signals[static_cast<size_t>(b)] = gathered
                                                      ? channel.block.data() + static_cast<size_t>(b) * m_scratchLength
                                                      : bandHop(channel.current, b) + channel.filled;
    if (hop < 1 || bands < 1)
        return;
    for (int32_t k = 0; k < n;)
    {
        // Each sample enters the hop at the position from which the band signals of the last hop
        // are handed out: every band is the input filtered and delayed by one hop.
        const int32_t take = std::min(n - k, hop - channel.filled);
        std::memcpy(channel.pending.data() + channel.filled, input + k, sizeof(float) * static_cast<size_t>(take));
        if (gathered)
            for (int32_t b = 0; b < bands; ++b)
                std::memcpy(channel.block.data() + static_cast<size_t>(b) * m_scratchLength + k,
                            bandHop(channel.current, b) + channel.filled, sizeof(float) * static_cast<size_t>(take));
        channel.filled += take;
        k += take;
        if (channel.filled < hop)
            continue;
        channel.filled = 0;
        float* spectrum = channel.spectrum.data();
        std::memcpy(spectrum, channel.pending.data(), sizeof(float) * static_cast<size_t>(hop));
        // The zero half gives the filter's tail room behind the hop. Without it the tail would
        // wrap round onto the start of the hop.
        std::memset(spectrum + hop, 0, sizeof(float) * static_cast<size_t>(length - hop));
        m_firFFT->ForwardInPlace(spectrum);
        const int32_t next = 1 - channel.current;
        for (int32_t b = 0; b < bands; ++b)
        {
            const float* a[1] = {spectrum};
            const float* h[1] = {FIRCrossover[b].Spectrum().data()};
            float* product = bandHop(next, b);
            multiplyAddPackedSpectraFloat(product, a, h, 1, hop);
            m_firFFT->InverseInPlace(product);
            // The hop's band signal is its first half plus the last hop's overlap, the second half
            // of the band's hop in the current set; its own second half waits for the next hop.
            addToFloat(product, bandHop(channel.current, b) + hop, hop);
        }
        // The sets may change places only after all bands are done, because each band still reads
        // its overlap from the old one.
        channel.current = next;
    }
}

void ZeAudioPluginMB::PrepareForProcessingOnce(float** inputs, float** outputs, int32_t n)
{
    // MasterEnabled counts only where the master can be switched off. The result is kept so that
    // ProcessMaster and IsSubPluginRunning give the same answer until the next preparation.
    m_masterRuns = Master && (MasterEnabled || !MasterCanBeDisabled);
    ZeAudioPlugin::PrepareForProcessingOnce(inputs, outputs, n);
}

void ZeAudioPluginMB::ProcessMaster(float** inputs, float** outputs, int32_t n)
{
    if (!Master)
        return;
    if (!m_masterRuns)
    {
        // The switched-off master still has to deliver the sum to the outputs. After serial bands
        // both tables are the same and Copy does nothing.
        const int32_t s = GetStride();
        for (int32_t b = 0; b < std::max(GetOutputBusCount(), 1); ++b)
            for (int32_t ch = 0; ch < GetActiveChannelCount(); ++ch)
                Copy(inputs[b * s + ch], outputs[b * s + ch], n);
        return;
    }
    Master->ProcessBlock(inputs, outputs, n, GetTimeInfo());
}

bool ZeAudioPluginMB::IsSubPluginRunning(const ZeAudioPlugin& child) noexcept
{
    if (&child == Master.get())
        return m_masterRuns;
    // Plug-ins beyond the bands in use stay in the list but are not processed: with six of them
    // and a BandCount of 3, those at 3 to 5 report false. Bypass is not considered, and a child
    // that is neither master nor band counts as running.
    const int32_t bands = std::min({BandCount, MaxBands, static_cast<int32_t>(BandPlugins.size())});
    for (size_t i = 0; i < BandPlugins.size(); ++i)
        if (BandPlugins[i].get() == &child)
            return static_cast<int32_t>(i) < bands;
    return true;
}

// Sends a bypassed channel in place through the all-pass sections of the analog crossover, which
// shift its phase but not its level. For any other crossover, or with fewer than two bands, the
// channel is left as it is.
void ZeAudioPluginMB::ProcessBypassedChannel(float* channel, int32_t n, int32_t stateIndex) noexcept
{
    if (BandCount < 2 || BuiltCrossoverType != Analog || AnalogCrossover.bandCount < 2 || channel == nullptr || n <= 0)
        return;
    if (stateIndex < 0 || static_cast<size_t>(stateIndex) >= m_bypassStates.size())
        return;
    ZeCrossoverState& state = m_bypassStates[static_cast<size_t>(stateIndex)];
    const int32_t bands = AnalogCrossover.bandCount;
    // The state's inline room holds the groups of every band count up to kMaxBands, so sizing it
    // here (which zeroes it for a new count) takes no memory.
    if (bands > kMaxBands || stateIndex >= bands)
        return;
    if (state.bandCount != bands)
        state.SetBandCount(bands);
    // Upper limit for the stack arrays: a crossover of up to kMaxBands bands has one set fewer
    // than bands, each of at most kCapacity sections. The band check above has to come first for
    // this to hold.
    constexpr int32_t kMostSections = (kMaxBands - 1) * ZeCrossoverSectionSet::kCapacity;
    ZeBiquad* sections[kMostSections];
    ZeBiquadSectionState* states[kMostSections];
    int32_t count = 0;
    // The index picks the state object and also the group of rows inside it. There is one group
    // per band, which is why an index at or beyond the band count was turned away.
    const int32_t row = ZeCrossoverState::kRowsPerBand * stateIndex + 1;
    for (int32_t k = 0; k < bands - 1; ++k)
    {
        ZeCrossoverSectionSet& set = AnalogCrossover.allPassSets[k];
        ZeBiquadSectionState* group = state.Group(row, k);
        for (int32_t j = 0; j < set.sectionCount; ++j)
        {
            sections[count] = &set.sections[j];
            states[count] = &group[j];
            ++count;
        }
    }
    if (count == 0)
        return;
    // The cascade runs in place in chunks of at most 256 samples, such as 256, 256 and 88 for 600.
    // The section states carry over from chunk to chunk, so the cuts are not heard.
    for (int32_t done = 0; done < n; done += 256)
        filterBiquadCascadeIndirectFloat(sections, states, count, channel + done, channel + done,
                                         std::min(256, n - done), 0);
}

void ZeAudioPluginMB::ProcessBypassed(float* channel, int32_t n, bool)
{
    const int32_t last = static_cast<int32_t>(m_bypassStates.size()) - 1;
    // Uses state 1 when there are at least two and state 0 when there is one. An empty list gives
    // -1, which ProcessBypassedChannel turns away.
    ProcessBypassedChannel(channel, n, std::min(1, last));
}
