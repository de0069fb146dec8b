// The multiband member of the test family: up to six "GainTest" bands and the fixed-delay effect
// as master, and the helpers its tests share.
#pragma once

#include "hosting/multiband/ZeAudioPluginMB.h"
#include "tests/plugin/ZeTestPlugins.h"

#include <cmath>
#include <vector>

/// bands GainTest band plug-ins and, with master, a 64-sample DelayTest master (switched off by
/// default so that the bands alone reach the output). With delays, band i is a DelayTest of
/// delays[i] samples instead.
class ZeMBTestPlugin : public ZeAudioPluginMB
{
public:
    explicit ZeMBTestPlugin(int32_t bands = 6, bool master = true, std::vector<int32_t> delays = {})
    {
        for (int32_t i = 0; i < bands; ++i)
        {
            if (i < static_cast<int32_t>(delays.size()))
                AddBandPlugin(new ZeDelayTestPlugin(delays[static_cast<size_t>(i)]));
            else
                AddBandPlugin(new ZeGainTestPlugin());
        }
        if (master)
            SetMaster(new ZeDelayTestPlugin(64));
        MasterEnabled = false;
    }
    ZeGainTestPlugin& band(int32_t i) { return static_cast<ZeGainTestPlugin&>(*BandPlugins[static_cast<size_t>(i)]); }
    ZeDelayTestPlugin& delayBand(int32_t i)
    {
        return static_cast<ZeDelayTestPlugin&>(*BandPlugins[static_cast<size_t>(i)]);
    }
    /// Puts the plug-in below parent (null: below none) without the hosting itself.
    void SetParentPlugin(ZeAudioPlugin* parent) noexcept { m_parent = parent; }
    /// Sets the notice the plug-in's editor shows at its top, as a load that reported something leaves it.
    void SetNotice(const char* text, const char* link)
    {
        m_noticeText = ZeString::FromUTF8(text);
        m_noticeLink = ZeString::FromUTF8(link);
    }
    /// Selects the crossover type and rebuilds as its change does.
    void SetType(int32_t type)
    {
        CrossoverTypeChoice.SetIndex(type);
        ReInitializeCrossover(false, true);
        UpdateLatency();
    }
};

/// Runs the signal (left = right) through the host in blocks of n; returns the left output.
inline std::vector<float> RunSignal(ZeTestHost& host, const std::vector<float>& signal, int32_t n)
{
    std::vector<float> out;
    for (size_t start = 0; start < signal.size(); start += static_cast<size_t>(n))
    {
        for (size_t c = 0; c < host.inputs.size(); ++c)
        {
            host.inputs[c].assign(static_cast<size_t>(n), 0.0f);
            if (c < 2)
                for (int32_t k = 0; k < n && start + k < signal.size(); ++k)
                    host.inputs[c][static_cast<size_t>(k)] = signal[start + static_cast<size_t>(k)];
        }
        host.Process(n);
        out.insert(out.end(), host.outputs[0].begin(), host.outputs[0].end());
    }
    out.resize(signal.size());
    return out;
}

/// Seeded white noise in -0.5..0.5.
inline std::vector<float> Noise(size_t length, uint32_t seed)
{
    std::vector<float> v(length);
    for (auto& x : v)
    {
        seed = seed * 1664525u + 1013904223u;
        x = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
    }
    return v;
}

/// The RMS of out - in delayed by delay, relative to the RMS of the input, over the samples from
/// skip on.
inline double RelativeDelayError(const std::vector<float>& in, const std::vector<float>& out, int32_t delay,
                                 size_t skip)
{
    double e = 0.0;
    double p = 0.0;
    for (size_t k = skip; k < out.size(); ++k)
    {
        const double ref = k >= static_cast<size_t>(delay) ? in[k - static_cast<size_t>(delay)] : 0.0;
        e += (out[k] - ref) * (out[k] - ref);
        p += ref * ref;
    }
    return p > 0.0 ? std::sqrt(e / p) : std::sqrt(e);
}
