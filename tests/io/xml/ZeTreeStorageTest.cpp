// Tests of the stored forms of element trees: saving in the configured form, form detection,
// "$" texts, files, the tree cache and refusals of damaged or unknown data.
#include "io/ZeMemoryStream.h"
#include "io/ZeZLIBStream.h"
#include "io/xml/ZeXMLElement.h"
#include "tests/io/ZeIoTestSupport.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace std::string_literals;

namespace
{
// The length 4 is passed because the literal begins with a zero byte; built from the pointer
// alone, the string would come out empty.
const std::string kMagic("\0ZBL", 4);

std::string TreeStorageUtf8(const ZeString& s)
{
    return s.ToUTF8();
}

/// Sets the process-wide form switch for one test and clears it again.
class FormSwitch
{
public:
    // The destructor sets false rather than the previous value, so two of these must not overlap:
    // the end of the inner one would also end the outer one's setting.
    explicit FormSwitch(bool disableZBL) { ZeXMLElement::SetDisableZBL(disableZBL); }
    ~FormSwitch() { ZeXMLElement::SetDisableZBL(false); }
};

std::string TreeStorageBytes(ZeMemoryStream& memory)
{
    // The size is given explicitly because the ZBL and zlib forms can contain zero bytes, which
    // would cut short a string built from the pointer alone.
    return std::string(reinterpret_cast<const char*>(memory.GetData()), static_cast<size_t>(memory.GetSize()));
}

// Makes its own FormSwitch, so the switch is back at false after it returns. Call it outside the
// scope of another FormSwitch, or that one's setting is lost.
std::string Saved(const ZeXMLElement& tree, bool disableZBL, bool compress)
{
    FormSwitch form(disableZBL);
    ZeMemoryStream memory;
    tree.SaveToStream(memory, compress);
    return TreeStorageBytes(memory);
}

/// "$" and the BASE64 text of the bytes.
std::string DollarText(const std::string& bytes)
{
    ZeMemoryStream memory;
    memory.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    return TreeStorageUtf8(ZeStream::ReadAllAsBase64Text(memory, true, true));
}

/// The first bytes that the zlib stream in bytes inflates to.
std::string TreeStorageInflated(const std::string& bytes, int64_t count)
{
    // The zlib stream reads through inner, so inner is declared first and is destroyed last.
    ZeTestMemoryReader inner(bytes);
    ZeZLIBStream zlib;
    zlib.Open(&inner, false, 100);
    std::string out(static_cast<size_t>(count), '\0');
    // Read may deliver fewer bytes than asked for. Cutting out to the returned count keeps the
    // filler zeros from passing as inflated data.
    out.resize(static_cast<size_t>(zlib.Read(out.data(), count)));
    return out;
}

// Builds the tree most tests here share: 32-bit and 64-bit integers, a fraction, non-ASCII text, a
// binary buffer, nested elements and one element with neither value nor children. The root must
// stay named "settings", because kForms expects that name at the start of the compact XML.
void FillTree(ZeXMLElement& root)
{
    root.SetName(ZeString("settings"));
    root.SetAttribute("FPS", ZeVariant(int32_t(50)));
    root.SetAttribute("scale", ZeVariant(1.25));
    // U+00E9 fits in Latin-1 but U+20AC does not, so a form that stored one byte per character
    // would lose the second.
    root.SetAttribute("title", ZeVariant(ZeString::FromUTF16(u"Caf\u00E9 \u20AC")));
    root.SetValue(ZeString("root text"));
    ZeXMLElement* window = root.AddSubItem(ZeString("window"));
    window->SetAttribute("x", ZeVariant(int64_t(-70000)));
    // The zero inside the buffer shows up code that takes the data for a zero-terminated text, and
    // 255 is the largest byte value.
    const uint8_t bytes[] = {1, 2, 3, 0, 255};
    window->AddSubItem(ZeString("data"))->SetBuffer(bytes, sizeof bytes, false);
    root.AddSubItem(ZeString("empty"));
}

/// Same names, attribute texts and value texts throughout (the XML forms keep every value as text).
void ExpectSameTexts(const ZeXMLElement& a, const ZeXMLElement& b)
{
    EXPECT_EQ(TreeStorageUtf8(a.GetName()), TreeStorageUtf8(b.GetName()));
    EXPECT_EQ(TreeStorageUtf8(a.GetValue().ToString()), TreeStorageUtf8(b.GetValue().ToString()));
    // The loop below tests x alone and steps y beside it, so the counts must agree first or y
    // could be null while x is not. ASSERT leaves this call only; a caller higher up in the
    // recursion goes on with its next element.
    ASSERT_EQ(a.GetAttributeCount(), b.GetAttributeCount());
    for (const ZeXMLAttribute *x = a.GetFirstAttribute(), *y = b.GetFirstAttribute(); x;
         x = x->GetNext(), y = y->GetNext())
    {
        EXPECT_EQ(TreeStorageUtf8(ZeString(x->GetName().Text())), TreeStorageUtf8(ZeString(y->GetName().Text())));
        EXPECT_EQ(TreeStorageUtf8(x->GetValue().ToString()), TreeStorageUtf8(y->GetValue().ToString()));
    }
    ASSERT_EQ(a.GetSubItemCount(), b.GetSubItemCount());
    for (const ZeXMLElement *x = a.GetFirstSubItem(), *y = b.GetFirstSubItem(); x; x = x->GetNext(), y = y->GetNext())
        ExpectSameTexts(*x, *y);
}

struct Form
{
    // Used as the SCOPED_TRACE text, so that a failure inside a loop over the forms tells which
    // form it belongs to.
    const char* name;
    bool disableZBL;
    bool compress;
    std::string opening; // the first bytes of the form (inflated for the compressed forms)
};

// The four combinations of the switch and the compress flag. Tests loop over this table, so a row
// added here is tried by each of them.
const Form kForms[] = {
    {"ZBL", false, false, kMagic},
    {"compressed ZBL", false, true, kMagic},
    {"XML text", true, false, "<?xml"},
    {"compressed XML text", true, true, "<settings"}, // the compact layout, without declaration
};

// ZBL keeps the types of the values, so the loaded tree must compare equal. After an XML form the
// 32-bit 50 of "FPS" comes back as the text "50", so there only the texts are compared.
void ExpectLoadedLike(const ZeXMLElement& loaded, const ZeXMLElement& tree, const Form& form)
{
    if (form.disableZBL)
        ExpectSameTexts(loaded, tree);
    else
        EXPECT_EQ(loaded.Compare(tree), 0);
}

// Relies on the /proc file system of Linux. The descriptor the iterator itself holds on the folder
// is counted too, but equally in each call, so two results can be compared with each other.
int CountOpenFiles()
{
    int n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}
} // namespace

