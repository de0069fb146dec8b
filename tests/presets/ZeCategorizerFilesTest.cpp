// Tests of the categorizer's files: enciphered item files, "cache.dat" in its states, favourites,
// preset counts, thumbnails and the file times the cache compares.
#include "core/files/ZeFile.h"
#include "graphics/ZeBitmap.h"
#include "io/ZeCryptoStream.h"
#include "io/ZeFileStream.h"
#include "io/ZeZLIBStream.h"
#include "tests/presets/ZeCategorizerTestSupport.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace
{
// Kept outside the recorder because its logging lambda captures nothing and can reach only
// globals. The lines stay readable after the recorder is gone, until the next one clears them.
std::vector<std::string> g_log;

/// Records the debug log for the scope.
class LogRecorder
{
public:
    // Installs the recording function and keeps the one it replaces, which the destructor puts
    // back. Nested recorders would have to end in reverse order, and they would share g_log.
    LogRecorder()
    {
        g_log.clear();
        m_previous = ZeSetDebugLogFunction([](const ZeString& text) { g_log.push_back(text.ToUTF8()); });
    }
    ~LogRecorder() { ZeSetDebugLogFunction(m_previous); }

private:
    ZeDebugLogFunction m_previous;
};

class ZeCategorizerFilesTest : public ZeCategorizerTest
{
protected:
    /// A fresh categorizer on the same folder, rebuilt.
    std::unique_ptr<ZeCategorizer> Rebuilt() const
    {
        // Nothing is taken over from m_categorizer, so whatever the new object knows about the
        // items comes from the folder. LoadCache does the rebuild and fills the report that the
        // tests read.
        auto categorizer = std::make_unique<ZeCategorizer>();
        Configure(*categorizer);
        categorizer->LoadCache();
        return categorizer;
    }
    // The cache is loaded directly as a tree, without the cipher and inflate steps that an item
    // file needs.
    void ReadCache(ZeXMLElement& cache) const { cache.LoadFromFile(Z(Folder("cache.dat"))); }
};
} // namespace

TEST_F(ZeCategorizerFilesTest, ItemFileIsBlowfishOverZlibOverTheTree)
{
    // The state 0b10 selects flag 1 of the first category. It comes back below as include[0], read
    // from the file's tree and not from the item list.
    Store("Sub/Pad.dev", 0b10);
    // Deciphered with the key and inflated, the bytes are a ZBL tree.
    ZeFileStream file(Z(Folder("Sub/Pad.dev")), ZeFileStream::kRead);
    // The streams form a chain: a read from zlib pulls bytes through the cipher, which pulls them
    // from the file. The key has to be set before the first read. As locals are destroyed in
    // reverse order, each stream goes before the one it points to.
    ZeBlowfishStream cipher(&file, 0);
    cipher.SetKeyText("Categorizer test key");
    ZeZLIBStream zlib;
    zlib.Open(&cipher, false, 100);
    uint8_t magic[4] = {};
    ASSERT_EQ(zlib.Read(magic, 4), 4);
    EXPECT_EQ(std::memcmp(magic, ZeXMLElement::kZBLMagic, 4), 0);

    ZeXMLElement element;
    m_categorizer.LoadItemFile("Sub/Pad.dev", element);
    EXPECT_EQ(U(element.GetName()), "Device");
    EXPECT_EQ(element.GetAttributeString("Gain", ZeString()).ToInt(), 3);
    ZeDeviceInfo info;
    LoadCategoryItemInfo(info, element);
    EXPECT_EQ(U(info.Author), "Author of Sub/Pad.dev");
    ZeCategoryState state;
    m_categorizer.LoadCategoryState(state, element);
    EXPECT_EQ(state.include[0], 0b10u);

    // Another key cannot read it: the system's invalid-content error, not garbage.
    ZeCategorizer other;
    Configure(other);
    // Has to follow Configure, which already supplies the working key: the categorizers made by
    // Rebuilt read item files with no other key call.
    other.SetKeyText("wrong key");
    ZeXMLElement wrong;
    // A try block is used instead of EXPECT_THROW because the error code is checked too. FAIL
    // returns from the test, so a successful read cannot slip through.
    try
    {
        other.LoadItemFile("Sub/Pad.dev", wrong);
        FAIL() << "read with the wrong key";
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetCode(), 256);
    }
}

