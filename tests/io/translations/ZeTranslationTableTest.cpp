// Tests of ZeTranslationTable: trees, the compiled form, lookups and damaged input.
#include "io/translations/ZeTranslationTable.h"

#include "core/ZeException.h"
#include "core/module/ZeFrameworkGlobals.h"
#include "core/text/locale/ZeLanguageCodes.h"
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"
#include "tests/io/ZeIoTestSupport.h"

#include <atomic>
#include <gtest/gtest.h>
#include <latch>
#include <thread>

namespace
{
// The tests compare these numbers with what the table derives from the codes "de", "fr" and "it",
// so they must match ZeLanguageCodes.
constexpr int32_t kGerman = 42;
constexpr int32_t kFrench = 37;
constexpr int32_t kItalian = 58;

std::string TranslationTableU(const ZeString& s)
{
    return s.ToUTF8();
}

// Null and "" are different cases: null leaves the attribute out, while "" writes an empty one.
// When a tree is loaded, an empty translation is skipped but a missing attribute stops the load.
struct TranslationTableItem
{
    const char* original;
    const char* info; // null: no "info" attribute
    const char* de;   // null: no attribute
    const char* fr;
};

/// A translation tree with the languages de, fr and it; no item translates it.
void BuildTree(ZeXMLElement& root, std::initializer_list<TranslationTableItem> items)
{
    ZeXMLElement* languages = root.AddSubItem("languages");
    // "xx" is a code the language table does not know; the tests expect it to be dropped from
    // every language list.
    for (const char* code : {"de", "fr", "it", "xx"})
        languages->AddSubItem("language")->SetAttribute(ZeHashedString("code"), ZeVariant(ZeString::FromUTF8(code)));
    // The list is added even when there are no items, so a caller can pass {} and fill "items"
    // itself.
    ZeXMLElement* list = root.AddSubItem("items");
    for (const TranslationTableItem& item : items)
    {
        ZeXMLElement* e = list->AddSubItem("item");
        e->SetAttribute(ZeHashedString("original"), ZeVariant(ZeString::FromUTF8(item.original)));
        if (item.info)
            e->SetAttribute(ZeHashedString("info"), ZeVariant(ZeString::FromUTF8(item.info)));
        if (item.de)
            e->SetAttribute(ZeHashedString("de"), ZeVariant(ZeString::FromUTF8(item.de)));
        if (item.fr)
            e->SetAttribute(ZeHashedString("fr"), ZeVariant(ZeString::FromUTF8(item.fr)));
    }
}

// The two "Open" entries differ by info alone and must stay separate. "Close" has an empty German
// text, so German ends up with two entries and French with three. The German literal is split
// after \x96 because the following f is a hex digit and would otherwise be read as part of the
// escape.
const std::initializer_list<TranslationTableItem> kItems = {
    {"Open", nullptr,
     "\xC3\x96"
     "ffnen",
     "Ouvrir"},
    {"Open", "menu", "Auf", "Ouvre"},
    {"Close", nullptr, "", "Fermer"},
    {"Untranslated", nullptr, nullptr, nullptr},
};

void Compiled(ZeMemoryStream& out)
{
    ZeXMLElement tree;
    BuildTree(tree, kItems);
    ZeArray<ZeXMLElement*> trees;
    trees.Add(&tree);
    ZeTranslationTable::Compile(trees, out);
    // Compiling leaves the stream at its end; rewinding lets the caller read it straight away.
    out.Seek(0, ZeSeekOrigin::Begin);
}
} // namespace