TEST(ZeTreeStorageTest, EveryFormIsWrittenAsConfigured)
{
    ZeXMLElement tree;
    FillTree(tree);
    for (const Form& form : kForms)
    {
        SCOPED_TRACE(form.name);
        const std::string bytes = Saved(tree, form.disableZBL, form.compress);
        if (form.compress)
        {
            // zlib at level 9.
            ASSERT_GE(bytes.size(), 2u);
            // These two bytes are the zlib header: 0x78 is deflate with a 32 KB window, and 0xDA
            // marks the highest compression level. Read as one number, 0x78DA is 30938 = 31 * 998,
            // a multiple of 31 as the zlib format demands.
            EXPECT_EQ(uint8_t(bytes[0]), 0x78);
            EXPECT_EQ(uint8_t(bytes[1]), 0xDA);
            // Sixteen bytes are enough for the longest opening of a compressed form, the nine
            // characters of "<settings".
            EXPECT_EQ(TreeStorageInflated(bytes, 16).substr(0, form.opening.size()), form.opening);
        }
        else
            EXPECT_EQ(bytes.substr(0, form.opening.size()), form.opening);
    }
}

TEST(ZeTreeStorageTest, EveryFormAndItsDollarTextLoadBack)
{
    ZeXMLElement tree;
    FillTree(tree);
    for (const Form& form : kForms)
    {
        SCOPED_TRACE(form.name);
        // Saved must run before loadForm exists, since it leaves the switch at false.
        const std::string bytes = Saved(tree, form.disableZBL, form.compress);
        const std::string dollar = DollarText(bytes);
        // Loading does not depend on the switch.
        for (bool loadSwitch : {false, true})
        {
            FormSwitch loadForm(loadSwitch);
            // The third text has a line break and more text behind the BASE64. The load must stop
            // at the end of the line, or the rest would be decoded along with it.
            for (const std::string& stored : {bytes, dollar, dollar + "\r\nafter the line"})
            {
                ZeTestMemoryReader stream(stored);
                // The old name and the stale child must be gone after the load. If loading merged
                // into the existing tree, the comparison would find an extra child.
                ZeXMLElement loaded(ZeString("old"));
                loaded.AddSubItem(ZeString("stale"));
                loaded.LoadFromStream(stream);
                ExpectLoadedLike(loaded, tree, form);
            }
            ZeXMLElement fromString;
            fromString.LoadFromString(ZeString::FromLatin1(dollar.c_str()));
            ExpectLoadedLike(fromString, tree, form);
        }
    }
}

