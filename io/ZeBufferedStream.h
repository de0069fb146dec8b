// ZeBufferedStream and its block modes: byte streams cut into whole blocks for block transforms.
#pragma once

#include "core/containers/ZeMemoryBlock.h"
#include "core/streams/ZeStream.h"

#include <cstdint>
#include <memory>

class ZeBufferedStream;

/// What happens around each block transformation of a ZeBufferedStream. The plain mode pads a
/// short last block with zero bytes and chains nothing. Owned by its stream. One thread.
class ZeBlockMode
{
public:
    virtual ~ZeBlockMode() = default;

    /// Records the input (plain) and output (transformed) block sizes.
    virtual void Init(int32_t inputSize, int32_t outputSize);
    /// Called with a full input block (count = the input size) or the last short one. True: the
    /// block is to be transformed; false: the mode prepared count bytes to be written unchanged.
    virtual bool BeforeEncode(uint8_t* block, int32_t& count);
    /// Called with the transformed block; returns the bytes to write (the output size).
    virtual int32_t AfterEncode(uint8_t* outputBlock);
    /// Called with count bytes read; true when they are a whole block to transform back.
    virtual bool BeforeDecode(uint8_t* block, int32_t& count);
    /// Called with the decoded block; returns the bytes it holds (the input size).
    virtual int32_t AfterDecode(uint8_t* decodedBlock);
    /// Encodes `blocks` whole input blocks of input, one after another, into output (room for as
    /// many output blocks) through the stream's EncodeBlock, giving the bytes BeforeEncode,
    /// EncodeBlock and AfterEncode give one block at a time; scratch holds one input block.
    /// Returns the bytes placed in output.
    virtual int64_t EncodeBlocks(ZeBufferedStream& stream, const uint8_t* input, int32_t blocks, uint8_t* output,
                                 uint8_t* scratch);

protected:
    int32_t m_inputSize = 0;
    int32_t m_outputSize = 0;
};

/// Cipher block chaining with an all-zero starting value. A last piece shorter than a block is not
/// transformed: it is XORed with the plaintext of the last full block (zeros when there was none),
/// so the output is exactly as long as the input. The registers carry state from block to block:
/// a mode serves either a writing or a reading stream, never both.
class ZeBlockModeChained : public ZeBlockMode
{
public:
    void Init(int32_t inputSize, int32_t outputSize) override;
    bool BeforeEncode(uint8_t* block, int32_t& count) override;
    int32_t AfterEncode(uint8_t* outputBlock) override;
    bool BeforeDecode(uint8_t* block, int32_t& count) override;
    int32_t AfterDecode(uint8_t* decodedBlock) override;
    int64_t EncodeBlocks(ZeBufferedStream& stream, const uint8_t* input, int32_t blocks, uint8_t* output,
                         uint8_t* scratch) override;

private:
    int32_t m_chainSize = 0;
    int32_t m_lastCount = 0;
    std::unique_ptr<uint8_t[]> m_register1;
    std::unique_ptr<uint8_t[]> m_register2;
};

/// The abstract base of the block-cipher streams. Bytes written are gathered into input blocks;
/// each full block is transformed by EncodeBlock into an output block written to the inner
/// stream. Reading does the reverse, reading each block whole (the inner stream is asked again after
/// a short read). A stream is used either for writing or for reading; a writer
/// calls Finish to emit its last short block (the destructor does not).
/// Ownership: the inner stream is the caller's and must outlive this stream; the block mode is
/// owned. Throws ZeException "Buffering stream has not been initialized." (code 258) when used
/// before both block sizes are set; failures of the inner stream and of the transforms pass on.
/// Thread: one thread at a time.
class ZeBufferedStream : public ZeStream
{
public:
    ZeBufferedStream(ZeStream* inner, int32_t direction);
    ZeBufferedStream(const ZeBufferedStream&) = delete;
    ZeBufferedStream& operator=(const ZeBufferedStream&) = delete;
    ~ZeBufferedStream() override;

    void Write(const void* data, int64_t count) override;
    int64_t Read(void* buffer, int64_t count) override;

    /// Writes the last incomplete block as the mode prepares it; nothing when none is pending.
    virtual void Finish();
    /// Transforms one full input block into one output block.
    virtual void EncodeBlock(const uint8_t* input, uint8_t* output) = 0;
    /// Transforms one output-side block back into an input-side block.
    virtual void DecodeBlock(const uint8_t* output, uint8_t* input) = 0;
    /// Encodes `blocks` whole blocks of input into output in cipher block chaining, each plain block
    /// XORed with the output block before it (the first with previous, one block) and transformed as
    /// EncodeBlock does, where input and output blocks have one size. False, with nothing written,
    /// when the stream has no such path of its own; the chained mode then goes block by block.
    virtual bool EncodeChainedBlocks(const uint8_t* input, int32_t blocks, uint8_t* output, const uint8_t* previous);

    /// (Re)allocates both blocks, resets the fill, creates a plain mode when none is set and
    /// initialises the mode.
    void SetBlockSizes(int32_t inputSize, int32_t outputSize);
    /// Replaces the mode (owned from now on; null installs a plain mode) and initialises it when
    /// both block sizes are known.
    void SetMode(std::unique_ptr<ZeBlockMode> mode);

    int32_t GetDirection() const noexcept { return m_direction; }
    ZeStream* GetInner() const noexcept { return m_inner; }
    int32_t GetInputBlockSize() const noexcept { return static_cast<int32_t>(m_input.GetSize()); }
    int32_t GetOutputBlockSize() const noexcept { return static_cast<int32_t>(m_output.GetSize()); }

private:
    void CheckInitialised() const;

    int32_t m_direction;
    ZeStream* m_inner;
    ZeMemoryBlock m_input;
    ZeMemoryBlock m_output;
    ZeMemoryBlock m_batch; // whole blocks encoded straight from the caller's bytes, written at once
    int32_t m_offset = 0;
    int32_t m_rawOffset = 0;
    int32_t m_decodedCount = 0;
    int32_t m_rawCount = 0;
    std::unique_ptr<ZeBlockMode> m_mode;
};
