// ZeSampleBuffer PCM conversion (interleaved integer and float bytes in and out) and resampling.
#include "audio/buffer/ZeSampleBuffer.h"

#include "audio/buffer/ZePCMCodec_Internal.h"
#include "audio/buffer/ZeResampleKernels.h"
#include "audio/buffer/ZeSampleKernels_Internal.h"
#include "core/ZeAssert.h"
#include "core/ZeException.h"
#include "dsp/ZePinkNoise.h"
#include "kernels/ZePcmKernels.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <numeric>
#include <vector>

using namespace ze::detail::audio;

namespace
{
// Import scales: the floats nearest 1/127, 1/32767 and 1/8388607. Unsigned 8-bit samples have
// their zero at 128, where every other reader and writer puts it.
constexpr int32_t kZero8 = 128;
constexpr float kScale8 = static_cast<float>(1.0 / 127.0);
constexpr float kScale16 = static_cast<float>(1.0 / 32767.0);
constexpr float kScale24 = static_cast<float>(1.0 / 8388607.0);

int32_t Load24(const uint8_t* p) noexcept
{
    const uint32_t v =
        static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16);
    return static_cast<int32_t>(v << 8) >> 8;
}

template <class T> T LoadLE(const uint8_t* p) noexcept
{
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

/// One stored sample of the format into a float (the bytes per sample step is the caller's).
template <int Bits, bool Float> float ImportSample(const uint8_t* p) noexcept
{
    if constexpr (Bits == 8)
        return static_cast<float>(static_cast<int32_t>(p[0]) - kZero8) * kScale8;
    else if constexpr (Bits == 16)
        return static_cast<float>(LoadLE<int16_t>(p)) * kScale16;
    else if constexpr (Bits == 24)
        return static_cast<float>(Load24(p)) * kScale24;
    else if constexpr (Bits == 32 && Float)
        return LoadLE<float>(p);
    else if constexpr (Bits == 32)
        return static_cast<float>(static_cast<double>(LoadLE<int32_t>(p)) / 2147483647.0);
    else if constexpr (Float)
        return static_cast<float>(LoadLE<double>(p));
    else
        return static_cast<float>(static_cast<double>(LoadLE<int64_t>(p)) * 0x1p-63);
}

template <int Bits, bool Float>
void ImportFrames(float* const* channels, int32_t channelCount, int32_t stride, const uint8_t* data, int64_t frames,
                  int64_t startFrame) noexcept
{
    constexpr int32_t kBytes = Bits / 8;
    const int64_t frameBytes = static_cast<int64_t>(stride) * kBytes;
    // No frames may come with no bytes at all (a null block): nothing to address then.
    if (frames <= 0)
        return;
    for (int32_t c = 0; c < channelCount; ++c)
    {
        float* out = channels[c] + startFrame;
        const uint8_t* p = data + static_cast<int64_t>(c) * kBytes;
        for (int64_t f = 0; f < frames; ++f, p += frameBytes)
            out[f] = ImportSample<Bits, Float>(p);
        // Imported doubles are limited to ±100 through the clamp kernel.
        if constexpr (Bits == 64 && Float)
            Clamp(out, out, frames, -100.0f, 100.0f);
    }
}

int64_t Truncate64(double v) noexcept
{
    if (v >= 9223372036854775807.0)
        return INT64_MAX;
    if (v <= -9223372036854775808.0)
        return INT64_MIN;
    if (!(v == v))
        return 0;
    return static_cast<int64_t>(v);
}

float ClipIf(float x, bool clip) noexcept
{
    return clip ? std::min(1.0f, std::max(-1.0f, x)) : x;
}

constexpr int32_t kMaxStackChannels = 64;
} // namespace

