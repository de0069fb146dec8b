// ZeProcessingSettingsGuard: keeps a plug-in's processing format for the length of a developer run
// (the render tests and the maintenance runs).
#pragma once

#include "core/ZeException.h"
#include "plugin/core/ZeAudioPlugin.h"

#include <cmath>

/// The plug-in's rate, channel counts and pass-through of unprocessed channels (off for the run),
/// put back with a set-up and a new latency report when the run left another rate or host channel
/// count. The plug-in must
/// outlive the guard; GUI thread.
class ZeProcessingSettingsGuard
{
public:
    explicit ZeProcessingSettingsGuard(ZeAudioPlugin& plugin)
        : m_plugin(plugin)
        , m_rate(plugin.GetSampleRate())
        , m_host(plugin.GetHostChannelCount())
        , m_passUnprocessed(plugin.PassesUnprocessedChannels())
    {
        plugin.SetPassesUnprocessedChannels(false);
    }
    ~ZeProcessingSettingsGuard()
    {
        // The host count is what the run asked for; the processed count follows from it and may
        // differ (a stereo plug-in on four host channels processes two).
        if (std::fabs(m_plugin.GetSampleRate() - m_rate) < 1e-10 && m_host == m_plugin.GetHostChannelCount())
            return;
        m_plugin.SetSampleRate(m_rate);
        m_plugin.SetHostChannelCount(m_host);
        m_plugin.SetPassesUnprocessedChannels(m_passUnprocessed);
        try
        {
            // A set-up with the latency worked out and reported again: a latency check of the run's
            // blocks may have told the host the latency of the run's rate.
            m_plugin.UpdateLatency();
        }
        catch (const ZeException&)
        {
        }
    }
    ZeProcessingSettingsGuard(const ZeProcessingSettingsGuard&) = delete;
    ZeProcessingSettingsGuard& operator=(const ZeProcessingSettingsGuard&) = delete;

private:
    ZeAudioPlugin& m_plugin;
    double m_rate;
    int32_t m_host;
    bool m_passUnprocessed;
};
