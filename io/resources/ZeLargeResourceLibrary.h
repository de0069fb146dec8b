// ZeLargeResourceLibrary: the reader of large resource libraries (entries first, index and trailer last) and its entry
// stream.
#pragma once

#include "core/streams/ZeStream.h"
#include "io/ZeBZIP2Stream.h"
#include "io/ZeMappedFile.h"
#include "io/ZeMemoryStream.h"
#include "io/ZeSizeStream.h"
#include "io/ZeZLIBStream.h"
#include "io/xml/ZeXMLElement.h"

#include <cstdint>
#include <memory>

struct ZeDateTime;
class ZeControl;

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

/// Where the writer of large resource libraries takes the bytes of an index item from.
class ZeResourceSourceProvider
{
public:
    virtual ~ZeResourceSourceProvider() = default;
    /// A new stream with the item's bytes, or null when the item has none.
    virtual std::unique_ptr<ZeStream> OpenSource(const ZeString& baseFolder, ZeXMLElement& item) = 0;
};

/// The provider over files: every "file" item below the root (ignoring case) is read from the
/// base folder joined with its "srcpath", or when it has none its "path" (required); other items
/// and the root have no bytes. With a base folder the name must stay inside it (no absolute
/// name, no "." or ".." part, no link leading out, a regular file), else "Invalid file contents.
/// ..." (code 256); an empty base takes names as they are, for callers that store absolute
/// "srcpath" values.
class ZeFileResourceProvider : public ZeResourceSourceProvider
{
public:
    std::unique_ptr<ZeStream> OpenSource(const ZeString& baseFolder, ZeXMLElement& item) override;
};

/// What an installation reports to: the installer's processing dialog (an info line and a progress
/// bar), a status line or a progress bar. The windows live above the stream subsystem and come in
/// through this interface; the installation never owns them.
class ZeInstallDisplay
{
public:
    virtual ~ZeInstallDisplay() = default;
    /// Shows a text (the dialog's first info line or the status line); repaints when forced.
    virtual void SetText(const ZeString& text, bool force) = 0;
    /// Sets the progress range 0 … range and the value 0.
    virtual void SetProgressRange(int64_t range) = 0;
    virtual void AdvanceProgress(int64_t amount) = 0;
    /// The window that owns the questions asked while installing (those of a preset merge), or
    /// null when the display is no window.
    virtual ZeControl* GetQuestionOwner() noexcept { return nullptr; }
};

/// The progress record of an installation; each display may be null. Owns none of them.
struct ZeInstallProgress
{
    ZeInstallDisplay* m_dialog = nullptr;
    ZeInstallDisplay* m_status = nullptr;
    ZeInstallDisplay* m_progress = nullptr;
    /// Milliseconds (monotonic clock) of the last status repaint.
    uint64_t m_lastRepaint = 0;

    /// Sets the status line's text; it is repainted when forced or when 100 ms have passed since the
    /// last repaint. Nothing without a status line.
    void SetStatus(const ZeString& text, bool force);
    /// Shows the text on every display present: the dialog's first line (repainted when forced) and
    /// the status line (as SetStatus).
    void SetText(const ZeString& text, bool force);
    /// SetText, then the range 0 … range on the dialog and the progress bar, advanced to position.
    void SetStage(const ZeString& text, int64_t range, int64_t position, bool force);
    /// Moves the dialog's and the progress bar's position on by amount.
    void Advance(int64_t amount);
};

/// Merges an incoming preset file into the existing one at path (the preset manager installs it).
/// owner is the display that owns the merge's questions.
using ZePresetMergeHook = void (*)(ZeInstallDisplay* owner, const ZeString& path, ZeStream& incoming,
                                   const ZeDateTime& timeStamp);

