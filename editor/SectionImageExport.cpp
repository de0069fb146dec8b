// The image export of style sections: resource entries, alpha-mask files and image files.
#include "editor/SectionImageExport.h"

#include "core/ZeException.h"
#include "core/ZeFile.h"
#include "core/ZeFormatter.h"
#include "core/ZeVariant.h"
#include "editor/EditorStrings.h"
#include "graphics/ZeBitmap.h"
#include "io/ZeFileStream.h"
#include "io/ZeXMLElement.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{
const ZeString kImagesFolder("images");

ZeXMLElement& RootOf(ZeXMLElement& element) noexcept
{
    ZeXMLElement* top = &element;
    while (top->GetParent())
        top = top->GetParent();
    return *top;
}

ZeString CreateImagesFolder(const ZeString& outputFolder)
{
    const ZeString folder = ZeFile::CombinePath(outputFolder, kImagesFolder);
    ZeFile::CreateDirectory(folder);
    return folder;
}

void PutInt32(std::vector<uint8_t>& out, int32_t value)
{
    const auto v = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

void MarkCompressed(ZeXMLElement& entry)
{
    entry.SetAttribute(ZeHashedString("compressed"), ZeVariant(true));
}
} // namespace

ZeXMLElement* AddResourceEntry(const ZeString& relativePath, ZeXMLElement& element, const ZeString& id)
{
    ZeXMLElement* resources = RootOf(element).FindOrAddSubItem(ZeString("resources"));
    ZeXMLElement* entry = resources->FindOrAddSubItem(Concat(ZeString("resource"), id));
    entry->SetAttribute(ZeHashedString("id"), ZeVariant(id));
    entry->SetAttribute(ZeHashedString("filename"), ZeVariant(relativePath));
    return entry;
}

ZeXMLElement* ExportSectionAlphaMask(const ZeString& outputFolder, ZeXMLElement& element, const ZeString& id,
                                     const ZeBitmap& bitmap)
{
    const ZeString fileName = Concat(id, ZeString(".am"));
    const ZeString relative = Concat(kImagesFolder, ZeString("/"), fileName);
    ZeXMLElement* entry = AddResourceEntry(relative, element, id);
    MarkCompressed(*entry);

    const int32_t width = bitmap.GetWidth();
    const int32_t height = bitmap.GetHeight();
    std::vector<uint8_t> bytes{'M', 'A', 'S', 'K'};
    PutInt32(bytes, width);
    PutInt32(bytes, height);
    PutInt32(bytes, 0);
    PutInt32(bytes, 0);
    const uint32_t* pixels = bitmap.GetPixels();
    const int64_t count = static_cast<int64_t>(width) * height;
    bytes.reserve(bytes.size() + static_cast<size_t>(std::max<int64_t>(count, 0)));
    for (int64_t i = 0; pixels && i < count; ++i)
        bytes.push_back(static_cast<uint8_t>(pixels[i] >> 24));

    const ZeString folder = CreateImagesFolder(outputFolder);
    ZeFileStream file(ZeFile::CombinePath(folder, fileName), ZeFileStream::kWrite | ZeFileStream::kCreate);
    file.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    file.Close();
    return entry;
}

ZeXMLElement* ExportSectionImage(const ZeString& outputFolder, ZeXMLElement& element, const ZeString& id,
                                 ZeBitmap& bitmap)
{
    const int32_t width = bitmap.GetWidth();
    const int32_t height = bitmap.GetHeight();
    if (width == 0 || height == 0)
        throw ZeException(
            "ExportSectionImage",
            ZeFormatter("Trying to export an empty image {0} to '{1}'.").AddString(id).AddString(outputFolder));
    const ZeString folder = CreateImagesFolder(outputFolder);

    // Large opaque pictures go to JPEG to keep the style small; any transparency stays lossless.
    const int32_t longer = std::max(width, height);
    bool opaque = true;
    if (longer >= 1025)
    {
        const uint32_t* pixels = bitmap.GetPixels();
        const int64_t count = static_cast<int64_t>(width) * height;
        for (int64_t i = 0; pixels && i < count && opaque; ++i)
            opaque = (pixels[i] >> 24) >= 250;
    }
    const bool jpeg = longer >= 1025 && opaque;
    const ZeString fileName = Concat(id, ZeString(jpeg ? ".jpg" : ".tga"));
    ZeXMLElement* entry = AddResourceEntry(Concat(kImagesFolder, ZeString("/"), fileName), element, id);
    MarkCompressed(*entry);
    const ZeString path = ZeFile::CombinePath(folder, fileName);
    if (jpeg)
        bitmap.SaveJPEGFile(path, longer < 2048 ? 0.8 : 0.6);
    else
        bitmap.SaveTGAFile(path);
    return entry;
}
