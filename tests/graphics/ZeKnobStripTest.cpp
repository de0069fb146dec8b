// Tests of knob strip coding: the choice of form, the exact codings and their decoders.
#include "ZeGraphicsTestSupport.h"
#include "graphics/ZeBitmap.h"
#include "io/ZeMemoryStream.h"
#include "io/ZeZLIBStream.h"
#include "tests/graphics/codecs/ZeCodecTestSupport.h"

#include <gtest/gtest.h>

using namespace ze::test;

namespace
{

uint32_t Noise(uint32_t i)
{
    i ^= i >> 13;
    i *= 0x5BD1E995u;
    i ^= i >> 15;
    return i;
}

// A strip of frames frame x frame pixels; pixelOf(frameIndex, x, y) gives each pixel.
template <class PixelOf> ZeBitmap MakeStrip(int32_t frame, int32_t frames, PixelOf pixelOf)
{
    ZeBitmap strip(frame, frame * frames);
    for (int32_t k = 0; k < frames; ++k)
        for (int32_t y = 0; y < frame; ++y)
            for (int32_t x = 0; x < frame; ++x)
                strip.GetRow(k * frame + y)[x] = pixelOf(k, x, y);
    return strip;
}

struct Encoded
{
    int32_t form = -1;
    ZeString extension;
    ZeString alphaName = "unset";
    double ratio = -1;
    ZeMemoryStream alpha;
};

Encoded Encode(ZeBitmap& strip, int32_t frame, int32_t mode)
{
    Encoded result;
    result.form =
        strip.EncodeKnobStrip(frame, result.extension, result.alpha, result.alphaName, result.ratio, mode, 0.9);
    return result;
}

} // namespace

TEST(ZeKnobStripTest, IdenticalFramesGiveFrameDeltasOf128)
{
    ZeBitmap strip = MakeStrip(16, 8,
                               [](int32_t, int32_t x, int32_t y)
                               {
                                   return ZeColor::FromRGBA(static_cast<uint8_t>(x * 16), static_cast<uint8_t>(y * 16),
                                                            77, static_cast<uint8_t>(1 + x * y))
                                       .ToUInt32();
                               });
    const ZeBitmap original(strip);
    Encoded e = Encode(strip, 16, -1);
    ASSERT_EQ(e.form, 1);
    EXPECT_EQ(e.extension.ToUTF8(), "tga");
    EXPECT_EQ(e.alphaName.ToUTF8(), "unset");
    EXPECT_GT(e.ratio, 0.0);
    EXPECT_LT(e.ratio, 1.0);
    for (int64_t i = 0; i < 16 * 16; ++i)
        ASSERT_EQ(strip.GetPixels()[i], original.GetPixels()[i]);
    for (int64_t i = 16 * 16; i < 16 * 16 * 8; ++i)
        ASSERT_EQ(strip.GetPixels()[i], 0x80808080u) << i;

    strip.DecodeKnobFrameDeltas(16);
    EXPECT_EQ(Words(strip), Words(original));
}

TEST(ZeKnobStripTest, FrameDeltasRoundTripExceptTransparentPixels)
{
    ZeBitmap strip = MakeStrip(12, 5,
                               [](int32_t k, int32_t x, int32_t y)
                               {
                                   const uint32_t n = Noise(static_cast<uint32_t>(k * 1000 + y * 12 + x));
                                   return (n & 7) == 0 ? (n & 0x00FFFFFF) : (n | 0x01000000);
                               });
    ZeBitmap expected(strip);
    for (int64_t i = 0; i < 12 * 60; ++i)
        if ((expected.GetPixels()[i] >> 24) == 0)
            expected.GetPixels()[i] = 0;
    Encoded e = Encode(strip, 12, 1);
    if (e.form == 1)
        strip.DecodeKnobFrameDeltas(12);
    EXPECT_EQ(Words(strip), Words(expected));
    // The frame-delta coding itself, byte by byte against the previous frame.
    ZeBitmap coded(expected);
    auto* bytes = reinterpret_cast<uint8_t*>(coded.GetPixels());
    for (int64_t b = 12 * 60 * 4 - 1; b >= 12 * 12 * 4; --b)
        bytes[b] = static_cast<uint8_t>(bytes[b] - bytes[b - 12 * 12 * 4] + 128);
    coded.DecodeKnobFrameDeltas(12);
    EXPECT_EQ(Words(coded), Words(expected));
}

