// Texture caching of the OpenGL drawer: uploads over repeated frames, re-uploads after a change, region
// textures, power-of-two padding, alpha-mask textures and the mask pages, and stale GL errors.
#include "drawing/ZeOpenGLTexture.h"

#include "graphics/ZeAlphaMask.h"
#include "tests/drawing/gl/ZeGLTestSupport.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{
#define ZE_REQUIRE_GL(window)                                                                                          \
    if (!(window).ready)                                                                                               \
    GTEST_SKIP() << (window).why

TEST(ZeOpenGLTexture, AnUnchangedCardUploadsNothingAfterItsFirstFrame)
{
    gltest::Window window(gltest::kCardWidth, gltest::kCardHeight);
    ZE_REQUIRE_GL(window);
    gltest::CardAssets assets;
    const int64_t before = ZeOpenGLTexture::GetUploadCount();
    window.Frame([&](ZeDrawer& d) { gltest::PaintCard(d, assets); });
    const int64_t first = ZeOpenGLTexture::GetUploadCount() - before;
    // The photo (blits and tiles share its texture), the translucent picture, the checker, the
    // ramp mask, the circle and corner masks and the glyphs.
    EXPECT_GE(first, 6);
    for (int frame = 0; frame < 3; ++frame)
        window.Frame([&](ZeDrawer& d) { gltest::PaintCard(d, assets); });
    EXPECT_EQ(ZeOpenGLTexture::GetUploadCount() - before, first);

    // A changed image is uploaded again, once, into the same texture name.
    const auto* texture = static_cast<ZeOpenGLTexture*>(assets.photo.GetTexture());
    ASSERT_NE(texture, nullptr);
    const uint32_t name = texture->GetName();
    assets.photo.GetRow(0)[0] = 0xFF123456u;
    assets.photo.SetModified();
    for (int frame = 0; frame < 2; ++frame)
        window.Frame([&](ZeDrawer& d) { gltest::PaintCard(d, assets); });
    EXPECT_EQ(ZeOpenGLTexture::GetUploadCount() - before, first + 1);
    EXPECT_EQ(assets.photo.GetTexture(), texture);
    EXPECT_EQ(texture->GetName(), name);
}

TEST(ZeOpenGLTexture, RegionTexturesAreMadeOnceAndDroppedWhenTheImageChanges)
{
    gltest::Window window(64, 64);
    ZE_REQUIRE_GL(window);
    ZeBitmap strip(16, 8);
    strip.Fill(ZeColor::FromRGBA(10, 200, 30));
    const ZeRect part{4, 0, 7, 7};
    const auto tile = [&](ZeDrawer& d)
    {
        d.PatBlt(ZeRect{0, 0, 63, 31}, strip, part, 255, BlendMode::Copy);
        d.PatBlt(ZeRect{0, 32, 63, 63}, strip, part, 255, BlendMode::Copy);
    };
    window.Frame(tile);
    const auto* whole = static_cast<ZeOpenGLTexture*>(strip.GetTexture());
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->GetRegionTextureCount(), 1);
    EXPECT_FALSE(whole->IsUploaded()) << "a repeating part does not upload the whole image";
    window.Frame(tile);
    EXPECT_EQ(whole->GetRegionTextureCount(), 1);

    strip.Fill(ZeColor::FromRGBA(200, 0, 0));
    int32_t regionsAfterChange = -1;
    window.drawer.BeginFrame(64, 64, 1.0, 1.0);
    {
        // A whole-image request returns the whole texture and leaves the rectangle as it was.
        ZeRect all{0, 0, 15, 7};
        ZeOpenGLTexture* t = ZeOpenGLTexture::Get(strip, all, false);
        EXPECT_EQ(t, whole);
        EXPECT_EQ(all, (ZeRect{0, 0, 15, 7}));
        regionsAfterChange = whole->GetRegionTextureCount();
        // A part of an image that fits is drawn from the whole texture by coordinates.
        ZeRect inside{2, 2, 5, 5};
        EXPECT_EQ(ZeOpenGLTexture::Get(strip, inside, false), whole);
        EXPECT_EQ(inside, (ZeRect{2, 2, 5, 5}));
    }
    window.drawer.EndFrame();
    EXPECT_EQ(regionsAfterChange, 0);
}

