// ZeFile::GetFileIcon: the picture beside a path in folder trees and file lists.
#include "core/files/ZeFile.h"

#include "core/files/ZeFileTypeFilterList.h"
#include "drawing/ZeFileIcons.h"
#include "graphics/ZeBitmap.h"

#include <memory>
#include <unordered_map>

// This member of ZeFile lives with the drawing kernels rather than with the rest of ZeFile in
// ze_core: its pictures are bitmaps, drawn by the kernels, which the core library cannot reach.

namespace
{
// A picture of a ".directoryicon" at least this wide is drawn at half size (resolution factor 2).
constexpr int32_t kHalfSizeWidth = 20;

struct NoCaseHash
{
    size_t operator()(const ZeString& text) const noexcept { return text.HashNoCase(); }
};

struct NoCaseEqual
{
    bool operator()(const ZeString& a, const ZeString& b) const noexcept { return a.EqualsNoCase(b); }
};

// The decoded ".directoryicon" pictures by the path of their file (case ignored), kept until the
// process ends. Failed decodes are not remembered, so the next call tries again.
using FolderPictureMap = std::unordered_map<ZeString, std::unique_ptr<ZeBitmap>, NoCaseHash, NoCaseEqual>;

FolderPictureMap& FolderPictures()
{
    static FolderPictureMap s_pictures;
    return s_pictures;
}

ZeBitmap* FolderPicture(const ZeString& iconPath)
{
    FolderPictureMap& pictures = FolderPictures();
    const auto found = pictures.find(iconPath);
    if (found != pictures.end())
        return found->second.get();
    auto picture = std::make_unique<ZeBitmap>();
    picture->LoadPNGFile(iconPath);
    if (picture->GetWidth() >= kHalfSizeWidth)
        picture->SetResolution(ZeFileIcons::kResolution);
    ZeBitmap* shared = picture.get();
    pictures.emplace(iconPath, std::move(picture));
    return shared;
}

// The special folder's picture when path names it (case ignored, as written: no conversion to the
// uniform form), else the shared folder picture. A special folder this system lacks (the empty
// text) names nothing: it would otherwise match the root.
ZeFileIconKind FolderKind(const ZeString& path)
{
    struct Special
    {
        ZeSpecialPath folder;
        ZeFileIconKind kind;
    };
    static constexpr Special kSpecials[] = {
        {ZeSpecialPath::UserProfile, ZeFileIconKind::ProfileFolder},
        {ZeSpecialPath::UserDocuments, ZeFileIconKind::DocumentsFolder},
        {ZeSpecialPath::Downloads, ZeFileIconKind::DownloadsFolder},
        {ZeSpecialPath::UserDesktop, ZeFileIconKind::DesktopFolder},
    };
    for (const Special& special : kSpecials)
    {
        const ZeString folder = ZeFile::GetSpecialPath(special.folder);
        if (!folder.IsEmpty() && path.EqualsNoCase(folder))
            return special.kind;
    }
    return ZeFileIconKind::Folder;
}

ZeFileIconKind FileKind(const ZeString& path)
{
    const ZeString extension = ZeFile::GetFileExtension(path);
    if (extension.IsEmpty())
        return ZeFileIconKind::File;
    if (ZeFileTypeFilterList::AudioFiles().FindGroup(extension))
        return ZeFileIconKind::AudioFile;
    if (ZeFileTypeFilterList::ImageFiles().FindGroup(extension))
        return ZeFileIconKind::ImageFile;
    if (ZeFileTypeFilterList::TextFiles().FindGroup(extension))
        return ZeFileIconKind::TextFile;
    return ZeFileIconKind::File;
}
} // namespace

ZeBitmap* ZeFile::GetFileIcon(const ZeString& path)
{
    const bool isFolder = DirectoryExists(path, true);
    if (isFolder && DirectoryExistsOnReadyDrive(path, true))
    {
        // A folder's own picture serves every folder below it that has none. Misses are not
        // remembered: the walk asks the file system on every call.
        for (ZeString folder = path; !folder.IsEmpty(); folder = GetDirectory(folder))
        {
            const ZeString iconPath = CombinePath(folder, ".directoryicon");
            if (Exists(iconPath, true))
                return FolderPicture(iconPath);
        }
    }
    return ZeFileIcons::Get(isFolder ? FolderKind(path) : FileKind(path));
}
