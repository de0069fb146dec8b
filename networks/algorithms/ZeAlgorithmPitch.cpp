// The pitch shifter and spectral decay leaves, the transient shaper, noise and convolution noise.
#include "networks/algorithms/ZeAlgorithmPitch.h"

#include "core/numeric/ZeGlobalRandom.h"
#include "core/numeric/ZeNumericHelpers.h"
#include "dsp/ZeBlockVectors.h"
#include "dsp/delays/ZeDelayLine.h"
#include "dsp/filters/ZeBiquad.h"
#include "dsp/spectral/ZeIRConvolver.h"
#include "kernels/ZePairKernels.h"
#include "kernels/ZePowerKernels.h"

#include <chrono>
#include <cmath>
#include <complex>
#include <cstring>

namespace
{

constexpr double kTwoPi = 6.283185307179586;
constexpr double kL60 = -6.907755278982137; // ln(0.001)

// The block size of the pitch and spectral kinds: below 3 gives 64, else the next power of two
// clamped to 64..16384.
int32_t ReadBlockSize(int32_t v) noexcept
{
    if (v < 3)
        return 64;
    int32_t size = 1;
    // The bound on size ends the doubling, so a huge request cannot overflow: 1000 gives 1024 and
    // 20000 gives 16384.
    while (size < v && size < 16384)
        size *= 2;
    return std::clamp(size, 64, 16384);
}

// The uniform draw u = x / (2^32 - 1), 4294967295 read as 0, from the global random state.
double GlobalUniform() noexcept
{
    // Reading the top value as 0 keeps the result below 1, so a phase made from it stays short of
    // a full turn.
    const uint32_t x = ZeGlobalRandom::Next();
    return static_cast<double>(x == 4294967295u ? 0u : x) * 2.3283064370807974e-10;
}

// Runs a short-time FFT processor over a block; an in-place block is copied first, chunk by chunk.
void ProcessSpectral(ZeSpectralProcessor& processor, const float* in, float* out, int32_t samples)
{
    // A fixed stack buffer, so an in-place block costs no allocation; the loop below never asks
    // for more than it holds.
    float copy[kAlgorithmChunk];
    for (int32_t done = 0; done < samples;)
    {
        const int32_t n = std::min(kAlgorithmChunk, samples - done);
        const float* source = in + done;
        if (in == out)
        {
            std::memcpy(copy, source, static_cast<size_t>(n) * sizeof(float));
            source = copy;
        }
        processor.Process(source, out + done, n);
        done += n;
    }
}

} // namespace

// [SECTION] Spectral pitch shifter

ZeSpectralPitchShifter::ZeSpectralPitchShifter()
{
    m_overlap.m_overlapRatio = kOverlap;
}

ZeSpectralPitchShifter::~ZeSpectralPitchShifter() = default;

void ZeSpectralPitchShifter::SetBlockSize(int32_t blockSize, double sampleRate)
{
    // Setting up again would clear the running sound, so an unchanged size and rate do nothing.
    // Missing phases mean that FreeOutput has run, and then the setup is done even for equal
    // values.
    const bool changed = blockSize != m_overlap.m_blockSize || std::fabs(sampleRate - m_sampleRate) >= 1e-10;
    if (!changed && !m_synthesis.phases.empty())
        return;
    // Stored first, because SetSampleRate goes on to size the buffers and the analysis from it.
    m_overlap.m_blockSize = blockSize;
    SetSampleRate(sampleRate);
}

void ZeSpectralPitchShifter::SetSampleRate(double sampleRate)
{
    m_sampleRate = sampleRate;
    m_overlap.m_overlapRatio = kOverlap;
    // The buffers are sized before Reset, which clears them and sets up the detector for the same
    // block size.
    UpdateBlockSize();
    Reset();
}

// Sets up the detector for the block size and then has it prepare the synthesis state that
// PitchShift works with.
void ZeSpectralPitchShifter::SetupAnalysis(ZePitchDetector& detector, double overlap, double sampleRate,
                                           int32_t blockSize)
{
    detector.Setup(overlap, sampleRate, blockSize);
    detector.PrepareState(m_synthesis);
}

void ZeSpectralPitchShifter::Reset()
{
    ZeSpectralProcessor::Reset();
    // No block size has been set yet, so there is nothing to set the detector up for.
    if (m_overlap.m_blockSize == 0)
        return;
    SetupAnalysis(m_detector, m_overlap.m_overlapRatio, m_sampleRate, m_overlap.m_blockSize);
}

