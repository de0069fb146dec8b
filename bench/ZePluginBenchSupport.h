// Helpers of the plug-in benchmarks: a host interface that ignores what the plug-in tells it.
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
} // namespace zebench
