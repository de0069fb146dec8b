// ZeBitmap: pixel memory, sizing, copying, taking over, palette conversion and the vertical span.
#include "graphics/ZeBitmap.h"

#include "graphics/ZePalette.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace
{

// Kernels read whole cache lines; a 64-byte start keeps rows of vector-sized widths aligned.
constexpr std::align_val_t kStorageAlignment{64};

} // namespace

// The alignment must match the one given to operator new in AllocateStorage; a plain delete would
// be undefined behaviour.
void ZeBitmap::StorageDeleter::operator()(uint8_t* block) const noexcept
{
    ::operator delete(block, kStorageAlignment);
}

ZeBitmap::Storage ZeBitmap::AllocateStorage(int64_t bytes)
{
    // The palette bytes come on top of the pixel limit, because palette storage holds both in one
    // block.
    ZE_ASSERT(bytes > 0 && bytes <= kMaxByteCount + kPaletteBytes && "ZeBitmap: storage size out of range");
    return Storage(static_cast<uint8_t*>(::operator new(static_cast<size_t>(bytes), kStorageAlignment)));
}

ZeBitmap::ZeBitmap(int32_t width, int32_t height)
{
    SetSize(width, height);
}

// CopyFrom is virtual, but during construction the call runs this class's version.
ZeBitmap::ZeBitmap(const ZeBitmap& other)
    : ZeImage()
{
    CopyFrom(other);
}

ZeBitmap::ZeBitmap(ZeBitmap&& other) noexcept
    : ZeImage()
{
    TakeOver(other);
}

ZeBitmap& ZeBitmap::operator=(const ZeBitmap& other)
{
    if (this != &other)
    {
        // The self test above must come first, as this frees the pixels that would be copied. If
        // the copy then runs out of memory, the old image is gone.
        Clear();
        CopyFrom(other);
    }
    return *this;
}

ZeBitmap& ZeBitmap::operator=(ZeBitmap&& other) noexcept
{
    if (this != &other)
        TakeOver(other);
    return *this;
}

// The storage would free itself; Clear also releases the texture.
ZeBitmap::~ZeBitmap()
{
    Clear();
}

void ZeBitmap::Clear() noexcept
{
    m_storage.reset();
    ReleaseTexture();
    // Must fall together with the storage: with the flag still set, GetIndexPlane would offset a
    // null pointer.
    m_paletteMode = false;
    ResetGeometry();
}

void ZeBitmap::SetSize(int32_t width, int32_t height)
{
    // Equal dimensions are not enough, since a palette block holds 1024 + width x height bytes
    // instead of four per pixel.
    if (width == GetWidth() && height == GetHeight() && !m_paletteMode)
    {
        SetModified();
        return;
    }
    if (AllocatePixels(width, height, 0xFF))
        SetModified();
}

bool ZeBitmap::AllocatePixels(int32_t width, int32_t height, uint8_t fill)
{
    // Refuse before freeing anything, so that a bad size leaves the old image intact.
    CheckSize(width, height, 4);
    // Freeing first avoids holding the old and new blocks together, at the price of an empty
    // bitmap when the allocation throws.
    Clear();
    if (width <= 0 || height <= 0)
        return false;
    // Widened before multiplying: 40000 x 20000 x 4 is 3.2 billion, beyond 32 bits.
    const int64_t bytes = static_cast<int64_t>(width) * height * 4;
    m_storage = AllocateStorage(bytes);
    std::memset(m_storage.get(), fill, static_cast<size_t>(bytes));
    // Set only once the block exists, so a failed allocation leaves the size at 0 x 0.
    SetGeometry(width, height);
    return true;
}

void ZeBitmap::SetSizePalette(int32_t width, int32_t height)
{
    if (width != GetWidth() || height != GetHeight() || !m_paletteMode)
    {
        CheckSize(width, height, 1);
        Clear();
        if (width <= 0 || height <= 0)
            return;
        // The palette comes first, then the indices: 100 x 50 takes 1024 + 5000 bytes.
        m_storage = AllocateStorage(kPaletteBytes + static_cast<int64_t>(width) * height);
        m_paletteMode = true;
        SetGeometry(width, height);
    }
    SetModified();
}

void ZeBitmap::CopyFrom(const ZeBitmap& source)
{
    if (&source == this)
        return;
    Clear();
    // Copied even from an empty source.
    SetPixelated(source.IsPixelated());
    if (!source.IsEmpty())
    {
        const int64_t pixelCount = static_cast<int64_t>(source.GetWidth()) * source.GetHeight();
        if (source.m_paletteMode)
        {
            m_storage = AllocateStorage(kPaletteBytes + pixelCount);
            std::memcpy(m_storage.get(), source.GetPalette(), kPaletteBytes);
            std::memcpy(m_storage.get() + kPaletteBytes, source.GetIndexPlane(), static_cast<size_t>(pixelCount));
            m_paletteMode = true;
        }
        else
        {
            m_storage = AllocateStorage(pixelCount * 4);
            std::memcpy(m_storage.get(), source.m_storage.get(), static_cast<size_t>(pixelCount * 4));
        }
        SetGeometry(source.GetWidth(), source.GetHeight());
    }
    SetModified();
}

void ZeBitmap::TakeOver(ZeBitmap& other) noexcept
{
    if (&other == this)
        return;
    Clear();
    if (!other.IsEmpty())
    {
        m_storage = std::move(other.m_storage);
        m_paletteMode = other.m_paletteMode;
        // Reads other's size, so it must run before other's geometry is reset below.
        SetGeometry(other.GetWidth(), other.GetHeight());
    }
    TakeTextureFrom(other);
    // Leave other empty without freeing what now belongs here.
    other.m_storage.reset();
    other.m_paletteMode = false;
    other.ResetGeometry();
    SetModified();
}