TEST(ZeTranslationTable, CompiledFormLoadsOneLanguage)
{
    ZeMemoryStream compiled;
    Compiled(compiled);
    // Reserved, two languages (the untranslated "it" and the unknown "xx" left out), their records.
    ASSERT_GE(compiled.GetSize(), 20);
    // Numbers are stored with the low byte first, so a small count can be checked through its
    // first byte. The language records start at 8 and take six bytes each, which puts "de" at 8,
    // "fr" at 14 and the item count at 8 + 2 * 6 = 20.
    EXPECT_EQ(compiled.GetData()[4], 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(compiled.GetData() + 8), 2), "de");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(compiled.GetData() + 14), 2), "fr");
    // Three items: the one without any kept language's attribute is left out.
    EXPECT_EQ(compiled.GetData()[20], 3);

    ZeArray<int32_t> languages;
    ZeTranslationTable::GetLanguagesFromStream(compiled, languages);
    ASSERT_EQ(languages.Count(), 2);
    EXPECT_EQ(languages[0], kGerman);
    EXPECT_EQ(languages[1], kFrench);

    // A text without a translation comes back exactly as it was asked for, letter case included.
    // That is why the Italian row expects "OPEN" from one lookup and "open" from the other.
    struct Case
    {
        int32_t language;
        int32_t count;
        const char* open;
        const char* openMenu;
        const char* close;
    } cases[] = {
        {kFrench, 3, "Ouvrir", "Ouvre", "Fermer"},
        {kGerman, 2,
         "\xC3\x96"
         "ffnen",
         "Auf", "Close"},
        {kItalian, 0, "OPEN", "open", "Close"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(ZeLanguageCodes::GetName(c.language));
        // The language list and each earlier load have moved the read position, so every case
        // starts again from the beginning.
        compiled.Seek(0, ZeSeekOrigin::Begin);
        ZeTranslationTable table;
        // The language has to be set before the load, because the load keeps the texts of that one
        // language.
        table.SetLanguage(c.language);
        table.LoadFromStream(compiled);
        EXPECT_EQ(table.GetCount(), c.count);
        EXPECT_EQ(TranslationTableU(table.Translate("OPEN", ZeString())), c.open);
        EXPECT_EQ(TranslationTableU(table.Translate("open", "MENU")), c.openMenu);
        EXPECT_EQ(TranslationTableU(table.Translate("Close", ZeString())), c.close);
        EXPECT_EQ(TranslationTableU(table.Translate("Unknown", "x")), "Unknown");
    }
}

TEST(ZeTranslationTable, TreeLoadsOneLanguage)
{
    ZeXMLElement tree;
    // The French text of "Close" is empty, so one entry is counted and "Close" is returned
    // untranslated.
    BuildTree(tree, {{"Open", nullptr, "Auf", "Ouvrir"}, {"Close", nullptr, "Zu", ""}});
    ZeTranslationTable table;
    table.SetLanguage(kFrench);
    table.LoadFromXML(tree);
    EXPECT_EQ(table.GetCount(), 1);
    EXPECT_EQ(TranslationTableU(table.Translate("Open", ZeString())), "Ouvrir");
    EXPECT_EQ(TranslationTableU(table.Translate("Close", ZeString())), "Close");

    ZeArray<int32_t> languages;
    ZeTranslationTable::GetLanguagesFromXML(tree, languages);
    // Read from a tree, the list holds each known declared language, translated or not: Italian is
    // included here, unlike in the compiled form.
    ASSERT_EQ(languages.Count(), 3);
    EXPECT_EQ(languages[0], kGerman);
    EXPECT_EQ(languages[2], kItalian);

    // An item without the chosen language's attribute stops the load with the tree's message.
    table.SetLanguage(kItalian);
    ZeExpectFailure([&] { table.LoadFromXML(tree); }, "Could not find required attribute (it).", 0);
    // A bare element fails earlier, at the missing "languages" list, before any item is looked at.
    ZeXMLElement empty;
    ZeExpectFailure([&] { table.LoadFromXML(empty); }, "Could not find required subitem (languages).", 0);
}

