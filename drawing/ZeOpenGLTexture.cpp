// ZeOpenGLTexture: uploads of bitmaps and masks, region textures and the deferred deletion of names.
#include "drawing/ZeOpenGLTexture.h"

#include "core/ZeException.h"
#include "drawing/ZeOpenGL_Internal.h"
#include "graphics/ZeAlphaMask.h"
#include "graphics/ZeBitmap.h"
#include "platform/ZeSdlGL.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <algorithm>
#include <cstring>
#include <tuple>

using ze::detail::GetOpenGLGlobals;

namespace
{
// Lexicographic order on x1, then y1, x2 and y2: {0,0,9,9} comes before {0,5,3,8}. The binary
// search in Get relies on m_regions being kept in exactly this order, so a change here must suit
// both the search and the insertion.
bool RegionLess(const ZeRect& a, const ZeRect& b) noexcept
{
    return std::tie(a.x1, a.y1, a.x2, a.y2) < std::tie(b.x1, b.y1, b.x2, b.y2);
}

// Needed after the binary search, which yields the first region not less than the wanted one; that
// may be a different rectangle.
bool SameRect(const ZeRect& a, const ZeRect& b) noexcept
{
    return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}

// Row i of the block is source row min(i, height - 1), its last element repeated to the block's
// width, so linear filtering at the content's edge never reads undefined texels.
template <typename T>
void FillPaddedBlock(T* block, int32_t blockWidth, int32_t blockHeight, const T* rows, int32_t width,
                     int32_t height) noexcept
{
    for (int32_t y = 0; y < blockHeight; ++y)
    {
        // With 5 by 3 content in an 8 by 4 block, block row 3 repeats source row 2 and columns 5
        // to 7 repeat column 4. Width and height must be at least 1, or there is no last element
        // to repeat. The index is widened before the multiplication so that it cannot overflow 32
        // bits.
        const T* src = rows + static_cast<int64_t>(std::min(y, height - 1)) * width;
        T* dst = block + static_cast<int64_t>(y) * blockWidth;
        std::memcpy(dst, src, static_cast<size_t>(width) * sizeof(T));
        std::fill(dst + width, dst + blockWidth, src[width - 1]);
    }
}
} // namespace

// One instance for the whole process, built on the first call. It holds the texture list, the mask
// pages, the upload counter and the deletion queue that the methods below share.
ze::detail::ZeOpenGLGlobals& ze::detail::GetOpenGLGlobals() noexcept
{
    static ZeOpenGLGlobals s_globals;
    return s_globals;
}

ZeOpenGLTexture::ZeOpenGLTexture()
{
    GLuint name = 0;
    glGenTextures(1, &name);
    m_name = name;
    GetOpenGLGlobals().textures.push_back(this);
}

// Makes no GL call, so no context need be current: the name is only queued. The steps are ordered,
// since a texture on a mask page must give up its place before m_name is tested.
ZeOpenGLTexture::~ZeOpenGLTexture()
{
    auto& globals = GetOpenGLGlobals();
    auto it = std::find(globals.textures.begin(), globals.textures.end(), this);
    if (it != globals.textures.end())
        globals.textures.erase(it);
    // Sets m_name to 0 for a texture on a mask page; otherwise the page's name would be queued
    // below while other masks still use it.
    LeaveMaskPage();
    // Without a share context no context holds the name any more.
    if (m_name != 0 && ZeSdlGL::HasShareContext())
    {
        std::lock_guard<std::mutex> guard(globals.deletionLock);
        globals.pendingDeletions.push_back(m_name);
    }
    // Must stay outside the locked block: the destructor of each region takes deletionLock itself,
    // and a std::mutex cannot be locked twice by one thread.
    DropRegions();
}

void ZeOpenGLTexture::DropRegions() noexcept
{
    // Moved out first: each region's destructor edits the global list, never this array.
    std::vector<std::unique_ptr<ZeOpenGLTexture>> regions;
    regions.swap(m_regions);
}

