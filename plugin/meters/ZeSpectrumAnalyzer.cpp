// ZeSpectrumAnalyzer: set-up for a rate, the signal choice, gathering and frames at five levels,
// magnitudes with peak detection, the averagers, the display spectrum and its shaping.
//
// [SECTION] averagers
// [SECTION] set-up
// [SECTION] listed channels
// [SECTION] audio thread
// [SECTION] display
// [SECTION] ZeSourceListener
#include "plugin/meters/ZeSpectrumAnalyzer.h"

#include "dsp/spectral/ZeSignalWindow.h"
#include "kernels/ZeBlendKernels.h"
#include "kernels/ZeElementKernels.h"
#include "kernels/ZeLayoutKernels.h"
#include "kernels/ZeMapKernels.h"
#include "kernels/ZePairKernels.h"
#include "kernels/ZePrecisionKernels.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <new>
#include <optional>

namespace
{
constexpr int32_t kChunk = 1024;
constexpr double kLowest = 20.0;
constexpr double kHighest = 20000.0;
// The natural logarithm of 1e-4, or 80 dB below full scale. It is compared with bins that are
// already logarithms. Linear magnitudes are never negative, so a channel with linear output never
// falls below it.
constexpr float kLn1e4 = -9.210340372f;

/// The window length for a time resolution: from the whole frame (0) down to 20 ms of samples (1).
int32_t TimeResolutionLength(int32_t frame, double rate, double t) noexcept
{
    // A frame shorter than 20 ms is its own shortest length, so t then changes nothing. The square
    // makes the length drop quickly near t = 0. With a frame of 8192 at 48000 Hz the shortest is
    // 960, and t = 0.5 gives 960 + 0.25 * 7232 = 2768 samples.
    const int32_t shortest = std::clamp(static_cast<int32_t>(0.02 * rate), 1, frame);
    const double r = 1.0 - std::clamp(t, 0.0, 1.0);
    const int32_t length = shortest + static_cast<int32_t>(r * r * (frame - shortest));
    return std::clamp(length, shortest, frame);
}
} // namespace

// [SECTION] averagers -------------------------------------------------------------------------------

std::unique_ptr<ZeSpectrumAverager> ZeSpectrumAverager::Create(int32_t kind)
{
    // Kind 0 and unknown kinds give the moving average. A failed allocation comes back as null
    // instead of an exception, and ConfigureChannel turns that null into std::bad_alloc.
    switch (kind)
    {
    case 1: return std::unique_ptr<ZeSpectrumAverager>(new (std::nothrow) ZeSpectrumAverager_Infinite());
    case 2: return std::unique_ptr<ZeSpectrumAverager>(new (std::nothrow) ZeSpectrumAverager_Decay());
    case 3: return std::unique_ptr<ZeSpectrumAverager>(new (std::nothrow) ZeSpectrumAverager_Max());
    case 4: return std::unique_ptr<ZeSpectrumAverager>(new (std::nothrow) ZeSpectrumAverager_WindowMax());
    default: return std::unique_ptr<ZeSpectrumAverager>(new (std::nothrow) ZeSpectrumAverager_Window());
    }
}

// Sizes a ring of the last frames together with a running sum per bin, so that adding a frame
// costs the same however long the averaging time is. A set-up with unchanged sizes keeps the
// history.
void ZeSpectrumAverager_Window::SetSize(int32_t frames, int32_t bins, double)
{
    if (frames == m_frames && bins == m_bins)
        return;
    m_frames = std::max(1, frames);
    m_bins = bins;
    m_ring.assign(size_t(m_frames) * size_t(bins), 0.0f);
    m_sum.assign(size_t(bins), 0.0);
    m_index = 0;
    m_filled = 0;
}

// Swaps the oldest frame for the new one in both ring and sum. While the ring is filling, the
// replaced slot holds zeros and subtracts nothing. With three frames, the values -10, -20, -30 sum
// to -60; a following -40 replaces the -10, so the sum is -90 and the mean -30.
void ZeSpectrumAverager_Window::Accumulate(const float* s, int32_t bins) noexcept
{
    bins = std::min(bins, m_bins);
    float* oldest = m_ring.data() + size_t(m_index) * size_t(m_bins);
    for (int32_t b = 0; b < bins; ++b)
    {
        m_sum[size_t(b)] += double(s[b]) - double(oldest[b]);
        oldest[b] = s[b];
    }
    m_index = (m_index + 1) % m_frames;
    m_filled = std::min(m_filled + 1, m_frames);
}

// Divides by the frames received so far, not by the ring's length, so a ring that is still filling
// does not pull the mean towards zero. Before the first frame the result is kSilence.
void ZeSpectrumAverager_Window::GetResult(float* out, int32_t bins) const noexcept
{
    bins = std::min(bins, m_bins);
    for (int32_t b = 0; b < bins; ++b)
        out[b] = m_filled ? float(m_sum[size_t(b)] / m_filled) : kSilence;
}

void ZeSpectrumAverager_Infinite::SetSize(int32_t, int32_t bins, double)
{
    // The average survives a set-up that keeps the bin count, even when the rate or the overlap
    // changed. Only another bin count starts it afresh.
    if (int32_t(m_sum.size()) == bins)
        return;
    m_sum.assign(size_t(bins), 0.0);
    m_count = 0;
}

void ZeSpectrumAverager_Infinite::Accumulate(const float* s, int32_t bins) noexcept
{
    bins = std::min(bins, int32_t(m_sum.size()));
    // A frame whose largest bin lies below the threshold is neither summed nor counted, so pauses
    // do not drag a logarithmic long-term average down. The test for no bins comes first because
    // std::max_element would return an end pointer that must not be read.
    if (bins <= 0 || *std::max_element(s, s + bins) < kLn1e4)
        return;
    for (int32_t b = 0; b < bins; ++b)
        m_sum[size_t(b)] += s[b];
    ++m_count;
}

void ZeSpectrumAverager_Infinite::GetResult(float* out, int32_t bins) const noexcept
{
    bins = std::min(bins, int32_t(m_sum.size()));
    for (int32_t b = 0; b < bins; ++b)
        out[b] = m_count ? float(m_sum[size_t(b)] / double(m_count)) : kSilence;
}

void ZeSpectrumAverager_Decay::SetSize(int32_t, int32_t bins, double framesPerSecond)
{
    // -400 lies far below the lowest logarithm that MagnitudeSpectrum yields, about -23.03, so the
    // first frame replaces it in each bin.
    if (int32_t(m_held.size()) != bins)
        m_held.assign(size_t(bins), -400.0f);
    // The fall per frame adds up to 1 per second: at 10 frames per second the step is -0.1. It is
    // set on each call, also when the held values stay, because the frame rate can change while
    // the bin count does not.
    decayStep = framesPerSecond > 0.0 ? float(-1.0 / framesPerSecond) : 0.0f;
}

