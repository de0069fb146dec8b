// ZeZLIBStream: a stream that deflates what is written to it, or inflates what is read from it, in the zlib format.
#pragma once

#include "core/streams/ZeStream.h"

#include <cstdint>
#include <memory>

/// Compresses what is written into an inner stream, or decompresses what is read from an inner
/// stream, in the zlib format (RFC 1950: deflate data with the two-byte header and the Adler-32
/// trailer). Optionally every compressed byte passes through scrambleBytes on its way to or from
/// the inner stream, starting from a fixed state at every Open.
///
/// A compressing stream must be finished (Finish) after its last Write; Close refuses an
/// unfinished one. A decompressing stream restarts on a seek to 0 from the beginning (it seeks the
/// inner stream to 0 as well); every other seek moves forward only. Read never returns more than
/// the caller asks for, so a caller's limit caps what is inflated.
///
/// Ownership: the inner stream is borrowed unless SetOwnsInner(true); an owning stream deletes
/// its inner stream in its destructor (Close only forgets it). Thread: one thread at a time.
/// Throws ZeException: set-up failures (code 257), an unfinished Close (code 256), corrupt or
/// truncated compressed data (code 256); the inner stream's own failures pass through. No
/// exception is ever raised while zlib is running: the inner stream is only called between zlib
/// calls.
class ZeZLIBStream : public ZeStream
{
public:
    /// Size of each of the two buffers between zlib and the inner stream.
    static constexpr int32_t kBufferSize = 4096;
    /// The scrambler state every Open starts from, for writing and reading alike.
    static constexpr uint8_t kScrambleStart = 0x5A;

    /// No inner stream; both flags cleared.
    ZeZLIBStream() noexcept;
    /// Releases the zlib state (an unfinished compressing stream writes nothing more), then
    /// deletes the inner stream when owned. Never throws.
    ~ZeZLIBStream() override;
    ZeZLIBStream(const ZeZLIBStream&) = delete;
    ZeZLIBStream& operator=(const ZeZLIBStream&) = delete;

    /// The inner stream (null before Open).
    ZeStream* GetSubStream() override;
    /// Deflates count bytes; a decompressing stream refuses with code 1.
    void Write(const void* data, int64_t count) override;
    /// Inflates up to count bytes; a compressing stream refuses with code 1.
    int64_t Read(void* buffer, int64_t count) override;
    /// Seek to 0 from the beginning restarts a decompressing stream; otherwise forward only.
    void Seek(int64_t offset, ZeSeekOrigin origin) override;
    /// Uncompressed bytes written or read so far.
    int64_t GetPosition() override;
    /// Flushes the inner stream; zlib keeps what it holds back until Finish.
    void Flush() override;
    /// True once decompression met the end of the compressed data.
    bool IsEndOfStream() override;

    /// Binds the stream to inner (after Close): compress = write side. quality 1..100 maps to
    /// deflate level (quality - 1) / 10, clamped to 0..9. Without an inner stream nothing more
    /// happens. Throws "Could not initialize deflating." / "Could not initialize inflating."
    /// (code 257). The two flags keep their values.
    void Open(ZeStream* inner, bool compress, int32_t quality);
    /// Ends compression: writes the rest of the compressed data and the trailer, frees the zlib
    /// state. Once, after the last Write; the inner stream stays attached.
    void Finish();
    /// Ends the binding: frees a decompressing stream's state and forgets the inner stream
    /// (without deleting it). Throws "ZLIB stream has not been terminated." (code 256) for an
    /// unfinished compressing stream, which is left unchanged.
    void Close();

    void SetOwnsInner(bool owns) noexcept { m_ownsInner = owns; }
    bool OwnsInner() const noexcept { return m_ownsInner; }
    /// Scrambles the compressed bytes; set by the creator before the first Write or Read.
    void SetScramble(bool scramble) noexcept { m_scramble = scramble; }
    bool IsScrambled() const noexcept { return m_scramble; }
    bool IsCompressing() const noexcept { return m_compress; }
    /// Decompressing: the compressed bytes already taken from the inner stream that inflation has
    /// not used yet (what a caller adds to the inner stream's bytes left to bound the input).
    int64_t GetPendingInput() const noexcept;

    /// Writes "$" and the BASE64 text of source's rest deflated at level 9 in the zlib format (the
    /// compressed form of ZeStream::WriteAsBase64). Throws "Could not initialize deflating." (code
    /// 257); the streams' failures pass through.
    static void WriteAsCompressedBase64(ZeStream& source, ZeStream& target);

private:
    struct State;

    /// Ends deflate or inflate and frees the state; nothing when there is none.
    void ReleaseState() noexcept;
    /// Scrambles count bytes of buffer when the flag is set.
    void ScrambleIfSet(uint8_t* buffer, int32_t count) noexcept;

    std::unique_ptr<State> m_state;
    ZeStream* m_inner = nullptr;
    int64_t m_total = 0;
    bool m_compress = false;
    bool m_endReached = false;
    bool m_ownsInner = false;
    bool m_scramble = false;
    uint8_t m_scrambleState = kScrambleStart;
    uint8_t m_input[kBufferSize];
    uint8_t m_output[kBufferSize];
};
