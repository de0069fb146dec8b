// Helpers of the audio tests: failure checks, buffers from lists and the seeded test signal.
#pragma once

#include "audio/buffer/ZeSampleBuffer.h"
#include "core/ZeException.h"

#include <FLAC/stream_encoder.h>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <vector>

/// Runs the action and expects a ZeException with exactly this message and code.
inline void ExpectZeFailure(const std::function<void()>& action, const std::string& message, int32_t code)
{
    try
    {
        action();
        ADD_FAILURE() << "no exception; expected \"" << message << "\"";
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetMessage().ToUTF8(), message);
        EXPECT_EQ(e.GetCode(), code);
    }
}

/// A buffer whose channels hold the given samples (all channels equally long).
inline ZeSampleBuffer MakeBuffer(std::initializer_list<std::vector<float>> channels, double rate = 48000.0)
{
    ZeSampleBuffer b;
    const int32_t length = static_cast<int32_t>(channels.begin()->size());
    b.SetFormat(static_cast<int32_t>(channels.size()), rate, length, true);
    int32_t c = 0;
    for (const auto& samples : channels)
    {
        for (int32_t i = 0; i < length; ++i)
            b.GetChannel(c)[i] = samples[static_cast<size_t>(i)];
        ++c;
    }
    return b;
}

inline std::vector<float> Samples(const ZeSampleBuffer& b, int32_t channel)
{
    const float* s = b.GetChannel(channel);
    return std::vector<float>(s, s + b.GetLength());
}

/// A seeded test signal in [-0.9, 0.9]: two sines and a little noise from a 48-bit generator.
inline ZeSampleBuffer MakeSignal(int32_t channels, int32_t frames, double rate, uint64_t seed)
{
    ZeSampleBuffer b;
    b.SetFormat(channels, rate, frames, false);
    uint64_t state = seed;
    for (int32_t c = 0; c < channels; ++c)
        for (int32_t i = 0; i < frames; ++i)
        {
            state = (state * 25214903917ull + 11) & ((uint64_t{1} << 48) - 1);
            const double noise = static_cast<double>(state >> 16) / 4294967296.0 - 0.5;
            const double t = i / rate;
            b.GetChannel(c)[i] = static_cast<float>(0.5 * std::sin(2 * M_PI * (440.0 + 110.0 * c) * t) +
                                                    0.3 * std::sin(2 * M_PI * 3000.0 * t) + 0.1 * noise);
        }
    return b;
}

/// How a test has libFLAC write a stream.
struct ZeLibFLACSettings
{
    uint32_t level = 8;
    bool verify = true;
    /// The frame count is announced to the encoder before the samples.
    bool announceLength = true;
};

/// The FLAC stream libFLAC writes from the integers of each channel, with its stream information
/// completed at the end as on a file (so that it carries the length and the signature).
inline std::vector<uint8_t> LibFLACStream(const std::vector<std::vector<int32_t>>& channels, int32_t bits,
                                          uint32_t rate, const ZeLibFLACSettings& settings = {})
{
    struct Target
    {
        std::vector<uint8_t> bytes;
        size_t at = 0;
    } target;
    const auto write = [](const FLAC__StreamEncoder*, const FLAC__byte buffer[], size_t bytes, uint32_t, uint32_t,
                          void* client) -> FLAC__StreamEncoderWriteStatus
    {
        auto& t = *static_cast<Target*>(client);
        if (t.bytes.size() < t.at + bytes)
            t.bytes.resize(t.at + bytes);
        std::memcpy(t.bytes.data() + t.at, buffer, bytes);
        t.at += bytes;
        return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
    };
    const auto seek = [](const FLAC__StreamEncoder*, FLAC__uint64 offset, void* client) -> FLAC__StreamEncoderSeekStatus
    {
        static_cast<Target*>(client)->at = static_cast<size_t>(offset);
        return FLAC__STREAM_ENCODER_SEEK_STATUS_OK;
    };
    const auto tell = [](const FLAC__StreamEncoder*, FLAC__uint64* offset,
                         void* client) -> FLAC__StreamEncoderTellStatus
    {
        *offset = static_cast<Target*>(client)->at;
        return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
    };
    FLAC__StreamEncoder* encoder = FLAC__stream_encoder_new();
    const auto frames = static_cast<uint32_t>(channels[0].size());
    FLAC__stream_encoder_set_verify(encoder, settings.verify);
    FLAC__stream_encoder_set_compression_level(encoder, settings.level);
    FLAC__stream_encoder_set_channels(encoder, static_cast<uint32_t>(channels.size()));
    FLAC__stream_encoder_set_bits_per_sample(encoder, static_cast<uint32_t>(bits));
    FLAC__stream_encoder_set_sample_rate(encoder, rate);
    if (settings.announceLength)
        FLAC__stream_encoder_set_total_samples_estimate(encoder, frames);
    EXPECT_EQ(FLAC__stream_encoder_init_stream(encoder, write, seek, tell, nullptr, &target),
              FLAC__STREAM_ENCODER_INIT_STATUS_OK);
    std::vector<const FLAC__int32*> rows;
    for (const std::vector<int32_t>& channel : channels)
        rows.push_back(channel.data());
    if (frames > 0)
    {
        EXPECT_TRUE(FLAC__stream_encoder_process(encoder, rows.data(), frames));
    }
    EXPECT_TRUE(FLAC__stream_encoder_finish(encoder));
    FLAC__stream_encoder_delete(encoder);
    return target.bytes;
}