// Each bin takes the new value at once when it is higher and otherwise sinks by one step, never
// below the new value.
void ZeSpectrumAverager_Decay::Accumulate(const float* s, int32_t bins) noexcept
{
    bins = std::min(bins, int32_t(m_held.size()));
    for (int32_t b = 0; b < bins; ++b)
        m_held[size_t(b)] = std::max(m_held[size_t(b)] + decayStep, s[b]);
}

void ZeSpectrumAverager_Decay::GetResult(float* out, int32_t bins) const noexcept
{
    std::copy(m_held.begin(), m_held.begin() + std::min(bins, int32_t(m_held.size())), out);
}

// The maxima have no fall and no time limit: they stay until the bin count changes, whatever frame
// count or rate a set-up brings.
void ZeSpectrumAverager_Max::SetSize(int32_t, int32_t bins, double)
{
    if (int32_t(m_held.size()) != bins)
        m_held.assign(size_t(bins), -400.0f);
}

void ZeSpectrumAverager_Max::Accumulate(const float* s, int32_t bins) noexcept
{
    bins = std::min(bins, int32_t(m_held.size()));
    for (int32_t b = 0; b < bins; ++b)
        m_held[size_t(b)] = std::max(m_held[size_t(b)], s[b]);
}

void ZeSpectrumAverager_Max::GetResult(float* out, int32_t bins) const noexcept
{
    std::copy(m_held.begin(), m_held.begin() + std::min(bins, int32_t(m_held.size())), out);
}

// Two histories with different lifetimes: a new frame count empties the moving average underneath,
// while the maxima held from it stay until the bin count changes.
void ZeSpectrumAverager_WindowMax::SetSize(int32_t frames, int32_t bins, double framesPerSecond)
{
    ZeSpectrumAverager_Window::SetSize(frames, bins, framesPerSecond);
    if (int32_t(m_held.size()) != bins)
        m_held.assign(size_t(bins), -400.0f);
}

void ZeSpectrumAverager_WindowMax::Accumulate(const float* s, int32_t bins) noexcept
{
    // The base runs first, so that the sum holds this frame and m_filled is at least 1 for the
    // division below. While the ring is filling, the mean covers few frames: the very first frame
    // enters the maxima at its full level.
    ZeSpectrumAverager_Window::Accumulate(s, bins);
    bins = std::min(bins, int32_t(m_held.size()));
    for (int32_t b = 0; b < bins; ++b)
        m_held[size_t(b)] = std::max(m_held[size_t(b)], float(m_sum[size_t(b)] / m_filled));
}

void ZeSpectrumAverager_WindowMax::GetResult(float* out, int32_t bins) const noexcept
{
    std::copy(m_held.begin(), m_held.begin() + std::min(bins, int32_t(m_held.size())), out);
}

// [SECTION] set-up ----------------------------------------------------------------------------------

ZeSpectrumAnalyzer::ZeSpectrumAnalyzer()
{
    // The index lets ProcessFrame match a channel with a listener's listenedChannel. Listed
    // channels get theirs in ListChannel, counting on from kMainChannels.
    for (int32_t c = 0; c < kMainChannels; ++c)
        m_channels[c].index = c;
}
ZeSpectrumAnalyzer::~ZeSpectrumAnalyzer()
{
    // The views that outlive the analyzer forget it.
    for (int32_t i = 0; i < m_listenerCount; ++i)
        m_listeners[i]->RemoveSource(this);
    // RemoveSource changes the listener's side alone, so m_listeners stays still during the loop
    // above and can be emptied here in one go.
    m_listenerCount = 0;
}

// Picks a divisor that leaves an effective rate of at least 50000 Hz for rates above 100000 Hz;
// lower rates, and NaN through the negated test, are not divided. For 192000 Hz the quotient 3
// rounds up to 4, but 48000 Hz would be too low, so the divisor becomes 2 and the rate 96000 Hz.
// For 400000 Hz it is 8, exactly 50000 Hz.
int32_t ZeSpectrumAnalyzer::DecimationFactor(double rate) noexcept
{
    if (!(rate > 100000.0))
        return 1;
    int32_t c = static_cast<int32_t>(std::floor(rate)) / 50000;
    if (c > 2)
    {
        int32_t p = 1;
        while (p < c)
            p <<= 1;
        c = p;
    }
    if (rate / c < 50000.0)
        c /= 2;
    return std::max(1, c);
}

// Logarithmic scale with point 0 at 20 Hz and point kPoints - 1 at 20 kHz. Equal steps in points
// are equal frequency ratios, and fractions are allowed.
double ZeSpectrumAnalyzer::PointFrequency(double point) noexcept
{
    return kLowest * std::pow(kHighest / kLowest, point / (kPoints - 1));
}

// The same scale ending at the top frequency given to SetupBands. PointValue asks for positions
// half a point to either side, so the argument may lie slightly outside the curve.
double ZeSpectrumAnalyzer::DisplayFrequency(double point) const noexcept
{
    return kLowest * std::pow(m_topFrequency / kLowest, point / (kPoints - 1));
}

// Turns a choice into the code that AnalyzeBlock switches on. With both extra buses the choice is
// the code. With one of them missing, the choice counts through a shorter list: input, output,
// both; or output, side chain, both. Choice 2 thus becomes code 3 without a side chain and code 5
// without an input. With neither bus, a choice from 0 to 5 means the output.
int32_t ZeSpectrumAnalyzer::SourceCode(int32_t s, bool input, bool side) noexcept
{
    static constexpr int32_t kInputOnly[6] = {0, 1, 3, 3, 3, 3};
    static constexpr int32_t kSideOnly[6] = {1, 2, 5, 1, 1, 1};
    if (input && side)
        return s;
    if (s < 0 || s > 5)
        return -1;
    if (input)
        return kInputOnly[s];
    if (side)
        return kSideOnly[s];
    return 1;
}

void ZeSpectrumAnalyzer::Setup(double rate)
{
    if (rate < 1.0)
        return;
    ZeLockGuard guard(m_lock, true, 1);
    // The bands come first, because ConfigureChannel works from the m_size and effectiveRate set
    // here. The clamp limits a frame to 64 up to 65536 samples, and the listeners hear of the
    // set-up only when all channels match it.
    SetupBands(rate, 1 << std::clamp(fftOrder, 6, 16), kHighest, timeResolution);
    const ChannelSettings settings = MainChannelSettings();
    for (int32_t c = 0; c < kMainChannels; ++c)
        ConfigureChannel(c, settings);
    // The listed channels take the same settings with the kinds of their own masks.
    for (int32_t slot = 0; slot < kMaxListedChannels; ++slot)
        ConfigureListedChannel(slot);
    // What the listeners kept of the old set-up (a sonogram's rows) no longer matches it.
    for (int32_t i = 0; i < m_listenerCount; ++i)
        m_listeners[i]->OnSourceSetup();
}

