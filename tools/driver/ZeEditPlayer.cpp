// ZeEditPlayer: the "edit" command's real-time play through an ALSA PCM, the JACK server or nothing.
#include "tools/driver/ZeEditPlayer.h"

#include "core/ZeException.h"
#include "platform/ZeCrashGuard.h"
#include "platform/ZeSoundOutput.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/core/ZeAudioPluginInterface.h"
#include "tools/driver/ZeToolsDriver.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

namespace
{
/// The thread priority index the devices play at ("Highest"; real-time where the system allows it).
constexpr int32_t kDevicePriority = 5;
} // namespace

// The host must already have its plug-in attached, because the channel counts are read from it
// once, here. A plug-in without input or output buses still gets one bus of channels, so the
// modulo on m_outputs.size() in Process never divides by zero.
ZeEditPlayer::ZeEditPlayer(ZeAudioPluginInterface& host)
    : m_host(host)
{
    ZeAudioPlugin& plugin = *host.GetPlugin();
    const int32_t stride = plugin.GetStride();
    const int32_t inputs = std::max(1, plugin.GetInputBusCount()) * stride;
    const int32_t outputs = std::max(1, plugin.GetOutputBusCount()) * stride;
    m_inputs.assign(static_cast<size_t>(std::max(inputs, 1)), std::vector<float>(kChunk, 0.0f));
    m_outputs.assign(static_cast<size_t>(std::max(outputs, 1)), std::vector<float>(kChunk, 0.0f));
    // These pointers go to ProcessAudio for every block, so the channel vectors must not be
    // resized or replaced after this point.
    for (auto& channel : m_inputs)
        m_inputPointers.push_back(channel.data());
    for (auto& channel : m_outputs)
        m_outputPointers.push_back(channel.data());
}

// The silent thread and the device use this object's buffers and the host, so both have to end
// before any member is destroyed.
ZeEditPlayer::~ZeEditPlayer()
{
    Stop();
}

void ZeEditPlayer::LoadInput(const ZeString& path)
{
    // Loading into a local buffer leaves the previous input in place when the loader throws or the
    // file turns out empty. The length and channel checks also protect RenderChunk, which takes
    // remainders by both numbers.
    ZeSampleBuffer file;
    file.LoadFile(path);
    if (file.GetLength() <= 0 || file.GetChannelCount() <= 0)
        throw ZeException(ZeString(), ZeString::FromUTF8("The file " + path.ToUTF8() + " holds no audio."));
    m_file = std::move(file);
    m_hasFile = true;
    m_position = 0;
}

std::vector<std::string> ZeEditPlayer::ListDevices()
{
    std::vector<std::string> names;
    // The same spelling that Start compares with to choose the JACK server.
    if (ZeJackOutput::ServerAnswers())
        names.emplace_back("jack");
    for (const std::string& name : ZePcmOutput::ListDevices())
        names.push_back(name);
    return names;
}

std::string ZeEditPlayer::Start(const std::string& device)
{
    Stop();
    // The server is only asked when no name is given; a named "jack" is tried even if nothing
    // answers, and then fails in Open with a text.
    const bool jack = device == "jack" || (device.empty() && ZeJackOutput::ServerAnswers());
    const std::string pcm = device.empty() ? "default" : device;
    const std::string description = jack ? std::string("JACK") : "ALSA PCM \"" + pcm + "\"";
    std::unique_ptr<ZeSoundCardDevice> made;
    if (jack)
        made = std::make_unique<ZeSoundCardDeviceASIO>(ZeString("JACK"));
    else
    {
        // Name, rate and buffer size are set while the concrete type is at hand. The JACK device
        // gets none of them, and Prepare adapts to the rate it reports.
        auto alsa = std::make_unique<ZeSoundCardDeviceDirectSound>();
        alsa->SetPCMName(ZeString::FromUTF8(pcm));
        alsa->SetSampleRate(kSampleRate);
        alsa->SetBufferSize(kPCMBlock);
        made = std::move(alsa);
    }
    made->SetChannelsPerGroup(2);
    made->SetThreadPriority(kDevicePriority);
    std::string failure;
    try
    {
        made->Open(this);
        if (made->GetChannelGroups() < 1)
            failure = "it has no stereo output";
        else
            made->Resume();
    }
    catch (const ZeException& error)
    {
        failure = error.GetMessage().ToUTF8();
        if (jack && device.empty())
            failure += " (no JACK server answers)";
    }
    // The device is closed and destroyed before the silent thread starts, so two threads never
    // render at once. An error while closing is dropped, since the first failure is the one
    // reported.
    if (!failure.empty())
    {
        try
        {
            made->Close();
        }
        catch (const ZeException&)
        {
        }
        made.reset();
        StartSilent();
        return "No sound device could be opened (" + description + ": " + failure +
               "); the plug-in plays silently. edit --list-devices lists the devices.";
    }
    m_device = std::move(made);
    m_description = description;
    return std::string();
}

