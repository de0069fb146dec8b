// Tests of the waveform picture and the sonogram renderer, with PNGs of a chirp and a two-tone signal
// compared against stored pictures.
#include "audio/pictures/ZeSonogramRenderer.h"
#include "audio/pictures/ZeWaveformPeaks.h"
#include "graphics/ZeBitmap.h"
#include "tests/audio/ZeAudioTestSupport.h"
#include "tests/support/ZeActiveKernelTier.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>

namespace
{

const ZeColor kEven = ZeColor::FromRGBA(200, 40, 20, 255);
const ZeColor kOdd = ZeColor::FromRGBA(20, 160, 220, 255);

std::string OutputPath(const std::string& name)
{
    const char* folder = std::getenv("ZE_TEST_OUTPUT");
    std::string path = folder != nullptr && *folder != 0 ? folder : "test-output";
    std::filesystem::create_directories(path);
    return path + "/" + name;
}

bool Drawn(const ZeBitmap& b, int32_t x, int32_t y)
{
    return (b.GetPixels()[static_cast<int64_t>(y) * b.GetWidth() + x] >> 24) >= 240;
}

// The drawn rows (or columns) of one time pixel as a first … last pair; {-1, -1} when none.
std::pair<int32_t, int32_t> DrawnSpan(const ZeBitmap& b, bool vertical, int32_t time)
{
    const int32_t size = vertical ? b.GetWidth() : b.GetHeight();
    int32_t first = -1, last = -1;
    for (int32_t v = 0; v < size; ++v)
        if (vertical ? Drawn(b, v, time) : Drawn(b, time, v))
        {
            if (first < 0)
                first = v;
            last = v;
        }
    return {first, last};
}

// A seeded chirp from 50 Hz to 16 kHz over the buffer, with a little noise.
ZeSampleBuffer Chirp(int32_t frames, double rate)
{
    ZeSampleBuffer b;
    b.SetFormat(1, rate, frames, false);
    uint64_t seed = 42;
    const double f0 = 50.0, f1 = 16000.0, duration = frames / rate;
    const double k = std::log(f1 / f0) / duration;
    for (int32_t i = 0; i < frames; ++i)
    {
        const double t = i / rate;
        const double phase = 2.0 * M_PI * f0 * (std::exp(k * t) - 1.0) / k;
        seed = (seed * 25214903917ull + 11ull) & ((1ull << 48) - 1);
        const double noise = (static_cast<double>(seed >> 16) / 4294967296.0 - 0.5) * 0.002;
        b.GetChannel(0)[i] = static_cast<float>(0.7 * std::sin(phase) + noise);
    }
    return b;
}

ZeSampleBuffer TwoTone(int32_t frames, double rate, int32_t channels)
{
    ZeSampleBuffer b;
    b.SetFormat(channels, rate, frames, false);
    for (int32_t c = 0; c < channels; ++c)
        for (int32_t i = 0; i < frames; ++i)
        {
            const double t = i / rate;
            const double envelope = 0.5 + 0.5 * std::sin(2.0 * M_PI * (c + 1) * t * 3.0);
            b.GetChannel(c)[i] = static_cast<float>(
                envelope * (0.5 * std::sin(2.0 * M_PI * 440.0 * t) + 0.3 * std::sin(2.0 * M_PI * 3520.0 * t + c)));
        }
    return b;
}

// Compares with the stored picture (written beside the output when missing, for a first look), and
// writes the picture and, on failure, a difference picture.
void CompareWithStored(const ZeBitmap& picture, const std::string& name)
{
    const std::string written = OutputPath(name);
    const_cast<ZeBitmap&>(picture).SavePNGFile(ZeString::FromUTF8(written));
    const std::string stored = std::string(ZE_TEST_DATA_DIR) + "/audio/" + name;
    ASSERT_TRUE(std::filesystem::exists(stored)) << "no stored picture; look at " << written;
    ZeBitmap reference;
    reference.LoadPNGFile(ZeString::FromUTF8(stored));
    ASSERT_EQ(reference.GetWidth(), picture.GetWidth());
    ASSERT_EQ(reference.GetHeight(), picture.GetHeight());
    ZeBitmap difference(picture.GetWidth(), picture.GetHeight());
    int64_t different = 0;
    const int64_t count = static_cast<int64_t>(picture.GetWidth()) * picture.GetHeight();
    for (int64_t i = 0; i < count; ++i)
    {
        const uint32_t a = picture.GetPixels()[i], b = reference.GetPixels()[i];
        int32_t worst = 0;
        for (int32_t shift = 0; shift < 32; shift += 8)
            worst = std::max(
                worst, std::abs(static_cast<int32_t>((a >> shift) & 0xFF) - static_cast<int32_t>((b >> shift) & 0xFF)));
        // Two levels of tolerance: the transforms may round differently on another processor.
        if (worst > 2)
            ++different;
        difference.GetPixels()[i] = worst > 2 ? 0xFFFF0000u : 0xFF000000u;
    }
    if (different > 0)
        difference.SavePNGFile(ZeString::FromUTF8(OutputPath("diff-" + name)));
    EXPECT_LE(different, count / 1000) << name;
}

} // namespace

