// ZeBitmap's TGA codec: true-colour, grey and colour-mapped images, raw and run-length encoded.
#include "graphics/ZeBitmap.h"

#include "core/ZeException.h"
#include "core/streams/ZeStream.h"
#include "graphics/ZePalette.h"
#include "graphics/codecs/ZeImageFiles_Internal.h"
#include "io/ZeMemoryStream.h"
#include "io/ZeZLIBStream.h"
#include "io/resources/ZeResourceLibrary.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace
{

constexpr int32_t kHeaderSize = 18;
// Counts bytes for packets and index data, but pixels in the raw true-colour loop, whose buffer is
// therefore three times as large.
constexpr int32_t kChunkSize = 4096;

uint16_t Little16(const uint8_t* p) noexcept
{
    // Low byte first: 0x40, 0x01 gives 0x0140, which is 320.
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

[[noreturn]] void ThrowCorrupt()
{
    throw ZeException("", "TGA image file is corrupt.");
}

// One stored pixel value (depth bits, 8 to 32) as a 0xAARRGGBB word.
uint32_t ConvertPixel(const uint8_t* p, int32_t depth) noexcept
{
    switch (depth)
    {
    case 32: return ZeColor{p[0], p[1], p[2], p[3]}.ToUInt32();
    case 24: return ZeColor{p[0], p[1], p[2], 255}.ToUInt32();
    case 16:
    {
        const uint32_t v = Little16(p);
        // Five bits per channel, blue lowest, times 8, so the brightest value is 248. The top bit
        // selects alpha 128 or 0: 0x801F becomes 0x800000F8.
        return ZeColor{static_cast<uint8_t>((v & 31) * 8), static_cast<uint8_t>(((v >> 5) & 31) * 8),
                       static_cast<uint8_t>(((v >> 10) & 31) * 8), static_cast<uint8_t>((v & 0x8000) != 0 ? 128 : 0)}
            .ToUInt32();
    }
    // Only depth 8 gets here, as LoadTGA refuses other unknown depths before decoding; the single
    // byte is a grey level.
    default: return ZeColor{p[0], p[0], p[0], 255}.ToUInt32();
    }
}

// Buffered reading of the packets of a run-length encoded image: one stream read per 4096 bytes
// instead of one per packet.
class PacketReader
{
public:
    explicit PacketReader(ZeStream& stream) noexcept
        : m_stream(stream)
    {
    }

    // Copies up to count bytes; returns how many the stream still had.
    int32_t ReadSome(uint8_t* out, int32_t count)
    {
        int32_t done = 0;
        while (done < count)
        {
            // Refills only when the buffer is used up. With 100 bytes left, a request for 384
            // copies 100, refills and copies the other 284; if the stream ends, the partial count
            // is returned.
            if (m_position == m_filled && !Refill())
                break;
            const int32_t n = std::min(count - done, m_filled - m_position);
            std::memcpy(out + done, m_buffer + m_position, static_cast<size_t>(n));
            m_position += n;
            done += n;
        }
        return done;
    }

    // Exactly count bytes, or the stream's read error.
    void Read(uint8_t* out, int32_t count)
    {
        if (ReadSome(out, count) < count)
            ZeStream::ThrowReadError();
    }

private:
    bool Refill()
    {
        const int64_t got = m_stream.Read(m_buffer, kChunkSize);
        m_position = 0;
        // A zero or negative result becomes an empty buffer, which ReadSome takes as the end of
        // the data.
        m_filled = got > 0 ? static_cast<int32_t>(std::min<int64_t>(got, kChunkSize)) : 0;
        return m_filled > 0;
    }

    ZeStream& m_stream;
    // Only the bytes from m_position up to m_filled are valid; the rest is uninitialised or
    // already consumed.
    uint8_t m_buffer[kChunkSize];
    int32_t m_position = 0;
    int32_t m_filled = 0;
};

// What a raw packet whose values cannot all be read raises.
enum class ShortRawPacket
{
    // A missing packet header or run value raises this same error whichever enumerator is passed,
    // since both go through PacketReader::Read.
    ReadError,
    Corrupt,
};

// Decodes run-length packets of valueSize-byte values until count values are placed; store(i, p)
// places value p at index i. A packet reaching past the last value is cut there: the image holds
// no more pixels than its header declares, and nothing is written outside it.
template <class Store>
void DecodePackets(ZeStream& stream, int64_t count, int32_t valueSize, ShortRawPacket shortRaw, Store store)
{
    // The reader fetches ahead, so after decoding the stream may stand beyond the last packet; do
    // not read further data from it.
    PacketReader reader(stream);
    // Room for the longest packet, 128 values of 4 bytes, so valueSize must not exceed 4.
    uint8_t values[128 * 4];
    int64_t placed = 0;
    while (placed < count)
    {
        uint8_t header = 0;
        reader.Read(&header, 1);
        // The low seven bits hold the length minus one, the top bit the kind: 0x83 is one value
        // repeated 4 times, 0x03 is 4 separate values.
        const int32_t n = (header & 127) + 1;
        const int64_t fits = std::min<int64_t>(n, count - placed);
        if ((header & 0x80) != 0)
        {
            reader.Read(values, valueSize);
            for (int64_t i = 0; i < fits; ++i)
                store(placed + i, values);
        }
        else
        {
            // The packet is read at its full length even when only part of it fits, so a last
            // packet cut off in the file fails although the image might be complete. Of 7 bytes of
            // 3-byte values, 2 whole values are kept.
            const int32_t got = reader.ReadSome(values, n * valueSize);
            if (got < n * valueSize)
            {
                // Values that did arrive are kept before the failure is raised.
                for (int64_t i = 0; i < std::min<int64_t>(fits, got / valueSize); ++i)
                    store(placed + i, values + i * valueSize);
                if (shortRaw == ShortRawPacket::Corrupt)
                    ThrowCorrupt();
                ZeStream::ThrowReadError();
            }
            for (int64_t i = 0; i < fits; ++i)
                store(placed + i, values + i * valueSize);
        }
        // Advances by what was stored, not by the packet length, so placed ends exactly at count.
        placed += fits;
    }
}

// Reverses the order of rows of rowBytes bytes each (bottom-up files).
void FlipRows(uint8_t* rows, int32_t height, int64_t rowBytes)
{
    std::vector<uint8_t> swap(static_cast<size_t>(rowBytes));
    // Works inward from both ends: with 5 rows, 0 and 4 then 1 and 3 change places and row 2
    // stays. A single row is left alone.
    for (int32_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
    {
        uint8_t* a = rows + top * rowBytes;
        uint8_t* b = rows + bottom * rowBytes;
        std::memcpy(swap.data(), a, static_cast<size_t>(rowBytes));
        std::memcpy(a, b, static_cast<size_t>(rowBytes));
        std::memcpy(b, swap.data(), static_cast<size_t>(rowBytes));
    }
}

} // namespace

void ZeBitmap::LoadTGA(ZeStream& stream, bool expand)
try
{
    Clear();
    uint8_t header[kHeaderSize];
    if (stream.Read(header, kHeaderSize) < kHeaderSize)
        throw ZeException("", "Invalid file contents. No TGA header present.", ZeErrorCode::InvalidContent);
    const int32_t idLength = header[0];
    const bool colorMapped = header[1] != 0;
    // Only the run-length bit of the image type is used: type 10 has it, type 2 does not. Whether
    // pixels are indices comes from byte 1, and grey or colour from the depth.
    const bool runLength = (header[2] & 8) != 0;
    const int32_t mapLength = Little16(header + 5);
    const int32_t mapEntryBits = header[7];
    const int32_t width = Little16(header + 12);
    const int32_t height = Little16(header + 14);
    const int32_t depth = header[16];
    const bool topDown = (header[17] & 0x20) != 0;

    // Skips the identification text between the header and the colour map or pixels; a length of 0
    // moves nothing.
    stream.Seek(idLength, ZeSeekOrigin::Current);
    // The local palette has 256 slots, so a longer map would be written past its end.
    if (colorMapped && (mapLength > 256 || mapEntryBits < 24))
        throw ZeException("", "Invalid file contents. Invalid TGA header.", ZeErrorCode::InvalidContent);
    // An image without area is not an error: the bitmap simply stays cleared.
    if (width == 0 || height == 0)
        return;
    // Needs 64 bits: 65535 x 65535 is 4,294,836,225 pixels.
    const int64_t pixelCount = static_cast<int64_t>(width) * height;
    const bool knownDepth = depth == 8 || depth == 16 || depth == 24 || depth == 32;
    // A true-colour depth the decoder does not know would leave the image unread (opaque white).
    if (!colorMapped && !knownDepth)
        throw ZeException("", "Invalid file contents. Invalid TGA header.", ZeErrorCode::InvalidContent);
    // The fewest bytes that can carry the pixels: raw values, or runs of 128 in one packet each.
    const int64_t valueBytes = colorMapped ? 1 : depth / 8;
    // 1000 pixels at 24 bits need 3000 raw bytes, or at best 8 run packets of 1 + 3 bytes, 32 in
    // all. Checking this before SetSize keeps a tiny file from causing a huge allocation.
    const int64_t leastBytes = runLength ? (pixelCount + 127) / 128 * (1 + valueBytes) : pixelCount * valueBytes;
    if (ze::detail::InputCannotHold(stream, pixelCount * (colorMapped && !expand ? 1 : 4), leastBytes))
        ThrowCorrupt();

    if (colorMapped)
    {
        ZeColor palette[256];
        // Indices at or beyond the stored map length show as opaque white.
        std::fill(palette, palette + 256, ZeColor{255, 255, 255, 255});
        if (mapEntryBits == 24 || mapEntryBits == 32)
        {
            const int32_t entryBytes = mapEntryBits / 8;
            for (int32_t i = 0; i < mapLength; ++i)
            {
                // The fourth byte is preset because a 24-bit entry overwrites only the first
                // three, which leaves it opaque.
                uint8_t entry[4] = {0, 0, 0, 255};
                stream.ReadExactly(entry, entryBytes);
                palette[i] = ZeColor{entry[0], entry[1], entry[2], entry[3]};
            }
        }
        if (expand)
        {
            SetSize(width, height);
            uint32_t* pixels = GetPixels();
            if (runLength)
            {
                // The index is a single byte and the palette has 256 entries, so the lookup cannot
                // leave the array.
                DecodePackets(stream, pixelCount, 1, ShortRawPacket::ReadError,
                              [&](int64_t i, const uint8_t* p) { pixels[i] = palette[*p].ToUInt32(); });
            }
            else
            {
                uint8_t chunk[kChunkSize];
                for (int64_t done = 0; done < pixelCount;)
                {
                    const auto n = static_cast<int32_t>(std::min<int64_t>(kChunkSize, pixelCount - done));
                    const int64_t got = stream.Read(chunk, n);
                    // Pixels that did arrive are stored before a short read is reported; a
                    // negative result counts as none.
                    for (int64_t i = 0; i < std::max<int64_t>(got, 0); ++i)
                        pixels[done + i] = palette[chunk[i]].ToUInt32();
                    if (got < n)
                        ZeStream::ThrowReadError();
                    done += n;
                }
            }
        }
        else
        {
            // Without expand the bitmap keeps palette mode, so the file's indices can be stored
            // unchanged.
            SetSizePalette(width, height);
            std::copy(palette, palette + 256, GetPalette());
            uint8_t* indexes = GetIndexPlane();
            // Indices a short file never delivers read as 0, not as stale memory.
            std::memset(indexes, 0, static_cast<size_t>(pixelCount));
            if (runLength)
            {
                DecodePackets(stream, pixelCount, 1, ShortRawPacket::Corrupt,
                              [indexes](int64_t i, const uint8_t* p) { indexes[i] = *p; });
            }
            else
            {
                stream.ReadExactly(indexes, pixelCount);
            }
        }
    }
    else
    {
        SetSize(width, height);
        uint32_t* pixels = GetPixels();
        const int32_t valueSize = depth / 8;
        if (runLength)
        {
            DecodePackets(stream, pixelCount, valueSize, ShortRawPacket::ReadError,
                          [pixels, depth](int64_t i, const uint8_t* p) { pixels[i] = ConvertPixel(p, depth); });
        }
        else if (depth == 32)
        {
            // Raw 32-bit pixels already have the bitmap's byte order, so they go straight into its
            // memory without ConvertPixel.
            if (stream.Read(pixels, pixelCount * 4) < pixelCount * 4)
                ThrowCorrupt();
        }
        else
        {
            // Three bytes per pixel suffice, because depth 32 was handled by the branch above.
            uint8_t chunk[kChunkSize * 3];
            for (int64_t done = 0; done < pixelCount;)
            {
                const auto n = static_cast<int32_t>(std::min<int64_t>(kChunkSize, pixelCount - done));
                const int64_t got = stream.Read(chunk, static_cast<int64_t>(n) * valueSize);
                // The division drops an incomplete pixel: 10 bytes at 24 bits give 3 pixels.
                for (int64_t i = 0; i < std::max<int64_t>(got, 0) / valueSize; ++i)
                    pixels[done + i] = ConvertPixel(chunk + i * valueSize, depth);
                if (got < static_cast<int64_t>(n) * valueSize)
                    ZeStream::ThrowReadError();
                done += n;
            }
        }
    }

    // Rows are decoded in file order and turned over only once complete, so a load that throws
    // leaves a bottom-up image upside down.
    if (!topDown)
    {
        // The row size depends on the bitmap's mode, not the file's: an expanded colour-mapped
        // image has four bytes per pixel here.
        if (IsPaletteMode())
            FlipRows(GetIndexPlane(), height, width);
        else
            FlipRows(reinterpret_cast<uint8_t*>(GetPixels()), height, static_cast<int64_t>(width) * 4);
    }
    ResetClipRect();
    SetModified();
}
catch (const std::bad_alloc&)
{
    // A size that passed every check can still be more than the memory holds.
    ze::detail::ThrowImageTooLarge();
}

void ZeBitmap::SaveTGA(ZeStream& stream)
{
    if (GetWidth() < 1 || GetHeight() < 1)
        throw ZeException("", "Empty image cannot be saved to TGA.");
    const bool palette = IsPaletteMode();
    uint8_t header[kHeaderSize] = {};
    header[1] = palette ? 1 : 0;
    // Type 1 is colour-mapped and 2 true-colour, both without run-length encoding, matching the
    // raw writes below.
    header[2] = palette ? 1 : 2;
    header[5] = 0;
    header[6] = palette ? 1 : 0; // colour-map length 256 (0x0100) in palette mode
    header[7] = 32;
    // Sizes are stored low byte first, as Little16 reads them: 320 becomes 0x40, 0x01.
    header[12] = static_cast<uint8_t>(GetWidth());
    header[13] = static_cast<uint8_t>(GetWidth() >> 8);
    header[14] = static_cast<uint8_t>(GetHeight());
    header[15] = static_cast<uint8_t>(GetHeight() >> 8);
    header[16] = palette ? 8 : 32;
    // This is the top-down bit 0x20: rows are written from the top, and LoadTGA then does not flip
    // them.
    header[17] = 32;
    stream.Write(header, kHeaderSize);
    const int64_t pixelCount = static_cast<int64_t>(GetWidth()) * GetHeight();
    if (palette)
    {
        // The header announces 256 entries of 4 bytes, and readers look for the indices directly
        // behind these 1024 bytes, so the palette must go first.
        WritePalette(GetPalette(), stream);
        stream.Write(GetIndexPlane(), pixelCount);
    }
    else
    {
        stream.Write(GetPixels(), pixelCount * 4);
    }
}

void ZeBitmap::LoadTGAFile(const ZeString& path, bool expand)
{
    ze::detail::LoadImageFile(path, [this, expand](ZeStream& file) { LoadTGA(file, expand); });
}

void ZeBitmap::LoadTGAFromMemory(const void* data, int64_t size, bool expand)
{
    ZeMemoryStream memory;
    // The stream only reads: the block stays untouched.
    memory.AttachBuffer(const_cast<void*>(data), size);
    LoadTGA(memory, expand);
}

void ZeBitmap::LoadTGAFromCompressedMemory(const void* data, int64_t size, bool expand)
{
    ZeMemoryStream memory;
    memory.AttachBuffer(const_cast<void*>(data), size);
    // Declared after the memory stream so that it is destroyed first, while its source still
    // exists. LoadTGA then reads the inflated bytes like any other stream.
    ZeZLIBStream inflater;
    inflater.Open(&memory, false, 100);
    LoadTGA(inflater, expand);
}

void ZeBitmap::LoadTGAFromResource(ZeResourceEntry& entry, bool expand)
{
    LoadTGA(entry.GetStream(), expand);
}

void ZeBitmap::SaveTGAFile(const ZeString& path)
{
    ze::detail::SaveImageFile(path, [this](ZeStream& file) { SaveTGA(file); });
}
