// ZeLargeResourceLibrary: the file vocabulary of packages ("dir" and "file" items) and extraction into a folder.
#include "core/ZeArray.h"
#include "core/ZeException.h"
#include "core/ZeFile.h"
#include "core/ZeFormatter.h"
#include "io/ZeFileStream.h"
#include "io/ZeLargeResourceLibrary.h"

#include <memory>

namespace
{
constexpr int64_t kCopyPiece = 1048576;

bool IsNamed(const ZeXMLElement& element, const char* name)
{
    return element.GetName().EqualsNoCase(ZeString::FromUTF8(name));
}

/// The item's path with '\' as '/'; raises when it is absolute or any part of it is "..", since
/// such a path would reach outside the folder it is written into.
ZeString ContainedPath(ZeXMLElement& item)
{
    const ZeString given = item.GetRequiredAttribute(ZeHashedString("path")).ToString();
    ZeString path;
    for (int32_t i = 0; i < given.Length(); ++i)
        path.AppendChar(given[i] == u'\\' ? u'/' : given[i]);
    bool bad = path.IsEmpty() || path[0] == u'/';
    int32_t start = 0;
    while (!bad && start <= path.Length())
    {
        int32_t end = path.FindChar(u'/', start);
        if (end < 0)
            end = path.Length();
        bad = end - start == 2 && path[start] == u'.' && path[start + 1] == u'.';
        start = end + 1;
    }
    if (bad)
        throw ZeException(
            "", ZeFormatter("Invalid file contents. The package path \"{0}\" leaves its folder.").AddString(path),
            ZeErrorCode::InvalidContent);
    return path;
}

/// The name of the package that stores a whole folder inside itself.
const char kFolderPackageName[] = ".zefiles.zefs";

/// Appends an item per entry of folder/relative: "dir" items (holding their own items) for
/// sub-folders, "file" items for the rest, each with "path" relative to folder; the folder package
/// itself is left out.
void AddFolderItems(const ZeString& folder, const ZeString& relative, ZeXMLElement& parent)
{
    ZeArray<ZeString> names;
    const ZeString listed = relative.IsEmpty() ? folder : ZeFile::CombinePath(folder, relative);
    ZeFile::GetFileList(true, true, folder, listed, false, names, nullptr, nullptr);
    const ZeString package = ZeString::FromUTF8(kFolderPackageName);
    for (int32_t i = 0; i < names.Count(); ++i)
    {
        if (names[i] == package)
            continue;
        const bool isFolder = ZeFile::DirectoryExists(ZeFile::CombinePath(folder, names[i]), false);
        ZeXMLElement* item = parent.AddSubItem(ZeString::FromUTF8(isFolder ? "dir" : "file"));
        item->SetAttribute(ZeHashedString("path"), ZeVariant(names[i]));
        if (isFolder)
            AddFolderItems(folder, names[i], *item);
    }
}

void AddItem(const ZeString& full, const ZeString& path, const ZeString* source, ZeXMLElement& parent)
{
    ZeXMLElement* item = parent.AddSubItem(ZeString::FromUTF8(ZeFile::DirectoryExists(full, true) ? "dir" : "file"));
    item->SetAttribute(ZeHashedString("path"), ZeVariant(path));
    if (source)
        item->SetAttribute(ZeHashedString("srcpath"), ZeVariant(*source));
}
} // namespace

void ZeLargeResourceLibrary::AddPathItem(const ZeString& path, ZeXMLElement& parent)
{
    AddItem(path, path, nullptr, parent);
}

void ZeLargeResourceLibrary::AddRelativePathItem(const ZeString& name, ZeXMLElement& parent, const ZeString& base)
{
    const ZeString full = ZeFile::CombinePath(base, name);
    AddItem(full, name, &full, parent);
}

void ZeLargeResourceLibrary::AddPathItems(const ZeArray<ZeString>& paths, ZeXMLElement& parent)
{
    for (int32_t i = 0; i < paths.Count(); ++i)
        AddPathItem(paths[i], parent);
}

void ZeLargeResourceLibrary::AddRelativePathItems(const ZeArray<ZeString>& names, ZeXMLElement& parent,
                                                  const ZeString& base)
{
    for (int32_t i = 0; i < names.Count(); ++i)
        AddRelativePathItem(names[i], parent, base);
}

void ZeLargeResourceLibrary::GetFilePaths(ZeXMLElement& element, ZeArray<ZeString>& list)
{
    ZeXMLSubItemIterator walk;
    walk.Start(element, "file");
    while (walk.Next())
        list.Add(walk.GetCurrent()->GetRequiredAttribute(ZeHashedString("path")).ToString());
}

void ZeLargeResourceLibrary::PackFolder(const ZeString& folder, bool compress)
{
    ZeXMLElement index(ZeString::FromUTF8("Files"));
    AddFolderItems(folder, ZeString(), index);
    // The listing is complete before the new package (and its temporary file) appears in the
    // folder, so neither is packed into itself.
    ZeFileStream package(ZeFile::CombinePath(folder, ZeString::FromUTF8(kFolderPackageName)),
                         ZeFileStream::kWrite | ZeFileStream::kCreate);
    ZeFileResourceProvider files;
    Write(folder, index, package, files, compress ? kCompressedEntries | kCompressedIndex : kCompressedIndex);
    package.Close();
}

void ZeLargeResourceLibrary::ExtractAll(const ZeString& target, ZeXMLElement* element)
{
    ZeXMLElement& root = element ? *element : m_index;
    // Every path is checked before the first byte is written.
    for (ZeXMLTreeIterator walk(root); walk.Next();)
        if (IsNamed(*walk.GetCurrent(), "dir") || IsNamed(*walk.GetCurrent(), "file"))
            ContainedPath(*walk.GetCurrent());

    std::unique_ptr<uint8_t[]> buffer(new uint8_t[kCopyPiece]);
    for (ZeXMLTreeIterator walk(root); walk.Next();)
    {
        ZeXMLElement& item = *walk.GetCurrent();
        if (IsNamed(item, "dir"))
        {
            ZeFile::CreatePath(ZeFile::CombinePath(target, ContainedPath(item)));
            continue;
        }
        if (!IsNamed(item, "file"))
            continue;
        const ZeString full = ZeFile::CombinePath(target, ContainedPath(item));
        const ZeString folder = ZeFile::GetDirectory(full);
        if (!folder.IsEmpty())
            ZeFile::CreatePath(folder);
        std::unique_ptr<ZeLargeResourceStream> entry = OpenEntry(item);
        ZeFileStream file(full, ZeFileStream::kWrite | ZeFileStream::kCreate);
        int64_t n = 0;
        do
        {
            n = entry->Read(buffer.get(), kCopyPiece);
            if (n > 0)
                file.Write(buffer.get(), n);
        } while (n == kCopyPiece);
        file.Close();
    }
}