TEST_F(ZeCategorizerFilesTest, ColdRebuildReadsEveryFileAndWarmRebuildOnlyTheCache)
{
    Store("A.dev", 1);
    Store("Sub/B.dev", 2);
    // With no cache the rebuild has only the item files to go by, so both are read and the cache
    // is written anew.
    std::filesystem::remove(Folder("cache.dat"));

    auto cold = Rebuilt();
    EXPECT_EQ(ItemNames(*cold), "A.dev,Sub/B.dev");
    EXPECT_EQ(cold->GetRebuildReport().filesRead, 2);
    EXPECT_TRUE(cold->GetRebuildReport().cacheWritten);
    EXPECT_EQ(cold->FindItem("Sub/B.dev")->state.include[0], 2u);
    EXPECT_TRUE(std::filesystem::exists(Folder("cache.dat")));

    auto warm = Rebuilt();
    EXPECT_EQ(ItemNames(*warm), "A.dev,Sub/B.dev");
    EXPECT_EQ(warm->GetRebuildReport().filesRead, 0);
    EXPECT_FALSE(warm->GetRebuildReport().cacheWritten);
    EXPECT_EQ(warm->FindItem("Sub/B.dev")->state.include[0], 2u);
    // The cache supplies the category state but not the device information, so the item starts
    // with infoLoaded at 0 and EnsureItemInfo has to fetch the rest.
    EXPECT_EQ(warm->FindItem("A.dev")->infoLoaded, 0);
    // Device information is read on demand.
    warm->EnsureItemInfo(*warm->FindItem("A.dev"));
    EXPECT_EQ(U(warm->FindItem("A.dev")->info.Author), "Author of A.dev");

    // A file copied in since is read, and the cache lists it again.
    std::filesystem::copy_file(Folder("A.dev"), Folder("C.dev"));
    // A.dev and Sub/B.dev still match their cache entries, so C.dev is the one file read. The new
    // entry is what makes the cache be written.
    auto added = Rebuilt();
    EXPECT_EQ(ItemNames(*added), "A.dev,C.dev,Sub/B.dev");
    EXPECT_EQ(added->GetRebuildReport().filesRead, 1);
    EXPECT_TRUE(added->GetRebuildReport().cacheWritten);
    ZeXMLElement cache;
    ReadCache(cache);
    EXPECT_EQ(cache.CountSubItems(ZeString("Item")), 3);
}

TEST_F(ZeCategorizerFilesTest, CacheEntryOfAGoneFileIsDroppedWithoutRewriting)
{
    Store("A.dev");
    Store("B.dev");
    Rebuilt(); // counts the presets, so that the cache holds nothing left to update
    std::filesystem::remove(Folder("B.dev"));
    auto categorizer = Rebuilt();
    EXPECT_EQ(ItemNames(*categorizer), "A.dev");
    // The entry of B.dev stays in "cache.dat" for now. It does no harm there, because an entry
    // whose file is gone yields no item.
    EXPECT_FALSE(categorizer->GetRebuildReport().cacheWritten);
}

TEST_F(ZeCategorizerFilesTest, CacheOfAChangedFileTimeRereadsThatFile)
{
    Store("A.dev", 1);
    Store("B.dev", 2);
    ZeXMLElement cache;
    ReadCache(cache);
    ZeXMLElement* entry =
        cache.FindSubItemByAttribute(ZeString("Item"), ZeString("Name"), ZeVariant(ZeString("B.dev")));
    ASSERT_NE(entry, nullptr);
    // The two edits work together: the wrong time has to make the entry invalid, and the false
    // state 99 would show up if the entry were used all the same. Getting 2 back proves that the
    // state came from the item file.
    entry->SetAttribute("Time", ZeVariant(ZeString("2001-02-03 04:05:06")));
    entry->SetAttribute("C0", ZeVariant(int64_t(99)));
    cache.SaveToFile(Z(Folder("cache.dat")), false);
    auto categorizer = Rebuilt();
    EXPECT_EQ(categorizer->GetRebuildReport().filesRead, 1);
    EXPECT_EQ(categorizer->FindItem("B.dev")->state.include[0], 2u);
    EXPECT_TRUE(categorizer->GetRebuildReport().cacheWritten);
}