TEST(ZeTreeStorageTest, LoadingStartsAtTheStreamsPosition)
{
    ZeXMLElement tree;
    FillTree(tree);
    for (const Form& form : kForms)
    {
        SCOPED_TRACE(form.name);
        const std::string bytes = Saved(tree, form.disableZBL, form.compress);
        for (const std::string& stored : {bytes, DollarText(bytes)})
        {
            ZeTestMemoryReader stream("other data\n" + stored);
            // 11 is the length of "other data\n", so the load starts at the first stored byte.
            // Change both together.
            stream.Seek(11, ZeSeekOrigin::Begin);
            ZeXMLElement loaded;
            loaded.LoadFromStream(stream);
            ExpectLoadedLike(loaded, tree, form);

            // A memory stream is read in place.
            const std::string all = "other data\n" + stored;
            ZeMemoryStream memory;
            memory.Write(all.data(), static_cast<int64_t>(all.size()));
            // Writing has moved the position to the end, where nothing is left to load.
            memory.Seek(11, ZeSeekOrigin::Begin);
            ZeXMLElement fromMemory;
            fromMemory.LoadFromStream(memory);
            ExpectLoadedLike(fromMemory, tree, form);
        }
    }
}

TEST(ZeTreeStorageTest, SaveToStringIsDollarAndBase64OfTheCompressedForm)
{
    ZeXMLElement tree;
    FillTree(tree);
    const std::string text = TreeStorageUtf8(tree.SaveToString());
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text[0], '$');
    // The search starts at 1, behind the "$". The accepted set has "-" where the usual BASE64
    // alphabet has "/", so a "/" in the text fails here.
    EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+-=", 1),
              std::string::npos);
    // Ties SaveToString to the compressed ZBL form byte for byte, so the "$" texts that DollarText
    // makes for other tests stand for real saved ones.
    EXPECT_EQ(text, DollarText(Saved(tree, false, true)));

    ZeXMLElement loaded;
    loaded.LoadFromString(ZeString::FromLatin1(text.c_str()));
    EXPECT_EQ(loaded.Compare(tree), 0);

    // A text without the "$" is read as hexadecimal digit pairs.
    ZeMemoryStream zbl;
    tree.SaveToStream(zbl, false);
    ZeXMLElement fromHex;
    fromHex.LoadFromString(ZeStream::ReadAllAsHexText(zbl, true));
    EXPECT_EQ(fromHex.Compare(tree), 0);

    // A "$" text of a "$" text loads as well.
    ZeTestMemoryReader nested(DollarText(text));
    ZeXMLElement again;
    again.LoadFromStream(nested);
    EXPECT_EQ(again.Compare(tree), 0);
}