void ZeSpectralPitchShifter::FreeOutput()
{
    // Without phases the shifter counts as not set up, so the next SetBlockSize makes them again
    // rather than leaving them to grow on the audio thread.
    m_synthesis = ZePitchDetector::SynthesisState();
}

// Works on one frame in place. The detector takes in the spectrum, finds its peaks and envelope,
// and only then is the buffer cleared and refilled with the shifted peaks. Clearing any earlier
// would wipe the input of the analysis.
void ZeSpectralPitchShifter::OnSpectrum(int32_t size, float* spectrum)
{
    // Half the block size is the number of bins, as a bin takes two floats.
    const int32_t h = m_detector.m_blockSize / 2;
    m_detector.AnalyseSpectrum(spectrum, 0, h);
    if (m_detector.m_tracking)
        m_detector.Detect();
    m_detector.FindPeaks(h);
    // The smoother takes the rate and forms its exponent rate / bins x 0.021333... itself.
    m_detector.ComputeEnvelope(m_detector.m_sampleRate);
    ClearSpectrum(size, spectrum);
    ShiftSpectrum(size, spectrum);
}

// The count is in floats, not bins.
void ZeSpectralPitchShifter::ClearSpectrum(int32_t count, float* spectrum)
{
    if (count > 0)
        std::memset(spectrum, 0, static_cast<size_t>(count) * sizeof(float));
}

void ZeSpectralPitchShifter::ShiftSpectrum(int32_t, float* spectrum)
{
    // The second ratio is how far each moved bin follows the envelope to its new place (1 keeps the
    // formants where they are) and the mix scales the envelope; the shifted peaks are added to the
    // cleared spectrum.
    m_detector.PitchShift(m_pitchRatio, 1.0, m_secondRatio, m_mix, m_synthesis, spectrum, true);
}

// [SECTION] Pitch

ZeAlgorithmPitch::ZeAlgorithmPitch() = default;
ZeAlgorithmPitch::~ZeAlgorithmPitch() = default;

// Reads block size, shift, spread and mix in that order. The text may stop after any of them, and
// what is missing keeps its default, so "2048;7" sets the size and a shift of 7 semitones.
void ZeAlgorithmPitch::SetParameters(ZeString text)
{
    ze::detail::AlgorithmParameters p(std::move(text));
    m_blockSize = ReadBlockSize(p.Integer());
    if (!p.Next())
        return;
    // A field starting with 'c' leaves the shift not given, and Initialize then takes the default
    // pitch shift of the network settings.
    if (p.Rest().IsEmpty() || p.Rest()[0] != u'c')
    {
        m_shift = std::clamp(p.Real(), -24.0, 24.0);
        m_shiftGiven = true;
    }
    if (!p.Next())
        return;
    // In semitones like the shift; Initialize divides by 12 to get octaves.
    m_spread = std::clamp(p.Real(), -24.0, 24.0);
    m_spreadGiven = true;
    if (!p.Next())
        return;
    m_mix = std::clamp(p.Real(), 0.0, 1.0);
}

void ZeAlgorithmPitch::Prepare(const ZeAlgorithmNetworkSettings& settings, int32_t[3])
{
    // The shifter's analysis, synthesis and overlap buffers: a few blocks' worth.
    if (settings.bufferSamples != nullptr)
        *settings.bufferSamples += 8 * int64_t{ScaleBlockSizeToSampleRate(m_blockSize, settings.sampleRate)};
}

void ZeAlgorithmPitch::Release()
{
    for (auto& shifter : m_shifters)
    {
        // The order matters: Reset prepares the synthesis state again, so freeing it first would
        // bring it straight back.
        shifter->Reset();
        shifter->FreeOutput();
    }
}