// Makes the tables and work buffers that the channels share. They get their full size here, so
// that the audio thread can use them without allocating.
void ZeSpectrumAnalyzer::SetupBands(double rate, int32_t size, double topFrequency, double resolution)
{
    sampleRate = rate;
    decimation = DecimationFactor(rate);
    effectiveRate = rate / decimation;
    // The low-pass is needed only when samples are dropped. DecimationFactor leaves at least 50000
    // Hz, so 24900 Hz lies just below half of the lowest decimated rate.
    if (decimation > 1)
        m_antiAlias.SetupButterworth(4, 24900.0, rate, 4);
    m_antiAliasStates[0].Clear();
    m_antiAliasStates[1].Clear();
    m_size = size;
    m_fft.SetSize(m_size);
    m_window.assign(size_t(m_size), 0.0f);
    BuildWindow(TimeResolutionLength(m_size, effectiveRate, resolution));
    m_fftBuffer.assign(size_t(m_size), 0.0f);
    m_scratch.assign(size_t(m_size), 0.0f);
    m_bins.assign(size_t(m_size / 2), 0.0f);
    // One row of bins per level, for GetFrameDisplaySpectrum, which runs on the audio thread and
    // so cannot make a buffer of its own as GetDisplaySpectrum does.
    m_frameBins.assign(size_t(kLevels) * size_t(m_size / 2), 0.0f);
    m_topFrequency = topFrequency;
    // The half-band low-pass before each band's decimation by two.
    m_halfBand.SetupButterworth(4, 1.0, 4.0, 4);
}

ZeSpectrumAnalyzer::ChannelSettings ZeSpectrumAnalyzer::MainChannelSettings() const noexcept
{
    ChannelSettings settings;
    settings.averagingTime = averagingTime;
    settings.overlap = overlap;
    settings.superResolution = superResolution;
    // With this on, the averagers receive logarithms, and MapDisplay must take the exponential to
    // return to linear values. The setting is stored per channel, so both ends agree.
    settings.exponentialOutput = logAveraging;
    std::copy(std::begin(kindEnabled), std::end(kindEnabled), std::begin(settings.kinds));
    return settings;
}

void ZeSpectrumAnalyzer::ConfigureListedChannel(int32_t slot)
{
    const ListedChannel& listed = m_listed[slot];
    if (!listed.channel)
        return;
    ChannelSettings settings = MainChannelSettings();
    // The mask replaces the kinds copied from the main settings; overlap, averaging time and
    // resolution stay common to all channels.
    KindsOfMask(listed.mask, settings.kinds);
    ConfigureChannel(listed.channel->index, settings);
}

// Fits one channel to the current bands. Before the first set-up m_size is 0 and nothing happens;
// Setup configures the listed channels later. The caller holds m_lock, and the channel's own lock
// keeps readers out meanwhile.
void ZeSpectrumAnalyzer::ConfigureChannel(int32_t index, const ChannelSettings& settings)
{
    Channel* target = ChannelAt(index);
    if (target == nullptr || m_size == 0)
        return;
    Channel& channel = *target;
    ZeLockGuard channelGuard(channel.lock, true, 1);
    // The samples kept between frames, rounded down to a multiple of four. The new ones are then
    // also a multiple of four, as the decimation by two in ProcessFrame needs an even count. A
    // size of 4096 with an overlap of 0.75 keeps 3072 and takes 1024 new samples per frame.
    const int32_t keep = static_cast<int32_t>(m_size * settings.overlap) & ~3;
    // At least four new samples must remain. If the whole frame were kept, it would be full again
    // straight after ProcessFrame, and the loop in GatherFrames would never advance.
    channel.keep = std::clamp(keep, 0, m_size - 4);
    channel.superResolution = settings.superResolution;
    channel.exponentialOutput = settings.exponentialOutput;
    channel.frames = 0;
    // A single-resolution analysis reads the first band alone: the deeper ones are not fed and
    // keep neither buffers nor averagers.
    const int32_t bands = settings.superResolution ? kLevels : 1;
    for (int32_t l = bands; l < kLevels; ++l)
        channel.FreeBand(l);
    for (int32_t l = 0; l < bands; ++l)
    {
        // Only the kinds in use are averaged.
        for (int32_t kind = 0; kind < kKinds; ++kind)
        {
            // An averager that exists already is kept, so its history can outlast the set-up if
            // its SetSize finds the same sizes. Only a newly enabled kind is created.
            std::unique_ptr<ZeSpectrumAverager>& averager = channel.levels[l].averagers[kind];
            if (!settings.kinds[kind])
                averager.reset();
            else if (!averager && !(averager = ZeSpectrumAverager::Create(kind)))
                throw std::bad_alloc();
        }
        // Each level runs at half the rate of the one before, so it completes half as many frames.
        // At 48000 Hz with 1024 new samples, level 0 has 46.875 frames per second and level 1 has
        // 23.4375. An averaging time of 2 s is then 93 and 46 frames, with at least one for short
        // times.
        const double framesPerSecond = effectiveRate / std::pow(2.0, l) / (m_size - channel.keep);
        const auto frames = static_cast<int32_t>(framesPerSecond * settings.averagingTime);
        channel.ResetBand(l, frames < 2 ? 1 : frames, m_size, framesPerSecond);
    }
}

// Discards the samples gathered so far and the filter's memory, so the next frame needs a full
// m_size of samples again. What the averagers keep is decided by their own SetSize.
void ZeSpectrumAnalyzer::Channel::ResetBand(int32_t band, int32_t frameCount, int32_t size, double framesPerSecond)
{
    if (band < 0 || band >= kLevels)
        return;
    Level& level = levels[band];
    level.frame.assign(size_t(size), 0.0f);
    level.scratch.assign(size_t(size), 0.0f);
    level.fill = 0;
    level.halfBand.Clear();
    for (std::unique_ptr<ZeSpectrumAverager>& averager : level.averagers)
        if (averager)
            averager->SetSize(frameCount, size / 2, framesPerSecond);
}

void ZeSpectrumAnalyzer::Channel::FreeBand(int32_t band) noexcept
{
    if (band < 0 || band >= kLevels)
        return;
    Level& level = levels[band];
    // Swapping with a temporary releases the memory; clear() would keep the capacity.
    std::vector<float>().swap(level.frame);
    std::vector<float>().swap(level.scratch);
    level.fill = 0;
    level.halfBand.Clear();
    for (std::unique_ptr<ZeSpectrumAverager>& averager : level.averagers)
        averager.reset();
}

// [SECTION] listed channels -------------------------------------------------------------------------

void ZeSpectrumAnalyzer::KindsOfMask(int32_t mask, bool (&kinds)[kKinds]) noexcept
{
    // A negative mask stands for all kinds, a mask of 0 for none.
    std::fill(std::begin(kinds), std::end(kinds), mask < 0);
    if (mask < 0)
        return;
    // Reads up to four hexadecimal digits, the lowest first, where digit d enables kind d - 1. The
    // mask 0x31 enables kinds 0 and 2. Zeros and digits above kKinds are passed over, so they do
    // not end the list.
    for (int32_t digits = 0; digits < 4 && mask > 0; ++digits, mask >>= 4)
    {
        const int32_t d = mask & 15;
        if (d >= 1 && d <= kKinds)
            kinds[d - 1] = true;
    }
}

