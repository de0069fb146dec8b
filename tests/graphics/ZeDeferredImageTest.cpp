// Tests of deferred images and image variants: loading on first use, sources (files, memory blocks,
// resource libraries, copies), damaged and missing sources, numbered variants, size choice and
// halving, alpha operation names, and concurrent first use.
#include "graphics/ZeDeferredImage.h"

#include "ZeGraphicsTestSupport.h"
#include "graphics/codecs/ZeZIMGSettings.h"
#include "io/resources/ZeResourceLibrary.h"
#include "tests/graphics/codecs/ZeCodecTestSupport.h"
#include "tests/support/ZeTestSupport.h"

#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>
#include <latch>
#include <string>
#include <thread>
#include <vector>

using namespace ze::test;

namespace
{

// Checks images that know their size early but decode their pixels at the first Get, and the lists
// that choose among several sizes of one image. A ZeDeferredImage gets its source from SetFile,
// SetData or SetCopyOf; the first Get loads, bleeds and adjusts, and later calls return the same
// bitmap, even after a failed load. ZeImageVariants finds images by name in a cache, the global
// map or a folder and puts each new one at the front. The load counter shows throughout that work
// is done once. The global map is shared by all tests, so the fixture empties it after each.
ZeString Z(const std::string& text)
{
    return ZeString::FromUTF8(text);
}

// The tests compare decoded pixels word for word with the pattern they saved, which works only
// when the container loses nothing.
ZeZIMGSettings Lossless()
{
    ZeZIMGSettings settings;
    settings.forceLossless = true;
    return settings;
}

// An adjustment that changes every pixel.
ZeColorAdjustment Brighter()
{
    // The default colour of an adjustment is opaque, so enabling it colourizes the pixels as well
    // as brightening them.
    ZeColorAdjustment adjustment;
    adjustment.m_enabled = true;
    adjustment.m_brightness = 0.25;
    return adjustment;
}

// The bytes of a lossless ZIMG container of the bitmap.
std::vector<uint8_t> ZIMGBytes(const ZeBitmap& bitmap)
{
    ZeMemoryStream stream;
    const_cast<ZeBitmap&>(bitmap).SaveZIMG(stream, Lossless());
    return BytesOf(stream);
}

// What loading the pattern with an adjustment (and optionally bleeding) must give.
std::vector<uint32_t> Expected(const ZeBitmap& pattern, const ZeColorAdjustment& adjustment, bool bleed)
{
    // Bleeding comes before the adjustment, and a loaded image must show the same order. The
    // bitmap's own operations compute the result, so these tests check when and to what they are
    // applied, not their arithmetic.
    ZeBitmap copy(pattern);
    if (bleed)
        copy.BleedColour();
    copy.AdjustColors(adjustment);
    return Words(copy);
}

class ZeDeferredImageTest : public testing::Test
{
protected:
    // Two tests register "led" in the global map. Without the clearing, a later lookup could find
    // an entry that an earlier test left there.
    void TearDown() override { ZeDeferredImage::ClearGlobalMap(); }

    std::string Path(const std::string& name) const { return m_temp.Path() + "/" + name; }
    ZeString ZePath(const std::string& name) const { return Z(Path(name)); }
    ZeString Folder() const { return Z(m_temp.Path()); }

    // Writes the bitmap as a lossless ZIMG file of that name.
    void WriteZIMG(const std::string& name, const ZeBitmap& bitmap)
    {
        const_cast<ZeBitmap&>(bitmap).SaveZIMGFile(ZePath(name), Lossless());
    }