// Gives the channel its own shifter and turns the parameters into ratios. It has to run before
// Process uses the channel, which indexes the shifters without a check.
void ZeAlgorithmPitch::Initialize(int32_t channel, ZeAlgorithmContext& context)
{
    const double rate = context.settings.sampleRate;
    const int32_t n = ScaleBlockSizeToSampleRate(m_blockSize, rate);
    // Kept through pointers, so a shifter stays at its address while the list grows for further
    // channels.
    while (m_shifters.size() <= static_cast<size_t>(channel))
        m_shifters.push_back(std::make_unique<ZeSpectralPitchShifter>());
    ZeSpectralPitchShifter& shifter = *m_shifters[static_cast<size_t>(channel)];
    shifter.SetBlockSize(n, rate);
    const double shift = m_shiftGiven ? m_shift : context.settings.defaultPitchShift;
    // The random value is drawn only when no spread was given, so giving one also changes what
    // later nodes draw from the context.
    const double spread = m_spreadGiven ? m_spread / 12.0 : context.RandomBipolar(4.0);
    // Semitones to a frequency ratio, 2^(shift / 12): 12 gives 2, 7 gives about 1.498 and 0 gives
    // 1.
    shifter.m_pitchRatio = std::exp(shift * 0.6931471805599453 / 12.0);
    // Two to the power of minus the spread in octaves: a spread of 12 semitones gives 0.5, and 0
    // gives 1.
    shifter.m_secondRatio = std::exp(-spread * 0.6931471805599453);
    shifter.m_mix = m_mix;
}

void ZeAlgorithmPitch::Process(int32_t channel, const float* in, float* out, int32_t samples)
{
    ProcessSpectral(*m_shifters[static_cast<size_t>(channel)], in, out, samples);
}

bool ZeAlgorithmPitch::ProcessBlock(float** in, float** out, int32_t samples, int32_t channels)
{
    return ProcessChannels(in, out, samples, channels);
}

// [SECTION] Spectral decay

void ZeSpectralDecayProcessor::UpdateBlockSize()
{
    ZeSpectralProcessor::UpdateBlockSize();
    // One entry for each bin, half the block size; the lower bound keeps a negative size from
    // becoming a huge unsigned one.
    const size_t bins = static_cast<size_t>(std::max(m_overlap.m_blockSize / 2, 0));
    m_power.assign(bins, 0.0f);
    m_magnitudes.assign(bins, 0.0);
    m_phases.assign(bins, 0.0);
}

// Replaces the frame by a smoothed copy of its magnitudes with random phases. Each bin holds its
// power with a slow decay, and its magnitude then follows the root of that with separate rise and
// fall rates. The sound thus lingers for as long as the bin table says, without keeping its
// waveform.
void ZeSpectralDecayProcessor::OnSpectrum(int32_t size, float* spectrum)
{
    const int32_t bins = size / 2;
    const std::vector<ZeAlgorithmSpectral::BinRecord>& table = m_node.GetBinTable();
    std::vector<double>& states = *m_states;
    // If a buffer does not fit the frame, the spectrum is left as it came and the frame passes
    // unchanged. The states need two doubles a bin, the held power and the smoothed magnitude.
    if (bins <= 0 || static_cast<int32_t>(table.size()) < bins || static_cast<int32_t>(states.size()) < 2 * bins ||
        static_cast<int32_t>(m_power.size()) < bins)
        return;
    // Powers of the bins: the float magnitudes, squared in place. Pair 0 packs DC with the Nyquist
    // value, which is not one of the bins, so bin 0 is the magnitude of DC alone.
    float* power = m_power.data();
    magnitudesOfPairsFloat(power, spectrum, bins);
    // Overwrites what the pair kernel made of DC and Nyquist together; this has to happen before
    // the squaring.
    power[0] = std::fabs(spectrum[0]);
    squareFloat(power, power, bins);
    for (int32_t k = 0; k < bins; ++k)
    {
        const ZeAlgorithmSpectral::BinRecord& r = table[static_cast<size_t>(k)];
        double& held = states[static_cast<size_t>(2 * k)];
        double& smoothed = states[static_cast<size_t>(2 * k + 1)];
        // A new peak is taken at once; otherwise the held power shrinks by the bin's hold factor
        // each frame. With a factor of 0 it is simply the current power.
        held = std::max(r.hold * held, static_cast<double>(power[k]));
        const double a = std::sqrt(held);
        const double x = a > smoothed ? r.rise : r.fall;
        // One-pole smoothing, x * smoothed + (1 - x) * a. With x = 0.9 and a steady magnitude of
        // 1, a bin starting at 0 goes to 0.1 and then 0.19. With x = 0 it follows at once.
        smoothed = std::fma(x, smoothed, a - x * a);
        // The magnitude and the phase are single-precision values.
        m_magnitudes[static_cast<size_t>(k)] = static_cast<float>(smoothed);
        // A fresh phase for every bin and frame, so successive frames do not line up into a
        // repeating tone.
        m_phases[static_cast<size_t>(k)] = static_cast<float>(kTwoPi * GlobalUniform());
    }
    polarToComplexDouble(spectrum, m_magnitudes.data(), m_phases.data(), bins, false);
    spectrum[1] = 0.0f; // the Nyquist bin is not one of the N / 2 bins
}

