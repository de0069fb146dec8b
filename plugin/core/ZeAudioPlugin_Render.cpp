// ZeAudioPlugin::RenderNote: an offline render of one note through the locked block path.
#include "plugin/core/ZeAudioPlugin.h"

#include "audio/midi/ZeMIDIStatus.h"
#include "core/threads/ZeLock.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// Renders one note into the caller's buffers by sending a note-on through the ordinary block path
// in chunks of up to 1024 samples. Both locks are held throughout, and since ResetAndReportLatency
// takes them again, they must allow re-entry by the same thread. The reset comes before the note
// is scheduled because the set-up empties the MIDI queue, and before the channel counts are read
// because it resolves them. A second reset at the end clears what the render left queued. No
// note-off is sent.
void ZeAudioPlugin::RenderNote(float** outputs, int32_t length, int32_t note, double velocity)
{
    ZeLockGuard plugin(*m_pluginLock, true, 1);
    ZeLockGuard process(*m_processLock, true, 1);
    ResetAndReportLatency();

    const uint8_t message[4] = {kMidiNoteOn, static_cast<uint8_t>(note & 0x7F),
                                static_cast<uint8_t>(std::clamp<long>(std::lround(velocity * 127.0), 0, 127)), 1};
    ScheduleMIDIEvent(0, message);

    ZeAudioTimeInfo time;
    time.tempo = 120.0;
    time.flags = ZeAudioTimeInfo::kPlaying;

    constexpr int32_t kChunk = 1024;
    const int32_t busesIn = m_inputBusCount;
    const int32_t busesOut = m_outputBusCount;
    const int32_t channels = m_activeChannels;
    const size_t pointerCount = static_cast<size_t>(std::max(1, std::max(busesIn, busesOut) * m_stride));
    std::vector<float> silence(static_cast<size_t>(std::max(busesIn, 1) * std::max(channels, 1) * kChunk), 0.0f);
    std::vector<float*> in(pointerCount, nullptr);
    for (int32_t b = 0; b < busesIn; ++b)
        for (int32_t c = 0; c < channels; ++c)
            in[static_cast<size_t>(b * m_stride + c)] =
                silence.data() + static_cast<size_t>((b * channels + c) * kChunk);

    for (int32_t b = 0; b < busesOut; ++b)
        for (int32_t c = 0; c < channels; ++c)
            if (float* channel = outputs[b * m_stride + c])
                std::memset(channel, 0, sizeof(float) * static_cast<size_t>(std::max(length, 0)));

    std::vector<float*> out(pointerCount, nullptr);
    // A length of 2500 runs as chunks of 1024, 1024 and 452 samples; a length of 0 or less
    // processes none.
    for (int32_t done = 0; done < length;)
    {
        const int32_t n = std::max(1, std::min(kChunk, length - done));
        for (int32_t b = 0; b < busesOut; ++b)
            for (int32_t c = 0; c < channels; ++c)
            {
                float* channel = outputs[b * m_stride + c];
                out[static_cast<size_t>(b * m_stride + c)] = channel != nullptr ? channel + done : nullptr;
            }
        ProcessBlockLocked(busesIn > 0 ? in.data() : nullptr, out.data(), n, time);
        done += n;
    }
    ResetAndReportLatency();
}
