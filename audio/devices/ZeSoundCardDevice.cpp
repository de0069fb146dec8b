// ZeSoundCardDevice: the common part of every device, settings, the device list and the sound helpers.
#include "audio/devices/ZeSoundCardDevice.h"

#include "core/ZeException.h"
#include "core/ZeVariant.h"
#include "core/text/ZeHashedString.h"
#include "core/threads/ZeThread.h"
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeCrashGuard.h"
#include "platform/ZeSoundOutput.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <thread>

namespace
{
// Entries from g_asioStart on are the low-latency driver names, the only part of the list that
// CreateDevice searches. InitializeDeviceList appends without clearing, so ReleaseDeviceList has
// to come before a second initialization or the names appear twice. No lock guards the two
// variables.
ZeArray<ZeString> g_deviceList;
int32_t g_asioStart = 0;
} // namespace

ZeSoundCardDevice::ZeSoundCardDevice() = default;

ZeSoundCardDevice::~ZeSoundCardDevice()
{
    // A back end's own destructor has run its close by now, so no audio thread is still filling
    // these buffers.
    FreeGroupBuffers();
}

void ZeSoundCardDevice::Open(ZeSoundCardProcessor* processor)
{
    // The length of one block in whole milliseconds, truncated: 1024 frames at 48000 Hz are 21.33
    // ms and give 21. The JACK device replaces the value with the server's output latency after
    // this call.
    m_latency = static_cast<int32_t>(m_bufferSize * 1000.0 / m_sampleRate);
    AllocateGroupBuffers();
    {
        // Keeps a SetRecording on another thread from growing the buffer while it is being
        // reshaped.
        ZeLockGuard guard(m_recordingLock, true, 1);
        m_recordingBuffer.Clear();
        m_recordingBuffer.SetChannelCount(m_channelsPerGroup);
        m_recordingBuffer.SetSampleRate(m_sampleRate);
        // A recording switched on before Open gets its room here, off the audio thread.
        if (m_recording.load(std::memory_order_acquire))
            MakeRecordingRoom();
    }
    m_processor = processor;
    if (processor)
    {
        // The back end has settled rate, block size and group count before it calls this method,
        // and it makes its first block only after the method returns. So Prepare sees the final
        // format and precedes every Process of this opening.
        processor->device = this;
        ZeSoundCardFormat format;
        format.sampleRate = m_sampleRate;
        format.channelGroups = m_channelGroups;
        format.channelsPerGroup = m_channelsPerGroup;
        format.bitsPerSample = m_bitsPerSample;
        format.isASIO = m_isASIO;
        format.bufferSize = m_bufferSize;
        processor->Prepare(format);
    }
}

void ZeSoundCardDevice::ProcessBlock()
{
    if (m_processor)
        m_processor->Process(m_groups);
    // The acquire pairs with the release store in SetRecording: a block that sees true also sees
    // the room made before it.
    if (!m_recording.load(std::memory_order_acquire))
        return;
    // Refused only while a switch-on grows the room: this block comes before that switch.
    if (!m_recordingLock.TryLockInline())
        return;
    const ZeSampleBuffer& source = m_groups[0];
    const int32_t n = source.GetLength();
    const int32_t m = m_recordingBuffer.GetLength();
    const int32_t sourceChannels = source.GetChannelCount();
    // Only the room made off the audio thread is filled: a full recording keeps what it has.
    const int32_t taken = std::min(n, m_recordingBuffer.GetCapacity() - m);
    // With a capacity of 9600 frames and 9000 recorded, a block of 1024 gives taken = 600; the
    // next block gives 0 and is skipped.
    if (taken > 0 && sourceChannels > 0 && m_recordingBuffer.HasStorage())
    {
        // Within the capacity the wrap form only moves the length; the plain form would make new
        // storage for a buffer that is still empty.
        m_recordingBuffer.SetLength(m + taken, false, true);
        // The channel index wraps around the source's count: a mono group 0 fills both channels of
        // a stereo recording, while source channels beyond the recording's count are dropped.
        for (int32_t c = 0; c < m_recordingBuffer.GetChannelCount(); ++c)
            std::memcpy(m_recordingBuffer.GetChannel(c) + m, source.GetChannel(c % sourceChannels),
                        static_cast<size_t>(taken) * sizeof(float));
    }
    m_recordingLock.UnlockInline();
}

void ZeSoundCardDevice::SetRecording(bool recording)
{
    if (!recording)
    {
        // No lock is taken, so a block that has already passed its check of the flag may still
        // append its samples after this returns.
        m_recording.store(false, std::memory_order_release);
        return;
    }
    if (m_recording.load(std::memory_order_acquire))
        return;
    ZeLockGuard guard(m_recordingLock, true, 1);
    MakeRecordingRoom();
    // Set last, so that an exception from MakeRecordingRoom leaves the recording off.
    m_recording.store(true, std::memory_order_release);
}

