// The device back ends: ALSA PCM from a device thread ("Default", "DirectSound") and JACK (the ASIO role).
#include "audio/devices/ZeSoundCardDevice.h"

#include "core/ZeException.h"
#include "core/threads/ZeThread.h"
#include "platform/ZeSoundOutput.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
[[noreturn]] void Raise(const char* text)
{
    throw ZeException(ZeString(), ZeString::FromUTF8(text));
}

std::string ToUTF8(const ZeString& text)
{
    return text.ToUTF8();
}
} // namespace

// ---- ALSA PCM devices ----------------------------------------------------------------------------

ZeSoundCardDevicePCM::ZeSoundCardDevicePCM(const Texts& texts, bool prefill)
    : m_texts(texts)
    , m_prefill(prefill)
    , m_pcmName("default")
    , m_pcm(std::make_unique<ZePcmOutput>())
{
}

ZeSoundCardDevicePCM::~ZeSoundCardDevicePCM()
{
    Close();
}

bool ZeSoundCardDevicePCM::WriteBlock()
{
    ProcessBlock();
    const ZeSampleBuffer& block = m_groups[0];
    int16_t* out = m_pcmBlock.get();
    const size_t samples = static_cast<size_t>(m_bufferSize) * static_cast<size_t>(m_channelsPerGroup);
    // A processor that left group 0 in another shape gets silence rather than a write past the block.
    if (block.GetLength() == m_bufferSize && block.GetChannelCount() == m_channelsPerGroup && block.HasStorage())
    {
        void* target = out;
        block.ExportPCM(&target, true, false, 16, false);
    }
    else
        std::memset(out, 0, samples * sizeof(int16_t));
    return m_pcm->Write(out, m_bufferSize);
}

void ZeSoundCardDevicePCM::Open(ZeSoundCardProcessor* processor)
{
    Close();
    m_bitsPerSample = 16;
    m_channelGroups = 1;
    if (!m_pcm->Open(ToUTF8(m_pcmName)))
        Raise(m_texts.open);
    // A rate or block size below one (a damaged settings file) is no format the card can take.
    const bool playable = m_sampleRate >= 1.0 && m_sampleRate <= 2147483647.0 && m_bufferSize >= 1;
    if (!playable || !m_pcm->Configure(m_channelsPerGroup, static_cast<int32_t>(m_sampleRate), m_bufferSize))
    {
        m_pcm->Close();
        Raise(m_texts.format);
    }
    m_sampleRate = m_pcm->GetRate();
    ZeSoundCardDevice::Open(processor);
    m_pcmBlock =
        std::make_unique<int16_t[]>(static_cast<size_t>(m_bufferSize) * static_cast<size_t>(m_channelsPerGroup));
    m_healthy = true;
    m_running = false;
    m_pausePending = false;
    // Both halves of the double buffer hold their first blocks before playing starts.
    if (m_prefill)
        for (int32_t i = 0; i < 2; ++i)
            if (!WriteBlock())
            {
                Close();
                Raise(m_texts.buffer);
            }
    m_stop = false;
    m_thread = std::make_unique<ZeThread>();
    m_thread->SetBody([this] { return Thread(); });
    m_thread->SetPriority(m_threadPriority);
    m_thread->Start();
}

int32_t ZeSoundCardDevicePCM::Thread()
{
    // Real-time scheduling where the system's limits allow it; else the level set at the start.
    ZeSetAudioThreadPriority(m_threadPriority);
    std::unique_lock<std::mutex> lock(m_mutex);
    m_threadId = std::this_thread::get_id();
    for (;;)
    {
        m_changed.wait(lock, [this] { return m_stop || m_running; });
        if (m_stop)
            break;
        m_inBlock = true;
        lock.unlock();
        bool written = false;
        try
        {
            written = WriteBlock();
        }
        catch (...)
        {
            // A failing block ends the thread: the device stays silent until it is closed.
        }
        lock.lock();
        m_inBlock = false;
        if (!written)
        {
            m_healthy = false;
            m_running = false;
            m_changed.notify_all();
            break;
        }
        if (m_pausePending)
        {
            // The processor paused its own device during the block: the PCM stops after the block.
            // Resume waits on the lock meanwhile, so the PCM is never used from two threads at once.
            m_pausePending = false;
            m_pcm->Pause();
        }
        m_changed.notify_all();
    }
    m_threadId = std::thread::id();
    return 0;
}

void ZeSoundCardDevicePCM::Pause()
{
    if (!m_pcm->IsOpen())
        Raise(m_texts.notInitialized);
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_running = false;
        if (std::this_thread::get_id() == m_threadId)
        {
            m_pausePending = true;
            return;
        }
        m_changed.wait(lock, [this] { return !m_inBlock; });
    }
    if (!m_pcm->Pause() && m_texts.pause)
        Raise(m_texts.pause);
}

void ZeSoundCardDevicePCM::Resume()
{
    if (!m_pcm->IsOpen())
        Raise(m_texts.notInitialized);
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // After a pause from inside a block, that block is finished (and the PCM paused) first.
        if (std::this_thread::get_id() != m_threadId)
            m_changed.wait(lock, [this] { return !m_inBlock; });
        if (m_running || !m_healthy)
            return;
        m_pausePending = false;
    }
    if (!m_pcm->Start() && m_texts.resume)
        Raise(m_texts.resume);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_running = true;
    }
    m_changed.notify_all();
}

void ZeSoundCardDevicePCM::Close()
{
    // The thread ends before anything it uses is freed.
    if (m_thread)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
            m_running = false;
        }
        m_changed.notify_all();
        m_thread->RequestStop();
        m_thread->Stop(ZeThread::kInfinite);
        m_thread.reset();
    }
    m_pcm->Close();
    FreeGroupBuffers();
    m_pcmBlock.reset();
}

