// The Load half of the style sections: each section reads back from a compiled style what its Save
// wrote, with a missing key taken for the default Save leaves out.
#include "bindings/ZeValueBinding.h"
#include "controls/edit/ZeEdit.h"
#include "controls/panels/ZePanel.h"
#include "core/ZeException.h"
#include "core/ZeVariant.h"
#include "core/files/ZeFile.h"
#include "core/text/format/ZeFormatter.h"
#include "dialogs/ZeMessageDialog.h"
#include "editor/ColorSections.h"
#include "editor/EditorStrings.h"
#include "editor/FontSections.h"
#include "editor/PainterSection.h"
#include "editor/StyleSections.h"
#include "graphics/ZeBitmap.h"
#include "graphics/ZeColorAdjustment.h"
#include "graphics/fonts/ZeFont.h"
#include "graphs/special/ZeFontSelector.h"
#include "gui/ZeControlHelp.h"
#include "io/ZeFileStream.h"
#include "io/ZeMemoryStream.h"
#include "io/resources/ZeResourceLibrary.h"
#include "io/xml/ZeXMLElement.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr uint8_t kLabelOption = 24;
// The largest side of an alpha mask that Load accepts.
constexpr int32_t kMaxMaskSide = 16384;

ZeXMLAttribute* Find(const ZeXMLElement& element, const char* key)
{
    return element.FindAttribute(ZeHashedString(ZeString::FromUTF8(key)));
}

ZeXMLAttribute* Find(const ZeXMLElement& element, const ZeString& key)
{
    return element.FindAttribute(ZeHashedString(key));
}

bool ReadBool(const ZeXMLElement& element, const ZeString& key, bool fallback)
{
    const ZeXMLAttribute* attribute = Find(element, key);
    return attribute ? attribute->GetValue().ToBool() : fallback;
}

int32_t ReadInt(const ZeXMLElement& element, const char* key, int32_t fallback)
{
    const ZeXMLAttribute* attribute = Find(element, key);
    return attribute ? attribute->GetValue().ToInt() : fallback;
}

double ReadDouble(const ZeXMLElement& element, const char* key, double fallback)
{
    const ZeXMLAttribute* attribute = Find(element, key);
    return attribute ? attribute->GetValue().ToDouble() : fallback;
}

ZeColor ReadColor(ZeXMLElement& element, const char* key)
{
    return element.GetAttributeColor(ZeHashedString(ZeString::FromUTF8(key)), ZeColor::FromUInt32(0));
}

// A fill mode by its stored name ("Stretch" when missing or unknown).
int32_t ReadFill(const ZeXMLElement& element, const char* key)
{
    const ZeXMLAttribute* attribute = Find(element, key);
    if (!attribute)
        return 0;
    const ZeString name = attribute->GetValue().ToString();
    for (int32_t i = 0; i < 5; ++i)
        if (name == ZeString::FromUTF8(kBackgroundFillNames[i]))
            return i;
    return 0;
}

// The element to read from: the sub-element of the name, or an empty one standing in for a
// section that Save left out because everything in it was at its default.
ZeXMLElement& SubItemOrEmpty(ZeXMLElement& element, const ZeString& name, ZeXMLElement& empty)
{
    ZeXMLElement* found = element.FindSubItem(name);
    return found ? *found : empty;
}

// The page shows the loaded values at its next paint.
void RepaintPage(TreeItemEditor* page)
{
    if (page)
        page->Invalidate();
}

[[noreturn]] void ThrowBadMask(const ZeString& id)
{
    throw ZeException("LoadStyleImage", ZeFormatter("The alpha mask {0} is damaged.").AddString(id),
                      ZeErrorCode::InvalidContent);
}

uint32_t ReadWord(const uint8_t* bytes) noexcept
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// The bytes of a resource, whole.
std::vector<uint8_t> ReadResource(ZeResourceLibrary& library, const ZeString& id)
{
    ZeStream& stream = library.GetResource(id).GetStream();
    std::vector<uint8_t> bytes;
    uint8_t block[65536];
    for (;;)
    {
        const int64_t got = stream.Read(block, sizeof block);
        if (got <= 0)
            break;
        bytes.insert(bytes.end(), block, block + got);
    }
    return bytes;
}