TEST(ZeTranslationTable, CrowdedBucketsStaySorted)
{
    // Thousands of entries put far more than eight into every bucket, so that each insertion path runs.
    ZeTranslationTable table;
    table.SetLanguage(kGerman);
    ZeXMLElement tree;
    BuildTree(tree, {});
    ZeXMLElement* items = tree.GetRequiredSubItem("items");
    for (int i = 0; i < 4000; ++i)
    {
        ZeXMLElement* e = items->AddSubItem("item");
        // 7919 and 4000 share no factor, so each number from 0 to 3999 comes up exactly once, in
        // scattered order: 0, 3919, 3838 and so on. The largest product, 3999 * 7919, is about
        // 31.7 million and fits in an int.
        const int n = (i * 7919) % 4000; // not in sorted order
        e->SetAttribute(ZeHashedString("original"), ZeVariant(ZeString::FromUTF8("text " + std::to_string(n))));
        e->SetAttribute(ZeHashedString("info"), ZeVariant(ZeString::FromUTF8(std::to_string(n % 3))));
        e->SetAttribute(ZeHashedString("de"), ZeVariant(ZeString::FromUTF8("Text " + std::to_string(n))));
    }
    table.LoadFromXML(tree);
    // A full count shows that no two entries were merged or lost.
    EXPECT_EQ(table.GetCount(), 4000);
    // Looking up in capitals checks that the order inside a bucket ignores case just as the search
    // does. ASSERT stops at the first miss instead of reporting up to 4000 of them.
    for (int n = 0; n < 4000; ++n)
        ASSERT_EQ(TranslationTableU(table.Translate(ZeString::FromUTF8("TEXT " + std::to_string(n)),
                                                    ZeString::FromUTF8(std::to_string(n % 3)))),
                  "Text " + std::to_string(n));
}

