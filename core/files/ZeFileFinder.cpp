// ZeFileEntry, ZeFileInfo and ZeFileFinder, and the helpers the file services share.
#include "core/files/ZeFileFinder.h"

#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/files/ZeFileServices_Internal.h"
#include "core/text/format/ZeFormatter.h"
#include "platform/ZeDirectory.h"
#include "platform/ZeFileHandle.h"
#include "platform/ZeProcess.h"

#include <cerrno>

namespace
{
constexpr int64_t kTicksPerSecond = 10000000;

// The special folders that follow the roots of the drive listing, in order.
constexpr ZeSpecialPath kListedSpecialFolders[] = {ZeSpecialPath::UserProfile, ZeSpecialPath::UserDesktop,
                                                   ZeSpecialPath::UserDocuments, ZeSpecialPath::Downloads};
constexpr int32_t kListedSpecialCount = 4;

// ".", "..", any two-character name beginning with '.' and any name beginning with ".." stay out.
bool IsSkippedName(const std::string& name) noexcept
{
    if (name.empty() || name[0] != '.')
        return false;
    return name.size() == 1 || name[1] == '.' || name.size() == 2;
}

int32_t Sign(int64_t a, int64_t b) noexcept
{
    return a < b ? -1 : (b < a ? 1 : 0);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Shared helpers

ZeString ze::detail::WithSystemError(const ZeString& message, int error)
{
    ZeString text = message;
    if (error == 0)
        return text;
    const std::string system = ZeProcess::ErrorText(error);
    if (!system.empty())
    {
        text.AppendChar(u' ');
        text.Append(ZeString::FromUTF8(system));
    }
    return text;
}

void ze::detail::ThrowFileError(const ZeString& message, int error)
{
    throw ZeException("", WithSystemError(message, error), ZeErrorCode::General);
}

void ze::detail::ThrowEmptyPath(const ZeString& message)
{
    ZeString text = message;
    text.Append(ZeString(" The path is empty."));
    throw ZeException("", text, ZeErrorCode::General);
}

ZeDateTime ze::detail::DateTimeFromStamp(const ZeFileStamp& stamp) noexcept
{
    ZeDateTime value;
    const int64_t ticks = static_cast<int64_t>(ZeDateTime::kFileTimeOfUnixEpoch) + stamp.seconds * kTicksPerSecond +
                          stamp.nanoseconds / 100;
    // A time before 1601 has no file time; it reads as the earliest one.
    value.FromFileTime(ticks < 0 ? 0 : static_cast<uint64_t>(ticks));
    value.time.microseconds = 0;
    return value;
}

bool ze::detail::StampFromDateTime(const ZeDateTime& value, ZeFileStamp& stamp) noexcept
{
    const uint64_t fileTime = value.ToFileTime();
    if (fileTime == 0)
        return false;
    const int64_t sinceEpoch = static_cast<int64_t>(fileTime) - static_cast<int64_t>(ZeDateTime::kFileTimeOfUnixEpoch);
    // Floor division: times before 1970 count whole seconds downwards.
    int64_t seconds = sinceEpoch / kTicksPerSecond;
    int64_t rest = sinceEpoch % kTicksPerSecond;
    if (rest < 0)
    {
        --seconds;
        rest += kTicksPerSecond;
    }
    stamp.seconds = seconds;
    stamp.nanoseconds = static_cast<int32_t>(rest * 100);
    return true;
}

bool ze::detail::IsLink(const ZeString& path)
{
    ZeFileStatus status;
    return ZeDirectory::GetStatus(path.ToUTF8(), status, false) == 0 && status.isLink;
}

ZeString ze::detail::ListingFolder(const ZeString& given, const ZeString& uniform)
{
    return uniform.IsEmpty() && !given.IsEmpty() ? ZeString("/") : uniform;
}

// ---------------------------------------------------------------------------------------------
// ZeFileEntry and ZeFileInfo

void ZeFileEntry::FillFromFindData(const ZeFileStatus& data) noexcept
{
    m_isFolder = data.isFolder;
}

void ZeFileEntry::SetSpecialFolder(const ZeString& path, bool special, bool folder)
{
    m_name = path;
    m_isSpecialFolder = special;
    m_isFolder = folder;
    m_isExtra = true;
}

int32_t ZeFileEntry::CompareNames(const ZeFileEntry& other) const noexcept
{
    const int32_t special = static_cast<int32_t>(m_isSpecialFolder) - static_cast<int32_t>(other.m_isSpecialFolder);
    if (special != 0)
        return special;
    return m_name.CompareNoCase(0, other.m_name, 0, 2147483647);
}

void ZeFileInfo::SetTimes(const ZeDateTime& created, const ZeDateTime& modified, const ZeDateTime& accessed) noexcept
{
    m_created = created;
    m_modified = modified;
    m_accessed = accessed;
}

void ZeFileInfo::FillFromFindData(const ZeFileStatus& data) noexcept
{
    ZeFileEntry::FillFromFindData(data);
    m_size = data.size;
    m_created = ze::detail::DateTimeFromStamp(data.created);
    m_modified = ze::detail::DateTimeFromStamp(data.modified);
    m_accessed = ze::detail::DateTimeFromStamp(data.accessed);
}

int32_t ZeFileInfo::CompareContents(const ZeFileInfo& other) const noexcept
{
    if (const int32_t special = Sign(IsSpecialFolder(), other.IsSpecialFolder()); special != 0)
        return special;
    if (const int32_t folder = Sign(IsFolder(), other.IsFolder()); folder != 0)
        return folder;
    if (IsFolder())
        return 0;
    if (const int32_t size = Sign(m_size, other.m_size); size != 0)
        return size;
    if (const int32_t created = Sign(m_created.ToMicroseconds(), other.m_created.ToMicroseconds()); created != 0)
        return created;
    return Sign(m_modified.ToMicroseconds(), other.m_modified.ToMicroseconds());
}

// ---------------------------------------------------------------------------------------------
// ZeFileFinder

ZeFileFinder::ZeFileFinder(const ZeString& path, bool includeFolders, bool includeFiles, ZeFileFilter* filter)
    : m_path(path)
    , m_includeFolders(includeFolders)
    , m_includeFiles(includeFiles)
    , m_filter(filter)
{
    if (path.IsEmpty())
    {
        // The machine's roots stand where another system lists its drives.
        if (includeFolders)
            m_rootIndex = 0;
        return;
    }
    if (!ZeFile::DirectoryExistsOnReadyDrive(path, true))
    {
        ZeFileStatus status;
        int error = ZeDirectory::GetStatus(path.ToUTF8(), status, true);
        if (error == 0)
            error = status.isFolder ? EACCES : ENOTDIR;
        ze::detail::ThrowFileError(
            ZeFormatter("Could not access path \"{0}\" to get file list.").AddString(path).GetText(), error);
    }
    auto reader = std::make_unique<ZeDirectoryReader>();
    // A folder that exists but cannot be opened lists nothing, as one that vanished meanwhile (a
    // folder that only a package holds has nothing on disk to open).
    if (reader->Open(path.ToUTF8()) == 0)
        m_reader = std::move(reader);
    const ZeVirtualFileHooks& hooks = ZeFile::GetVirtualFileHooks();
    if (hooks.listItems && (includeFolders || includeFiles))
        hooks.listItems(ZeFile::GetFullPath(path), includeFolders ? &m_packageFolders : nullptr,
                        includeFiles ? &m_packageFiles : nullptr);
}

ZeFileFinder::~ZeFileFinder() = default;

bool ZeFileFinder::Accepts(const ZeFileEntry& entry)
{
    if (entry.IsFolder())
        return m_includeFolders;
    return m_includeFiles && (!m_filter || m_filter->Accept(entry.GetName()));
}

bool ZeFileFinder::Next(ZeFileEntry& entry)
{
    if (m_rootIndex >= 0)
    {
        // Roots are not passed through the acceptance rule.
        while (m_rootIndex < 2)
        {
            const ZeString root = m_rootIndex == 0
                                      ? ZeString("/")
                                      : ZeFile::GetFullPath(ZeString::FromUTF8(ZeFileSystem::HomeDirectory()));
            if (++m_rootIndex == 2)
                m_specialIndex = 0;
            if (!root.IsEmpty())
            {
                entry.m_name = root;
                entry.m_isFolder = true;
                entry.m_isExtra = false;
                entry.m_isSpecialFolder = false;
                return true;
            }
        }
        if (m_specialIndex < 0)
            return false;
        entry.SetSpecialFolder(ZeFile::GetSpecialPath(kListedSpecialFolders[m_specialIndex]), true, true);
        if (++m_specialIndex == kListedSpecialCount)
            m_specialIndex = -1;
        return true;
    }
    if (!m_reader)
        return NextPackageItem(entry);
    std::string name;
    ZeFileStatus status;
    bool folder = false;
    while (m_namesOnly ? m_reader->NextKind(name, folder) : m_reader->Next(name, status))
    {
        if (IsSkippedName(name))
            continue;
        entry.m_name = ZeString::FromUTF8(name);
        if (entry.m_name.ToUTF8() != name)
        {
            // Names are UTF-8 here: a name that is not would be listed with replacement characters
            // under which nothing opens it, and a folder's contents could not be read. It is left
            // out, with the reason in the log.
            DebugLog(ZeFormatter("The name \"{0}\" in \"{1}\" is not valid UTF-8; it is left out of the list.")
                         .AddString(entry.m_name)
                         .AddString(m_path)
                         .GetText());
            continue;
        }
        entry.m_isExtra = false;
        entry.m_isSpecialFolder = false;
        if (m_namesOnly)
            entry.m_isFolder = folder;
        else
            entry.FillFromFindData(status);
        if (Accepts(entry))
            return true;
    }
    m_reader.reset();
    return NextPackageItem(entry);
}

bool ZeFileFinder::NextPackageItem(ZeFileEntry& entry)
{
    // A package item has no size or times of its own on disk: a record reused from the disk's
    // entries must not show the last file's.
    if (auto* info = dynamic_cast<ZeFileInfo*>(&entry))
        *info = ZeFileInfo();
    entry.m_isExtra = true;
    entry.m_isSpecialFolder = false;
    const int32_t folders = m_packageFolders.Count();
    while (m_packageIndex < folders)
    {
        const ZeString& name = m_packageFolders[m_packageIndex++];
        // A folder that is also on disk was listed as a real entry already.
        if (ZeFile::DirectoryExists(ZeFile::CombinePath(m_path, name), false))
            continue;
        entry.m_name = name;
        entry.m_isFolder = true;
        return true;
    }
    while (m_packageIndex < folders + m_packageFiles.Count())
    {
        entry.m_name = m_packageFiles[m_packageIndex++ - folders];
        entry.m_isFolder = false;
        if (Accepts(entry))
            return true;
    }
    return false;
}