// An image resource as the image export wrote it: an alpha mask ("MASK", width, height, two zero
// words, one byte per pixel) becomes white with the mask as alpha; anything else is a TGA file or,
// failing that, a JPEG file.
void LoadStyleImage(ZeResourceLibrary& library, const ZeString& id, ZeBitmap& image)
{
    const std::vector<uint8_t> bytes = ReadResource(library, id);
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "MASK", 4) == 0)
    {
        if (bytes.size() < 20)
            ThrowBadMask(id);
        const auto width = static_cast<int32_t>(ReadWord(bytes.data() + 4));
        const auto height = static_cast<int32_t>(ReadWord(bytes.data() + 8));
        if (width <= 0 || height <= 0 || width > kMaxMaskSide || height > kMaxMaskSide ||
            bytes.size() - 20 != static_cast<size_t>(width) * static_cast<size_t>(height))
            ThrowBadMask(id);
        image.SetSize(width, height);
        uint32_t* pixels = image.GetPixels();
        for (size_t i = 0; i < bytes.size() - 20; ++i)
            pixels[i] = uint32_t(bytes[20 + i]) << 24 | 0x00FFFFFFu;
        return;
    }
    ZeMemoryStream memory;
    memory.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    try
    {
        memory.Seek(0, ZeSeekOrigin::Begin);
        image.LoadTGA(memory, true);
    }
    catch (const ZeException&)
    {
        memory.Seek(0, ZeSeekOrigin::Begin);
        image.LoadJPEG(memory);
    }
}
} // namespace

// [SECTION] Base and containers

void TreeItem::Load(ZeResourceLibrary& library, ZeXMLElement& element)
{
    const auto loadChildren = [&]
    {
        for (int32_t i = 0; i < children.Count(); ++i)
            GetChild(i)->Load(library, element);
    };
    // A whole style is read with the editor window's layout held: the pages it makes and the
    // panels it folds lay the window out once at the end.
    if (!parent)
        ChangeWithOneLayout(FindEditorWindow(), loadChildren);
    else
        loadChildren();
    RepaintPage(page);
}

void KeyedTreeItem::Load(ZeResourceLibrary& library, ZeXMLElement& element)
{
    ZeXMLElement empty;
    TreeItem::Load(library, SubItemOrEmpty(element, key, empty));
}

// [SECTION] Global settings

void StyleMetricsItem::Load(ZeResourceLibrary& library, ZeXMLElement& element)
{
    (void)library;
    StoreBindings(bindings, element, false);
    RepaintPage(page);
}

void TreeControlItem::Load(ZeResourceLibrary& library, ZeXMLElement& element)
{
    (void)library;
    ZeXMLElement empty;
    ZeXMLElement& own = SubItemOrEmpty(element, key, empty);
    invertLineColor = ReadBool(own, ZeString("invertlinecolor"), false) ? 1 : 0;
    StoreBindings(bindings, own, false);
    RepaintPage(page);
}

void ImageSetSection::Load(ZeResourceLibrary& library, ZeXMLElement& element)
{
    if (m_withInvert)
        invert = ReadBool(element, Concat(ZeString("invert"), key, ZeString("s")), false) ? 1 : 0;
    const ZeXMLAttribute* factor = Find(element, Concat(ZeString("oversampling"), key));
    oversampling = std::clamp(factor ? factor->GetValue().ToInt() : 1, 1, 4);
    // Every image is decoded before any is replaced, so a damaged style changes none of them.
    std::vector<ZeBitmap> loaded(static_cast<size_t>(imageCount));
    for (int32_t i = 0; i < imageCount; ++i)
        LoadStyleImage(library, Concat(key, ZeString::FromUTF8(stateNames[i])), loaded[static_cast<size_t>(i)]);
    for (int32_t i = 0; i < imageCount; ++i)
    {
        images[static_cast<size_t>(i)]->CopyFrom(loaded[static_cast<size_t>(i)]);
        images[static_cast<size_t>(i)]->SetModified();
        if (static_cast<size_t>(i) < buttons.size())
            buttons[static_cast<size_t>(i)]->UpdatePreview();
    }
    if (page)
    {
        page->RequestLayout();
        page->Invalidate();
    }
}