TEST(ZeSampleBufferPicturesTest, WaveformFailuresAndEmptyBuffers)
{
    ZeBitmap none;
    ZeSampleBuffer empty;
    ExpectZeFailure([&] { empty.PaintWaveform(none, false, 0, 0, -1, 1, kEven, kOdd, 0); },
                    "Bitmap is not initialized.", 0);
    ZeBitmap b(8, 8);
    b.Fill(ZeColor{});
    empty.PaintWaveform(b, false, 0, 0, -1, 1, kEven, kOdd, 0);
    for (int32_t i = 0; i < 64; ++i)
        ASSERT_EQ(b.GetPixels()[i], 0u);
}

TEST(ZeSampleBufferPicturesTest, WaveformScales)
{
    EXPECT_EQ(ZeSampleBuffer::WaveformScale(-0.5f, 0), -0.5f);
    EXPECT_EQ(ZeSampleBuffer::WaveformScale(-0.5f, 1), 0.5f);
    EXPECT_EQ(ZeSampleBuffer::WaveformScale(-0.5f, 2), 0.25f);
    EXPECT_NEAR(ZeSampleBuffer::WaveformScale(0.5f, 3), 0.9247, 1e-4);
    EXPECT_EQ(ZeSampleBuffer::WaveformScale(1e-5f, 3), 0.0f);
    EXPECT_NEAR(ZeSampleBuffer::WaveformScale(1e-5f, 4), 1.0 - 5.0 / 6.0, 1e-6);
    EXPECT_EQ(ZeSampleBuffer::WaveformScale(1e-7f, 4), 0.0f);
    EXPECT_NEAR(ZeSampleBuffer::WaveformScale(1.0f, 3), 1.0, 1e-7);
}

TEST(ZeSampleBufferPicturesTest, WaveformSpansPerPixel)
{
    // Eight samples on four time pixels, two each; value range -1 … 1 over 10 pixels (G = 5), so a
    // value v lies at trunc((1 - f(v)) x 5). The spans join their neighbours.
    const ZeSampleBuffer samples = MakeBuffer({{0.0f, 0.25f, -0.75f, -0.5f, 0.75f, 0.75f, 2.0f, 2.0f}});
    struct Case
    {
        const char* name;
        int32_t scale;
        std::pair<int32_t, int32_t> spans[4];
    };
    const Case cases[] = {
        {"signed", 0, {{3, 5}, {5, 8}, {1, 5}, {0, 1}}},
        {"magnitude", 1, {{3, 5}, {1, 5}, {1, 5}, {0, 1}}},
    };
    for (const Case& c : cases)
        for (bool vertical : {false, true})
        {
            SCOPED_TRACE(testing::Message() << c.name << (vertical ? " vertical" : " horizontal"));
            ZeBitmap b(vertical ? 10 : 4, vertical ? 4 : 10);
            b.Fill(ZeColor{});
            samples.PaintWaveform(b, vertical, 0, 7, -1.0, 1.0, kEven, kOdd, c.scale);
            for (int32_t p = 0; p < 4; ++p)
            {
                const int32_t time = vertical ? 3 - p : p;
                EXPECT_EQ(DrawnSpan(b, vertical, time), c.spans[p]) << "pixel " << p;
            }
        }

    // A pixel holding both signs on a magnitude scale spans from the larger magnitude to the end.
    const ZeSampleBuffer mixed = MakeBuffer({{-0.5f, 0.25f, -0.5f, 0.25f}});
    ZeBitmap m(2, 10);
    m.Fill(ZeColor{});
    mixed.PaintWaveform(m, false, 0, 3, -1.0, 1.0, kEven, kOdd, 1);
    EXPECT_EQ(DrawnSpan(m, false, 0), std::make_pair(2, 9));
    m.Fill(ZeColor{});
    mixed.PaintWaveform(m, false, 0, 3, -1.0, 1.0, kEven, kOdd, 0);
    EXPECT_EQ(DrawnSpan(m, false, 0), std::make_pair(3, 7));

    // Silence on the 80 dB scale over 0 … 1 lies one past the last row: nothing is drawn.
    const ZeSampleBuffer silence = MakeBuffer({std::vector<float>(100, 0.0f)});
    ZeBitmap s(10, 10);
    s.Fill(ZeColor{});
    silence.PaintWaveform(s, false, 0, 99, 0.0, 1.0, kEven, kOdd, 3);
    for (int32_t i = 0; i < 100; ++i)
        ASSERT_EQ(s.GetPixels()[i], 0u);

    // The clip rectangle limits both axes.
    ZeBitmap clipped(4, 10);
    clipped.Fill(ZeColor{});
    clipped.SetClipRect(1, 2, 3, 9);
    samples.PaintWaveform(clipped, false, 0, 7, -1.0, 1.0, kEven, kOdd, 0);
    EXPECT_EQ(DrawnSpan(clipped, false, 0), std::make_pair(-1, -1));
    EXPECT_EQ(DrawnSpan(clipped, false, 2), std::make_pair(2, 5));
}

