/*
 * Simulates a rotating-horn cabinet. A ZeRotarySpeaker node turns a named response from the
 * built-in package into convolutions; the processor feeds four such nodes. Process crossfades a
 * plain rotor with amplitude and pitch swing against a modelled path, where each channel's delay
 * line is read at four moving distances, attenuated and sent through the nodes. Both paths follow
 * the same phase, which is advanced once per block. SetFormat must run before Process, which does
 * nothing while the sample rate is 0.
 */
#include "audio/impulse/ZeRotarySpeaker.h"

#include "audio/buffer/ZeSampleBuffer.h"
#include "core/ZeException.h"
#include "dsp/ZeBlockVectors.h"
#include "dsp/ZePinkNoise.h"
#include "io/ZeMemoryStream.h"
#include "io/resources/ZeResourceLibrary.h"
#include "kernels/ZeBiquadKernels.h"
#include "kernels/ZeGainKernels.h"
#include "kernels/ZeMapKernels.h"
#include "kernels/ZePairKernels.h"
#include "kernels/ZePowerKernels.h"
#include "kernels/ZePrecisionKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

// [SECTION] The built-in package
// [SECTION] ZeRotarySpeaker: the cabinet response
// [SECTION] ZeRotarySpeakerProcessor: set-up, names and control smoothing
// [SECTION] ZeRotarySpeakerProcessor: block processing

// The package is assembled into the library's constant data at build time (see audio/CMakeLists.txt).
extern "C" const unsigned char ze_rotary_ir_package[];
extern "C" const unsigned char ze_rotary_ir_package_end[];

namespace
{
constexpr double kTwoPi = 6.283185307179586;

// A function-local static is built on first use, by one thread only. The same lock covers loading
// the package and looking up its entries.
ZeCriticalSectionLock& PackageLock()
{
    static ZeCriticalSectionLock lock;
    return lock;
}
} // namespace

ZeResourceLibrary& ZeRotarySpeaker::GetPackage()
{
    static ZeResourceLibrary library;
    // The lock is taken before the count is checked, so two threads arriving together cannot both
    // load the package.
    ZeLockGuard guard(PackageLock(), true, 1);
    if (library.GetEntryCount() == 0)
    {
        ZeMemoryStream stream;
        // The cast only satisfies the stream's writable pointer type; the package is constant data
        // and must not be written. Its size is the distance between the two symbols.
        stream.AttachBuffer(const_cast<unsigned char*>(ze_rotary_ir_package),
                            ze_rotary_ir_package_end - ze_rotary_ir_package);
        library.LoadFromStream(stream);
    }
    return library;
}

// ---------------------------------------------------------------------------------------------
// ZeRotarySpeaker

ZeRotarySpeaker::ZeRotarySpeaker() = default;

ZeRotarySpeaker::~ZeRotarySpeaker()
{
    // A rebuild reads the name, length and tone of this object, so it is called off before those
    // members are destroyed.
    CancelRebuild();
}

void ZeRotarySpeaker::SetIR(const ZeString& name, double length)
{
    ZeLockGuard guard(m_nameLock, true, 1);
    m_irName = name;
    // An empty name switches the response off and leaves the previous length in place.
    if (!name.IsEmpty())
        m_irLength = length;
}

ZeString ZeRotarySpeaker::GetIRName() const
{
    ZeLockGuard guard(m_nameLock, true, 1);
    return m_irName;
}

double ZeRotarySpeaker::GetIRLength() const
{
    ZeLockGuard guard(m_nameLock, true, 1);
    return m_irLength;
}

