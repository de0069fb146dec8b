// Large resource libraries: trailer and index reading, and the per-entry stream.
#include "io/resources/ZeLargeResourceLibrary.h"

#include "core/ZeAssert.h"
#include "core/ZeException.h"
#include "core/text/format/ZeFormatter.h"
#include "io/ZeFileStream.h"
#include "io/ZeHashStream.h"
#include "io/resources/ZeResourceLibrary_Internal.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
// Only decompressors are opened with this here; the zlib stream looks at the quality only when
// compressing.
constexpr int32_t kBestQuality = 100;
constexpr int64_t kPiece = 65536;
constexpr int32_t kDigestSize = 16;

// Inflates the whole of source into target, refusing more than maximum bytes.
void InflateAll(ZeStream& decompressor, ZeMemoryStream& target, int64_t maximum)
{
    std::vector<uint8_t> piece(kPiece);
    for (;;)
    {
        const int64_t got = decompressor.Read(piece.data(), kPiece);
        if (got <= 0)
            break;
        // Tested before the write, so target never grows past maximum. The cap on the stored index
        // size does not bound this, since a small compressed index can inflate to far more.
        if (target.GetSize() + got > maximum)
            ze::detail::ThrowInvalidContent("The index of the resource library is too large.");
        target.Write(piece.data(), got);
    }
}

bool DigestMatches(ZeMemoryStream& bytes, const uint8_t* expected)
{
    ZeMD5Stream md5;
    // An empty index skips the write and is compared with the digest of no bytes.
    if (bytes.GetSize() > 0)
        md5.Write(bytes.GetData(), bytes.GetSize());
    md5.Finish();
    ZeMemoryStream digest;
    md5.WriteDigest(digest);
    // The size is compared first so that memcmp never reads past a shorter digest.
    return digest.GetSize() == kDigestSize && std::memcmp(digest.GetData(), expected, kDigestSize) == 0;
}

