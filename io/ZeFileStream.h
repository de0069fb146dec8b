// ZeFileStream: the stream over a disk file, its virtual-file base and the console stream.
#pragma once

#include "core/streams/ZeStream.h"
#include "platform/ZeFileHandle.h"

#include <cstdint>
#include <memory>
#include <string>

/// Where virtual files come from: the package folders register one provider at start-up. A file
/// stream that cannot open a file on disk asks it for a file item of that full path.
/// Owned by whoever registers it; it must outlive every stream that may ask it.
class ZeVirtualFileProvider
{
public:
    virtual ~ZeVirtualFileProvider() = default;
    /// The reading window of the file item at fullPath (owned by the caller) and its size, or
    /// null when no package holds such a file.
    virtual std::unique_ptr<ZeStream> OpenFile(const ZeString& fullPath, int64_t& size) = 0;
    /// True when fullPath is a folder of a package.
    virtual bool DirectoryExists(const ZeString& fullPath) = 0;
};

/// The read-only stream over a virtual file: a file item of a package folder, read through the
/// entry stream the provider hands out (owned here). Without one it reads nothing and is at its
/// end. Used only as the base of ZeFileStream. One thread at a time.
class ZeVirtualFileStream : public ZeStream
{
public:
    ZeVirtualFileStream() = default;
    ZeVirtualFileStream(const ZeVirtualFileStream&) = delete;
    ZeVirtualFileStream& operator=(const ZeVirtualFileStream&) = delete;
    ~ZeVirtualFileStream() override;

    int64_t Read(void* buffer, int64_t count) override;
    void Seek(int64_t offset, ZeSeekOrigin origin) override;
    int64_t GetPosition() override;
    bool IsEndOfStream() override;
    /// The size of the file item (or, in ZeFileStream, of the file when it was opened).
    int64_t GetSize() override;
    bool IsOpen() override { return m_virtualFile != nullptr; }
    /// Deletes the entry stream.
    virtual void Close();

    /// Closes, then looks the full path of name up with the provider; true when a file item was
    /// found, whose entry stream and size are then kept.
    bool Open(const ZeString& name);

    const ZeString& GetFileName() const noexcept { return m_fileName; }

    /// Registers the provider of virtual files (null: none). Set up once at start-up.
    static void SetProvider(ZeVirtualFileProvider* provider) noexcept;
    static ZeVirtualFileProvider* GetProvider() noexcept;

protected:
    std::unique_ptr<ZeStream> m_virtualFile;
    ZeString m_fileName;
    /// The file item's size, or the disk file's size taken at open.
    int64_t m_size = 0;
};

/// The stream over a file on disk, or over a virtual file of that name when the disk has none
/// (reading only).
///
/// Open flags: kRead (1), kWrite (2), kCreate (4); in use are 1 (read an existing file), 2 and 3
/// (read and write an existing file in place) and 6 (create or replace). Replacing never harms the
/// old file before the new one is complete: the bytes go to a new temporary file in the same
/// folder, which Close stores to the disk and renames over the old file. A stream destroyed while
/// an exception is on its way, a failed write, or Abandon discard the new bytes and leave the old
/// file as it was.
///
/// Owns its handles (AttachHandles takes them over; DetachHandles gives them up without closing).
/// One thread at a time. Failures throw ZeException: 257 for a file that cannot be opened or
/// created, 256 for read, write and seek errors, 258 for a stream used while closed, 1 for writing,
/// flushing or truncating a virtual file, 0 for an empty name and for rewriting a virtual file.
class ZeFileStream : public ZeVirtualFileStream
{
public:
    static constexpr int32_t kRead = 1;
    static constexpr int32_t kWrite = 2;
    static constexpr int32_t kCreate = 4;

    /// For readers of files the user names: refuses, before anything is opened, what is not a
    /// regular file (a folder, a device such as /dev/zero that never ends, a pipe whose opening
    /// blocks for ever) with "Invalid file contents. \"{0}\" is not a regular file." and a file over
    /// maxBytes with "Invalid file contents. \"{0}\" is larger than {1} bytes." (code 256). A path
    /// the disk does not hold passes: opening it reports it (or finds a virtual file).
    static void CheckUserFile(const ZeString& path, int64_t maxBytes);