// One range of indices serves both sorts of channel: the main ones first, then the slots of the
// list. An index outside it and an empty slot give null, which the callers test.
ZeSpectrumAnalyzer::Channel* ZeSpectrumAnalyzer::ChannelAt(int32_t index) noexcept
{
    if (index >= 0 && index < kMainChannels)
        return &m_channels[index];
    const int32_t slot = index - kMainChannels;
    return slot >= 0 && slot < kMaxListedChannels ? m_listed[slot].channel.get() : nullptr;
}

const ZeSpectrumAnalyzer::Channel* ZeSpectrumAnalyzer::ChannelAt(int32_t index) const noexcept
{
    return const_cast<ZeSpectrumAnalyzer*>(this)->ChannelAt(index);
}

int32_t ZeSpectrumAnalyzer::ListChannel(int32_t kindMask, int32_t follows)
{
    // The audio thread reads the list under this lock (it only tries it).
    ZeLockGuard guard(m_lock, true, 1);
    for (int32_t slot = 0; slot < kMaxListedChannels; ++slot)
    {
        ListedChannel& listed = m_listed[slot];
        if (listed.channel)
            continue;
        // Allocated before the slot is touched, so an exception here leaves the list as it was.
        // The index must be set before ConfigureListedChannel, which finds the channel through it.
        auto channel = std::make_unique<Channel>();
        channel->index = kMainChannels + slot;
        listed.mask = kindMask;
        listed.follows = follows == 1 ? 1 : 0;
        listed.channel = std::move(channel);
        try
        {
            ConfigureListedChannel(slot);
        }
        catch (...)
        {
            // A channel that could not be configured leaves its slot again, so that the slot
            // counts as free and GatherSamples does not feed it.
            listed.channel.reset();
            throw;
        }
        return kMainChannels + slot;
    }
    // All slots are taken. Callers must test for -1, which is no channel index.
    return -1;
}

void ZeSpectrumAnalyzer::SetChannelKindMask(int32_t channel, int32_t kindMask)
{
    if (!IsListedChannel(channel))
        return;
    ZeLockGuard guard(m_lock, true, 1);
    const int32_t slot = channel - kMainChannels;
    m_listed[slot].mask = kindMask;
    // The channel is configured again as a whole: its frame count returns to 0 and its gathered
    // samples are dropped, while kinds that stay enabled keep their averages.
    ConfigureListedChannel(slot);
}

void ZeSpectrumAnalyzer::UnlistChannel(int32_t channel)
{
    if (!IsListedChannel(channel))
        return;
    ZeLockGuard guard(m_lock, true, 1);
    ListedChannel& listed = m_listed[channel - kMainChannels];
    // A view reading the channel holds its lock: the channel goes only after it.
    {
        // The guard has its own scope because the lock is a member of the channel: it must be
        // released before the reset below destroys it.
        ZeLockGuard channelGuard(listed.channel->lock, true, 1);
    }
    listed.channel.reset();
    listed.mask = 0;
    listed.follows = 0;
}

bool ZeSpectrumAnalyzer::IsListedChannel(int32_t channel) const noexcept
{
    return channel >= kMainChannels && ChannelAt(channel) != nullptr;
}

int32_t ZeSpectrumAnalyzer::GetChannelKindMask(int32_t channel) const noexcept
{
    return IsListedChannel(channel) ? m_listed[channel - kMainChannels].mask : 0;
}

int32_t ZeSpectrumAnalyzer::GetChannelFollows(int32_t channel) const noexcept
{
    return IsListedChannel(channel) ? m_listed[channel - kMainChannels].follows : -1;
}

int32_t ZeSpectrumAnalyzer::GetListedChannelCount() const noexcept
{
    return static_cast<int32_t>(std::count_if(std::begin(m_listed), std::end(m_listed),
                                              [](const ListedChannel& listed) { return listed.channel != nullptr; }));
}

// Level 0 can answer for the channel, because ConfigureChannel gives the same kinds to each level
// it feeds. Before the first set-up there are no averagers and the result is false.
bool ZeSpectrumAnalyzer::AveragesKind(int32_t channel, int32_t kind) const noexcept
{
    const Channel* c = ChannelAt(channel);
    return c != nullptr && kind >= 0 && kind < kKinds && c->levels[0].averagers[kind] != nullptr;
}

void ZeSpectrumAnalyzer::SetupWithFFTSize(double rate, int32_t n)
{
    // Rounds down to a power of two between 64 and 65536: 3000 becomes order 11, or 2048 samples.
    // The order is stored, so a later Setup at another rate keeps the size.
    int32_t order = 6;
    while (order < 16 && (int64_t(1) << (order + 1)) <= int64_t(n))
        ++order;
    fftOrder = order;
    Setup(rate);
}

void ZeSpectrumAnalyzer::SetTimeResolution(double t)
{
    // Stored before the size is tested, so that a value set before the first set-up is used by it.
    timeResolution = std::clamp(t, 0.0, 1.0);
    if (m_size == 0)
        return;
    ZeLockGuard guard(m_lock, true, 1);
    const int32_t length = TimeResolutionLength(m_size, effectiveRate, timeResolution);
    if (length == m_windowLength)
        return;
    // The channels' frames are windowed under their own locks: change the table under them all.
    std::optional<ZeLockGuard> guards[kMainChannels + kMaxListedChannels];
    // The guards stay in the array until the function returns, so the locks are held while
    // BuildWindow rewrites the table and its scale. Empty slots have nothing to lock.
    for (int32_t c = 0; c < kMainChannels + kMaxListedChannels; ++c)
        if (Channel* channel = ChannelAt(c))
            guards[c].emplace(channel->lock, true, 1);
    BuildWindow(length);
}

void ZeSpectrumAnalyzer::BuildWindow(int32_t length)
{
    std::fill(m_window.begin(), m_window.end(), 0.0f);
    // A window shorter than the frame lies at the frame's end, with zeros before it. It weighs the
    // newest samples, so a higher time resolution also reacts sooner.
    float* w = m_window.data() + (m_size - length);
    // The sum sets the scale 2 / sum. A Hann window of 4096 samples sums to 2048, which gives
    // 1/1024; a shorter window has a smaller sum and a larger scale, so levels stay comparable.
    double sum = 0.0;
    if (windowType >= 0 && windowType <= 8 && windowType != 2)
    {
        ZeSignalWindow window;
        window.Build(length, windowType, false);
        std::copy(window.GetTable(), window.GetTable() + length, w);
        sum = window.GetSum();
    }
    else
    {
        // The periodic Hann window, which the analysis has always used.
        for (int32_t i = 0; i < length; ++i)
        {
            w[i] = float(0.5 - 0.5 * std::cos(2.0 * M_PI * i / length));
            sum += w[i];
        }
    }
    m_windowLength = length;
    // A full-scale sine reads 1 in its bin, whatever the window's type and length.
    m_scale = float(sum > 0.0 ? 2.0 / sum : 0.0);
}