TEST(ZeSampleBufferPicturesTest, WaveformLinesAndChannels)
{
    // Three samples on ten columns: lines from the left edge at mid-height through (5, value).
    const ZeSampleBuffer three = MakeBuffer({{0.5f, -0.5f, 0.0f}});
    ZeBitmap b(10, 11);
    b.Fill(ZeColor{});
    three.PaintWaveform(b, false, 0, 2, -1.0, 1.0, kEven, kOdd, 0);
    EXPECT_TRUE(Drawn(b, 0, 5));
    EXPECT_TRUE(Drawn(b, 0, 2));
    EXPECT_TRUE(Drawn(b, 5, 8));
    EXPECT_EQ(b.GetPixels()[8 * 10 + 5] & 0xFFFFFF, (ZeColor::FromRGBA(200, 40, 20, 255).r << 16 | 40 << 8 | 20));
    // Anti-aliased pixels carry alpha in proportion to their coverage: every column is touched.
    for (int32_t x = 0; x < 10; ++x)
    {
        int32_t touched = 0;
        for (int32_t y = 0; y < 11; ++y)
            touched += (b.GetPixels()[y * 10 + x] >> 24) > 0 ? 1 : 0;
        EXPECT_GT(touched, 0) << x;
    }

    // One sample: a line across the whole width (vertical: the whole height).
    const ZeSampleBuffer one = MakeBuffer({{0.5f}});
    for (bool vertical : {false, true})
    {
        ZeBitmap l(12, 12);
        l.Fill(ZeColor{});
        one.PaintWaveform(l, vertical, 0, 0, -1.0, 1.0, kEven, kOdd, 0);
        for (int32_t t = 0; t < 12; ++t)
            EXPECT_TRUE(vertical ? Drawn(l, 3, t) : Drawn(l, t, 3)) << t;
    }

    // Stereo: channel 0 in the even colour, channel 1 in the odd one, every drawn pixel opaque enough.
    const ZeSampleBuffer stereo = MakeBuffer({std::vector<float>(50, 0.5f), std::vector<float>(50, -0.5f)});
    ZeBitmap st(10, 20);
    st.Fill(ZeColor{});
    stereo.PaintWaveform(st, false, 0, 49, -1.0, 1.0, kEven, kOdd, 0);
    const uint32_t even = 0xFF000000u | 200u << 16 | 40u << 8 | 20u;
    const uint32_t odd = 0xFF000000u | 20u << 16 | 160u << 8 | 220u;
    EXPECT_EQ(st.GetPixels()[5 * 10 + 4] & 0xFFFFFFu, even & 0xFFFFFFu);
    EXPECT_EQ(st.GetPixels()[15 * 10 + 4] & 0xFFFFFFu, odd & 0xFFFFFFu);
    for (int32_t i = 0; i < 200; ++i)
    {
        if ((st.GetPixels()[i] & 0xFFFFFFu) != 0)
        {
            ASSERT_GE(st.GetPixels()[i] >> 24, 240u) << i;
        }
    }
}