TEST(ZeOpenGLTexture, PowerOfTwoTexturesRepeatTheLastColumnAndRow)
{
    gltest::Window window(32, 32);
    ZE_REQUIRE_GL(window);
    ZeDrawerOpenGL::SetMaxTextureSize(2048);
    ZeBitmap wide(100, 30);
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 100; ++x)
            wide.GetRow(y)[x] = ZeColor::FromRGBA(static_cast<uint8_t>(x), static_cast<uint8_t>(y), 7).ToUInt32();
    ZeAlphaMask small(3, 1);
    small.GetRow(0)[0] = 10;
    small.GetRow(0)[1] = 20;
    small.GetRow(0)[2] = 30;
    std::vector<uint32_t> texels;
    std::vector<uint8_t> alphas;
    ZeOpenGLTexture* t = nullptr;
    ZeOpenGLTexture* m = nullptr;
    window.drawer.BeginFrame(32, 32, 1.0, 1.0);
    t = ZeOpenGLTexture::GetWhole(wide, false);
    m = ZeOpenGLTexture::GetMask(small);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(m, nullptr);
    texels.resize(static_cast<size_t>(t->GetTextureWidth()) * static_cast<size_t>(t->GetTextureHeight()));
    glBindTexture(GL_TEXTURE_2D, t->GetName());
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
    alphas.resize(static_cast<size_t>(m->GetTextureWidth()) * static_cast<size_t>(m->GetTextureHeight()));
    glBindTexture(GL_TEXTURE_2D, m->GetName());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_ALPHA, GL_UNSIGNED_BYTE, alphas.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    window.drawer.EndFrame();

    EXPECT_EQ(t->GetTextureWidth(), 128);
    EXPECT_EQ(t->GetTextureHeight(), 32);
    EXPECT_DOUBLE_EQ(t->GetUScale(), 100.0 / 128.0);
    EXPECT_DOUBLE_EQ(t->GetVScale(), 30.0 / 32.0);
    for (int32_t y : {0, 17, 29, 31})
        for (int32_t x : {99, 100, 127})
            EXPECT_EQ(texels[static_cast<size_t>(y) * 128 + static_cast<size_t>(x)], wide.GetRow(std::min(y, 29))[99])
                << x << ", " << y;
    // The small mask lies on a mask page, framed by a copy of its edge pixels.
    ASSERT_GE(m->GetMaskPage(), 0);
    const int32_t page = ZeOpenGLTexture::kMaskPageSize;
    EXPECT_EQ(m->GetTextureWidth(), page);
    EXPECT_EQ(m->GetTextureHeight(), page);
    EXPECT_DOUBLE_EQ(m->GetUScale(), 3.0 / page);
    EXPECT_DOUBLE_EQ(m->GetVScale(), 1.0 / page);
    const auto left = static_cast<int32_t>(m->GetUOffset() * page) - 1;
    const auto top = static_cast<int32_t>(m->GetVOffset() * page) - 1;
    ASSERT_GE(left, 0);
    ASSERT_GE(top, 0);
    const std::vector<uint8_t> row{10, 10, 20, 30, 30};
    for (int32_t y = top; y < top + 3; ++y)
    {
        const auto at = alphas.begin() + static_cast<ptrdiff_t>(y) * page + left;
        EXPECT_EQ(std::vector<uint8_t>(at, at + 5), row) << "row " << y - top;
    }
}

