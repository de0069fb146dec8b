// The image export of style sections: resource entries, alpha-mask files and image files.
#include "editor/SectionImageExport.h"

#include "core/ZeException.h"
#include "core/ZeVariant.h"
#include "core/files/ZeFile.h"
#include "core/text/format/ZeFormatter.h"
#include "editor/EditorStrings.h"
#include "graphics/ZeAlphaMask.h"
#include "graphics/ZeBitmap.h"
#include "io/ZeFileStream.h"
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{
// Names both the directory on disk and the prefix of the stored relative paths, so the two can't
// drift apart.
const ZeString kImagesFolder("images");

// Climbs to the topmost element, which is the argument itself when it has no parent.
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

void MarkCompressed(ZeXMLElement& entry)
{
    entry.SetAttribute(ZeHashedString("compressed"), ZeVariant(true));
}

ZeString ImagePath(const ZeString& fileName)
{
    return Concat(kImagesFolder, ZeString("/"), fileName);
}

// A knob strip in the smallest of its three forms; the form is recorded on the element so that the
// style reader can undo the coding.
ZeXMLElement* ExportFrameStrip(const ZeString& folder, ZeXMLElement& element, const ZeString& id,
                               const ZeBitmap& bitmap)
{
    // Encoding works on a copy, so the caller's bitmap keeps its pixels.
    ZeBitmap coded(bitmap);
    ZeString extension;
    ZeString alphaName;
    ZeMemoryStream alpha;
    double ratio = 1.0;
    constexpr double kStripQuality = 0.9;
    // Frames are square, so the strip's width is passed as the frame size. The call also fills in
    // the extension, which is why file names are built only afterwards.
    const int32_t form = coded.EncodeKnobStrip(coded.GetWidth(), extension, alpha, alphaName, ratio, -1, kStripQuality);
    // Checked before an entry or file is made, so an unknown form leaves no half-written resource
    // behind.
    if (form < 0 || form > 2)
        throw ZeException("ExportSectionImage", ZeString("Unknown knob compression."));
    const ZeString fileName = Concat(id, ZeString("."), extension);
    ZeXMLElement* entry = AddResourceEntry(ImagePath(fileName), element, id);
    const ZeString path = ZeFile::CombinePath(folder, fileName);
    // Form 2 splits the strip into a JPEG for the colours and a second file for the alpha data,
    // each with its own resource entry. Neither entry is marked compressed, and the colour entry
    // is the one returned.
    if (form == 2)
    {
        element.SetAttribute(ZeHashedString("knobcompression"), ZeVariant(ZeString("2")));
        coded.SaveJPEGFile(path, kStripQuality);
        const ZeString alphaFile = Concat(id, ZeString("."), alphaName);
        // The file name has a dot between id and alpha name, the resource id has none: id "knob"
        // with alpha name "x" gives the file "knob.x" and the id "knobx".
        AddResourceEntry(ImagePath(alphaFile), element, Concat(id, alphaName));
        // Reading starts at the current position, so the stream is rewound first to get the whole
        // content.
        alpha.Seek(0, ZeSeekOrigin::Begin);
        std::vector<uint8_t> bytes(static_cast<size_t>(alpha.GetSize()));
        alpha.Read(bytes.data(), static_cast<int64_t>(bytes.size()));
        ZeFileStream file(ZeFile::CombinePath(folder, alphaFile), ZeFileStream::kWrite | ZeFileStream::kCreate);
        file.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
        file.Close();
        return entry;
    }
    // Form 0 sets no attribute, so only coded strips carry the mark.
    if (form == 1)
        element.SetAttribute(ZeHashedString("knobcompression"), ZeVariant(int32_t{1}));
    MarkCompressed(*entry);
    coded.SaveTGAFile(path);
    return entry;
}
} // namespace

// Entries of the whole document gather in one "resources" element under the root, however deep the
// given element lies. As the entry's name contains the id, exporting the same id again updates
// that entry and adds no second one.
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

    // The mask of the bitmap's alpha values, written in the mask's own stream form.
    ZeAlphaMask mask;
    mask.SetSize(bitmap.GetWidth(), bitmap.GetHeight());
    const uint32_t* pixels = bitmap.GetPixels();
    uint8_t* bytes = mask.GetBytes();
    // Takes the top byte of each 32-bit pixel, so 0x80FF0000 becomes 0x80. The mask's byte count
    // bounds the loop, which relies on byte i belonging to pixel i.
    for (int64_t i = 0; pixels && bytes && i < mask.GetByteCount(); ++i)
        bytes[i] = static_cast<uint8_t>(pixels[i] >> 24);

    const ZeString folder = CreateImagesFolder(outputFolder);
    ZeFileStream file(ZeFile::CombinePath(folder, fileName), ZeFileStream::kWrite | ZeFileStream::kCreate);
    mask.WriteToStream(file);
    file.Close();
    return entry;
}

// Picks the file form from kind, size and opacity, and returns the entry of the main image file. A
// frame strip of 64 x 640 holds ten square frames and goes to the strip coder; 64 x 650 leaves a
// remainder of 10 and is saved as a plain picture.
ZeXMLElement* ExportSectionImage(const ZeString& outputFolder, ZeXMLElement& element, const ZeString& id,
                                 ZeBitmap& bitmap, SectionImageKind kind)
{
    const int32_t width = bitmap.GetWidth();
    const int32_t height = bitmap.GetHeight();
    // Must come before the frame test below, which divides by the width.
    if (width == 0 || height == 0)
        throw ZeException(
            "ExportSectionImage",
            ZeFormatter("Trying to export an empty image {0} to '{1}'.").AddString(id).AddString(outputFolder));
    const ZeString folder = CreateImagesFolder(outputFolder);
    // A strip that is not a whole number of square frames is written as a plain picture.
    if (kind == SectionImageKind::FrameStrip && height % width == 0)
        return ExportFrameStrip(folder, element, id, bitmap);

    // Large opaque pictures go to JPEG to keep the style small; any transparency stays lossless.
    const int32_t longer = std::max(width, height);
    bool opaque = true;
    // Smaller pictures skip the scan and keep opaque true, which has no effect because the JPEG
    // choice tests the size as well.
    if (longer >= 1025)
    {
        const uint32_t* pixels = bitmap.GetPixels();
        // Widened before multiplying, so that large pictures don't overflow 32 bits.
        const int64_t count = static_cast<int64_t>(width) * height;
        // Alpha values from 250 up count as opaque; the first lower one ends the scan.
        for (int64_t i = 0; pixels && i < count && opaque; ++i)
            opaque = (pixels[i] >> 24) >= 250;
    }
    const bool jpeg = longer >= 1025 && opaque;
    const ZeString fileName = Concat(id, ZeString(jpeg ? ".jpg" : ".tga"));
    ZeXMLElement* entry = AddResourceEntry(Concat(kImagesFolder, ZeString("/"), fileName), element, id);
    MarkCompressed(*entry);
    const ZeString path = ZeFile::CombinePath(folder, fileName);
    // JPEG quality drops with size: 0.8 for a longer side of 1025 to 2047, 0.6 from 2048 on.
    if (jpeg)
        bitmap.SaveJPEGFile(path, longer < 2048 ? 0.8 : 0.6);
    else
        bitmap.SaveTGAFile(path);
    return entry;
}
