// The multiband crossovers: their builds, the linear-phase band kernels and the band-limit texts.
#include "hosting/multiband/ZeAudioPluginMB.h"

#include "core/ZeException.h"
#include "core/ZeGlobalDefaults.h"
#include "core/ZeNumericHelpers.h"
#include "hosting/ZeAudioPluginWithFX.h"
#include "hosting/multiband/ZeAudioPluginMB_Internal.h"
#include "modulation/ZeLFO.h"
#include "modulation/ZeModulatorBank.h"

#include <algorithm>
#include <cmath>

using namespace ze::detail::multiband;

// [SECTION] crossover -------------------------------------------------------------------------------------------

void ZeAudioPluginMB::ReInitializeCrossover(bool rebuildGraph, bool reset)
{
    ZeLockGuard guard(GetProcessLock(), true, 1);
    CrossoverRebuildPending.store(false);
    if (!FixedBands)
        UpdateSolos();
    BuildCrossover(std::min(CrossoverTypeChoice.GetIndex(), 10), reset);
    if (rebuildGraph)
        InitBandGraph();
}

void ZeAudioPluginMB::BuildCrossover(int32_t type, bool reset)
{
    const int32_t bands = std::min(BandCount, MaxBands);
    const double rate = GetProcessingSampleRate() > 0.0 ? GetProcessingSampleRate() : 48000.0;
    const int32_t states = std::max(GetStride(), 1) * std::max(GetInputBusCount(), 1);
    double limits[kMaxBands] = {};
    for (int32_t i = 0; i + 1 < bands; ++i)
        limits[i] = BandLimits[i]->GetValue();
    if (bands > 1)
    {
        // MIDI channel i + 1 reaches band i alone; the channels above the bands reach every band.
        const int32_t shared = static_cast<int32_t>(~0u << static_cast<uint32_t>(std::clamp(MaxBands, 0, 31)));
        for (int32_t i = 0; i < bands; ++i)
            BandPlugins[i]->m_channelMask = shared | (1 << i);
        if (type <= Hybrid)
        {
            SpectralSplitters.clear();
            double frequencies[kMaxBands] = {};
            for (int32_t i = 0; i + 1 < bands; ++i)
                frequencies[i] = std::clamp(std::exp(2.302585092994046 * limits[i]), 20.0, 20000.0);
            const int32_t s = CrossoverModeChoice.GetIndex();
            if (type == AnalogLP && s <= 1)
                type = Analog;
            if (type == Analog)
            {
                CrossoverLatency = 0;
                AnalogCrossover.Setup(bands, frequencies, rate, s);
                AnalogStates.resize(static_cast<size_t>(states));
                for (auto& state : AnalogStates)
                {
                    if (reset || state.bandCount != bands)
                    {
                        state.SetBandCount(bands);
                        state.Clear();
                    }
                    state.ReserveBlock(m_scratchLength);
                }
                FIRStates.clear();
            }
            else
            {
                if (type == AnalogLP)
                {
                    AnalogCrossover.Setup(bands, frequencies, rate, s);
                    BuildLinearPhaseBands(FIRCrossover, bands, AnalogCrossover,
                                          ScaleBlockSizeToSampleRate(std::max(s - 3, 1) * 2048, rate));
                }
                else
                    DesignLinearPhase(FIRCrossover, bands, frequencies, rate, ScaleBlockSizeToSampleRate(2048, rate),
                                      type == Hybrid);
                const ZeFFTFilter& first = FIRCrossover[0];
                CrossoverLatency = (static_cast<int32_t>(first.Kernel().size()) + first.GetFFTLength()) / 2;
                m_firFFT.SetSize(first.GetFFTLength());
                FIRStates.resize(static_cast<size_t>(states));
                for (auto& channel : FIRStates)
                    PrepareFIRChannel(channel, reset);
                AnalogStates.clear();
            }
        }
        else
        {
            AnalogStates.clear();
            FIRStates.clear();
            CrossoverLatency = 0;
            double positions[kMaxBands] = {};
            for (int32_t i = 0; i + 1 < bands; ++i)
                positions[i] = PositionOf(limits[i]);
            if (type <= Parallel)
                SpectralSplitters.clear();
            if (type == Spectrum || type == TonalTransient)
            {
                const double spectral = CSSpectralResolution.GetValue();
                ZeSpectralBandSplitterSettings settings;
                settings.mode = type - Spectrum;
                settings.channels = GetActiveChannelCount();
                settings.channelStride = std::max(GetStride(), 1);
                settings.fftSize =
                    ScaleBlockSizeToSampleRate(1 << (static_cast<int32_t>(std::nearbyint(4.0 * spectral)) + 9), rate);
                settings.bands = bands;
                settings.sampleRate = rate;
                settings.overlap = 0.6 + 0.3 * spectral;
                for (int32_t i = 0; i + 1 < bands; ++i)
                    settings.crossoverLevels.push_back(LevelOf(positions[i]));
                const double c = CrossoverLevelSlope.GetValue();
                settings.steepness = 10.0 * c * c * c + 0.1;
                settings.tilt = CSSlope.GetValue();
                const double m = CSSmoothing.GetValue();
                settings.smoothingBins = static_cast<int32_t>(std::nearbyint(m * m * settings.fftSize * 0.25));
                settings.transientTime = CSTransientResolution.GetValue();
                settings.releaseTime = CSTransientRelease.GetValue();
                settings.maximumBlock = std::max(m_scratchLength, 1);
                const size_t count = static_cast<size_t>(std::max(GetInputBusCount(), 1));
                SpectralSplitters.resize(count);
                for (auto& splitter : SpectralSplitters)
                {
                    if (!splitter)
                        splitter = std::make_unique<ZeSpectralBandSplitter>();
                    ZeSpectralBandSplitterSettings own = settings;
                    splitter->Setup(own);
                }
                CrossoverLatency = SpectralSplitters[0]->GetSettings().fftSize;
            }
            if (type == Level)
            {
                double levels[kMaxBands] = {};
                for (int32_t i = 0; i + 1 < bands; ++i)
                    levels[i] = LevelOf(positions[i]);
                const double c = CrossoverLevelSlope.GetValue();
                LevelSplitter.Setup(bands, levels, 10.0 * c * c * c + 0.1);
            }
            else if (type == Panorama || type == MidSide)
            {
                if (reset)
                    StereoSplit.Forget();
                StereoSplit.SetPositions(bands, positions, type == MidSide);
            }
        }
    }
    else
    {
        if (!BandPlugins.empty())
            BandPlugins[0]->m_channelMask = -1;
        AnalogStates.clear();
        FIRStates.clear();
        SpectralSplitters.clear();
        CrossoverLatency = 0;
    }
    BuiltCrossoverType = type;
    if (type == Analog)
        for (auto& state : m_bypassStates)
            if (state.bandCount != bands)
            {
                state.SetBandCount(bands);
                state.Clear();
            }
    if (type != Level)
    {
        const size_t lines = static_cast<size_t>(std::max(GetStride(), 1) * std::max(GetOutputBusCount(), 1));
        m_failLines.resize(std::min(m_failLines.size(), lines));
        while (m_failLines.size() < lines)
            m_failLines.push_back(std::make_unique<ZeSampleDelay>());
        const int32_t latency = GetProcessingLatency();
        for (auto& line : m_failLines)
            if (line->GetRequestedDelay() != latency)
                line->SetDelay(latency);
    }
    UpdateLimitDisplay();
}