/// The folder of installed products' logs: the per-user data folder's "InstalledProducts", created
/// when missing.
ZeString GetInstalledProductsPath();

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

    /// Holds the file read-only in memory and reads the library from it. A pipe or a device is
    /// refused before it is opened, as ZeFileStream::CheckUserFile does.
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
    /// Writes a complete library to output from its current position L: the bytes of every item
    /// of the index (pre-order) for which the provider returns a stream, then the index and the
    /// trailer (WriteIndex). Each such item gets "filestart" (its first stored byte minus L) and
    /// "filesize" (its content size). With kCompressedEntries every entry is compressed on its own
    /// (bzip2 with kBzip2, else zlib, scrambled with kScrambled): on worker pool 0, unless
    /// kSequential asks for the caller's thread. Entries lie in pre-order either way, so the same
    /// content gives the same bytes. The provider's errors and any entry's failure raise once the
    /// entries under way have ended; the output then holds no trailer.
    static void Write(const ZeString& baseFolder, ZeXMLElement& index, ZeStream& output,
                      ZeResourceSourceProvider& provider, uint32_t flags);
    /// Write with a ZeFileResourceProvider.
    static void Write(const ZeString& baseFolder, ZeXMLElement& index, ZeStream& output, uint32_t flags);
    /// Writes the index (compressed once more with kCompressedIndex), the MD5 digest of its saved
    /// form, its stored size and the flags at the output's position. An index stored larger than
    /// kMaxIndexSize raises "Invalid file contents. ..." (code 256) before anything is written.
    static void WriteIndex(ZeXMLElement& index, ZeStream& output, uint32_t flags);
    /// Loads the index from the definition file and writes the library file with Write (the file
    /// is replaced only once complete). An empty base folder means the definition's own folder.
    static void WriteFromDefinitionFile(const ZeString& baseFolder, const ZeString& definitionPath,
                                        const ZeString& libraryPath, ZeResourceSourceProvider& provider,
                                        uint32_t flags);
    /// Replaces the index of the library file, keeping its entry data and flags: the new index
    /// must keep the old "filestart"/"filesize" values. The file is replaced only once the new one
    /// is complete. Raises "Invalid large resource library format (incorrect definition size
    /// {0})." (code 256) for an index size above 2 MB or beyond the file, and the read error for a
    /// file shorter than the trailer.
    static void RewriteIndex(const ZeString& path, ZeXMLElement& index);

    // -- Folder packages (ZeLargeResourceLibrary_Packages.cpp)

    /// Appends to parent a "dir" item (path names a folder) or a "file" item, with "path" = path.
    static void AddPathItem(const ZeString& path, ZeXMLElement& parent);
    /// As AddPathItem for base/name, with "path" = name and "srcpath" = the joined path.
    static void AddRelativePathItem(const ZeString& name, ZeXMLElement& parent, const ZeString& base);
    static void AddPathItems(const ZeArray<ZeString>& paths, ZeXMLElement& parent);
    static void AddRelativePathItems(const ZeArray<ZeString>& names, ZeXMLElement& parent, const ZeString& base);
    /// Appends the "path" (required) of every direct "file" sub-item of element.
    static void GetFilePaths(ZeXMLElement& element, ZeArray<ZeString>& list);
    /// Writes the folder package ".zefiles.zefs" of folder: an index "Files" with every file of the
    /// folder as a "file" item and every sub-folder as a "dir" item holding its own items, all
    /// with "path" relative to the folder (an existing package is left out); entries compressed in
    /// parallel when compress, the index always compressed. The old package is replaced only
    /// once the new one is complete.
    static void PackFolder(const ZeString& folder, bool compress);
    /// Writes every "dir" and "file" item below element (the index when null) into target,
    /// overwriting existing files. Every item's path is checked first: one that is absolute or
    /// climbs out of the target (".."), or that a link already in the target carries out of it,
    /// raises "Invalid file contents. The package path \"{0}\" leaves its folder." (code 256)
    /// before anything is written.
    void ExtractAll(const ZeString& target, ZeXMLElement* element);
    /// Installs the direct "dir" and "file" items of element (the index when null) into target:
    /// folders first, then files, each safely replacing an existing file; with merge, an existing
    /// ".presets" file is merged (through the preset merge hook) instead. Paths are checked as in
    /// ExtractAll before anything is written. With a log element, one "dir" or "file" sub-element
    /// per item and the totals "size" (bytes) and "count" (files) added to the log and its
    /// ancestors. A merge without a dialog or a progress bar raises "Error retrieving progress
    /// control.". A failure stops at that item; the items before it stay installed.
    void Install(const ZeString& target, ZeInstallProgress* progress, ZeXMLElement* element, ZeXMLElement* log,
                 bool merge);
    /// Checks the paths of the direct "dir" and "file" items of element as Install does, writing
    /// nothing: an installer of several item lists checks them all before its first write. Without
    /// a target only their text is checked; with one, also where the disk resolves them inside it.
    static void CheckItemPaths(ZeXMLElement& element, const ZeString& target = ZeString());
    /// The preset merge used by Install (null: an existing preset file is kept as it is). Process-wide.
    static void SetPresetMergeHook(ZePresetMergeHook hook) noexcept;

private:
    /// Where the index of a library of end bytes begins; raises the definition size error for an
    /// index above kMaxIndexSize or larger than the file before the trailer (end >= kTrailerSize).
    static int64_t IndexStart(uint64_t indexSize, int64_t end);

    ZeMappedFile m_mapped;
    ZeStream* m_source = nullptr;
    uint32_t m_flags = 0;
    int64_t m_dataEnd = 0;
    bool m_isMapped = false;
    ZeXMLElement m_index;
};