void ZeRotarySpeaker::BuildResponse(double sampleRate, ZeSampleBuffer& out) const
{
    // Name and length are copied out first, so the name lock is not held during the slow loading
    // and filtering below.
    const ZeString name = GetIRName();
    const double keep = GetIRLength();
    out.Clear();
    if (name.IsEmpty())
        return;
    ZeResourceLibrary& package = GetPackage();
    std::unique_ptr<ZeStream> stream;
    {
        // Looking an entry up moves its stream: several nodes may build at once on workers.
        ZeLockGuard guard(PackageLock(), true, 1);
        stream = package.GetResource(name).CreateStream();
    }
    out.ReadWAVE(*stream);
    const int32_t channels = out.GetChannelCount();
    int32_t length = out.GetLength();
    // Rates are compared as whole numbers, so a tiny difference does not cost a resampling. 22050
    // samples at 44100 Hz become 24000 at 48000 Hz.
    if (std::lround(sampleRate) != std::lround(out.GetSampleRate()) && length > 0)
    {
        out.Resample(static_cast<int32_t>(length * sampleRate / out.GetSampleRate()), highQuality, false);
        out.SetSampleRate(sampleRate);
        length = out.GetLength();
    }
    // A tone of 0 skips the filter. At tone = 0.5 the three computed arguments are -15, 3000 and
    // about 1.061.
    if (std::fabs(tone) >= 1e-10)
    {
        ZeBiquad shelf;
        shelf.Setup(3, -30.0 * tone, 5000.0 - 4000.0 * tone, sampleRate, 0.7071067811865476 * (1.0 + tone));
        for (int32_t c = 0; c < channels; ++c)
        {
            // A fresh state for each channel keeps the end of one channel from ringing into the
            // next.
            ZeBiquadSectionState state;
            filterBiquadFloat(&shelf, &state, out.GetChannel(c), out.GetChannel(c), length);
        }
    }
    if (keep < 0.9999999999 && length > 0)
    {
        // The first 5 ms, or half of a very short response, are kept whatever the setting; keep
        // scales only the remainder. At 48000 Hz, 24000 samples with keep = 0.5 leave 240 + 11880
        // = 12120.
        const int32_t fade = std::min(length / 2, static_cast<int32_t>(sampleRate * 0.005));
        const int32_t n = fade + static_cast<int32_t>(std::lround((length - fade) * keep));
        out.SetLength(std::max(n, 1), false, false);
        // The falling half of a Hann window over the kept length, applied once to each response
        // channel (a channel that feeds several convolutions is not faded again for each).
        if (n > 1)
            for (int32_t c = 0; c < channels; ++c)
            {
                float* x = out.GetChannel(c);
                // The angle runs from pi to two pi, so the weight falls from 1 to 0; n = 3 gives
                // 1, 0.5, 0. With n = 1 the divisor would be 0, hence the check above.
                for (int32_t i = 0; i < n; ++i)
                    x[i] *= static_cast<float>(0.5 * (1.0 - std::cos((n - 1 + i) * kTwoPi / (2.0 * n - 2.0))));
            }
    }
}

void ZeRotarySpeaker::GenerateIR(ConvolutionSet& set)
{
    try
    {
        ZeSampleBuffer response;
        BuildResponse(m_sampleRate, response);
        if (response.GetChannelCount() <= 0 || response.GetLength() <= 0)
        {
            // An empty name or an empty response clears the set instead of initialising
            // convolutions with no samples.
            set.Clear();
            return;
        }
        const int32_t channels = response.GetChannelCount();
        // Response channels are reused cyclically: a stereo response feeds four convolutions as 0,
        // 1, 0, 1.
        for (int32_t j = 0; j < set.Count(); ++j)
            set.convolutions[j]->Initialize(response.GetChannel(j % channels), response.GetLength(), true);
    }
    catch (...)
    {
        // Errors end here and are logged, so the caller of GenerateIR never sees the exception.
        ZeLogSystemException("ZeRotarySpeaker::GenerateIR");
    }
}

// ---------------------------------------------------------------------------------------------
// ZeRotarySpeakerProcessor: set-up

void ZeRotarySpeakerProcessor::DelayLine::SetMaxDelay(int32_t maxDelay, bool highQualityRead)
{
    // The margin holds the neighbours an interpolator needs around the read point: 37 samples for
    // the band-limited read, 4 for the cubic one.
    margin = highQualityRead ? 39 : 5;
    int32_t n = margin + std::max(1, maxDelay);
    // The size has to be a power of two, because reads and writes wrap with a bit mask.
    if (n > 2)
    {
        int32_t p = 1;
        while (p < n)
            p *= 2;
        n = p;
    }
    if (static_cast<double>(n) != size || buffer.size() != static_cast<size_t>(n))
    {
        size = n;
        buffer.assign(static_cast<size_t>(n), 0.0f);
        writePosition = 0;
    }
    usableLength = n - margin;
    highQuality = highQualityRead;
    // Delays are zero or negative, and this offset places delay 0 just behind the newest samples.
    // With maxDelay = 100 and the cubic read, n is 128 and the offset 125, three behind the write
    // position, so the furthest neighbour is the last sample written.
    baseReadOffset = (n - margin) + margin / 2;
}