void ZeEditPlayer::StartSilent()
{
    Stop();
    // Prepare may resample the file and resets the position, so it has to finish before the thread
    // that reads both exists.
    Prepare(ZeSoundCardFormat{});
    m_stop = false;
    m_silent = std::thread(
        [this]
        {
            ZeCrashGuard::PrepareThread();
            RunSilent();
        });
    // Only the silent thread waits on m_wake, so the listener is set here and not when a device
    // plays.
    if (ZeAudioPlugin* plugin = m_host.GetPlugin())
        plugin->SetQueuedEventListener(this);
}

void ZeEditPlayer::Stop() noexcept
{
    if (m_device)
    {
        try
        {
            m_device->Pause();
            m_device->Close();
        }
        catch (const ZeException&)
        {
            // A device that fails to pause is closed by its destructor, which ends its thread first.
        }
        m_device.reset();
    }
    if (m_silent.joinable())
    {
        // The order matters: the listener is detached first, then the stop flag is set, and only
        // then is the wait ended. A thread woken before the flag was set could go back to waiting
        // for several blocks.
        if (ZeAudioPlugin* plugin = m_host.GetPlugin())
            plugin->SetQueuedEventListener(nullptr);
        m_stop = true;
        OnEventQueued();
        m_silent.join();
    }
    m_description.clear();
}

void ZeEditPlayer::Prepare(const ZeSoundCardFormat& format)
{
    // The device's rate holds (JACK's is the server's): the plug-in and the file follow it.
    const double rate = format.sampleRate > 0.0 ? format.sampleRate : kSampleRate;
    if (std::fabs(m_host.GetPlugin()->GetSampleRate() - rate) > 1e-9)
        m_host.SetSampleRate(rate);
    // The file is replaced by its resampled form, so its length changes with the rate: 44100
    // samples at 44.1 kHz become 48000 at 48 kHz. The clamp keeps at least one sample for the
    // loop's remainder and stays within int32_t.
    if (m_hasFile && std::fabs(m_file.GetSampleRate() - rate) > 1e-9 && m_file.GetSampleRate() > 0.0)
    {
        const double length = std::round(m_file.GetLength() * rate / m_file.GetSampleRate());
        m_file.Resample(static_cast<int32_t>(std::clamp(length, 1.0, 2147483000.0)), true, false);
        m_file.SetSampleRate(rate);
    }
    m_position = 0;
}

void ZeEditPlayer::RenderChunk(int32_t frames) noexcept
{
    if (m_hasFile)
    {
        const int32_t length = m_file.GetLength();
        const int32_t channels = m_file.GetChannelCount();
        // The file loops: copied in runs up to its end and again from its start.
        for (size_t c = 0; c < m_inputs.size(); ++c)
        {
            // File channels repeat over the inputs: a stereo file feeds four inputs as 0, 1, 0, 1.
            const float* source = m_file.GetChannel(static_cast<int32_t>(c) % channels);
            float* target = m_inputs[c].data();
            int64_t p = m_position % length;
            // With a length of 1000, position 900 and 256 frames, the first run copies 100 samples
            // and the second 156 from the start, leaving the position at 156. A file shorter than
            // the chunk simply takes more runs.
            for (int32_t done = 0; done < frames;)
            {
                const int32_t run = static_cast<int32_t>(std::min<int64_t>(frames - done, length - p));
                std::copy(source + p, source + p + run, target + done);
                done += run;
                p = (p + run) % length;
            }
        }
        m_position = (m_position + frames) % length;
    }
    else
    {
        for (int32_t k = 0; k < frames; ++k)
        {
            const float v = ZeToolsDriver::TestSignal(m_position + k);
            for (auto& channel : m_inputs)
                channel[static_cast<size_t>(k)] = v;
        }
        m_position += frames;
    }
    m_host.ProcessAudio(m_inputPointers.data(), m_outputPointers.data(), frames);
    // Only the rendering thread writes the peak, so a plain load and store is enough. It is not
    // reset by Stop or Start, and a NaN sample leaves it unchanged because the comparison in
    // std::max is false.
    float peak = m_peak.load(std::memory_order_relaxed);
    for (const auto& channel : m_outputs)
        for (int32_t k = 0; k < frames; ++k)
            peak = std::max(peak, std::fabs(channel[static_cast<size_t>(k)]));
    m_peak.store(peak, std::memory_order_relaxed);
}