// Prepares the texture object but uploads nothing. The modified flag is cleared here, so a caller
// that gets true and does not upload leaves the cleared uploaded bit as the only sign that the
// pixels are still due.
bool ZeOpenGLTexture::CreateDescriptor(ZeImage& image, ZeOpenGLTexture*& out)
{
    out = nullptr;
    if (image.GetWidth() < 1 || image.GetHeight() < 1)
        return false;
    auto* attached = static_cast<ZeOpenGLTexture*>(image.GetTexture());
    if (!image.IsModified() && attached)
    {
        out = attached;
        return false;
    }
    image.ClearModified();
    if (!attached)
    {
        attached = new ZeOpenGLTexture();
        image.SetTexture(attached);
    }
    out = attached;
    // Corners are inclusive: a 16 by 16 image gives {0,0,15,15}.
    out->m_region = ZeRect{0, 0, image.GetWidth() - 1, image.GetHeight() - 1};
    out->m_flags &= static_cast<uint8_t>(~kFlagUploaded);
    out->DropRegions();
    return true;
}

ZeOpenGLTexture* ZeOpenGLTexture::GetWhole(ZeBitmap& bitmap, bool repeat)
{
    if (!bitmap.GetPixels()) // palette mode has no BGRA pixels to upload
        return nullptr;
    ZeOpenGLTexture* texture = nullptr;
    const bool created = CreateDescriptor(bitmap, texture);
    // The second test covers a texture that Get prepared only to hold regions: the image no longer
    // counts as modified, yet its whole content was never uploaded.
    if (created || (texture && !texture->IsUploaded()))
    {
        texture->m_ownerBitmap = &bitmap;
        texture->UploadBitmap(bitmap, repeat);
    }
    return texture;
}

ZeOpenGLTexture* ZeOpenGLTexture::GetMask(ZeAlphaMask& mask)
{
    ZeOpenGLTexture* texture = nullptr;
    if (CreateDescriptor(mask, texture))
    {
        texture->m_ownerMask = &mask;
        texture->UploadMask(mask);
    }
    return texture;
}

// Prefers the whole-image texture and cuts out a region only when the source must repeat by itself
// or the bitmap exceeds the maximum texture size.
ZeOpenGLTexture* ZeOpenGLTexture::Get(ZeBitmap& bitmap, ZeRect& source, bool repeat)
{
    if (!bitmap.GetPixels())
        return nullptr;
    const int32_t w = bitmap.GetWidth();
    const int32_t h = bitmap.GetHeight();
    if (source.x1 == 0 && source.y1 == 0 && source.x2 == w - 1 && source.y2 == h - 1)
        return GetWhole(bitmap, repeat);
    const int32_t maxSize = GetOpenGLGlobals().maxTextureSize;
    // The source rectangle stays as it is here, since bitmap coordinates are also the whole
    // texture's content coordinates.
    if (!repeat && maxSize >= w && maxSize >= h)
        return GetWhole(bitmap, false);

    ZeOpenGLTexture* whole = nullptr;
    // The result is ignored on purpose: the whole texture serves only as owner of the regions. If
    // the bitmap changed, this call has already dropped the stale ones.
    CreateDescriptor(bitmap, whole);
    if (!whole)
        return nullptr;
    // The region must lie inside the bitmap to be copied out of it.
    ZeRect region = source;
    if (region.x1 < 0 || region.y1 < 0 || region.x2 >= w || region.y2 >= h || region.x2 < region.x1 ||
        region.y2 < region.y1)
        return nullptr;
    auto& regions = whole->m_regions;
    auto it = std::lower_bound(regions.begin(), regions.end(), region,
                               [](const std::unique_ptr<ZeOpenGLTexture>& t, const ZeRect& r)
                               { return RegionLess(t->m_region, r); });
    ZeOpenGLTexture* texture = nullptr;
    if (it != regions.end() && SameRect((*it)->m_region, region))
    {
        texture = it->get();
    }
    else
    {
        auto made = std::make_unique<ZeOpenGLTexture>();
        texture = made.get();
        texture->m_ownerBitmap = &bitmap;
        texture->m_region = region;
        // Inserted at the position the search found, which keeps the array sorted. The whole
        // texture owns the region from here on, so it stays listed even if the upload below
        // throws.
        regions.insert(it, std::move(made));
        // The upload reads rows exactly as wide as the bitmap it is given, so the part is first
        // copied into a bitmap of its own.
        ZeBitmap part(region.x2 - region.x1 + 1, region.y2 - region.y1 + 1);
        part.CopyRect(part.GetBounds(), bitmap, ZePoint{region.x1, region.y1});
        part.SetPixelated(bitmap.IsPixelated());
        texture->UploadBitmap(part, repeat);
    }
    // A source of {10,10,19,29} comes back as {0,0,9,19}, the full extent of the 10 by 20 region
    // texture.
    if (!repeat)
        source = ZeRect{0, 0, texture->m_contentWidth - 1, texture->m_contentHeight - 1};
    return texture;
}

