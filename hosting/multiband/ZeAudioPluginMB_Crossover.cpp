// The multiband crossovers: their builds, the linear-phase band kernels and the band-limit texts.
#include "hosting/multiband/ZeAudioPluginMB.h"

#include "core/ZeException.h"
#include "core/numeric/ZeNumericHelpers.h"
#include "core/settings/ZeGlobalDefaults.h"
#include "hosting/ZeAudioPluginWithFX.h"
#include "hosting/multiband/ZeAudioPluginMB_Internal.h"
#include "modulation/ZeLFO.h"
#include "modulation/ZeModulatorBank.h"
#include "plugin/meters/ZeSpectrumAnalyzer.h"

#include <algorithm>
#include <cmath>

using namespace ze::detail::multiband;

// [SECTION] crossover -------------------------------------------------------------------------------------------

void ZeAudioPluginMB::ReInitializeCrossover(bool rebuildGraph, bool reset)
{
    const ChangeLocks locks(*this);
    // Cleared before the build, so that a request arriving while the build runs raises the flag
    // again and is not lost.
    CrossoverRebuildPending.store(false);
    if (!FixedBands)
        UpdateSolos();
    BuildCrossover(std::min(CrossoverTypeChoice.GetIndex(), 10), reset);
    if (rebuildGraph)
        NotifyStructureChanged();
}

// Preparing and installing share one hold of m_preparedLock, so no block can take in the crossover
// between the two steps. The limit display follows the install because it depends on
// BuiltCrossoverType, which the install sets.
void ZeAudioPluginMB::BuildCrossover(int32_t type, bool reset)
{
    // The build goes in at once; a crossover prepared earlier for a block is superseded.
    {
        ZeLockGuard prepared(m_preparedLock, true, 1);
        PrepareCrossover(type, reset);
        InstallPreparedCrossover();
    }
    UpdateLimitDisplay();
}

void ZeAudioPluginMB::RequestCrossoverRebuild()
{
    {
        ZeLockGuard prepared(m_preparedLock, true, 1);
        PrepareCrossover(std::min(CrossoverTypeChoice.GetIndex(), 10), false);
    }
    // Raised only after the lock is released, so that a block that sees the flag finds a finished
    // crossover and can normally get the lock.
    CrossoverRebuildPending.store(true);
}

namespace
{
/// Whether two lists of analog states have the same count and band counts.
bool SameAnalogShape(const std::vector<ZeCrossoverState>& a, const std::vector<ZeCrossoverState>& b) noexcept
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].bandCount != b[i].bandCount)
            return false;
    return true;
}

/// count cleared states of bands bands, each with room for blocks of longestBlock samples.
void PrepareAnalogStates(std::vector<ZeCrossoverState>& list, int32_t count, int32_t bands, int32_t longestBlock)
{
    // States are sized and their block memory reserved here, on the control thread, because the
    // install on the audio thread may only swap storage.
    list.resize(static_cast<size_t>(count));
    for (auto& state : list)
    {
        state.SetBandCount(bands);
        state.Clear();
        state.ReserveBlock(longestBlock);
    }
}

// The buffer sizes stand for the design: pending and spectrum follow the FFT length, signals the
// band count and block the scratch length. While all of them agree, the overlap in the running
// channels still fits the new kernels.
bool SameFIRShape(const std::vector<ZeAudioPluginMB::FIRChannel>& a,
                  const std::vector<ZeAudioPluginMB::FIRChannel>& b) noexcept
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].pending.size() != b[i].pending.size() || a[i].spectrum.size() != b[i].spectrum.size() ||
            a[i].bandHops.size() != b[i].bandHops.size() || a[i].block.size() != b[i].block.size() ||
            a[i].signals.size() != b[i].signals.size())
            return false;
    return true;
}
} // namespace