[[noreturn]] void ThrowOutsideEntryData()
{
    ze::detail::ThrowInvalidContent("An entry lies outside the resource library's entry data.");
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Entry streams

ZeLargeResourceStream::~ZeLargeResourceStream()
{
    Reset();
}

void ZeLargeResourceStream::Reset() noexcept
{
    // Readers are let go before what they read: the window, then the decompressors, then the limit
    // and memory streams beneath them.
    m_window.Release();
    // This method is noexcept, so an exception leaving it would end the process.
    try
    {
        // Decompressing streams close without raising; only an unfinished compressor refuses.
        m_zlib.Close();
        m_bzip2.Close();
    }
    catch (const ZeException&)
    {
    }
    m_limit.Release();
    m_memory.Clear();
    m_source = nullptr;
    m_inner = nullptr;
    m_start = 0;
    m_size = 0;
    m_kind = Kind::Stored;
}

void ZeLargeResourceStream::Open(const uint8_t* mapped, ZeStream* source, int64_t start, int64_t size, int64_t dataEnd,
                                 Kind kind, bool scramble)
{
    Reset();
    // The index may claim anything: the entry must lie in the entry data, so that no read reaches
    // the index, the trailer or beyond the file.
    if (start < 0 || size < 0 || dataEnd < 0 || start > dataEnd)
        ThrowOutsideEntryData();
    // A stored entry's size is its length in the file, so it must fit: with dataEnd 1000 and start
    // 900, size 100 passes and 101 is refused. Comparing with the difference avoids overflow in
    // start + size. For a compressed entry size is the inflated length, which says nothing about
    // the stored bytes, so it only has to start before dataEnd. An empty stored entry may start
    // exactly at dataEnd.
    if (kind == Kind::Stored ? size > dataEnd - start : start == dataEnd)
        ThrowOutsideEntryData();

    m_source = source;
    m_start = start;
    m_size = size;
    m_kind = kind;
    // An empty stored entry at dataEnd takes the other branch even in a mapped library, so it
    // still needs a source.
    if (mapped && start < dataEnd)
    {
        // The range runs to dataEnd rather than over size bytes, because a compressed entry's
        // stored length is not known here; the decompressor finds its own end.
        m_memory.AttachBuffer(const_cast<uint8_t*>(mapped) + start, dataEnd - start);
        m_inner = &m_memory;
    }
    else
    {
        ZE_ASSERT(source && "an entry without mapped memory needs a source stream");
        source->Seek(start, ZeSeekOrigin::Begin);
        m_limit.Attach(source, dataEnd - start, true, false);
        m_inner = &m_limit;
    }
    // Set before Restart opens the zlib stream. ZeZLIBStream::Open resets the scrambler state but
    // keeps this flag, so it also holds for later restarts.
    m_zlib.SetScramble(scramble);
    Restart();
}

void ZeLargeResourceStream::Restart()
{
    // Serves both the first binding and a backward seek, so the stored bytes must be rewound
    // before a decompressor starts on them.
    m_inner->Seek(0, ZeSeekOrigin::Begin);
    if (m_kind == Kind::Stored)
    {
        m_window.Attach(m_inner, m_size, true, false);
        return;
    }
    // The old window still refers to the decompressor that is about to be closed and reopened.
    m_window.Release();
    if (m_kind == Kind::Zlib)
    {
        m_zlib.Close();
        m_zlib.Open(m_inner, false, kBestQuality);
    }
    else
    {
        m_bzip2.Close();
        m_bzip2.Open(m_inner, false, kBestQuality);
    }
    // The window counts decompressed bytes, so reading ends after m_size of them even if the
    // decompressor could give more.
    m_window.Attach(&Decompressor(), m_size, false, false);
}

ZeStream& ZeLargeResourceStream::Decompressor() noexcept
{
    // Restart returns early for stored entries, so the zlib stream stands only for Kind::Zlib
    // there. The casts give both operands a common type.
    return m_kind == Kind::Bzip2 ? static_cast<ZeStream&>(m_bzip2) : static_cast<ZeStream&>(m_zlib);
}

void ZeLargeResourceStream::SeekSourceToStart()
{
    // Entries of an unmapped library share one source, and reading another entry moves its
    // position. Only the source is moved here; the window and the decompressor keep their own
    // progress.
    if (m_source && m_inner != &m_memory)
        m_source->Seek(m_start, ZeSeekOrigin::Begin);
}

int64_t ZeLargeResourceStream::Read(void* buffer, int64_t count)
{
    return m_window.Read(buffer, count);
}

void ZeLargeResourceStream::Seek(int64_t offset, ZeSeekOrigin origin)
{
    // Stored bytes allow direct seeks, and before Open there is nothing to decompress.
    if (m_kind == Kind::Stored || !m_inner)
    {
        m_window.Seek(offset, origin);
        return;
    }
    const int64_t target = ze::detail::ClampedSeekTarget(m_window.GetPosition(), m_size, offset, origin);
    // Compressed content can only be read forwards: going back starts again from the first byte.
    if (target < m_window.GetPosition())
        Restart();
    uint8_t skip[4096];
    while (m_window.GetPosition() < target)
    {
        // Skipped content is decompressed and thrown away in pieces: going from 0 to 10000 reads
        // 4096, 4096 and 1808 bytes.
        const int64_t want = std::min<int64_t>(target - m_window.GetPosition(), sizeof skip);
        // Content that ends before its declared size would otherwise keep the loop running for
        // ever. The position then stays short of the target without an error.
        if (m_window.Read(skip, want) <= 0)
            break;
    }
}

// ---------------------------------------------------------------------------------------------
// Libraries

void ZeLargeResourceLibrary::OpenFile(const ZeString& path)
{
    // A pipe would block the opening for ever, and a device has no end to find the index at.
    ZeFileStream::CheckUserFile(path, std::numeric_limits<int64_t>::max());
    m_mapped.Open(path);
    try
    {
        Open(m_mapped);
    }
    catch (...)
    {
        // Open sets m_source only as its last step, so after a failure in it nothing refers to the
        // mapping being closed.
        m_mapped.Close();
        throw;
    }
}

int64_t ZeLargeResourceLibrary::IndexStart(uint64_t indexSize, int64_t end)
{
    // An index larger than the cap, or than the file before the trailer, is no library of ours.
    if (indexSize > kMaxIndexSize || indexSize > static_cast<uint64_t>(end - kTrailerSize))
        throw ZeException("",
                          ZeFormatter("Invalid large resource library format (incorrect definition size {0}).")
                              .AddUnsigned(indexSize),
                          ZeErrorCode::InvalidContent);
    // The checks above keep the result at 0 or more and the cast in range. With end 1000 and an
    // index of 200 bytes the index starts at 772.
    return end - kTrailerSize - static_cast<int64_t>(indexSize);
}

void ZeLargeResourceLibrary::Open(ZeStream& source)
{
    // Cleared before anything is read, so a failed Open leaves no entries or source of the
    // previous library behind.
    m_index.Clear();
    m_source = nullptr;
    m_flags = 0;
    m_dataEnd = 0;
    m_isMapped = false;

    const int64_t end = source.GetSize();
    // Also guarantees what IndexStart relies on: end - kTrailerSize must not be negative when it
    // is cast to unsigned.
    if (end < kTrailerSize)
        ZeStream::ThrowReadError();
    source.Seek(end - kTrailerSize, ZeSeekOrigin::Begin);
    uint8_t trailer[kTrailerSize];
    source.ReadExactly(trailer, kTrailerSize);
    // The digest fills bytes 0 to 15 of the trailer, the index size 16 to 23 and the flags 24 to
    // 27.
    const uint64_t indexSize = ze::detail::ReadLE64(trailer + kDigestSize);
    const uint32_t flags = ze::detail::ReadLE32(trailer + kDigestSize + 8);
    const int64_t dataEnd = IndexStart(indexSize, end);

    source.Seek(dataEnd, ZeSeekOrigin::Begin);
    ZeMemoryStream stored;
    ze::detail::ReadExactlyInto(source, static_cast<int64_t>(indexSize), stored);
    stored.Seek(0, ZeSeekOrigin::Begin);

    ZeMemoryStream inflated;
    ZeMemoryStream* index = &stored;
    // kBzip2 only picks the method; whether the index and the entries are compressed is decided by
    // separate bits. Flags 3 mean zlib for both, 7 bzip2 for both, and 2 a zlib index over stored
    // entries.
    if (flags & kCompressedIndex)
    {
        if (flags & kBzip2)
        {
            ZeBZIP2Stream bzip2(&stored, false, kBestQuality);
            InflateAll(bzip2, inflated, kMaxInflatedIndex);
        }
        else
        {
            ZeZLIBStream zlib;
            zlib.SetScramble((flags & kScrambled) != 0);
            zlib.Open(&stored, false, kBestQuality);
            InflateAll(zlib, inflated, kMaxInflatedIndex);
        }
        index = &inflated;
    }
    // The digest covers the index after inflating, so this also catches wrongly decompressed data
    // before it is parsed.
    if (!DigestMatches(*index, trailer))
        throw ZeException("", "Resource library file is corrupt.", ZeErrorCode::InvalidContent);

    index->Seek(0, ZeSeekOrigin::Begin);
    try
    {
        m_index.LoadFromStream(*index);
    }
    catch (...)
    {
        // A load that fails midway may have filled part of the tree.
        m_index.Clear();
        throw;
    }
    m_source = &source;
    m_flags = flags;
    m_dataEnd = dataEnd;
    // True only when OpenFile passed its own mapping and that has a view; otherwise entries read
    // through m_source.
    m_isMapped = &source == &m_mapped && m_mapped.GetView() != nullptr;
}

std::unique_ptr<ZeLargeResourceStream> ZeLargeResourceLibrary::OpenEntry(ZeXMLElement& item)
{
    ZE_ASSERT(m_source && "the library is not open");
    // Both values come straight from the index; ZeLargeResourceStream::Open checks them against
    // m_dataEnd.
    const int64_t start = item.GetRequiredAttribute("filestart").ToInt64();
    const int64_t size = item.GetRequiredAttribute("filesize").ToInt64();
    ZeLargeResourceStream::Kind kind = ZeLargeResourceStream::Kind::Stored;
    if (m_flags & kCompressedEntries)
        kind = (m_flags & kBzip2) ? ZeLargeResourceStream::Kind::Bzip2 : ZeLargeResourceStream::Kind::Zlib;
    auto stream = std::make_unique<ZeLargeResourceStream>();
    stream->Open(m_isMapped ? m_mapped.GetView() : nullptr, m_source, start, size, m_dataEnd, kind,
                 (m_flags & kScrambled) != 0);
    return stream;
}