void ZeAudioPluginMB::UpdateLimitDisplay()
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
    for (int32_t i = 0; i + 1 < BandCount && i < MaxBands - 1; ++i)
        if (BandLimits[i]->GetDisplay() != display)
            BandLimits[i]->SetDisplay(display);
}

void ZeAudioPluginMB::FIRChannel::Reset() noexcept
{
    for (auto* v : {&pending, &overlap, &ready, &block})
        std::fill(v->begin(), v->end(), 0.0f);
    filled = 0;
}

void ZeAudioPluginMB::PrepareFIRChannel(FIRChannel& channel, bool reset)
{
    // A rebuild without reset keeps what the channel holds when its shape stays, so that a moved
    // limit does not click.
    const int32_t n = FIRCrossover[0].GetFFTLength();
    const int32_t hop = n / 2;
    const int32_t bands = FIRCrossover.bandCount;
    const bool same = static_cast<int32_t>(channel.spectrum.size()) == n &&
                      static_cast<int32_t>(channel.overlap.size()) == bands * hop &&
                      static_cast<int32_t>(channel.block.size()) == bands * m_scratchLength;
    channel.pending.resize(static_cast<size_t>(hop));
    channel.spectrum.resize(static_cast<size_t>(n));
    channel.product.resize(static_cast<size_t>(n));
    channel.overlap.resize(static_cast<size_t>(bands * hop));
    channel.ready.resize(static_cast<size_t>(bands * hop));
    channel.block.resize(static_cast<size_t>(bands * m_scratchLength));
    if (reset || !same)
        channel.Reset();
}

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
        state.Clear();
        design.ProcessBandFromInput(state, i, kernel.data(), kernel.data(), length);
        fft.MakeLinearPhaseKernel(kernel.data(), length, kernel.data(), length);
        filter.Prepare();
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
    filters[n - 1].Complement();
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