void ZeOpenGLTexture::UploadBitmap(const ZeBitmap& bitmap, bool repeat)
{
    auto& globals = GetOpenGLGlobals();
    // Set before any GL call, so the bit remains when FinishUpload throws.
    m_flags |= kFlagUploaded;
    glBindTexture(GL_TEXTURE_2D, m_name);
    m_flags = static_cast<uint8_t>((m_flags & ~kFlagPixelExact) | (bitmap.IsPixelated() ? kFlagPixelExact : 0));
    const int32_t w = bitmap.GetWidth();
    const int32_t h = bitmap.GetHeight();
    m_contentWidth = m_textureWidth = w;
    m_contentHeight = m_textureHeight = h;
    m_uScale = m_vScale = 1.0;
    ++globals.uploads;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // An error left over from earlier work must not be taken for this upload's, on either path.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    if (globals.exactSizeTextures)
    {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, bitmap.GetPixels());
        // Reading the error also clears it, so after a failure the second attempt is judged on its
        // own in FinishUpload.
        if (glGetError() == GL_NO_ERROR)
        {
            FinishUpload(repeat);
            return;
        }
    }
    // The switch is process-wide: after one failed exact-size upload, later bitmaps go straight to
    // the enlarged sizes.
    globals.exactSizeTextures = false;
    m_textureWidth = ze::detail::PowerOfTwoAtLeast(w);
    m_textureHeight = ze::detail::PowerOfTwoAtLeast(h);
    if (repeat)
    {
        // Resampled to the whole texture, so the image repeats exactly once per texture.
        ZeBitmap resized;
        // The image fills the whole texture, so the scales stay at 1.0.
        ZeBitmap::ResampleSmooth(resized, bitmap, m_textureWidth, m_textureHeight, 2);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_textureWidth, m_textureHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                     resized.GetPixels());
    }
    else
    {
        std::vector<uint32_t> block(static_cast<size_t>(m_textureWidth) * static_cast<size_t>(m_textureHeight));
        FillPaddedBlock(block.data(), m_textureWidth, m_textureHeight, bitmap.GetPixels(), w, h);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_textureWidth, m_textureHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                     block.data());
        // Content 100 wide in a texture 128 wide gives 0.78125, the share of the texture that the
        // content covers.
        m_uScale = static_cast<double>(w) / m_textureWidth;
        m_vScale = static_cast<double>(h) / m_textureHeight;
    }
    FinishUpload(repeat);
}

