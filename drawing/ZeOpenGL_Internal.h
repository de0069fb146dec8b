// The process-wide state the OpenGL drawer and its textures share.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

class ZeOpenGLTexture;

namespace ze::detail
{
/// One per process. The texture list has no lock (GUI thread); the deletion queue has its own.
struct ZeOpenGLGlobals
{
    /// The driver's GL_MAX_TEXTURE_SIZE once a window was set up.
    int32_t maxTextureSize = 2147483647;
    /// Cleared for good when a driver refuses (or is expected to refuse) textures of any size:
    /// textures and frame textures then get power-of-two sizes.
    bool exactSizeTextures = true;
    std::vector<ZeOpenGLTexture*> textures;
    std::mutex deletionLock;
    std::vector<uint32_t> pendingDeletions;
    int64_t uploads = 0;
    /// The pages that small alpha masks (glyphs above all) share, filled row by row; a page whose
    /// masks are all gone is deleted (name 0) unless it is the one being filled.
    struct MaskPage
    {
        uint32_t name = 0;
        int32_t x = 0;
        int32_t y = 0;
        int32_t rowHeight = 0;
        int32_t live = 0;
    };
    std::vector<MaskPage> maskPages;
};

ZeOpenGLGlobals& GetOpenGLGlobals() noexcept;

/// The smallest power of two not below n (n itself for n <= 2).
inline int32_t PowerOfTwoAtLeast(int32_t n) noexcept
{
    if (n <= 2)
        return n;
    int32_t p = 1;
    while (p < n && p < (1 << 30))
        p <<= 1;
    return p;
}
} // namespace ze::detail
