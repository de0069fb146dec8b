// ZeResourceLibrary: an index tree and named binary resources in one file or memory block, its entries and builder.
#pragma once

#include "core/containers/ZeArray.h"
#include "core/containers/ZeMemoryBlock.h"
#include "core/text/ZeString.h"
#include "io/ZeMemoryStream.h"
#include "io/ZeZLIBStream.h"
#include "io/xml/ZeXMLElement.h"

#include <cstdint>
#include <memory>

/// One resource of a library: its name, a memory stream that borrows its stored bytes inside the
/// library's data block, and, once a compressed entry is first read through GetStream, a
/// decompressor (libraries of many entries pay for the buffers only of those read).
///
/// Owned by its library and valid until the library is cleared, reloaded or destroyed; the
/// streams it hands out borrow the library's data block for the same time. Each entry has one
/// position and one decompressor: one reader at a time through GetStream, any number through
/// CreateStream. Thread: that of its library.
class ZeResourceEntry
{
public:
    ZeResourceEntry() = default;
    ZeResourceEntry(const ZeResourceEntry&) = delete;
    ZeResourceEntry& operator=(const ZeResourceEntry&) = delete;

    /// The entry's id.
    const ZeString& GetName() const noexcept { return m_name; }
    /// True when the stored bytes are one zlib stream.
    bool IsCompressed() const noexcept { return m_compressed; }
    /// The number of stored bytes (the compressed size of a compressed entry).
    int64_t GetStoredSize() const noexcept { return m_storedSize; }
    /// The index item the entry was made from (owned by the library's index).
    ZeXMLElement* GetItem() const noexcept { return m_item; }

    /// The stored bytes, positioned at 0, for readers that need them contiguous in memory. Throws
    /// "Attempt to attach compressed resource using memory-stream." for a compressed entry.
    ZeMemoryStream& GetMemoryStream();
    /// The resource's content from its start: the stored bytes, or the entry's decompressor
    /// restarted over them. Owned by the entry.
    ZeStream& GetStream();
    /// A new reader of the content with a position of its own (the caller owns it); it borrows
    /// the library's data block.
    std::unique_ptr<ZeStream> CreateStream() const;

private:
    friend class ZeResourceLibrary;

    ZeString m_name;
    ZeMemoryStream m_bytes;
    std::unique_ptr<ZeZLIBStream> m_decompressor; // made by the first GetStream of a compressed entry
    int64_t m_storedSize = 0;
    bool m_compressed = false;
    ZeXMLElement* m_item = nullptr;
};

/// A resource library: one element tree (the index) with any number of named binary resources,
/// stored as a 12-byte header (0, index size, data size; little-endian 32-bit), the index in the
/// tree writer's compressed form and the data block. The module's resource file and every
/// compiled style are such libraries.
///
/// The index is the library's own tree (GetIndex): callers read their settings from it. Every
/// sub-item of its "resources" item whose name begins with "resource" (any case) describes one
/// entry by "id", "offset", "size" and an optional "compressed". Look-ups compare ids with
/// ZeString::CompareNoCase and return the first match in index order.
///
/// The data block is owned (LoadFromStream) or borrowed (AttachMemory: the caller's memory must
/// stay unchanged while the library is attached). Entries borrow the block.
///
/// Every size, offset and range read from a library is checked before use: a damaged library
/// raises "Invalid file contents. ..." (code 256) or the stream layer's "Could not read the
/// required data from stream." (code 256) and leaves the library empty. Other failures:
/// "Cannot find requested resource ({0})." for an unknown name, the tree's "Could not find
/// required attribute ({0})." for an item without "id", "offset" or "size", the file streams'
/// errors. Thread: one thread at a time; the library takes no lock.
class ZeResourceLibrary
{
public:
    ZeResourceLibrary() = default;
    ZeResourceLibrary(const ZeResourceLibrary&) = delete;
    ZeResourceLibrary& operator=(const ZeResourceLibrary&) = delete;
    ~ZeResourceLibrary();

    /// The index tree; its root may have any name, attributes and sub-items.
    ZeXMLElement& GetIndex() noexcept { return m_index; }
    const ZeXMLElement& GetIndex() const noexcept { return m_index; }

    /// Deletes every entry, clears the index, frees an owned data block or forgets a borrowed one.
    void Clear() noexcept;
    /// Reads a whole library from the stream's current position into memory the library owns.
    void LoadFromStream(ZeStream& source);
    /// The largest library file: the header and the two parts its 32-bit sizes can describe.
    static constexpr int64_t kMaxFileSize = 12 + 2 * int64_t{INT32_MAX};
    /// Opens the file read-only and runs LoadFromStream. A file that is no regular file or is
    /// larger than kMaxFileSize is refused before it is opened, as ZeFileStream::CheckUserFile does.
    void LoadFromFile(const ZeString& path);
    /// Reads a library from the memory stream's current position without copying: the index is
    /// parsed in place and the data block borrows the stream's memory. The stream ends up at the
    /// first byte of the data block.
    void AttachMemory(ZeMemoryStream& source);
    /// Writes the library: header, the current index (compressed form), the data block.
    void SaveToStream(ZeStream& target) const;

    /// The first entry whose id equals the name ignoring case, its bytes stream sought to 0.
    /// Throws "Cannot find requested resource ({0}).".
    ZeResourceEntry& GetResource(const ZeString& name);
    /// Whether GetResource would find an entry.
    bool HasResource(const ZeString& name) const noexcept;
    int32_t GetEntryCount() const noexcept { return m_entries.Count(); }
    ZeResourceEntry& GetEntry(int32_t index) noexcept { return *m_entries[index]; }
    /// The data block (owned or borrowed).
    const ZeMemoryBlock& GetDataBlock() const noexcept { return m_data; }

    /// Compiles a resource-definition tree, completed in place, into a library written to target.
    /// Each resource item's "filename" (relative to baseFolder, which it must not leave) gives the
    /// bytes; the attribute is replaced by "id" (a process-wide rising number when missing),
    /// "offset" and "size"; "compressed" non-zero stores them as one zlib stream (level 9).
    /// Nothing is written to target unless every resource was read.
    static void BuildFromDefinition(const ZeString& baseFolder, ZeXMLElement& definition, ZeStream& target);
    /// Loads the definition file and builds it with its folder as the base folder.
    static void BuildToStream(const ZeString& definitionPath, ZeStream& target);
    /// BuildToStream into a file that is created or replaced (the old file stays when it fails).
    static void BuildToFile(const ZeString& definitionPath, const ZeString& libraryPath);

    /// The built-in library: the module's resource file, or the application's built-in block.
    /// Process-wide; filled at start-up on the main thread, then read.
    static ZeResourceLibrary& BuiltIn();
    /// Connects the built-in library to the framework globals, so that ZeModule::Initialize
    /// loads the resource file into it and the globals' tear-down empties it. With a block
    /// (size above 0; the application keeps it alive and unchanged) the library is first
    /// attached to it, and then no file is loaded. Call once at start-up, before the module
    /// starts. A damaged block throws as AttachMemory.
    static void InstallBuiltIn(const void* block = nullptr, int64_t size = 0);

private:
    /// Reads the three header values; a short read raises the stream read error.
    static void ReadHeader(ZeStream& source, int32_t& indexSize, int32_t& dataSize);
    /// Makes the entries from the index; every range is checked against the data block first.
    void BuildEntries();

    ZeXMLElement m_index;
    ZeArray<std::unique_ptr<ZeResourceEntry>> m_entries;
    ZeMemoryBlock m_data;
};