TEST(ZeKnobStripTest, JPEGFormRestoresAlphaExactly)
{
    // Noisy colours defeat zlib; the alpha is the same in every frame.
    ZeBitmap strip = MakeStrip(64, 6,
                               [](int32_t k, int32_t x, int32_t y)
                               {
                                   const uint32_t n = Noise(static_cast<uint32_t>(k * 5000 + y * 64 + x));
                                   return (n & 0x00FFFFFF) | static_cast<uint32_t>(1 + (x * 3 + y) % 250) << 24;
                               });
    const ZeBitmap original(strip);
    Encoded e = Encode(strip, 64, 2);
    ASSERT_EQ(e.form, 2);
    EXPECT_EQ(e.extension.ToUTF8(), "jpg");
    EXPECT_EQ(e.alphaName.ToUTF8(), "alpha");
    EXPECT_LT(e.ratio, 0.9);
    // The strip's own alpha bytes hold the coding: frames after the first are all 128.
    for (int64_t i = 64 * 64; i < 64 * 64 * 6; ++i)
        ASSERT_EQ(strip.GetPixels()[i] >> 24, 128u) << i;

    // What the loader does: the JPEG's colours, then the alpha from the inflated plane.
    ZeMemoryStream jpeg;
    strip.SaveJPEG(jpeg, 0.9);
    jpeg.Seek(0, ZeSeekOrigin::Begin);
    ZeBitmap loaded;
    loaded.LoadJPEG(jpeg);
    e.alpha.Seek(0, ZeSeekOrigin::Begin);
    ZeZLIBStream zlib;
    zlib.Open(&e.alpha, false, 0);
    loaded.ReadKnobAlpha(64, zlib);
    for (int64_t i = 0; i < 64 * 64 * 6; ++i)
        ASSERT_EQ(loaded.GetPixels()[i] >> 24, original.GetPixels()[i] >> 24) << i;
}

TEST(ZeKnobStripTest, ModesAndOneFrame)
{
    auto make = []
    {
        return MakeStrip(
            20, 1,
            [](int32_t, int32_t x, int32_t y)
            { return ZeColor::FromRGBA(static_cast<uint8_t>(x), static_cast<uint8_t>(y), 9, 200).ToUInt32(); });
    };
    // One frame: nothing to code, so the frame-delta form is no smaller than the plain one.
    ZeBitmap single = make();
    Encoded e = Encode(single, 20, 1);
    EXPECT_EQ(e.form, 0);
    EXPECT_EQ(e.ratio, 1.0);
    EXPECT_EQ(e.extension.ToUTF8(), "tga");
    EXPECT_EQ(Words(single), Words(make()));

    // Mode 0 keeps the plain form, but the alpha stream still gets the compressed plane.
    ZeBitmap forced = MakeStrip(8, 4, [](int32_t, int32_t, int32_t) { return 0x80FFFFFFu; });
    Encoded f = Encode(forced, 8, 0);
    EXPECT_EQ(f.form, 0);
    EXPECT_GT(f.alpha.GetSize(), 0);
    EXPECT_EQ(Words(forced), std::vector<uint32_t>(8 * 32, 0x80FFFFFFu));
}

TEST(ZeKnobStripTest, HeightMustBeWholeFrames)
{
    for (const int32_t frame : {4, 0, -4})
    {
        SCOPED_TRACE(frame);
        ZeBitmap strip = MakeStrip(4, 3, [](int32_t, int32_t, int32_t) { return 0u; });
        strip.SetSize(4, 13);
        strip.GetPixels()[0] = 0x00123456; // transparent: left alone when the height is refused
        Encoded e;
        ExpectZeFailure([&] { strip.EncodeKnobStrip(frame, e.extension, e.alpha, e.alphaName, e.ratio, -1, 0.9); },
                        "Knob image doesn't have a proper height.", 0);
        EXPECT_EQ(strip.GetPixels()[0], 0x00123456u);
    }
    // A palette-mode strip is converted first, even when refused.
    ZeBitmap palette = MakePaletteBitmap(4, 13, 255);
    Encoded e;
    EXPECT_THROW(palette.EncodeKnobStrip(4, e.extension, e.alpha, e.alphaName, e.ratio, -1, 0.9), ZeException);
    EXPECT_FALSE(palette.IsPaletteMode());
}

TEST(ZeKnobStripTest, ShortAlphaPlaneIsAReadError)
{
    ZeBitmap strip(4, 8);
    ZeMemoryStream plane = StreamOf(std::vector<uint8_t>(31, 1));
    ExpectZeFailure([&] { strip.ReadKnobAlpha(4, plane); }, "Could not read the required data from stream.", 256);
}