namespace ze::detail::audio
{
void DecodePCMFrames(float* const* out, int32_t channelCount, int32_t stride, const uint8_t* bytes, int64_t frames,
                     int32_t bits, bool isFloat) noexcept
{
    if (frames <= 0 || channelCount <= 0)
        return;
    if (bits == 32 && isFloat && channelCount == 2 && stride == 2)
    {
        Deinterleave2(out[0], out[1], reinterpret_cast<const float*>(bytes), frames * 2);
        return;
    }
    if (bits == 32 && isFloat && channelCount == 1 && stride == 1)
    {
        std::memcpy(out[0], bytes, static_cast<size_t>(frames) * 4);
        return;
    }
    if (bits == 16 && channelCount == 2 && stride == 2)
    {
        // The commonest file of all, both channels from one pass over the frames.
        const auto* in = reinterpret_cast<const int16_t*>(bytes);
        float* left = out[0];
        float* right = out[1];
        for (int64_t f = 0; f < frames; ++f)
        {
            left[f] = static_cast<float>(in[2 * f]) * kScale16;
            right[f] = static_cast<float>(in[2 * f + 1]) * kScale16;
        }
        return;
    }
    switch (bits)
    {
    case 8: ImportFrames<8, false>(out, channelCount, stride, bytes, frames, 0); break;
    case 16: ImportFrames<16, false>(out, channelCount, stride, bytes, frames, 0); break;
    case 24: ImportFrames<24, false>(out, channelCount, stride, bytes, frames, 0); break;
    case 32:
        if (isFloat)
            ImportFrames<32, true>(out, channelCount, stride, bytes, frames, 0);
        else
            ImportFrames<32, false>(out, channelCount, stride, bytes, frames, 0);
        break;
    default:
        if (isFloat)
            ImportFrames<64, true>(out, channelCount, stride, bytes, frames, 0);
        else
            ImportFrames<64, false>(out, channelCount, stride, bytes, frames, 0);
        break;
    }
}

void EncodePCMFrames(uint8_t* bytes, const float* const* in, int32_t channels, int64_t frames, int32_t bits,
                     bool isFloat, bool clip) noexcept
{
    if (frames <= 0 || channels <= 0)
        return;
    switch (bits)
    {
    case 8:
        for (int32_t c = 0; c < channels; ++c)
            for (int64_t f = 0; f < frames; ++f)
                bytes[f * channels + c] =
                    static_cast<uint8_t>(static_cast<int32_t>(ClipIf(in[c][f], clip) * 125.0f + 128.0f));
        break;
    case 16: FloatToInt16Interleaved(reinterpret_cast<int16_t*>(bytes), in, frames, channels, clip, 1.0f, 0); break;
    case 24:
        for (int32_t c = 0; c < channels; ++c)
            for (int64_t f = 0; f < frames; ++f)
            {
                const int32_t v = static_cast<int32_t>(ClipIf(in[c][f], clip) * 8388605.0f);
                uint8_t* p = bytes + (f * channels + c) * 3;
                p[0] = static_cast<uint8_t>(v);
                p[1] = static_cast<uint8_t>(v >> 8);
                p[2] = static_cast<uint8_t>(v >> 16);
            }
        break;
    case 32:
        if (isFloat && channels == 2)
            Interleave2(reinterpret_cast<float*>(bytes), in[0], in[1], frames * 2);
        else if (isFloat)
            for (int32_t c = 0; c < channels; ++c)
                for (int64_t f = 0; f < frames; ++f)
                    std::memcpy(bytes + (f * channels + c) * 4, &in[c][f], 4);
        else
            FloatToInt32Interleaved(reinterpret_cast<int32_t*>(bytes), in, frames, channels, clip, 1.0f, 0);
        break;
    default:
        for (int32_t c = 0; c < channels; ++c)
            for (int64_t f = 0; f < frames; ++f)
            {
                uint8_t* p = bytes + (f * channels + c) * 8;
                if (isFloat)
                {
                    const double v = in[c][f];
                    std::memcpy(p, &v, 8);
                }
                else
                {
                    const int64_t v = Truncate64(static_cast<double>(ClipIf(in[c][f], clip)) * 0x1p63);
                    std::memcpy(p, &v, 8);
                }
            }
        break;
    }
}

namespace
{
/// The stored integer whose import gives x back: x × scale rounded to the nearest integer, limited
/// to [-high, high] (the sample limited to [-1, +1]); only a value that rounds to the lowest step
/// -high - 1 keeps it. The import multiplies by the float nearest 1 / scale, whose error stays far
/// below half a step at every value of the range, so rounding recovers the stored value exactly.
template <int32_t High> inline int32_t NearestStep(float x, double scale) noexcept
{
    const double v = static_cast<double>(x) * scale;
    if (!(v == v))
        return 0;
    if (v >= High)
        return High;
    if (v <= -High - 0.5)
        return v > -High - 1.5 ? -High - 1 : -High;
    if (v <= -High)
        return -High;
    return RoundToInt32(v);
}

/// 8-bit samples: the nearest step at scale 127, stored unsigned around the zero at 128.
void EncodeExactFrames8(uint8_t* bytes, const float* const* in, int32_t channels, int64_t frames) noexcept
{
    for (int32_t c = 0; c < channels; ++c)
    {
        const float* samples = in[c];
        uint8_t* o = bytes + c;
        for (int64_t f = 0; f < frames; ++f, o += channels)
            *o = static_cast<uint8_t>(NearestStep<127>(samples[f], 127.0) + kZero8);
    }
}

/// The 16 and 24-bit nearest steps through the PCM kernels (frames a buffer's length at most).
void EncodeNearestFrames(uint8_t* bytes, const float* const* in, int32_t channels, int64_t frames,
                         int32_t bits) noexcept
{
    ZE_ASSERT(frames <= INT32_MAX && "no more frames than a sample buffer holds");
    const auto n = static_cast<int32_t>(std::min<int64_t>(frames, INT32_MAX));
    if (bits == 16)
        interleaveFloatToPcmNearest16(reinterpret_cast<int16_t*>(bytes), in, n, channels);
    else
        interleaveFloatToPcmNearest24(bytes, in, n, channels);
}
} // namespace

void EncodeFileFrames(uint8_t* out, const float* const* in, int32_t channels, int64_t frames, int32_t bits,
                      bool isFloat) noexcept
{
    if (frames <= 0 || channels <= 0)
        return;
    switch (bits)
    {
    case 8: EncodeExactFrames8(out, in, channels, frames); break;
    case 16:
    case 24: EncodeNearestFrames(out, in, channels, frames, bits); break;
    default: EncodePCMFrames(out, in, channels, frames, bits, isFloat, true); break;
    }
}
} // namespace ze::detail::audio