// [SECTION] Colours

void ColorsSection::Load(ZeResourceLibrary& library, ZeXMLElement& element)
{
    (void)library;
    StoreBindings(mainBindings, element, false);
    ZeXMLElement empty;
    StoreBindings(bindings, SubItemOrEmpty(element, ZeString("colors"), empty), false);
    RepaintPage(page);
}

void ContentRenderingSection::Load(ZeResourceLibrary& library, ZeXMLElement& element)
{
    (void)library;
    ZeXMLElement empty;
    ZeXMLElement& own = SubItemOrEmpty(element, key, empty);
    for (int32_t k = 0; k < kKindCount; ++k)
    {
        const ZeXMLElement* kind = own.FindSubItem(ZeString::FromUTF8(kKinds[k]));
        shadows[k] = std::clamp(kind ? ReadInt(*kind, "textshadowalpha", 0) : 0, 0, 255);
    }
    RepaintPage(page);
}

// [SECTION] Fonts

void FontSection::Load(ZeResourceLibrary& library, ZeXMLElement& element)
{
    ZeXMLElement* own = element.FindSubItem(key);
    if (!own)
        return;
    // Sizes and spacing within what a face takes (an infinite height never finished sizing it).
    const double width = std::max(0.0, ZeFont::LimitSize(ReadDouble(*own, "width", 0.0), 0.0));
    const double height = std::max(1.0, ZeFont::LimitSize(ReadDouble(*own, "height", 0.0), 0.0));
    const double spacing = ZeFont::LimitSize(ReadDouble(*own, "spacebetweenchars", 0.0), 0.0);
    const int32_t verticalShift = ReadInt(*own, "verticalshift", 0);
    const int32_t verticalSpace = ReadInt(*own, "verticalspace", 0);
    const ZeXMLAttribute* id = Find(*own, "id");
    ZeString importedPath;
    if (ZeXMLElement* faceElement = own->FindSubItem(ZeString("face")))
    {
        ZeFontDescription description;
        description.name = faceElement->GetRequiredAttribute(ZeHashedString("name")).ToString();
        description.bold = ReadBool(*faceElement, ZeString("bold"), false);
        description.italic = ReadBool(*faceElement, ZeString("italic"), false);
        description.fallback = true;
        description.height = height;
        description.width = width;
        font.SetDescription(description);
        systemFont = true;
    }
    // An id with a folder part (never one the export writes) would name a file outside the imported
    // fonts folder: such a font is not imported.
    else if (id && library.HasResource(id->GetValue().ToString()) && id->GetValue().ToString().FindChar(u'/') < 0)
    {
        // The style carries the font file: it is written where the chooser can keep using it, named
        // so that the next export gives it the same id.
        const ZeString fontId = id->GetValue().ToString();
        const std::vector<uint8_t> bytes = ReadResource(library, fontId);
        const bool openType = bytes.size() >= 4 && std::memcmp(bytes.data(), "OTTO", 4) == 0;
        const ZeString base =
            fontId.Length() > 4 && fontId.Mid(0, 4) == ZeString("font") ? fontId.Mid(4, fontId.Length() - 4) : fontId;
        const ZeString folder =
            ZeFile::CombinePath(ZeFile::GetSpecialPath(ZeSpecialPath::UserData), ZeString("ImportedFonts"));
        ZeFile::CreateDirectory(folder);
        const ZeString path = ZeFile::CombinePath(folder, Concat(base, ZeString(openType ? ".otf" : ".ttf")));
        {
            ZeFileStream file(path, ZeFileStream::kWrite | ZeFileStream::kCreate);
            file.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
            file.Close();
        }
        importedPath = path;
        ZeFileStream file(path, ZeFileStream::kRead);
        font.LoadFaceFromStream(file, ReadBool(*own, ZeString("bold"), false),
                                ReadBool(*own, ZeString("italic"), false), height, width);
        systemFont = false;
    }
    else
    {
        ShowInformationBox(page ? page->window : nullptr,
                           ZeContentPtr(ZeString("Could not import custom font."), kLabelOption), ZeString());
        return;
    }
    font.SetCharacterSpacing(static_cast<int32_t>(std::lround(spacing * 64.0)));
    font.SetVerticalShift(verticalShift);
    font.SetVerticalSpace(verticalSpace);
    if (chooser)
    {
        chooser->SetFont(font);
        if (!importedPath.IsEmpty())
            chooser->userFontPath->SetText(importedPath);
        chooser->bold = ReadBool(*own, ZeString("bold"), false);
        chooser->italic = ReadBool(*own, ZeString("italic"), false);
    }
    RepaintPage(page);
}

