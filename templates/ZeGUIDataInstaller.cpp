// ZeGUIDataInstaller: reading and checking the package, writing the missing files.
#include "templates/ZeGUIDataInstaller.h"

#include "core/ZeException.h"
#include "core/containers/ZeArray.h"
#include "core/files/ZeFile.h"
#include "core/text/format/ZeFormatter.h"
#include "io/ZeFileStream.h"
#include "io/ZeMemoryStream.h"
#include "io/resources/ZeResourceLibrary.h"
#include "io/resources/ZeResourceLibrary_Internal.h"
#include "platform/ZeFileHandle.h"
#include "platform/ZeProcess.h"
#include "templates/ZeTemplateCollection.h"

#include <cerrno>
#include <memory>
#include <string>
#include <utility>

namespace
{
ZeString& PackageOverride()
{
    static ZeString s_override;
    return s_override;
}

bool& Attempted()
{
    static bool s_attempted = false;
    return s_attempted;
}

[[noreturn]] void ThrowDamaged(const ZeString& packagePath, const char* what)
{
    throw ZeException("ZeGUIDataInstaller::Install",
                      ZeFormatter("Invalid file contents. \"{0}\": {1}")
                          .AddString(packagePath)
                          .AddString(ZeString::FromLatin1(what))
                          .GetText(),
                      256);
}

// A packed file's id is a plain name or "Images/" and a plain name: nothing absolute, no empty or
// dot parts, no second folder level, no characters that file names should not carry.
bool IsSafeId(const ZeString& id)
{
    int32_t slashes = 0;
    int32_t partStart = 0;
    for (int32_t i = 0; i <= id.Length(); ++i)
    {
        const char16_t c = i < id.Length() ? id[i] : u'/';
        if (c == u'\\' || c == u':' || c < 0x20)
            return false;
        if (c != u'/')
            continue;
        const int32_t length = i - partStart;
        if (length == 0 || (length <= 2 && id[partStart] == u'.' && (length == 1 || id[partStart + 1] == u'.')))
            return false;
        if (i < id.Length())
        {
            ++slashes;
            if (!(id.Mid(0, i) == ZeString("Images")))
                return false;
        }
        partStart = i + 1;
    }
    return slashes <= 1;
}

struct PackedFile
{
    ZeString id;
    ZeMemoryStream bytes;
};

/// Inflates the entry into file->bytes, refusing it as soon as it passes the bound of one packed
/// file or takes the package past its bound: a small package may hold a huge run of zeros.
void ReadPacked(const ZeString& packagePath, ZeResourceEntry& entry, PackedFile& file, int64_t& total)
{
    if (entry.GetStoredSize() > ZeGUIDataInstaller::kMaxFileBytes)
        ThrowDamaged(packagePath, "a packed file is larger than the installer takes.");
    ZeStream& content = entry.GetStream();
    uint8_t buffer[16384];
    for (;;)
    {
        const int64_t count = content.Read(buffer, sizeof(buffer));
        if (count <= 0)
            break;
        total += count;
        if (file.bytes.GetSize() + count > ZeGUIDataInstaller::kMaxFileBytes)
            ThrowDamaged(packagePath, "a packed file is larger than the installer takes.");
        if (total > ZeGUIDataInstaller::kMaxTotalBytes)
            ThrowDamaged(packagePath, "the packed files are larger than the installer takes.");
        file.bytes.Write(buffer, count);
    }
}

[[noreturn]] void ThrowFileError(const char* text, const ZeString& path, int error)
{
    throw ZeException("ZeGUIDataInstaller::Install",
                      ZeFormatter(ZeString::FromLatin1(text))
                          .AddString(path)
                          .AddString(ZeString::FromUTF8(ZeProcess::ErrorText(error))),
                      ZeErrorCode::SetupFailed);
}

// Writes the bytes to a temporary sibling and renames it to the path unless a file of that name
// exists by then; the temporary file never stays behind. The sibling is made new (never through a
// link of its name) and directly: the file stream's safe replacement would look through the whole
// folder for stale temporaries at every file, which made installing take time quadratic in the
// number of files.
bool WriteNew(const ZeString& path, ZeMemoryStream& bytes)
{
    ZeString temporary = path;
    temporary.Append(ZeString(".installing"));
    const std::string temporaryName = temporary.ToUTF8();
    // One left by an installation that was cut off goes (a link of that name is removed, not followed).
    ZeFileSystem::RemoveFile(temporaryName);
    ZeFileHandle file = ZeFileHandle::Open(temporaryName, ZeFileOpenMode::CreateNew);
    if (!file.IsValid())
        ThrowFileError("File \"{0}\" could not be created. Make sure there is no write-protected file already "
                       "existing.\nError: \"{1}\".",
                       temporary, errno);
    const bool written = file.Write(bytes.GetData(), bytes.GetSize()) == bytes.GetSize() && file.Sync();
    int error = errno;
    if (!file.Close() && written)
        error = errno;
    else if (written)
        error = 0;
    if (error != 0)
    {
        ZeFileSystem::RemoveFile(temporaryName);
        ThrowFileError("Error writing to file \"{0}\".\nError: \"{1}\".", temporary, error);
    }
    try
    {
        if (ZeFile::Exists(path, false))
        {
            ZeFile::Delete(temporary);
            return false;
        }
        ZeFile::Rename(temporary, path, false);
    }
    catch (const ZeException&)
    {
        ZeFileSystem::RemoveFile(temporaryName);
        throw;
    }
    return true;
}
} // namespace