void ZeRotarySpeakerProcessor::DelayLine::SetQuality(bool highQualityRead) noexcept
{
    if (highQualityRead == highQuality || buffer.empty())
        return;
    // Only the margin and the offsets derived from it change. The audio in the line stays, so
    // quality can be switched between blocks.
    const auto n = static_cast<int32_t>(buffer.size());
    margin = highQualityRead ? 39 : 5;
    usableLength = n - margin;
    highQuality = highQualityRead;
    baseReadOffset = (n - margin) + margin / 2;
}

float ZeRotarySpeakerProcessor::DelayLine::ReadCubic(int32_t n, float x) const noexcept
{
    // The mask also wraps negative indices: with 128 samples, -1 becomes 127.
    const int32_t mask = static_cast<int32_t>(buffer.size()) - 1;
    const float pm1 = buffer[(n - 1) & mask], p0 = buffer[n & mask], p1 = buffer[(n + 1) & mask],
                p2 = buffer[(n + 2) & mask];
    // A cubic through p0 and p1 whose slopes come from the outer neighbours: x = 0 returns p0 and
    // x = 1 returns p1.
    const float a = (2.0f * p1 + pm1) - (5.0f * p0 + p2) * 0.5f;
    const float c = (3.0f * (p0 - p1) - pm1 + p2) * 0.5f;
    const float d = (p1 - pm1) * 0.5f;
    const float x2 = x * x;
    return std::fma(x2, a, std::fma(x, std::fma(x2, c, d), p0));
}

float ZeRotarySpeakerProcessor::DelayLine::ReadAt(double delay) const noexcept
{
    const double e = delay + baseReadOffset;
    // Truncation acts as floor only while the sum is not negative. With an offset of 125, a delay
    // of -10.25 gives k = 114 and the fraction 0.75.
    const auto k = static_cast<int32_t>(e);
    return ReadCubic(k + writePosition, static_cast<float>(e - k));
}

float ZeRotarySpeakerProcessor::DelayLine::Read(double delay) const noexcept
{
    const int32_t mask = static_cast<int32_t>(buffer.size()) - 1;
    const double e = delay + baseReadOffset;
    const auto k = static_cast<int32_t>(e);
    const int32_t i = k + writePosition;
    float window[37];
    for (int32_t j = 0; j < 37; ++j)
        window[j] = buffer[(i - 18 + j) & mask];
    return ReadBandLimitedSample(window, e - k);
}

void ZeRotarySpeakerProcessor::DelayLine::Write(float x) noexcept
{
    buffer[writePosition] = x;
    writePosition = (writePosition + 1) & (static_cast<int32_t>(buffer.size()) - 1);
}

ZeRotarySpeakerProcessor::ZeRotarySpeakerProcessor() = default;
ZeRotarySpeakerProcessor::~ZeRotarySpeakerProcessor() = default;

void ZeRotarySpeakerProcessor::SetFormat(int32_t channelCount, double rate)
{
    channels = channelCount;
    // 80 ms, which is 3840 samples at 48000 Hz. The lines below get twice that.
    maxDelay = static_cast<int32_t>(std::ceil(rate * 0.08));
    sampleRate = rate;
    // A block is always a stereo pair, so both lines exist whatever the channel count.
    for (DelayLine& line : delays)
    {
        line.SetMaxDelay(2 * maxDelay, highQualityInterpolation);
        // SetMaxDelay keeps the old audio when the size is unchanged, so the line is cleared here
        // in any case.
        std::fill(line.buffer.begin(), line.buffer.end(), 0.0f);
    }
    // The direct path's rotor lines hold a few milliseconds of Doppler swing.
    for (DelayLine& line : m_rotorLines)
    {
        // At 48000 Hz this asks for 201 samples, well above the 38.4 of the swing in RunRotor.
        line.SetMaxDelay(static_cast<int32_t>(std::ceil(rate * 0.004)) + 9, highQualityInterpolation);
        std::fill(line.buffer.begin(), line.buffer.end(), 0.0f);
    }
    phase = 0.0;
    // The nodes get their response names before Setup is called on them. UpdateControlFilter in
    // turn relies on the sample rate set above.
    UpdateIRNames();
    UpdateControlFilter();
    // The stages are stereo pairs whatever the channel count.
    for (ZeRotarySpeaker* node : {&hornA, &hornB, &second, &third})
        node->Setup(std::max(channels, 2), rate, true);
    std::memset(controlStates, 0, sizeof(controlStates));
    std::memset(slewStates, 0, sizeof(slewStates));
    firstBlock = true;
}

