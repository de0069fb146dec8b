#include "audio/impulse/ZeRotarySpeaker.h"

#include "audio/buffer/ZeSampleBuffer.h"
#include "core/ZeException.h"
#include "dsp/ZePinkNoise.h"
#include "io/ZeMemoryStream.h"
#include "io/ZeResourceLibrary.h"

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

ZeCriticalSectionLock& PackageLock()
{
    static ZeCriticalSectionLock lock;
    return lock;
}
} // namespace

ZeResourceLibrary& ZeRotarySpeaker::GetPackage()
{
    static ZeResourceLibrary library;
    ZeLockGuard guard(PackageLock(), true, 1);
    if (library.GetEntryCount() == 0)
    {
        ZeMemoryStream stream;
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
    CancelRebuild();
}

void ZeRotarySpeaker::SetIR(const ZeString& name, double length)
{
    ZeLockGuard guard(m_nameLock, true, 1);
    m_irName = name;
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
    if (std::lround(sampleRate) != std::lround(out.GetSampleRate()) && length > 0)
    {
        out.Resample(static_cast<int32_t>(length * sampleRate / out.GetSampleRate()), highQuality, false);
        out.SetSampleRate(sampleRate);
        length = out.GetLength();
    }
    if (std::fabs(tone) >= 1e-10)
    {
        ZeBiquad shelf;
        shelf.Setup(3, -30.0 * tone, 5000.0 - 4000.0 * tone, sampleRate, 0.7071067811865476 * (1.0 + tone));
        for (int32_t c = 0; c < channels; ++c)
        {
            double state[4] = {0.0, 0.0, 0.0, 0.0};
            shelf.Process(state, out.GetChannel(c), out.GetChannel(c), length);
        }
    }
    if (keep < 0.9999999999 && length > 0)
    {
        const int32_t fade = std::min(length / 2, static_cast<int32_t>(sampleRate * 0.005));
        const int32_t n = fade + static_cast<int32_t>(std::lround((length - fade) * keep));
        out.SetLength(std::max(n, 1), false, false);
        // The falling half of a Hann window over the kept length, applied once to each response
        // channel (a channel that feeds several convolutions is not faded again for each).
        if (n > 1)
            for (int32_t c = 0; c < channels; ++c)
            {
                float* x = out.GetChannel(c);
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
            set.Clear();
            return;
        }
        const int32_t channels = response.GetChannelCount();
        for (int32_t j = 0; j < set.Count(); ++j)
            set.convolutions[j]->Initialize(response.GetChannel(j % channels), response.GetLength(), true);
    }
    catch (...)
    {
        ZeLogSystemException("ZeRotarySpeaker::GenerateIR");
    }
}

// ---------------------------------------------------------------------------------------------
// ZeRotarySpeakerProcessor: set-up

float ZeRotarySpeakerProcessor::DelayLine::Read(double delay) const noexcept
{
    const auto size = static_cast<int32_t>(buffer.size());
    const int32_t mask = size - 1;
    // Reads stay behind the newest sample by the interpolator's reach.
    const double position = writePosition - 1 - delay - (highQuality ? 19.0 : 2.0);
    const double floor = std::floor(position);
    const double f = position - floor;
    const auto i = static_cast<int32_t>(floor);
    if (highQuality)
    {
        float window[37];
        for (int32_t k = 0; k < 37; ++k)
            window[k] = buffer[(i - 18 + k) & mask];
        return ReadBandLimitedSample(window, f);
    }
    const float xm1 = buffer[(i - 1) & mask], x0 = buffer[i & mask], x1 = buffer[(i + 1) & mask],
                x2 = buffer[(i + 2) & mask];
    const float t = static_cast<float>(f);
    // Catmull-Rom cubic through the four points.
    return x0 + 0.5f * t * (x1 - xm1 + t * (2.0f * xm1 - 5.0f * x0 + 4.0f * x1 - x2 + t * (3.0f * (x0 - x1) + x2 - xm1)));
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
    maxDelay = static_cast<int32_t>(std::ceil(rate * 0.08));
    sampleRate = rate;
    for (int32_t c = 0; c < std::min(channels, 2); ++c)
    {
        DelayLine& line = delays[c];
        const int32_t margin = highQualityInterpolation ? 39 : 5;
        int32_t size = margin + std::max(1, 2 * maxDelay);
        if (size > 2)
        {
            int32_t p = 1;
            while (p < size)
                p *= 2;
            size = p;
        }
        if (static_cast<double>(size) != line.size)
        {
            line.size = size;
            line.buffer.assign(static_cast<size_t>(std::max(1, size)), 0.0f);
            line.writePosition = 0;
        }
        std::fill(line.buffer.begin(), line.buffer.end(), 0.0f);
        line.usableLength = size - margin;
        line.margin = margin;
        line.highQuality = highQualityInterpolation;
        line.maxReadOffset = (size - margin) + margin / 2;
    }
    // The direct path's rotor lines hold a few milliseconds of Doppler swing.
    int32_t rotorSize = 64;
    while (rotorSize < rate * 0.004 + 48)
        rotorSize *= 2;
    for (DelayLine& line : m_rotorLines)
    {
        line.buffer.assign(static_cast<size_t>(rotorSize), 0.0f);
        line.writePosition = 0;
        line.highQuality = highQualityInterpolation;
        line.size = rotorSize;
    }
    phase = 0.0;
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
    auto write = [](ZeRotarySpeaker& node, const ZeString& base, const char* suffix, double length) {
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
    if (name.EqualsNoCase(hornIRName) && std::fabs(length - hornIRLength) < 1e-10 &&
        std::fabs(hornBTone - hornB.tone) < 1e-10)
        return;
    hornIRName = name;
    hornIRLength = length;
    hornB.tone = hornBTone;
    UpdateIRNames();
    if (requestRebuild)
    {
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
    controlFilter.Setup(6, 0.0, static_cast<float>(40.0 - 35.0 * smoothing), static_cast<float>(sampleRate),
                        0.7071067811865476);
}

void ZeRotarySpeakerProcessor::SmoothControl(int32_t signal, int32_t channel, float* x, int32_t count)
{
    if (smoothingMode == 1)
    {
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
        controlFilter.Process(controlStates[signal][channel], x, x, count);
        const auto low = static_cast<float>(1 - maxDelay);
        for (int32_t i = 0; i < count; ++i)
            x[i] = std::clamp(x[i], low, 0.0f);
    }
}

// ---------------------------------------------------------------------------------------------
// ZeRotarySpeakerProcessor: block processing

void ZeRotarySpeakerProcessor::RunRotor(int32_t channel, const float* in, float* out, int32_t count,
                                        double phaseCycles, double increment)
{
    // The direct path's rotor: the channel's level and pitch follow the horn as it turns (an
    // amplitude swing of +-20 % and a Doppler delay swing of 0.8 ms).
    DelayLine& line = m_rotorLines[channel];
    const double swing = 0.0008 * sampleRate;
    for (int32_t i = 0; i < count; ++i)
    {
        const double angle = kTwoPi * (phaseCycles + i * increment);
        const double c = std::cos(angle);
        const float y = line.Read(0.5 * swing * (1.0 - c));
        line.Write(in[i]);
        out[i] = y * static_cast<float>(0.8 + 0.2 * c);
    }
}

void ZeRotarySpeakerProcessor::Process(const float* const inputs[2], float* const outputs[2], int32_t count, bool add)
{
    const int32_t n = std::clamp(count, 0, kMaxBlock);
    if (n == 0 || sampleRate <= 0.0)
        return;
    const double sign = reverse ? -1.0 : 1.0;
    bool directRan = false;
    if (mix < 0.99999f)
    {
        const double inc = sign * speed / sampleRate;
        const double root = std::sqrt(listenerDistance * listenerDistance + listenerSpread * listenerSpread);
        const double c = root > 1e-5 ? std::clamp(listenerSpread / root, 0.0, 1.0) : 0.0;
        const double a = std::asin(c) * 0.15915494309189535;
        const double base = phase * 0.15915494309189535;
        const auto gD = static_cast<float>(std::cos(mix * M_PI / 2) * level * 1.6);
        float rotor[kMaxBlock];
        for (int32_t ch = 0; ch < 2; ++ch)
        {
            RunRotor(ch, inputs[ch], rotor, n, ch == 0 ? base + a : base - a, inc);
            for (int32_t i = 0; i < n; ++i)
                outputs[ch][i] = add ? outputs[ch][i] + rotor[i] * gD : rotor[i] * gD;
        }
        directRan = true;
    }
    if (mix <= 1e-5f)
    {
        phase += sign * n * kTwoPi * speed / sampleRate;
    }
    else
    {
        const double w = kTwoPi * speed / sampleRate;
        const double r = 0.9 * sourceRadius + 0.1;
        const double X = listenerDistance;
        const double h = (X + X * X) / 2.0;
        const double R = listenerSpread;
        const double P = rearOffset;
        const double d0 = std::fabs(std::sqrt(R * R + h * h) - r);
        const float lnA = std::log(static_cast<float>(1.0 - 0.8 * absorption * absorption));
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
            const double m = std::fabs(2 * e - 1);
            H = N * ((1 - m) + m * (K + L * lg * lg)) * 0.001;
        }
        const double depth = std::min(H, 0.004) * sampleRate;
        if (smoothingMode == 2)
            UpdateControlFilter();
        const auto aC = static_cast<float>(std::exp(-0.17269388197455343 * (reflectionGainA + reflectionGainB + rearGain)));

        float S[kMaxBlock], C[kMaxBlock];
        double angle = phase;
        for (int32_t i = 0; i < n; ++i)
        {
            const auto phi = static_cast<float>(angle);
            S[i] = std::sin(phi);
            C[i] = std::cos(phi);
            angle += sign * w;
        }
        phase = angle;

        const double q = std::sqrt(h * h + R * R);
        const double px[2] = {q > 0 ? -R / q : 0.0, q > 0 ? R / q : 0.0};
        const double py = q > 0 ? -h / q : 0.0;
        float W[2][kMaxBlock];
        for (int32_t k = 0; k < 2; ++k)
            for (int32_t i = 0; i < n; ++i)
            {
                const float dx = S[i] + static_cast<float>(px[k]), dy = C[i] - static_cast<float>(py);
                W[k][i] = 0.5f * std::sqrt(dx * dx + dy * dy);
            }

        const double rearY = P * 0.333333333334 + 2 * 0.833333333333 * P * P + h;
        const double gains[4] = {1.0, rearGain, reflectionGainA, reflectionGainB};
        float routes[2][4][kMaxBlock];
        for (int32_t ch = 0; ch < 2; ++ch)
        {
            const float Rc = static_cast<float>(ch == 0 ? R : -R);
            float delay[4][kMaxBlock];
            float gain[4][kMaxBlock];
            for (int32_t i = 0; i < n; ++i)
            {
                const float sx = static_cast<float>(r) * S[i], sy = static_cast<float>(-r) * C[i];
                float dxs[4];
                dxs[0] = sx + Rc;
                dxs[1] = sx + Rc;
                // The reflections: the walls at x = +-2 seen from each listening point.
                dxs[2] = ch == 0 ? sx + 2.0f - Rc : sx - Rc - 2.0f;
                dxs[3] = ch == 0 ? sx - 2.0f - Rc : sx - Rc + 2.0f;
                const float dys[4] = {sy + static_cast<float>(h), sy - static_cast<float>(rearY),
                                      sy + static_cast<float>(h), sy + static_cast<float>(h)};
                for (int32_t k = 0; k < 4; ++k)
                {
                    const float d = std::sqrt(dxs[k] * dxs[k] + dys[k] * dys[k]);
                    gain[k][i] = std::exp((d - static_cast<float>(d0)) * lnA) * static_cast<float>(gains[k]);
                    delay[k][i] = d * static_cast<float>(-depth);
                }
            }
            for (int32_t k = 0; k < 4; ++k)
                SmoothControl(k, ch, delay[k], n);
            DelayLine& line = delays[ch];
            const float* in = inputs[ch];
            for (int32_t i = 0; i < n; ++i)
            {
                for (int32_t k = 0; k < 4; ++k)
                    routes[ch][k][i] = line.Read(-delay[k][i]) * gain[k][i];
                line.Write(in[i]);
            }
        }

        // Mixing through the cabinet stages.
        const auto b = static_cast<float>(filterAmount);
        const bool on = b > 1e-8f;
        const bool full = b > 0.99999999f;
        float T[2][kMaxBlock];
        auto stage = [&](ZeRotarySpeaker& node, int32_t route) {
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
                for (int32_t i = 0; i < n; ++i)
                    routes[ch][route][i] = (1 - b) * routes[ch][route][i] + b * T[ch][i];
        };
        if (on)
            stage(third, 1);
        for (int32_t ch = 0; ch < 2; ++ch)
            for (int32_t i = 0; i < n; ++i)
                routes[ch][2][i] += routes[ch][1][i] + routes[ch][3][i];
        if (on)
            stage(second, 2);
        if (mixIndirectFirst)
            for (int32_t ch = 0; ch < 2; ++ch)
                for (int32_t i = 0; i < n; ++i)
                    routes[ch][0][i] += routes[ch][2][i];
        if (on)
        {
            float T1[2][kMaxBlock], T2[2][kMaxBlock];
            const float* in[2] = {routes[0][0], routes[1][0]};
            float* out1[2] = {T1[0], T1[1]};
            float* out2[2] = {T2[0], T2[1]};
            hornA.Process(in, out1, n);
            hornB.Process(in, out2, n);
            for (int32_t ch = 0; ch < 2; ++ch)
                for (int32_t i = 0; i < n; ++i)
                    routes[ch][0][i] = (1 - b) * routes[ch][0][i] +
                                       b * (W[ch][i] * T1[ch][i] + (1 - W[ch][i]) * T2[ch][i]);
        }
        if (!mixIndirectFirst)
            for (int32_t ch = 0; ch < 2; ++ch)
                for (int32_t i = 0; i < n; ++i)
                    routes[ch][0][i] += routes[ch][2][i];
        const auto gW = static_cast<float>(std::sin(mix * M_PI / 2) * static_cast<double>(aC * level));
        for (int32_t ch = 0; ch < 2; ++ch)
            for (int32_t i = 0; i < n; ++i)
                outputs[ch][i] = (directRan || add ? outputs[ch][i] : 0.0f) + routes[ch][0][i] * gW;
    }
    while (phase < 0.0)
        phase += 62.83185307179586;
    phase = std::fmod(phase, kTwoPi);
    firstBlock = false;
}