TEST(ZeTreeStorageTest, EmptyAndUnknownDataAreRefused)
{
    // Inputs that must be refused with code 256, each with its exact message. Literals with zero
    // bytes inside need the s suffix: without it "Xa\0/" would end after "Xa" and test something
    // else.
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"empty stream", "", "Could not read the required data from stream."},
        {"dollar alone", "$", "Could not load a line from stream."},
        {"dollar and invalid characters", "$!!!!", "Could not read the required data from stream."},
        {"plain word", "hello\n", "Invalid file contents. The data is not an element tree in a known form."},
        {"binary", "\x01\x02\x03"s, "Invalid file contents. The data is not an element tree in a known form."},
        {"truncated ZBL", kMagic + "Xa\0Xb\0"s, "Data range not available."},
        {"damaged ZBL", kMagic + "Xa\0/"s, "Incorrect ZBL ending."},
        {"unclosed XML", "<a><b></b>", "Invalid file contents. The text ends inside an element."},
        {"dollar text of unknown data",
         "$aGVsbG8=", "Invalid file contents. The data is not an element tree in a known form."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeTestMemoryReader stream(c.bytes);
        ZeXMLElement e;
        ZeExpectFailure([&] { e.LoadFromStream(stream); }, c.message, 256);
    }

    // The text "$" decodes to nothing, and nothing is no tree.
    ZeXMLElement fromString;
    // The same "$" read from a stream fails earlier, with the message about loading a line; see
    // the case "dollar alone". The two ways in report the empty text differently.
    ZeExpectFailure([&] { fromString.LoadFromString(ZeString("$")); }, "Could not read the required data from stream.",
                    256);

    // Damaged compressed data is never an empty tree either.
    ZeXMLElement tree;
    FillTree(tree);
    std::string damaged = Saved(tree, false, true);
    // XOR with a nonzero value is certain to change the byte. The middle is hit so that the zlib
    // header stays intact and the data is still taken for compressed.
    damaged[damaged.size() / 2] ^= 0x55;
    ZeTestMemoryReader stream(damaged);
    ZeXMLElement e;
    try
    {
        e.LoadFromStream(stream);
        ADD_FAILURE() << "damaged compressed data loaded";
    }
    catch (const ZeException& ex)
    {
        // Only the code is compared, since the message can depend on where the inflater notices
        // the damage.
        EXPECT_EQ(ex.GetCode(), 256);
    }
}

// A memory stream tells the form from the bytes at its position where they lie: whatever stands
// before them, and however few are left, it loads and refuses exactly as a stream that reads them.
TEST(ZeTreeStorageTest, MemoryStreamsPositionedMidwayLoadAndRefuseLikeOtherStreams)
{
    ZeXMLElement tree;
    FillTree(tree);
    // Covers each shorter piece of the magic, the start of a zlib header with little or nothing
    // behind it, tiny XML texts and whole saved trees. No outcome is listed: the test asks only
    // that both kinds of stream give the same one.
    const std::string stored[] = {
        "",
        "\0"s,
        "\0Z"s,
        "\0ZB"s,
        kMagic,
        kMagic + "Xa\0/"s,
        "\x78",
        "\x78\x01",
        "\x78\x01<a/>",
        "<",
        "<a/>",
        " <a>",
        "$",
        "\x01\x02\x03"s,
        Saved(tree, false, false),
        Saved(tree, false, true),
        Saved(tree, true, false),
        DollarText(Saved(tree, true, true)),
    };
    // Returns the tree as XML even after a failed load, so the two streams must also agree on what
    // a refusal leaves of the old name and the stale child. failure stays empty when the load
    // succeeds.
    const auto load = [](ZeStream& stream, std::string& failure)
    {
        ZeXMLElement e(ZeString("old"));
        e.AddSubItem(ZeString("stale"));
        try
        {
            e.LoadFromStream(stream);
        }
        catch (const ZeException& x)
        {
            failure = TreeStorageUtf8(x.GetMessage()) + " (" + std::to_string(x.GetCode()) + ")";
        }
        ZeMemoryStream written;
        e.SaveXML(written, false, true);
        return TreeStorageBytes(written);
    };
    // The last prefix is a decoy: detection that looked at the start of the memory instead of at
    // the position would find the ZBL magic there. Three prefixes and 18 texts make 54 pairs of
    // loads.
    for (const std::string& before : {""s, "other\n"s, "\0ZBL"s})
        for (const std::string& bytes : stored)
        {
            SCOPED_TRACE(testing::Message() << before.size() << " bytes before " << bytes.size() << " bytes");
            ZeTestMemoryReader reader(before + bytes);
            reader.Seek(static_cast<int64_t>(before.size()), ZeSeekOrigin::Begin);
            std::string readerFailure;
            const std::string fromReader = load(reader, readerFailure);

            // Declared before memory, so the attached bytes are still there when the stream is
            // destroyed.
            const std::string all = before + bytes;
            ZeMemoryStream memory;
            memory.AttachBuffer(const_cast<char*>(all.data()), static_cast<int64_t>(all.size()));
            memory.Seek(static_cast<int64_t>(before.size()), ZeSeekOrigin::Begin);
            std::string memoryFailure;
            const std::string fromMemory = load(memory, memoryFailure);
            // Message and code are compared as one text, and two successes compare as two empty
            // texts.
            EXPECT_EQ(memoryFailure, readerFailure);
            EXPECT_EQ(fromMemory, fromReader);
        }
}