ZeAlgorithmSpectral::ZeAlgorithmSpectral() = default;
ZeAlgorithmSpectral::~ZeAlgorithmSpectral() = default;

void ZeAlgorithmSpectral::SetParameters(ZeString text)
{
    ze::detail::AlgorithmParameters p(std::move(text));
    m_blockSize = ReadBlockSize(p.Integer());
    if (!p.Next())
        return;
    // The field runs from 0 to 10 and is stored tenfold: 0.5 becomes 5 seconds. The hold time
    // below is scaled the same way.
    m_attackTime = std::clamp(p.Real(), 0.0, 10.0) * 10.0;
    if (!p.Next())
        return;
    m_holdTime = std::clamp(p.Real(), 0.0, 10.0) * 10.0;
}

void ZeAlgorithmSpectral::Prepare(const ZeAlgorithmNetworkSettings& settings, int32_t[3])
{
    // The bin states and table (doubles) and the processor's overlap buffers.
    if (settings.bufferSamples != nullptr)
        *settings.bufferSamples += 8 * int64_t{ScaleBlockSizeToSampleRate(m_blockSize, settings.sampleRate)};
}

void ZeAlgorithmSpectral::Release()
{
    // Buffers keep their sizes here; only the contents are cleared, so nothing has to be allocated
    // to go on.
    for (auto& processor : m_processors)
        processor->Reset();
    for (auto& states : m_states)
        std::fill(states->begin(), states->end(), 0.0);
}

// Prepares one channel's processor and states, and on channel 0 also the bin table that all
// channels read. Channel 0 therefore has to be initialized whenever the settings change, before
// another channel processes with them.
void ZeAlgorithmSpectral::Initialize(int32_t channel, ZeAlgorithmContext& context)
{
    const size_t a = static_cast<size_t>(channel);
    // Each state vector sits behind its own pointer, so the address given to a processor stays
    // valid while the outer list grows.
    while (m_states.size() <= a)
        m_states.push_back(std::make_unique<std::vector<double>>());
    while (m_processors.size() <= a)
        m_processors.push_back(std::make_unique<ZeSpectralDecayProcessor>(*this));
    ZeSpectralDecayProcessor& processor = *m_processors[a];
    processor.m_states = m_states[a].get();
    const ZeAlgorithmNetworkSettings& s = context.settings;
    const int32_t n = ScaleBlockSizeToSampleRate(m_blockSize, s.sampleRate);
    processor.m_overlap.m_overlapRatio = 0.75;
    // Only a new size rebuilds the overlap buffers. The overlap ratio is set above because the
    // rebuild has to see it.
    if (processor.m_overlap.m_blockSize != n)
    {
        processor.m_overlap.m_blockSize = n;
        processor.UpdateBlockSize();
        processor.Reset();
    }
    if (channel == 0)
    {
        // The samples between two frames: a block of 2048 gives 2048 - 1536 = 512, which at 44100
        // Hz is about 86.1 frames a second.
        const int32_t hop = n - static_cast<int32_t>(std::trunc(0.75 * n));
        const double frames = s.sampleRate / hop;
        ZeBiquad low;
        ZeBiquad high;
        // The shelves never filter audio here. They are set up so that their response can be read
        // at each bin and scale its decay time. The frequency is held just under half the sample
        // rate, where the design would otherwise break down.
        if (s.lowShelf)
            low.Setup(ZeBiquad::LowShelf, 3.0 * s.lowShelfGain, std::min(s.lowShelfFrequency, 0.499 * s.sampleRate),
                      s.sampleRate, s.lowShelfQ);
        if (s.highShelf)
            high.Setup(ZeBiquad::HighShelf, 3.0 * s.highShelfGain, std::min(s.highShelfFrequency, 0.499 * s.sampleRate),
                       s.sampleRate, s.highShelfQ);
        // The magnitude of the filter's response at an angle theta, in radians per sample.
        auto response = [](const ZeBiquad& b, double theta)
        {
            // (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2), the feedback signs folded in c1, c2.
            const std::complex<double> z1 = 1.0 / std::complex<double>(std::cos(theta), std::sin(theta));
            const std::complex<double> z2 = 1.0 / std::complex<double>(std::cos(2 * theta), std::sin(2 * theta));
            const std::complex<double> num = b.b0 + b.b1 * z1 + b.b2 * z2;
            const std::complex<double> den = 1.0 - b.c1 * z1 - b.c2 * z2;
            return std::abs(num / den);
        };
        // The factor per frame that brings a value to a thousandth over the given number of
        // frames. One second at 86.1 frames gives exp(-6.9078 / 86.1), about 0.923. A time of zero
        // gives 0, no smoothing, instead of a division by zero.
        auto coefficient = [](double denominator)
        { return std::fabs(denominator) < 1e-10 ? 0.0 : std::exp(kL60 / denominator); };
        m_bins.assign(static_cast<size_t>(n / 2), BinRecord());
        for (int32_t k = 0; k < n / 2; ++k)
        {
            const double theta = kTwoPi * k / n;
            // A shelf that is off counts as 1, leaving the reverb time as it is at every
            // frequency.
            const double m = (s.lowShelf ? response(low, theta) : 1.0) * (s.highShelf ? response(high, theta) : 1.0);
            BinRecord& r = m_bins[static_cast<size_t>(k)];
            r.rise = coefficient(frames * m_attackTime);
            // The shelf response stretches or shortens the decay bin by bin: a response of 0.5
            // halves the time in which that bin dies away.
            r.fall = coefficient(s.reverbTime * m * frames);
            r.hold = coefficient(frames * m_holdTime);
        }
    }
    // Two values for each of the n / 2 bins. Clearing them on every call means that initializing
    // again drops any decay still sounding.
    m_states[a]->assign(static_cast<size_t>(n), 0.0);
}