// Places are handed out in rows, left to right and top to bottom, on the last page only. A place
// given back is not reused while its page lives, because the fill position only moves forward. On
// success m_name is the page's name, which this texture shares and must not delete.
bool ZeOpenGLTexture::TakeMaskPlace(int32_t width, int32_t height)
{
    auto& pages = GetOpenGLGlobals().maskPages;
    // One pixel of frame on each side. The largest place is therefore 66 by 66, which fits on an
    // empty page.
    const int32_t w = width + 2;
    const int32_t h = height + 2;
    // A changed mask of the same size keeps its place.
    if (m_maskPage >= 0 && m_placeWidth == w && m_placeHeight == h)
        return true;
    LeaveMaskPage();
    if (pages.empty())
        pages.emplace_back();
    auto* page = &pages.back();
    // Places 22 wide fit 23 to a row (506 pixels); the 24th would end at 528, so it starts a new
    // row below the tallest place of the current one.
    if (page->x + w > kMaskPageSize)
    {
        page->x = 0;
        page->y += page->rowHeight;
        page->rowHeight = 0;
    }
    if (page->y + h > kMaskPageSize)
    {
        pages.emplace_back();
        // Fetched again, because adding a page may move the array's elements.
        page = &pages.back();
    }
    // Storage is made on first use. It starts without defined content; each mask later writes its
    // own place, frame included.
    if (page->name == 0)
    {
        GLuint name = 0;
        glGenTextures(1, &name);
        if (name == 0)
            return false;
        page->name = name;
        glBindTexture(GL_TEXTURE_2D, name);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, kMaskPageSize, kMaskPageSize, 0, GL_ALPHA, GL_UNSIGNED_BYTE, nullptr);
    }
    // The texture's own name was never given storage: it goes, and the page's is used instead.
    if (m_maskPage < 0 && m_name != 0 && ZeSdlGL::HasShareContext())
    {
        auto& globals = GetOpenGLGlobals();
        std::lock_guard<std::mutex> guard(globals.deletionLock);
        globals.pendingDeletions.push_back(m_name);
    }
    // Kept as an index, not a pointer, since the array may move when it grows.
    m_maskPage = static_cast<int32_t>(page - pages.data());
    m_name = page->name;
    m_placeWidth = w;
    m_placeHeight = h;
    // Skips the frame: a place at x = 22 has its content starting at 23/512.
    m_uOffset = static_cast<double>(page->x + 1) / kMaskPageSize;
    m_vOffset = static_cast<double>(page->y + 1) / kMaskPageSize;
    m_placeX = page->x;
    m_placeY = page->y;
    page->x += w;
    page->rowHeight = std::max(page->rowHeight, h);
    ++page->live;
    return true;
}

// Does nothing for a texture with a name of its own. Otherwise the texture ends up without a name,
// and the caller must supply one before using it again.
void ZeOpenGLTexture::LeaveMaskPage() noexcept
{
    if (m_maskPage < 0)
        return;
    auto& globals = GetOpenGLGlobals();
    const size_t index = static_cast<size_t>(m_maskPage);
    m_maskPage = -1;
    m_name = 0;
    if (index >= globals.maskPages.size())
        return;
    auto& page = globals.maskPages[index];
    // The page being filled stays; an older one goes with its last mask.
    if (--page.live > 0 || index + 1 == globals.maskPages.size() || page.name == 0)
        return;
    if (ZeSdlGL::HasShareContext())
    {
        std::lock_guard<std::mutex> guard(globals.deletionLock);
        globals.pendingDeletions.push_back(page.name);
    }
    // The slot is emptied rather than erased, so the page indices held by other textures stay
    // valid.
    page = {};
}

int32_t ZeOpenGLTexture::GetMaskPageCount() noexcept
{
    int32_t count = 0;
    for (const auto& page : GetOpenGLGlobals().maskPages)
        count += page.name != 0 ? 1 : 0;
    return count;
}