void ZeSoundCardDevice::MakeRecordingRoom()
{
    ZeSampleBuffer& r = m_recordingBuffer;
    const int32_t channels = r.GetChannelCount();
    // Before the first Open the buffer has no channels yet; Open makes the room then.
    if (channels <= 0)
        return;
    constexpr int64_t kDefaultSeconds = 600;
    // At 48000 Hz the default is 48000 × 600 = 28,800,000 frames. The lower bound of 1.0 keeps the
    // room positive for a zero or negative rate.
    const int64_t room =
        m_recordingRoom > 0 ? m_recordingRoom : static_cast<int64_t>(std::max(m_sampleRate, 1.0)) * kDefaultSeconds;
    const int32_t length = r.GetLength();
    // The room counts from what is already recorded: 1000 frames held and a room of 48000 want
    // 49000. The sum is formed in 64 bits and capped, so the narrowing cannot overflow.
    const int32_t wanted = static_cast<int32_t>(std::min<int64_t>(length + room, INT32_MAX - 8));
    if (r.HasStorage() && r.GetCapacity() >= wanted)
        return;
    if (length == 0)
    {
        r.Reserve(channels, wanted);
        return;
    }
    // Grown with the samples kept, then back to the recorded length: the storage stays.
    r.SetLength(wanted, false, false);
    r.SetLength(length, false, false);
}

void ZeSoundCardDevice::AllocateGroupBuffers()
{
    // SetChannelGroups stores any count, so the loop also stops at the end of the array.
    for (int32_t i = 0; i < m_channelGroups && i < kMaxGroups; ++i)
    {
        m_groups[i].Clear();
        m_groups[i].SetSampleRate(m_sampleRate);
        m_groups[i].SetSize(m_channelsPerGroup, m_bufferSize);
    }
}

void ZeSoundCardDevice::FreeGroupBuffers() noexcept
{
    for (int32_t i = 0; i < m_channelGroups && i < kMaxGroups; ++i)
        m_groups[i].Clear();
}

void ZeSoundCardDevice::SilenceGroupBuffers() noexcept
{
    for (int32_t i = 0; i < m_channelGroups && i < kMaxGroups; ++i)
        m_groups[i].Zero();
}

ZeString ZeSoundCardDevice::GetChannelInfo(int32_t index) const
{
    if (index < 0 || index >= m_channelGroups)
        throw ZeException(ZeString(), ZeString("Invalid channel index to get info about."));
    // There is one name per group, not per channel: the JACK device joins the port names of a
    // group with " + ".
    if (index < m_channelNames.Count())
        return m_channelNames[index];
    return ZeString("Undefined");
}

// ---- settings and the device list ----------------------------------------------------------------

const char* const* ZeSoundCardDevice::GetThreadPriorityNames() noexcept
{
    return ZeThread::kPriorityNames;
}

std::unique_ptr<ZeSoundCardDevice> ZeSoundCardDevice::CreateDevice(ZeXMLElement& element)
{
    const ZeString name = element.GetAttributeString("Device", ZeString("DirectSound"));
    // GetAttribute takes no name and reads the attribute that HasAttribute has just found, so each
    // pair of calls must stay together.
    const int32_t sampleRate = element.HasAttribute("SampleRate") ? element.GetAttribute().ToInt() : 48000;
    const int32_t bufferSize = element.HasAttribute("BufferSize") ? element.GetAttribute().ToInt() : 1024;
    int32_t priority = 5;
    if (element.HasAttribute("ThreadPriority"))
    {
        const ZeString text = element.GetAttribute().ToString();
        // A missing attribute leaves 5, while one whose text matches no priority name gives 3.
        priority = 3;
        for (int32_t i = 0; i < ZeThread::kPriorityCount; ++i)
            if (!text.IsEmpty() && text.EqualsNoCase(ZeString::Borrow(ZeThread::kPriorityNames[i])))
                priority = i;
    }

    std::unique_ptr<ZeSoundCardDevice> device;
    if (name.EqualsNoCase(ZeString("Default")))
        device = std::make_unique<ZeSoundCardDeviceWinMM>();
    else if (name.EqualsNoCase(ZeString("DirectSound")))
        device = std::make_unique<ZeSoundCardDeviceDirectSound>();
    else
    {
        // Before InitializeDeviceList has run, the list is empty and a driver name gives null.
        for (int32_t i = g_asioStart; i < g_deviceList.Count(); ++i)
            if (g_deviceList[i].EqualsNoCase(name))
            {
                device = std::make_unique<ZeSoundCardDeviceASIO>(g_deviceList[i]);
                break;
            }
    }
    if (!device)
        return nullptr;
    // These calls only store the values for a later Open, where the JACK device replaces the rate
    // and block size with the server's.
    device->SetBufferSize(bufferSize);
    device->SetSampleRate(sampleRate);
    device->SetThreadPriority(priority);
    return device;
}