int32_t ZeGUIDataInstaller::Install(const ZeString& packagePath, const ZeString& folder)
{
    ZeFileStream::CheckUserFile(packagePath, kMaxPackageBytes);
    ZeResourceLibrary package;
    package.LoadFromFile(packagePath);
    // Every name is checked before anything is inflated: by its text, then, for a file that will
    // be written, by where the disk resolves it (a link in the folder, such as "Images", must not
    // carry a file out of it). A name the folder holds already is kept as it is, whatever it is.
    const ze::detail::ConfinedFolder confined(folder, ze::detail::ConfinedFolder::Missing::Leave);
    for (int32_t i = 0; i < package.GetEntryCount(); ++i)
    {
        const ZeString& id = package.GetEntry(i).GetName();
        if (!IsSafeId(id) || (!ZeFile::Exists(ZeFile::CombinePath(folder, id), false) && !confined.Contains(id)))
            ThrowDamaged(packagePath, "a packed file name leaves the data folder.");
    }
    // Everything is read (and decompressed) before anything is written, so that a damaged entry
    // leaves no file behind.
    ZeArray<std::unique_ptr<PackedFile>> files;
    int64_t total = 0;
    for (int32_t i = 0; i < package.GetEntryCount(); ++i)
    {
        ZeResourceEntry& entry = package.GetEntry(i);
        auto file = std::make_unique<PackedFile>();
        file->id = entry.GetName();
        ReadPacked(packagePath, entry, *file, total);
        files.Add(std::move(file));
    }
    if (files.Count() == 0)
        ThrowDamaged(packagePath, "the package holds no files.");

    int32_t written = 0;
    for (int32_t i = 0; i < files.Count(); ++i)
    {
        const ZeString path = ZeFile::CombinePath(folder, files[i]->id);
        if (ZeFile::Exists(path, false))
            continue;
        ZeFile::CreatePath(ZeFile::GetDirectory(path));
        written += WriteNew(path, files[i]->bytes) ? 1 : 0;
    }
    return written;
}

void ZeGUIDataInstaller::EnsureInstalled()
{
    if (Attempted())
        return;
    Attempted() = true;
    const ZeString package = GetPackagePath();
    if (package.IsEmpty() || !ZeFile::FileExists(package, false))
        return;
    Install(package, ZeTemplateCollection::GetTemplatesFolder());
}

ZeString ZeGUIDataInstaller::GetPackagePath()
{
    if (!PackageOverride().IsEmpty())
        return PackageOverride();
    const ZeString program = ZeString::FromUTF8(ZeProcess::ExecutablePath());
    if (program.IsEmpty())
        return ZeString();
    return ZeFile::CombinePath(ZeFile::CombinePath(ZeFile::GetDirectory(program), ZeString("Data")),
                               ZeString("GUI.zerf"));
}

void ZeGUIDataInstaller::SetPackagePathOverride(const ZeString& path)
{
    PackageOverride() = path;
    Attempted() = false;
}