void ZeRotarySpeakerProcessor::UpdateIRNames()
{
    auto write = [](ZeRotarySpeaker& node, const ZeString& base, const char* suffix, double length)
    {
        // An empty base must stay empty: with the suffix added it would become the name "A" or "B"
        // and no longer switch the response off.
        if (base.IsEmpty())
        {
            node.SetIR(ZeString(), length);
            return;
        }
        ZeString name(base);
        name.Append(ZeString::FromUTF8(suffix));
        node.SetIR(name, length);
    };
    write(hornA, hornIRName, "A", hornIRLength);
    write(hornB, hornIRName, "B", hornIRLength);
    write(second, secondIRName, "", secondIRLength);
    write(third, thirdIRName, "", thirdIRLength);
}

void ZeRotarySpeakerProcessor::SetHornIR(ZeString name, double length, double hornBTone, bool requestRebuild)
{
    // Returning on unchanged settings avoids a needless rebuild. Names are compared without regard
    // to case, and the tone belongs to horn B alone.
    if (name.EqualsNoCase(hornIRName) && std::fabs(length - hornIRLength) < 1e-10 &&
        std::fabs(hornBTone - hornB.tone) < 1e-10)
        return;
    hornIRName = name;
    hornIRLength = length;
    hornB.tone = hornBTone;
    UpdateIRNames();
    if (requestRebuild)
    {
        // The rebuild is requested only after UpdateIRNames, since the nodes build from the names
        // stored in them.
        hornA.RequestRebuild();
        hornB.RequestRebuild();
    }
}

void ZeRotarySpeakerProcessor::SetSecondIR(ZeString name, double length, bool requestRebuild)
{
    if (name.EqualsNoCase(secondIRName) && std::fabs(length - secondIRLength) < 1e-10)
        return;
    secondIRName = name;
    secondIRLength = length;
    UpdateIRNames();
    if (requestRebuild)
        second.RequestRebuild();
}

void ZeRotarySpeakerProcessor::SetThirdIR(ZeString name, double length, bool requestRebuild)
{
    if (name.EqualsNoCase(thirdIRName) && std::fabs(length - thirdIRLength) < 1e-10)
        return;
    thirdIRName = name;
    thirdIRLength = length;
    UpdateIRNames();
    if (requestRebuild)
        third.RequestRebuild();
}

void ZeRotarySpeakerProcessor::UpdateControlFilter()
{
    if (smoothingMode != 2 || sampleRate <= 0.0)
        return;
    // The frequency argument falls from 40 at smoothing 0 to 5 at smoothing 1, so more smoothing
    // makes the delays follow more slowly.
    controlFilter.Setup(6, 0.0, static_cast<float>(40.0 - 35.0 * smoothing), static_cast<float>(sampleRate),
                        0.7071067811865476);
}

void ZeRotarySpeakerProcessor::SmoothControl(int32_t signal, int32_t channel, float* x, int32_t count)
{
    if (smoothingMode == 1)
    {
        // Mode 1 limits the change per sample: at smoothing = 0.5 a delay moves by at most 0.065
        // samples each step. The last value is stored per route and channel, so blocks join
        // without a jump.
        const auto step = static_cast<float>(0.1 - 0.07 * smoothing);
        float v = slewStates[signal][channel];
        for (int32_t i = 0; i < count; ++i)
        {
            x[i] = std::clamp(x[i], v - step, v + step);
            v = x[i];
        }
        slewStates[signal][channel] = v;
    }
    else if (smoothingMode == 2)
    {
        filterBiquadFloat(&controlFilter, &controlStates[signal][channel], x, x, count);
        // The filter can overshoot. The clamp keeps the delays from running past the newest sample
        // or too far back; at 48000 Hz the range is -3839 to 0.
        clampFloat(x, x, count, static_cast<float>(1 - maxDelay), 0.0f);
    }
}