// Counts first-level frames since the channel was last configured, including those that were not
// analysed because the channel's lock was busy.
int64_t ZeSpectrumAnalyzer::GetFrameCount(int32_t channel) const noexcept
{
    const Channel* c = ChannelAt(channel);
    return c != nullptr ? c->frames : 0;
}

double ZeSpectrumAnalyzer::GetFrameSeconds() const noexcept
{
    // The time between two frames, not the length of one: 1024 new samples at 48000 Hz are about
    // 21.3 ms. The first channel can stand for the others, since all share one overlap setting.
    return m_size > 0 && effectiveRate > 0.0 ? (m_size - m_channels[0].keep) / effectiveRate : 0.0;
}

void ZeSpectrumAnalyzer::SetDisplayWeighting(const float* gains)
{
    // The audio thread builds the sonogram's display spectra under this lock.
    ZeLockGuard guard(m_lock, true, 1);
    // The kPoints gains are copied, so the caller's array is not needed afterwards. Null switches
    // the weighting off.
    m_weighted = gains != nullptr;
    if (m_weighted)
        std::copy(gains, gains + kPoints, m_weighting);
}

// [SECTION] audio thread ----------------------------------------------------------------------------

void ZeSpectrumAnalyzer::AnalyzeBlock(const float* const* input, const float* const* sideChain,
                                      const float* const* output, int32_t n, int32_t channels) noexcept
{
    // enableWhenHidden is enough by itself and also overrides freeze. Without it, a spectrum must
    // be active, a view open and the display not frozen.
    if (!((spectrumActive || secondActive || enableWhenHidden) && (enableWhenHidden || (openViews > 0 && !freeze))))
        return;
    // The audio thread never waits: a block that meets a set-up in progress is not analysed.
    if (m_size == 0 || !m_lock.Lock(false, 1, false))
        return;
    auto feed = [&](const float* const* c, int32_t index)
    {
        if (c)
            FeedAnalyzer(c, n, channels, index);
    };
    // The index -1 marks a signal that is alone, so FeedAnalyzer may spread its left and right
    // over both main channels. In a pair, 0 and 1 give each signal one main channel.
    switch (SourceCode(source, inputAvailable, sideChainAvailable))
    {
    case 0: feed(input, -1); break;
    case 1: feed(output, -1); break;
    case 2: feed(sideChain, -1); break;
    case 3:
        feed(input, 0);
        feed(output, 1);
        break;
    case 4:
        feed(input, 0);
        feed(sideChain, 1);
        break;
    case 5:
        feed(output, 0);
        feed(sideChain, 1);
        break;
    default: break;
    }
    m_lock.Unlock(1);
}

void ZeSpectrumAnalyzer::FeedAnalyzer(const float* const* data, int32_t n, int32_t count, int32_t index) noexcept
{
    if (count <= 0 || n <= 0)
        return;
    const int32_t target = index < 0 ? 0 : std::min(index, 1);
    // A mono signal bypasses the channel mode, because modes 0, 1 and 3 may read a second channel
    // pointer that does not exist here.
    if (count == 1)
    {
        GatherSamples(target, data[0], n);
        return;
    }
    auto mix = [&](int32_t to)
    {
        alignas(32) float block[kChunk];
        // The mix is a mean, so equal signals in all channels keep their level. A null channel
        // adds nothing but still counts in the divisor. Longer blocks pass in pieces of kChunk,
        // which bounds the buffer on the stack.
        const float gain = count == 2 ? 0.5f : 1.0f / float(count);
        for (int32_t done = 0; done < n; done += kChunk)
        {
            const int32_t k = std::min(kChunk, n - done);
            std::fill(block, block + k, 0.0f);
            for (int32_t c = 0; c < count; ++c)
                if (data[c])
                    for (int32_t i = 0; i < k; ++i)
                        block[i] += gain * data[c][done + i];
            GatherSamples(to, block, k);
        }
    };
    switch (channelMode)
    {
    case 0: GatherSamples(target, data[0], n); break;
    case 1: GatherSamples(target, data[1], n); break;
    case 3:
        // Left and right get an analyzer channel each only when the signal is alone. In a pair the
        // other signal needs the second channel, so this one is mixed down.
        if (index < 0)
        {
            GatherSamples(0, data[0], n);
            GatherSamples(1, data[1], n);
        }
        else
            mix(target);
        break;
    default: mix(target); break;
    }
}

void ZeSpectrumAnalyzer::GatherSamples(int32_t c, const float* samples, int32_t count) noexcept
{
    if (!samples || c < 0 || c >= kMainChannels || m_size == 0)
        return;
    alignas(32) float block[kChunk];
    for (int32_t done = 0; done < count; done += kChunk)
    {
        int32_t k = std::min(kChunk, count - done);
        const float* x = samples + done;
        if (decimation > 1)
        {
            m_antiAlias.Process(m_antiAliasStates[c], x, block, k);
            int32_t kept = 0;
            // Packs the filtered samples in place. The write position never runs ahead of the read
            // position, so no sample is overwritten before it is read. With a decimation of 2,
            // 1024 samples become 512.
            for (int32_t i = 0; i < k; i += decimation)
                block[kept++] = block[i];
            k = kept;
            x = block;
        }
        GatherFrames(m_channels[c], x, k);
        // The listed channels that follow this one analyse the same decimated samples.
        for (ListedChannel& listed : m_listed)
            if (listed.channel && listed.follows == c)
                GatherFrames(*listed.channel, x, k);
    }
}

void ZeSpectrumAnalyzer::GatherFrames(Channel& channel, const float* x, int32_t k) noexcept
{
    Level& level = channel.levels[0];
    // The frame has no matching size until the channel has been configured; copying into it before
    // that would write past its end.
    if (level.frame.size() != size_t(m_size))
        return;
    for (int32_t i = 0; i < k;)
    {
        // A block may finish several frames or only part of one. ProcessFrame sets fill back to
        // keep, which leaves room for at least four samples, so each pass moves on.
        const int32_t take = std::min(k - i, m_size - level.fill);
        std::copy(x + i, x + i + take, level.frame.data() + level.fill);
        level.fill += take;
        i += take;
        if (level.fill == m_size)
            ProcessFrame(channel, 0);
    }
}

