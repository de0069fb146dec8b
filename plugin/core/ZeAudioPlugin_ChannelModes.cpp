// ZeAudioPlugin's channel modes: mono, stereo, mid/side and swapped channels around the plug-in's processing.
#include "plugin/core/ZeAudioPlugin.h"

#include "audio/midi/ZeMIDIStatus.h"
#include "core/ZeException.h"
#include "core/containers/ZeArray.h"
#include "core/files/ZeFile.h"
#include "core/settings/ZeGlobalSettings.h"
#include "core/settings/ZeHostTempo.h"
#include "core/threads/ZeThread.h"
#include "dsp/ZeOversampler.h"
#include "dsp/ZeSaturator.h"
#include "graphics/ZeBitmap.h"
#include "kernels/ZeBlendKernels.h"
#include "plugin/core/ZeAudioPluginInterface.h"
#include "plugin/core/ZeAudioPlugin_Internal.h"
#include "plugin/core/ZeParameterListCheck.h"
#include "plugin/core/ZePluginSharedState.h"
#include "plugin/core/base/ZeAudioPluginBase_Internal.h"
#include "plugin/core/base/ZeAutomationGuard.h"
#include "plugin/core/channels/ZeChannelModes.h"
#include "plugin/parameters/equalizer/ZeEqualizer.h"
#include "plugin/parameters/modulation/ZeModulatorSet.h"
#include "plugin/state/ZeDevices.h"
#include "presets/ZePresetManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <immintrin.h>
#include <vector>
// [SECTION] channel modes --------------------------------------------------------------------------------

namespace
{
// Left/right to mid/side and back, in place, through the sum and difference kernels.
void EncodeMidSide(float* left, float* right, int32_t n) noexcept
{
    // The kernel gets the same two buffers as source and destination, so both samples of a pair
    // must be read before either is overwritten. Left 0.8 and right 0.2 become mid 0.5 and side
    // 0.3.
    sumDifferenceHalvedFloat(left, right, left, right, n);
}

// Inverse of EncodeMidSide: mid 0.5 and side 0.3 add to 0.8 and subtract to 0.2. The halving
// belongs to the encoding step alone, otherwise a round trip would change the level.
void DecodeMidSide(float* mid, float* side, int32_t n) noexcept
{
    sumDifferenceFloat(mid, side, mid, side, n);
}
} // namespace

// Runs before the processing. In the modes that work on one channel, it brings that channel to the
// first position of its bus. Swaps exchange entries in the caller's pointer arrays, not samples,
// and ChannelModeOutput exchanges them again, so m_activeMode must stay the same between the two
// calls.
void ZeAudioPlugin::ChannelModeInput(float** inputs, float** outputs, int32_t n)
{
    const int32_t mode = m_activeMode;
    const int32_t s = m_stride;
    const int32_t ib = inputs != nullptr ? m_inputBusCount : 0;
    if (mode >= 1 && mode <= 10 && m_processedChannels == 2)
    {
        for (int32_t b = 0; b < ib; ++b)
        {
            // Buses lie m_stride pointers apart: with a stride of 2, bus 1 owns entries 2 and 3.
            float** bus = inputs + b * s;
            if (bus[0] == nullptr || bus[1] == nullptr)
                continue;
            switch (mode)
            {
            case 2: std::swap(bus[0], bus[1]); break;
            case 3:
            case 4:
            case 5:
            case 9:
            case 10:
                EncodeMidSide(bus[0], bus[1], n);
                // Encoding leaves mid first, but these two modes process side, so side has to move
                // to the first position.
                if (mode == 4 || mode == 10)
                    std::swap(bus[0], bus[1]);
                break;
            case 6:
                for (int32_t k = 0; k < n; ++k)
                    bus[1][k] = -bus[1][k];
                break;
            case 7: ze::detail::ZeroBuffer(bus[1], n); break;
            case 8:
                // The swap must come first: zeroing then silences the original first channel and
                // keeps the second one, now in front.
                std::swap(bus[0], bus[1]);
                ze::detail::ZeroBuffer(bus[1], n);
                break;
            default: break;
            }
        }
        // The outputs follow the inputs, so what is processed in the first position lands directly
        // in the buffer of the second channel. This depends on the mode alone and also happens
        // without inputs.
        if (mode == 2 || mode == 4 || mode == 8 || mode == 10)
            for (int32_t b = 0; b < m_outputBusCount; ++b)
                std::swap(outputs[b * s], outputs[b * s + 1]);
    }
}