TEST(ZeTreeStorageTest, FilesLoadInEveryForm)
{
    ZeTestFolder folder;
    ZeXMLElement tree;
    FillTree(tree);
    for (const Form& form : kForms)
    {
        SCOPED_TRACE(form.name);
        {
            // The block ends this switch before Saved makes its own, and it lets the file be
            // loaded with the switch at false whatever form was written.
            FormSwitch saveForm(form.disableZBL);
            tree.SaveToFile(folder.ZePath("tree.dat"), form.compress);
        }
        // A file must hold exactly the bytes a stream save gives, with nothing added in front or
        // behind.
        EXPECT_EQ(ZeReadTestFile(folder.Path("tree.dat")), Saved(tree, form.disableZBL, form.compress));
        ZeXMLElement loaded;
        loaded.LoadFromFile(folder.ZePath("tree.dat"));
        ExpectLoadedLike(loaded, tree, form);
    }
    // Four saves went to the same name, so a helper file left behind by any of them would show
    // here.
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"tree.dat"});
}

TEST(ZeTreeStorageTest, FailedSaveKeepsTheOldFileInEitherForm)
{
    ZeXMLElement tree(ZeString("n"));
    ZeXMLElement* leaf = &tree;
    // The last element stands kMaxDepth levels below the root, which makes kMaxDepth + 1 levels in
    // all, enough for a save to be refused.
    for (int i = 0; i < ZeXMLElement::kMaxDepth; ++i)
        leaf = leaf->AddSubItem(ZeString("n"));
    for (bool disableZBL : {false, true})
    {
        SCOPED_TRACE(disableZBL);
        ZeTestFolder folder;
        ZeWriteTestFile(folder.Path("s.dat"), "old contents");
        FormSwitch form(disableZBL);
        for (bool compress : {false, true})
            ZeExpectFailure([&] { tree.SaveToFile(folder.ZePath("s.dat"), compress); },
                            "XML tree is nested too deeply.", 0);
        // Checked after both the plain and the compressed attempt: neither may have truncated or
        // replaced the file, nor left a second one beside it.
        EXPECT_EQ(ZeReadTestFile(folder.Path("s.dat")), "old contents");
        EXPECT_EQ(folder.Entries(), std::vector<std::string>{"s.dat"});
    }
}

TEST(ZeTreeStorageTest, XMLFilesAreTextWhateverTheZBLSettingAndFailuresKeepTheOldFile)
{
    ZeTestFolder folder;
    ZeXMLElement tree;
    FillTree(tree);
    for (bool compress : {false, true})
    {
        SCOPED_TRACE(compress);
        ZeWriteTestFile(folder.Path("t.xml"), "old contents");
        tree.SaveXMLToFile(folder.ZePath("t.xml"), compress);
        // No FormSwitch is active here, so SaveToFile would write ZBL. The expected bytes are
        // those of a save with ZBL disabled.
        EXPECT_EQ(ZeReadTestFile(folder.Path("t.xml")), Saved(tree, true, compress));
        ZeXMLElement loaded;
        loaded.LoadFromFile(folder.ZePath("t.xml"));
        // The loaded values are texts while those of tree have types, so both are written as XML
        // and the results compared instead of calling Compare.
        EXPECT_EQ(Saved(loaded, true, false), Saved(tree, true, false));
    }
    ZeXMLElement deep(ZeString("n"));
    ZeXMLElement* leaf = &deep;
    for (int i = 0; i < ZeXMLElement::kMaxDepth; ++i)
        leaf = leaf->AddSubItem(ZeString("n"));
    // The loop has left a valid tree in the file. Known contents are put back so that the check
    // below can tell whether the failed save touched it.
    ZeWriteTestFile(folder.Path("t.xml"), "old contents");
    ZeExpectFailure([&] { deep.SaveXMLToFile(folder.ZePath("t.xml"), false); }, "XML tree is nested too deeply.", 0);
    EXPECT_EQ(ZeReadTestFile(folder.Path("t.xml")), "old contents");
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"t.xml"});
}