// ---------------------------------------------------------------------------------------------
// ZeRotarySpeakerProcessor: block processing

namespace
{
// Whole-block steps of the modelled path: each runs over a block's array so that the compiler can
// keep it in vector registers; only the delay-line reads and writes go sample by sample.

/// out[i] = sqrt((x[i] + ox)^2 + (y[i] + oy)^2), through the vector kernels.
void DistanceFrom(float* out, const float* x, const float* y, float ox, float oy, int32_t n) noexcept
{
    // The arrays have a fixed size, so n must not exceed kMaxBlock. Process ensures this by
    // clamping its count.
    float dx[ZeRotarySpeakerProcessor::kMaxBlock], dy[ZeRotarySpeakerProcessor::kMaxBlock];
    scaleOffsetFloat(dx, x, n, 1.0f, ox);
    scaleOffsetFloat(dy, y, n, 1.0f, oy);
    const float* parts[2] = {dx, dy};
    sumSquaresFloat(out, parts, 2, n);
    sqrtNonNegativeFloat(out, out, n);
}

/// gain[i] = exp((d[i] - d0) lnA) x g, each step rounded, through the vector kernels.
void AttenuationOf(float* gain, const float* d, float d0, float lnA, float g, int32_t n) noexcept
{
    // The gain is g at distance d0 and is multiplied by A for each further unit: with A = 0.8, two
    // units beyond d0 give 0.64 g.
    scaleOffsetFloat(gain, d, n, 1.0f, -d0);
    scaleConvertFloatToFloat(gain, gain, n, lnA);
    exponentialFloat(gain, gain, n);
    scaleConvertFloatToFloat(gain, gain, n, g);
}

/// x[i] = (1 - b) x[i] + b y[i].
void Blend(float* x, const float* y, float b, int32_t n) noexcept
{
    const float keep = 1.0f - b;
    for (int32_t i = 0; i < n; ++i)
        x[i] = keep * x[i] + b * y[i];
}
} // namespace

// Returns seconds of delay per unit of distance; Process multiplies by the sample rate to get
// samples. An unlisted depthModel gives 0 and so no delay movement.
double ZeRotarySpeakerProcessor::GetDelayDepth() const noexcept
{
    const double e = depthShape;
    // A rotor at rest has no logarithm: its depth is that of a very slow one.
    const double lg = std::log(std::max(speed, 1e-6));
    double H = 0.0;
    if (depthModel == 0)
    {
        H = 0.0007 * e + 0.0001;
    }
    else if (depthModel == 1 || depthModel == 2)
    {
        // The two constants turn natural logarithms into base 2, so t is the cube of log2(speed):
        // 27 at a speed of 8.
        const double t = (lg * 1.4426950408889634) * (lg * lg * 2.0813689810056077);
        double N, K, L;
        if (depthModel == 1)
        {
            N = std::clamp(1.04890106111 - 0.40162584326190504 * lg + 0.059177942154486456 * lg * lg -
                               0.00198613563791 * t,
                           0.25, 1.8);
            K = 2 * e > 1 ? 1.38391165144 - 0.03244729519700461 * lg : 0.208208544173 + 0.03254616850042718 * lg;
            L = 2 * e > 1 ? 0.05104162628455305 : 0.008047379692550465;
        }
        else
        {
            N = std::clamp(1.01663284726 - 0.5764160674840205 * lg + 0.26592528488904915 * lg * lg -
                               0.0190438308524 * t,
                           0.25, 3.0);
            K = 2 * e > 1 ? 1.79211563938 - 0.3422168621062229 * lg : 0.225983545292 + 0.02200728260551695 * lg;
            L = 2 * e > 1 ? 0.06665708772398804 : 0.007229440282731493;
        }
        // m is 0 at the middle shape and 1 at both ends, with K and L chosen by the side. For
        // model 1 at speed 1, e = 0.5 gives about 0.00105 and e = 1 about 0.00145.
        const double m = std::fabs(2 * e - 1);
        H = N * ((1 - m) + m * (K + L * lg * lg)) * 0.001;
    }
    return std::min(H, 0.004);
}