// Analyses a full frame and, with several resolutions, passes its new samples on to the next level
// at half the rate, calling itself when that level's frame is full. The nested calls take the same
// channel lock again on the same thread.
void ZeSpectrumAnalyzer::ProcessFrame(Channel& channel, int32_t l) noexcept
{
    Level& level = channel.levels[l];
    const int32_t keep = channel.keep;
    // A view reading this channel keeps the frame from being analysed; the overlap still moves on.
    if (channel.lock.Lock(false, 1, false))
    {
        if (channel.superResolution && l < kLevels - 1)
        {
            Level& next = channel.levels[l + 1];
            // Only the new samples are filtered, since the kept ones went to the next level with
            // earlier frames. Of 1024 new samples 512 go on, so with equal overlap the next level
            // completes a frame for every second one here.
            const int32_t fresh = m_size - keep;
            // Each level filters into its own block: a deeper frame may run in the middle of it.
            float* filtered = level.scratch.data();
            m_halfBand.Process(level.halfBand, level.frame.data() + keep, filtered, fresh);
            for (int32_t i = 0; i < fresh; i += 2)
            {
                next.frame[size_t(next.fill++)] = filtered[i];
                if (next.fill == m_size)
                    ProcessFrame(channel, l + 1);
            }
        }
        // The deeper levels must be finished by now: m_fftBuffer, m_bins and m_scratch are shared
        // by all levels, and a nested frame would overwrite a spectrum in progress.
        for (int32_t i = 0; i < m_size; ++i)
            m_fftBuffer[size_t(i)] = level.frame[size_t(i)] * m_window[size_t(i)];
        m_fft.Forward(m_fftBuffer.data(), m_fftBuffer.data());
        ProcessSpectrum(channel, m_fftBuffer.data(), l);
        // The listeners see every first-level frame while the channel's results stay still.
        if (l == 0)
            for (int32_t i = 0; i < m_listenerCount; ++i)
                if (m_listeners[i]->listenedChannel == channel.index)
                    m_listeners[i]->AddFrame();
        channel.lock.Unlock(1);
    }
    // Moves the newest samples to the front as the start of the next frame. The ranges may
    // overlap; std::copy allows this because the destination begins before the source.
    std::copy(level.frame.begin() + (m_size - keep), level.frame.end(), level.frame.begin());
    level.fill = keep;
    if (l == 0)
        ++channel.frames;
}

void ZeSpectrumAnalyzer::ProcessSpectrum(Channel& channel, float* fft, int32_t l) noexcept
{
    const int32_t half = m_size / 2;
    float* bins = m_bins.data();
    MagnitudeSpectrum(bins, fft, m_size, m_scale, peakDetection, peakDetectionThreshold, channel.exponentialOutput,
                      m_scratch.data());
    // One spectrum serves all enabled kinds of the level, so a further kind costs its accumulation
    // but no further transform.
    for (auto& averager : channel.levels[l].averagers)
        if (averager)
            averager->Accumulate(bins, half);
}

void ZeSpectrumAnalyzer::MagnitudeSpectrum(float* bins, float* fft, int32_t size, float scale, double peakAmount,
                                           double peakThreshold, bool logarithm, float* scratch) noexcept
{
    const int32_t half = size / 2;
    if (half < 1)
        return;
    fft[1] = 0.0f; // the Nyquist term packed beside DC
    magnitudesOfPairsFloat(bins, fft, half);
    bins[0] = std::fabs(fft[0]); // exact, where the root of the square could overflow or underflow
    scaleConvertFloatToFloat(bins, bins, half, scale);
    if (peakAmount > 1e-10)
    {
        // The threshold is in decibels relative to the frame's largest bin: -40 sets the limit at
        // 0.01 of it.
        const float c = *std::max_element(bins, bins + half) * float(std::exp(peakThreshold * 0.11512925464970228));
        // The factor for bins that are not peaks: an amount of 0.5 lowers them to 0.001, or by 60
        // dB, and an amount of 1 by 120 dB.
        const float d = float(std::pow(1e-6, peakAmount));
        // Marks first, then scaling, so that a scaled bin never changes a later neighbour test.
        for (int32_t j = 0; j < half; ++j)
        {
            // A peak must rise over two bins and fall over two bins, each step strictly. The two
            // bins at either end lack such neighbours and are never peaks, and in a silent frame
            // nothing exceeds the limit.
            const bool peak = j >= 2 && j <= half - 3 && bins[j] > c && bins[j] > bins[j - 1] &&
                              bins[j] > bins[j + 1] && bins[j - 1] > bins[j - 2] && bins[j + 1] > bins[j + 2];
            scratch[j] = peak ? 1.0f : d;
        }
        multiplyScaledFloat(bins, bins, scratch, half, 1.0f);
    }
    // The floor comes before the logarithm, so a zero bin reads about -23.03 instead of minus
    // infinity, which would stay in the averagers' running sums.
    if (logarithm)
    {
        // Magnitudes are never negative, so raising the small ones to the floor is max(x, 1e-10), a
        // NaN kept.
        replaceSmallFloat(bins, bins, half, 1e-10f, 1e-10f);
        logFloat(bins, bins, half);
    }
}

// [SECTION] display ---------------------------------------------------------------------------------

void ZeSpectrumAnalyzer::Deharmonize(float* b, int32_t count, double amount, bool logDomain) noexcept
{
    // Half of the largest frame that Setup allows, 65536 samples, so each valid spectrum fits the
    // fixed bit set and no memory is allocated.
    constexpr int32_t kMaxBins = 1 << 15;
    if (!(amount > 1e-10) || b == nullptr || count < 8 || count > kMaxBins)
        return;
    const float top = *std::max_element(b, b + count);
    // Fundamentals are peaks within 60 dB of the largest bin.
    const float floor = logDomain ? top - 6.907755279f : top * 1e-3f;
    // The reduction of a marked bin, 1e-6 or 120 dB at most: amounts above 1 count as 1.
    const double factor = std::pow(1e-6, std::min(amount, 1.0));
    std::bitset<kMaxBins> harmonic;
    // Runs upwards, so a bin already marked as a harmonic of a lower peak is not taken for a
    // fundamental itself. From half the count on, a second harmonic would lie outside the
    // spectrum.
    for (int32_t k = 2; 2 * k < count; ++k)
    {
        // A peak rises into its bin (a flat top of two bins counts once; a flat run, such as
        // silence at the floor, is none).
        if (harmonic[size_t(k)] || !(b[k] > floor) || !(b[k] > b[k - 1]) || b[k] < b[k + 1])
            continue;
        // The peak's position between bins, from a parabola through the logarithms of its three
        // bins, so that high multiples still land on their harmonics.
        auto level = [&](int32_t i) { return logDomain ? double(b[i]) : std::log(std::max(double(b[i]), 1e-30)); };
        const double l = level(k - 1), c = level(k), r = level(k + 1);
        const double curvature = l - 2.0 * c + r;
        // With logarithms -3, 0 and -1 the curvature is -4 and the shift +0.25. A peak at bin 100
        // is then placed at 100.25, and its tenth harmonic is sought near 1002.5 instead of 1000.
        // An almost flat top gets no shift.
        const double position = k + (curvature < -1e-12 ? std::clamp(0.5 * (l - r) / curvature, -0.5, 0.5) : 0.0);
        for (int32_t m = 2;; ++m)
        {
            const double centre = m * position;
            // The range widens by one bin on either side for every 16 harmonics, as an error in
            // the position grows with the multiple: harmonic 32 covers nine bins.
            const int32_t reach = 2 + m / 16;
            const auto first = static_cast<int32_t>(std::lround(centre)) - reach;
            if (first >= count)
                break;
            const int32_t last = std::min(count - 1, first + 2 * reach);
            // Starting at k + 2 spares the fundamental and its upper neighbour when the range of a
            // low harmonic reaches back to them.
            for (int32_t i = std::max(first, k + 2); i <= last; ++i)
                harmonic[size_t(i)] = true;
        }
    }
    // Applied only after all peaks are found, so lowered bins do not influence the search, and a
    // bin marked by several fundamentals is lowered once. In logarithms the factor becomes a sum.
    const auto lower = static_cast<float>(logDomain ? std::log(factor) : factor);
    for (int32_t i = 0; i < count; ++i)
        if (harmonic[size_t(i)])
            b[i] = logDomain ? b[i] + lower : b[i] * lower;
}

