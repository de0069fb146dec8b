// libFuzzer target: arbitrary bytes as a standard MIDI file, read event by event; every refusal
// is the reader's "invalid content" error.
#include "audio/midi/ZeMIDIFile.h"
#include "core/ZeException.h"
#include "io/ZeMemoryStream.h"

#include <cstddef>
#include <cstdint>

namespace
{
class CountingReader : public ZeMIDIFileReader
{
public:
    void ProcessNote(const ZeMIDINoteEvent&) override { ++events; }
    bool ProcessMIDIController(uint32_t, double, uint8_t, uint8_t, double) override
    {
        ++events;
        return false;
    }
    int64_t events = 0;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The stream only reads the borrowed bytes.
    ZeMemoryStream stream;
    stream.AttachBuffer(const_cast<uint8_t*>(data), static_cast<int64_t>(size));
    CountingReader reader;
    try
    {
        reader.Load(stream);
    }
    catch (const ZeException& e)
    {
        if (e.GetCode() != 256)
            __builtin_trap();
    }
    return 0;
}