    ZeFileStream() = default;
    /// Constructs and opens with Open.
    ZeFileStream(const ZeString& name, int32_t flags);
    ~ZeFileStream() override;

    /// Opens name (an empty name keeps the stored one) by the flags; see the class comment.
    void Open(const ZeString& name, int32_t flags);
    /// Opens an existing file for writing at its end, or creates it.
    void OpenAppend(const ZeString& name);
    /// Opens the other stream's file for reading.
    void OpenSameFile(const ZeFileStream& other);
    /// Empties the name, closes what is open and takes the handles (write defaults to read). The
    /// size taken at open becomes the largest 64-bit value (unknown), which is returned.
    int64_t AttachHandles(ZeFileHandle read, ZeFileHandle write = {});
    /// Forgets both handles without closing them.
    void DetachHandles() noexcept;
    /// Throws "File stream is not initialized." (code 258) when neither handle is set.
    void CheckOpen() const;
    /// Drops a replacement in progress: the temporary file is removed, the old file stays as it
    /// was, and the stream is closed. Otherwise the same as Close.
    void Abandon() noexcept;

    /// How Close stores a replacement. Durable (the default) waits until the new bytes are on the
    /// disk before renaming them over the old file, so that even a power cut leaves one whole file.
    /// Scratch renames at once: a crash of the program still leaves the old file or the whole new
    /// one, but a power cut may lose the new bytes; for files that are read back or deleted soon
    /// (renderings compared with a reference, files handed to another step), where the wait for
    /// the disk is most of the cost of writing them.
    enum class Durability
    {
        Durable,
        Scratch,
    };
    void SetDurability(Durability durability) noexcept { m_durability = durability; }

    void Write(const void* data, int64_t count) override;
    int64_t Read(void* buffer, int64_t count) override;
    void Seek(int64_t offset, ZeSeekOrigin origin) override;
    int64_t GetPosition() override;
    void Flush() override;
    bool IsEndOfStream() override;
    /// Sets the file's length to the current position.
    void Truncate() override;
    int64_t GetSize() override;
    bool IsOpen() override;
    /// Closes the handles; a replacement in progress is stored and renamed over the old file
    /// (throws "Error writing to file ..." (code 256) when that fails; the old file then stays).
    void Close() override;

protected:
    ZeFileHandle m_readHandle;
    ZeFileHandle m_writeHandle;

private:
    enum class LastAccess
    {
        None,
        Read,
        Write,
    };
    enum class Ending
    {
        Keep,
        Discard,
    };

    bool IsVirtual() const noexcept { return m_virtualFile != nullptr; }
    void PrepareAccess(LastAccess access);
    /// Closes handles and virtual file; a replacement is renamed into place (Keep) or removed.
    /// False, with errno set, when keeping failed.
    bool CloseFiles(Ending ending) noexcept;
    [[noreturn]] void ThrowWriteError(const ZeString& errorText);

    LastAccess m_lastAccess = LastAccess::None;
    // A replacement in progress: the file to replace and the temporary file the bytes go to.
    std::string m_replaceTarget;
    std::string m_replaceTemporary;
    bool m_replaceFailed = false;
    Durability m_durability = Durability::Durable;
    int m_uncaughtAtOpen = 0;
};

/// The module's stream over the process's standard input and output. Bytes go out and come in one
/// character at a time; texts are written as UTF-8. Never closes the standard streams.
class ZeConsoleStream : public ZeFileStream
{
public:
    ZeConsoleStream();
    ~ZeConsoleStream() override;

    void Write(const void* data, int64_t count) override;
    int64_t Read(void* buffer, int64_t count) override;
    /// One line of at most capacity - 1 characters; Ended at the end of input. The line is cut at
    /// its last carriage return and at its last line feed.
    ZeLineResult ReadLineRaw(char* buffer, int64_t capacity) override;
    void WriteText(const ZeString& text) override;
    /// The text and a line feed, whatever the flag.
    void WriteLine(const ZeString& text, bool unixLineEnd) override;
};
