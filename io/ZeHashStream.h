// ZeHashStream and its digests: the write-only MD5 and RIPEMD-160 streams, and the SHA-1 context.
#pragma once

#include "core/streams/ZeStream.h"
#include "core/text/ZeString.h"

#include <cstdint>
#include <memory>

/// A write-only stream that hashes whatever is written into it. Use: construct (or Reset), Write
/// any number of times, Finish once, then WriteDigest or GetDigestText as often as wanted.
/// Writing after Finish without Reset is not supported.
///
/// The base gathers bytes into a block buffer of SetBlockSize bytes and hands every full block to
/// ProcessBlock. Every ZeStream service apart from Write keeps the refusing default (reading
/// raises code 1). Owns its block buffer. Thread: one thread at a time. Throws ZeException
/// "Cryptographic hash stream has not been initialized." (code 0) when written before a block
/// size was set; WriteDigest passes on the target stream's failures.
class ZeHashStream : public ZeStream
{
public:
    ZeHashStream() = default;
    ZeHashStream(const ZeHashStream&) = delete;
    ZeHashStream& operator=(const ZeHashStream&) = delete;

    /// Fills the block buffer, processing each block as it becomes full.
    void Write(const void* data, int64_t count) override;

    /// Empties the block buffer; subclasses also restart their hash.
    virtual void Reset();
    /// Completes the hash over what was written. The base zero-fills and processes a partly
    /// filled block; nothing on an empty one.
    virtual void Finish();
    /// Writes the GetDigestSize() digest bytes into target through its Write.
    virtual void WriteDigest(ZeStream& target) const = 0;
    /// Digest length in bytes.
    virtual int32_t GetDigestSize() const = 0;
    /// Transforms one full block; the base's does nothing.
    virtual void ProcessBlock(const uint8_t* block);

    /// A new buffer of size bytes when the size changes (none for size <= 0); always empties it.
    void SetBlockSize(int32_t size);

protected:
    int64_t m_blockSize = 0;
    int64_t m_fillCount = 0;
    std::unique_ptr<uint8_t[]> m_block;
};

/// MD5 (RFC 1321): 16-byte digest. Works in its own 64-byte block; the base buffer is unused, so
/// it never raises the not-initialised message. Fed block-wise (the result equals the byte-wise
/// definition).
class ZeMD5Stream : public ZeHashStream
{
public:
    ZeMD5Stream() noexcept;

    void Write(const void* data, int64_t count) override;
    void Reset() override;
    /// Appends 0x80, zeros to 56 bytes modulo 64 and the bit length (low, high, little-endian).
    void Finish() override;
    /// A, B, C, D in little-endian order.
    void WriteDigest(ZeStream& target) const override;
    int32_t GetDigestSize() const override { return 16; }

private:
    void Transform(const uint8_t* block) noexcept;

    uint32_t m_bitsLow = 0;
    uint32_t m_bitsHigh = 0;
    uint32_t m_chain[4];
    uint8_t m_buffer[64];
};

/// RIPEMD-160: 20-byte digest, on the base's 64-byte block buffer.
class ZeRIPEMD160Stream : public ZeHashStream
{
public:
    ZeRIPEMD160Stream();

    void Reset() override;
    /// Pads the buffered tail (0x80, zeros, an extra block when the tail is longer than 55 bytes)
    /// with the bit length in words 14 and 15, and compresses.
    void Finish() override;
    /// The five chaining words in little-endian order.
    void WriteDigest(ZeStream& target) const override;
    int32_t GetDigestSize() const override { return 20; }
    /// Compresses one block and counts its 64 bytes.
    void ProcessBlock(const uint8_t* block) override;

private:
    void Compress(const uint32_t* words) noexcept;

    uint32_t m_chain[5];
    uint32_t m_lengthLow = 0;
    uint32_t m_lengthHigh = 0;
};

/// SHA-1 (FIPS 180-1): Initialize, Update any number of times, Finalize, then WriteDigest.
/// Not a stream. Thread: one thread at a time. WriteDigest passes on the target's failures.
class ZeSHA1Context
{
public:
    ZeSHA1Context() noexcept { Initialize(); }

    void Initialize() noexcept;
    void Update(const void* data, int64_t count) noexcept;
    void Finalize() noexcept;
    /// Writes the 20 digest bytes (big-endian words) into target.
    void WriteDigest(ZeStream& target) const;
    const uint8_t* GetDigest() const noexcept { return m_digest; }

private:
    void Transform(const uint8_t* block) noexcept;

    uint32_t m_chain[5];
    uint32_t m_bitsLow = 0;
    uint32_t m_bitsHigh = 0;
    uint8_t m_buffer[64];
    uint8_t m_digest[20] = {};
};

/// The digest of a finished hash stream as upper-case hexadecimal text, two characters per byte
/// (32 characters for MD5).
ZeString GetDigestText(const ZeHashStream& hash);