void ZeRotarySpeakerProcessor::RunRotor(int32_t channel, const float* in, float* out, int32_t count, double phaseCycles,
                                        double increment)
{
    // The direct path's rotor: the channel's level and pitch follow the horn as it turns (an
    // amplitude swing of +-20 % and a Doppler delay swing of 0.8 ms).
    DelayLine& line = m_rotorLines[channel];
    const double swing = 0.0008 * sampleRate;
    for (int32_t i = 0; i < count; ++i)
    {
        const double angle = kTwoPi * (phaseCycles + i * increment);
        const double c = std::cos(angle);
        // The delay moves between 0 at c = 1 and the full swing at c = -1, which is -38.4 samples
        // at 48000 Hz. The level goes from 1 to 0.6 with it.
        const double delay = -0.5 * swing * (1.0 - c);
        // The line is read before the new sample goes in, the order used by the modelled path as
        // well.
        const float y = line.highQuality ? line.Read(delay) : line.ReadAt(delay);
        line.Write(in[i]);
        out[i] = y * static_cast<float>(0.8 + 0.2 * c);
    }
}

void ZeRotarySpeakerProcessor::Process(const float* const inputs[2], float* const outputs[2], int32_t count, bool add)
{
    using namespace ze::detail;
    // Samples beyond kMaxBlock are not processed, so the caller has to split longer runs.
    const int32_t n = std::clamp(count, 0, kMaxBlock);
    if (n == 0 || sampleRate <= 0.0)
        return;
    // The read kind follows the quality setting from this block on.
    for (DelayLine* line : {&delays[0], &delays[1], &m_rotorLines[0], &m_rotorLines[1]})
        line->SetQuality(highQualityInterpolation);
    const double sign = reverse ? -1.0 : 1.0;
    bool directRan = false;
    if (mix < 0.99999f)
    {
        const double inc = sign * speed / sampleRate;
        // The listener's spread becomes an angle in turns, added for the left channel and
        // subtracted for the right. Equal spread and distance give an eighth of a turn, 0.125.
        const double root = std::sqrt(listenerDistance * listenerDistance + listenerSpread * listenerSpread);
        const double c = root > 1e-5 ? std::clamp(listenerSpread / root, 0.0, 1.0) : 0.0;
        const double a = std::asin(c) * 0.15915494309189535;
        const double base = phase * 0.15915494309189535;
        // Cosine here and sine for the modelled path form an equal-power crossfade; both are about
        // 0.707 at mix = 0.5, before the other factors.
        const auto gD = static_cast<float>(std::cos(mix * M_PI / 2) * level * 1.6);
        float rotor[kMaxBlock];
        for (int32_t ch = 0; ch < 2; ++ch)
        {
            RunRotor(ch, inputs[ch], rotor, n, ch == 0 ? base + a : base - a, inc);
            // The modelled path reads the inputs after this loop has written the outputs, so the
            // two must be separate buffers when both paths run.
            if (add)
            {
                addScaledFloat(outputs[ch], rotor, n, gD);
            }
            else
            {
                CopyFloats(outputs[ch], rotor, n);
                ScaleFloats(outputs[ch], gD, n);
            }
        }
        directRan = true;
    }
    if (mix <= 1e-5f)
    {
        // The phase has to advance here too, so that the rotor does not jump when the modelled
        // path comes in later.
        phase += sign * n * kTwoPi * speed / sampleRate;
        WrapPhase();
        return;
    }

    // Set-up of the modelled path.
    const double w = kTwoPi * speed / sampleRate;
    const double r = 0.9 * sourceRadius + 0.1;
    const double X = listenerDistance;
    const double h = (X + X * X) / 2.0;
    const double R = listenerSpread;
    const double P = rearOffset;
    // The distance from the listening point to the nearest point of the source's circle. It is the
    // reference at which the direct route has gain 1.
    const auto d0 = static_cast<float>(std::fabs(std::sqrt(R * R + h * h) - r));
    const float lnA = std::log(static_cast<float>(1.0 - 0.8 * absorption * absorption));
    const double depth = GetDelayDepth() * sampleRate;
    if (smoothingMode == 2)
        UpdateControlFilter();
    // Compensates for the level the extra routes add, by 1.5 dB per unit of their summed gains: a
    // sum of 2 gives about 0.708.
    const auto aC = static_cast<float>(std::exp(-0.17269388197455343 * (reflectionGainA + reflectionGainB + rearGain)));

    // Rotor angle, its sine and cosine.
    float phi[kMaxBlock], S[kMaxBlock], C[kMaxBlock];
    // The angle accumulates in double and is rounded only for the arrays, which keeps the error
    // from building up over many blocks.
    double angle = phase;
    for (int32_t i = 0; i < n; ++i)
    {
        phi[i] = static_cast<float>(angle);
        angle += sign * w;
    }
    phase = angle;
    sineCosineFloat(S, C, phi, n);

    // Direction weights of the two listening points: W = |(S, C) - (x, y)| / 2.
    const double q = std::sqrt(h * h + R * R);
    // (wx, wy) has length 1 like (S, C), so half their distance lies between 0 and 1. It reaches 1
    // where the source is nearest the listening point. The check on q avoids 0 / 0.
    const auto wx = static_cast<float>(q > 0 ? R / q : 0.0);
    const auto wy = static_cast<float>(q > 0 ? h / q : 0.0);
    float W[2][kMaxBlock];
    DistanceFrom(W[0], S, C, -wx, wy, n);
    DistanceFrom(W[1], S, C, wx, wy, n);
    ScaleFloats(W[0], 0.5f, n);
    ScaleFloats(W[1], 0.5f, n);

    // Source position; routes per channel: distance, attenuation and delay.
    float Sx[kMaxBlock], Sy[kMaxBlock];
    CopyFloats(Sx, S, n);
    ScaleFloats(Sx, static_cast<float>(r), n);
    CopyFloats(Sy, C, n);
    ScaleFloats(Sy, static_cast<float>(-r), n);
    const auto hf = static_cast<float>(h);
    // The rear distance grows faster than linearly with the offset: P = 1 and h = 1 give 3.
    const auto rearY = static_cast<float>(P * 0.333333333334 + 2 * 0.833333333333 * P * P + h);
    // The order direct, rear, reflection A, reflection B is shared by these gains, the offsets
    // below, the smoothing states and the routes array, so it must change in all of them together.
    const float routeGains[4] = {1.0f, static_cast<float>(rearGain), static_cast<float>(reflectionGainA),
                                 static_cast<float>(reflectionGainB)};
    float routes[2][4][kMaxBlock];
    for (int32_t ch = 0; ch < 2; ++ch)
    {
        const auto Rc = static_cast<float>(ch == 0 ? R : -R);
        // Offsets of the source from the listening point (at x = -Rc) seen directly, from behind
        // and by the walls at x = +-2: the left channel hears reflection A from the wall at +2,
        // the right one from the wall at -2.
        const float wall = ch == 0 ? 2.0f : -2.0f;
        const float ox[4] = {Rc, Rc, wall - Rc, -wall - Rc};
        const float oy[4] = {hf, -rearY, hf, hf};
        float delay[4][kMaxBlock];
        float gain[4][kMaxBlock];
        for (int32_t k = 0; k < 4; ++k)
        {
            float* D = delay[k];
            DistanceFrom(D, Sx, Sy, ox[k], oy[k], n);
            // The gain has to be taken while D still holds distances; the next step turns them
            // into negative delays. A distance of 2 at a depth of 50 samples reads 100 samples
            // back.
            AttenuationOf(gain[k], D, d0, lnA, routeGains[k], n);
            ScaleFloats(D, static_cast<float>(-depth), n);
            SmoothControl(k, ch, D, n);
        }
        DelayLine& line = delays[ch];
        const float* in = inputs[ch];
        for (int32_t i = 0; i < n; ++i)
        {
            // The four routes are taps of one line and are read before the write, so they see the
            // same past.
            for (int32_t k = 0; k < 4; ++k)
                routes[ch][k][i] = line.highQuality ? line.Read(delay[k][i]) : line.ReadAt(delay[k][i]);
            line.Write(in[i]);
        }
        for (int32_t k = 0; k < 4; ++k)
            MultiplyFloats(routes[ch][k], routes[ch][k], gain[k], n);
    }

    // Mixing through the cabinet stages.
    const auto b = static_cast<float>(filterAmount);
    const bool on = b > 1e-8f;
    const bool full = b > 0.99999999f;
    float T[2][kMaxBlock];
    // Sends one route of both channels through a node and blends the result in by b: 0.25 keeps
    // three quarters of the unfiltered signal. With full set, the node's output replaces the route
    // directly.
    auto stage = [&](ZeRotarySpeaker& node, int32_t route)
    {
        const float* in[2] = {routes[0][route], routes[1][route]};
        if (full)
        {
            float* out[2] = {routes[0][route], routes[1][route]};
            node.Process(in, out, n);
            return;
        }
        float* out[2] = {T[0], T[1]};
        node.Process(in, out, n);
        for (int32_t ch = 0; ch < 2; ++ch)
            Blend(routes[ch][route], T[ch], b, n);
    };
    // The rear route passes its own stage before it joins the reflections.
    if (on)
        stage(third, 1);
    for (int32_t ch = 0; ch < 2; ++ch)
    {
        // Rear and reflection B are folded into route 2, so from here on that route carries all
        // the indirect sound and the second stage filters the sum.
        AddFloats(routes[ch][2], routes[ch][1], n);
        AddFloats(routes[ch][2], routes[ch][3], n);
    }
    if (on)
        stage(second, 2);
    // Adding the indirect sound now sends it through the horn stage as well; otherwise it joins
    // the direct route after the horns.
    if (mixIndirectFirst)
        for (int32_t ch = 0; ch < 2; ++ch)
            AddFloats(routes[ch][0], routes[ch][2], n);
    if (on)
    {
        float T1[2][kMaxBlock], T2[2][kMaxBlock];
        const float* in[2] = {routes[0][0], routes[1][0]};
        float* out1[2] = {T1[0], T1[1]};
        float* out2[2] = {T2[0], T2[1]};
        // Both horns need the same unfiltered input, hence the separate outputs.
        hornA.Process(in, out1, n);
        hornB.Process(in, out2, n);
        for (int32_t ch = 0; ch < 2; ++ch)
        {
            // Horn A towards the listening point, horn B away from it: W T1 + (1 - W) T2.
            float* weighted = T1[ch];
            MultiplyFloats(weighted, weighted, W[ch], n);
            // W is replaced by its complement and not needed again afterwards. A weight of 0.75
            // gives three quarters of horn A and one quarter of horn B.
            for (int32_t i = 0; i < n; ++i)
                W[ch][i] = 1.0f - W[ch][i];
            AddProductFloats(weighted, T2[ch], W[ch], n);
            Blend(routes[ch][0], weighted, b, n);
        }
    }
    if (!mixIndirectFirst)
        for (int32_t ch = 0; ch < 2; ++ch)
            AddFloats(routes[ch][0], routes[ch][2], n);
    const auto gW = static_cast<float>(std::sin(mix * M_PI / 2) * static_cast<double>(aC * level));
    for (int32_t ch = 0; ch < 2; ++ch)
    {
        ScaleFloats(routes[ch][0], gW, n);
        // If the direct path ran, the outputs already hold its signal and must be added to;
        // copying is right only when nothing of this block is there yet.
        if (directRan || add)
            AddFloats(outputs[ch], routes[ch][0], n);
        else
            CopyFloats(outputs[ch], routes[ch][0], n);
    }
    WrapPhase();
}

void ZeRotarySpeakerProcessor::WrapPhase() noexcept
{
    // fmod keeps the sign of its argument, so a phase turned negative by reverse rotation is first
    // raised in steps of ten turns. A phase of -1 becomes 61.83 and then 5.283, the same angle
    // within one turn.
    while (phase < 0.0)
        phase += 62.83185307179586;
    phase = std::fmod(phase, kTwoPi);
    firstBlock = false;
}
