// Tests of the system font list: scanning, the scan cache and the name cache (written, read back,
// rebuilt when stale or damaged), lookups by face name and styles, families and font folders.
#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/module/ZeModule.h"
#include "graphics/fonts/ZeFont.h"
#include "io/xml/ZeXMLElement.h"
#include "tests/graphics/fonts/ZeFontTestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>

using ze::test::FontWorld;

namespace
{
class ZeFontListTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use m_dejaVu
    // without checking it again.
    void SetUp() override
    {
        m_dejaVu = ze::test::DejaVuSansPath();
        ASSERT_FALSE(m_dejaVu.IsEmpty()) << "DejaVu Sans is not installed (scripts/deps.sh installs it)";
    }

    // Ends the process's font state and starts it again, as a new run of the program would.
    void Restart()
    {
        // Releasing drops the font list held in memory, while the two cache files stay on disk.
        // Tests that edit a cache file call this so that the next scan reads the file again.
        ZeFont::ReleaseLibrary();
        ZeFont::InitializeLibrary();
    }

    static void LoadTree(const std::string& path, ZeXMLElement& tree) { tree.LoadFromFile(ZeString::FromUTF8(path)); }

    // Throws ZeException when nothing matches and fallback is false. No scan has to come first:
    // the lookup starts one itself if the name cache has no usable answer.
    ZeFontDescriptor Lookup(const char* name, bool bold, bool italic, bool fallback)
    {
        ZeFontDescriptor descriptor;
        ZeFont::GetSystemFontDescriptor(ZeString::FromLatin1(name), bold, italic, fallback, descriptor);
        return descriptor;
    }

    // GoogleTest builds a new fixture for each test, so each one gets its own FontWorld, ready
    // before SetUp runs.
    FontWorld m_world;
    ZeString m_dejaVu;
};

TEST_F(ZeFontListTest, FirstScanWritesTheCacheAndTheNextRunOpensNothing)
{
    ZeFont::EnsureSystemFontsScanned();
    const auto& list = ZeFont::GetSystemFontList();
    ASSERT_GT(list.Count(), 1);
    // Without a cache each listed font costs one opened file. The other tests use this count to
    // tell entries taken from the cache from files read again.
    EXPECT_EQ(ZeFont::GetLastScanOpenCount(), list.Count());
    for (int32_t i = 1; i < list.Count(); ++i)
        EXPECT_LE(list[i - 1]->Compare(*list[i]), 0) << "sorted by face name, then italic, then bold";

    ZeXMLElement cache;
    LoadTree(m_world.ScanCachePath(), cache);
    EXPECT_EQ(cache.GetName(), ZeString("ZeSystemFontCacheAll"));
    EXPECT_EQ(cache.CountSubItems("Font"), list.Count());
    ZeXMLElement* dejaVu = cache.FindSubItemByAttribute("Font", "Path", ZeVariant(m_dejaVu));
    ASSERT_NE(dejaVu, nullptr);
    // DejaVu calls its regular face "Book": as the regular-weight upright face it is the family's own.
    EXPECT_EQ(dejaVu->GetAttributeString("Face", ""), ZeString("DejaVu Sans"));
    // A style that is false is left out of the XML altogether, so a missing attribute is the
    // normal form and not damage.
    EXPECT_EQ(dejaVu->FindAttribute("I"), nullptr);
    EXPECT_EQ(dejaVu->FindAttribute("B"), nullptr);
    ZeXMLElement* bold =
        cache.FindSubItemByAttribute("Font", "Path", ZeVariant(ze::test::InstalledFontPath("DejaVu Sans", "Bold")));
    ASSERT_NE(bold, nullptr);
    EXPECT_TRUE(bold->FindAttribute("B")->GetValue().ToBool());

    const auto before = std::filesystem::last_write_time(m_world.ScanCachePath());
    Restart();
    ZeFont::EnsureSystemFontsScanned();
    // Zero opens shows that the whole list came from the cache file.
    EXPECT_EQ(ZeFont::GetLastScanOpenCount(), 0);
    EXPECT_EQ(ZeFont::GetSystemFontList().Count(), list.Count());
    EXPECT_EQ(std::filesystem::last_write_time(m_world.ScanCachePath()), before) << "nothing new: not rewritten";
}

