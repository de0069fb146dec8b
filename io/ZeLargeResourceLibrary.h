// ZeLargeResourceLibrary: the reader of large resource libraries (entries first, index and trailer last) and its entry
// stream.
#pragma once

#include "core/ZeStream.h"
#include "io/ZeBZIP2Stream.h"
#include "io/ZeMappedFile.h"
#include "io/ZeMemoryStream.h"
#include "io/ZeSizeStream.h"
#include "io/ZeXMLElement.h"
#include "io/ZeZLIBStream.h"

#include <cstdint>
#include <memory>

/// The reader of one entry of a large resource library: stored bytes through a window of the
/// entry's size, or a zlib or bzip2 stream decompressed on the fly and cut after the content size.
///
/// Borrows the library's source stream and its mapped view: delete it before the library. A
/// stored entry seeks freely; a compressed one moves forward by decompressing and backwards by
/// starting again from the entry's first byte. Thread: one thread at a time; entries of a mapped
/// library read private streams and may be read on different threads at once, entries of an
/// unmapped library share its source and must be read one after the other. Throws the
/// decompressors' ZeExceptions (damaged data: code 256, set-up: code 257) and "Invalid file
/// contents. ..." (code 256) for an entry that does not lie inside the entry data.
class ZeLargeResourceStream : public ZeStream
{
public:
    /// How an entry's bytes are stored.
    enum class Kind : int32_t
    {
        Stored = 0,
        Zlib = 1,
        Bzip2 = 2,
    };

    ZeLargeResourceStream() = default;
    ZeLargeResourceStream(const ZeLargeResourceStream&) = delete;
    ZeLargeResourceStream& operator=(const ZeLargeResourceStream&) = delete;
    ~ZeLargeResourceStream() override;

    /// Binds the stream to an entry: start is the offset of its stored bytes, size its content
    /// size, dataEnd the end of the entry data (nothing at or after it belongs to an entry). With
    /// mapped (the first byte of the library in memory, dataEnd bytes readable there) the entry
    /// reads memory; otherwise it reads source from start. A stored entry must lie inside the
    /// entry data; a compressed one must start inside it and its reader never reads past it.
    void Open(const uint8_t* mapped, ZeStream* source, int64_t start, int64_t size, int64_t dataEnd, Kind kind,
              bool scramble);
    /// Closes the decompressors and forgets the source and the mapped view.
    void Reset() noexcept;
    /// Seeks the source to the entry's start when the entry does not read mapped memory.
    void SeekSourceToStart();

    int64_t Read(void* buffer, int64_t count) override;
    void Seek(int64_t offset, ZeSeekOrigin origin) override;
    int64_t GetPosition() override { return m_window.GetPosition(); }
    bool IsEndOfStream() override { return m_window.IsEndOfStream(); }
    /// The content size.
    int64_t GetSize() override { return m_window.GetSize(); }
    bool IsOpen() override { return m_window.IsOpen(); }

private:
    /// Rebinds the decompressor over the entry's first stored byte and the window over it.
    void Restart();
    ZeStream& Decompressor() noexcept;

    ZeMemoryStream m_memory;
    ZeSizeStream m_limit;
    ZeBZIP2Stream m_bzip2;
    ZeZLIBStream m_zlib;
    ZeSizeStream m_window;
    ZeStream* m_source = nullptr;
    ZeStream* m_inner = nullptr;
    int64_t m_start = 0;
    int64_t m_size = 0;
    Kind m_kind = Kind::Stored;
};

