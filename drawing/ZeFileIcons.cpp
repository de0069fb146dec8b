// ZeFileIcons: the folder and page shapes of the built-in file pictures, drawn with the kernels, and
// the choice of a path's picture.
#include "drawing/ZeFileIcons.h"

#include "core/ZeAssert.h"
#include "core/ZeColor.h"
#include "core/ZeRect.h"
#include "core/containers/ZeArray.h"
#include "core/files/ZeFile.h"
#include "core/files/ZeFileTypeFilterList.h"
#include "drawing/kernels/ZeBitmapBlender.h"
#include "graphics/ZeBitmap.h"

#include <array>
#include <memory>
#include <unordered_map>

namespace
{
// Overlay accumulates coverage in the alpha byte, so shapes drawn onto the transparent canvas keep
// their anti-aliased rims as partial alpha.
using Pen = ZeBitmapBlender<BlendMode::Overlay>;

constexpr ZeColor Rgb(uint32_t argb) noexcept
{
    return ZeColor::FromUInt32(argb);
}

// The palette of the pictures.
constexpr ZeColor kFolderBack = Rgb(0xFFC98A1A);
constexpr ZeColor kFolderFront = Rgb(0xFFF0B840);
constexpr ZeColor kFolderEdge = Rgb(0xFFA86F0E);
constexpr ZeColor kFolderShine = Rgb(0x70FFFFFF);
constexpr ZeColor kEmblem = Rgb(0xFFFFFFFF);
constexpr ZeColor kEmblemInk = Rgb(0xFF8A5A0A);
constexpr ZeColor kScreen = Rgb(0xFF3A78C8);
constexpr ZeColor kPaper = Rgb(0xFFFFFFFF);
constexpr ZeColor kPaperEdge = Rgb(0xFF8A8A8A);
constexpr ZeColor kPaperFold = Rgb(0xFFD8D8D8);
constexpr ZeColor kNote = Rgb(0xFF2F6FD0);
constexpr ZeColor kSky = Rgb(0xFF8CC8F0);
constexpr ZeColor kHill = Rgb(0xFF3C9A4A);
constexpr ZeColor kFarHill = Rgb(0xFF2E7D3A);
constexpr ZeColor kSun = Rgb(0xFFF5C518);
constexpr ZeColor kTextLine = Rgb(0xFF9AA0A8);

void Fill(const ZeKernelTarget& target, int32_t x1, int32_t y1, int32_t x2, int32_t y2, ZeColor colour)
{
    ZeRect rect{x1, y1, x2, y2};
    Pen::FillRectangle(target, rect, colour);
}

void Polygon(const ZeKernelTarget& target, std::initializer_list<ZePoint> points, ZeColor colour)
{
    ZeArray<ZePoint> outline;
    for (const ZePoint& point : points)
        outline.Add(point);
    Pen::FillPolygon(target, outline, ZePoint{0, 0}, colour);
}

void Outline(const ZeKernelTarget& target, std::initializer_list<ZePoint> points, ZeColor colour)
{
    const ZePoint* previous = nullptr;
    for (const ZePoint& point : points)
    {
        if (previous)
            Pen::Line(target, *previous, point, colour);
        previous = &point;
    }
}

// A folder: the back panel with its tab, the front panel over it; emblems go on the front panel,
// whose face spans about (5, 13)-(26, 25).
void PaintFolder(const ZeKernelTarget& target)
{
    Pen::FillRoundRectangle(target, ZeRect{2, 4, 13, 10}, 2, kFolderBack);
    Pen::FillRoundRectangle(target, ZeRect{2, 7, 29, 26}, 2, kFolderBack);
    Pen::FillRoundRectangle(target, ZeRect{2, 11, 29, 27}, 2, kFolderFront);
    Pen::RoundRectangle(target, ZeRect{2, 11, 29, 27}, 2, kFolderEdge);
    Pen::HLine(target, 4, 12, 27, kFolderShine);
}

void PaintProfileEmblem(const ZeKernelTarget& target)
{
    Pen::FillCircle(target, ZePoint{16, 16}, 3, kEmblem);
    // The shoulders: the top of a disc, cut off at the panel's lower edge.
    ZeKernelTarget shoulders = target;
    shoulders.clip = ZeRect{9, 21, 23, 24};
    Pen::FillCircle(shoulders, ZePoint{16, 26}, 6, kEmblem);
}

void PaintDocumentsEmblem(const ZeKernelTarget& target)
{
    Fill(target, 12, 14, 20, 24, kEmblem);
    for (int32_t y = 16; y <= 22; y += 2)
        Pen::HLine(target, 14, y, 18, kEmblemInk);
}

void PaintDownloadsEmblem(const ZeKernelTarget& target)
{
    Fill(target, 14, 13, 18, 18, kEmblem);
    const ZePoint head[3] = {{10, 18}, {22, 18}, {16, 23}};
    Pen::FillTriangle(target, head, kEmblem);
    Pen::HLine(target, 11, 25, 21, kEmblem);
}

void PaintDesktopEmblem(const ZeKernelTarget& target)
{
    Fill(target, 9, 14, 23, 21, kEmblem);
    Fill(target, 10, 15, 22, 20, kScreen);
    Fill(target, 15, 22, 17, 23, kEmblem);
    Pen::HLine(target, 12, 24, 20, kEmblem);
}

// A page with its top-right corner folded over; emblems go on the page, about (9, 10)-(23, 26).
void PaintPage(const ZeKernelTarget& target)
{
    Polygon(target, {{6, 2}, {20, 2}, {26, 8}, {26, 29}, {6, 29}}, kPaper);
    const ZePoint fold[3] = {{20, 2}, {20, 8}, {26, 8}};
    Pen::FillTriangle(target, fold, kPaperFold);
    Outline(target, {{6, 2}, {20, 2}, {26, 8}, {26, 29}, {6, 29}, {6, 2}}, kPaperEdge);
    Outline(target, {{20, 2}, {20, 8}, {26, 8}}, kPaperEdge);
}

void PaintAudioEmblem(const ZeKernelTarget& target)
{
    Polygon(target, {{14, 11}, {24, 9}, {24, 12}, {14, 14}}, kNote);
    Fill(target, 14, 11, 15, 22, kNote);
    Fill(target, 23, 9, 24, 20, kNote);
    Pen::FillCircle(target, ZePoint{12, 23}, 3, kNote);
    Pen::FillCircle(target, ZePoint{21, 21}, 3, kNote);
}

void PaintImageEmblem(const ZeKernelTarget& target)
{
    Fill(target, 9, 11, 23, 24, kSky);
    Pen::FillCircle(target, ZePoint{19, 14}, 2, kSun);
    const ZePoint farHill[3] = {{14, 24}, {19, 17}, {23, 24}};
    Pen::FillTriangle(target, farHill, kFarHill);
    const ZePoint hill[3] = {{9, 24}, {14, 15}, {20, 24}};
    Pen::FillTriangle(target, hill, kHill);
}

void PaintTextEmblem(const ZeKernelTarget& target)
{
    for (int32_t y = 11; y <= 23; y += 3)
        Pen::HLine(target, 9, y, y == 23 ? 17 : 22, kTextLine);
}

bool IsFolder(ZeFileIconKind kind) noexcept
{
    return kind == ZeFileIconKind::ProfileFolder || kind == ZeFileIconKind::DocumentsFolder ||
           kind == ZeFileIconKind::DownloadsFolder || kind == ZeFileIconKind::DesktopFolder ||
           kind == ZeFileIconKind::Folder;
}
} // namespace