// The weights of two overlapping bands add up to 1. At point 715, band 0 has faded in to 102/206,
// about 0.495, while band 1 has faded out to 1 - 102/206, about 0.505. The pairs of -1 mark an end
// without a neighbour, where no point matches and the weight stays.
double ZeSpectrumAnalyzer::BandWeight(int32_t band, int32_t point) noexcept
{
    // Each band fades in over its overlap with the coarser band above it and out over its overlap
    // with the finer band below, the ends included, in steps of one over the overlap's length.
    static constexpr int32_t kFadeIn[kLevels][2] = {{613, 818}, {408, 613}, {203, 408}, {0, 203}, {-1, -1}};
    static constexpr int32_t kFadeOut[kLevels][2] = {{-1, -1}, {613, 818}, {408, 613}, {203, 408}, {0, 203}};
    if (band < 0 || band >= kLevels || point < kBandStart[band] || point > kBandEnd[band])
        return 0.0;
    double w = 1.0;
    const int32_t* in = kFadeIn[band];
    if (point >= in[0] && point <= in[1])
        w *= double(point - in[0]) / (in[1] - in[0] + 1);
    const int32_t* out = kFadeOut[band];
    if (point >= out[0] && point <= out[1])
        w *= 1.0 - double(point - out[0]) / (out[1] - out[0] + 1);
    return w;
}

// Copies one kind's results, one row of bins per level, with the channel's lock held by the
// caller. It stops at the first level that lacks the kind. Harmonics are lowered in the copy, so
// the averagers keep the plain spectrum and a new amount acts at once.
bool ZeSpectrumAnalyzer::CopyResults(const Channel& channel, float* bins, int32_t kind) const noexcept
{
    const int32_t half = m_size / 2;
    const int32_t levels = channel.superResolution ? kLevels : 1;
    for (int32_t l = 0; l < levels; ++l)
    {
        if (!channel.levels[l].averagers[kind])
            return false;
        float* levelBins = bins + size_t(l) * size_t(half);
        channel.levels[l].averagers[kind]->GetResult(levelBins, half);
        Deharmonize(levelBins, half, deharmonize, channel.exponentialOutput);
    }
    return true;
}

float ZeSpectrumAnalyzer::PointValue(const float* b, int32_t l, int32_t j) const noexcept
{
    const int32_t half = m_size / 2;
    // Each level halves the bin width: at 48000 Hz and 4096 samples it is about 11.72 Hz at level
    // 0 and 0.73 Hz at level 4.
    const double binWidth = effectiveRate / std::pow(2.0, l) / m_size;
    const double lo = DisplayFrequency(j - 0.5) / binWidth;
    const double hi = DisplayFrequency(j + 0.5) / binWidth;
    // Where a point spans a bin or more, at high frequencies, taking the largest keeps narrow
    // peaks visible. Below that, neighbouring points would share a bin and form steps, so the
    // value is interpolated instead.
    if (hi - lo >= 1.0)
    {
        // Several bins in the point: the largest.
        const auto first = static_cast<int32_t>(std::ceil(lo));
        const auto last = std::min(half - 1, static_cast<int32_t>(std::floor(hi)));
        float v = ZeSpectrumAverager::kSilence;
        for (int32_t k = first; k <= last; ++k)
            v = std::max(v, b[k]);
        return v;
    }
    // With bins of 11.72 Hz, point 0 at 20 Hz lies at 1.707, so it takes bin 1 plus 0.707 of the
    // difference to bin 2. The test below keeps b[k + 1] inside the spectrum.
    const double at = DisplayFrequency(j) / binWidth;
    const auto k = static_cast<int32_t>(at);
    if (k + 1 >= half)
        return ZeSpectrumAverager::kSilence;
    return float(b[k] + (at - k) * (b[k + 1] - b[k]));
}

void ZeSpectrumAnalyzer::MapDisplay(const Channel& channel, const float* bins, float* out) const noexcept
{
    const bool logarithms = channel.exponentialOutput;
    if (!channel.superResolution)
    {
        for (int32_t j = 0; j < kPoints; ++j)
        {
            const float v = PointValue(bins, 0, j);
            out[j] = logarithms ? std::exp(v) : std::max(v, 0.0f);
        }
        if (m_weighted)
            for (int32_t j = 0; j < kPoints; ++j)
                out[j] *= m_weighting[j];
        return;
    }
    // Five resolution bands, each from its own level: their logarithms are summed with the band
    // weights, so that neighbouring bands blend across their overlaps instead of meeting in a step.
    std::fill(out, out + kPoints, 0.0f);
    const size_t half = size_t(m_size / 2);
    for (int32_t i = 0; i < kLevels; ++i)
        for (int32_t j = kBandStart[i]; j <= kBandEnd[i]; ++j)
        {
            const float v = PointValue(bins + size_t(i) * half, i, j);
            const double linear = logarithms ? std::exp(double(v)) : double(v);
            // The floor keeps the logarithm finite. Adding weighted logarithms gives a geometric
            // blend: 1 and 0.01 at equal weights and without offsets meet at 0.1.
            const double level = std::log(std::max(linear, 1e-10)) + i * kBandOffset;
            out[j] += float(BandWeight(i, j) * level);
        }
    for (int32_t j = 0; j < kPoints; ++j)
        out[j] = std::exp(out[j]) * (m_weighted ? m_weighting[j] : 1.0f);
}

bool ZeSpectrumAnalyzer::GetDisplaySpectrum(int32_t c, float* out, int32_t kind)
{
    Channel* channel = ChannelAt(c);
    if (channel == nullptr || kind < 0 || kind >= kKinds || m_size == 0)
        return false;
    // Allocated before the lock is taken, and the mapping runs after its release: while a view
    // holds the lock, frames of this channel go unanalysed, so it is held for the copy alone.
    std::vector<float> bins(size_t(kLevels) * size_t(m_size / 2));
    {
        ZeLockGuard guard(channel->lock, true, 1);
        if (!CopyResults(*channel, bins.data(), kind))
        {
            // A kind the channel does not average reads as silence.
            std::fill(out, out + kPoints, 0.0f);
            return false;
        }
    }
    MapDisplay(*channel, bins.data(), out);
    return true;
}