// Masks within the page limit in both directions go onto a shared page; larger ones, or those for
// which no page could be made, get a texture of their own.
void ZeOpenGLTexture::UploadMask(const ZeAlphaMask& mask)
{
    auto& globals = GetOpenGLGlobals();
    m_flags |= kFlagUploaded;
    m_flags = static_cast<uint8_t>((m_flags & ~kFlagPixelExact) | (mask.IsPixelated() ? kFlagPixelExact : 0));
    const int32_t w = mask.GetWidth();
    const int32_t h = mask.GetHeight();
    m_contentWidth = w;
    m_contentHeight = h;
    if (w <= kMaskPageLimit && h <= kMaskPageLimit && TakeMaskPlace(w, h))
    {
        // The mask framed by a copy of its edge pixels: filtering at its edge reads what a texture
        // of its own clamped to its edge would.
        const int32_t pw = w + 2;
        const int32_t ph = h + 2;
        std::vector<uint8_t> block(static_cast<size_t>(pw) * static_cast<size_t>(ph));
        for (int32_t y = 0; y < ph; ++y)
        {
            // For a mask 10 high, block rows 0 and 1 both take source row 0, and rows 10 and 11
            // both take row 9.
            const uint8_t* src = mask.GetBytes() + static_cast<int64_t>(std::clamp(y - 1, 0, h - 1)) * w;
            uint8_t* dst = block.data() + static_cast<int64_t>(y) * pw;
            dst[0] = src[0];
            std::memcpy(dst + 1, src, static_cast<size_t>(w));
            dst[pw - 1] = src[w - 1];
        }
        m_textureWidth = m_textureHeight = kMaskPageSize;
        m_uScale = static_cast<double>(w) / kMaskPageSize;
        m_vScale = static_cast<double>(h) / kMaskPageSize;
        ++globals.uploads;
        while (glGetError() != GL_NO_ERROR)
        {
        }
        glBindTexture(GL_TEXTURE_2D, m_name);
        // Rows are packed bytes: with the default alignment of 4, GL would take a row of 22 bytes
        // as 24 and skew the picture. The 4 is restored afterwards.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, m_placeX, m_placeY, pw, ph, GL_ALPHA, GL_UNSIGNED_BYTE, block.data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        FinishUpload(false);
        return;
    }
    // A mask that outgrew the limit may still hold a place. Giving it back clears the name, hence
    // the new one below.
    LeaveMaskPage();
    if (m_name == 0)
    {
        GLuint name = 0;
        glGenTextures(1, &name);
        m_name = name;
    }
    m_uOffset = m_vOffset = 0.0;
    glBindTexture(GL_TEXTURE_2D, m_name);
    m_textureWidth = std::max(4, ze::detail::PowerOfTwoAtLeast(w));
    m_textureHeight = std::max(4, ze::detail::PowerOfTwoAtLeast(h));
    m_uScale = static_cast<double>(w) / m_textureWidth;
    m_vScale = static_cast<double>(h) / m_textureHeight;
    std::vector<uint8_t> block(static_cast<size_t>(m_textureWidth) * static_cast<size_t>(m_textureHeight));
    FillPaddedBlock(block.data(), m_textureWidth, m_textureHeight, mask.GetBytes(), w, h);
    ++globals.uploads;
    while (glGetError() != GL_NO_ERROR)
    {
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, m_textureWidth, m_textureHeight, 0, GL_ALPHA, GL_UNSIGNED_BYTE,
                 block.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    FinishUpload(false);
}

// Expects the texture to be still bound and earlier errors drained by the caller, so that an error
// found here belongs to this upload.
void ZeOpenGLTexture::FinishUpload(bool repeat)
{
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR)
    {
        const auto* text = reinterpret_cast<const char*>(gluErrorString(error));
        throw ZeException(ZeString(), ZeString::FromUTF8(std::string("Error loading OpenGL texture: ") +
                                                         (text ? text : std::to_string(error))));
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Only level 0 is uploaded. GL's default minifying filter expects mipmaps and would leave the
    // texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Counted before the GL call, so failed uploads are included, while an exact-size attempt with its
// fallback counts once.
int64_t ZeOpenGLTexture::GetUploadCount() noexcept
{
    return GetOpenGLGlobals().uploads;
}

// Region textures count too, since each constructor joins the list.
int32_t ZeOpenGLTexture::GetLiveCount() noexcept
{
    return static_cast<int32_t>(GetOpenGLGlobals().textures.size());
}

// Textures join at the end, so this is the most recently created one still alive.
ZeOpenGLTexture* ZeOpenGLTexture::GetLastLive() noexcept
{
    auto& list = GetOpenGLGlobals().textures;
    return list.empty() ? nullptr : list.back();
}

int32_t ZeOpenGLTexture::GetPendingDeletionCount()
{
    auto& globals = GetOpenGLGlobals();
    std::lock_guard<std::mutex> guard(globals.deletionLock);
    return static_cast<int32_t>(globals.pendingDeletions.size());
}
