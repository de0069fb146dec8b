// Helpers of the audio tests: failure checks, buffers from lists and the seeded test signal.
#pragma once

#include "audio/buffer/ZeSampleBuffer.h"
#include "core/ZeException.h"

#include <cmath>
#include <cstdint>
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