// Fills m_prepared along one of three ways: filter crossovers (up to Hybrid) with two or more
// bands, the other types with two or more bands, or a single band, which needs no splitter and has
// no latency. The running crossover is not touched; only InstallPreparedCrossover changes it.
void ZeAudioPluginMB::PrepareCrossover(int32_t type, bool reset)
{
    PreparedCrossover& p = m_prepared;
    // Stays false until the last line, so a build that ends in an exception leaves nothing that an
    // install would take in.
    p.ready = false;
    p.reset = reset;
    p.analogBuilt = false;
    p.firBuilt = false;
    p.latency = 0;
    const int32_t bands = std::min(BandCount, MaxBands);
    p.bands = bands;
    const double rate = GetProcessingSampleRate() > 0.0 ? GetProcessingSampleRate() : 48000.0;
    const int32_t states = std::max(GetStride(), 1) * std::max(GetInputBusCount(), 1);
    double limits[kMaxBands] = {};
    for (int32_t i = 0; i + 1 < bands; ++i)
        limits[i] = BandLimits[i]->GetValue();
    // States come cleared; the block that takes them in keeps its own while their shape stays.
    p.analogStates.clear();
    // A type without FIR filters leaves this list empty. The install then sees a different shape
    // and swaps the old channels out of use.
    p.firStates.clear();
    if (bands > 1 && type <= Hybrid)
    {
        p.spectral.clear();
        double frequencies[kMaxBands] = {};
        // The limits are base-10 logarithms and 2.302585 is ln 10, so a limit of 3 gives
        // exp(6.9078) = 1000 Hz.
        for (int32_t i = 0; i + 1 < bands; ++i)
            frequencies[i] = std::clamp(std::exp(2.302585092994046 * limits[i]), 20.0, 20000.0);
        const int32_t s = CrossoverModeChoice.GetIndex();
        // In modes 0 and 1 the linear-phase variant falls back to the plain analog one. As type
        // itself changes, the latency stays 0 and BuiltCrossoverType later reads Analog, although
        // the choice parameter still says AnalogLP.
        if (type == AnalogLP && s <= 1)
            type = Analog;
        if (type == Analog || type == AnalogLP)
        {
            // AnalogLP needs this design too: BuildLinearPhaseBands runs an impulse through it to
            // get each band's kernel.
            p.analog.Setup(bands, frequencies, rate, s);
            p.analogBuilt = true;
        }
        if (type == Analog)
        {
            PrepareAnalogStates(p.analogStates, states, bands, m_scratchLength);
        }
        else
        {
            // Modes 2 to 4 ask for 2048 taps and mode 5 for 4096, before the scaling to the sample
            // rate.
            if (type == AnalogLP)
                BuildLinearPhaseBands(p.fir, bands, p.analog,
                                      ScaleBlockSizeToSampleRate(std::max(s - 3, 1) * 2048, rate));
            else
                DesignLinearPhase(p.fir, bands, frequencies, rate, ScaleBlockSizeToSampleRate(2048, rate),
                                  type == Hybrid);
            p.firBuilt = true;
            const ZeFFTFilter& first = p.fir[0];
            // Half the kernel is the delay of a linear-phase filter, and half the FFT length is
            // the hop that must be collected before it can be transformed. A kernel of 2048 with
            // an FFT length of 4096 would give 3072 samples.
            p.latency = (static_cast<int32_t>(first.Kernel().size()) + first.GetFFTLength()) / 2;
            if (!p.firFFT)
                p.firFFT = std::make_unique<ZeFFT>();
            p.firFFT->SetSize(first.GetFFTLength());
            p.firStates.resize(static_cast<size_t>(states));
            for (auto& channel : p.firStates)
                PrepareFIRChannel(channel, p.fir);
        }
    }
    else if (bands > 1)
    {
        for (int32_t i = 0; i + 1 < bands; ++i)
            p.positions[i] = PositionOf(limits[i]);
        const double c = CrossoverLevelSlope.GetValue();
        // The cube gives fine control at the gentle end: 0 gives 0.1, 0.5 gives 1.35 and 1 gives
        // 10.1. RefreshLevelCrossover repeats this formula, so a change has to be made in both
        // places.
        p.levelSlope = 10.0 * c * c * c + 0.1;
        if (type == Spectrum || type == TonalTransient)
        {
            const double spectral = CSSpectralResolution.GetValue();
            ZeSpectralBandSplitterSettings settings;
            settings.mode = type - Spectrum;
            settings.channels = GetActiveChannelCount();
            settings.channelStride = std::max(GetStride(), 1);
            // Before the scaling to the sample rate, a resolution of 0 gives 512, 0.5 gives 2048
            // and 1 gives 8192 points.
            settings.fftSize =
                ScaleBlockSizeToSampleRate(1 << (static_cast<int32_t>(std::nearbyint(4.0 * spectral)) + 9), rate);
            settings.bands = bands;
            settings.sampleRate = rate;
            settings.overlap = 0.6 + 0.3 * spectral;
            for (int32_t i = 0; i + 1 < bands; ++i)
                settings.crossoverLevels.push_back(LevelOf(p.positions[i]));
            settings.steepness = p.levelSlope;
            settings.tilt = CSSlope.GetValue();
            const double m = CSSmoothing.GetValue();
            // The square makes low settings finer, with a quarter of the FFT size reached at 1.
            // With 2048 points a setting of 0.5 smooths over 128 bins.
            settings.smoothingBins = static_cast<int32_t>(std::nearbyint(m * m * settings.fftSize * 0.25));
            settings.transientTime = CSTransientResolution.GetValue();
            settings.releaseTime = CSTransientRelease.GetValue();
            settings.maximumBlock = std::max(m_scratchLength, 1);
            p.spectral.resize(static_cast<size_t>(std::max(GetInputBusCount(), 1)));
            for (auto& splitter : p.spectral)
            {
                // Splitters handed back by an earlier install are set up again; only the empty
                // places the resize added get a new one.
                if (!splitter)
                    splitter = std::make_unique<ZeSpectralBandSplitter>();
                ZeSpectralBandSplitterSettings own = settings;
                splitter->Setup(own);
            }
            p.latency = p.spectral[0]->GetSettings().fftSize;
        }
        else
            p.spectral.clear();
        for (int32_t i = 0; i + 1 < bands; ++i)
            p.levels[i] = LevelOf(p.positions[i]);
    }
    else
        p.spectral.clear();
    // Stored only now, because the AnalogLP fallback above may have changed the type.
    p.type = type;
    if (type == Analog)
    {
        PrepareAnalogStates(p.bypassStates, states, bands, m_scratchLength);
    }
    // The install skips the fail lines for Level under the same condition; the two have to stay in
    // step.
    if (type != Level)
    {
        const size_t lines = static_cast<size_t>(std::max(GetStride(), 1) * std::max(GetOutputBusCount(), 1));
        p.failLatency = LatencyFor(type, p.latency);
        // Only shrinks the list. Growing it with resize would add null pointers, which the loop
        // below would dereference.
        p.failLines.resize(std::min(p.failLines.size(), lines));
        while (p.failLines.size() < lines)
            p.failLines.push_back(std::make_unique<ZeSampleDelay>());
        for (auto& line : p.failLines)
        {
            if (line->GetRequestedDelay() != p.failLatency)
                line->SetDelay(p.failLatency);
            // Cleared even when the delay already fits, as a line may come from an earlier
            // exchange and still hold old audio.
            line->Clear();
        }
    }
    p.ready = true;
}