void ZeAlgorithmSpectral::Process(int32_t channel, const float* in, float* out, int32_t samples)
{
    ProcessSpectral(*m_processors[static_cast<size_t>(channel)], in, out, samples);
}

bool ZeAlgorithmSpectral::ProcessBlock(float** in, float** out, int32_t samples, int32_t channels)
{
    return ProcessChannels(in, out, samples, channels);
}

// [SECTION] Transient

void ZeTransientDetector::Window::SetLength(int32_t length)
{
    // At least one sample, as Push needs a slot to write to and the reciprocal a divisor other
    // than zero.
    length = std::max(1, length);
    // An unchanged length keeps the samples and the sum, so setting up again does not disturb a
    // running window.
    if (static_cast<int32_t>(samples.size()) == length)
        return;
    samples.assign(static_cast<size_t>(length), 0.0f);
    position = 0;
    sum = 0.0;
    reciprocal = 1.0 / length;
}

// Keeps the sum up to date without adding up the window: the oldest sample goes out and the new
// one takes its slot. With 1, 2, 3 in the window and 4 pushed, the sum goes from 6 to 5 to 9.
// Until the window has filled once, the missing samples count as zeros.
double ZeTransientDetector::Window::Push(float x) noexcept
{
    sum -= samples[static_cast<size_t>(position)];
    samples[static_cast<size_t>(position)] = x;
    if (++position == static_cast<int32_t>(samples.size()))
        position = 0;
    sum += x;
    return Mean();
}

double ZeTransientDetector::MaximumBoost(double w) noexcept
{
    return ZeTransientRange(w);
}

// Sizes both windows from windowTime, which has to be set beforehand.
void ZeTransientDetector::Setup(double rate)
{
    sampleRate = rate;
    // The mean level rises in smaller steps per sample at a higher rate, so the rise is scaled up
    // to match: 88200 Hz gives a factor of 2.
    sensitivity = rate / 44100.0;
    // The first window smooths the squared signal and is never shorter than 10 ms; the second
    // smooths the level taken from it and may be shorter. With a window time of 2 ms at 48000 Hz
    // they hold about 480 and 96 samples.
    first.SetLength(std::max(1, static_cast<int32_t>(std::max(windowTime, 0.01) * rate)));
    second.SetLength(std::max(1, static_cast<int32_t>(windowTime * rate)));
    maximumBoost = MaximumBoost(windowTime);
}