ZeSoundCardDeviceWinMM::ZeSoundCardDeviceWinMM()
    : ZeSoundCardDevicePCM({"Could not create WinMM soundcard device.", "Could not create WinMM soundcard device.",
                            "Error creating audio device buffer.", "WinMM sound card device has not been initialized.",
                            "Error pausing audio device.", "Error resuming audio device."},
                           true)
{
}

ZeSoundCardDeviceDirectSound::ZeSoundCardDeviceDirectSound()
    : ZeSoundCardDevicePCM({"Could not create a direct-sound object instance.",
                            "Could not set up direct-sound buffer format.",
                            "Could not create secondary direct-sound buffer.",
                            "Direct-sound device has not been initialized.", nullptr, nullptr},
                           false)
{
}

// ---- JACK (the ASIO role) ------------------------------------------------------------------------

ZeSoundCardDeviceASIO::ZeSoundCardDeviceASIO(const ZeString& driverName)
    : m_driverName(driverName)
    , m_jack(std::make_unique<ZeJackOutput>())
{
    m_isASIO = true;
}

ZeSoundCardDeviceASIO::~ZeSoundCardDeviceASIO()
{
    ZeLockGuard guard(m_lock, true, 1);
    CloseUnlocked();
}

void ZeSoundCardDeviceASIO::CloseUnlocked() noexcept
{
    // Closing the client stops JACK's thread and unregisters the ports: no block runs after it.
    if (m_started)
    {
        m_jack->Deactivate();
        m_started = false;
    }
    m_buffersCreated = false;
    m_driverInitialised = false;
    if (m_driverLoaded)
    {
        m_jack->Close();
        m_driverLoaded = false;
    }
}

void ZeSoundCardDeviceASIO::Close()
{
    ZeLockGuard guard(m_lock, true, 1);
    CloseUnlocked();
}

void ZeSoundCardDeviceASIO::Open(ZeSoundCardProcessor* processor)
{
    Close();
    if (!m_driverName.EqualsNoCase(ZeString("JACK")) || !m_jack->Open("ZeVellumar"))
        Raise("ASIO driver not found.");
    m_driverLoaded = true;
    m_driverInitialised = true;
    const std::vector<std::string> playback = m_jack->GetPlaybackPorts();
    m_bufferSize = m_jack->GetBufferSize();
    if (m_bufferSize <= 0)
        Raise("Could not retrieve ASIO buffer size.");
    m_sampleRate = m_jack->GetSampleRate();
    if (m_sampleRate <= 0)
        Raise("Could not retrieve ASIO sample rate.");
    m_channelCount = std::min<int32_t>(static_cast<int32_t>(playback.size()), kMaxGroups);
    m_channelGroups = m_channelsPerGroup > 0 ? m_channelCount / m_channelsPerGroup : 0;
    m_channelCount = m_channelGroups * m_channelsPerGroup;
    m_channelNames.Free();
    int32_t k = 0;
    for (int32_t g = 0; g < m_channelGroups; ++g)
    {
        ZeArray<ZeString> names;
        for (int32_t c = 0; c < m_channelsPerGroup; ++c, ++k)
            names.Add(ZeString::FromUTF8(playback[static_cast<size_t>(k)]));
        m_channelNames.Add(names.Join(ZeString(" + ")));
    }
    if (!m_jack->RegisterOutputs(m_channelCount, [this](int32_t frames, float* const* buffers, int32_t count)
                                 { Process(frames, buffers, count); }))
        Raise("Could not create ASIO buffers.");
    m_buffersCreated = true;
    ZeSoundCardDevice::Open(processor);
    m_latency = static_cast<int32_t>(std::lround(m_jack->GetOutputLatency() * 1000.0 / m_sampleRate));
}

void ZeSoundCardDeviceASIO::Process(int32_t frames, float* const* buffers, int32_t count)
{
    // JACK's thread must never wait on a device that is being closed (closing waits for this
    // callback): while the lock is taken elsewhere, or the server's block differs from the
    // device's, the cycle is silent.
    const bool locked = m_lock.Lock(false, 1, false);
    bool filled = false;
    if (locked && frames == m_bufferSize && count == m_channelCount)
    {
        try
        {
            ProcessBlock();
            int32_t k = 0;
            for (int32_t g = 0; g < m_channelGroups; ++g)
                for (int32_t c = 0; c < m_channelsPerGroup; ++c, ++k)
                {
                    const float* source = m_groups[g].GetChannel(c);
                    if (source && m_groups[g].GetLength() >= frames)
                        std::memcpy(buffers[k], source, static_cast<size_t>(frames) * sizeof(float));
                    else
                        std::memset(buffers[k], 0, static_cast<size_t>(frames) * sizeof(float));
                }
            filled = true;
        }
        catch (...)
        {
            // No exception crosses JACK's frame; the cycle stays silent.
        }
    }
    if (locked)
        m_lock.Unlock(1);
    if (!filled)
        for (int32_t i = 0; i < count; ++i)
            std::memset(buffers[i], 0, static_cast<size_t>(frames) * sizeof(float));
}

void ZeSoundCardDeviceASIO::Pause()
{
    if (!m_started)
        return;
    if (!m_jack->Deactivate())
        Raise("ASIO sound card device could not be paused.");
    m_started = false;
}

void ZeSoundCardDeviceASIO::Resume()
{
    if (!m_buffersCreated || !m_jack->Activate())
        Raise("ASIO sound card device could not be resumed.");
    m_started = true;
}

ZeString ZeSoundCardDeviceASIO::GetPortName(int32_t channel) const
{
    return ZeString::FromUTF8(m_jack->GetPortName(channel));
}
