// Fonts and font faces: FreeType faces from memory, sizing, synthetic styles, the glyph cache, the
// shared face list and the stored form of a font.
#include "graphics/fonts/ZeFont.h"

#include "core/ZeAssert.h"
#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/module/ZeFrameworkGlobals.h"
#include "core/text/search/ZeKeywordSwitch.h"
#include "graphics/fonts/ZeFont_Internal.h"
#include "io/ZeFileStream.h"
#include "io/xml/ZeXMLElement.h"
#include "io/xml/ZeXMLKeywords.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

namespace
{
constexpr double kDescriptionTolerance = 1e-10;
constexpr double kFaceSizeTolerance = 1e-4;
// The factor a refused height is reduced by: the single-precision 0.9, widened.
constexpr double kSizeReduction = static_cast<double>(0.9f);
// The largest coverage a glyph is rendered into, in pixels (16 MB): every glyph of an em up to about
// 5000 pixels fits.
constexpr int64_t kMaxGlyphPixels = int64_t{4096} * 4096;

// (int)value for the sizes handed to FreeType, saturating where a plain conversion would be
// undefined (a stored height of 1e30 must give an error, not undefined behaviour).
int32_t TruncateToInt(double value) noexcept
{
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0)
        return 2147483647;
    if (value <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

[[noreturn]] void ThrowInvalidFont(FT_Error error)
{
    if (error == FT_Err_Unknown_File_Format)
        throw ZeException("", "Invalid file contents. Unknown font file format.", ZeErrorCode::InvalidContent);
    throw ZeException("", "Invalid file contents. Invalid font file format.", ZeErrorCode::InvalidContent);
}

// Copies a rendered FreeType bitmap into a coverage plane, honouring the row pitch (negative for
// bitmaps stored bottom-up) and the pixel mode: 8-bit grey as it is, 1-bit as 0 or 255, 2- and
// 4-bit grey scaled to 0..255, colour glyphs by their alpha.
std::unique_ptr<ZeAlphaMask> CopyCoverage(const FT_Bitmap& bitmap)
{
    const int32_t width = static_cast<int32_t>(bitmap.width);
    const int32_t rows = static_cast<int32_t>(bitmap.rows);
    if (width <= 0 || rows <= 0 || bitmap.buffer == nullptr)
        return nullptr;
    auto mask = std::make_unique<ZeAlphaMask>(width, rows);
    const int32_t pitch = bitmap.pitch;
    const uint8_t* top = pitch >= 0 ? bitmap.buffer : bitmap.buffer + static_cast<int64_t>(rows - 1) * -pitch;
    for (int32_t y = 0; y < rows; ++y)
    {
        const uint8_t* from = top + static_cast<int64_t>(y) * pitch;
        uint8_t* to = mask->GetRow(y);
        switch (bitmap.pixel_mode)
        {
        case FT_PIXEL_MODE_GRAY: std::memcpy(to, from, static_cast<size_t>(width)); break;
        case FT_PIXEL_MODE_MONO:
            for (int32_t x = 0; x < width; ++x)
                to[x] = (from[x >> 3] & (0x80 >> (x & 7))) != 0 ? 255 : 0;
            break;
        case FT_PIXEL_MODE_GRAY2:
            for (int32_t x = 0; x < width; ++x)
                to[x] = static_cast<uint8_t>(((from[x >> 2] >> (6 - 2 * (x & 3))) & 3) * 85);
            break;
        case FT_PIXEL_MODE_GRAY4:
            for (int32_t x = 0; x < width; ++x)
                to[x] = static_cast<uint8_t>(((from[x >> 1] >> (4 - 4 * (x & 1))) & 15) * 17);
            break;
        case FT_PIXEL_MODE_BGRA:
            for (int32_t x = 0; x < width; ++x)
                to[x] = from[4 * x + 3];
            break;
        default:
            // Sub-pixel layouts are never asked for; a glyph in such a form draws nothing.
            return nullptr;
        }
    }
    return mask;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Process-wide state

ze::detail::FontGlobals& ze::detail::GetFontGlobals() noexcept
{
    static FontGlobals globals;
    return globals;
}

ZeCriticalSectionLock& ze::detail::FontListLock() noexcept
{
    return ZeFrameworkGlobals::Get().GetFontListLock();
}

FT_LibraryRec_* ze::detail::FontLibrary() noexcept
{
    return GetFontGlobals().library;
}

void ZeFont::InitializeLibrary()
{
    ze::detail::FontGlobals& globals = ze::detail::GetFontGlobals();
    if (globals.libraryUsers++ == 0)
        FT_Init_FreeType(&globals.library);
}

void ZeFont::ReleaseLibrary()
{
    ze::detail::FontGlobals& globals = ze::detail::GetFontGlobals();
    if (globals.libraryUsers <= 0 || --globals.libraryUsers > 0)
        return;
    ze::detail::ClearSystemFontList();
    // Shutdown runs alone on the main thread, so the faces go without the face-list lock.
    for (ZeFontFace* face : globals.faces)
        delete face;
    globals.faces.Free();
    if (globals.library != nullptr)
        FT_Done_FreeType(globals.library);
    globals.library = nullptr;
}

void ZeFont::InstallModuleHooks() noexcept
{
    ZeFontLibraryHooks hooks;
    hooks.acquire = &ZeFont::InitializeLibrary;
    hooks.release = &ZeFont::ReleaseLibrary;
    ZeFrameworkGlobals::SetFontLibraryHooks(hooks);
}

// ---------------------------------------------------------------------------------------------
// Descriptor: acquiring shared faces

ZeFontFace* ZeFontDescriptor::AcquireFace(double height, double width) const
{
    ze::detail::FontGlobals& globals = ze::detail::GetFontGlobals();
    ZeLockGuard guard(ze::detail::FontListLock(), true, 1);
    for (ZeFontFace* face : globals.faces)
    {
        if (face->m_faceName.EqualsNoCase(m_faceName) && face->m_italic == m_italic && face->m_bold == m_bold &&
            std::fabs(face->m_height - height) < kFaceSizeTolerance &&
            std::fabs(face->m_width - width) < kFaceSizeTolerance)
        {
            face->m_references.fetch_add(1);
            return face;
        }
    }

    auto face = std::make_unique<ZeFontFace>();
    {
        ZeFileStream file(m_path, ZeFileStream::kRead);
        face->LoadFromStream(file);
        face->m_path = m_path;
        file.Close();
    }
    face->ApplySyntheticStyle(m_bold, m_italic);
    face->SetSize(height, width);
    face->m_references.store(1);
    face->m_shared = true;
    globals.faces.Add(face.get());
    return face.release();
}

// ---------------------------------------------------------------------------------------------
// Face: opening, styles and size

struct ZeFontFace::GlyphMap
{
    static constexpr int32_t kBucketCount = 32;

    struct Entry
    {
        char16_t code = 0;
        std::unique_ptr<ZeFontGlyph> glyph;
    };
    struct ByCode
    {
        int32_t operator()(const Entry& entry, char16_t code) const noexcept
        {
            return static_cast<int32_t>(entry.code) - static_cast<int32_t>(code);
        }
        int32_t operator()(const Entry& a, const Entry& b) const noexcept
        {
            return static_cast<int32_t>(a.code) - static_cast<int32_t>(b.code);
        }
    };

    ZeArray<Entry> buckets[kBucketCount];
};

ZeFontFace::ZeFontFace() = default;

ZeFontFace::~ZeFontFace()
{
    for (ZeFontGlyph& glyph : m_table)
        glyph.image.reset();
    m_map.reset();
    if (m_face != nullptr)
        FT_Done_Face(m_face);
    m_face = nullptr;
    m_data.Clear();
}

void ZeFontFace::LoadFromStream(ZeStream& stream)
{
    m_data.Clear();
    ZeStream::CopyData(stream, m_data, INT64_MAX);
    OpenMemoryFace(m_data.GetData(), m_data.GetSize());
}

void ZeFontFace::OpenMemoryFace(const uint8_t* data, int64_t size)
{
    FT_Library library = ze::detail::FontLibrary();
    ZE_ASSERT(library != nullptr && "ZeFont::InitializeLibrary has not run");
    if (m_face != nullptr)
    {
        FT_Done_Face(m_face);
        m_face = nullptr;
    }
    // FreeType takes the size as a long; a font file never comes near that limit, and an empty
    // block is simply not a font.
    FT_Face face = nullptr;
    const FT_Error error = data == nullptr || size <= 0
                               ? static_cast<FT_Error>(FT_Err_Unknown_File_Format)
                               : FT_New_Memory_Face(library, data, static_cast<FT_Long>(size), 0, &face);
    if (error != 0 || face == nullptr)
        ThrowInvalidFont(error);
    m_face = face;
    SetFromFace(face);
    m_ascent = 0;
    m_descent = 0;
    m_lineHeight = 0;
}

void ZeFontFace::ApplySyntheticStyle(bool bold, bool italic)
{
    ZE_ASSERT(m_face != nullptr && "the face is not open");
    FT_Matrix matrix;
    matrix.yx = 0;
    matrix.yy = 0x10000;
    if (italic && !m_italic)
    {
        m_italic = true;
        matrix.xy = 0x4000;
        matrix.xx = 0x10000;
        if (bold && !m_bold)
        {
            m_bold = true;
            matrix.xx = 0x14000;
        }
    }
    else if (bold && !m_bold)
    {
        m_bold = true;
        matrix.xx = 0x14000;
        matrix.xy = 0;
    }
    else
    {
        return;
    }
    FT_Set_Transform(m_face, &matrix, nullptr);
}

void ZeFontFace::SetSize(double height, double width)
{
    ZE_ASSERT(m_face != nullptr && "the face is not open");
    // Infinity times 0.9 stays infinite, so the reduction below would never end; a NaN would set
    // a face whose size compares equal to nothing.
    if (!std::isfinite(height) || !std::isfinite(width))
        throw ZeException("", "Unable to accept required font size.", ZeErrorCode::General);
    for (;;)
    {
        // A height whose 26.6 value does not fit 32 bits is refused without asking FreeType, which
        // takes no em above 65535 pixels anyway: from 1e308 down that is thousands of steps, each
        // a multiplication only.
        if (height * 64 > 2147483647.0 && width >= 0)
        {
            height = height * kSizeReduction;
            continue;
        }
        FT_Error error;
        if (width >= 0 && height >= 0)
            error = FT_Set_Char_Size(m_face, TruncateToInt(width * 64), TruncateToInt(height * 64), 0, 0);
        else
            error = FT_Set_Pixel_Sizes(m_face, static_cast<FT_UInt>(TruncateToInt(-width)),
                                       static_cast<FT_UInt>(TruncateToInt(-height)));
        if (error == 0 && m_face->size != nullptr && m_face->size->metrics.height > 0)
        {
            const FT_Size_Metrics& metrics = m_face->size->metrics;
            m_ascent = static_cast<int32_t>(metrics.ascender / 64);
            m_descent = static_cast<int32_t>(-(metrics.descender / 64));
            const int32_t lineHeight = static_cast<int32_t>(metrics.height / 64);
            m_lineHeight = lineHeight > m_ascent + m_descent ? lineHeight : m_ascent + m_descent;
            m_height = height;
            m_width = width;
            return;
        }
        height = height * kSizeReduction;
        if (!(height > 1.0))
            throw ZeException("", "Unable to accept required font size.", ZeErrorCode::General);
    }
}

// ---------------------------------------------------------------------------------------------
// Face: glyph cache

const ZeFontGlyph* ZeFontFace::GetGlyph(char16_t code)
{
    // A table record never changes once it is published as rendered, so text measured over and over
    // (the rows of a long list) reads it without taking the face's lock.
    if (code < 256 && __atomic_load_n(&m_table[code].rendered, __ATOMIC_ACQUIRE))
        return &m_table[code];
    ZeLockGuard guard(m_lock, true, 1);
    if (code < 256)
    {
        ZeFontGlyph& glyph = m_table[code];
        if (!glyph.rendered)
            RenderGlyph(code, glyph);
        return &glyph;
    }
    if (!m_map)
        m_map = std::make_unique<GlyphMap>();
    ZeArray<GlyphMap::Entry>& bucket = m_map->buckets[code & (GlyphMap::kBucketCount - 1)];
    const int32_t index = bucket.BinarySearch(code, GlyphMap::ByCode{});
    if (index >= 0)
        return bucket[index].glyph.get();
    GlyphMap::Entry entry;
    entry.code = code;
    entry.glyph = std::make_unique<ZeFontGlyph>();
    RenderGlyph(code, *entry.glyph);
    ZeFontGlyph* result = entry.glyph.get();
    bucket.InsertSorted(std::move(entry), GlyphMap::ByCode{});
    return result;
}

void ZeFontFace::RenderGlyph(char16_t code, ZeFontGlyph& glyph)
{
    // The record is published as rendered only when it is complete (on every way out).
    struct Publish
    {
        ZeFontGlyph& glyph;
        ~Publish() { __atomic_store_n(&glyph.rendered, true, __ATOMIC_RELEASE); }
    } publish{glyph};
    glyph.glyphIndex = FT_Get_Char_Index(m_face, code);
    if (glyph.glyphIndex == 0)
        return;
    m_renderCount.fetch_add(1, std::memory_order_relaxed);
    // Loaded, measured, then rendered: what FT_LOAD_RENDER does in one call, with a look at the size
    // of the coverage in between. FreeType itself refuses a glyph past 32767 pixels a side, but below
    // that a '%' at an em of 40000 pixels is 25508 x 29259 pixels (746 MB, and as much again for our
    // copy); a glyph past kMaxGlyphPixels is refused the same way.
    if (FT_Load_Glyph(m_face, glyph.glyphIndex, FT_LOAD_FORCE_AUTOHINT) != 0)
        return;
    const FT_GlyphSlot slot = m_face->glyph;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE)
    {
        FT_BBox box;
        FT_Outline_Get_CBox(&slot->outline, &box);
        const int64_t width = ((box.xMax + 63) >> 6) - (box.xMin >> 6);
        const int64_t rows = ((box.yMax + 63) >> 6) - (box.yMin >> 6);
        if (width * rows > kMaxGlyphPixels)
            return;
    }
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
        return;
    glyph.image = CopyCoverage(slot->bitmap);
    glyph.advance = static_cast<int32_t>(slot->advance.x);
    glyph.verticalAdvance = static_cast<int32_t>(slot->advance.y / 64);
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
}

void ZeFontFace::Release()
{
    if (!m_shared)
    {
        delete this;
        return;
    }
    ze::detail::FontGlobals& globals = ze::detail::GetFontGlobals();
    ZeLockGuard guard(ze::detail::FontListLock(), true, 1);
    if (m_references.fetch_sub(1) <= 1)
    {
        for (int32_t i = 0; i < globals.faces.Count(); ++i)
        {
            if (globals.faces[i] == this)
            {
                globals.faces.RemoveAt(i, true, false);
                break;
            }
        }
        delete this;
    }
}

// ---------------------------------------------------------------------------------------------
// Font

double ZeFont::LimitSize(double size, double fallback) noexcept
{
    if (std::isnan(size))
        return fallback;
    return size < -kMaxSize ? -kMaxSize : (size > kMaxSize ? kMaxSize : size);
}

ZeFont::~ZeFont()
{
    Clear();
}

void ZeFont::Clear() noexcept
{
    ZeFontFace* face = m_face;
    m_face = nullptr;
    if (face == nullptr)
        return;
    try
    {
        face->Release();
    }
    catch (...)
    {
        // The face-list lock waits and never fails; nothing else in a release can throw.
        ZeLogSystemException("ZeFont::Clear");
    }
}

void ZeFont::SetDescription(const ZeFontDescription& description)
{
    if (m_face != nullptr && description.bold == m_description.bold && description.italic == m_description.italic &&
        description.fallback == m_description.fallback &&
        std::fabs(description.height - m_description.height) < kDescriptionTolerance &&
        std::fabs(description.width - m_description.width) < kDescriptionTolerance &&
        description.name.EqualsNoCase(m_description.name))
        return;

    m_description = description;
    ZeFontDescriptor found;
    GetSystemFontDescriptor(description.name, description.bold, description.italic, description.fallback, found);
    found.SetBold(description.bold);
    found.SetItalic(description.italic);
    Clear();
    m_face = found.AcquireFace(description.height, description.width);
}

void ZeFont::SetFace(const ZeFontDescriptor& descriptor, double height, double width)
{
    Clear();
    m_face = descriptor.AcquireFace(height, width);
}

void ZeFont::LoadFaceFromStream(ZeStream& stream, bool bold, bool italic, double height, double width)
{
    Clear();
    auto face = std::make_unique<ZeFontFace>();
    face->LoadFromStream(stream);
    face->ApplySyntheticStyle(bold, italic);
    face->SetSize(height, width);
    m_face = face.release();
}

const ZeFontGlyph* ZeFont::GetGlyph(char16_t& c)
{
    ZE_ASSERT(m_face != nullptr && "the font has no face");
    if (m_capitals && c >= u'a' && c <= u'z')
        c = static_cast<char16_t>(c - (u'a' - u'A'));
    return m_face->GetGlyph(c);
}

// ---------------------------------------------------------------------------------------------
// Stored form

void ZeFont::LoadFromXML(ZeXMLElement& element)
{
    if (const ZeXMLAttribute* a = element.FindAttribute("charspace"))
    {
        const float value = a->GetValue().ToFloat();
        m_characterSpacing = TruncateToInt(std::rint(static_cast<double>(value * 64.0f)));
    }
    else
    {
        m_characterSpacing = 0;
    }
    const ZeXMLAttribute* shift = element.FindAttribute("verticalshift");
    m_verticalShift = shift ? shift->GetValue().ToInt() : 0;
    const ZeXMLAttribute* space = element.FindAttribute("verticalspace");
    m_verticalSpace = space ? space->GetValue().ToInt() : 0;
    const ZeXMLAttribute* upper = element.FindAttribute("uppercase");
    m_capitals = upper ? static_cast<uint8_t>(upper->GetValue().ToInt()) != 0 : false;
    const ZeXMLAttribute* heightAttribute = element.FindAttribute("height");
    const double height = heightAttribute ? LimitSize(heightAttribute->GetValue().ToDouble(), 16.0) : 16.0;
    const ZeXMLAttribute* widthAttribute = element.FindAttribute("width");
    const double width = widthAttribute ? LimitSize(widthAttribute->GetValue().ToDouble(), 0.0) : 0.0;

    const ZeString fileName = element.GetAttributeString("filename", ZeString());
    if (!fileName.IsEmpty() && ZeFile::Exists(fileName, true))
    {
        try
        {
            ZeFileStream file(fileName, ZeFileStream::kRead);
            Clear();
            auto face = std::make_unique<ZeFontFace>();
            face->LoadFromStream(file);
            face->SetSize(height, width);
            file.Close();
            m_face = face.release();
            return;
        }
        catch (const ZeException&)
        {
            // A damaged or unreadable file: the face name below still names the font.
        }
    }

    ZeFontDescription description;
    description.name = element.GetAttributeString("face", ZeString());
    const ZeXMLAttribute* bold = element.FindAttribute("bold");
    description.bold = bold ? static_cast<uint8_t>(bold->GetValue().ToInt()) != 0 : false;
    const ZeXMLAttribute* italic = element.FindAttribute("italic");
    description.italic = italic ? static_cast<uint8_t>(italic->GetValue().ToInt()) != 0 : false;
    description.fallback = true;
    description.height = height;
    description.width = width;
    SetDescription(description);
}

void ZeFont::SaveToXML(ZeXMLElement& element) const
{
    ZE_ASSERT(m_face != nullptr && "the font has no face");
    element.SetAttribute("filename", ZeVariant(m_face->GetPath()));
    element.SetAttribute("face", ZeVariant(m_face->GetFaceName()));
    element.SetAttribute("height", ZeVariant(m_face->GetHeight()));
    element.SetAttribute("width", ZeVariant(m_face->GetWidth()));
    if (m_face->IsItalic())
        element.SetAttribute("italic", ZeVariant(int32_t{1}));
    if (m_face->IsBold())
        element.SetAttribute("bold", ZeVariant(int32_t{1}));
    if (m_characterSpacing != 0)
        element.SetAttribute("charspace", ZeVariant(static_cast<double>(m_characterSpacing) / 64.0));
    if (m_verticalShift != 0)
        element.SetAttribute("verticalshift", ZeVariant(m_verticalShift));
    if (m_verticalSpace != 0)
        element.SetAttribute("verticalspace", ZeVariant(m_verticalSpace));
    if (m_capitals)
        element.SetAttribute("uppercase", ZeVariant(true));
}

int32_t StringToStdFont(const ZeString& text)
{
    static ZeKeywordSwitch<kZeStdFontCount> s_switch(kZeStdFontNames);
    if (text.IsEmpty())
        return 0;
    const int32_t index = s_switch.Find(text);
    return index < 0 ? 0 : index;
}