void ZeSampleBuffer::ImportPCM(const void* data, int64_t byteCount, int32_t bits, int32_t channels, bool isFloat,
                               int32_t extraChannels, int32_t startFrame)
{
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32 && bits != 64)
        throw ZeException("", "Invalid source bitrate.");
    const int32_t stride = channels + extraChannels;
    if (channels <= 0 || stride <= 0)
        return;
    const int64_t frames64 = byteCount / (static_cast<int64_t>(stride) * (bits / 8));
    if (frames64 > INT32_MAX - 8)
        throw ZeException("", "Out of memory.");
    const int32_t frames = static_cast<int32_t>(frames64);
    if (startFrame <= 0)
    {
        SetSize(channels, frames);
        startFrame = 0;
    }
    if (frames64 <= 0)
        return;
    float* channelsAt[kMaxStackChannels];
    std::vector<float*> manyChannels;
    float** out = channelsAt;
    if (channels > kMaxStackChannels)
    {
        manyChannels.resize(static_cast<size_t>(channels));
        out = manyChannels.data();
    }
    for (int32_t c = 0; c < channels; ++c)
        out[c] = m_samples[c] + startFrame;
    DecodePCMFrames(out, channels, stride, static_cast<const uint8_t*>(data), frames64, bits, isFloat);
}

