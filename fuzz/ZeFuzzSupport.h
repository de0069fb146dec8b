// Helpers shared by the libFuzzer targets: painting a control tree alone control by control, and
// the style targets' input form (a definition tree with an optional image part) made into a style file.
#pragma once

#include "core/ZeException.h"
#include "core/text/ZeString.h"
#include "graphics/ZeBitmap.h"
#include "gui/ZeControl.h"
#include "gui/ZeStyledControlDrawer.h"
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ze::detail
{
/// Which controls PaintFuzzSubtree paints: the shown ones, or every one (a pop-up menu that is not
/// on screen).
enum class FuzzPaint : uint8_t
{
    Shown,
    EvenHidden,
};

/// Paints every control of the subtree alone into a bitmap of its size (capped, so that a control
/// an input makes huge does not turn a run into an allocation test), 64 levels deep at the most.
inline void PaintFuzzSubtree(ZeControl& control, int32_t depth, FuzzPaint which)
{
    if (depth > 64)
        return;
    const ZeSize size = control.GetShownSize();
    if ((which == FuzzPaint::EvenHidden || control.IsShown()) && size.width > 0 && size.height > 0 &&
        size.width <= 2048 && size.height <= 2048)
    {
        ZeBitmap bitmap(size.width, size.height);
        control.clipRect = ZeRect{0, 0, size.width - 1, size.height - 1};
        ZeStyledControlDrawer drawer(&control, control.GetPaintState());
        drawer.SetTarget(&bitmap);
        control.Paint(drawer);
    }
    for (int32_t i = 0; i < control.children.Count(); ++i)
        PaintFuzzSubtree(*control.children[i], depth + 1, which);
}

/// A style target's input: the tree's bytes, and the id and bytes of the image that replaces a
/// resource (none when the input has no image part). The bytes are borrowed from the input.
struct StyleFuzzInput
{
    const uint8_t* tree = nullptr;
    size_t treeSize = 0;
    ZeString imageId;
    const uint8_t* image = nullptr;
    size_t imageSize = 0;
    bool hasImage = false;
};

/// Splits the input at "\n@@image " + id + line break: the tree before, the image bytes after.
inline StyleFuzzInput SplitStyleFuzzInput(const uint8_t* data, size_t size)
{
    static constexpr char kMarker[] = "\n@@image ";
    constexpr size_t kMarkerLength = sizeof kMarker - 1;
    StyleFuzzInput input;
    input.tree = data;
    input.treeSize = size;
    const uint8_t* end = data + size;
    const uint8_t* marker = std::search(data, end, kMarker, kMarker + kMarkerLength);
    if (marker == end)
        return input;
    const uint8_t* idStart = marker + kMarkerLength;
    const uint8_t* idEnd = std::find(idStart, end, uint8_t('\n'));
    if (idEnd == end)
        return input;
    input.treeSize = static_cast<size_t>(marker - data);
    input.imageId = ZeString::FromUTF8(std::string(reinterpret_cast<const char*>(idStart), idEnd - idStart));
    input.image = idEnd + 1;
    input.imageSize = static_cast<size_t>(end - input.image);
    input.hasImage = !input.imageId.IsEmpty();
    return input;
}

/// Loads the input's tree in any form the loader knows; false when it does not load. A small
/// inflation cap keeps each run short (the cap itself is fuzzed by the tree target).
inline bool LoadStyleFuzzTree(const StyleFuzzInput& input, ZeXMLElement& tree)
{
    // The stream only reads the borrowed bytes.
    ZeMemoryStream stream;
    stream.AttachBuffer(const_cast<uint8_t*>(input.tree), static_cast<int64_t>(input.treeSize));
    try
    {
        tree.LoadFromStream(stream, int64_t{1} << 24);
    }
    catch (const ZeException&)
    {
        return false;
    }
    return true;
}

/// Points the tree's resource item of the input's image id (a new one when there is none) at the
/// image bytes stored uncompressed at offset.
inline void ReplaceStyleFuzzImage(ZeXMLElement& tree, const StyleFuzzInput& input, int64_t offset)
{
    ZeXMLElement* resources = tree.FindOrAddSubItem(ZeString("resources"));
    ZeXMLElement* item = nullptr;
    ZeXMLSubItemIterator iterator;
    iterator.Start(*resources, ZeString("resource"));
    while (!item && iterator.NextWithPrefix())
    {
        ZeXMLElement* candidate = iterator.GetCurrent();
        if (candidate->HasAttribute(ZeHashedString("id")) &&
            candidate->GetAttribute().ToString().EqualsNoCase(input.imageId))
            item = candidate;
    }
    if (!item)
    {
        item = resources->AddSubItem(ZeString("resource"));
        item->SetAttribute(ZeHashedString("id"), ZeVariant(input.imageId));
    }
    item->RemoveAttribute(ZeHashedString("compressed"));
    item->SetAttribute(ZeHashedString("offset"), ZeVariant(static_cast<int32_t>(offset)));
    item->SetAttribute(ZeHashedString("size"), ZeVariant(static_cast<int32_t>(input.imageSize)));
}

inline void WriteFuzzLE32(ZeMemoryStream& stream, uint32_t value)
{
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    stream.Write(bytes, 4);
}

/// The style file of the tree, rewound: header, the tree in its stored form, the data block and the
/// input's image bytes.
inline void WriteStyleFuzzFile(const ZeXMLElement& tree, const std::vector<uint8_t>& data, const StyleFuzzInput& input,
                               ZeMemoryStream& file)
{
    ZeMemoryStream index;
    tree.SaveToStream(index, false);
    const auto dataSize = static_cast<int64_t>(data.size() + (input.hasImage ? input.imageSize : 0));
    WriteFuzzLE32(file, 0);
    WriteFuzzLE32(file, static_cast<uint32_t>(index.GetSize()));
    WriteFuzzLE32(file, static_cast<uint32_t>(dataSize));
    file.Write(index.GetData(), index.GetSize());
    file.Write(data.data(), static_cast<int64_t>(data.size()));
    if (input.hasImage)
        file.Write(input.image, static_cast<int64_t>(input.imageSize));
    file.Seek(0, ZeSeekOrigin::Begin);
}
} // namespace ze::detail
