// ZeGUIDataInstaller: reading and checking the package, writing the missing files.
#include "templates/ZeGUIDataInstaller.h"

#include "core/ZeException.h"
#include "core/containers/ZeArray.h"
#include "core/files/ZeFile.h"
#include "core/text/format/ZeFormatter.h"
#include "io/ZeFileStream.h"
#include "io/ZeMemoryStream.h"
#include "io/resources/ZeResourceLibrary.h"
#include "platform/ZeProcess.h"
#include "templates/ZeTemplateCollection.h"

#include <memory>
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

// Writes the bytes to a temporary sibling and renames it to the path unless a file of that name
// exists by then; the temporary file never stays behind.
bool WriteNew(const ZeString& path, ZeMemoryStream& bytes)
{
    ZeString temporary = path;
    temporary.Append(ZeString(".installing"));
    try
    {
        ZeFileStream file(temporary, ZeFileStream::kWrite | ZeFileStream::kCreate);
        file.Write(bytes.GetData(), bytes.GetSize());
        file.Close();
        if (ZeFile::Exists(path, false))
        {
            ZeFile::Delete(temporary);
            return false;
        }
        ZeFile::Rename(temporary, path, false);
    }
    catch (const ZeException&)
    {
        if (ZeFile::Exists(temporary, false))
            ZeFile::Delete(temporary);
        throw;
    }
    return true;
}
} // namespace

int32_t ZeGUIDataInstaller::Install(const ZeString& packagePath, const ZeString& folder)
{
    ZeResourceLibrary package;
    package.LoadFromFile(packagePath);
    // Everything is read (and decompressed) before anything is written, so that a damaged entry
    // leaves no file behind.
    ZeArray<std::unique_ptr<PackedFile>> files;
    for (int32_t i = 0; i < package.GetEntryCount(); ++i)
    {
        ZeResourceEntry& entry = package.GetEntry(i);
        if (!IsSafeId(entry.GetName()))
            ThrowDamaged(packagePath, "a packed file name leaves the data folder.");
        auto file = std::make_unique<PackedFile>();
        file->id = entry.GetName();
        ZeStream& content = entry.GetStream();
        uint8_t buffer[16384];
        for (;;)
        {
            const int64_t count = content.Read(buffer, sizeof(buffer));
            if (count <= 0)
                break;
            file->bytes.Write(buffer, count);
        }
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
