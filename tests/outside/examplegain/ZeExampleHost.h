// The example project's host adapter: the host interface with nothing behind it (no format adapter
// and no host: what the plug-in asks of a host is taken and dropped).
#pragma once

#include "plugin/core/ZeAudioPluginInterface.h"

class ZeExampleHost : public ZeAudioPluginInterface
{
public:
    void HostBeginEdit(int32_t) override {}
    void HostAutomate(int32_t, double) override {}
    void HostEndEdit(int32_t) override {}
};