// Works by swapping, so the replaced parts are freed or reused by the next preparation on the
// control thread and not in a block. Does nothing when there is no finished preparation, for
// instance when BuildCrossover has already used it up.
void ZeAudioPluginMB::InstallPreparedCrossover() noexcept
{
    PreparedCrossover& p = m_prepared;
    if (!p.ready)
        return;
    // Taken back at once: after the swaps m_prepared holds the replaced parts, and a second
    // install would put them in use again.
    p.ready = false;
    const int32_t bands = p.bands;
    SetBandChannelMasks(bands);
    // A rebuild without reset keeps the filter states while their shape stays, so that a moved
    // limit does not click; otherwise the prepared, cleared ones come in. Every exchange below
    // swaps storage, so the parts taken out wait in m_prepared.
    if (p.reset || !SameAnalogShape(AnalogStates, p.analogStates))
        AnalogStates.swap(p.analogStates);
    if (p.reset || !SameFIRShape(FIRStates, p.firStates))
        FIRStates.swap(p.firStates);
    // Without this check a build that made no analog design would swap in whatever an earlier
    // exchange left in p.analog.
    if (p.analogBuilt)
        std::swap(AnalogCrossover, p.analog);
    if (p.firBuilt)
    {
        std::swap(FIRCrossover, p.fir);
        m_firFFT.swap(p.firFFT);
    }
    // Swapped for every type: the list is empty unless the type is a spectral one, which takes the
    // old splitters out of use.
    SpectralSplitters.swap(p.spectral);
    if (bands > 1 && p.type == Level)
        LevelSplitter.Setup(bands, p.levels, p.levelSlope);
    else if (bands > 1 && (p.type == Panorama || p.type == MidSide))
    {
        if (p.reset)
            StereoSplit.Forget();
        StereoSplit.SetPositions(bands, p.positions, p.type == MidSide);
    }
    CrossoverLatency = p.latency;
    BuiltCrossoverType = p.type;
    // Unlike the crossover states, these are kept even on a reset, as long as their count and band
    // counts still match.
    if (p.type == Analog && !SameAnalogShape(m_bypassStates, p.bypassStates))
        m_bypassStates.swap(p.bypassStates);
    if (p.type != Level)
    {
        // Lines that already have the right count and delay stay in place with the audio they
        // hold; the prepared ones are silent and would leave a gap as long as the delay.
        bool same = m_failLines.size() == p.failLines.size();
        for (size_t i = 0; same && i < m_failLines.size(); ++i)
            same = m_failLines[i]->GetRequestedDelay() == p.failLatency;
        if (!same)
            m_failLines.swap(p.failLines);
    }
}

