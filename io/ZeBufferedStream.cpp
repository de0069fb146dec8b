// ZeBufferedStream and its block modes: byte streams cut into whole blocks for block transforms.
#include "io/ZeBufferedStream.h"

#include "core/ZeException.h"

#include <algorithm>
#include <cstring>

// [plain mode] -------------------------------------------------------------------------------

void ZeBlockMode::Init(int32_t inputSize, int32_t outputSize)
{
    // The input size is that of a plain block and the output size that of an encoded one; they may
    // differ.
    m_inputSize = inputSize;
    m_outputSize = outputSize;
}

// The result picks the path: true sends the block through EncodeBlock, false writes count bytes
// without it. This mode pads a short block with zeros and does not record its length: with 16-byte
// blocks, 5 last bytes get 11 zeros and read back as 16 bytes.
bool ZeBlockMode::BeforeEncode(uint8_t* block, int32_t& count)
{
    if (count < m_inputSize)
        std::memset(block + count, 0, static_cast<size_t>(m_inputSize - count));
    return true;
}

int32_t ZeBlockMode::AfterEncode(uint8_t*)
{
    return m_outputSize;
}

bool ZeBlockMode::BeforeDecode(uint8_t*, int32_t&)
{
    return true;
}

int32_t ZeBlockMode::AfterDecode(uint8_t*)
{
    return m_inputSize;
}

int64_t ZeBlockMode::EncodeBlocks(ZeBufferedStream& stream, const uint8_t* input, int32_t blocks, uint8_t* output,
                                  uint8_t* scratch)
{
    int64_t placed = 0;
    for (int32_t b = 0; b < blocks; ++b)
    {
        // Works on a copy because BeforeEncode may change the block in place, and input belongs to
        // the caller.
        std::memcpy(scratch, input + static_cast<int64_t>(b) * m_inputSize, static_cast<size_t>(m_inputSize));
        int32_t full = m_inputSize;
        if (BeforeEncode(scratch, full))
        {
            stream.EncodeBlock(scratch, output + placed);
            placed += AfterEncode(output + placed);
        }
        else
        {
            // An untransformed block goes out at its plain length, so output needs room for the
            // larger of the two sizes per block.
            std::memcpy(output + placed, scratch, static_cast<size_t>(full));
            placed += full;
        }
    }
    return placed;
}

// [chained mode] -----------------------------------------------------------------------------

namespace
{
// target[0..count) = a[0..count) ^ b[0..count), eight bytes at a time where it can.
void XorBytes(uint8_t* target, const uint8_t* a, const uint8_t* b, int32_t count) noexcept
{
    // Both words are loaded before the store, so target may be the same buffer as a source. 20
    // bytes take two steps of 8 and then four single bytes.
    int32_t i = 0;
    for (; i + 8 <= count; i += 8)
    {
        uint64_t x;
        uint64_t y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        x ^= y;
        std::memcpy(target + i, &x, 8);
    }
    for (; i < count; ++i)
        target[i] = a[i] ^ b[i];
}
} // namespace

// m_register1 holds the last plain block and m_register2 the last encoded one. Both start as
// zeros, so the XOR leaves the first block as it is, and calling Init again restarts the chain.
// The chained length is the smaller block size, so that it fits both sides.
void ZeBlockModeChained::Init(int32_t inputSize, int32_t outputSize)
{
    ZeBlockMode::Init(inputSize, outputSize);
    m_chainSize = std::min(inputSize, outputSize);
    m_register1.reset(new uint8_t[m_chainSize]());
    m_register2.reset(new uint8_t[m_chainSize]());
    m_lastCount = 0;
}

bool ZeBlockModeChained::BeforeEncode(uint8_t* block, int32_t& count)
{
    m_lastCount = count;
    if (count < m_inputSize)
    {
        // The short tail is only masked with the last plaintext block, never transformed.
        const int32_t masked = std::min(count, m_chainSize);
        for (int32_t i = 0; i < masked; ++i)
            block[i] ^= m_register1[i];
        return false;
    }
    // Saved before the XOR, which overwrites the plain bytes in place; a later tail is masked with
    // them.
    std::memcpy(m_register1.get(), block, static_cast<size_t>(m_chainSize));
    XorBytes(block, block, m_register2.get(), m_chainSize);
    return true;
}

int32_t ZeBlockModeChained::AfterEncode(uint8_t* outputBlock)
{
    // Kept as the link that the next full block is XORed with.
    std::memcpy(m_register2.get(), outputBlock, static_cast<size_t>(m_chainSize));
    return m_outputSize;
}

// Mirrors BeforeEncode, but measures against the encoded block size. For a short tail m_register1
// holds the last plain block, so the same XOR removes the mask. For a full block it holds the
// encoded bytes until AfterDecode makes them the next link.
bool ZeBlockModeChained::BeforeDecode(uint8_t* block, int32_t& count)
{
    m_lastCount = count;
    if (count < m_outputSize)
    {
        const int32_t masked = std::min(count, m_chainSize);
        for (int32_t i = 0; i < masked; ++i)
            block[i] ^= m_register1[i];
        return false;
    }
    std::memcpy(m_register1.get(), block, static_cast<size_t>(m_chainSize));
    return true;
}

