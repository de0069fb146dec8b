// The file stream over buffered disk files, its virtual-file base, the console stream and path texts.
#include "io/ZeFileStream.h"

#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/text/format/ZeFormatter.h"
#include "platform/ZeDirectory.h"

#include <cerrno>
#include <exception>
#include <limits>

namespace
{
// Reads and writes disk files through buffered handles, falls back to entries of an installed
// provider when the disk open fails, and presents standard input and output as a stream. Open
// settles which it is: a valid handle means a disk file, otherwise the provider's entry sits in
// m_virtualFile and reads and seeks go to it. A file being created is written under a temporary
// name and renamed over its target on closing, unless a write failed or an exception is unwinding.
// Error texts come from errno, so the steps after a failure are ordered to preserve it.
ZeVirtualFileProvider* g_virtualFileProvider = nullptr;

[[noreturn]] void ThrowNotInitialized()
{
    throw ZeException("", "File stream is not initialized.", ZeErrorCode::NotInitialized);
}

// Takes the error as finished text, so the caller reads errno before the formatting here can
// disturb it.
[[noreturn]] void ThrowFileError(const char* pattern, const ZeString& name, const ZeString& errorText, ZeErrorCode code)
{
    throw ZeException("", ZeFormatter(ZeString::Borrow(pattern)).AddString(name).AddString(errorText), code);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Virtual files

ZeVirtualFileStream::~ZeVirtualFileStream() = default;

// Keeps the bare pointer without owning it: the provider must live until it is replaced or set to
// null. The pointer is shared by all streams of the process and has no lock, so it belongs in
// start-up code. With null, virtual opens fail.
void ZeVirtualFileStream::SetProvider(ZeVirtualFileProvider* provider) noexcept
{
    g_virtualFileProvider = provider;
}

ZeVirtualFileProvider* ZeVirtualFileStream::GetProvider() noexcept
{
    return g_virtualFileProvider;
}

int64_t ZeVirtualFileStream::Read(void* buffer, int64_t count)
{
    // Without an open entry the stream behaves as an empty one: nothing is read, the position is 0
    // and the end is reached.
    return m_virtualFile ? m_virtualFile->Read(buffer, count) : 0;
}

void ZeVirtualFileStream::Seek(int64_t offset, ZeSeekOrigin origin)
{
    if (m_virtualFile)
        m_virtualFile->Seek(offset, origin);
}

int64_t ZeVirtualFileStream::GetPosition()
{
    return m_virtualFile ? m_virtualFile->GetPosition() : 0;
}

bool ZeVirtualFileStream::IsEndOfStream()
{
    return m_virtualFile ? m_virtualFile->IsEndOfStream() : true;
}

int64_t ZeVirtualFileStream::GetSize()
{
    // This is the size the provider reported at Open; closing the entry does not reset it.
    return m_size;
}

void ZeVirtualFileStream::Close()
{
    m_virtualFile.reset();
}

bool ZeVirtualFileStream::Open(const ZeString& name)
{
    // The previous entry goes first, so a false return leaves the stream without one.
    Close();
    if (!g_virtualFileProvider)
        return false;
    int64_t size = 0;
    std::unique_ptr<ZeStream> entry = g_virtualFileProvider->OpenFile(ZeFile::GetFullPath(name), size);
    if (!entry)
        return false;
    m_virtualFile = std::move(entry);
    m_size = size;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Disk files

ZeFileStream::ZeFileStream(const ZeString& name, int32_t flags)
{
    Open(name, flags);
}

ZeFileStream::~ZeFileStream()
{
    // A stream torn down by an exception leaves the file it was replacing untouched.
    const bool unwinding = std::uncaught_exceptions() > m_uncaughtAtOpen;
    // CloseFiles is used because Close can throw, which a destructor must not do. A failed rename
    // therefore goes unreported here; a caller that has to know calls Close itself.
    CloseFiles(unwinding || m_replaceFailed ? Ending::Discard : Ending::Keep);
}

void ZeFileStream::CheckUserFile(const ZeString& path, int64_t maxBytes)
{
    const std::string name = path.ToUTF8();
    ZeFileStatus status;
    // An empty name or a file whose status cannot be read passes without complaint; the later open
    // reports it.
    if (name.empty() || ZeDirectory::GetStatus(name, status, true) != 0)
        return;
    if (!ZeFileSystem::IsRegularFile(name))
        throw ZeException("", ZeFormatter("Invalid file contents. \"{0}\" is not a regular file.").AddString(path),
                          ZeErrorCode::InvalidContent);
    // A file of exactly maxBytes is still accepted.
    if (status.size > maxBytes)
        throw ZeException("",
                          ZeFormatter("Invalid file contents. \"{0}\" is larger than {1} bytes.")
                              .AddString(path)
                              .AddInteger(maxBytes),
                          ZeErrorCode::InvalidContent);
}

void ZeFileStream::Open(const ZeString& name, int32_t flags)
{
    // Closing the previous file may throw if its replacement cannot be stored; the new one is then
    // not opened.
    Close();
    // An empty name reopens the last file, since Close keeps m_fileName.
    if (!name.IsEmpty())
        m_fileName = name;
    if (m_fileName.IsEmpty())
    {
        m_readHandle = {};
        m_writeHandle = {};
        throw ZeException("", "Empty filename cannot be created. This is an internal error.");
    }

    std::string path = m_fileName.ToUTF8();
    ZeFileHandle handle;
    std::string temporary;
    // kWrite takes precedence over kRead. Without kCreate the existing file is changed in place,
    // with no temporary file to fall back on.
    if (flags & kWrite)
    {
        if (flags & kCreate)
        {
            // The new content goes to a temporary file beside the old one; Close renames it over.
            // A save through a symbolic link replaces the file it names and keeps the link.
            path = ZeFileSystem::SaveTarget(path);
            // No system call has failed at this point, so errno is set by hand to give the message
            // below its cause.
            if (ZeFileSystem::IsDirectory(path))
                errno = EISDIR;
            else
                handle = ZeFileHandle::CreateTemporaryBeside(path, temporary);
        }
        else
            handle = ZeFileHandle::Open(path, ZeFileOpenMode::ReadWrite);
    }
    else if (flags & kRead)
        handle = ZeFileHandle::Open(path, ZeFileOpenMode::Read);
    else
        errno = EINVAL;

    if (handle.IsValid())
    {
        // Both members get the same handle; CloseFiles compares them so as to close it once.
        m_readHandle = handle;
        m_writeHandle = handle;
        m_lastAccess = LastAccess::None;
        // A non-empty m_replaceTemporary is what later tells CloseFiles that a rename is due.
        if (!temporary.empty())
        {
            m_replaceTarget = path;
            m_replaceTemporary = std::move(temporary);
            m_replaceFailed = false;
            // The count is kept because a file may be saved inside a destructor during unwinding.
            // Opened at 1 and destroyed at 1 is a normal end and the file is kept; destroyed at 2
            // means a new exception, and it is discarded.
            m_uncaughtAtOpen = std::uncaught_exceptions();
        }
        m_size = GetSize();
        return;
    }

    // The text is taken before Close, whose own calls may overwrite errno.
    const ZeString errorText = GetLastErrorText();
    Close();
    const ZeString fullPath = ZeFile::GetFullPath(m_fileName);
    // The provider is asked only after the disk has failed, so a disk file hides a virtual one of
    // the same name.
    if (ZeVirtualFileStream::Open(m_fileName))
    {
        if (flags & kWrite)
        {
            Close();
            throw ZeException("", "Cannot rewrite a virtual file.");
        }
        return;
    }
    if ((flags & kWrite) && g_virtualFileProvider)
    {
        const ZeString folder = ZeFile::GetDirectory(fullPath);
        // A folder known only to the provider is created on disk so that a file can be written
        // into it. The retry does not recurse further: on the second pass the folder is a
        // directory on disk and this condition is false.
        if (!folder.IsEmpty() && g_virtualFileProvider->DirectoryExists(folder) &&
            !ZeFileSystem::IsDirectory(folder.ToUTF8()))
        {
            bool created = false;
            ZeFileSystem::CreateDirectories(folder.ToUTF8(), created);
            if (created)
            {
                Open(name, flags);
                return;
            }
        }
    }
    if (flags & kCreate)
        ThrowFileError("File \"{0}\" could not be created. Make sure there is no write-protected file already "
                       "existing.\nError: \"{1}\".",
                       m_fileName, errorText, ZeErrorCode::SetupFailed);
    ThrowFileError("File \"{0}\" could not be opened. Make sure that it exists.\nError: \"{1}\".", m_fileName,
                   errorText, ZeErrorCode::SetupFailed);
}

void ZeFileStream::OpenAppend(const ZeString& name)
{
    try
    {
        // Opening without kCreate keeps the present content and fails when there is no file. That
        // failure leads to the create path, whose file starts empty and gets its name on closing.
        Open(name, kWrite);
        Seek(0, ZeSeekOrigin::End);
    }
    catch (const ZeException&)
    {
        Open(name, kWrite | kCreate);
    }
}

void ZeFileStream::OpenSameFile(const ZeFileStream& other)
{
    // Only the name is taken over, so the two streams have separate positions. Content the other
    // stream still holds in a temporary file is not seen.
    Open(other.GetFileName(), kRead);
}

int64_t ZeFileStream::AttachHandles(ZeFileHandle read, ZeFileHandle write)
{
    m_fileName = ZeString();
    Close();
    m_readHandle = read;
    // Without a valid write handle the read handle serves both directions.
    m_writeHandle = write.IsValid() ? write : read;
    m_lastAccess = LastAccess::None;
    // Console handles have no useful size; with the largest value IsEndOfStream does not report an
    // early end, and the reader learns of the end from a short read.
    m_size = std::numeric_limits<int64_t>::max();
    return m_size;
}

void ZeFileStream::DetachHandles() noexcept
{
    // The handles are dropped without being closed, so the destructor finds nothing to close.
    m_readHandle = {};
    m_writeHandle = {};
}

void ZeFileStream::CheckOpen() const
{
    if (!m_readHandle.IsValid() && !m_writeHandle.IsValid())
        ThrowNotInitialized();
}

void ZeFileStream::Abandon() noexcept
{
    // Discards a pending replacement and leaves the old file in place. Writes made in place to an
    // existing file are not undone.
    CloseFiles(Ending::Discard);
}

// Called before each disk read or write. The relative seek by 0 permits the change of direction
// without moving the position; separate handles for reading and writing need none.
void ZeFileStream::PrepareAccess(LastAccess access)
{
    // One buffered file may not switch between reading and writing without a seek in between.
    if (m_readHandle == m_writeHandle && m_lastAccess != LastAccess::None && m_lastAccess != access)
        m_readHandle.Seek(0, 1);
    m_lastAccess = access;
}

void ZeFileStream::ThrowWriteError(const ZeString& errorText)
{
    // Set before the throw, so that Close or the destructor discards the temporary file instead of
    // renaming incomplete content over the target.
    m_replaceFailed = true;
    ThrowFileError("Error writing to file \"{0}\", error \"{1}\".", m_fileName, errorText, ZeErrorCode::InvalidContent);
}

void ZeFileStream::Write(const void* data, int64_t count)
{
    if (IsVirtual())
    {
        ZeStream::Write(data, count);
        return;
    }
    CheckOpen();
    PrepareAccess(LastAccess::Write);
    const auto* bytes = static_cast<const uint8_t*>(data);
    // A partial write is continued: if 6 of 10 bytes are taken, the next pass offers the other 4.
    while (count > 0)
    {
        const int64_t written = m_writeHandle.Write(bytes, count);
        if (written <= 0)
            ThrowWriteError(GetLastErrorText());
        bytes += written;
        count -= written;
    }
}

int64_t ZeFileStream::Read(void* buffer, int64_t count)
{
    if (IsVirtual())
        return ZeVirtualFileStream::Read(buffer, count);
    CheckOpen();
    PrepareAccess(LastAccess::Read);
    const int64_t read = m_readHandle.Read(buffer, count);
    // A short count at the end of the file is a normal result; only one caused by a read error
    // throws.
    if (read < count && !m_readHandle.IsAtEnd() && m_readHandle.HasError())
        ThrowFileError("Error reading from file \"{0}\", error \"{1}\".", m_fileName, GetLastErrorText(),
                       ZeErrorCode::InvalidContent);
    return read;
}

void ZeFileStream::Seek(int64_t offset, ZeSeekOrigin origin)
{
    if (IsVirtual())
    {
        ZeVirtualFileStream::Seek(offset, origin);
        return;
    }
    CheckOpen();
    if (!m_readHandle.Seek(offset, static_cast<int>(origin)))
        ThrowFileError("Error performing seek \"{0}\", error \"{1}\".", m_fileName, GetLastErrorText(),
                       ZeErrorCode::InvalidContent);
    // After a seek either direction may follow, so PrepareAccess need not seek again.
    m_lastAccess = LastAccess::None;
}

int64_t ZeFileStream::GetPosition()
{
    if (IsVirtual())
        return ZeVirtualFileStream::GetPosition();
    CheckOpen();
    return m_readHandle.Tell();
}

void ZeFileStream::Flush()
{
    if (IsVirtual())
    {
        ZeStream::Flush();
        return;
    }
    CheckOpen();
    // Buffered bytes meet the disk here; a failure is a failed write.
    if (!m_writeHandle.Flush())
        ThrowWriteError(GetLastErrorText());
}

bool ZeFileStream::IsEndOfStream()
{
    if (IsVirtual())
        return ZeVirtualFileStream::IsEndOfStream();
    // Compares with the size recorded at Open, which avoids two seeks per call.
    return GetPosition() >= m_size;
}

void ZeFileStream::Truncate()
{
    if (IsVirtual())
    {
        ZeStream::Truncate();
        return;
    }
    CheckOpen();
    const int64_t position = GetPosition();
    if (!m_writeHandle.Resize(position))
        ThrowWriteError(GetLastErrorText());
}

int64_t ZeFileStream::GetSize()
{
    if (IsVirtual())
        return ZeVirtualFileStream::GetSize();
    // The size is found by seeking to the end, so the position must be saved and restored around
    // it.
    const int64_t position = GetPosition();
    Seek(0, ZeSeekOrigin::End);
    const int64_t size = GetPosition();
    Seek(position, ZeSeekOrigin::Begin);
    return size;
}

bool ZeFileStream::IsOpen()
{
    return IsVirtual() || m_readHandle.IsValid() || m_writeHandle.IsValid();
}

void ZeFileStream::Close()
{
    // After a failed write the file is discarded and CloseFiles returns true, so the error already
    // thrown is not raised a second time.
    const Ending ending = m_replaceFailed ? Ending::Discard : Ending::Keep;
    if (!CloseFiles(ending))
        ThrowFileError("Error writing to file \"{0}\", error \"{1}\".", m_fileName, GetLastErrorText(),
                       ZeErrorCode::InvalidContent);
}

// Works in a fixed order: store the bytes, close, rename, remove the temporary file if it was not
// renamed. If the disk is full at the first step, the rename is skipped, the old file stays and
// errno holds the first error for Close to report.
bool ZeFileStream::CloseFiles(Ending ending) noexcept
{
    m_virtualFile.reset();
    const bool replacing = !m_replaceTemporary.empty();
    bool stored = true;
    int error = 0;
    if (replacing && ending == Ending::Keep)
    {
        // The new bytes must be on the disk before the rename makes them the file; a scratch file
        // only needs them out of the stream's buffer.
        stored = m_durability == Durability::Durable ? m_writeHandle.Sync() : m_writeHandle.Flush();
        // Saved at once, since closing and removing files below may change errno.
        if (!stored)
            error = errno;
    }
    // Compared before closing, as both members are cleared afterwards and one handle must not be
    // closed twice.
    const bool sameHandle = m_readHandle == m_writeHandle;
    // The handle is closed whatever the later conditions say; they only decide whether a failure
    // counts. An earlier error is not overwritten.
    if (m_readHandle.IsValid() && !m_readHandle.Close() && stored && replacing)
    {
        stored = false;
        error = errno;
    }
    if (m_writeHandle.IsValid() && !sameHandle)
        m_writeHandle.Close();
    m_readHandle = {};
    m_writeHandle = {};
    m_lastAccess = LastAccess::None;

    if (replacing)
    {
        // The temporary file lies beside its target, so the rename swaps in the complete content
        // without a copy.
        if (ending == Ending::Keep && stored && !ZeFileSystem::Rename(m_replaceTemporary, m_replaceTarget))
        {
            stored = false;
            error = errno;
        }
        if (ending == Ending::Discard || !stored)
            ZeFileSystem::RemoveFile(m_replaceTemporary);
        // With the names cleared, a second close has nothing left to rename or remove.
        m_replaceTemporary.clear();
        m_replaceTarget.clear();
    }
    m_replaceFailed = false;
    if (!stored)
    {
        errno = error;
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Console

ZeConsoleStream::ZeConsoleStream()
{
    AttachHandles(ZeFileHandle::StandardInput(), ZeFileHandle::StandardOutput());
}

ZeConsoleStream::~ZeConsoleStream()
{
    // Must run before the base destructor, which would otherwise close standard input and output
    // for the whole process.
    DetachHandles();
}

void ZeConsoleStream::Write(const void* data, int64_t count)
{
    CheckOpen();
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (int64_t i = 0; i < count; ++i)
        m_writeHandle.PutChar(bytes[i]);
}

int64_t ZeConsoleStream::Read(void* buffer, int64_t count)
{
    CheckOpen();
    auto* bytes = static_cast<uint8_t*>(buffer);
    int64_t read = 0;
    while (read < count)
    {
        // The result is kept as an int so that the byte 0xFF stays distinct from EOF. A line feed
        // does not end the loop; it waits for count bytes or the end of input.
        const int c = m_readHandle.GetChar();
        if (c == EOF)
            break;
        bytes[read++] = static_cast<uint8_t>(c);
    }
    return read;
}

ZeLineResult ZeConsoleStream::ReadLineRaw(char* buffer, int64_t capacity)
{
    CheckOpen();
    if (capacity <= 0)
        return ZeLineResult::Ended;
    // GetLine takes an int, so a larger capacity is clamped, not truncated to a wrong or negative
    // value.
    const int limit =
        capacity > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(capacity);
    if (!m_readHandle.GetLine(buffer, limit))
    {
        buffer[0] = 0;
        return ZeLineResult::Ended;
    }
    const std::string_view line(buffer);
    // The text is cut at its last CR, then at its last LF if one remains: "abc\r\n" is finished by
    // the first cut, "abc\n" by the second.
    if (const size_t cr = line.rfind('\r'); cr != std::string_view::npos)
        buffer[cr] = 0;
    if (const size_t lf = std::string_view(buffer).rfind('\n'); lf != std::string_view::npos)
        buffer[lf] = 0;
    return ZeLineResult::Complete;
}

void ZeConsoleStream::WriteText(const ZeString& text)
{
    CheckOpen();
    const std::string utf8 = text.ToUTF8();
    m_writeHandle.Write(utf8.data(), static_cast<int64_t>(utf8.size()));
}

void ZeConsoleStream::WriteLine(const ZeString& text, bool)
{
    // The flag is not used: the line ends with a single line feed in either case.
    WriteText(text);
    m_writeHandle.PutChar('\n');
}