TEST(ZeTreeStorageTest, MissingFileFailsBeforeReadingAndLeavesNothingOpen)
{
    ZeTestFolder folder;
    // Taken after the folder is set up, so that anything its setup leaves open is in both counts.
    const int before = CountOpenFiles();
    ZeXMLElement e(ZeString("keep"));
    try
    {
        e.LoadFromFile(folder.ZePath("missing.dat"));
        ADD_FAILURE() << "a missing file loaded";
    }
    catch (const ZeException& ex)
    {
        // A file that cannot be opened has code 257, while refused contents have 256.
        EXPECT_EQ(ex.GetCode(), 257);
        EXPECT_NE(TreeStorageUtf8(ex.GetMessage()).find("could not be opened"), std::string::npos);
    }
    // The name is still there, so the tree may not be cleared until the file is open.
    EXPECT_EQ(TreeStorageUtf8(e.GetName()), "keep");

    // A damaged file closes as well.
    ZeWriteTestFile(folder.Path("bad.dat"), kMagic + "Xa\0"s);
    EXPECT_THROW(e.LoadFromFile(folder.ZePath("bad.dat")), ZeException);
    EXPECT_EQ(CountOpenFiles(), before);
}

TEST(ZeTreeStorageTest, CachedFileIsReadOnceAndFailuresAreNotCached)
{
    ZeTestFolder folder;
    const ZeString path = folder.ZePath("cached.dat");
    // A missing file gives null here instead of an exception. The null must not be remembered, or
    // the load after the save below would return it too.
    EXPECT_EQ(ZeXMLElement::LoadCachedFile(path), nullptr);

    ZeXMLElement first(ZeString("first"));
    first.SaveToFile(path, true);
    ZeXMLElement* loaded = ZeXMLElement::LoadCachedFile(path);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(TreeStorageUtf8(loaded->GetName()), "first");

    ZeXMLElement second(ZeString("second"));
    second.SaveToFile(path, true);
    // The file now holds "second", yet the same pointer with the old name comes back, so the path
    // was not read again. The pointer is not deleted here: later calls still hand it out.
    EXPECT_EQ(ZeXMLElement::LoadCachedFile(path), loaded);
    EXPECT_EQ(TreeStorageUtf8(loaded->GetName()), "first");
}

TEST(ZeTreeStorageTest, LongTextsLoadIntactLoadAfterLoadAndOutliveTheirTrees)
{
    // Texts on both sides of the inline room and of the longest text kept in a shared block,
    // as attributes and element values, plain and with characters the XML form escapes.
    ZeXMLElement tree(ZeString("texts"));
    const int32_t lengths[] = {23, 24, 27, 48, 1000, 4095, 4096, 20000};
    for (const int32_t length : lengths)
    {
        std::string plain(static_cast<size_t>(length), 'a');
        // Neighbouring letters differ by a step of 7 and the first letter depends on the length,
        // so shifted or swapped texts do not compare equal. For length 23 the text starts with "x"
        // (23) and "e" (30 % 26 = 4).
        for (int32_t i = 0; i < length; ++i)
            plain[static_cast<size_t>(i)] = static_cast<char>('a' + (i * 7 + length) % 26);
        ZeXMLElement* item = tree.AddSubItem(ZeString("item"));
        item->SetAttribute("plain", ZeVariant::FromLatin1(plain.data(), length));
        std::string marked = plain;
        // One character is replaced, so the length in memory stays the same, but escaped as
        // "&amp;" the 23 characters take 27 in the XML.
        marked[static_cast<size_t>(length / 2)] = '&';
        item->SetAttribute("marked", ZeVariant::FromLatin1(marked.data(), length));
        item->SetValue(ZeVariant::FromLatin1(plain.data(), length));
    }
    for (const Form& form : kForms)
    {
        SCOPED_TRACE(form.name);
        const std::string bytes = Saved(tree, form.disableZBL, form.compress);
        // Holds 640 values at the end: 40 loads, 8 items each, and 2 values from each item.
        std::vector<ZeVariant> kept;
        std::vector<std::unique_ptr<ZeXMLElement>> trees;
        for (int load = 0; load < 40; ++load)
        {
            ZeTestMemoryReader stream(bytes);
            auto loaded = std::make_unique<ZeXMLElement>();
            loaded->LoadFromStream(stream);
            ExpectLoadedLike(*loaded, tree, form);
            // Copies of the texts of every load, and every fourth tree, outlive the rest.
            for (const ZeXMLElement& item : loaded->GetSubItemList())
            {
                kept.push_back(item.GetValue());
                kept.push_back(item.GetFirstAttribute()->GetValue());
            }
            // Loads 0, 4 and so on up to 36 are kept, which makes 10 trees. The others are
            // destroyed at the end of their round, while copies of their values live on in kept.
            if (load % 4 == 0)
                trees.push_back(std::move(loaded));
        }
        // Half of the kept trees die on another thread.
        std::thread other([&] { trees.resize(trees.size() / 2); });
        // The thread works on trees by reference, so it must be finished before the loop below
        // goes through the five trees that remain.
        other.join();
        for (const auto& t : trees)
            ExpectLoadedLike(*t, tree, form);
        // kept is read back in the order it was filled: load by load, item by item, the element
        // value before the first attribute. Changing one loop means changing the other.
        size_t k = 0;
        for (int load = 0; load < 40; ++load)
            for (const ZeXMLElement& item : tree.GetSubItemList())
            {
                EXPECT_EQ(kept[k++].Compare(item.GetValue()), 0);
                EXPECT_EQ(kept[k++].Compare(item.GetFirstAttribute()->GetValue()), 0);
            }
    }
}