int32_t ZeBlockModeChained::AfterDecode(uint8_t* decodedBlock)
{
    for (int32_t i = 0; i < m_chainSize; ++i)
    {
        // With a decoded byte 0x5A, m_register2 at 0x0F and m_register1 at 0x3C, the plain byte is
        // 0x55; afterwards m_register2 holds 0x3C and m_register1 0x55. The old link must be read
        // before it is replaced.
        const uint8_t plain = decodedBlock[i] ^ m_register2[i];
        m_register2[i] = m_register1[i];
        m_register1[i] = plain;
        decodedBlock[i] = plain;
    }
    return m_inputSize;
}

int64_t ZeBlockModeChained::EncodeBlocks(ZeBufferedStream& stream, const uint8_t* input, int32_t blocks,
                                         uint8_t* output, uint8_t* scratch)
{
    // The direct path needs equal sizes, since it places blocks at multiples of one size and
    // chains them whole.
    if (m_inputSize != m_outputSize || blocks < 1)
        return ZeBlockMode::EncodeBlocks(stream, input, blocks, output, scratch);
    // Each plain block is chained with the cipher block before it, read back from output, unless
    // the stream chains the blocks itself.
    const int32_t size = m_inputSize;
    const uint8_t* previous = m_register2.get();
    // On true the whole run is encoded, so the last link is the final block in output.
    if (stream.EncodeChainedBlocks(input, blocks, output, previous))
        previous = output + static_cast<int64_t>(blocks - 1) * size;
    else
        for (int32_t b = 0; b < blocks; ++b)
        {
            uint8_t* out = output + static_cast<int64_t>(b) * size;
            XorBytes(scratch, input + static_cast<int64_t>(b) * size, previous, size);
            stream.EncodeBlock(scratch, out);
            previous = out;
        }
    // Leaves both registers as the block-by-block path would, so the next batch or a short tail
    // carries on the chain. Input is read here after output was written, so the two must not
    // overlap.
    std::memcpy(m_register1.get(), input + static_cast<int64_t>(blocks - 1) * size, static_cast<size_t>(size));
    std::memcpy(m_register2.get(), previous, static_cast<size_t>(size));
    m_lastCount = size;
    return static_cast<int64_t>(blocks) * size;
}

// [stream] -----------------------------------------------------------------------------------

ZeBufferedStream::ZeBufferedStream(ZeStream* inner, int32_t direction)
    : m_direction(direction)
    , m_inner(inner)
{
}

// Writes nothing: a partial block still held in m_input is lost unless Finish ran before.
ZeBufferedStream::~ZeBufferedStream() = default;

bool ZeBufferedStream::EncodeChainedBlocks(const uint8_t*, int32_t, uint8_t*, const uint8_t*)
{
    return false;
}

// New sizes drop buffered bytes and restart the mode. A size below 1 leaves an empty buffer, which
// CheckInitialised rejects.
void ZeBufferedStream::SetBlockSizes(int32_t inputSize, int32_t outputSize)
{
    m_output.Resize(std::max(outputSize, 0));
    m_input.Resize(std::max(inputSize, 0));
    m_offset = 0;
    m_rawOffset = 0;
    m_decodedCount = 0;
    m_rawCount = 0;
    if (!m_mode)
        m_mode = std::make_unique<ZeBlockMode>();
    m_mode->Init(inputSize, outputSize);
}

void ZeBufferedStream::SetMode(std::unique_ptr<ZeBlockMode> mode)
{
    m_mode = mode ? std::move(mode) : std::make_unique<ZeBlockMode>();
    // Before the sizes are known, Init is left to SetBlockSizes, so the two may be called in
    // either order.
    if (m_input.GetSize() > 0 && m_output.GetSize() > 0)
        m_mode->Init(GetInputBlockSize(), GetOutputBlockSize());
}

void ZeBufferedStream::CheckInitialised() const
{
    if (m_output.GetSize() < 1 || m_input.GetSize() < 1)
        throw ZeException(ZeString(), ZeString("Buffering stream has not been initialized."),
                          ZeErrorCode::NotInitialized);
}