void ZeSoundCardDevice::InitializeDeviceList()
{
    g_deviceList.Add(ZeString("Default"));
    g_deviceList.Add(ZeString("DirectSound"));
    EnumerateASIODrivers();
}

void ZeSoundCardDevice::EnumerateASIODrivers()
{
    // Taken before the driver is added: 2 after the two fixed names. When no server answers it
    // equals the list's count, so a search from here finds nothing.
    g_asioStart = g_deviceList.Count();
    // The low-latency role has one driver: the JACK server, listed when one answers.
    if (ZeJackOutput::ServerAnswers())
        g_deviceList.Add(ZeString("JACK"));
}

void ZeSoundCardDevice::ReleaseDeviceList() noexcept
{
    g_deviceList.Free();
    g_asioStart = 0;
    ReleaseASIODriverList();
}

void ZeSoundCardDevice::ReleaseASIODriverList() noexcept
{
    // The JACK role keeps no driver list between enumerations.
}

ZeArray<ZeString>& ZeSoundCardDevice::GetDeviceList() noexcept
{
    // This is the list itself, so a caller's changes alter what CreateDevice can find.
    return g_deviceList;
}

int32_t ZeSoundCardDevice::GetASIODriverStart() noexcept
{
    return g_asioStart;
}

ZeArray<ZeString> ZeSoundCardDevice::EnumeratePCMDevices()
{
    ZeArray<ZeString> names;
    for (const std::string& n : ZePcmOutput::ListDevices())
        names.Add(ZeString::FromUTF8(n));
    return names;
}

// ---- sound helpers -------------------------------------------------------------------------------

namespace
{
void PlayBuffer(const ZeSampleBuffer& buffer)
{
    ZePcmOutput pcm;
    if (buffer.GetLength() <= 0 || buffer.GetChannelCount() <= 0 || !pcm.Open("default") ||
        !pcm.Configure(buffer.GetChannelCount(), static_cast<int32_t>(buffer.GetSampleRate()), 1024))
        return;
    void* block = nullptr;
    try
    {
        const int64_t bytes = buffer.ExportPCM(&block, true, true, 16, false);
        pcm.Start();
        // Write counts frames: 4096 bytes of 16-bit stereo are 4096 / 2 / 2 = 1024.
        pcm.Write(static_cast<const int16_t*>(block), static_cast<int32_t>(bytes / 2 / buffer.GetChannelCount()));
        // Waits until the written frames have sounded, before pcm goes out of scope.
        pcm.Drain();
    }
    catch (const ZeException&)
    {
    }
    // Placed after the handler so that the block is released on the failure path too.
    ZeSampleBuffer::FreePCM(block);
}

void Play(std::shared_ptr<ZeSampleBuffer> buffer, bool wait)
{
    if (wait)
        PlayBuffer(*buffer);
    else
        std::thread(
            [buffer]
            {
                // The lambda's copy of the shared pointer keeps the samples alive after the caller
                // has returned.
                ZeCrashGuard::PrepareThread();
                PlayBuffer(*buffer);
            })
            .detach();
}
} // namespace

void ZeSoundCardDevice::PlaySoundFile(const ZeString& path, bool wait)
{
    // As the system's own sound call: a file that cannot be played plays nothing, without an error.
    auto buffer = std::make_shared<ZeSampleBuffer>();
    try
    {
        // Loading happens on the caller's thread even without wait; only the playing moves to
        // another thread.
        buffer->LoadWAVE(path);
    }
    catch (const ZeException&)
    {
        return;
    }
    Play(std::move(buffer), wait);
}

void ZeSoundCardDevice::PlaySoundMemory(const void* image, bool wait)
{
    if (!image)
        return;
    const auto* bytes = static_cast<const uint8_t*>(image);
    if (std::memcmp(bytes, "RIFF", 4) != 0)
        return;
    // The chunk size is little-endian and leaves out the 8 header bytes: 24 08 00 00 (hex) is
    // 2084, for an image of 2092 bytes. The top byte is made unsigned before the shift so that it
    // cannot run into an int's sign bit.
    const uint32_t size = bytes[4] | (bytes[5] << 8) | (bytes[6] << 16) | (static_cast<uint32_t>(bytes[7]) << 24);
    auto buffer = std::make_shared<ZeSampleBuffer>();
    try
    {
        ZeMemoryStream stream;
        // Widened before the addition, since a size close to 2^32 would wrap in 32 bits.
        stream.Write(bytes, static_cast<int64_t>(size) + 8);
        // Writing leaves the position at the end, and ReadWAVE has to start at the header.
        stream.Seek(0, ZeSeekOrigin::Begin);
        buffer->ReadWAVE(stream);
    }
    catch (const ZeException&)
    {
        return;
    }
    Play(std::move(buffer), wait);
}