namespace
{
/// A zlib stream of head followed by zero bytes, inflating to size bytes in all.
std::string ZeroBomb(const std::string& head, int64_t size)
{
    // Declared outside the block so that it outlives the zlib stream writing into it. Finish and
    // Close come before the bytes are taken, or the end of the compressed data could be missing.
    ZeMemoryStream packed;
    {
        ZeZLIBStream zlib;
        zlib.Open(&packed, true, 100);
        zlib.Write(head.data(), static_cast<int64_t>(head.size()));
        const std::vector<uint8_t> zeros(65536, 0);
        // left counts the zeros still to write. For 8 MiB in all and the head "<a>" these are
        // 8388605, written as 127 full blocks and one of 65533. If head alone reaches size, none
        // are added.
        for (int64_t left = size - static_cast<int64_t>(head.size()); left > 0;)
        {
            const int64_t n = std::min<int64_t>(left, static_cast<int64_t>(zeros.size()));
            zlib.Write(zeros.data(), n);
            left -= n;
        }
        zlib.Finish();
        zlib.Close();
    }
    return TreeStorageBytes(packed);
}

/// Counts the bytes read through it, to tell how often the data was gone through.
class CountingReader : public ZeTestMemoryReader
{
public:
    using ZeTestMemoryReader::ZeTestMemoryReader;
    int64_t Read(void* buffer, int64_t count) override
    {
        const int64_t n = ZeTestMemoryReader::Read(buffer, count);
        // Adds what was delivered, not what was asked for, so a large request near the end of the
        // data does not inflate the total.
        total += n;
        return n;
    }
    int64_t total = 0;
};
} // namespace

TEST(ZeTreeStorageTest, CompressedTreeInflatingPastTheCapIsRefusedOnce)
{
    // Four times the cap, whatever the inflated bytes claim to be.
    constexpr int64_t kCap = int64_t(2) << 20;
    const struct
    {
        const char* name;
        std::string head;
    } cases[] = {{"zeros", ""}, {"ZBL magic and zeros", kMagic}, {"XML text and zeros", "<a>"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string bomb = ZeroBomb(c.head, 4 * kCap);
        CountingReader stream(bomb);
        ZeXMLElement e;
        ZeExpectFailure([&] { e.LoadFromStream(stream, kCap); },
                        "Invalid file contents. The compressed tree is too large.", 256);
        // The compressed bytes were read about once, not once per stored form.
        EXPECT_LT(stream.total, 2 * static_cast<int64_t>(bomb.size())) << stream.total << " of " << bomb.size();

        // The same in a "$" text.
        ZeXMLElement fromText;
        ZeMemoryStream dollar;
        const std::string text = DollarText(bomb) + "\n";
        dollar.Write(text.data(), static_cast<int64_t>(text.size()));
        dollar.Seek(0, ZeSeekOrigin::Begin);
        // The cap must also hold for a compressed tree found inside a "$" text, with the same
        // message and code.
        ZeExpectFailure([&] { fromText.LoadFromStream(dollar, kCap); },
                        "Invalid file contents. The compressed tree is too large.", 256);
    }

    // Below the cap the same forms load as ever.
    ZeXMLElement tree;
    FillTree(tree);
    for (const Form& form : kForms)
    {
        SCOPED_TRACE(form.name);
        const std::string saved = Saved(tree, form.disableZBL, form.compress);
        CountingReader stream(saved);
        ZeXMLElement loaded;
        // Shows that passing a cap does not by itself refuse a tree, including the two forms that
        // are not compressed.
        loaded.LoadFromStream(stream, kCap);
        ExpectLoadedLike(loaded, tree, form);
    }
}