// Runs after the processing: it replaces the second output where only the first was wanted, puts
// swapped pointers back and decodes mid/side last.
void ZeAudioPlugin::ChannelModeOutput(float** inputs, float** outputs, int32_t n)
{
    const int32_t mode = m_activeMode;
    const int32_t s = m_stride;
    const int32_t ib = inputs != nullptr ? m_inputBusCount : 0;
    if (mode >= 1 && mode <= 10 && m_processedChannels == 2)
    {
        for (int32_t b = 0; b < m_outputBusCount; ++b)
        {
            float** out = outputs + b * s;
            float** in = b < ib ? inputs + b * s : nullptr;
            // Overwrites the second output with the unprocessed second input. That input already
            // went through ChannelModeInput, so it may be mid, side or, in modes 7 and 8, silence.
            // The delay line, when there is one, keeps it aligned with the processed channel; a
            // missing input gives silence.
            auto dryToSecond = [&]()
            {
                const float* from = in != nullptr ? in[1] : nullptr;
                if (from == nullptr)
                    ze::detail::ZeroBuffer(out[1], n);
                else if (!m_channelModeLines.empty())
                    m_channelModeLines[0].Process(from, out[1], n);
                else
                    ze::detail::CopyBuffer(from, out[1], n);
            };
            switch (mode)
            {
            case 1:
            case 7:
                dryToSecond();
                ProcessBypassed(out[1], n, true);
                break;
            case 2:
            case 8:
                dryToSecond();
                ProcessBypassed(out[1], n, true);
                if (in != nullptr)
                    std::swap(in[0], in[1]);
                std::swap(out[0], out[1]);
                break;
            case 3:
                dryToSecond();
                ProcessBypassed(out[1], n, true);
                DecodeMidSide(out[0], out[1], n);
                break;
            case 4:
                dryToSecond();
                ProcessBypassed(out[1], n, true);
                if (in != nullptr)
                    std::swap(in[0], in[1]);
                // Side was processed in the first position, so the pointers must be exchanged
                // before decoding, which expects mid first. Decoding side 0.3 and mid 0.5 in the
                // wrong order would give 0.8 and -0.2 instead of 0.8 and 0.2.
                std::swap(out[0], out[1]);
                DecodeMidSide(out[0], out[1], n);
                break;
            case 9:
                // Unlike mode 3, side is dropped rather than passed through, so decoding puts the
                // processed mid equally on both channels.
                ze::detail::ZeroBuffer(out[1], n);
                ProcessBypassed(out[1], n, true);
                DecodeMidSide(out[0], out[1], n);
                break;
            case 10:
                // Here mid is the silent part, so decoding yields side on the first channel and
                // its negative on the second.
                ze::detail::ZeroBuffer(out[1], n);
                ProcessBypassed(out[1], n, true);
                std::swap(out[0], out[1]);
                if (in != nullptr)
                    std::swap(in[0], in[1]);
                DecodeMidSide(out[0], out[1], n);
                break;
            case 5: DecodeMidSide(out[0], out[1], n); break;
            default: break;
            }
        }
    }
    else if (mode == 11 || mode == 12)
    {
        // Volumes are indexed by channel only, so a channel has the same gain on every output bus.
        // Channels beyond the end of the volume list keep their level.
        for (int32_t b = 0; b < m_outputBusCount; ++b)
            for (int32_t c = 0; c < m_processedChannels && c < static_cast<int32_t>(m_surround.volumes.size()); ++c)
            {
                float* out = outputs[b * s + c];
                // Read relaxed: the channel settings window's volume controls write it while blocks run.
                const float volume =
                    static_cast<float>(std::atomic_ref<double>(m_surround.volumes[static_cast<size_t>(c)])
                                           .load(std::memory_order_relaxed));
                // The gain is read once before the sample loop, so it holds for the whole block;
                // 0.5 turns a sample of 0.8 into 0.4.
                if (out != nullptr && volume != 1.0f)
                    for (int32_t k = 0; k < n; ++k)
                        out[k] *= volume;
            }
    }
}

// Moves the pointers of the enabled channels to the front of each bus, after the disabled channels
// have received their input. The arrays are changed in place and not restored here.
void ZeAudioPlugin::CompactSurroundChannels(float** inputs, float** outputs, int32_t n)
{
    const int32_t s = m_stride;
    const int32_t p = m_processedChannels;
    int32_t enabled = 0;
    for (int32_t c = 0; c < p && c < static_cast<int32_t>(m_workingEnabled.size()); ++c)
        enabled += m_workingEnabled[static_cast<size_t>(c)] != 0 ? 1 : 0;
    // With every slot of the stride enabled there is no gap to close.
    if (enabled >= s)
        return;
    const int32_t ib = inputs != nullptr ? m_inputBusCount : 0;
    const int32_t ob = m_outputBusCount;
    // Disabled channels receive their input, lined up with the processed ones by the latency.
    for (int32_t b = 0; b < std::min(ib, ob); ++b)
        for (int32_t c = 0; c < p; ++c)
        {
            if (m_workingEnabled[static_cast<size_t>(c)] != 0)
                continue;
            float* from = inputs[b * s + c];
            float* to = outputs[b * s + c];
            if (m_channelModeLines.empty())
                ze::detail::CopyBuffer(from, to, n);
            else
                ze::detail::PassThrough(m_channelModeLines[static_cast<size_t>(b * p + c)], from, to, n);
        }
    auto compact = [&](float** pointers, int32_t buses)
    {
        for (int32_t b = 0; b < buses; ++b)
        {
            // j never runs ahead of c, so no pointer is overwritten before it has been read. Flags
            // 1, 0, 1, 1 turn A, B, C, D into A, C, D and a null.
            int32_t j = 0;
            for (int32_t c = 0; c < p; ++c)
                if (m_workingEnabled[static_cast<size_t>(c)] != 0)
                    pointers[b * s + j++] = pointers[b * s + c];
            // Clearing the rest keeps stale duplicates of moved pointers out of the unused slots.
            for (; j < s; ++j)
                pointers[b * s + j] = nullptr;
        }
    };
    if (ib > 0)
        compact(inputs, ib);
    compact(outputs, ob);
}
