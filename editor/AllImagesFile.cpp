// The one-file export and import of an image set.
#include "editor/AllImagesFile.h"

#include "core/ZeException.h"
#include "core/files/ZeFileTypeFilterList.h"
#include "drawing/ZeContent.h"
#include "editor/EditorFileDialogs.h"
#include "editor/StyleSections.h"
#include "graphics/ZeBitmap.h"
#include "gui/ZeControlHelp.h"

#include <cstring>

namespace
{
constexpr uint8_t kLabelOption = 24;
constexpr uint32_t kOpaqueRed = 0xFFFF0000u;
// What the images cut from one picture may take together.
constexpr int64_t kMaxImportBytes = int64_t(256) << 20;
const char kFileWindowName[] = "ExportImageFile";
const char kExportCaption[] = "Export an image file with all images";
const char kImportCaption[] = "Import an image file with all images";

bool HasPixels(const ZeBitmap* image) noexcept
{
    return image && image->GetWidth() > 0 && image->GetHeight() > 0;
}

void PaintColumn(ZeBitmap& bitmap, int32_t x) noexcept
{
    uint32_t* pixels = bitmap.GetPixels();
    const int32_t width = bitmap.GetWidth();
    for (int32_t y = 0; y < bitmap.GetHeight(); ++y)
        pixels[static_cast<int64_t>(y) * width + x] = kOpaqueRed;
}

// The rectangle of the size at the position (corners inclusive).
ZeRect Area(int32_t x, int32_t y, int32_t width, int32_t height) noexcept
{
    return ZeRect{x, y, x + width - 1, y + height - 1};
}

// The file question of both actions ("File_ExportImageFile", one group "png"): true with the path
// when the user confirmed.
bool AskForFile(ImageSetSection& section, bool save, ZeString& path)
{
    ZeFileTypeFilterList filters;
    filters.Add(ZeString("png"), ZeString("png"));
    const ZeString name(kFileWindowName);
    return save ? AskFileToSave(section.page, name, ZeString(kExportCaption), filters, path)
                : AskFileToOpen(section.page, name, ZeString(kImportCaption), filters, path);
}

void ShowFailure(ImageSetSection& section, const ZeException& failure)
{
    ShowErrorBox(section.page, ZeContentPtr(failure.GetMessage(), kLabelOption), ZeString());
}
} // namespace

void ComposeAllImagesFile(const std::vector<const ZeBitmap*>& images, ZeBitmap& out)
{
    // The cells take the size of the first image that has pixels: an empty first image would give
    // cells (and a file) without pixels.
    const ZeBitmap* first = nullptr;
    for (const ZeBitmap* image : images)
        if (HasPixels(image))
        {
            first = image;
            break;
        }
    if (!first)
        throw ZeException("ComposeAllImagesFile", ZeString("There is no image to export."));

    const int32_t w = first->GetWidth();
    const int32_t h = first->GetHeight();
    const auto n = static_cast<int32_t>(images.size());
    ZeBitmap composed;
    composed.SetSize(n * w + n + 2, h);
    std::memset(composed.GetPixels(), 0, static_cast<size_t>(composed.GetWidth()) * static_cast<size_t>(h) * 4);

    ZeBitmap cell;
    for (int32_t i = 0; i < n; ++i)
    {
        const ZeBitmap* image = images[static_cast<size_t>(i)];
        if (!HasPixels(image))
            continue;
        // Each image is fitted into a bitmap of the cell's size, so a scaled one can never spill over
        // a separator or the transparent column.
        cell.SetSize(w, h);
        std::memset(cell.GetPixels(), 0, static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
        const ZeRect source{0, 0, image->GetWidth(), image->GetHeight()};
        if (image->GetWidth() <= w && image->GetHeight() <= h)
            // A fitting image keeps its pixels exactly, centred as the fitted drawing centres.
            cell.CopyRect(Area((w - image->GetWidth() + 1) / 2, (h - image->GetHeight() + 1) / 2, image->GetWidth(),
                               image->GetHeight()),
                          *image, ZePoint{0, 0});
        else
            ZeBitmap::DrawFitted(cell, ZeRect{0, 0, w, h}, *image, source, 0, ZeColor::FromRGBA(255, 255, 255, 255));
        composed.CopyRect(Area(i * (w + 1) + 1, 0, w, h), cell, ZePoint{0, 0});
    }
    for (int32_t i = 0; i < n; ++i)
        PaintColumn(composed, i * (w + 1));
    PaintColumn(composed, composed.GetWidth() - 1);
    out = std::move(composed);
}

void SplitAllImagesFile(const ZeBitmap& picture, const std::vector<ZeBitmap*>& images)
{
    const int32_t s = picture.GetHeight();
    if (s <= 0 || picture.GetWidth() <= 0)
        throw ZeException("SplitAllImagesFile", ZeString("There is no image to import."));
    // Every image becomes a square of the picture's height whatever the picture's width, so a
    // narrow, tall picture would ask for gigabytes: the squares' size is checked before any is made.
    const int64_t bytes = static_cast<int64_t>(images.size()) * s * s * 4;
    if (bytes > kMaxImportBytes)
        throw ZeException("SplitAllImagesFile",
                          ZeString("The picture is too high to be cut into the images: they would take more than "
                                   "256 MB."));
    // Squares larger than the sections keep would be refused when the state is read back, and the
    // images lost then: they are refused here, before any image changes.
    CheckImageSize(s, s);
    for (size_t i = 0; i < images.size(); ++i)
    {
        ZeBitmap& image = *images[i];
        image.SetSize(s, s);
        std::memset(image.GetPixels(), 0, static_cast<size_t>(s) * static_cast<size_t>(s) * 4);
        // The pixels are copied as they are: alpha-blending them onto the transparent image would
        // leave it transparent.
        image.CopyRect(ZeRect::FromSize(s, s), picture, ZePoint{static_cast<int32_t>(i) * (s + 1) + 1, 0});
        image.SetModified();
    }
}

void ExportAllImages(ImageSetSection& section)
{
    ZeString path;
    if (!AskForFile(section, true, path))
        return;
    try
    {
        std::vector<const ZeBitmap*> images;
        for (const auto& image : section.images)
            images.push_back(image.get());
        ZeBitmap picture;
        ComposeAllImagesFile(images, picture);
        picture.SavePNGFile(path);
    }
    catch (const ZeException& failure)
    {
        ShowFailure(section, failure);
    }
}

void ImportAllImages(ImageSetSection& section)
{
    ZeString path;
    if (!AskForFile(section, false, path))
        return;
    try
    {
        ZeBitmap picture;
        picture.Load(path);
        std::vector<ZeBitmap*> images;
        for (const auto& image : section.images)
            images.push_back(image.get());
        SplitAllImagesFile(picture, images);
    }
    catch (const ZeException& failure)
    {
        ShowFailure(section, failure);
        return;
    }
    for (ImageItemButton* button : section.buttons)
        button->UpdatePreview();
    // The window is measured and laid out again around the new cell sizes, keeping its size.
    if (section.page && section.page->window)
    {
        section.page->window->UpdateMinimalSize(true);
        section.page->window->LayoutWindow();
    }
}