TEST_F(ZeFontListTest, AScanBeforeTheLibraryStartsIsMadeAgainOnceItRuns)
{
    // A font asked for before FreeType runs (no module yet) finds no file it could describe.
    ZeFont::ReleaseLibrary();
    ZeFont::EnsureSystemFontsScanned();
    // Without FreeType the scan ends with an empty list and does not throw.
    EXPECT_EQ(ZeFont::GetSystemFontList().Count(), 0);
    ZeFont::InitializeLibrary();
    ZeFont::EnsureSystemFontsScanned();
    EXPECT_GT(ZeFont::GetSystemFontList().Count(), 1) << "the empty list is not kept for the process";
    // The lookup must work as well, not just the list, so an answer from the time before the start
    // must not linger.
    EXPECT_NO_THROW(Lookup("DejaVu Sans", false, false, false));
}

TEST_F(ZeFontListTest, DamagedOrForeignScanCacheIsRebuilt)
{
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    // The third entry is well-formed XML and fails only by its root name; its font must not be
    // taken over. The second has the right root but ends inside an attribute.
    const Case cases[] = {
        {"binary rubbish", std::string("\x01\x02\x03\xff\xfe rubbish", 12)},
        {"cut-off XML", "<?xml version=\"1.0\"?>\n<ZeSystemFontCacheAll>\n<Font Path=\"/x"},
        {"another tree", "<?xml version=\"1.0\"?>\n<Other><Font Path=\"/nowhere.ttf\" Face=\"X\"/></Other>\n"},
        {"empty file", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The list of the previous case must go first, or the scan would be taken as done and the
        // damaged file not read.
        Restart();
        // In the first case no scan has run yet in this test, so the folder for the cache may not
        // exist.
        std::filesystem::create_directories(m_world.DataRoot());
        ze::test::WriteWholeFile(m_world.ScanCachePath(), c.bytes);
        ZeFont::EnsureSystemFontsScanned();
        const int32_t count = ZeFont::GetSystemFontList().Count();
        ASSERT_GT(count, 1);
        // As many opens as fonts means that nothing was taken from the damaged file.
        EXPECT_EQ(ZeFont::GetLastScanOpenCount(), count);
        ZeXMLElement cache;
        LoadTree(m_world.ScanCachePath(), cache);
        EXPECT_EQ(cache.GetName(), ZeString("ZeSystemFontCacheAll"));
        EXPECT_EQ(cache.CountSubItems("Font"), count);
    }
}

TEST_F(ZeFontListTest, StaleAndIncompleteCacheEntriesAreDroppedAndTheirFilesOpenedAgain)
{
    ZeFont::EnsureSystemFontsScanned();
    const int32_t count = ZeFont::GetSystemFontList().Count();
    ZeXMLElement cache;
    LoadTree(m_world.ScanCachePath(), cache);
    // A vanished file, and DejaVu's entry without its face name.
    ZeXMLElement* gone = cache.AddSubItem("Font");
    // The path leads nowhere, so the entry must be dropped even though it has both a path and a
    // face name.
    gone->SetAttribute("Path", ZeVariant(ZeString("/nowhere/Vanished.ttf")));
    gone->SetAttribute("Face", ZeVariant(ZeString("Vanished Sans")));
    ZeXMLElement* dejaVu = cache.FindSubItemByAttribute("Font", "Path", ZeVariant(m_dejaVu));
    ASSERT_NE(dejaVu, nullptr);
    // The file still exists, so this entry is not stale but incomplete: its font must be opened
    // again, not lost from the list.
    dejaVu->RemoveAttribute("Face");
    // The loaded tree keeps its version item. That way the entries are judged one by one and the
    // cache is not rejected as a whole.
    cache.SaveToFile(ZeString::FromUTF8(m_world.ScanCachePath()), false);

    Restart();
    ZeFont::EnsureSystemFontsScanned();
    // The vanished file adds nothing to the count, because it is not found when the folders are
    // listed.
    EXPECT_EQ(ZeFont::GetLastScanOpenCount(), 1) << "only DejaVu Sans is opened again";
    EXPECT_EQ(ZeFont::GetSystemFontList().Count(), count);
    for (const auto& entry : ZeFont::GetSystemFontList())
        EXPECT_NE(entry->GetFaceName(), ZeString("Vanished Sans"));
    ZeXMLElement rebuilt;
    LoadTree(m_world.ScanCachePath(), rebuilt);
    // The cache was also written back without the vanished entry; a list corrected only in memory
    // would repeat the work in each run.
    EXPECT_EQ(rebuilt.CountSubItems("Font"), count);
    ZeXMLElement* again = rebuilt.FindSubItemByAttribute("Font", "Path", ZeVariant(m_dejaVu));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetAttributeString("Face", ""), ZeString("DejaVu Sans"));
}

