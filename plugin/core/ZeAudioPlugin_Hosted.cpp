// The load-error text and the guarded call through which hosts process a hosted plug-in.
#include "plugin/core/ZeAudioPlugin.h"

#include "core/ZeException.h"
#include "plugin/core/ZePluginSharedState.h"

#include <cstring>

void ZeAudioPlugin::AddLoadError(const ZeString& message, const ZeString& context)
{
    ZePluginSharedState& state = GetSharedState();
    if (!state.loadErrorText.IsEmpty())
        state.loadErrorText.Append(ZeString("\n\n"));
    else
        state.loadErrorContext = context;
    state.loadErrorText.Append(message);
}

int32_t ZeAudioPlugin::ProcessHostedBlock(const void*, float**, void*, float**, int32_t)
{
    return 3;
}

int32_t ZeAudioPlugin::ProcessHosted(ZeAudioPlugin& plugin, const void* configuration, float** inputs, void* extra,
                                     float** outputs, int32_t n, bool countBusy) noexcept
{
    if (!plugin.GetPluginLock().Lock(false, 0, false))
    {
        // Set-up holds the plug-in: its outputs are silent for this block.
        const int32_t stride = plugin.GetStride();
        for (int32_t b = 0; b < plugin.GetOutputBusCount(); ++b)
            for (int32_t c = 0; c < plugin.GetProcessedChannelCount(); ++c)
                if (float* out = outputs[b * stride + c])
                    std::memset(out, 0, sizeof(float) * static_cast<size_t>(n > 0 ? n : 0));
        return 0;
    }
    if (countBusy)
        plugin.m_hostedBusy.fetch_add(1);
    int32_t result = 0;
    bool processLocked = false;
    try
    {
        if (!plugin.GetProcessLock().Lock(true, 0, false))
            throw ZeException(ZeString("ZeAudioPlugin::ProcessHosted"), ZeString("Could not acquire lock."));
        processLocked = true;
        result = plugin.ProcessHostedBlock(configuration, inputs, extra, outputs, n);
    }
    catch (const ZeException&)
    {
        result = 0;
    }
    if (processLocked)
        plugin.GetProcessLock().Unlock(0);
    if (countBusy)
        plugin.m_hostedBusy.fetch_sub(1);
    plugin.GetPluginLock().Unlock(0);
    return result;
}
