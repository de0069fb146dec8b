// ZeOpenGLTexture: the GPU copy of a bitmap or an alpha mask, cached on the image and refreshed when it changes.
#pragma once

#include "core/ZeObject.h"
#include "core/ZeRect.h"

#include <cstdint>
#include <memory>
#include <vector>

class ZeAlphaMask;
class ZeBitmap;
class ZeDrawerOpenGL;
class ZeImage;

/// A GL texture made from a ZeBitmap or a ZeAlphaMask for the OpenGL drawer. An image carries at
/// most one texture of its whole content (attached to the image, which owns it); that texture
/// owns the textures made for parts of the image (region textures), sorted by their rectangle.
/// A texture is uploaded again only after the image reports a change (its modified flag), so
/// painting an unchanged image every frame uploads it once.
///
/// A small mask (at most kMaskPageLimit pixels each way, a glyph as a rule) gets no GL texture of
/// its own: it takes a place on a shared mask page (kMaskPageSize square), framed by a copy of its
/// edge pixels, and its texture names the page and where the mask lies on it. A driver keeps state
/// for each texture and for each change of texture in a frame, which for the thousands of glyphs
/// of a window was most of its memory; on shared pages the glyphs of a text are drawn from one.
///
/// Every live texture is listed process-wide so the OpenGL teardown can find it. A destroyed
/// texture's GL name is queued (under its own lock) while the share context exists and deleted
/// by the next ZeDrawerOpenGL::FlushDeletedTextures, which runs with a context current.
///
/// All operations but the destructor run with a context current, inside a frame, on the GUI
/// thread. A GL error after an upload throws ZeException "Error loading OpenGL texture: " and the
/// GL error text; the texture keeps its uploaded bit and is not tried again until the image changes.
class ZeOpenGLTexture : public ZeObject
{
public:
    static constexpr uint8_t kFlagUploaded = 1;
    static constexpr uint8_t kFlagPixelExact = 2;
    static constexpr int32_t kMaskPageSize = 512;
    static constexpr int32_t kMaskPageLimit = 64;

    /// Generates the GL name and joins the global list.
    ZeOpenGLTexture();
    ~ZeOpenGLTexture() override;
    ZeOpenGLTexture(const ZeOpenGLTexture&) = delete;
    ZeOpenGLTexture& operator=(const ZeOpenGLTexture&) = delete;

    /// Finds or creates the image's whole-image texture; true when it must be uploaded (the image
    /// changed or the texture is new; its region textures are dropped then). An empty image has
    /// none: false with out null.
    static bool CreateDescriptor(ZeImage& image, ZeOpenGLTexture*& out);
    /// The bitmap's whole-image texture, uploaded when needed; null for an empty bitmap.
    static ZeOpenGLTexture* GetWhole(ZeBitmap& bitmap, bool repeat);
    /// The mask's whole-image texture as an alpha texture; null for an empty mask.
    static ZeOpenGLTexture* GetMask(ZeAlphaMask& mask);
    /// The texture to draw the source rectangle of the bitmap with. The rectangle comes back in
    /// the texture's content coordinates: unchanged for the whole texture (and for repeating
    /// region textures), the region texture's whole content otherwise.
    static ZeOpenGLTexture* Get(ZeBitmap& bitmap, ZeRect& source, bool repeat);

    void UploadBitmap(const ZeBitmap& bitmap, bool repeat);
    void UploadMask(const ZeAlphaMask& mask);

    uint32_t GetName() const noexcept { return m_name; }
    uint8_t GetFlags() const noexcept { return m_flags; }
    bool IsUploaded() const noexcept { return (m_flags & kFlagUploaded) != 0; }
    bool IsPixelExact() const noexcept { return (m_flags & kFlagPixelExact) != 0; }
    int32_t GetContentWidth() const noexcept { return m_contentWidth; }
    int32_t GetContentHeight() const noexcept { return m_contentHeight; }
    int32_t GetTextureWidth() const noexcept { return m_textureWidth; }
    int32_t GetTextureHeight() const noexcept { return m_textureHeight; }
    double GetUScale() const noexcept { return m_uScale; }
    double GetVScale() const noexcept { return m_vScale; }
    /// Where the content begins in the texture, in texture coordinates: 0 but on a mask page.
    double GetUOffset() const noexcept { return m_uOffset; }
    double GetVOffset() const noexcept { return m_vOffset; }
    /// The mask page the texture lies on, or -1 for a texture of its own.
    int32_t GetMaskPage() const noexcept { return m_maskPage; }
    /// Mask pages in use (tests and statistics).
    static int32_t GetMaskPageCount() noexcept;
    const ZeRect& GetRegion() const noexcept { return m_region; }
    int32_t GetRegionTextureCount() const noexcept { return static_cast<int32_t>(m_regions.size()); }
    const ZeBitmap* GetOwnerBitmap() const noexcept { return m_ownerBitmap; }
    const ZeAlphaMask* GetOwnerMask() const noexcept { return m_ownerMask; }

    /// Uploads done by the process so far (tests and statistics).
    static int64_t GetUploadCount() noexcept;
    /// Live textures of the process.
    static int32_t GetLiveCount() noexcept;
    /// The texture at the end of the global list, or null.
    static ZeOpenGLTexture* GetLastLive() noexcept;
    /// Texture names queued for deletion.
    static int32_t GetPendingDeletionCount();

private:
    friend class ZeDrawerOpenGL;

    // Binds the texture and reads the GL error, then sets the filters and the wrap mode.
    void FinishUpload(bool repeat);
    void DropRegions() noexcept;
    // Takes a place for a mask of the size on a mask page (false when none can be made), or gives
    // the texture's place back.
    bool TakeMaskPlace(int32_t width, int32_t height);
    void LeaveMaskPage() noexcept;

    ZeBitmap* m_ownerBitmap = nullptr;
    ZeAlphaMask* m_ownerMask = nullptr;
    uint32_t m_name = 0;
    uint8_t m_flags = 0;
    int32_t m_contentWidth = 0;
    int32_t m_contentHeight = 0;
    int32_t m_textureWidth = 0;
    int32_t m_textureHeight = 0;
    double m_uScale = 1.0;
    double m_vScale = 1.0;
    double m_uOffset = 0.0;
    double m_vOffset = 0.0;
    int32_t m_maskPage = -1;
    // The place on its page, frame included.
    int32_t m_placeX = 0;
    int32_t m_placeY = 0;
    int32_t m_placeWidth = 0;
    int32_t m_placeHeight = 0;
    ZeRect m_region;
    std::vector<std::unique_ptr<ZeOpenGLTexture>> m_regions;
};