void ZeAlgorithmTransient::SetParameters(ZeString text)
{
    ze::detail::AlgorithmParameters p(std::move(text));
    // Stored in decibels: 0.5 means 10 dB at the strongest transient, and a negative value softens
    // transients.
    m_gain = p.Real() * 20.0;
    if (!p.Next())
        return;
    m_releaseTime = std::max(0.0, p.Real());
    if (!p.Next())
        return;
    // The lower limit keeps the second window from shrinking to nothing.
    m_windowTime = std::max(0.001, p.Real());
    if (!p.Next())
        return;
    // Any text that does not begin with '0' links the channels; an empty field keeps the default.
    const ZeString value = p.Text();
    if (!value.IsEmpty())
        m_linked = value[0] != u'0';
}

void ZeAlgorithmTransient::Prepare(const ZeAlgorithmNetworkSettings& settings, int32_t[3])
{
    // The detector's two windows, as Setup sizes them (the window time has no upper bound).
    if (settings.bufferSamples != nullptr)
    {
        // A negative rate counts as 0, so the estimate cannot lower the total.
        const double rate = std::max(settings.sampleRate, 0.0);
        // The 2 covers the minimum of one sample in each window. The sum is capped before the cast
        // below, because converting a double too large for int64_t is undefined.
        const double samples = (std::max(m_windowTime, 0.01) + m_windowTime) * rate + 2.0;
        *settings.bufferSamples += static_cast<int64_t>(std::min(samples, 4.0e18));
    }
}

void ZeAlgorithmTransient::Release()
{
    for (ZeTransientDetector& d : m_detectors)
    {
        // Leaves the windows without samples, so Initialize has to size them again before Process
        // may push into them.
        d.first = ZeTransientDetector::Window();
        d.second = ZeTransientDetector::Window();
    }
}

void ZeAlgorithmTransient::Initialize(int32_t channel, ZeAlgorithmContext& context)
{
    if (m_detectors.size() <= static_cast<size_t>(channel))
        m_detectors.resize(static_cast<size_t>(channel) + 1);
    // The gain buffer holds one call's gains (a linked channel applies channel 0's); made here for
    // calls of up to one chunk, so that only a longer call grows it.
    if (m_gains.size() < static_cast<size_t>(kAlgorithmChunk))
        m_gains.resize(static_cast<size_t>(kAlgorithmChunk));
    // A linked channel uses the gains of channel 0 and so needs no detector windows of its own.
    if (channel != 0 && m_linked)
        return;
    ZeTransientDetector& d = m_detectors[static_cast<size_t>(channel)];
    // Set ahead of Setup, which reads the window time for both the lengths and the largest boost.
    d.windowTime = m_windowTime;
    d.releaseTime = m_releaseTime;
    const double rate = context.settings.sampleRate;
    d.Setup(rate);
    // The samples in the release time. At 44100 Hz and 0.1 s that is 4410, so the envelope keeps
    // exp(-1 / 4410), about 0.99977, of itself each sample. A release time of 0 gives the factor
    // 0, and the envelope drops at once.
    const double product = rate * m_releaseTime;
    d.releaseCoefficient = std::fabs(product) >= 1e-10 ? std::exp(-1.0 / product) : 0.0;
}

// Works out a gain for each sample and multiplies the input by it. When the channels are linked,
// channel 0 has to be processed first with the same number of samples, since the others reuse what
// it left in m_gains.
void ZeAlgorithmTransient::Process(int32_t channel, const float* in, float* out, int32_t samples)
{
    if (m_gains.size() < static_cast<size_t>(samples))
        m_gains.resize(static_cast<size_t>(samples));
    if (channel == 0 || !m_linked)
    {
        ZeTransientDetector& d = m_detectors[static_cast<size_t>(channel)];
        // Chosen so that the largest boost gives exactly the wanted gain: (1 +
        // maximumBoost)^exponent = 10^(gain / 20). With 6 dB and a largest boost of 3 the exponent
        // is about 0.498, and 4^0.498 is about 1.995.
        const double exponent = m_gain * 2.302585092994046 / 20.0 / std::log(1.0 + d.maximumBoost);
        const float boost = static_cast<float>(d.maximumBoost);
        for (int32_t k = 0; k < samples; ++k)
        {
            const float x = in[k];
            // Read before the new level is pushed, to compare the mean before and after this
            // sample. The floor keeps silence from causing a division by zero.
            const double old = std::max(d.second.Mean(), 1e-8);
            // The root of the mean square over the first window, so the level follows loudness and
            // not single peaks.
            const float u = static_cast<float>(std::sqrt(d.first.Push(x * x)));
            d.lastLevel = u;
            const double ratio = std::max(d.second.Push(u), 1e-8) / old;
            // Only a rising level counts; a steady or falling one gives 0 and leaves the envelope
            // to its release.
            const float boostNow =
                ratio > 1.0 ? std::min(static_cast<float>((ratio - 1.0) * d.sensitivity), boost) : 0.0f;
            // Jumps up to a stronger boost at once and otherwise fades by the release factor.
            d.envelope = std::max(static_cast<float>(d.releaseCoefficient * d.envelope), boostNow);
            m_gains[static_cast<size_t>(k)] =
                static_cast<float>(std::pow(static_cast<double>(1.0f + d.envelope), exponent));
        }
    }
    ze::detail::MultiplyFloats(out, in, m_gains.data(), samples);
}

