// ZeBandEqualizer: the side filters' update, the block processing and the band filters that
// ZeFilterBandAnalyzer rebuilds.
#include "plugin/parameters/equalizer/ZeBandEqualizer.h"

#include "core/threads/ZeLock.h"
#include "dsp/dynamics/ZeSideChainEqualizer.h"

#include <algorithm>
#include <cmath>

namespace
{
// A high-pass below this (Hz) would filter nothing audible: it stays off.
constexpr double kHighPassFrom = 21.0;
// A low-pass above this (Hz) is the end of the range: off as well.
constexpr double kLowPassUpTo = 19999.0;
// No side filter or listening filter is designed at or past this share of the rate.
constexpr double kNyquistGuard = 0.499;
constexpr double kGainFloor = 1e-10;

double QOfWidth(double width) noexcept
{
    return 20.0 - 19.95 * std::pow(std::clamp(width, 0.0, 1.0), 0.25);
}

int32_t OrderOf(const ZeChoiceParameter* parameter) noexcept
{
    return parameter != nullptr ? parameter->GetIndex() : 0;
}
} // namespace

ZeBandEqualizer::ZeBandEqualizer() = default;

ZeBandEqualizer::~ZeBandEqualizer() = default;

void ZeBandEqualizer::Prepare(double rate, int32_t channels) noexcept
{
    sampleRate = rate;
    channelCount = std::clamp(channels, 1, kMaxChannels);
    for (int32_t c = 0; c < kMaxChannels; ++c)
    {
        m_highPassState[c].Clear();
        m_lowPassState[c].Clear();
    }
    for (Filter& filter : filters)
        std::fill(&filter.state[0][0], &filter.state[0][0] + kMaxChannels * 4, 0.0);
}

void ZeBandEqualizer::UpdateSideFilters()
{
    DesignSideFilters();
    PostChange();
}

void ZeBandEqualizer::DesignSideFilters()
{
    highPassActive = false;
    lowPassActive = false;
    const bool soloed = (solo || graphSolo) && soloBand >= 0;
    // While one band is heard alone, or the listening filter plays, the side filters would only
    // colour what the user wants to hear plainly.
    if (soloed || singleFilterMode || sampleRate <= 0.0)
        return;
    const double guard = kNyquistGuard * sampleRate;
    if (highPassFrequency != nullptr)
    {
        const double f = std::pow(10.0, highPassFrequency->GetValue());
        if (f >= kHighPassFrom && f <= guard)
        {
            // Order 0 leaves the cascade without sections: active, it passes the signal through.
            ZeSideChainEqualizer::SetupHighPass(highPass, f, sampleRate, OrderOf(highPassOrder));
            highPassActive = true;
        }
    }
    if (lowPassFrequency != nullptr)
    {
        const double f = std::pow(10.0, lowPassFrequency->GetValue());
        if (f <= kLowPassUpTo && f <= guard)
        {
            lowPass.SetupLowpass(f, sampleRate, OrderOf(lowPassOrder));
            lowPassActive = true;
        }
    }
}

void ZeBandEqualizer::PostChange()
{
    ZeGlobalEventLock eventLock;
    // One waiting record is enough: its handler reads the equalizer as it is by then.
    if (changeEvent.HasHandlers() && changeEvent.GetPendingCount() == 0)
        changeEvent.Post(ZeParameterEventArgs{});
}

void ZeBandEqualizer::Process(float* const* channels, int32_t count, int32_t frames) noexcept
{
    if (frames <= 0 || channels == nullptr)
        return;
    // A refused try keeps the block as it is: the settings are being changed right now.
    if (lock != nullptr && !lock->Lock(false, 0, false))
        return;
    const int32_t n = std::min(count, kMaxChannels);
    for (int32_t c = 0; c < n; ++c)
    {
        float* data = channels[c];
        if (data == nullptr)
            continue;
        if (highPassActive)
            highPass.Process(m_highPassState[c], data, data, frames);
        for (int32_t i = 0; i < filtersInUse; ++i)
        {
            Filter& filter = filters[static_cast<size_t>(i)];
            if ((filter.channelMask >> c) & 1)
                filter.section.Process(filter.state[c], data, data, frames);
        }
        if (lowPassActive)
            lowPass.Process(m_lowPassState[c], data, data, frames);
    }
    if (lock != nullptr)
        lock->Unlock(0);
}

void ZeBandEqualizer::SelectBand(int32_t band)
{
    selectedBand = band >= 0 && band < std::clamp(bandCount, 0, kMaxBands) ? band : -1;
    PostChange();
}

void ZeBandEqualizer::MoveHandle(double frequency)
{
    m_handleDrag = true;
    singleFilterMode = true;
    singleFilterFrequency = std::pow(10.0, std::clamp(frequency, 1.3010299956639813, 4.301029995663981));
    UpdateSideFilters();
}

void ZeBandEqualizer::EndHandleDrag(double frequency)
{
    if (!m_handleDrag)
        return;
    m_handleDrag = false;
    singleFilterMode = false;
    UpdateSideFilters();
    handleDragFinished.ExecuteImmediately(frequency);
}

void ZeFilterBandAnalyzer::UpdateSideFilters()
{
    Setup();
}

void ZeFilterBandAnalyzer::Setup()
{
    if (sampleRate < 1.0)
        return;
    bool result = false;
    {
        ZeLockGuard guard(lock, true, 1);
        DesignSideFilters();
        PostChange();
        filtersInUse = 0;
        result = BuildBandFilters();
        prepared = true;
    }
    if (showsWarning)
    {
        warning = result;
        RefreshDisplay();
    }
}

bool ZeFilterBandAnalyzer::BuildBandFilters() noexcept
{
    if (singleFilterMode)
    {
        Filter& listening = filters[0];
        listening.band = -1;
        listening.channelMask = 3;
        listening.section.Setup(ZeBiquad::BandPass, 0.0, std::min(singleFilterFrequency, kNyquistGuard * sampleRate),
                                sampleRate, QOfWidth(singleFilterWidth));
        filtersInUse = 1;
        return false;
    }
    if (!(bandGain > kGainFloor))
        return false;
    const int32_t last = std::clamp(bandCount, 0, kMaxBands) - 1;
    int32_t first = 0;
    int32_t end = last;
    if ((solo || graphSolo) && soloBand >= 0)
        first = end = std::min(soloBand, last);
    bool oneChannel = false;
    for (int32_t b = first; b <= end; ++b)
    {
        const ZeBandEqualizerBand& band = bands[static_cast<size_t>(b)];
        if (!band.on || band.bypassed)
            continue;
        const uint8_t mask = static_cast<uint8_t>((band.firstChannel ? 1 : 0) | (band.secondChannel ? 2 : 0));
        if (channelCount > 1 && mask != 3)
            oneChannel = true;
        Filter& filter = filters[static_cast<size_t>(filtersInUse++)];
        filter.band = b;
        filter.channelMask = mask;
        const double frequency = std::min(std::pow(10.0, band.frequency) * frequencyFactor, kNyquistGuard * sampleRate);
        filter.section.Setup(std::clamp(band.type, 0, static_cast<int32_t>(ZeBiquad::HighPass6Bilinear)),
                             band.gain * bandGain, frequency, sampleRate, QOfWidth(band.width));
    }
    return oneChannel;
}