// Caches written by an older build (no version, or another one) are rebuilt: the faces they list
// were named by other rules, as DejaVu's regular face once was "DejaVu Sans Book".
TEST_F(ZeFontListTest, CachesOfAnOlderBuildAreRebuilt)
{
    ZeFont::EnsureSystemFontsScanned();
    const int32_t count = ZeFont::GetSystemFontList().Count();
    // nullptr stands for a cache without a version item. "999" shows that a higher number is
    // refused as well: the version must match exactly.
    const char* versions[] = {nullptr, "1", "999"};
    for (const char* version : versions)
    {
        SCOPED_TRACE(version ? version : "no version");
        ZeXMLElement cache;
        // Each turn starts from the valid cache left by the turn before and spoils it afresh.
        LoadTree(m_world.ScanCachePath(), cache);
        cache.RemoveSubItems(ZeString("Version"));
        if (version)
            cache.AddSubItem("Version")->SetAttribute("Value", ZeVariant(ZeString::FromLatin1(version)));
        ZeXMLElement* dejaVu = cache.FindSubItemByAttribute("Font", "Path", ZeVariant(m_dejaVu));
        ASSERT_NE(dejaVu, nullptr);
        // The old face name serves as a marker: if one entry of this cache were accepted, the name
        // would turn up in the new list.
        dejaVu->SetAttribute("Face", ZeVariant(ZeString("DejaVu Sans Book")));
        cache.SaveToFile(ZeString::FromUTF8(m_world.ScanCachePath()), false);
        // The name cache of that build sent "DejaVu Sans" to a file of another face.
        ZeXMLElement names("ZeSystemFontCache");
        if (version)
            names.AddSubItem("Version")->SetAttribute("Value", ZeVariant(ZeString::FromLatin1(version)));
        const ZeString boldPath = ze::test::InstalledFontPath("DejaVu Sans", "Bold");
        // The name cache is spoiled too, since it is asked before the list. If its version were
        // ignored, the lookup below would return the bold file.
        names.SetAttribute(ZeFontDescriptor::MakeCacheKey(ZeString("DejaVu Sans"), false, false), ZeVariant(boldPath));
        names.SaveToFile(ZeString::FromUTF8(m_world.NameCachePath()), false);

        Restart();
        ZeFont::EnsureSystemFontsScanned();
        // A wrong version discards the whole cache, unlike a single bad entry, which costs just
        // one open.
        EXPECT_EQ(ZeFont::GetLastScanOpenCount(), count) << "every file is opened again";
        for (const auto& entry : ZeFont::GetSystemFontList())
            EXPECT_NE(entry->GetFaceName(), ZeString("DejaVu Sans Book"));
        EXPECT_EQ(Lookup("DejaVu Sans", false, false, false).GetPath(), m_dejaVu);

        // Written again with this build's version: the next run takes it as it is.
        Restart();
        ZeFont::EnsureSystemFontsScanned();
        EXPECT_EQ(ZeFont::GetLastScanOpenCount(), 0);
        // With no file opened again, this shows that the rebuilt caches still lead to the regular
        // file.
        EXPECT_EQ(Lookup("DejaVu Sans", false, false, false).GetPath(), m_dejaVu);
    }
}