bool ZeSpectrumAnalyzer::GetFrameDisplaySpectrum(int32_t c, float* out, int32_t kind) noexcept
{
    // Takes no lock and allocates nothing: it is meant for a listener inside AddFrame, where
    // ProcessFrame already holds the channel's lock. Unlike GetDisplaySpectrum, it leaves out
    // untouched when the kind is not averaged.
    const Channel* channel = ChannelAt(c);
    if (channel == nullptr || kind < 0 || kind >= kKinds || m_size == 0 ||
        m_frameBins.size() < size_t(kLevels) * size_t(m_size / 2) || !CopyResults(*channel, m_frameBins.data(), kind))
        return false;
    MapDisplay(*channel, m_frameBins.data(), out);
    return true;
}

void ZeSpectrumAnalyzer::AddFrameListener(ZeSourceListener* listener)
{
    ZeLockGuard guard(m_lock, true, 1);
    // Null, a listener already entered and a full list are ignored without notice.
    if (listener == nullptr || m_listenerCount == kMaxListeners ||
        std::find(m_listeners, m_listeners + m_listenerCount, listener) != m_listeners + m_listenerCount)
        return;
    // The listener's own list is limited too. It is entered here only when it accepted this
    // source, so that each list names the other side.
    if (listener->AddSource(this))
        m_listeners[m_listenerCount++] = listener;
}

void ZeSpectrumAnalyzer::RemoveFrameListener(ZeSourceListener* listener)
{
    ZeLockGuard guard(m_lock, true, 1);
    ZeSourceListener** end = std::remove(m_listeners, m_listeners + m_listenerCount, listener);
    // The listener is used only when it was found in the list, so null or a stranger changes
    // nothing.
    if (end != m_listeners + m_listenerCount)
        listener->RemoveSource(this);
    m_listenerCount = static_cast<int32_t>(end - m_listeners);
    std::fill(end, m_listeners + kMaxListeners, nullptr);
}

// [SECTION] ZeSourceListener ------------------------------------------------------------------------

ZeSourceListener::~ZeSourceListener()
{
    LeaveSources();
}

void ZeSourceListener::LeaveSources() noexcept
{
    // Each source removes this listener and, through RemoveSource, shortens the list.
    while (m_sourceCount > 0)
    {
        ZeSpectrumAnalyzer* source = m_sources[m_sourceCount - 1];
        try
        {
            source->RemoveFrameListener(this);
        }
        catch (...)
        {
            // The source's lock could not be taken: the entry goes all the same, so that the loop ends.
        }
        // After a successful removal this finds nothing and changes nothing; after an exception it
        // is what shortens the list.
        RemoveSource(source);
    }
}

// Does not look for duplicates; AddFrameListener has done so on its side before calling.
bool ZeSourceListener::AddSource(ZeSpectrumAnalyzer* source) noexcept
{
    if (m_sourceCount == kMaxSources)
        return false;
    m_sources[m_sourceCount++] = source;
    return true;
}

// Changes this list alone and does not call back into the analyzer, which is what lets the
// analyzer's destructor and RemoveFrameListener call it.
void ZeSourceListener::RemoveSource(ZeSpectrumAnalyzer* source) noexcept
{
    ZeSpectrumAnalyzer** end = std::remove(m_sources, m_sources + m_sourceCount, source);
    m_sourceCount = static_cast<int32_t>(end - m_sources);
    std::fill(end, m_sources + kMaxSources, nullptr);
}

void ZeSpectrumAnalyzer::ShapeDisplayCurve(float* p, const ZeDisplayShaping& shaping) noexcept
{
    // The level that brings a tilted curve back to its 1 kHz value, applied with the gain.
    double level = 1.0;
    if (shaping.slope && std::fabs(*shaping.slope) >= 1e-4)
    {
        const double factor = std::exp(*shaping.slope * 0.0011204639902226592);
        if (std::fabs(factor - 1.0) >= 1e-10)
        {
            // The tilt kernel weights point i by factor^i; the tilt turns about 1 kHz.
            multiplyGeometricFloat(p, p, kPoints, factor);
            // The position of 1 kHz on the scale from 20 Hz to 20 kHz, about 0.566 of the way. The
            // tilt multiplies it by factor^pivot, which the next line undoes.
            const double pivot = (kPoints - 1) * std::log(1000.0 / kLowest) / std::log(kHighest / kLowest);
            level = std::pow(factor, -pivot);
        }
    }
    // The gain is in decibels, 20 giving a factor of 10. It joins the tilt's correction so that
    // one pass applies both.
    if (shaping.gain)
        level *= std::exp(*shaping.gain * 0.11512925464970228);
    if (level != 1.0)
        scaleConvertFloatToFloat(p, p, kPoints, static_cast<float>(level));
    const int32_t h = shaping.smoothingHalfWidth;
    if (h > 1)
    {
        constexpr int32_t kWidest = 128;
        // The limit keeps the window within the fixed arrays on the stack.
        const int32_t width = std::min(h, kWidest);
        float padded[kPoints + 2 * kWidest];
        float weight[2 * kWidest + 1];
        for (int32_t i = 0; i <= 2 * width; ++i)
        {
            const double u = double(i - width) / width;
            // A bell that is 1 in the centre and exp(-2), about 0.135, at both ends.
            weight[i] = float(std::exp(-2.0 * u * u));
        }
        std::fill(padded, padded + width, p[0]);
        std::copy(p, p + kPoints, padded + width);
        std::fill(padded + width + kPoints, padded + 2 * width + kPoints, p[kPoints - 1]);
        // Takes the largest weighted neighbour, not a mean, so a peak keeps its height and gains
        // rounded flanks: with a half width of 4, a peak of 1 gives 0.607 two points away. It
        // reads the padded copy because p is being overwritten. The start at 0 assumes a curve
        // without negative values.
        for (int32_t j = 0; j < kPoints; ++j)
        {
            float m = 0.0f;
            for (int32_t i = 0; i <= 2 * width; ++i)
                m = std::max(m, weight[i] * padded[j + i]);
            p[j] = m;
        }
    }
    static constexpr int32_t kViewBands[4] = {0, 30, 10, 0};
    int32_t bands = shaping.bandCount;
    // An explicit band count wins. Otherwise view type 1 gives 30 bands and type 2 gives 10, while
    // types 0 and 3 leave the curve unbanded.
    if (bands <= 0 && shaping.viewType && *shaping.viewType >= 0 && *shaping.viewType < 4)
        bands = kViewBands[*shaping.viewType];
    if (bands > 0)
    {
        int32_t start = 0;
        for (int32_t k = 1; k <= bands; ++k)
        {
            // Computing each edge from k spreads the rounding, so band widths differ by at most
            // one point and the last band ends exactly at kPoints. With 100 points and 30 bands
            // the first edges would be 3, 6 and 10. With more bands than points some are empty and
            // are passed over.
            const int32_t end = kPoints * k / bands;
            if (end > start)
            {
                const float m = *std::max_element(p + start, p + end);
                std::fill(p + start, p + end, m);
            }
            start = end;
        }
    }
}
