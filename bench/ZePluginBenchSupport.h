// Helpers of the plug-in benchmarks: a host interface that ignores what the plug-in tells it, and
// the attachment of a plug-in to it.
#pragma once

#include "plugin/core/ZeAudioPluginInterface.h"

namespace zebench
{
/// A host that takes no gestures, values or requests: the plug-in's work alone is timed.
class NullHost : public ZeAudioPluginInterface
{
public:
    void HostBeginEdit(int32_t) override {}
    void HostAutomate(int32_t, double) override {}
    void HostEndEdit(int32_t) override {}
};

/// Attaches the plug-in (owned by the host from now on) as "Bench" at 48 kHz in stereo.
inline void AttachForBench(ZeAudioPluginInterface& host, ZeAudioPlugin* plugin)
{
    host.AttachPlugin(plugin, ZeString("Bench"));
    host.SetSampleRate(48000.0);
    host.SetChannelCounts(2, 2);
}
} // namespace zebench