void ZeSampleBuffer::ImportChannel(float* out, const void* in, int64_t byteCount, int32_t bits, bool isFloat)
{
    const auto* bytes = static_cast<const uint8_t*>(in);
    float* const channels[1] = {out};
    switch (bits)
    {
    case 8: ImportFrames<8, false>(channels, 1, 1, bytes, byteCount, 0); break;
    case 16: ImportFrames<16, false>(channels, 1, 1, bytes, byteCount / 2, 0); break;
    case 24: ImportFrames<24, false>(channels, 1, 1, bytes, byteCount / 3, 0); break;
    case 32:
        if (isFloat)
            std::memcpy(out, bytes, static_cast<size_t>(byteCount / 4) * 4);
        else
            ImportFrames<32, false>(channels, 1, 1, bytes, byteCount / 4, 0);
        break;
    default: throw ZeException("", "Invalid source bitrate.");
    }
}

int64_t ZeSampleBuffer::ExportPCM(void** out, bool clip, bool allocate, int32_t bits, bool isFloat) const
{
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32 && bits != 64)
        throw ZeException("", "Conversion target is not a supported audio file format.");
    const int32_t bytesPerSample = bits / 8;
    const int64_t frames = HasStorage() ? m_length : 0;
    const int32_t channels = HasStorage() ? m_channels : 0;
    const int64_t total = frames * channels * bytesPerSample;
    if (allocate)
    {
        const int64_t blockBytes = total + (bits == 24 ? 3 : 0);
        try
        {
            *out = ze::detail::AlignedAllocate(static_cast<size_t>(std::max<int64_t>(blockBytes, 32)));
        }
        catch (const std::bad_alloc&)
        {
            throw ZeException("", "Out of memory.");
        }
        if (bits == 24)
            std::memset(static_cast<uint8_t*>(*out) + total, 0, 3);
    }
    EncodePCMFrames(static_cast<uint8_t*>(*out), m_samples.Items(), channels, frames, bits, isFloat, clip);
    return total;
}

void ZeSampleBuffer::FreePCM(void* block) noexcept
{
    ze::detail::AlignedFree(block);
}

void ZeSampleBuffer::ExportChannel16(int16_t* out, int32_t channel, bool clip) const noexcept
{
    const float* in[1] = {m_samples[channel]};
    FloatToInt16Interleaved(out, in, m_length, 1, clip, 1.0f, 0);
}

void ZeSampleBuffer::ExportChannel24(char* out, int32_t channel, bool clip) const noexcept
{
    std::memset(out, 0, static_cast<size_t>(m_length) * 3);
    const float* in = m_samples[channel];
    for (int32_t i = 0; i < m_length; ++i)
    {
        const int32_t v = static_cast<int32_t>(ClipIf(in[i], clip) * 8388605.0f);
        out[3 * i] = static_cast<char>(v);
        out[3 * i + 1] = static_cast<char>(v >> 8);
        out[3 * i + 2] = static_cast<char>(v >> 16);
    }
}

void ZeSampleBuffer::ExportChannel32(int32_t* out, int32_t channel, bool clip) const noexcept
{
    const float* in[1] = {m_samples[channel]};
    FloatToInt32Interleaved(out, in, m_length, 1, clip, 1.0f, 0);
}