// Returns false only for a busy limit display. A busy m_preparedLock counts as success, since the
// crossover in use is still complete and can run this block.
bool ZeAudioPluginMB::InstallPendingCrossover() noexcept
{
    // While the control thread prepares a newer crossover this block keeps the one in use and the
    // next block looks again.
    if (!m_preparedLock.Lock(false, 1, false))
    {
        CrossoverRebuildPending.store(true);
        return true;
    }
    if (!FixedBands)
        UpdateSolos();
    InstallPreparedCrossover();
    m_preparedLock.Unlock(1);
    // Needs no m_preparedLock: it reads the built type and the limits, not m_prepared.
    return TryUpdateLimitDisplay();
}

// The level split is worked out afresh from the current parameters instead of going through
// m_prepared, so moving limits take effect without a rebuild. Positions, levels and slope must be
// derived as in PrepareCrossover.
bool ZeAudioPluginMB::RefreshLevelCrossover() noexcept
{
    const int32_t bands = std::min(BandCount, MaxBands);
    SetBandChannelMasks(bands);
    if (bands > 1)
    {
        double levels[kMaxBands] = {};
        for (int32_t i = 0; i + 1 < bands; ++i)
            levels[i] = LevelOf(PositionOf(BandLimits[i]->GetValue()));
        const double c = CrossoverLevelSlope.GetValue();
        LevelSplitter.Setup(bands, levels, 10.0 * c * c * c + 0.1);
    }
    CrossoverLatency = 0;
    return TryUpdateLimitDisplay();
}

void ZeAudioPluginMB::SetBandChannelMasks(int32_t bands) noexcept
{
    if (bands > 1)
    {
        // MIDI channel i + 1 reaches band i alone; the channels above the bands reach every band.
        const int32_t shared = static_cast<int32_t>(~0u << static_cast<uint32_t>(std::clamp(MaxBands, 0, 31)));
        // With MaxBands 6 the shared mask is every bit from 6 up, and band 2 adds bit 2. With
        // three bands in use, bits 3 to 5 are set in none of their masks.
        for (int32_t i = 0; i < bands; ++i)
            BandPlugins[i]->GetMIDIOptions().channelMask = shared | (1 << i);
    }
    else if (!BandPlugins.empty())
        BandPlugins[0]->GetMIDIOptions().channelMask = -1;
}

void ZeAudioPluginMB::UpdateLimitDisplay()
{
    if (!TryUpdateLimitDisplay())
        throw ZeException(ZeString("ZeLogFrequencyParameter"), ZeString("Could not acquire lock."));
}