TEST(ZeTranslationTable, DamagedCompiledInputFailsCleanly)
{
    ZeMemoryStream good;
    Compiled(good);
    const std::string bytes(reinterpret_cast<const char*>(good.GetData()), size_t(good.GetSize()));
    // Returns a copy of the good bytes with four of them overwritten, low byte first, so the cases
    // do not affect each other. For example, 0x10000 becomes 00 00 01 00. The offset must leave
    // room for four bytes, since the index is not checked.
    auto patched = [&](size_t at, uint32_t value)
    {
        std::string b = bytes;
        for (int k = 0; k < 4; ++k)
            b[at + size_t(k)] = char(value >> (8 * k));
        return b;
    };
    // The offsets follow the compiled layout: 4 is the language count, 20 the item count, 24 the
    // size of the source block and 28 the length of its first text. Six bytes end in the middle of
    // the language count, so that case fails in the stream's own read and has a different message
    // from the rest.
    struct Case
    {
        const char* name;
        std::string input;
        const char* message;
    } cases[] = {
        {"cut in the header", bytes.substr(0, 6), "Could not read the required data from stream."},
        {"cut in the source block", bytes.substr(0, 40), "Invalid file contents. The compiled translation is damaged."},
        {"cut in the last block", bytes.substr(0, bytes.size() - 3),
         "Invalid file contents. The compiled translation is damaged."},
        {"huge language count", patched(4, 0x7FFFFFFF), "Invalid file contents. The compiled translation is damaged."},
        {"huge item count", patched(20, 0x7FFFFFFF), "Invalid file contents. The compiled translation is damaged."},
        {"huge source size", patched(24, 0x7FFFFFF0), "Invalid file contents. The compiled translation is damaged."},
        {"text longer than its block", patched(28, 0x10000),
         "Invalid file contents. The compiled translation is damaged."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeTestMemoryReader input(c.input);
        ZeTranslationTable table;
        table.SetLanguage(kFrench);
        ZeExpectFailure([&] { table.LoadFromStream(input); }, c.message, 256);
    }
}

namespace
{
// A std::vector lets one EXPECT_EQ compare the whole list, order and length included.
std::vector<int32_t> Listed(const ZeArray<int32_t>& list)
{
    return std::vector<int32_t>(list.begin(), list.end());
}

/// Restores the process-wide translation state when a test ends.
struct GlobalTranslationScope
{
    // The hooks connect the globals to ZeTranslationTable, so a test creates this scope before it
    // loads anything through the globals.
    GlobalTranslationScope() { ZeTranslationTable::InstallGlobalHooks(); }
    // Declared first in each test, the scope is destroyed last, after the stream whose bytes were
    // set as the built-in block. The block must therefore be cleared before LoadTranslation runs,
    // or that call could read memory already freed.
    ~GlobalTranslationScope()
    {
        ZeFrameworkGlobals::SetBuiltInTranslation(nullptr, 0);
        ZeFrameworkGlobals::Get().LoadTranslation(ZeLanguageCodes::kEnglish);
    }
};
} // namespace

TEST(ZeTranslationGlobals, LoadTranslationReadsTheBuiltInBlock)
{
    GlobalTranslationScope scope;
    ZeMemoryStream compiled;
    Compiled(compiled);
    ZeFrameworkGlobals& globals = ZeFrameworkGlobals::Get();
    // The stream has to stay alive and unchanged while its bytes serve as the built-in block.
    ZeFrameworkGlobals::SetBuiltInTranslation(compiled.GetData(), compiled.GetSize());

    globals.LoadTranslation(kFrench);
    EXPECT_EQ(globals.GetCurrentLanguage(), kFrench);
    EXPECT_EQ(TranslationTableU(globals.Translate("Open", "")), "Ouvrir");
    EXPECT_EQ(TranslationTableU(globals.Translate("open", "MENU")), "Ouvre");
    // The block is intact but holds no Italian, so the load succeeds with an empty table. The
    // French texts are gone, unlike after the failed load below.
    globals.LoadTranslation(kItalian);
    EXPECT_EQ(TranslationTableU(globals.Translate("Open", "")), "Open");

    // A damaged block keeps the table that was there, without a word.
    globals.LoadTranslation(kFrench);
    // Eleven bytes end inside the first language record, which covers bytes 8 to 13.
    ZeFrameworkGlobals::SetBuiltInTranslation(compiled.GetData(), 11);
    globals.LoadTranslation(kGerman);
    // The current language changes even though the load failed, so the language reads German while
    // the texts are still French.
    EXPECT_EQ(globals.GetCurrentLanguage(), kGerman);
    EXPECT_EQ(TranslationTableU(globals.Translate("Open", "")), "Ouvrir");
}

TEST(ZeTranslationGlobals, LoadTranslationFromXMLRaisesAndKeepsTheOldTable)
{
    GlobalTranslationScope scope;
    ZeFrameworkGlobals& globals = ZeFrameworkGlobals::Get();
    ZeXMLElement tree;
    BuildTree(tree, {{"Open", nullptr,
                      "\xC3\x96"
                      "ffnen",
                      "Ouvrir"},
                     {"Open", "menu", "Auf", "Ouvre"},
                     {"Close", nullptr, "", ""}});
    // "Close" has empty attributes rather than missing ones; without a "de" attribute this load
    // would raise.
    globals.LoadTranslationFromXML(tree, kGerman);
    EXPECT_EQ(TranslationTableU(globals.Translate("Open", "")), "\xC3\x96"
                                                                "ffnen");
    EXPECT_EQ(TranslationTableU(globals.Translate("Close", "")), "Close");

    // This tree has its languages but no "items", so the load fails partway through, not at its
    // first check.
    ZeXMLElement broken;
    broken.AddSubItem("languages")
        ->AddSubItem("language")
        ->SetAttribute(ZeHashedString("code"), ZeVariant(ZeString::FromUTF8("fr")));
    ZeExpectFailure([&] { globals.LoadTranslationFromXML(broken, kFrench); },
                    "Could not find required subitem (items).", 0);
    // The German text is still served although French was requested: a new table takes over only
    // after it has loaded completely.
    EXPECT_EQ(TranslationTableU(globals.Translate("Open", "menu")), "Auf");
}

TEST(ZeTranslationGlobals, LanguageLists)
{
    GlobalTranslationScope scope;
    ZeMemoryStream compiled;
    Compiled(compiled);

    ZeArray<int32_t> none;
    // English is listed even with no built-in block, as the language of the original texts.
    ZeFrameworkGlobals::GetLanguages(none);
    EXPECT_EQ(Listed(none), (std::vector<int32_t>{ZeLanguageCodes::kEnglish}));

    // English, French and German, sorted by name (Italian is translated by no item).
    ZeFrameworkGlobals::SetBuiltInTranslation(compiled.GetData(), compiled.GetSize());
    ZeArray<int32_t> sorted;
    ZeFrameworkGlobals::GetLanguages(sorted);
    // The block stores German before French, so this order can come only from sorting.
    EXPECT_EQ(Listed(sorted), (std::vector<int32_t>{ZeLanguageCodes::kEnglish, kFrench, kGerman}));

    // Errors are ignored: a language table cut short adds nothing.
    ZeFrameworkGlobals::SetBuiltInTranslation(compiled.GetData(), 14);
    // Fourteen bytes hold the count of two and the whole "de" record but not the "fr" one. German
    // is left out as well: a list that cannot be read completely adds nothing.
    ZeArray<int32_t> damaged;
    ZeFrameworkGlobals::GetLanguages(damaged);
    EXPECT_EQ(Listed(damaged), (std::vector<int32_t>{ZeLanguageCodes::kEnglish}));

    ZeXMLElement tree;
    BuildTree(tree, kItems);
    ZeArray<int32_t> fromTree;
    ZeFrameworkGlobals::GetLanguagesFromXML(tree, fromTree);
    // A tree's languages follow English in the order the tree declares them, unsorted, so German
    // comes before French here.
    EXPECT_EQ(Listed(fromTree), (std::vector<int32_t>{ZeLanguageCodes::kEnglish, kGerman, kFrench, kItalian}));
}

// The built-in languages are listed by name, not by number: Nynorsk, the table's last number, sorts
// before Swedish.
TEST(ZeTranslationGlobals, BuiltInLanguagesAreListedByName)
{
    GlobalTranslationScope scope;
    ZeXMLElement tree;
    // Swedish is declared first, so neither the order of declaration nor that of the numbers
    // matches the order by name.
    ZeXMLElement* languages = tree.AddSubItem("languages");
    for (const char* code : {"sv", "nn"})
        languages->AddSubItem("language")->SetAttribute(ZeHashedString("code"), ZeVariant(ZeString::FromUTF8(code)));
    ZeXMLElement* item = tree.AddSubItem("items")->AddSubItem("item");
    item->SetAttribute(ZeHashedString("original"), ZeVariant(ZeString::FromUTF8("Open")));
    item->SetAttribute(ZeHashedString("sv"), ZeVariant(ZeString::FromUTF8("\xC3\x96ppna")));
    item->SetAttribute(ZeHashedString("nn"), ZeVariant(ZeString::FromUTF8("Opne")));
    ZeArray<ZeXMLElement*> trees;
    trees.Add(&tree);
    ZeMemoryStream compiled;
    ZeTranslationTable::Compile(trees, compiled);

    const int32_t swedish = ZeLanguageCodes::FindCode(ZeString::FromUTF8("sv"));
    const int32_t nynorsk = ZeLanguageCodes::FindCode(ZeString::FromUTF8("nn"));
    // Guards the test itself: if the numbers were already in name order, sorting by number would
    // pass too.
    ASSERT_LT(swedish, nynorsk);
    // No rewind is needed here, since the block is taken from the start of the stream's memory and
    // not from its read position.
    ZeFrameworkGlobals::SetBuiltInTranslation(compiled.GetData(), compiled.GetSize());
    ZeArray<int32_t> list;
    ZeFrameworkGlobals::GetLanguages(list);
    EXPECT_EQ(Listed(list), (std::vector<int32_t>{ZeLanguageCodes::kEnglish, nynorsk, swedish}));
}

namespace
{
// The flags are atomic because the translating thread and the test thread both use them. The latch
// pointers are plain, as they are set before that thread starts.
std::atomic<int> g_tablesMade{0};
std::atomic<bool> g_firstTableGone{false};
std::atomic<bool> g_goneWhileTranslating{false};
std::latch* g_entered = nullptr;
std::latch* g_release = nullptr;

/// A table whose first instance holds its first translation until the test lets it go, and tells
/// whether it was destroyed meanwhile.
class HoldingTable : public ZeTextTranslator
{
public:
    // The old value of the counter is compared, so the first table made after a reset to 0 is the
    // one that holds; later ones translate at once.
    HoldingTable()
        : m_first(g_tablesMade++ == 0)
    {
    }
    ~HoldingTable() override
    {
        if (m_first)
            g_firstTableGone = true;
    }
    ZeString Translate(const ZeString& original, const ZeString&) const override
    {
        if (m_first)
        {
            // The order matters: report entry first, then block. The flag is read after the wait,
            // when the test has already replaced the table, so it shows whether this object was
            // destroyed during its own call.
            g_entered->count_down();
            g_release->wait();
            g_goneWhileTranslating = g_firstTableGone.load();
        }
        return original;
    }

private:
    bool m_first;
};
} // namespace

// Replacing the global table while another thread translates with it: the old table lives until
// that translation is done.
TEST(ZeTranslationGlobals, ReplacingTheTableWaitsForTranslationsInProgress)
{
    GlobalTranslationScope scope;
    // Saved after the scope has installed the usual hooks and put back at the end, so that later
    // tests do not get HoldingTable.
    const ZeTranslationHooks saved = ZeFrameworkGlobals::GetTranslationHooks();
    ZeTranslationHooks hooks = saved;
    // The hook ignores the tree, which is why an empty element is enough for both loads below.
    hooks.fromXML = [](ZeXMLElement&, int32_t) -> std::unique_ptr<ZeTextTranslator>
    { return std::make_unique<HoldingTable>(); };
    ZeFrameworkGlobals::SetTranslationHooks(hooks);
    std::latch entered(1), release(1);
    g_entered = &entered;
    g_release = &release;
    // Must be reset before the first load, or no table would count as the first and the wait for
    // entry would never end.
    g_tablesMade = 0;
    g_firstTableGone = false;
    g_goneWhileTranslating = false;

    ZeFrameworkGlobals& globals = ZeFrameworkGlobals::Get();
    ZeXMLElement tree;
    globals.LoadTranslationFromXML(tree, kGerman);
    std::thread translating([&globals] { EXPECT_EQ(TranslationTableU(globals.Translate("Open", "")), "Open"); });
    // From here on the other thread is known to be inside the first table's Translate.
    entered.wait();
    // This call has to return while the translation is still held. If it waited for the old table
    // to become free, the test would hang, because the release comes after it.
    globals.LoadTranslationFromXML(tree, kFrench);
    release.count_down();
    // Joining makes the results final and keeps the two local latches alive for as long as the
    // thread uses them.
    translating.join();
    EXPECT_FALSE(g_goneWhileTranslating.load());
    EXPECT_TRUE(g_firstTableGone.load()); // and gone once the translation ended
    // The second table answers this lookup, and it does not touch the latches.
    EXPECT_EQ(TranslationTableU(globals.Translate("Open", "")), "Open");
    // Runs before the scope's destructor, which loads English through the globals and should find
    // the usual hooks in place.
    ZeFrameworkGlobals::SetTranslationHooks(saved);
}