/// A large resource library: the stored bytes of its entries, then the index tree, a 16-byte MD5
/// digest of the index, the index size (64-bit) and the library flags (32-bit), all little-endian.
/// Any element of the index with "filestart" and "filesize" is an entry. Folder packages, preset
/// backups and product files are such libraries.
///
/// The index is the library's own tree (GetIndex). Opened from a file, the library holds the file
/// in memory (ZeMappedFile) and its entries read that memory; opened from a caller's stream it
/// borrows the stream, which must outlive it, and reads entries through it.
///
/// Every size and offset read is checked against the file: a damaged library raises
/// "Invalid large resource library format (incorrect definition size {0})." (code 256) for an
/// index size above 2 MB or beyond the file, "Resource library file is corrupt." (code 256) when
/// the digest does not match, "Invalid file contents. ..." (code 256) for entries outside the
/// entry data, and the stream read error for short reads. Thread: one thread at a time.
class ZeLargeResourceLibrary
{
public:
    static constexpr uint32_t kCompressedEntries = 1;
    static constexpr uint32_t kCompressedIndex = 2;
    static constexpr uint32_t kBzip2 = 4;
    static constexpr uint32_t kSequential = 8;
    static constexpr uint32_t kScrambled = 16;
    /// The trailer: digest, index size, flags.
    static constexpr int64_t kTrailerSize = 28;
    /// The largest index a library may store.
    static constexpr uint64_t kMaxIndexSize = 0x200000;
    /// The most a second-compressed index may inflate to.
    static constexpr int64_t kMaxInflatedIndex = int64_t(64) << 20;

    ZeLargeResourceLibrary() = default;
    ZeLargeResourceLibrary(const ZeLargeResourceLibrary&) = delete;
    ZeLargeResourceLibrary& operator=(const ZeLargeResourceLibrary&) = delete;

    ZeXMLElement& GetIndex() noexcept { return m_index; }
    const ZeXMLElement& GetIndex() const noexcept { return m_index; }
    uint32_t GetFlags() const noexcept { return m_flags; }
    /// The number of bytes before the index: the entry data.
    int64_t GetDataSize() const noexcept { return m_dataEnd; }

    /// Holds the file read-only in memory and reads the library from it.
    void OpenFile(const ZeString& path);
    /// Reads trailer and index from a seekable stream (the library starts at its offset 0) and
    /// keeps the stream for the entries.
    void Open(ZeStream& source);
    /// A new reader of the item's content, from its "filestart" and "filesize" (required).
    std::unique_ptr<ZeLargeResourceStream> OpenEntry(ZeXMLElement& item);

    // ---- Writing (ZeLargeResourceLibrary_Write.cpp) ---------------------------------------------

    /// Appends one "file" element per listed path (relative to the base folder Write is given),
    /// with the path in its "path" attribute.
    static void AddFiles(const ZeArray<ZeString>& files, ZeXMLElement& index);
    /// Writes a library to target: the bytes of every "file" element of the index (anywhere in
    /// it), read from baseFolder joined with its "path", each compressed on its own with
    /// kCompressedEntries; then the index, completed with "filestart" and "filesize", compressed
    /// once more with kCompressedIndex; its digest, size and the flags. Only zlib is written
    /// (kBzip2 and kScrambled are refused as ZeErrorCode::NotImplemented). A path that leaves
    /// the base folder throws "Invalid file contents. ..." (code 256); the files' read errors
    /// pass through.
    static void Write(const ZeString& baseFolder, ZeXMLElement& index, ZeStream& target, uint32_t flags);

    // -- Folder packages (ZeLargeResourceLibrary_Packages.cpp)

    /// Appends to parent a "dir" item (path names a folder) or a "file" item, with "path" = path.
    static void AddPathItem(const ZeString& path, ZeXMLElement& parent);
    /// As AddPathItem for base/name, with "path" = name and "srcpath" = the joined path.
    static void AddRelativePathItem(const ZeString& name, ZeXMLElement& parent, const ZeString& base);
    static void AddPathItems(const ZeArray<ZeString>& paths, ZeXMLElement& parent);
    static void AddRelativePathItems(const ZeArray<ZeString>& names, ZeXMLElement& parent, const ZeString& base);
    /// Appends the "path" (required) of every direct "file" sub-item of element.
    static void GetFilePaths(ZeXMLElement& element, ZeArray<ZeString>& list);
    /// Writes every "dir" and "file" item below element (the index when null) into target,
    /// overwriting existing files. Every item's path is checked first: one that is absolute or
    /// climbs out of the target ("..") raises "Invalid file contents. The package path \"{0}\"
    /// leaves its folder." (code 256) before anything is written.
    void ExtractAll(const ZeString& target, ZeXMLElement* element);

private:
    ZeMappedFile m_mapped;
    ZeStream* m_source = nullptr;
    uint32_t m_flags = 0;
    int64_t m_dataEnd = 0;
    bool m_isMapped = false;
    ZeXMLElement m_index;
};