// Tries only the limits whose display differs, and goes on after a busy one. A later call
// therefore has only the remaining limits to change. Crossovers that split by frequency fall to
// the default case.
bool ZeAudioPluginMB::TryUpdateLimitDisplay() noexcept
{
    using Display = ZeLogFrequencyParameter::Display;
    Display display = Display::Frequency;
    switch (BuiltCrossoverType)
    {
    case Level:
    case Spectrum: display = Display::Decibel; break;
    case Panorama: display = Display::Panning; break;
    case MidSide:
    case Parallel:
    case TonalTransient:
    case Serial: display = Display::Percent; break;
    default: break;
    }
    bool done = true;
    // There is one limit fewer than there are bands, so the last band has none to update.
    for (int32_t i = 0; i + 1 < BandCount && i < MaxBands - 1; ++i)
        if (BandLimits[i]->GetDisplay() != display && !BandLimits[i]->TrySetDisplay(display))
            done = false;
    return done;
}

void ZeAudioPluginMB::FIRChannel::Reset() noexcept
{
    // The buffers keep their sizes, so this does not allocate. The spectrum and the signal
    // pointers are left as they are.
    for (auto* v : {&pending, &bandHops, &block})
        std::fill(v->begin(), v->end(), 0.0f);
    filled = 0;
    current = 0;
}

// Takes the FFT length of the first filter for all of them, so every band must have been built
// with the same length. With three bands and an FFT length of 4096, pending holds 2048 samples and
// bandHops 2 x 3 x 4096 = 24576.
void ZeAudioPluginMB::PrepareFIRChannel(FIRChannel& channel, const ZeFFTFilterList& filters)
{
    const int32_t n = filters[0].GetFFTLength();
    const int32_t hop = n / 2;
    const int32_t bands = filters.bandCount;
    channel.pending.resize(static_cast<size_t>(hop));
    channel.spectrum.resize(static_cast<size_t>(n));
    channel.bandHops.resize(static_cast<size_t>(2 * bands) * static_cast<size_t>(n));
    // Set to null because the pointers lead into bandHops or block, which a resize may move.
    channel.signals.assign(static_cast<size_t>(bands), nullptr);
    channel.block.resize(static_cast<size_t>(bands * m_scratchLength));
    channel.Reset();
}

// Chooses by the type that was built, not by the one selected, because only the built type's
// states are in use. The types in the default case have nothing to clear here.
void ZeAudioPluginMB::ClearCrossoverState()
{
    switch (BuiltCrossoverType)
    {
    case Analog:
        for (auto& state : AnalogStates)
            state.Clear();
        break;
    case AnalogLP:
    case LinearPhase:
    case Hybrid:
        for (auto& channel : FIRStates)
            channel.Reset();
        break;
    case Spectrum:
    case TonalTransient:
        for (auto& splitter : SpectralSplitters)
            splitter->Reset();
        break;
    case Panorama: StereoSplit.Forget(); break;
    default: break;
    }
}

void ZeAudioPluginMB::BuildLinearPhaseBands(ZeFFTFilterList& filters, int32_t n, ZeCrossoverFilter& design,
                                            int32_t length)
{
    filters.bandCount = n;
    if (n < 2)
        return;
    // Rounds up to a power of two: 3000 becomes 4096 and 4096 stays. Lengths 1 and 2 already are
    // powers of two.
    if (length >= 3)
    {
        int32_t rounded = 1;
        while (rounded < length)
            rounded *= 2;
        length = rounded;
    }
    filters.Resize(n, true);
    ZeCrossoverState state;
    state.SetBandCount(n);
    ZeFFT fft;
    for (int32_t i = 0; i < n; ++i)
    {
        ZeFFTFilter& filter = filters[i];
        filter.SetLength(length);
        // The band's impulse response through the analog design, made linear-phase in place.
        std::vector<float>& kernel = filter.Kernel();
        std::fill(kernel.begin(), kernel.end(), 0.0f);
        kernel[0] = 1.0f;
        // One state serves all bands in turn; without clearing, the ringing of the band before
        // would leak into this response.
        state.Clear();
        design.ProcessBandFromInput(state, i, kernel.data(), kernel.data(), length);
        fft.MakeLinearPhaseKernel(kernel.data(), length, kernel.data(), length);
        // Comes after the kernel has its final taps, so that the filter is prepared from them.
        filter.Prepare();
    }
}