bool ZeAlgorithmTransient::ProcessBlock(float** in, float** out, int32_t samples, int32_t channels)
{
    return ProcessChannels(in, out, samples, channels);
}

// [SECTION] Noise

ZeAlgorithmNoise::ZeAlgorithmNoise()
    : m_state(static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count()) &
              ((1ull << 48) - 1))
{
}

// Ignores the input and writes uniform values from 0 up to 1. The channels share one state, so
// each call carries on the sequence and no two channels get the same stretch of it.
void ZeAlgorithmNoise::Process(int32_t, const float*, float* out, int32_t samples)
{
    for (int32_t k = 0; k < samples; ++k)
    {
        m_state = ZeGlobalRandom::Advance(m_state);
        // Bits 16 to 47 of the 48-bit state, which leaves out the low bits, the weakest ones of a
        // generator of this kind.
        const uint32_t x = static_cast<uint32_t>(m_state >> 16);
        out[k] = static_cast<float>(static_cast<double>(x == 4294967295u ? 0u : x) * 2.3283064370807974e-10);
    }
}

bool ZeAlgorithmNoise::ProcessBlock(float** in, float** out, int32_t samples, int32_t channels)
{
    return ProcessChannels(in, out, samples, channels);
}

// [SECTION] Convolution noise

ZeAlgorithmConvoNoise::ZeAlgorithmConvoNoise() = default;

ZeAlgorithmConvoNoise::~ZeAlgorithmConvoNoise() = default;

// Reads up to eight fields in a fixed order, and the text may stop after any of them. Where a flag
// stays false, Initialize falls back to the network settings, or to 0 for a curve.
void ZeAlgorithmConvoNoise::SetParameters(ZeString text)
{
    ze::detail::AlgorithmParameters p(std::move(text));
    m_decayShape = p.Real();
    if (!p.Next())
        return;
    m_time = std::clamp(p.Real(), 0.0, 60.0);
    // A time of 0 stands for not given, so the response takes the reverb time of the network.
    m_timeGiven = m_time > 0.0;
    if (!p.Next())
        return;
    m_lowPassCurve = p.Real();
    // A curve counts as given whenever its field is there, also at 0 or below, unlike the Q and
    // end values, which have to be above 0.
    m_lowPassCurveGiven = true;
    if (!p.Next())
        return;
    m_lowPassQ = p.Real();
    m_lowPassQGiven = m_lowPassQ > 0.0;
    if (!p.Next())
        return;
    m_lowPassEnd = p.Real();
    m_lowPassEndGiven = m_lowPassEnd > 0.0;
    if (!p.Next())
        return;
    m_highPassCurve = p.Real();
    m_highPassCurveGiven = true;
    if (!p.Next())
        return;
    m_highPassQ = p.Real();
    m_highPassQGiven = m_highPassQ > 0.0;
    if (!p.Next())
        return;
    m_highPassEnd = p.Real();
    m_highPassEndGiven = m_highPassEnd > 0.0;
}

void ZeAlgorithmConvoNoise::Prepare(const ZeAlgorithmNetworkSettings& settings, int32_t[3])
{
    // The response Initialize generates, and the convolver's partitions and spectra of it.
    if (settings.bufferSamples != nullptr)
    {
        // The same choice of time as in Initialize, so the estimate follows the response that will
        // be built.
        const double time = m_timeGiven ? m_time : settings.reverbTime;
        const double samples = std::max(1.0, std::nearbyint(std::max(time, 0.0) * settings.sampleRate));
        *settings.bufferSamples += static_cast<int64_t>(std::min(4.0 * samples, 4.0e18));
    }
}