void ZeEditPlayer::Process(ZeSampleBuffer* groupBuffers)
{
    ZeSampleBuffer& group = groupBuffers[0];
    const int32_t length = group.GetLength();
    const int32_t channels = std::min(group.GetChannelCount(), 2);
    // A block of 600 frames is rendered as 256, 256 and 88. A plug-in with a single output channel
    // is copied to both sides by the remainder below.
    for (int32_t done = 0; done < length;)
    {
        const int32_t n = std::min(kChunk, length - done);
        RenderChunk(n);
        for (int32_t c = 0; c < channels; ++c)
            std::memcpy(group.GetChannel(c) + done, m_outputs[static_cast<size_t>(c) % m_outputs.size()].data(),
                        static_cast<size_t>(n) * sizeof(float));
        done += n;
    }
}

void ZeEditPlayer::RunSilent() noexcept
{
    using Clock = std::chrono::steady_clock;
    // 256 frames at 48 kHz last about 5.33 ms.
    const auto blockTime =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kChunk / kSampleRate));
    auto next = Clock::now();
    while (!m_stop.load(std::memory_order_relaxed))
    {
        // Every block whose time has come, each in its place in the input and the plug-in's time.
        do
        {
            RenderChunk(kChunk);
            // The due time advances by whole blocks instead of restarting from the clock, so a
            // late wake-up is caught up and does not add drift.
            next += blockTime;
        } while (next <= Clock::now() && !m_stop.load(std::memory_order_relaxed));
        WaitForNextBlocks(next, blockTime);
    }
}

void ZeEditPlayer::WaitForNextBlocks(std::chrono::steady_clock::time_point next,
                                     std::chrono::steady_clock::duration blockTime) noexcept
{
    // A sleeping plug-in's block is silence in and out: until its input sounds or something is
    // queued for it, the blocks can wait and be rendered together. The input is looked at ahead;
    // what is queued ends the wait (OnEventQueued).
    const ZeAudioPlugin* plugin = m_host.GetPlugin();
    // Looks 8 * 256 = 2048 frames ahead, as many as the long wait can postpone.
    if (plugin == nullptr || !plugin->IsSleepingFlag() || !IsInputSilentAhead(int64_t{kSleepingBlocks} * kChunk))
    {
        std::this_thread::sleep_until(next);
        return;
    }
    // Waking seven blocks after next makes eight blocks due, which RunSilent then renders in one
    // go. An earlier release renders at least the block at next, ahead of its time.
    m_wake.WaitUntil(next + (kSleepingBlocks - 1) * blockTime);
}

bool ZeEditPlayer::IsInputSilentAhead(int64_t frames) const noexcept
{
    if (!m_hasFile)
        return false;
    const int32_t length = m_file.GetLength();
    if (length <= 0)
        return false;
    for (int32_t c = 0; c < m_file.GetChannelCount(); ++c)
    {
        const float* samples = m_file.GetChannel(c);
        int64_t p = m_position % length;
        // Only exact zeros count as silence, so even very faint noise keeps the thread waking for
        // each block. The position is read but not moved.
        for (int64_t k = 0; k < frames; ++k, p = p + 1 < length ? p + 1 : 0)
            if (samples[p] != 0.0f)
                return false;
    }
    return true;
}

void ZeEditPlayer::OnEventQueued() noexcept
{
    // A unit already there ends the next wait at once, which is what a second event asks for too.
    m_wake.Release();
}
