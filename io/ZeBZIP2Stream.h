// ZeBZIP2Stream: a stream that compresses what is written to it, or decompresses what is read from it, in the bzip2
// format.
#pragma once

#include "core/streams/ZeStream.h"

#include <cstdint>
#include <memory>

/// Compresses what is written into an inner stream, or decompresses what is read from an inner
/// stream, in the bzip2 format. The twin of ZeZLIBStream without the scrambler and without
/// ownership: the inner stream is always borrowed and never deleted.
///
/// A compressing stream must be finished (Finish) after its last Write; Close refuses an
/// unfinished one. Seeks move forward only (no restart). Read never returns more than the caller
/// asks for, so a caller's limit caps what is decompressed. Thread: one thread at a time.
/// Throws ZeException: set-up failures (code 257), compression failures, an unfinished Close
/// (code 256), corrupt or truncated compressed data (code 256); the inner stream's own failures
/// pass through. No exception is ever raised while libbz2 is running.
class ZeBZIP2Stream : public ZeStream
{
public:
    static constexpr int32_t kInputSize = 4096;
    static constexpr int32_t kOutputSize = 16384;

    /// Constructs and opens (see Open); without an inner stream the stream stays unbound.
    explicit ZeBZIP2Stream(ZeStream* inner = nullptr, bool compress = false, int32_t quality = 100);
    /// Releases the library state (an unfinished compressing stream writes nothing more); the
    /// inner stream is never deleted. Never throws.
    ~ZeBZIP2Stream() override;
    ZeBZIP2Stream(const ZeBZIP2Stream&) = delete;
    ZeBZIP2Stream& operator=(const ZeBZIP2Stream&) = delete;

    /// The inner stream (null when unbound).
    ZeStream* GetSubStream() override;
    /// Compresses count bytes; a decompressing stream refuses with code 1.
    void Write(const void* data, int64_t count) override;
    /// Decompresses up to count bytes; a compressing stream refuses with code 1.
    int64_t Read(void* buffer, int64_t count) override;
    /// Uncompressed bytes written or read so far.
    int64_t GetPosition() override;
    void Flush() override;
    /// True once decompression met the end of the compressed data.
    bool IsEndOfStream() override;

    /// Binds the stream to inner (after Close): compress = write side; quality 1..100 gives the
    /// block size (quality - 1) / 10 in units of 100 kB, clamped to 1..9. Throws "Could not
    /// initialize deflating." / "Could not initialize inflating." (code 257).
    void Open(ZeStream* inner, bool compress, int32_t quality);
    /// Ends the binding; throws "BZIP2 stream has not been terminated." (code 256) for an
    /// unfinished compressing stream, which is left unchanged.
    void Close();
    /// Ends compression: writes the rest of the compressed data and frees the library state.
    /// Throws "Data could not be compressed." (code 0) when the library fails.
    void Finish();

private:
    struct State;

    std::unique_ptr<State> m_state;
    ZeStream* m_inner = nullptr;
    int64_t m_total = 0;
    bool m_compress = false;
    bool m_endReached = false;
    char m_input[kInputSize];
    char m_output[kOutputSize];
};