void ZeAudioPluginMB::BuildCrossoverFilters(ZeFFTFilterList& bank, int32_t count, const double* frequencies,
                                            double rate, int32_t length, bool perBand)
{
    bank.bandCount = count;
    if (count < 2)
        return;
    bank.Resize(count, true);
    for (int32_t i = 0; i + 1 < count; ++i)
    {
        const auto frequency = static_cast<float>(frequencies[i]);
        bank[i].DesignLowpass(frequency, static_cast<float>(rate), length / 2, perBand ? frequency : -1.0, true);
    }
    // The top band is the complement of the highest low-pass, over the whole kernel: the filter's
    // own record of the taps in use may still describe an earlier design.
    std::vector<float>& top = bank[count - 1].Kernel();
    // Negating the taps and adding 1 at the centre gives a delayed unit impulse minus the
    // low-pass, so this band and that low-pass add up to the impulse alone.
    top = bank[count - 2].Kernel();
    for (float& tap : top)
        tap = -tap;
    top[top.size() / 2] += 1.0f;
    // A middle band is its low-pass times the complement of the one below. The product is twice as
    // long as a prototype, so the kernel grows first: its FFT then holds the whole product, and the
    // band's latency is that of a kernel of the full length.
    const auto prototype = static_cast<int32_t>(bank[0].Kernel().size());
    const int32_t full = 2 * prototype - 1;
    // Runs from the top down because band i needs band i - 1 as a plain low-pass; going upwards it
    // would meet one already turned into a product. For the same reason band 0 is moved only after
    // this loop.
    for (int32_t i = count - 2; i >= 1; --i)
    {
        bank[i].SetLength(full);
        bank[i].Prepare();
        bank[i].MultiplyByComplementOf(bank[i - 1]);
    }
    // The outer bands are single prototypes: moved by a quarter of the full length they line up
    // with the centre of the middle bands' products.
    for (ZeFFTFilter* outer : {&bank[count - 1], &bank[0]})
    {
        std::vector<float>& kernel = outer->Kernel();
        // With 1025 taps the shift is 512, which moves the centre from tap 512 to 1024, the middle
        // of 2049.
        const int32_t shift = (prototype - 1) / 2;
        kernel.resize(static_cast<size_t>(full), 0.0f);
        // Source and target overlap, so the taps are copied from the end; a forward copy would
        // overwrite taps not yet moved.
        std::copy_backward(kernel.begin(), kernel.begin() + prototype, kernel.begin() + shift + prototype);
        std::fill(kernel.begin(), kernel.begin() + shift, 0.0f);
        outer->Prepare();
    }
}

void ZeAudioPluginMB::DesignLinearPhase(ZeFFTFilterList& filters, int32_t n, const double* frequencies, double rate,
                                        int32_t length, bool hybrid)
{
    filters.bandCount = n;
    if (n < 2)
        return;
    filters.Resize(n, true);
    for (int32_t i = 0; i + 1 < n; ++i)
        filters[i].DesignLowpass(frequencies[i], rate, length, hybrid ? frequencies[i] : -1.0, true);
    // The top band is the complement of the highest low-pass; a middle band is the difference of
    // its low-pass and the one below, so that the bands telescope to a delayed unit impulse.
    filters[n - 1].Kernel() = filters[n - 2].Kernel();
    // Has to come before the loop below, which turns the copied low-pass into a band difference.
    // With three bands the sum is L0 + (L1 - L0) + (impulse - L1), which leaves the impulse.
    filters[n - 1].Complement();
    // Goes downwards so that the kernel subtracted is still the untouched low-pass of the split
    // below.
    for (int32_t i = n - 2; i >= 1; --i)
    {
        std::vector<float>& kernel = filters[i].Kernel();
        const std::vector<float>& lower = filters[i - 1].Kernel();
        for (size_t k = 0; k < kernel.size(); ++k)
            kernel[k] -= lower[k];
    }
    for (int32_t i = 0; i < n; ++i)
        filters[i].Prepare();
}