TEST(ZeSampleBufferPicturesTest, WaveformPicture)
{
    // Two tones in stereo: spans on a wide picture, lines on a short range, and the dB scale.
    const ZeSampleBuffer tones = TwoTone(48000, 48000.0, 2);
    ZeBitmap spans(400, 100);
    spans.Fill(ZeColor::FromRGBA(24, 24, 28, 255));
    tones.PaintWaveform(spans, false, 0, 47999, -1.0, 1.0, kEven, kOdd, 0);
    ZeBitmap lines(400, 100);
    lines.Fill(ZeColor::FromRGBA(24, 24, 28, 255));
    tones.PaintWaveform(lines, false, 1000, 1199, -1.0, 1.0, kEven, kOdd, 0);
    ZeBitmap decibels(400, 100);
    decibels.Fill(ZeColor::FromRGBA(24, 24, 28, 255));
    tones.PaintWaveform(decibels, false, 0, 47999, 0.0, 1.0, kEven, kOdd, 3);
    // Beside them, a vertical picture of the same range (time from the bottom up).
    ZeBitmap vertical(100, 300);
    vertical.Fill(ZeColor::FromRGBA(24, 24, 28, 255));
    tones.PaintWaveform(vertical, true, 0, 47999, -1.0, 1.0, kEven, kOdd, 1);
    ZeBitmap picture(500, 300);
    for (int32_t y = 0; y < 300; ++y)
    {
        const ZeBitmap& left = y < 100 ? spans : y < 200 ? lines : decibels;
        for (int32_t x = 0; x < 400; ++x)
            picture.GetPixels()[y * 500 + x] = left.GetPixels()[(y % 100) * 400 + x];
        for (int32_t x = 0; x < 100; ++x)
            picture.GetPixels()[y * 500 + 400 + x] = vertical.GetPixels()[y * 100 + x];
    }
    CompareWithStored(picture, "waveform-two-tone.png");
}

TEST(ZeSampleBufferPicturesTest, SonogramFailuresAndEmptyBuffers)
{
    ZeSonogramRenderer renderer;
    ZeBitmap none;
    const ZeSampleBuffer chirp = Chirp(4800, 48000.0);
    ExpectZeFailure([&] { renderer.Render(chirp, none); }, "Bitmap is not initialized.", 0);
    ZeBitmap b(10, 10);
    b.Fill(ZeColor::FromRGBA(1, 2, 3, 4));
    renderer.Render(ZeSampleBuffer(), b);
    for (int32_t i = 0; i < 100; ++i)
        ASSERT_EQ(b.GetPixels()[i], 0u);
}

TEST(ZeSonogramRendererTest, SameOnOneAndEightThreadsAndLevels)
{
    const ZeSampleBuffer chirp = Chirp(96000, 48000.0);
    for (bool vertical : {false, true})
    {
        SCOPED_TRACE(vertical);
        ZeSonogramRenderer one, eight;
        one.taskCount = 1;
        eight.taskCount = 8;
        for (ZeSonogramRenderer* r : {&one, &eight})
        {
            r->vertical = vertical;
            r->endSample = 96000;
            r->minLevel = -90.0;
            r->maxLevel = 0.0;
        }
        ZeBitmap a(100, 60), b(100, 60);
        a.Fill(ZeColor::FromRGBA(1, 2, 3, 4));
        b.Fill(ZeColor::FromRGBA(1, 2, 3, 4));
        one.Render(chirp, a);
        eight.Render(chirp, b);
        EXPECT_EQ(std::memcmp(a.GetPixels(), b.GetPixels(), 100 * 60 * 4), 0);
        for (int32_t i = 0; i < 100 * 60; ++i)
            ASSERT_NE(b.GetPixels()[i], 0x04010203u) << "column not painted at " << i;
    }

    // Silence draws the first palette colour everywhere; a full-scale sine reaches white at its row.
    ZeSonogramRenderer r;
    r.minLevel = -80.0;
    r.maxLevel = 0.0;
    r.endSample = 9600;
    ZeSampleBuffer silence;
    silence.SetFormat(1, 48000.0, 9600, true);
    ZeBitmap quiet(20, 30);
    r.Render(silence, quiet);
    for (int32_t i = 0; i < 600; ++i)
        ASSERT_EQ(quiet.GetPixels()[i], 0u);
    ZeSampleBuffer sine;
    sine.SetFormat(1, 48000.0, 9600, false);
    for (int32_t i = 0; i < 9600; ++i)
        sine.GetChannel(0)[i] = static_cast<float>(std::sin(2.0 * M_PI * 1000.0 * i / 48000.0));
    ZeBitmap loud(20, 300);
    r.Render(sine, loud);
    int32_t white = 0;
    for (int32_t y = 0; y < 300; ++y)
        white += loud.GetPixels()[y * 20 + 10] == 0xFFFFFFFFu ? 1 : 0;
    EXPECT_GT(white, 0);
    EXPECT_LT(white, 60);
}