TEST_F(ZeFontListTest, DamagedFontFilesAreSkippedAndTriedAgainNextRun)
{
    const ZeString folder = ZeModule::GetDataPath_Global("Fonts");
    ze::test::WriteWholeFile(folder.ToUTF8() + "/Broken.ttf", "not a font file at all");
    ze::test::WriteWholeFile(folder.ToUTF8() + "/Empty.otf", "");
    ze::test::WriteWholeFile(folder.ToUTF8() + "/Notes.txt", "not a font either, and not listed");
    ZeFont::EnsureSystemFontsScanned();
    const int32_t count = ZeFont::GetSystemFontList().Count();
    // Broken.ttf and Empty.otf are opened and rejected, which gives the 2. Notes.txt is passed
    // over by its extension and does not count.
    EXPECT_EQ(ZeFont::GetLastScanOpenCount(), count + 2);

    Restart();
    ZeFont::EnsureSystemFontsScanned();
    // Damaged files are not recorded in the cache, so each run tries them again; a file repaired
    // in the meantime is picked up without deleting the cache.
    EXPECT_EQ(ZeFont::GetLastScanOpenCount(), 2);
    EXPECT_EQ(ZeFont::GetSystemFontList().Count(), count);
}

TEST_F(ZeFontListTest, FontsInTheFrameworkFontFolderJoinTheList)
{
    const ZeString folder = ZeModule::GetDataPath_Global("Fonts");
    // The subfolder and the upper-case extension check two things at once: the scan goes down into
    // folders, and it compares extensions without regard to case.
    const ZeString copy = ZeFile::CombinePath(folder, "Sub/MyCopy.TTF");
    std::filesystem::create_directories(folder.ToUTF8() + "/Sub");
    std::filesystem::copy_file(m_dejaVu.ToUTF8(), copy.ToUTF8());
    ZeFont::EnsureSystemFontsScanned();
    bool found = false;
    // The copy has the same face name and styles as the installed file, so only the path tells
    // them apart.
    for (const auto& entry : ZeFont::GetSystemFontList())
        found = found || entry->GetPath() == copy;
    EXPECT_TRUE(found);
    // Any.ttf was not created, so the answer rests on the path and not on a file being there.
    EXPECT_TRUE(ZeFont::IsFontFolder(ZeFile::CombinePath(folder, "Any.ttf")));
}

TEST_F(ZeFontListTest, LookupsByNameAndStyles)
{
    struct Case
    {
        const char* name;
        bool bold;
        bool italic;
        bool fallback;
        const char* family; // fontconfig's family and style of the expected file
        const char* style;
    };
    const Case cases[] = {
        // DejaVu's "Book" is its regular face: asking for regular text gives it, not the bold file.
        {"DejaVu Sans", false, false, false, "DejaVu Sans", "Book"},
        {"dejavu sans", false, false, true, "DejaVu Sans", "Book"},
        {"DejaVu Sans", true, false, false, "DejaVu Sans", "Bold"},
        {"DejaVu Sans Mono", false, false, false, "DejaVu Sans Mono", "Book"},
        {"DejaVu Sans Mono", true, false, false, "DejaVu Sans Mono", "Bold"},
        {"Roboto", false, false, false, "Roboto", "Regular"},
        {"Roboto", true, false, false, "Roboto", "Bold"},
        // The bold italic file is listed as "Roboto Bold Italic" (its style name), so a bold italic
        // "Roboto" falls back to the regular file (made bold and italic synthetically).
        {"Roboto", true, true, true, "Roboto", "Regular"},
        {"Roboto Bold Italic", true, true, false, "Roboto", "Bold Italic"},
        {"Roboto", false, true, false, "Roboto", "Italic"},
        {"Roboto Light", false, false, false, "Roboto", "Light"},
        {"Roboto Light", true, false, true, "Roboto", "Light"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + (c.bold ? " bold" : "") + (c.italic ? " italic" : ""));
        const ZeString expected = ze::test::InstalledFontPath(c.family, c.style);
        // An empty path means that the font is not installed on this machine; stopping here keeps
        // that apart from a wrong lookup result.
        ASSERT_FALSE(expected.IsEmpty());
        try
        {
            // An exception is turned into an ordinary failure below, so the remaining cases still
            // run.
            const ZeFontDescriptor found = Lookup(c.name, c.bold, c.italic, c.fallback);
            EXPECT_EQ(found.GetPath().ToUTF8(), expected.ToUTF8());
        }
        catch (const ZeException& e)
        {
            ADD_FAILURE() << e.GetMessage().ToUTF8();
        }
    }
}