void ZeAlgorithmConvoNoise::Release()
{
    for (auto& convolver : m_convolvers)
    {
        // Comes before the clearing, so that a rebuild still pending does not fill the sets again
        // afterwards.
        convolver->CancelRebuild();
        convolver->ClearSets();
        // Marks the convolver as unbuilt: the next Initialize sees a length of 0 or less and
        // builds at once.
        convolver->length = -1;
    }
}

// Passes the parameters to the channel's convolver and rebuilds its response only where something
// differs. A convolver that has no response yet or runs at another rate is built on the spot; a
// change to a running one goes in as a rebuild request.
void ZeAlgorithmConvoNoise::Initialize(int32_t channel, ZeAlgorithmContext& context)
{
    const ZeAlgorithmNetworkSettings& s = context.settings;
    const double time = m_timeGiven ? m_time : s.reverbTime;
    // A response needs one sample at least.
    m_length = std::max(1, static_cast<int32_t>(std::min(std::nearbyint(time * s.sampleRate), 2147483647.0)));
    const uint32_t v = static_cast<uint32_t>(context.Step() >> 16);
    // Multiplying by the channel number plus one gives the channels different noise from the same
    // value. The product is formed unsigned, where it wraps instead of overflowing.
    const int32_t seed = static_cast<int32_t>(v * static_cast<uint32_t>(channel + 1));
    while (m_convolvers.size() <= static_cast<size_t>(channel))
        m_convolvers.push_back(std::make_unique<ZeConvolutionNoise>());
    ZeConvolutionNoise& c = *m_convolvers[static_cast<size_t>(channel)];
    // Decided before the fields are replaced, because the length tested here is overwritten just
    // below.
    const bool buildNow = c.length <= 0 || std::fabs(c.GetSampleRate() - s.sampleRate) >= 1e-10;
    bool changed = false;
    auto replaceInt = [&changed](int32_t& field, int32_t value)
    {
        if (field != value)
        {
            field = value;
            changed = true;
        }
    };
    auto replace = [&changed](double& field, double value)
    {
        // Differences below the tolerance count as equal, so rounding alone does not start a
        // costly rebuild.
        if (std::fabs(field - value) >= 1e-10)
        {
            field = value;
            changed = true;
        }
    };
    replaceInt(c.length, m_length);
    replaceInt(c.seed, seed);
    replace(c.decayShape, m_decayShape);
    replace(c.responseSampleRate, s.sampleRate);
    // The low-pass of the response goes with the high shelf of the network and the high-pass with
    // its low shelf. A value given in the text overrides the shelf's own only while that shelf is
    // on; otherwise the fixed value applies.
    replace(c.lowPassEnd, s.highShelf ? (m_lowPassEndGiven ? m_lowPassEnd : s.highShelfFrequency) : 100000.0);
    replace(c.lowPassQ, s.highShelf ? (m_lowPassQGiven ? m_lowPassQ : s.highShelfQ) : 100000.0);
    replace(c.lowPassCurve, m_lowPassCurveGiven ? m_lowPassCurve : 0.0);
    replace(c.highPassEnd, s.lowShelf ? (m_highPassEndGiven ? m_highPassEnd : s.lowShelfFrequency) : 0.0);
    replace(c.highPassQ, s.lowShelf ? (m_highPassQGiven ? m_highPassQ : s.lowShelfQ) : 0.0);
    replace(c.highPassCurve, m_highPassCurveGiven ? m_highPassCurve : 0.0);
    if (buildNow)
        c.Setup(1, s.sampleRate, true);
    else if (changed)
        c.RequestRebuild();
}

void ZeAlgorithmConvoNoise::Process(int32_t channel, const float* in, float* out, int32_t samples)
{
    // The convolver takes arrays of channels and was set up for one, so the single channel is
    // wrapped in arrays of length 1.
    const float* ins[1] = {in};
    float* outs[1] = {out};
    m_convolvers[static_cast<size_t>(channel)]->Process(ins, outs, samples);
}

bool ZeAlgorithmConvoNoise::ProcessBlock(float** in, float** out, int32_t samples, int32_t channels)
{
    return ProcessChannels(in, out, samples, channels);
}