void ZeFileIcons::Paint(ZeFileIconKind kind, ZeBitmap& bitmap)
{
    bitmap.SetSize(kSize, kSize);
    bitmap.Fill(ZeColor::FromUInt32(0));
    const ZeKernelTarget target = ZeKernelTarget::Of(bitmap);
    if (IsFolder(kind))
        PaintFolder(target);
    else
        PaintPage(target);
    switch (kind)
    {
    case ZeFileIconKind::ProfileFolder: PaintProfileEmblem(target); break;
    case ZeFileIconKind::DocumentsFolder: PaintDocumentsEmblem(target); break;
    case ZeFileIconKind::DownloadsFolder: PaintDownloadsEmblem(target); break;
    case ZeFileIconKind::DesktopFolder: PaintDesktopEmblem(target); break;
    case ZeFileIconKind::AudioFile: PaintAudioEmblem(target); break;
    case ZeFileIconKind::ImageFile: PaintImageEmblem(target); break;
    case ZeFileIconKind::TextFile: PaintTextEmblem(target); break;
    case ZeFileIconKind::Folder:
    case ZeFileIconKind::File: break;
    }
    bitmap.SetResolution(kResolution);
    bitmap.SetModified();
}

ZeBitmap* ZeFileIcons::Get(ZeFileIconKind kind)
{
    int32_t index = static_cast<int32_t>(kind);
    ZE_ASSERT(index >= 0 && index < kKindCount && "ZeFileIcons::Get: unknown picture");
    if (index < 0 || index >= kKindCount)
        index = static_cast<int32_t>(ZeFileIconKind::File);
    // One slot per picture, filled on first use and kept until the process ends.
    static std::array<std::unique_ptr<ZeBitmap>, kKindCount> s_pictures;
    std::unique_ptr<ZeBitmap>& slot = s_pictures[static_cast<size_t>(index)];
    if (!slot)
    {
        auto picture = std::make_unique<ZeBitmap>();
        Paint(static_cast<ZeFileIconKind>(index), *picture);
        slot = std::move(picture);
    }
    return slot.get();
}

// [SECTION] The picture of a path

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

ZeBitmap* ZeFileIcons::GetFileIcon(const ZeString& path)
{
    const bool isFolder = ZeFile::DirectoryExists(path, true);
    if (isFolder && ZeFile::DirectoryExistsOnReadyDrive(path, true))
    {
        // A folder's own picture serves every folder below it that has none. Misses are not
        // remembered: the walk asks the file system on every call.
        for (ZeString folder = path; !folder.IsEmpty(); folder = ZeFile::GetDirectory(folder))
        {
            const ZeString iconPath = ZeFile::CombinePath(folder, ".directoryicon");
            if (ZeFile::Exists(iconPath, true))
                return FolderPicture(iconPath);
        }
    }
    return Get(isFolder ? FolderKind(path) : FileKind(path));
}