void ZeSampleBuffer::Resample(int32_t newLength, bool highQuality, bool compensateGain)
{
    // No length below 0; a buffer resampled to nothing (one sample taken to a lower rate, say)
    // keeps its channels with no samples, whichever the quality.
    newLength = std::max(newLength, 0);
    if (newLength == m_length)
        return;
    const double ratio = static_cast<double>(m_length) / newLength;
    const float gain = compensateGain ? static_cast<float>(ratio) : 1.0f;
    ZeSampleBuffer temporary;
    temporary.m_virtualReserve = m_virtualReserve;
    temporary.SetFormat(m_channels, m_sampleRate, newLength, false);
    if (highQuality && newLength > 0)
    {
        // The 37-tap band-limited read at the input rate; when the rate falls, the kernel is
        // stretched by the ratio so that its cut-off follows the output's Nyquist frequency and
        // nothing above it folds back into the output band.
        const int32_t reach = BandLimitedReachForRatio(ratio);
        const int32_t taps = 2 * reach + 1;
        // Weight rows are padded with zero weights to whole eight-lane groups, so that every tap is
        // summed in the vector lanes; the input is padded as far.
        const int32_t rowTaps = (taps + 7) / 8 * 8;
        // Only the pads are zeroed: the samples between them are copied in per channel.
        const size_t paddedCount =
            static_cast<size_t>(m_length) + 2 * static_cast<size_t>(reach) + 2 + static_cast<size_t>(rowTaps - taps);
        std::unique_ptr<float[]> padded(new float[paddedCount]);
        std::fill(padded.get(), padded.get() + reach, 0.0f);
        std::fill(padded.get() + reach + m_length, padded.get() + paddedCount, 0.0f);
        // Output k lies at k x length / newLength input samples. With g = gcd(length, newLength)
        // only newLength / g fractions occur; when they are few, their weights are computed once.
        const int64_t divisor = std::gcd(static_cast<int64_t>(m_length), static_cast<int64_t>(newLength));
        const int64_t step = m_length / divisor;
        const int64_t phases = newLength / divisor;
        std::vector<float> weights;
        if (phases * rowTaps <= (int64_t{1} << 22))
        {
            weights.assign(static_cast<size_t>(phases * rowTaps), 0.0f);
            for (int64_t q = 0; q < phases; ++q)
            {
                const double fraction = static_cast<double>(q) / static_cast<double>(phases);
                float* w = weights.data() + q * rowTaps;
                for (int32_t j = -reach; j <= reach; ++j)
                {
                    const double d = j - fraction;
                    w[j + reach] =
                        static_cast<float>(ratio > 1.0 ? BandLimitedKernel(d / ratio) / ratio : BandLimitedKernel(d));
                }
            }
        }
        for (int32_t c = 0; c < m_channels; ++c)
        {
            std::memcpy(padded.get() + reach, m_samples[c], static_cast<size_t>(m_length) * sizeof(float));
            const float* in = padded.get() + reach;
            float* out = temporary.m_samples[c];
            if (!weights.empty())
            {
                // The position advances by step / phases input samples: a whole part and a
                // fraction in phases, carried without a division per output.
                resamplePolyphaseFloat(out, in - reach, newLength, weights.data(), rowTaps, step / phases,
                                       step % phases, phases);
            }
            else
            {
                for (int32_t k = 0; k < newLength; ++k)
                {
                    const double p = k * ratio;
                    const double whole = std::floor(p);
                    out[k] = ReadBandLimitedSampleAtRatio(in + static_cast<int32_t>(whole), p - whole, ratio);
                }
            }
            if (compensateGain)
                MultiplyConstant(out, newLength, gain);
        }
    }
    else
    {
        temporary.MixFromResampled(0, newLength, *this, 0.0, ratio, gain, 0.0f, 1.0f, nullptr, false);
    }
    TakeStorageFrom(temporary);
}

void ZeSampleBuffer::CheckSampleRate(double rate)
{
    // Rates come from callers' settings and files: NaN, infinity, zero or a negative rate would give an
    // undefined length, or an empty buffer passed off as a resampled one.
    if (!(rate > 0.0) || !std::isfinite(rate))
        throw ZeException("", "Invalid sample rate.");
}

int32_t ZeSampleBuffer::LengthAtRate(double newRate) const
{
    const double length = static_cast<double>(m_length) * newRate / m_sampleRate;
    if (!(length < 2147483648.0))
        throw ZeException("", "Out of memory.");
    return static_cast<int32_t>(length);
}

void ZeSampleBuffer::ChangeSampleRate(double newRate, bool highQuality, bool compensateGain)
{
    // A buffer already at the rate stays as it is, whatever the rate (a buffer without one included).
    if (newRate == m_sampleRate)
        return;
    CheckSampleRate(newRate);
    if (std::llround(m_sampleRate) == std::llround(newRate))
        return;
    if (m_length <= 0)
        return;
    Resample(LengthAtRate(newRate), highQuality, compensateGain);
    m_sampleRate = newRate;
}