TEST_F(ZeCategorizerFilesTest, MissingDamagedOrOldCacheRebuildsFromTheItemFiles)
{
    // Says what happens to the cache before the rebuild: Missing deletes it, Bytes overwrites it
    // with the case's bytes, and Valid leaves it as saved, so that only the version differs.
    enum class Cache
    {
        Missing,
        Bytes,
        Valid,
    };
    struct Case
    {
        const char* name;
        Cache cache;
        std::string bytes;
        const char* version;
    };
    // The damaged entry needs its explicit length: built from the literal alone, the string would
    // end at the leading zero byte and be empty. The 12 bytes are the zero, "ZBL", the byte 7 and
    // the seven letters of "garbage".
    const Case cases[] = {
        {"missing", Cache::Missing, "", "1"},
        {"damaged ZBL", Cache::Bytes, std::string("\0ZBL\x07garbage", 12), "1"},
        {"not a tree", Cache::Bytes, "plain words", "1"},
        {"other version", Cache::Valid, "", "2"},
    };
    Store("A.dev", 1);
    Store("B.dev", 4);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each round starts from an intact cache, since the round before has left one behind that
        // was damaged, removed or rewritten.
        m_categorizer.SaveCache();
        if (c.cache == Cache::Missing)
            std::filesystem::remove(Folder("cache.dat"));
        else if (c.cache == Cache::Bytes)
            WriteFile(Folder("cache.dat"), c.bytes);
        ZeCategorizer categorizer;
        Configure(categorizer);
        // Must come before LoadCache, which compares the version with the one in the cache and
        // also writes it to the new cache.
        categorizer.SetVersion(ZeString::FromLatin1(c.version));
        categorizer.LoadCache();
        EXPECT_EQ(ItemNames(categorizer), "A.dev,B.dev");
        EXPECT_FALSE(categorizer.GetRebuildReport().cacheUsed);
        EXPECT_EQ(categorizer.GetRebuildReport().filesRead, 2);
        EXPECT_EQ(categorizer.FindItem("B.dev")->state.include[0], 4u);
        // The cache is written again, in the categorizer's version.
        ZeXMLElement cache;
        ReadCache(cache);
        EXPECT_EQ(U(cache.GetAttributeString("Version", ZeString())), c.version);
        EXPECT_EQ(cache.CountSubItems(ZeString("Item")), 2);
    }
}

TEST_F(ZeCategorizerFilesTest, UnreadableItemFileIsSkippedAndLoggedWithoutTheKey)
{
    Store("A.dev", 1);
    Store("C.dev", 1);
    // Two kinds of unreadable file: one with content that does not decipher to a tree, and one
    // with no content at all. Both have to be skipped without stopping the rebuild, as C.dev comes
    // after B.dev and is still listed.
    WriteFile(Folder("B.dev"), "not enciphered at all, just text");
    WriteFile(Folder("D.dev"), "");
    std::filesystem::remove(Folder("cache.dat"));
    // Has to exist before the rebuild, since the messages are logged while the files are read.
    LogRecorder log;
    auto categorizer = Rebuilt();
    EXPECT_EQ(ItemNames(*categorizer), "A.dev,C.dev");
    EXPECT_EQ(categorizer->GetRebuildReport().filesSkipped, 2);
    // An assertion that ends the test, because g_log[0] is read next and an empty log would make
    // that an invalid access.
    ASSERT_EQ(g_log.size(), 2u);
    EXPECT_NE(g_log[0].find("Device file \"B.dev\" could not be read"), std::string::npos) << g_log[0];
    for (const std::string& line : g_log)
        EXPECT_EQ(line.find("Categorizer test key"), std::string::npos) << line;
    // The skipped files stay out of the cache, so the next rebuild tries them again.
    ZeXMLElement cache;
    ReadCache(cache);
    EXPECT_EQ(cache.CountSubItems(ZeString("Item")), 2);
}

