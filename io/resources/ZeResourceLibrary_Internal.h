// Checks shared by the readers of resource libraries, large libraries and packages.
#pragma once

#include "core/text/ZeString.h"

#include <cstdint>
#include <string>

class ZeMemoryStream;
class ZeStream;

namespace ze::detail
{
/// Raises ZeException "Invalid file contents. " followed by detail (code 256).
[[noreturn]] void ThrowInvalidContent(const ZeString& detail);

/// True when a name taken from a stored definition or index, joined to a folder, stays inside
/// that folder: not empty, not absolute (no leading '/' or '\', no drive letter and ':'), and no
/// "." or ".." part between its '/' or '\' separators.
bool IsNameInsideFolder(const ZeString& name) noexcept;

/// Raises "Invalid file contents. The name \"{0}\" does not stay inside the folder \"{1}\"."
/// (code 256) unless IsNameInsideFolder.
void CheckNameInsideFolder(const ZeString& name, const ZeString& folder);

/// CheckNameInsideFolder, then the file the joined path reaches: one that a link takes outside the
/// folder raises the same error, a folder, device or pipe "Invalid file contents. The name \"{0}\"
/// does not name a regular file." (code 256). A missing file passes (opening it reports it).
/// Returns folder joined with name.
ZeString CheckStoredFile(const ZeString& name, const ZeString& folder);

/// How a file named by stored data lies on the disk, links followed.
enum class StoredFileKind
{
    Missing,    ///< nothing of that name (opening it reports the failure)
    Outside,    ///< it resolves to a place outside the folder
    NotRegular, ///< inside, but a folder, device, pipe or socket
    Regular,    ///< a regular file inside the folder
};

/// Where path (a name from stored data joined to folder) really lies: a link inside the folder
/// that points elsewhere makes it Outside, whatever the name's text says.
StoredFileKind ClassifyStoredFile(const ZeString& path, const ZeString& folder);

/// A folder into which names from stored data are written, as the file system resolves it, so
/// that a link already inside the folder cannot carry a written file out of it. One thread.
class ConfinedFolder
{
public:
    /// Whether the constructor makes a missing folder.
    enum class Missing
    {
        Create,
        Leave,
    };
    /// Creates folder when it is missing (the file service's failure passes through), unless
    /// told to leave it, as a check made before anything is written does.
    explicit ConfinedFolder(const ZeString& folder, Missing missing = Missing::Create);
    /// True when every part of folder/relative that exists already resolves, links followed, to
    /// the folder or inside it, and no part is a link to nothing (writing through it would make
    /// its target wherever it points). relative must have passed IsNameInsideFolder. A folder
    /// that was left missing contains every name, unless it is itself a link to nothing.
    bool Contains(const ZeString& relative) const;
    const ZeString& GetFolder() const noexcept { return m_folder; }

private:
    ZeString m_folder;
    std::string m_resolved;
    bool m_danglingLink = false;
};

/// True for an element name that begins with "resource", ignoring case.
bool IsResourceItemName(const ZeString& name) noexcept;

/// Appends exactly count bytes of source to target, in pieces, so that memory grows only as the
/// bytes arrive (a damaged size cannot make it allocate more than the source holds). Raises the
/// stream read error when the source ends first.
void ReadExactlyInto(ZeStream& source, int64_t count, ZeMemoryStream& target);

/// Little-endian values in and out of byte buffers.
uint32_t ReadLE32(const uint8_t* bytes) noexcept;
uint64_t ReadLE64(const uint8_t* bytes) noexcept;
void WriteLE32(uint8_t* bytes, uint32_t value) noexcept;
void WriteLE64(uint8_t* bytes, uint64_t value) noexcept;
} // namespace ze::detail