// Masks up to the page limit share mask pages, one after the other; a larger mask has a texture of
// its own. A page whose masks are all gone is deleted, the page being filled stays, and a changed
// mask of the same size keeps its place.
TEST(ZeOpenGLTexture, SmallMasksShareMaskPagesThatGoWithTheirLastMask)
{
    gltest::Window window(16, 16);
    ZE_REQUIRE_GL(window);
    const int32_t limit = ZeOpenGLTexture::kMaskPageLimit;
    // Framed, 7 x 7 of the largest small masks fill a page.
    const int32_t perPage =
        (ZeOpenGLTexture::kMaskPageSize / (limit + 2)) * (ZeOpenGLTexture::kMaskPageSize / (limit + 2));
    std::vector<std::unique_ptr<ZeAlphaMask>> masks;
    for (int32_t i = 0; i < perPage + 3; ++i)
        masks.push_back(std::make_unique<ZeAlphaMask>(limit, limit));
    ZeAlphaMask large(limit + 1, 4);
    std::vector<ZeOpenGLTexture*> textures;
    ZeOpenGLTexture* own = nullptr;
    window.drawer.BeginFrame(16, 16, 1.0, 1.0);
    for (auto& mask : masks)
        textures.push_back(ZeOpenGLTexture::GetMask(*mask));
    own = ZeOpenGLTexture::GetMask(large);
    window.drawer.EndFrame();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetMaskPage(), -1);
    EXPECT_EQ(own->GetContentWidth(), limit + 1);
    EXPECT_EQ(own->GetUOffset(), 0.0);
    EXPECT_EQ(ZeOpenGLTexture::GetMaskPageCount(), 2);
    for (int32_t i = 0; i < perPage; ++i)
    {
        ASSERT_NE(textures[static_cast<size_t>(i)], nullptr);
        EXPECT_EQ(textures[static_cast<size_t>(i)]->GetName(), textures[0]->GetName()) << i;
    }
    EXPECT_NE(textures[static_cast<size_t>(perPage)]->GetName(), textures[0]->GetName());

    // Changed, the last mask is uploaded into its place again.
    const double u = textures.back()->GetUOffset();
    const double v = textures.back()->GetVOffset();
    masks.back()->GetRow(0)[0] = 99;
    masks.back()->SetModified();
    window.drawer.BeginFrame(16, 16, 1.0, 1.0);
    EXPECT_EQ(ZeOpenGLTexture::GetMask(*masks.back()), textures.back());
    window.drawer.EndFrame();
    EXPECT_EQ(textures.back()->GetUOffset(), u);
    EXPECT_EQ(textures.back()->GetVOffset(), v);

    masks.erase(masks.begin(), masks.begin() + perPage);
    EXPECT_EQ(ZeOpenGLTexture::GetMaskPageCount(), 1);
    masks.clear();
    EXPECT_EQ(ZeOpenGLTexture::GetMaskPageCount(), 1) << "the page being filled stays";
}

TEST(ZeOpenGLTexture, AStaleGLErrorIsNotTakenForAnUploadFailure)
{
    gltest::Window window(16, 16);
    ZE_REQUIRE_GL(window);
    // Exact-size textures first (where the card takes them), then the power-of-two padding that a
    // small texture limit forces for the rest of the process.
    for (const bool padded : {false, true})
    {
        SCOPED_TRACE(padded ? "power-of-two textures" : "exact-size textures");
        if (padded)
            ZeDrawerOpenGL::SetMaxTextureSize(2048);
        ZeBitmap picture(8, 6);
        picture.Fill(ZeColor::FromRGBA(1, 2, 3));
        window.drawer.BeginFrame(16, 16, 1.0, 1.0);
        glEnable(0x1234); // leaves GL_INVALID_ENUM behind
        EXPECT_NO_THROW(ZeOpenGLTexture::GetWhole(picture, false));
        window.drawer.EndFrame();
    }
}

TEST(ZeOpenGLTexture, DestroyedTexturesAreQueuedAndFreedByTheNextFrame)
{
    gltest::Window window(16, 16);
    ZE_REQUIRE_GL(window);
    const int32_t live = ZeOpenGLTexture::GetLiveCount();
    {
        ZeBitmap picture(8, 8);
        picture.Fill(ZeColor::FromRGBA(1, 2, 3));
        window.Frame([&](ZeDrawer& d) { d.BitBlt(ZeRect{0, 0, 7, 7}, picture, ZePoint{}, 255, BlendMode::Copy); });
        EXPECT_EQ(ZeOpenGLTexture::GetLiveCount(), live + 1);
    }
    EXPECT_EQ(ZeOpenGLTexture::GetLiveCount(), live);
    EXPECT_EQ(ZeOpenGLTexture::GetPendingDeletionCount(), 1);
    window.Frame([](ZeDrawer&) {});
    EXPECT_EQ(ZeOpenGLTexture::GetPendingDeletionCount(), 0);
}

TEST(ZeOpenGLTexture, ShutdownDetachesEveryTextureFromItsImage)
{
    ZeBitmap picture(8, 8);
    picture.Fill(ZeColor::FromRGBA(1, 2, 3));
    {
        gltest::Window window(16, 16);
        ZE_REQUIRE_GL(window);
        window.Frame(
            [&](ZeDrawer& d)
            {
                d.BitBlt(ZeRect{0, 0, 7, 7}, picture, ZePoint{}, 255, BlendMode::Copy);
                d.PatBlt(ZeRect{0, 0, 15, 15}, picture, ZeRect{0, 0, 3, 3}, 255, BlendMode::Copy);
            });
        EXPECT_NE(picture.GetTexture(), nullptr);
    }
    // The window's tear-down ran the process-wide shutdown.
    EXPECT_EQ(picture.GetTexture(), nullptr);
    EXPECT_EQ(ZeOpenGLTexture::GetLiveCount(), 0);
}
} // namespace
