// libFuzzer target: arbitrary bytes through each audio file reader.
//
// One reader is fuzzed per run when ZE_AUDIO_FUZZ_ENTRY names it (wave, zaf, aiff, flac, mp3, stream);
// otherwise the first byte of each input picks the reader. Whatever a reader accepts must be a whole
// buffer (a sample for every frame of every channel) that the WAVE writer can store and the WAVE
// reader read back at the same size.
#include "audio/buffer/ZeSampleBuffer.h"
#include "core/ZeException.h"
#include "io/ZeMemoryStream.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{
enum class Entry : int
{
    Wave,
    Zaf,
    Aiff,
    Flac,
    Mp3,
    Stream,
    Count,
};

const char* const kEntryNames[] = {"wave", "zaf", "aiff", "flac", "mp3", "stream"};

// -1: the first byte of each input picks the reader.
int g_entry = -1;

// Frames a FLAC read may produce; a header may declare billions, and the reader honours the limit.
constexpr int32_t kFlacSampleLimit = 1 << 20;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void CheckDecoded(const ZeSampleBuffer& buffer)
{
    const int32_t channels = buffer.GetChannelCount();
    const int32_t length = buffer.GetLength();
    Check(channels >= 0 && length >= 0);
    if (channels == 0 || length == 0)
        return;
    Check(std::isfinite(buffer.GetSampleRate()));
    // Touch the last sample of every channel so that a short block shows up under the address sanitiser.
    for (int32_t c = 0; c < channels; ++c)
    {
        if (buffer.Is16Bit())
        {
            const int16_t* samples = reinterpret_cast<const int16_t*>(buffer.GetChannel(c));
            Check(samples != nullptr);
            volatile int16_t last = samples[length - 1];
            (void)last;
        }
        else
        {
            const float* samples = buffer.GetChannel(c);
            Check(samples != nullptr);
            volatile float last = samples[length - 1];
            (void)last;
        }
    }
}

// Small accepted buffers go through the WAVE writer and back at the same size.
void CheckRoundTrip(ZeSampleBuffer& buffer)
{
    if (buffer.GetChannelCount() == 0 || buffer.GetLength() == 0 ||
        static_cast<int64_t>(buffer.GetChannelCount()) * buffer.GetLength() > (1 << 16))
        return;
    ZeMemoryStream wave;
    try
    {
        buffer.WriteWAVE(wave, ZeString());
    }
    catch (const ZeException&)
    {
        // A rate or format the WAVE writer refuses is refused cleanly; nothing to read back.
        return;
    }
    wave.Seek(0, ZeSeekOrigin::Begin);
    ZeSampleBuffer again;
    again.ReadWAVE(wave);
    Check(again.GetChannelCount() == buffer.GetChannelCount());
    Check(again.GetLength() == buffer.GetLength());
}

void Read(Entry entry, const uint8_t* data, size_t size)
{
    // The stream only reads the borrowed bytes.
    ZeMemoryStream stream;
    stream.AttachBuffer(const_cast<uint8_t*>(data), static_cast<int64_t>(size));
    ZeSampleBuffer buffer;
    try
    {
        switch (entry)
        {
        case Entry::Wave: buffer.ReadWAVE(stream); break;
        case Entry::Zaf: buffer.ReadZAF(stream); break;
        case Entry::Aiff: buffer.ReadAIFF(stream); break;
        case Entry::Flac: buffer.ReadFLAC(stream, kFlacSampleLimit); break;
        case Entry::Mp3: buffer.ReadMP3(stream); break;
        case Entry::Stream:
        case Entry::Count: buffer.ReadAudioStream(stream); break;
        }
    }
    catch (const ZeException&)
    {
        // The reader's own error is the expected answer to damaged bytes.
        return;
    }
    catch (const std::bad_alloc&)
    {
        // Refused sizes must be refused with the reader's error, not by running out of memory.
        std::abort();
    }
    CheckDecoded(buffer);
    CheckRoundTrip(buffer);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* name = std::getenv("ZE_AUDIO_FUZZ_ENTRY"))
        for (int i = 0; i < static_cast<int>(Entry::Count); ++i)
            if (std::strcmp(name, kEntryNames[i]) == 0)
                g_entry = i;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (g_entry >= 0)
    {
        Read(static_cast<Entry>(g_entry), data, size);
        return 0;
    }
    if (size == 0)
        return 0;
    Read(static_cast<Entry>(data[0] % static_cast<int>(Entry::Count)), data + 1, size - 1);
    return 0;
}