TEST_F(ZeCategorizerFilesTest, CacheKeepsHighFlagsPresetCountsAndTimes)
{
    ZeCategorizer categorizer;
    Configure(categorizer);
    // Bit 40 is lost if the value passes through 32 bits. Bit 63 is the sign bit of a signed
    // 64-bit number, so the attribute holds a negative value, and the cast back to uint64_t below
    // restores the same bits.
    const uint64_t high = (uint64_t(1) << 40) | (uint64_t(1) << 63);
    ZeCategoryState state;
    state.include[1] = high;
    ZeXMLElement content(ZeString("Device"));
    // Mood has only 5 flags; high bits survive the cache (64-bit "C" attributes) though not the
    // item file's named flags. The cache is what a warm rebuild reads.
    categorizer.StoreItem("A.dev", state, ZeDeviceInfo(), content);
    // Three presets: one at the top, one in a folder and one in an element of another name. Depth
    // and letter case do not matter to the count.
    WriteFile(Folder("A.presets"), "<r><preset/><folder><preset/><x><PRESET/></x></folder></r>");
    // Saved before anything has counted the presets, so the entry carries -1, the mark for "not
    // counted yet".
    categorizer.SaveCache();
    ZeXMLElement cache;
    ReadCache(cache);
    ZeXMLElement* entry = cache.FindSubItem(ZeString("Item"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(static_cast<uint64_t>(entry->GetAttributeString("C1", ZeString()).ToInt64()), high);
    EXPECT_EQ(entry->GetAttributeString("Presets", ZeString()).ToInt(), -1);
    EXPECT_EQ(entry->GetAttributeString("C2", ZeString("missing")).ToInt(), 0);

    auto warm = Rebuilt();
    ZeCategorizerItem* item = warm->FindItem("A.dev");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->state.include[1], high);
    // A count of -1 in the cache is counted now, which rewrites the cache.
    EXPECT_EQ(item->presetCount, 3);
    EXPECT_TRUE(warm->GetRebuildReport().cacheWritten);
    // The element was loaded before the warm rebuild, so this compares the item's time with the
    // text that the rebuild itself read.
    EXPECT_EQ(U(item->time.ToText()),
              U(ZeString(cache.FindSubItem(ZeString("Item"))->GetAttributeString("Time", ZeString()))));
}

TEST_F(ZeCategorizerFilesTest, PresetCounts)
{
    Store("A.dev");
    ZeCategorizerItem& item = *m_categorizer.FindItem("A.dev");
    // CountPresets returns whether the count changed, not whether there are presets. The first
    // call goes from -1 to 0 and returns true, the second finds 0 again and returns false.
    EXPECT_TRUE(m_categorizer.CountPresets(item));
    EXPECT_EQ(item.presetCount, 0);
    EXPECT_FALSE(m_categorizer.CountPresets(item));
    // The element "presets" is not counted, as the whole name has to match. That leaves the two
    // "preset" elements and the nested "Preset".
    WriteFile(Folder("A.presets"), "<r><preset/><d><preset/><d><Preset/></d></d><presets/></r>");
    EXPECT_TRUE(m_categorizer.CountPresets(item));
    EXPECT_EQ(item.presetCount, 3);
    WriteFile(Folder("A.presets"), "damaged <<");
    // A file that cannot be parsed raises no error and counts as 0, so the earlier 3 does not
    // survive.
    m_categorizer.CountPresets(item);
    EXPECT_EQ(item.presetCount, 0);
}

TEST_F(ZeCategorizerFilesTest, FavouritesAndUsedMarks)
{
    Store("A.dev");
    Store("B.dev");
    // The name is found regardless of letter case: the mark lands on B.dev. Both calls write at
    // once, since the rebuild below sees the marks without any save in between.
    m_categorizer.ToggleFavourite("b.DEV");
    m_categorizer.MarkUsed("A.dev");
    auto rebuilt = Rebuilt();
    EXPECT_EQ(rebuilt->FindItem("B.dev")->favourite, 1);
    EXPECT_EQ(rebuilt->FindItem("A.dev")->favourite, 0);
    EXPECT_EQ(rebuilt->FindItem("A.dev")->used, 1);
    EXPECT_EQ(rebuilt->FindItem("B.dev")->used, 0);

    // Unknown names change nothing and write nothing; marking a used item again writes nothing.
    std::filesystem::remove(Folder("Favourites.xml"));
    rebuilt->ToggleFavourite("Gone.dev");
    rebuilt->MarkUsed("A.dev");
    EXPECT_FALSE(std::filesystem::exists(Folder("Favourites.xml")));

    // A hand-made file with one favourite that no longer exists and one used mark. The rebuild
    // ignores the unknown name, and B.dev loses its earlier favourite mark because this file is
    // the only source of the marks.
    ZeXMLElement favourites(ZeString("Favourites"));
    favourites.AddSubItem(ZeString("item"))->GetValue() = ZeVariant(ZeString("Gone.dev"));
    favourites.AddSubItem(ZeString("used"))->GetValue() = ZeVariant(ZeString("B.dev"));
    favourites.SaveToFile(Z(Folder("Favourites.xml")), false);
    auto again = Rebuilt();
    EXPECT_EQ(again->FindItem("B.dev")->favourite, 0);
    EXPECT_EQ(again->FindItem("B.dev")->used, 1);
}

TEST_F(ZeCategorizerFilesTest, StoredItemsStayInNaturalOrder)
{
    // The names arrive out of order, so each new item has to be put in its place. Numbers compare
    // by value: "Take 2" comes before "Take 10", where a comparison by character would put "Take
    // 10" first.
    for (const char* name : {"Take 10.dev", "Take 2.dev", "Take 1.dev", "Bass.dev", "Take 3.dev", "Take 20.dev",
                             "Zed.dev", "Take 11.dev", "Alpha.dev"})
        Store(name);
    const std::string expected = "Alpha.dev,Bass.dev,Take 1.dev,Take 2.dev,Take 3.dev,Take 10.dev,Take 11.dev,"
                                 "Take 20.dev,Zed.dev";
    EXPECT_EQ(ItemNames(m_categorizer), expected);
    EXPECT_EQ(ItemNames(*Rebuilt()), expected);
}

TEST_F(ZeCategorizerFilesTest, FailedSaveKeepsTheOldItemFile)
{
    Store("A.dev", 1);
    const std::string before = ReadFile(Folder("A.dev"));
    ZeXMLElement content(ZeString("Device"));
    // ZBL cannot store a name holding a zero character: the write fails half-way.
    content.AddSubItem(ZeString::FromUTF16(u"bad\0name", 8));
    EXPECT_THROW(m_categorizer.StoreItem("A.dev", ZeCategoryState(), ZeDeviceInfo(), content), ZeException);
    EXPECT_EQ(ReadFile(Folder("A.dev")), before);
    // The call passed an empty state, so the old value 1 shows that the item in memory is left
    // alone too when the write fails.
    EXPECT_EQ(m_categorizer.FindItem("A.dev")->state.include[0], 1u);
    // A new item whose file cannot be written is not added.
    WriteFile(Folder("Blocked"), "a file where a folder should be");
    ZeXMLElement plain(ZeString("Device"));
    EXPECT_THROW(m_categorizer.StoreItem("Blocked/B.dev", ZeCategoryState(), ZeDeviceInfo(), plain), ZeException);
    EXPECT_EQ(m_categorizer.FindItem("Blocked/B.dev"), nullptr);
    // Neither failed write may leave a temporary file behind. The iterator does not enter
    // subfolders, so this looks at the top level, where A.dev is.
    for (const auto& entry : std::filesystem::directory_iterator(m_folder))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

TEST_F(ZeCategorizerFilesTest, Thumbnails)
{
    Store("A.dev");
    ZeCategorizerItem& item = *m_categorizer.FindItem("A.dev");
    struct Case
    {
        const char* name;
        int32_t width;
        int32_t height;
        bool fitBoth;
    };
    // Both pictures fill the whole thumbnail: the wide one scaled by 0.5 on both sides, the tall
    // one at its size and cut to its top 200 rows (pictures: top half blue, bottom half red).
    const Case cases[] = {{"640 x 400 fitted", 640, 400, true}, {"320 x 400 by width", 320, 400, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeBitmap picture(c.width, c.height);
        picture.Fill(ZeColor::FromRGBA(0, 0, 255));
        // The red rectangle names its last column and row, hence the -1. At a height of 400 it
        // covers rows 200 to 399. Halved, it fills thumbnail rows 100 to 199; cut at row 200, it
        // disappears entirely.
        picture.FillRect(ZeRect{0, c.height / 2, c.width - 1, c.height - 1}, ZeColor::FromRGBA(255, 0, 0));
        m_categorizer.MakeItemImage(item, picture, c.fitBoth);
        ASSERT_TRUE(item.thumbnail);
        EXPECT_EQ(item.thumbnail->GetWidth(), 320);
        EXPECT_EQ(item.thumbnail->GetHeight(), 200);
        EXPECT_EQ(item.imageLoaded, 1);
        // A new item that shares only the name with the first, so LoadItemImage has to obtain the
        // picture by name and not from the thumbnail already held.
        ZeCategorizerItem reloaded("A.dev");
        m_categorizer.LoadItemImage(reloaded);
        ASSERT_EQ(reloaded.imageLoaded, 1);
        ASSERT_EQ(reloaded.thumbnail->GetWidth(), 320);
        ASSERT_EQ(reloaded.thumbnail->GetHeight(), 200);
        // No black border: the corners hold the picture's colours (JPEG tolerance).
        const ZeColor top = reloaded.thumbnail->GetPixel(2, 2);
        const ZeColor bottom = reloaded.thumbnail->GetPixel(317, 197);
        EXPECT_GT(top.b, 200);
        EXPECT_LT(top.r, 60);
        if (c.fitBoth)
        {
            EXPECT_GT(bottom.r, 200);
            EXPECT_LT(bottom.b, 60);
        }
        else
            EXPECT_GT(bottom.b, 200); // the red half was cut off
    }
    // A missing picture is tried once.
    ZeCategorizerItem missing("Gone.dev");
    m_categorizer.LoadItemImage(missing);
    // The two fields are separate so that a failed attempt is remembered: imageTried is set
    // although there is no image.
    EXPECT_EQ(missing.imageTried, 1);
    EXPECT_EQ(missing.imageLoaded, 0);
}

TEST_F(ZeCategorizerFilesTest, ItemTimeIsTheBirthTimeOrTheModificationTime)
{
    Store("A.dev");
    // An old modification time: it becomes the item's time only where the file system keeps no
    // birth time.
    const ZeDateTime old(2001, 2, 3, 4, 5, 6);
    ZeFile::SetFileTimes(Z(Folder("A.dev")), nullptr, &old, nullptr);
    struct statx info = {};
    // A successful call does not mean that a birth time exists. The kernel reports in stx_mask
    // which fields it filled, and the branch below depends on that bit.
    ASSERT_EQ(statx(AT_FDCWD, Folder("A.dev").c_str(), 0, STATX_BTIME | STATX_MTIME, &info), 0);
    // Without the cache the item's time has to be taken from the file itself.
    std::filesystem::remove(Folder("cache.dat"));
    auto categorizer = Rebuilt();
    const ZeDateTime time = categorizer->FindItem("A.dev")->time;
    if (info.stx_mask & STATX_BTIME)
    {
        ZeDateTime birth;
        // The birth time counts seconds from 1970, so that year is passed as the base. The
        // nanoseconds are dropped, which fits the comparison as text to the second.
        birth.FromSecondsSince(info.stx_btime.tv_sec, 1970);
        EXPECT_EQ(U(time.ToText()), U(birth.ToText()));
        // Rules out that the modification time set above was used although a birth time is
        // available.
        EXPECT_NE(U(time.ToText()), "2001-02-03 04:05:06");
    }
    else
        EXPECT_EQ(U(time.ToText()), "2001-02-03 04:05:06");
}