    ZeTestTempFolder m_temp;
    ZeBitmap m_pattern = MakePattern(10, 6, false);
};

// ---- Loading on first use -------------------------------------------------------------------------

TEST_F(ZeDeferredImageTest, ZIMGFileLoadsOnceAtFirstUseWithBleedAndAdjustment)
{
    WriteZIMG("knob.zimg", m_pattern);
    ZeDeferredImage image;
    image.SetFile(ZePath("knob"), Brighter(), true);

    // Only the size is known: ".zimg" was added to the bare name, no pixels are there yet.
    EXPECT_EQ(image.GetPath(), ZePath("knob.zimg"));
    EXPECT_FALSE(image.IsLoaded());
    EXPECT_EQ(image.GetLoadCount(), 0);
    EXPECT_EQ(image.GetWidth(), 10);
    EXPECT_EQ(image.GetHeight(), 6);

    ZeBitmap& first = image.Get();
    EXPECT_TRUE(image.IsLoaded());
    EXPECT_EQ(image.GetLoadCount(), 1);
    EXPECT_EQ(Words(first), Expected(m_pattern, Brighter(), true));

    // Later calls return the same pixels without reading the file again, even when it is gone.
    std::filesystem::remove(Path("knob.zimg"));
    // Comparing addresses shows that Get hands out the stored bitmap itself, so a reference taken
    // earlier stays good across later calls.
    EXPECT_EQ(&image.Get(), &first);
    EXPECT_EQ(image.GetLoadCount(), 1);
}

TEST_F(ZeDeferredImageTest, OtherFormatsAndMissingZIMGFilesLoadAtOnce)
{
    m_pattern.SavePNGFile(ZePath("plain.png"));
    m_pattern.SavePNGFile(ZePath("fallback.png"));
    struct Case
    {
        const char* name;
        const char* given;
        const char* kept;
        bool bleedKept;
    };
    // Bleeding is never applied to pixels loaded at once.
    const Case cases[] = {
        {"a PNG file, bleed dropped", "plain.png", "plain.png", false},
        {"a bare name without its ZIMG file", "fallback", "fallback.png", true},
        {"a ZIMG name without its file", "fallback.ZIMG", "fallback.png", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeDeferredImage image;
        image.SetFile(ZePath(c.given), Brighter(), true);
        EXPECT_TRUE(image.IsLoaded());
        // The count is already 1 before Get is called and must still be 1 afterwards, so the
        // immediate load is the only one.
        EXPECT_EQ(image.GetLoadCount(), 1);
        EXPECT_EQ(image.GetBleed(), c.bleedKept);
        EXPECT_EQ(image.GetPath(), ZePath(c.kept));
        EXPECT_EQ(Words(image.Get()), Expected(m_pattern, Brighter(), false));
        EXPECT_EQ(image.GetLoadCount(), 1);
    }
}

TEST_F(ZeDeferredImageTest, MemoryBlocksAndCopiesLoadOnFirstUse)
{
    // Declared before the images, so the block outlives them and is still there when the late load
    // reads it. The source likewise comes before the copy that refers to it.
    const std::vector<uint8_t> bytes = ZIMGBytes(m_pattern);
    ZeDeferredImage source;
    source.SetData(bytes.data(), static_cast<int64_t>(bytes.size()), ZeColorAdjustment{}, false);
    ZeDeferredImage copy;
    copy.SetCopyOf(source, Brighter(), false);
    EXPECT_EQ(copy.GetWidth(), 10);
    EXPECT_EQ(copy.GetHeight(), 6);
    // Asked after the copy gave its size: a copy passes on the source's size without making the
    // source load.
    EXPECT_FALSE(source.IsLoaded());

    // The copy loads its source first and adjusts only its own pixels.
    EXPECT_EQ(Words(copy.Get()), Expected(m_pattern, Brighter(), false));
    EXPECT_TRUE(source.IsLoaded());
    EXPECT_EQ(Words(source.Get()), Words(m_pattern));
    // The source was needed twice, by the copy's load and by the direct Get, yet it was decoded
    // once.
    EXPECT_EQ(source.GetLoadCount(), 1);
    EXPECT_EQ(copy.GetLoadCount(), 1);
}

TEST_F(ZeDeferredImageTest, ResourceLibraryEntriesRegisterAsNamedImages)
{
    WriteZIMG("knob.zimg", m_pattern);
    WriteZIMG("led.zimg", MakePattern(4, 4, true));
    const std::string definition = "<lib><resources>"
                                   "<resource id=\"Knob\" filename=\"knob.zimg\"/>"
                                   "<resource id=\"led\" filename=\"led.zimg\"/>"
                                   "</resources></lib>";
    WriteFileBytes(Path("definition.xml"), std::vector<uint8_t>(definition.begin(), definition.end()));
    ZeResourceLibrary::BuildToFile(ZePath("definition.xml"), ZePath("images.zerf"));
    ZeResourceLibrary library;
    library.LoadFromFile(ZePath("images.zerf"));

    // A style's cache and the framework's global map, both filled from the library's blocks.
    ZeDeferredImageMap cache;
    for (const char* name : {"Knob", "led"})
    {
        ZeMemoryStream& bytes = library.GetResource(Z(name)).GetMemoryStream();
        // The two entries go to different maps on purpose, so that the lookups below can show
        // which map was searched.
        ZeDeferredImageMap& map = std::string(name) == "led" ? ZeDeferredImage::GetGlobalMap() : cache;
        ZeDeferredImage* image = ZeDeferredImage::RegisterData(map, Z(name), bytes.GetData(), bytes.GetSize());
        ASSERT_NE(image, nullptr);
        EXPECT_FALSE(image->IsLoaded());
    }

    // Names compare ignoring case; without a folder only the maps are asked.
    ZeImageVariants variants;
    // "KNOB" is found in the cache, while "LED" is given no cache and must come from the global
    // map.
    EXPECT_TRUE(variants.AddImage(Z("KNOB"), &cache, ZeColorAdjustment{}, ZeString()));
    EXPECT_TRUE(variants.AddImage(Z("LED"), nullptr, ZeColorAdjustment{}, ZeString()));
    EXPECT_FALSE(variants.AddImage(Z("missing"), &cache, ZeColorAdjustment{}, ZeString()));
    // A folder without a cache finds nothing either and gives false. With both given, a missing
    // file is an exception, as the test of numbered names shows.
    EXPECT_FALSE(variants.AddImage(Z("missing"), nullptr, ZeColorAdjustment{}, Folder()));
    ASSERT_EQ(variants.Count(), 2);
    // Each image goes to the front of the list, so "KNOB", added first, has moved to index 1.
    EXPECT_EQ(Words(variants.GetImage(1)->Get()), Words(m_pattern));
    EXPECT_EQ(Words(variants.GetImage(0)->Get()), Words(MakePattern(4, 4, true)));
}

// ---- Damaged and missing sources ------------------------------------------------------------------

TEST_F(ZeDeferredImageTest, FailedLoadsReportOnceAndLeaveTheImageLoaded)
{
    std::vector<uint8_t> damaged = ZIMGBytes(m_pattern);
    // Cutting the tail leaves the header whole. Setting the source therefore succeeds, and the
    // damage shows only when Get decodes the pixels.
    damaged.resize(damaged.size() - 10);
    WriteFileBytes(Path("damaged.zimg"), damaged);
    WriteZIMG("vanishing.zimg", m_pattern);

    ZeDeferredImage fromFile;
    fromFile.SetFile(ZePath("damaged"), ZeColorAdjustment{}, false);
    ZeDeferredImage fromMissingFile;
    fromMissingFile.SetFile(ZePath("vanishing"), ZeColorAdjustment{}, false);
    // The file has to exist while SetFile runs; otherwise the image would turn to a PNG file and
    // fail right there. Removing it afterwards moves the failure into Get.
    std::filesystem::remove(Path("vanishing.zimg"));
    ZeDeferredImage fromData;
    fromData.SetData(damaged.data(), static_cast<int64_t>(damaged.size()), ZeColorAdjustment{}, true);
    ZeDeferredImage damagedSource;
    damagedSource.SetData(damaged.data(), static_cast<int64_t>(damaged.size()), ZeColorAdjustment{}, false);
    ZeDeferredImage fromCopy;
    // The copy gets a damaged source of its own instead of fromData, which has already reported
    // its error by the time the copy is tested.
    fromCopy.SetCopyOf(damagedSource, Brighter(), false);

    struct Case
    {
        const char* name;
        // A reference, so that the failed state stays with the image declared above and Get can
        // still be called through a const Case.
        ZeDeferredImage& image;
        std::string message;
    };
    const Case cases[] = {
        {"a damaged ZIMG file", fromFile, "Error loading image " + Path("damaged.zimg") + "."},
        {"a ZIMG file gone before first use", fromMissingFile, "Error loading image " + Path("vanishing.zimg") + "."},
        {"a damaged block", fromData, "Error loading image from a data storage."},
        {"a copy of a damaged block", fromCopy, "Error loading image from a copy."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.image.IsLoaded());
        // The caller sees one message naming the kind of source. For the copy that is the copy's
        // own message, not the one its source would give for a data storage.
        ExpectZeFailure([&] { c.image.Get(); }, c.message, 0);
        EXPECT_TRUE(c.image.IsLoaded());
        // No second attempt, no second error.
        EXPECT_NO_THROW(c.image.Get());
        // A failed attempt counts as a load. That is what keeps a damaged image from being decoded
        // again at each use.
        EXPECT_EQ(c.image.GetLoadCount(), 1);
    }
    // The copy's source failed inside the copy's load; it stays loaded too.
    EXPECT_TRUE(damagedSource.IsLoaded());
    EXPECT_NO_THROW(damagedSource.Get());
}

TEST_F(ZeDeferredImageTest, UnreadableSourcesFailWhenTheyAreSet)
{
    std::vector<uint8_t> wrongMagic = ZIMGBytes(m_pattern);
    wrongMagic[0] = 'X';
    // The first four bytes are right but the header ends too early, so this fails while reading
    // and not at the check of those bytes, with another message and code.
    const std::vector<uint8_t> shortHeader = {'Z', 'I', 'M', 'G', 10, 0};
    WriteFileBytes(Path("header.zimg"), shortHeader);

    ZeDeferredImage image;
    ExpectZeFailure([&] { image.SetData(wrongMagic.data(), int64_t(wrongMagic.size()), ZeColorAdjustment{}, false); },
                    "ZIMG file is corrupt.", 0);
    ExpectZeFailure([&] { image.SetData(shortHeader.data(), int64_t(shortHeader.size()), ZeColorAdjustment{}, false); },
                    "Could not read the required data from stream.", 256);
    ExpectZeFailure([&] { image.SetFile(ZePath("header"), ZeColorAdjustment{}, false); },
                    "Could not read the required data from stream.", 256);
    // Neither the ZIMG file nor the PNG file that stands in for it.
    ExpectZeFailure([&] { image.SetFile(ZePath("nothing"), ZeColorAdjustment{}, false); },
                    "Could not load image \"" + Path("nothing.png") + "\".", 0);
    ExpectZeFailure([&] { image.SetFile(ZePath("nothing.jpg"), ZeColorAdjustment{}, false); },
                    "Could not load image \"" + Path("nothing.jpg") + "\".", 0);

    // A failed registration inserts nothing.
    ZeDeferredImageMap map;
    // The header is read before the entry is added, so a block that cannot be read leaves the map
    // as it was.
    EXPECT_THROW(ZeDeferredImage::RegisterData(map, Z("bad"), wrongMagic.data(), int64_t(wrongMagic.size())),
                 ZeException);
    EXPECT_EQ(map.Count(), 0);
}

// ---- Variants ---------------------------------------------------------------------------------------

std::vector<std::string> Widths(const ZeImageVariants& variants)
{
    std::vector<std::string> widths;
    // Index 0 is the front, so the widths are listed in the order in which GetForSize considers
    // the entries.
    for (int32_t i = 0; i < variants.Count(); ++i)
        widths.push_back(std::to_string(variants.GetImage(i)->GetWidth()));
    return widths;
}

TEST_F(ZeDeferredImageTest, NumberedNamesAddTheFollowingSizesFrontFirst)
{
    // The width tells the files apart: knobN is N * 10 pixels wide.
    for (int n : {1, 2, 3, 5, 7, 8})
        WriteZIMG(n == 1 ? "knob.zimg" : "knob" + std::to_string(n) + ".zimg", MakePattern(n * 10, 2, true));
    // 2147483647 is the largest int32_t, and adding 1 to look for the next name would overflow.
    // The file numbered one lower exists as well and must not be picked up, since a series only
    // counts upwards.
    WriteZIMG("led2147483647.zimg", MakePattern(9, 2, true));
    WriteZIMG("led2147483646.zimg", MakePattern(11, 2, true));
    struct Case
    {
        const char* name;
        std::vector<std::string> widths;
    };
    // A name without a number continues at 2. For "knob" the files knob2 and knob3 follow and
    // knob4 ends the search, so 5, 7 and 8 are never reached. Each find goes to the front, which
    // puts the largest number first.
    const Case cases[] = {
        {"knob", {"30", "20", "10"}}, // a missing knob4 ends the series
        {"knob7", {"80", "70"}},      // knob8 follows knob7, knob9 is missing
        {"knob3", {"30"}},            // knob4 is missing
        {"led2147483647", {"9"}},     // no number follows the largest
        {"", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeDeferredImageMap cache;
        ZeImageVariants variants;
        variants.AddNumberedImages(Z(c.name), &cache, ZeColorAdjustment{}, Folder());
        EXPECT_EQ(Widths(variants), c.widths);
    }

    // The first name is no numbered size: a missing file is an error, as for a single image.
    ZeDeferredImageMap cache;
    ZeImageVariants variants;
    ExpectZeFailure([&] { variants.AddNumberedImages(Z("unknown"), &cache, ZeColorAdjustment{}, Folder()); },
                    "Could not load image \"" + Path("unknown.png") + "\".", 0);
    // The exception leaves both the list and the cache without a half-made entry.
    EXPECT_EQ(variants.Count(), 0);
    EXPECT_EQ(cache.Count(), 0);
}

TEST_F(ZeDeferredImageTest, AdjustedImagesAreSharedCopiesOfOneSource)
{
    WriteZIMG("knob.zimg", m_pattern);
    ZeDeferredImageMap cache;
    ZeImageVariants first;
    ZeImageVariants second;
    ZeImageVariants plain;
    ASSERT_TRUE(first.AddImage(Z("knob"), &cache, Brighter(), Folder()));
    ASSERT_TRUE(second.AddImage(Z("Knob"), &cache, Brighter(), Folder()));
    // An adjustment that is not active needs no copy, so this list gets the source entry itself.
    ASSERT_TRUE(plain.AddImage(Z("knob"), &cache, ZeColorAdjustment{}, Folder()));

    // A copy is registered under the image name, "#" and the key text of its adjustment, so images
    // with different adjustments can share one cache. "Knob" finds the same entry as "knob"
    // because names compare ignoring case.
    ZeString key = Z("knob#");
    key.Append(Brighter().GetKeyText());
    // Find returns null for an unknown key, and the next line follows the pointer, hence ASSERT.
    ASSERT_NE(cache.Find(key), nullptr);
    ZeDeferredImage* adjusted = cache.Find(key)->get();
    ZeDeferredImage* source = cache.Find(Z("knob"))->get();
    // Three calls made two entries: the source and one adjusted copy that the first two lists
    // share.
    EXPECT_EQ(cache.Count(), 2);
    EXPECT_EQ(first.GetImage(0), adjusted);
    EXPECT_EQ(second.GetImage(0), adjusted);
    EXPECT_EQ(plain.GetImage(0), source);
    EXPECT_EQ(adjusted->GetSource(), source);
    EXPECT_EQ(Words(first.GetForSize(10, false)), Expected(m_pattern, Brighter(), false));
    EXPECT_EQ(Words(plain.GetForSize(10, false)), Words(m_pattern));

    // Without a cache there is nowhere to register a copy: the image itself is used.
    const std::vector<uint8_t> bytes = ZIMGBytes(m_pattern);
    ZeDeferredImage* led =
        ZeDeferredImage::RegisterData(ZeDeferredImage::GetGlobalMap(), Z("led"), bytes.data(), int64_t(bytes.size()));
    ZeImageVariants global;
    ASSERT_TRUE(global.AddImage(Z("led"), nullptr, Brighter(), ZeString()));
    EXPECT_EQ(global.GetImage(0), led);
    // The adjustment asked for has no effect on this path; the pixels are the plain pattern.
    EXPECT_EQ(Words(global.GetForSize(10, false)), Words(m_pattern));
}

TEST_F(ZeDeferredImageTest, SizeChoiceTakesTheFirstWideEnoughEntryAndHalves)
{
    WriteZIMG("big.zimg", MakePattern(64, 64, false));
    WriteZIMG("mid.zimg", MakePattern(32, 20, false));
    WriteZIMG("small.zimg", MakePattern(16, 10, false));
    WriteZIMG("tiny.zimg", MakePattern(6, 6, false));
    ZeDeferredImageMap cache;

    // Front first: small (16), mid (32), big (64).
    ZeImageVariants variants;
    // Added from large to small, because each new entry goes in front of the others and the choice
    // takes the first that is wide enough.
    for (const char* name : {"big", "mid", "small"})
        ASSERT_TRUE(variants.AddImage(Z(name), &cache, ZeColorAdjustment{}, Folder()));
    struct Case
    {
        const char* name;
        int32_t size;
        int32_t width;
    };
    // An entry serves sizes up to its width + 2. Size 18 still fits 16, 19 goes on to 32, and 35
    // exceeds 32 + 2 = 34 and takes 64. When none fits, the last entry is used.
    const Case cases[] = {
        {"inside the first", 5, 16},    {"width + 2 still fits", 18, 16}, {"next entry", 19, 32},
        {"last entry's limit", 35, 64}, {"beyond every entry", 500, 64},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(variants.GetForSize(c.size, false).GetWidth(), c.width);
    }
    // With halving switched off, choosing a size never adds entries.
    EXPECT_EQ(variants.Count(), 3);

    // An only entry narrower than 8 is still the fallback.
    ZeImageVariants narrow;
    ASSERT_TRUE(narrow.AddImage(Z("tiny"), &cache, ZeColorAdjustment{}, Folder()));
    EXPECT_EQ(narrow.GetForSize(3, true).GetWidth(), 6);
    EXPECT_EQ(narrow.Count(), 1);

    // Halving keeps making smaller entries at the front.
    ZeImageVariants halving;
    ASSERT_TRUE(halving.AddImage(Z("big"), &cache, ZeColorAdjustment{}, Folder()));
    // Half of 64 is 32, and 32 + 2 = 34 covers size 20, so one halving is made. The next would
    // give 16 + 2 = 18, too small for 20, and the result stays at 32.
    const ZeBitmap& half = halving.GetForSize(20, true);
    EXPECT_EQ(half.GetWidth(), 32);
    EXPECT_EQ(half.GetHeight(), 32);
    ZeBitmap expected;
    expected.HalveFrom(MakePattern(64, 64, false));
    EXPECT_EQ(Words(half), Words(expected));
    EXPECT_EQ(halving.GetForSize(10, true).GetWidth(), 16);
    // The halved sizes stay in the list, so the second request could start from 32 instead of 64,
    // and later requests find both ready.
    EXPECT_EQ(Widths(halving), (std::vector<std::string>{"16", "32", "64"}));
    // 16 / 2 + 2 = 10 < 11: no further halving.
    EXPECT_EQ(halving.GetForSize(11, true).GetWidth(), 16);
    EXPECT_EQ(halving.Count(), 3);

    // Odd sides are not halved.
    ZeImageVariants odd;
    // One odd side is enough to rule halving out: the width 64 could be split, the height 63 could
    // not.
    WriteZIMG("odd.zimg", MakePattern(64, 63, false));
    ASSERT_TRUE(odd.AddImage(Z("odd"), &cache, ZeColorAdjustment{}, Folder()));
    EXPECT_EQ(odd.GetForSize(10, true).GetWidth(), 64);
}

TEST_F(ZeDeferredImageTest, InsertClampsAndOwns)
{
    ZeImageVariants variants;
    ZeDeferredImage borrowed;
    // An index outside the list is clamped to its ends. 5 becomes 0 in the empty list, -3 becomes
    // 0 and pushes the first entry to 1, and inserting at 1 pushes it on to 2. The last argument
    // hands over ownership: it is false for the image on the stack, which the list must not
    // delete, and true for the two made with new.
    variants.Insert(5, &borrowed, false);
    variants.Insert(-3, new ZeDeferredImage, true);
    variants.Insert(1, new ZeDeferredImage, true);
    ASSERT_EQ(variants.Count(), 3);
    EXPECT_EQ(variants.GetImage(2), &borrowed);
}

// ---- Alpha operations -------------------------------------------------------------------------------

TEST(ZeBitmapAlphaOperation, NamesParseIgnoringCase)
{
    struct Case
    {
        const char* text;
        int32_t code;
    };
    const Case cases[] = {{"", 0},           {"None", 0},   {"set", 256},  {"ADD", 512},
                          {"Subtract", 768}, {"max", 1024}, {"Min", 1280}, {"mul", 1536}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ZeBitmap::ParseAlphaOperation(Z(c.text)), c.code);
    }
    // Only whole names count: neither a longer word that begins with a known name nor one with a
    // leading blank is accepted, and the error quotes the text unchanged.
    for (const char* text : {"Multiply", "Maximum", " max"})
    {
        SCOPED_TRACE(text);
        ExpectZeFailure([&] { ZeBitmap::ParseAlphaOperation(Z(text)); },
                        std::string("Invalid alpha operation string to parse (") + text + ").", 0);
    }
}

// ---- Concurrent first use ---------------------------------------------------------------------------

TEST_F(ZeDeferredImageTest, ConcurrentFirstUseLoadsOnceAndEveryoneSeesTheSamePixels)
{
    const ZeBitmap pattern = MakePattern(48, 40, false);
    const std::vector<uint8_t> bytes = ZIMGBytes(pattern);
    std::vector<uint8_t> damaged = bytes;
    // Half the block is gone but the header is intact, so SetData accepts it and the error arises
    // inside the threads.
    damaged.resize(damaged.size() / 2);
    const std::vector<uint32_t> plainWords = Words(pattern);
    const std::vector<uint32_t> adjustedWords = Expected(pattern, Brighter(), false);
    constexpr int kThreads = 4;

    for (int round = 0; round < 25; ++round)
    {
        SCOPED_TRACE(round);
        // An image loads only once in its life, so each round needs new ones to have a first use
        // to compete for.
        ZeDeferredImage source;
        source.SetData(bytes.data(), int64_t(bytes.size()), ZeColorAdjustment{}, false);
        ZeDeferredImage copy;
        copy.SetCopyOf(source, Brighter(), false);
        ZeDeferredImage broken;
        broken.SetData(damaged.data(), int64_t(damaged.size()), ZeColorAdjustment{}, false);

        // Holds each thread until all four have arrived, so that their first calls fall as close
        // together as possible.
        std::latch start(kThreads);
        std::atomic<int> failures{0};
        std::atomic<int> brokenErrors{0};
        // Sized before the threads start, with one slot per thread; writing to different elements
        // needs no lock.
        std::vector<std::vector<uint32_t>> seen(kThreads);
        std::vector<int32_t> widths(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
        {
            // t is captured by value because the loop goes on changing it. Everything else is
            // captured by reference, so the threads must be joined before the round ends.
            threads.emplace_back(
                [&, t]
                {
                    start.arrive_and_wait();
                    // Half the threads go through the copy first, so source and copy load at once.
                    widths[t] = (t % 2 == 0 ? copy : source).GetWidth();
                    ZeDeferredImage& first = t % 2 == 0 ? copy : source;
                    // Even threads load the copy, which in turn loads the source, while odd
                    // threads load the source directly. Both ways must end without a deadlock and
                    // without a second load.
                    first.Get();
                    seen[t] = Words(copy.Get());
                    if (Words(source.Get()) != plainWords)
                        failures.fetch_add(1);
                    // Caught inside the thread, because an exception that leaves a thread's
                    // function ends the whole program.
                    try
                    {
                        broken.Get();
                    }
                    catch (const ZeException&)
                    {
                        brokenErrors.fetch_add(1);
                    }
                });
        }
        for (std::thread& thread : threads)
            thread.join();

        EXPECT_EQ(failures.load(), 0);
        // Only the thread that loaded the damaged block reports it.
        EXPECT_EQ(brokenErrors.load(), 1);
        EXPECT_EQ(source.GetLoadCount(), 1);
        EXPECT_EQ(copy.GetLoadCount(), 1);
        EXPECT_EQ(broken.GetLoadCount(), 1);
        for (int t = 0; t < kThreads; ++t)
        {
            EXPECT_EQ(seen[t], adjustedWords);
            // Before loading the size read ahead, after it the bitmap's: the same for a sound image.
            EXPECT_EQ(widths[t], 48);
        }
    }
}

} // namespace