TEST_F(ZeFontListTest, UnknownNamesAndStylesFailWithTheirMessages)
{
    struct Case
    {
        const char* name;
        bool bold;
        bool italic;
        const char* message;
    };
    // Two messages are told apart: the face name is not listed at all, or it is listed but not
    // with these styles. An empty name leaves two spaces in the first message. "DejaVu Sans Book"
    // is unknown because that file is listed under its family name.
    const Case cases[] = {
        {"Nonexistent Family", false, false, "Font Nonexistent Family was not found in the system."},
        {"", false, false, "Font  was not found in the system."},
        {"DejaVu Sans Book", false, false, "Font DejaVu Sans Book was not found in the system."},
        {"DejaVu Sans", true, true, "Font DejaVu Sans was not found in the system with correct styles."},
        {"Roboto Light", false, true, "Font Roboto Light was not found in the system with correct styles."},
        {"Roboto", true, true, "Font Roboto was not found in the system with correct styles."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        try
        {
            // Fallback must be off: with it, a bold italic "Roboto" is answered with the regular
            // file instead of failing.
            Lookup(c.name, c.bold, c.italic, false);
            ADD_FAILURE() << "no exception";
        }
        catch (const ZeException& e)
        {
            EXPECT_EQ(e.GetMessage(), ZeString::FromLatin1(c.message));
            EXPECT_EQ(e.GetCode(), 0);
        }
    }
}

TEST_F(ZeFontListTest, FallbackStylesAreMadeSynthetically)
{
    ZeFontDescription description;
    description.name = "DejaVu Sans";
    description.bold = true;
    description.italic = true;
    description.height = 20;
    ZeFont font;
    // The description leaves fallback at its default, and that default must permit a substitute,
    // since no file is listed as "DejaVu Sans" in bold italic.
    font.SetDescription(description);
    ASSERT_TRUE(font.HasFace());
    EXPECT_EQ(font.GetFace()->GetPath(), m_dejaVu);
    // The path is that of the regular upright file, so both flags come from the request and tell
    // that the styles are made from it.
    EXPECT_TRUE(font.GetFace()->IsBold());
    EXPECT_TRUE(font.GetFace()->IsItalic());

    // Without fallback (and without the name cache's earlier answer) the styles must exist.
    std::filesystem::remove(m_world.NameCachePath());
    // The cache key holds the name and the styles but not the fallback flag, so the substitute
    // stored a moment ago would also have answered this strict request.
    description.fallback = false;
    description.height = 21;
    EXPECT_THROW(font.SetDescription(description), ZeException);
}

TEST_F(ZeFontListTest, NameCacheAnswersRepeatedRequestsAndHealsStaleEntries)
{
    const ZeFontDescriptor first = Lookup("DejaVu Sans", false, false, false);
    ZeXMLElement cache;
    LoadTree(m_world.NameCachePath(), cache);
    EXPECT_EQ(cache.GetName(), ZeString("ZeSystemFontCache"));
    // The key is the name without its spaces, then one place each for bold and italic, with 0 for
    // "not set".
    EXPECT_EQ(cache.GetAttributeString("DejaVuSans00", ""), m_dejaVu);

    // A cached answer is taken without looking at the list: point it at another existing file.
    const ZeString bold = ze::test::InstalledFontPath("DejaVu Sans", "Bold");
    // Only the attribute changes. The version item loaded with the tree stays, and without it the
    // edited cache would be refused.
    cache.SetAttribute("DejaVuSans00", ZeVariant(bold));
    cache.SaveToFile(ZeString::FromUTF8(m_world.NameCachePath()), false);
    Restart();
    const ZeFontDescriptor cached = Lookup("DejaVu Sans", false, false, false);
    EXPECT_EQ(cached.GetPath(), bold);
    EXPECT_EQ(cached.GetFaceName(), ZeString("DejaVu Sans")) << "the requested name";
    // Restart emptied the list, so finding it still empty shows that the answer came from the name
    // cache alone.
    EXPECT_TRUE(ZeFont::GetSystemFontList().IsEmpty()) << "no scan was needed";

    // An entry whose file has gone is answered afresh and replaced.
    cache.SetAttribute("DejaVuSans00", ZeVariant(ZeString("/nowhere/Gone.ttf")));
    // There is no Restart this time, and the edit still takes effect: the lookup goes back to the
    // cache file within the same run.
    cache.SaveToFile(ZeString::FromUTF8(m_world.NameCachePath()), false);
    EXPECT_EQ(Lookup("DejaVu Sans", false, false, false).GetPath(), m_dejaVu);
    ZeXMLElement healed;
    LoadTree(m_world.NameCachePath(), healed);
    EXPECT_EQ(healed.GetAttributeString("DejaVuSans00", ""), m_dejaVu);

    // A damaged name cache counts as empty and is written anew.
    ze::test::WriteWholeFile(m_world.NameCachePath(), "\x89garbage<<<");
    EXPECT_EQ(Lookup("Roboto", true, false, false).GetPath(), ze::test::InstalledFontPath("Roboto", "Bold"));
    ZeXMLElement rewritten;
    LoadTree(m_world.NameCachePath(), rewritten);
    // The single attribute is the answer just found; the earlier DejaVu entry was lost with the
    // damaged file. The version does not count here, as it is kept in a sub-item.
    EXPECT_EQ(rewritten.GetAttributeCount(), 1);
    EXPECT_EQ(rewritten.GetAttributeString("RobotoB0", ""), ze::test::InstalledFontPath("Roboto", "Bold"));
}

TEST(ZeFontDescriptorTest, CacheKeys)
{
    struct Case
    {
        const char* name;
        bool bold;
        bool italic;
        const char* key;
    };
    const Case cases[] = {
        {"Sample Sans 2", true, false, "SampleSans2B0"},
        {"Sample UI", false, true, "SampleUI0I"},
        {"Sample\tUI-Ext (v2)", true, true, "SampleUIExtv2BI"},
        {"", false, false, "00"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZeFontDescriptor::MakeCacheKey(ZeString::FromLatin1(c.name), c.bold, c.italic),
                  ZeString::FromLatin1(c.key));
    }
}

TEST(ZeFontDescriptorTest, OrderAndStoredForm)
{
    // Mind the argument order: italic comes before bold here, following the sort order, while
    // Lookup and MakeCacheKey take bold first.
    auto make = [](const char* name, bool italic, bool bold)
    {
        ZeFontDescriptor d;
        d.SetFaceName(ZeString::FromLatin1(name));
        d.SetItalic(italic);
        d.SetBold(bold);
        d.SetPath("/fonts/x.ttf");
        return d;
    };
    // Names compare without regard to case, so the spellings of "Sample" form one group. Within it
    // italic weighs more than bold: upright bold comes before italic without bold. The longer name
    // "Sample Sans" follows the whole group.
    const ZeFontDescriptor ordered[] = {make("Sample", false, false), make("sample", false, true),
                                        make("SAMPLE", true, false), make("Sample", true, true),
                                        make("Sample Sans", false, false)};
    for (size_t i = 1; i < std::size(ordered); ++i)
    {
        EXPECT_LT(ordered[i - 1].Compare(ordered[i]), 0) << i;
        // Comparing both ways round also checks that swapping the operands flips the sign, which
        // sorting depends on.
        EXPECT_GT(ordered[i].Compare(ordered[i - 1]), 0) << i;
    }

    ZeXMLElement element("Font");
    ZeFontDescriptor saved = make("Sample", true, false);
    ZeStoreContext save;
    // One Store method serves both directions: this flag makes it write to the element, and the
    // context further down, which leaves the flag out, makes it read.
    save.flags = ZeStoreContext::kSaving;
    save.element = &element;
    saved.Store(save);
    EXPECT_EQ(element.GetAttributeString("Path", ""), ZeString("/fonts/x.ttf"));
    EXPECT_TRUE(element.FindAttribute("I")->GetValue().ToBool());
    EXPECT_EQ(element.FindAttribute("B"), nullptr);

    // Name and both styles start out opposite to the saved ones, so a field that Store failed to
    // set would show. Bold starts as true because its missing attribute must actively clear it.
    ZeFontDescriptor loaded = make("Other", false, true);
    ZeStoreContext load;
    load.element = &element;
    loaded.Store(load);
    EXPECT_EQ(loaded.Compare(saved), 0);
    EXPECT_FALSE(loaded.IsBold()) << "a missing \"B\" reads as false";
}

TEST_F(ZeFontListTest, FamiliesAndFontFolders)
{
    ZeArray<ZeFontFamily> families;
    ZeFont::GetSystemFontFamilies(families);
    // These will point into the families array, so the array must not change while they are in
    // use.
    const ZeFontFamily* roboto = nullptr;
    const ZeFontFamily* dejaVu = nullptr;
    for (const ZeFontFamily& family : families)
    {
        if (family.faceName == ZeString("Roboto"))
            roboto = &family;
        if (family.faceName == ZeString("DejaVu Sans"))
            dejaVu = &family;
    }
    // Only neighbours are compared, which finds repeated names as long as equal names stand next
    // to each other, as they do in the sorted font list.
    for (int32_t i = 1; i < families.Count(); ++i)
        EXPECT_FALSE(families[i - 1].faceName.EqualsNoCase(families[i].faceName)) << "one record per face name";
    ASSERT_NE(roboto, nullptr);
    // The two flags are gathered from separate files and do not promise a bold italic one: that
    // file is listed as "Roboto Bold Italic".
    EXPECT_TRUE(roboto->hasBold && roboto->hasItalic);
    EXPECT_EQ(*roboto->path, ze::test::InstalledFontPath("Roboto", "Regular"));
    // DejaVu Sans's plain name holds its regular ("Book") and bold files: the record points at
    // the regular one.
    ASSERT_NE(dejaVu, nullptr);
    EXPECT_TRUE(dejaVu->hasBold);
    EXPECT_FALSE(dejaVu->hasItalic) << "its oblique files are named \"DejaVu Sans Oblique\" and so on";
    EXPECT_EQ(*dejaVu->path, ze::test::InstalledFontPath("DejaVu Sans", "Book"));

    EXPECT_TRUE(ZeFont::IsFontFolder(m_dejaVu));
    // The home folder itself is not a font folder, so the .ttf extension alone is not enough.
    EXPECT_FALSE(ZeFont::IsFontFolder(ZeString::FromUTF8(m_world.Home() + "/Some.ttf")));
    EXPECT_TRUE(ZeFont::IsFontFolder(ZeFile::CombinePath(ZeModule::GetDataPath_User("Fonts", false), "A.ttf")));
}
} // namespace
