// ZeCryptoStream, the cipher-stream base, and ZeBlowfishStream, the chained Blowfish stream.
#pragma once

#include "io/ZeBufferedStream.h"

#include <cstdint>
#include <memory>

/// A ZeBufferedStream whose block transform is a cipher: writing enciphers into the inner stream,
/// reading deciphers from it. The key is always the caller's (as text, from a stream or
/// generated); it is never logged or shown. Throws ZeException code 1 for the key services a
/// cipher does not offer. Thread: one thread at a time.
class ZeCryptoStream : public ZeBufferedStream
{
public:
    using ZeBufferedStream::ZeBufferedStream;

    /// Sets the key length in bits; the default raises "Service \"set crypto key length\" is not
    /// implemented." (code 1).
    virtual void SetKeyLength(int32_t bits);
    /// Makes a random key and makes it current.
    virtual void GenerateKey(int32_t option) = 0;
    /// Writes the key (or the part the option selects) to target.
    virtual void WriteKey(ZeStream& target, int32_t option) = 0;
    /// Reads the key (or the part the option selects) from source and makes it current.
    virtual void ReadKey(ZeStream& source, int32_t option) = 0;
    /// Sets the key from a text; the default raises "Service \"set crypto-stream key in text
    /// form\" is not implemented." (code 1).
    virtual void SetKeyText(const ZeString& text);
};

/// Blowfish with a 56-byte key over 8-byte blocks in cipher block chaining from a zero starting
/// value (ZeBlockModeChained): each block's two halves are read and stored as little-endian
/// words; a last piece of 1 to 7 bytes is masked with the last plaintext block, so the cipher
/// text is exactly as long as the plain text, with no header or padding.
/// Direction 1 writes and enciphers, 0 reads and deciphers. No key is set at construction: a key
/// operation must come before data passes (until then the tables are the initial ones). A writer
/// must call Finish before the target is used. Thread: one thread at a time.
class ZeBlowfishStream : public ZeCryptoStream
{
public:
    static constexpr int32_t kKeySize = 56;
    static constexpr int32_t kBlockSize = 8;

    ZeBlowfishStream(ZeStream* target, int32_t direction);
    ~ZeBlowfishStream() override;

    /// The key becomes the low 8 bits of the text's first 56 characters, zero-padded to 56 bytes.
    void SetKeyText(const ZeString& text) override;
    /// 56 random bytes from the system's random source; the option is not used.
    void GenerateKey(int32_t option) override;
    /// Writes the 56 key bytes; the option is not used.
    void WriteKey(ZeStream& target, int32_t option) override;
    /// Reads up to 56 key bytes (a short read keeps the unread bytes) and runs the key schedule.
    void ReadKey(ZeStream& source, int32_t option) override;
    /// Runs the standard key schedule over length bytes of key (1 to 72), taken cyclically; the
    /// stored 56-byte key is not changed.
    void SetKeyBytes(const uint8_t* key, int32_t length);
    /// Puts the initial P-array and S-boxes back, without a key.
    void ResetTables() noexcept;

    void EncodeBlock(const uint8_t* input, uint8_t* output) override;
    void DecodeBlock(const uint8_t* output, uint8_t* input) override;
    /// The chain is carried from block to block in registers.
    bool EncodeChainedBlocks(const uint8_t* input, int32_t blocks, uint8_t* output, const uint8_t* previous) override;

    /// Enciphers the block (L, R) in place: 16 Feistel rounds.
    void Encipher(uint32_t& left, uint32_t& right) const noexcept;
    /// Deciphers the block (L, R) in place: the rounds with the P-array in reverse order.
    void Decipher(uint32_t& left, uint32_t& right) const noexcept;
    /// Zeroes block[position .. 7]; the position is not changed. Answers true.
    bool PadBlock(uint8_t* block, int32_t position) const noexcept;

    /// The first line (UTF-8, ended by a line feed or the zero padding) that the plain BASE64 text
    /// holds enciphered under the key text's first 56 characters. An empty text gives an empty
    /// text. Raises "Could not load a line from stream." (code 256) when nothing decodes.
    static ZeString DecryptText(const ZeString& text, const ZeString& key);

private:
    void ScheduleStoredKey();

    uint32_t m_p[18];
    std::unique_ptr<uint32_t[]> m_sboxes;
    uint8_t m_key[kKeySize] = {};
};

/// 32 characters of the framework's BASE64 alphabet: three random doubles of the global random
/// generator enciphered by a Blowfish stream under a random key.
ZeString GenerateRandomToken();