// The columns' AVX2 painting and the mapper's branch-free dense points against the plain copies:
// noise with a chirp (peaks everywhere), samples holding NaNs, levels above the top and below the
// floor, both orientations and an odd row count (the rows after the last group of four).
TEST(ZeSonogramRendererTest, WideCopiesPaintAsThePlainOnes)
{
    ZeSampleBuffer sound = Chirp(48000, 48000.0);
    uint32_t seed = 7;
    float* samples = sound.GetChannel(0);
    for (int32_t i = 0; i < 48000; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        samples[i] =
            samples[i] * (i < 24000 ? 4.0f : 0.001f) + static_cast<float>((seed >> 9) / double(1 << 23) - 0.5) * 0.01f;
    }
    for (int32_t i = 30000; i < 30100; ++i)
        samples[i] = std::nanf("");
    for (bool vertical : {false, true})
    {
        SCOPED_TRACE(vertical);
        ZeExpectSameBytesAtEveryTier(
            [&]
            {
                ZeSonogramRenderer r;
                r.taskCount = 1;
                r.vertical = vertical;
                r.endSample = 48000;
                r.minLevel = -70.0;
                r.maxLevel = -10.0;
                ZeBitmap b(97, 67);
                r.Render(sound, b);
                return std::vector<uint32_t>(b.GetPixels(), b.GetPixels() + 97 * 67);
            });
    }
}

TEST(ZeSonogramRendererTest, ChirpPicture)
{
    const ZeSampleBuffer chirp = Chirp(48000 * 3, 48000.0);
    ZeSonogramRenderer r;
    r.endSample = chirp.GetLength() - 1;
    r.minLevel = -100.0;
    r.maxLevel = 0.0;
    ZeBitmap picture(320, 200);
    r.Render(chirp, picture);
    CompareWithStored(picture, "sonogram-chirp.png");
}

TEST(ZeSampleBufferPicturesTest, ANaNInADamagedBufferIsPassedOverInItsSpan)
{
    // Eight samples on four pixels, 0.25 everywhere (row trunc(0.75 x 5) = 3) but for NaNs: one in
    // pixel 1, and both samples of pixel 3. The NaN must not draw its pixel across the picture.
    const float nan = std::nanf("");
    const ZeSampleBuffer damaged = MakeBuffer({{0.25f, 0.25f, nan, 0.25f, 0.25f, 0.25f, nan, nan}});
    for (int32_t scale : {0, 1})
    {
        SCOPED_TRACE(scale);
        ZeBitmap b(4, 10);
        b.Fill(ZeColor{});
        damaged.PaintWaveform(b, false, 0, 7, -1.0, 1.0, kEven, kOdd, scale);
        EXPECT_EQ(DrawnSpan(b, false, 0), std::make_pair(3, 5)) << "joined to the zero before the first pixel";
        EXPECT_EQ(DrawnSpan(b, false, 1), std::make_pair(3, 3));
        EXPECT_EQ(DrawnSpan(b, false, 2), std::make_pair(3, 3));
        EXPECT_EQ(DrawnSpan(b, false, 3), std::make_pair(3, 5)) << "a pixel of NaNs only holds no samples: 0 and 0";
    }
}