// [SECTION] Painters

void ColorizeSettings::Load(ZeXMLElement& element)
{
    withSaturation = ReadBool(element, Concat(prefix, ZeString("colorizewithsaturation")), true) ? 1 : 0;
    withSaturation2 = ReadBool(element, Concat(prefix, ZeString("colorizewithsaturation2")), false) ? 1 : 0;
    withBrightness = ReadBool(element, Concat(prefix, ZeString("colorizewithbrightness")), true) ? 1 : 0;
    algorithm = 0;
    if (ZeXMLAttribute* stored = Find(element, Concat(prefix, ZeString("colorizationalgorithm"))))
    {
        // Written by name; a number is read too, as the style reader does.
        const ZeVariant& value = stored->GetValue();
        const ZeString text = value.ToString();
        const bool numeric = !text.IsEmpty() && text[0] >= u'0' && text[0] <= u'9';
        algorithm = std::clamp(numeric ? value.ToInt() : ZeColorAdjustment::AlgorithmFromName(text), 0, 2);
    }
}

void ImageAdjustSection::LoadImage(ZeResourceLibrary& library, ZeXMLElement& element)
{
    ZeArray<ZeValueBinding*> own;
    GetAdjustmentBindings(own);
    StoreBindings(own, element, false);
    BackgroundImageInfo info;
    info.hCorner = std::max(0, ReadInt(element, "hcorner", 0));
    info.vCorner = std::max(0, ReadInt(element, "vcorner", 0));
    info.oversampling = std::clamp(ReadInt(element, "Oversampling", 1), 1, 4);
    info.hFill = ReadFill(element, "hfill");
    info.vFill = ReadFill(element, "vfill");
    info.fill = ReadFill(element, "fill");
    const ZeString id = element.GetRequiredAttribute(ZeHashedString("id")).ToString();
    ZeBitmap image;
    LoadStyleImage(library, id, image);
    info.width = image.GetWidth();
    info.height = image.GetHeight();
    if (imageEditor)
        imageEditor->SetImage(image, info);
}

void PainterSection::Load(ZeResourceLibrary& library, ZeXMLElement& element)
{
    // The image goes into the page's shape editor, and a loaded painter keeps its values in its
    // tree state: its page is made first.
    EnsurePage();
    StoreBindings(bindings, element, false);
    minimalSizeByCorners = ReadBool(element, ZeString("minimalsizebycorners"), false) ? 1 : 0;
    colorize.Load(element);
    color = ReadColor(element, "color");
    rectangleColor = ReadColor(element, "rectanglecolor");
    renderedOn = color.a != 0 || rectangleColor.a != 0;
    renderedAlpha = 255;
    // The last "image" element is the one the style reads.
    ZeXMLElement* image = nullptr;
    ZeXMLSubItemIterator walk;
    walk.Start(element, ZeString("image"));
    while (walk.Next())
        image = walk.GetCurrent();
    imageOn = image != nullptr;
    if (image)
        LoadImage(library, *image);
    // The panels fold away when off, and their contents follow their switches.
    const auto follow = [](ZePanel* panel, bool on)
    {
        if (!panel)
            return;
        panel->SetCollapsed(ZeBoolBinding::Value(!on));
        EnablePanelContents(*panel, on);
    };
    follow(renderedPanel, renderedOn);
    follow(imagePanel, imageOn);
    RepaintPage(page);
}
