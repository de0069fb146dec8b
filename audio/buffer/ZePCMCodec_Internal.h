// Block conversions between planar float channels and interleaved PCM bytes, shared by the sample
// buffer's import and export and the audio file readers and writers.
#pragma once

#include <cstdint>
#include <cstring>

namespace ze::detail::audio
{
/// v rounded to the nearest integer, halves to even (as lrint in the default rounding mode), for
/// |v| below 2^31: adding 1.5 x 2^52 leaves the rounded integer in the low bits of the double.
inline int32_t RoundToInt32(double v) noexcept
{
    const double shifted = v + 6755399441055744.0;
    int64_t bits;
    std::memcpy(&bits, &shifted, sizeof(bits));
    return static_cast<int32_t>(static_cast<uint32_t>(bits));
}

/// Converts frames of interleaved PCM (stride samples per frame, the first channelCount taken) into
/// out[c][0 … frames), with the import scales of the sample buffer. bits must be 8, 16, 24, 32 or 64.
void DecodePCMFrames(float* const* out, int32_t channelCount, int32_t stride, const uint8_t* data, int64_t frames,
                     int32_t bits, bool isFloat) noexcept;

/// Converts in[c][0 … frames) into interleaved PCM with the sample buffer's export scales (ExportPCM).
void EncodePCMFrames(uint8_t* out, const float* const* in, int32_t channelCount, int64_t frames, int32_t bits,
                     bool isFloat, bool clip) noexcept;

/// Converts in[c][0 … frames) into interleaved PCM for an audio file: 8, 16 and 24-bit samples are
/// the exact inverse of the import scales, rounded to the nearest step and limited to the format's
/// range, so that a file loaded and saved again keeps every sample bit for bit; 32 and 64 bits are
/// as EncodePCMFrames with clipping.
void EncodeFileFrames(uint8_t* out, const float* const* in, int32_t channelCount, int64_t frames, int32_t bits,
                      bool isFloat) noexcept;
} // namespace ze::detail::audio