TEST(ZeSampleBufferPicturesTest, PeakBlocksDrawTheSameWaveform)
{
    // Two channels of a noisy chirp with a few extreme samples placed at block edges and inside.
    ZeSampleBuffer buffer;
    const int32_t length = 300000;
    buffer.SetFormat(2, 48000.0, length, true);
    uint32_t seed = 7;
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t i = 0; i < length; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            buffer.GetChannel(c)[i] = static_cast<float>(0.4 * std::sin(i * (0.001 + i * 1e-8)) +
                                                         ((seed >> 9) / double(1 << 23) - 0.5) * 0.1);
        }
    for (int32_t i : {63, 64, 511, 4096, 32767, 123457})
        buffer.GetChannel(0)[i] = (i & 1) ? 0.97f : -1.3f;
    ZeWaveformPeaks peaks;
    peaks.Build(buffer);
    ASSERT_TRUE(peaks.IsBuiltFor(buffer));
    struct Case
    {
        int32_t first, last, scale;
        bool vertical;
    };
    for (const Case& c : {Case{0, length - 1, 0, false}, Case{0, length - 1, 3, true}, Case{63, 250001, 4, false},
                          Case{1000, 41000, 1, false}, Case{12345, 12345 + 700 * 37, 2, true}})
    {
        SCOPED_TRACE(c.first);
        ZeBitmap plain(700, 90), fast(700, 90);
        if (c.vertical)
        {
            plain.SetSize(90, 700);
            fast.SetSize(90, 700);
        }
        plain.Fill(ZeColor{});
        fast.Fill(ZeColor{});
        buffer.PaintWaveform(plain, c.vertical, c.first, c.last, -1.0, 1.0, kEven, kOdd, c.scale);
        buffer.PaintWaveform(fast, c.vertical, c.first, c.last, -1.0, 1.0, kEven, kOdd, c.scale, &peaks);
        ASSERT_EQ(std::memcmp(plain.GetPixels(), fast.GetPixels(), 700 * 90 * 4), 0);
    }
    // Blocks of another buffer, or of one holding a NaN, are not used or read sample by sample.
    ZeSampleBuffer other = Chirp(4800, 48000.0);
    EXPECT_FALSE(peaks.IsBuiltFor(other));
    buffer.GetChannel(1)[70000] = std::nanf("");
    peaks.Build(buffer);
    ZeBitmap plain(500, 60), fast(500, 60);
    plain.Fill(ZeColor{});
    fast.Fill(ZeColor{});
    buffer.PaintWaveform(plain, false, 0, length - 1, -1.0, 1.0, kEven, kOdd, 0);
    buffer.PaintWaveform(fast, false, 0, length - 1, -1.0, 1.0, kEven, kOdd, 0, &peaks);
    EXPECT_EQ(std::memcmp(plain.GetPixels(), fast.GetPixels(), 500 * 60 * 4), 0);
}

TEST(ZeSonogramRendererTest, KeptColumnsPaintTheSamePicture)
{
    const ZeSampleBuffer chirp = Chirp(96000, 48000.0);
    ZeSonogramRenderer kept, fresh;
    kept.cacheColumns = true;
    // Zooming in, back out, to a view of columns closer than a sample, and to another level range:
    // every picture as a renderer without kept columns paints it.
    struct View
    {
        int32_t start, end;
        double floor;
    };
    for (const View& v : {View{0, 95999, -90.0}, View{20000, 40000, -90.0}, View{0, 95999, -90.0},
                          View{30000, 30050, -90.0}, View{20000, 40000, -60.0}})
    {
        SCOPED_TRACE(v.start);
        for (ZeSonogramRenderer* r : {&kept, &fresh})
        {
            r->startSample = v.start;
            r->endSample = v.end;
            r->minLevel = v.floor;
        }
        ZeBitmap a(120, 50), b(120, 50);
        kept.Render(chirp, a);
        fresh.Render(chirp, b);
        ASSERT_EQ(std::memcmp(a.GetPixels(), b.GetPixels(), 120 * 50 * 4), 0);
    }
    // Other samples of the same length: nothing kept is taken for them.
    ZeSampleBuffer other = Chirp(96000, 48000.0);
    ZeBitmap a(120, 50), b(120, 50);
    kept.Render(other, a);
    fresh.Render(other, b);
    EXPECT_EQ(std::memcmp(a.GetPixels(), b.GetPixels(), 120 * 50 * 4), 0);
    // A NaN among the samples paints its columns in the first colour instead of reading outside
    // the palette.
    other.GetChannel(0)[48000] = std::nanf("");
    fresh.startSample = 47000;
    fresh.endSample = 49000;
    fresh.Render(other, b);
    EXPECT_EQ(b.GetPixels()[25 * 120 + 60], fresh.palette[0]);
}