// CrossoverAnalysis must exist, as it is dereferenced unchecked. While the sample rate is below 1
// the engine is only configured, so this has to run again once the rate is known.
void ZeAudioPluginMB::SetupCrossoverAnalysis()
{
    ZeSpectrumAnalyzer& engine = *CrossoverAnalysis;
    CrossoverAnalyzer.ConfigureEngine(engine);
    if (GetSampleRate() >= 1.0)
        engine.Setup(GetSampleRate());
}

// [SECTION] limits from the analysis -------------------------------------------------------------------------

void ZeAudioPluginMB::AutoSetLimitsByAnalyzer()
{
    // The spectrum of the first graph shown: its averaging kind is the one analysed.
    const bool* shown = CrossoverAnalyzer.GraphEnabled;
    // With no graph enabled the search ends at kKinds, which the check below turns into the error.
    const int32_t graph = static_cast<int32_t>(std::find(shown, shown + ZeSpectrumAnalyzer::kKinds, true) - shown);
    if (!CrossoverAnalyzer.Enabled || graph >= ZeSpectrumAnalyzer::kKinds || !CrossoverAnalysis)
        throw ZeException(ZeString("ZeAudioPluginMB"), ZeString("Analysis is not enabled."));
    float bins[ZeSpectrumAnalyzer::kPoints] = {};
    if (!CrossoverAnalysis->GetDisplaySpectrum(0, bins, graph))
        std::fill(std::begin(bins), std::end(bins), 0.0f);
    SetLimitsFromSpectrum(bins);
}

void ZeAudioPluginMB::SetLimitsFromSpectrum(const float* spectrum)
{
    constexpr int32_t kBins = ZeSpectrumAnalyzer::kPoints;
    float bins[kBins];
    std::copy(spectrum, spectrum + kBins, bins);
    const float largest = *std::max_element(bins, bins + kBins);
    if (largest >= 1e-10f)
        for (float& b : bins)
            b /= largest;
    float sum = 0.0f;
    for (const float b : bins)
        sum += b;
    // With 1024 equal bins of 1 and four bands the share is 256. The limits fall after bins 256,
    // 512 and 768, at about 112, 632 and 3557 Hz.
    const float share = sum / static_cast<float>(std::max(BandCount, 1));
    {
        BothLocks locks(*this);
        // One running bin count across the bands: each limit takes at least one bin while bins
        // remain, then bins until its share is reached.
        int32_t d = 0;
        // What a band takes beyond its share is not carried over, and the last band gets the bins
        // that remain. Once the bins run out, the limits still to be set all land at 20 kHz, or at
        // their maximum if that is lower.
        for (int32_t k = 0; k + 1 < BandCount; ++k)
        {
            float part = 0.0f;
            do
            {
                if (d >= kBins)
                    break;
                part += bins[d++];
            } while (part < share);
            ZeDoubleParameter& limit = *BandLimits[k];
            limit.SetValue(std::clamp(kLog20 + d * 3.0 / kBins, limit.GetMinimum(), limit.GetMaximum()));
        }
        // Resets the filter states too, since the limits may have jumped far from where they were.
        ReInitializeCrossover(true, true);
    }
    NotifyStructureChanged();
    UpdateLatency();
}

bool ZeAudioPluginMB::GetCrossoverCurve(float* curve, int32_t graph)
{
    // Zeroed before the checks, so a caller that ignores a refusal draws an empty curve and not
    // stale memory. The checks run from left to right, and the engine is used only once it is
    // known to exist.
    std::fill(curve, curve + ZeSpectrumAnalyzer::kPoints, 0.0f);
    // Each graph shows one of the engine's averaging kinds.
    return graph >= 0 && graph < ZeSpectrumAnalyzer::kKinds && CrossoverAnalyzer.Enabled && CrossoverAnalysis &&
           CrossoverAnalysis->GetDisplaySpectrum(0, curve, graph);
}