// m_offset counts the bytes of a partial block in m_input. With 16-byte blocks and 10 bytes held,
// writing 40 uses 6 to complete the block, sends 32 as two blocks and keeps 2.
void ZeBufferedStream::Write(const void* data, int64_t count)
{
    CheckInitialised();
    const auto* bytes = static_cast<const uint8_t*>(data);
    const int32_t inputSize = GetInputBlockSize();
    uint8_t* input = m_input.GetData();
    uint8_t* output = m_output.GetData();
    // A block begun by an earlier write is completed first.
    if (m_offset > 0 && count >= inputSize - m_offset)
    {
        const int32_t missing = inputSize - m_offset;
        std::memcpy(input + m_offset, bytes, static_cast<size_t>(missing));
        int32_t full = inputSize;
        if (m_mode->BeforeEncode(input, full))
        {
            EncodeBlock(input, output);
            m_inner->Write(output, m_mode->AfterEncode(output));
        }
        else
        {
            m_inner->Write(input, full);
        }
        m_offset = 0;
        bytes += missing;
        count -= missing;
    }
    // Whole blocks go from the caller's bytes to the inner stream a batch at a time.
    if (m_offset == 0 && count >= inputSize)
    {
        const int32_t largest = std::max(inputSize, GetOutputBlockSize());
        // 16-byte blocks go up to 256 at a time; blocks over 4096 bytes go singly.
        const int32_t batchBlocks = std::max(1, 4096 / largest);
        if (m_batch.GetSize() < static_cast<int64_t>(batchBlocks) * largest)
            m_batch.Resize(static_cast<int64_t>(batchBlocks) * largest);
        while (count >= inputSize)
        {
            const int32_t blocks = static_cast<int32_t>(std::min<int64_t>(count / inputSize, batchBlocks));
            // m_input can serve as scratch because m_offset is 0, so it holds no pending bytes.
            const int64_t placed = m_mode->EncodeBlocks(*this, bytes, blocks, m_batch.GetData(), input);
            m_inner->Write(m_batch.GetData(), placed);
            bytes += static_cast<int64_t>(blocks) * inputSize;
            count -= static_cast<int64_t>(blocks) * inputSize;
        }
    }
    if (count > 0)
    {
        // What remains is less than the block still lacks, so the copy fits and the held block
        // stays partial.
        std::memcpy(input + m_offset, bytes, static_cast<size_t>(count));
        m_offset += static_cast<int32_t>(count);
    }
}

// Whole blocks went out during Write, so data that ends on a block boundary adds nothing here. The
// plain mode pads the rest to a full block; the chained mode writes just the masked bytes, which
// keeps the length.
void ZeBufferedStream::Finish()
{
    if (m_offset <= 0)
        return;
    CheckInitialised();
    uint8_t* input = m_input.GetData();
    uint8_t* output = m_output.GetData();
    int32_t fill = m_offset;
    // Cleared before writing, so a second Finish does not send the tail again, even after an
    // exception.
    m_offset = 0;
    if (m_mode->BeforeEncode(input, fill))
    {
        EncodeBlock(input, output);
        m_inner->Write(output, m_mode->AfterEncode(output));
    }
    else
    {
        m_inner->Write(input, fill);
    }
}

// m_offset is here the position in the decoded block, whereas Write uses it as a fill level, so a
// stream goes one way until SetBlockSizes resets it. With 16-byte blocks, two reads of 10 take 10
// bytes from the first block, then its last 6 and 4 from the second.
int64_t ZeBufferedStream::Read(void* buffer, int64_t count)
{
    CheckInitialised();
    if (count < 1)
        return 0;
    auto* out = static_cast<uint8_t*>(buffer);
    int64_t delivered = 0;

    // What is left of the current decoded block, then of a short untransformed last piece.
    const int64_t decodedLeft = std::min<int64_t>(m_decodedCount - m_offset, count);
    if (decodedLeft > 0)
    {
        std::memcpy(out, m_input.GetData() + m_offset, static_cast<size_t>(decodedLeft));
        m_offset += static_cast<int32_t>(decodedLeft);
        delivered += decodedLeft;
    }
    const int64_t rawLeft = std::min<int64_t>(m_rawCount - m_rawOffset, count - delivered);
    if (rawLeft > 0)
    {
        std::memcpy(out + delivered, m_output.GetData() + m_rawOffset, static_cast<size_t>(rawLeft));
        m_rawOffset += static_cast<int32_t>(rawLeft);
        delivered += rawLeft;
    }

    const int32_t outputSize = GetOutputBlockSize();
    while (delivered < count)
    {
        // A block is read whole: an inner stream that hands out fewer bytes per call (a pipe, a
        // window, a multi-file seam) is asked again, so that only its end makes a short last piece.
        int64_t got = 0;
        while (got < outputSize)
        {
            const int64_t n = m_inner->Read(m_output.GetData() + got, outputSize - got);
            if (n <= 0)
                break;
            got += n;
        }
        if (got <= 0)
            return delivered;
        int32_t read = static_cast<int32_t>(got);
        if (m_mode->BeforeDecode(m_output.GetData(), read))
        {
            DecodeBlock(m_output.GetData(), m_input.GetData());
            m_decodedCount = std::min(m_mode->AfterDecode(m_input.GetData()), GetInputBlockSize());
            m_offset = static_cast<int32_t>(std::min<int64_t>(m_decodedCount, count - delivered));
            std::memcpy(out + delivered, m_input.GetData(), static_cast<size_t>(m_offset));
            delivered += m_offset;
        }
        else
        {
            // The untransformed piece stays in m_output and m_rawOffset marks what the caller has
            // taken. The loop reads into m_output again only after all of it was delivered.
            m_rawCount = std::clamp(read, 0, outputSize);
            m_rawOffset = static_cast<int32_t>(std::min<int64_t>(m_rawCount, count - delivered));
            std::memcpy(out + delivered, m_output.GetData(), static_cast<size_t>(m_rawOffset));
            delivered += m_rawOffset;
        }
    }
    return delivered;
}