void ZeBitmap::ConvertToTrueColor()
{
    if (!m_paletteMode || IsEmpty())
        return;
    const int64_t pixelCount = static_cast<int64_t>(GetWidth()) * GetHeight();
    // Built in a second block because the loop reads palette and indices from the old one. If this
    // throws, the bitmap is unchanged.
    Storage pixels = AllocateStorage(pixelCount * 4);
    const ZeColor* palette = GetPalette();
    const uint8_t* indices = GetIndexPlane();
    uint32_t* out = reinterpret_cast<uint32_t*>(pixels.get());
    for (int64_t i = 0; i < pixelCount; ++i)
        out[i] = palette[indices[i]].ToUInt32();
    // Frees the old block, so palette and indices dangle from here on.
    m_storage = std::move(pixels);
    m_paletteMode = false;
    ResetClipRect();
    SetModified();
}

void ZeBitmap::ConvertToPalette(const ZeColor (&palette)[256])
{
    if (m_paletteMode || IsEmpty())
        return;
    const int64_t pixelCount = static_cast<int64_t>(GetWidth()) * GetHeight();
    Storage converted = AllocateStorage(kPaletteBytes + pixelCount);
    std::memcpy(converted.get(), palette, kPaletteBytes);
    uint8_t* indices = converted.get() + kPaletteBytes;
    const uint32_t* pixels = GetPixels();
    // One cache serves the whole image, so it is built once, outside the loop.
    ZePaletteIndexCache cache(palette);
    for (int64_t i = 0; i < pixelCount; ++i)
        indices[i] = cache.GetIndex(ZeColor::FromUInt32(pixels[i]));
    m_storage = std::move(converted);
    m_paletteMode = true;
    ResetClipRect();
    SetModified();
}

void ZeBitmap::BlendVerticalSpan(int32_t x, int32_t y1, int32_t y2, ZeColor color) noexcept
{
    // 32-bit pixels only: in palette mode the storage holds index bytes.
    if (m_paletteMode || IsEmpty())
        return;
    const ZeRect& clip = GetClipRect();
    if (x < clip.x1 || x > clip.x2)
        return;
    // Puts the two ends in order before clipping; a span wholly outside the clip gives top >
    // bottom.
    const int32_t top = std::max(std::min(y1, y2), clip.y1);
    const int32_t bottom = std::min(std::max(y1, y2), clip.y2);
    if (top > bottom)
        return;

    // Comes out equal to the colour's alpha for every value: 128 gives 129 x 255 >> 8 = 128.
    const uint32_t m = ((static_cast<uint32_t>(color.a) + 1) * 255) >> 8;
    const uint32_t inverse = 255 - m;
    uint32_t* column = GetPixels() + x;
    const int64_t stride = GetWidth();
    for (int32_t y = top; y <= bottom; ++y)
    {
        uint32_t& word = column[static_cast<int64_t>(y) * stride];
        ZeColor pixel = ZeColor::FromUInt32(word);
        // The hidden colour of a transparent pixel must not tint the result, so it is replaced,
        // not mixed.
        if (pixel.a == 0)
        {
            pixel = color;
            pixel.a = static_cast<uint8_t>(m);
        }
        else
        {
            pixel.a = static_cast<uint8_t>(std::min<uint32_t>(pixel.a + m, 255));
            // Weights of 255 and 0 skip the mix, whose shift by 8 would darken the channel by up
            // to one.
            if (m == 255)
            {
                pixel.b = color.b;
                pixel.g = color.g;
                pixel.r = color.r;
            }
            else if (m != 0)
            {
                // Pixel 100 and colour 200 at m = 128 give (100 x 127 + 200 x 128) >> 8 = 149.
                pixel.b = static_cast<uint8_t>((pixel.b * inverse + color.b * m) >> 8);
                pixel.g = static_cast<uint8_t>((pixel.g * inverse + color.g * m) >> 8);
                pixel.r = static_cast<uint8_t>((pixel.r * inverse + color.r * m) >> 8);
            }
        }
        word = pixel.ToUInt32();
    }
    SetModified();
}

// A bitmap is plain memory, so "direct access" needs no system bitmap: these sizings give the
// contents a freshly made drawing surface would have (every byte 0).
void ZeBitmap::SetSizeWithDirectAccess(int32_t width, int32_t height)
{
    // Unlike SetSize, this leaves the modified flag alone, and the old pixels stay instead of
    // being zeroed.
    if (width == GetWidth() && height == GetHeight() && !m_paletteMode)
        return;
    AllocatePixels(width, height, 0);
}

void ZeBitmap::SetSizePaletteWithDirectAccess(int32_t width, int32_t height, const ZeColor (&palette)[256])
{
    SetSizePalette(width, height);
    // A non-positive size has left no storage to write the palette into.
    if (IsEmpty())
        return;
    std::memcpy(m_storage.get(), palette, kPaletteBytes);
    // Every pixel now shows palette entry 0.
    std::memset(m_storage.get() + kPaletteBytes, 0, static_cast<size_t>(static_cast<int64_t>(width) * height));
    // Needed when size and mode already matched, as SetSizePalette then keeps the old clip
    // rectangle.
    ResetClipRect();
    SetModified();
}
