// Tests of the online preset exchange's protocol: the submitted preset's hex form and its size limit,
// the answer's first line, and the import of answer lines into "ONLINE EXCHANGE" (new, already seen,
// damaged lines, a damaged time stamp).
#include "presets/ZePresetExchange.h"

#include "core/numeric/ZeGlobalRandom.h"
#include "tests/presets/ZePresetTestSupport.h"

#include <algorithm>
#include <cctype>

namespace
{
/// The hex line of a preset tree given as XML text.
std::string HexOf(const std::string& xml)
{
    ZeXMLElement preset;
    ParseXML(preset, xml);
    return U(ZePresetExchange::EncodePreset(preset));
}

// Replaces the stream's whole content and leaves the position at the start. Without SetSize(0) a
// short text would keep the tail of a longer one, and without the Seek a reader would begin at the
// end.
void Fill(ZeMemoryStream& stream, const std::string& text)
{
    stream.SetSize(0);
    stream.Write(text.data(), static_cast<int64_t>(text.size()));
    stream.Seek(0, ZeSeekOrigin::Begin);
}

// Returns the folder element owned by the tree, or nullptr when the tree has no such folder
// directly below its root.
ZeXMLElement* ExchangeFolder(ZeXMLElement& tree)
{
    return tree.FindSubItemByAttribute(ZeString("Directory"), ZeString("Name"), ZeVariant(ZeString("ONLINE EXCHANGE")));
}

// Passed to Import as the present time; it ends up in the folder's Timestamp, so the tests do not
// depend on the clock.
const char kNow[] = "2026-03-01 10:00:00";
} // namespace

TEST(ZePresetExchangeTest, APresetTravelsAsUpperCaseHexOfDeflatedXMLAndComesBackWhole)
{
    ZeXMLElement preset;
    ParseXML(preset, "<preset name=\"Warm\" ExchangeIndex=\"2026-01-01 00:00:00\"><Settings Value=\"7\"/></preset>");
    const ZeString hex = ZePresetExchange::EncodePreset(preset);
    // The substr calls below need at least two digits, so an empty result has to stop the test
    // here.
    ASSERT_GT(hex.Length(), 4);
    EXPECT_EQ(U(hex).find_first_not_of("0123456789ABCDEF"), std::string::npos);
    EXPECT_EQ(U(hex).substr(0, 2), "78") << "a zlib stream";
    ZeMemoryStream bytes;
    ZeStream::WriteHexText(bytes, hex);
    // WriteHexText leaves the position behind the last byte written; loading has to start at the
    // first.
    bytes.Seek(0, ZeSeekOrigin::Begin);
    ZeXMLElement back;
    back.LoadFromStream(bytes);
    // Compare gives 0 for equal trees, so the attributes and the Settings child have survived
    // deflating, hex and back.
    EXPECT_EQ(back.Compare(preset), 0);
}

TEST(ZePresetExchangeTest, APresetBeyondTheSizeLimitIsRefused)
{
    // Bytes that do not deflate: 4 MiB of them make more than 8,388,608 hex digits.
    const uint64_t saved = ZeGlobalRandom::GetState();
    // 4,194,304 + 64 bytes are 4,194,368, which at two hex digits each make 8,388,736: 128 above
    // the limit even before the stream's own overhead.
    std::string noise(4 * 1024 * 1024 + 64, '\0');
    for (char& c : noise)
        c = static_cast<char>(ZeGlobalRandom::Next());
    // The generator is global to the process. Putting its state back keeps this test from shifting
    // the numbers that later code draws.
    ZeGlobalRandom::SetState(saved);
    ZeXMLElement preset(ZeString("preset"));
    preset.FindOrAddSubItem(ZeString("Sample"))->SetBuffer(noise.data(), static_cast<int64_t>(noise.size()), false);
    try
    {
        ZePresetExchange::EncodePreset(preset);
        // FAIL records the failure and returns from the test, so an EncodePreset that does not
        // throw cannot pass unnoticed.
        FAIL() << "no size error";
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(U(e.GetMessage()), "Sorry, your presets exceed the maximum size. Please do not include any audio or "
                                     "other huge data in your settings.");
    }
}

TEST(ZePresetExchangeTest, TheFirstLineMustBeOK)
{
    struct Case
    {
        const char* body;
        bool ok;
        const char* line;
    };
    // The line comes back without its line break and outer blanks but in its own letter case,
    // while the test for OK ignores case. An empty answer is not OK, and a refusal is returned as
    // it stands, so that it can serve as the message. Markup around OK is not stripped and so
    // counts as a refusal.
    const Case cases[] = {{"OK\r\n", true, "OK"},
                          {"  ok  \nABCD", true, "ok"},
                          {"", false, ""},
                          {"Error: bad id\nmore", false, "Error: bad id"},
                          {"<b>OK</b>\n", false, "<b>OK</b>"}};
    for (const Case& c : cases)
    {
        ZeMemoryStream answer;
        Fill(answer, c.body);
        // Starts as the opposite of the expected result, so a ReadFirstLine that never sets ok
        // fails in every case.
        bool ok = !c.ok;
        EXPECT_EQ(U(ZePresetExchange::ReadFirstLine(answer, ok)), c.line) << c.body;
        EXPECT_EQ(ok, c.ok) << c.body;
    }
}

TEST(ZePresetExchangeTest, ImportAddsNewerPresetsSkipsSeenOnesAndReportsBadLines)
{
    ZeXMLElement tree(ZeString("Test"));
    ZeXMLElement* folder = tree.AddSubItem(ZeString("Directory"));
    folder->SetAttribute("Name", ZeVariant(ZeString("ONLINE EXCHANGE")));
    // This time is the border between seen and new: an ExchangeIndex of 2026-02-15 lies after it
    // and is added, while one equal to it counts as already there.
    folder->SetAttribute("Timestamp", ZeVariant(ZeString("2026-02-01 00:00:00")));

    const std::string fresh = HexOf("<preset name=\"New\" ExchangeIndex=\"2026-02-15 08:00:00\" EMail=\"a@b.c\" "
                                    "PresetID=\"Test\" Favourite=\"1\"><Settings Value=\"1\"/></preset>");
    std::string lowerFresh = HexOf("<preset name=\"Lower\" ExchangeIndex=\"2026-02-20 08:00:00\"/>");
    // The decoder has to take lower-case digits too, although EncodePreset writes capitals. The
    // cast to unsigned char is needed because tolower is undefined for negative char values.
    for (char& c : lowerFresh)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string same = HexOf("<preset name=\"Same\" ExchangeIndex=\"2026-02-01 00:00:00\"/>");
    const std::string noIndex = HexOf("<preset name=\"NoIndex\"/>");
    // Valid hex, so it passes the digit check, but its bytes are no preset tree.
    const std::string damaged = "0001020304";
    ZeMemoryStream answer;
    Fill(answer,
         "OK\n" + fresh + "\n\n" + same + "\r\n" + noIndex + "\nXYZ1\n" + damaged + "\n  " + lowerFresh + "  \nOK\n");
    const ZePresetExchangeResult r = ZePresetExchange::Import(tree, answer, Z(kNow), nullptr);
    EXPECT_EQ(r.added, 2);
    EXPECT_EQ(r.already, 1);
    const std::string errors = U(r.errors);
    EXPECT_NE(errors.find("Invalid datetime format.\n"), std::string::npos) << errors;
    EXPECT_NE(errors.find("Invalid character to be converted to a number.\n"), std::string::npos) << errors;
    // Three error lines are expected from an answer that carries a preset without an index, text
    // that is not hex and hex that holds no tree. A bad line does not stop the import: the
    // lower-case preset behind them is still added.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 3) << errors;

    // The same pointer shows that Import fills the existing folder instead of replacing it.
    ASSERT_EQ(ExchangeFolder(tree), folder);
    // The time moves on to the present even though some lines failed.
    EXPECT_EQ(U(folder->GetAttributeString("Timestamp", ZeString())), kNow);
    EXPECT_EQ(Names(*folder), "New,Lower");
    ZeXMLElement* added = folder->GetFirstSubItem();
    EXPECT_EQ(U(added->GetName()), "preset");
    EXPECT_EQ(added->FindAttribute("Favourite"), nullptr);
    EXPECT_EQ(U(added->GetAttributeString("EMail", ZeString())), "a@b.c");
    EXPECT_EQ(U(added->GetAttributeString("ExchangeIndex", ZeString())), "2026-02-15 08:00:00");
}

TEST(ZePresetExchangeTest, ADownloadedPresetIsNoFavouriteHoweverOftenItSaysSo)
{
    // The server's tree may repeat an attribute; the reader keeps every copy.
    ZeXMLElement tree(ZeString("Test"));
    ZeMemoryStream answer;
    Fill(answer, "OK\n" +
                     HexOf("<preset name=\"Twice\" ExchangeIndex=\"2026-02-15 08:00:00\" Favourite=\"1\" "
                           "favourite=\"1\" FAVOURITE=\"yes\"/>") +
                     "\n");
    EXPECT_EQ(ZePresetExchange::Import(tree, answer, Z(kNow), nullptr).added, 1);
    ZeXMLElement* added = ExchangeFolder(tree)->GetFirstSubItem();
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->FindAttribute("Favourite"), nullptr);
    // The three spellings are one attribute to a look-up that ignores case. Removing just the
    // first match would leave two copies, and the count would be 4 instead of 2.
    EXPECT_EQ(added->GetAttributeCount(), 2) << "name and ExchangeIndex stay";
}

TEST(ZePresetExchangeTest, TheFirstExchangeCreatesTheFolderAndADamagedTimeStampChangesNothing)
{
    ZeXMLElement tree(ZeString("Test"));
    ZeMemoryStream answer;
    // Even an index from 1999 counts as new here, because a tree without the folder has no earlier
    // time to compare with.
    Fill(answer, "OK\n" + HexOf("<preset name=\"Old\" ExchangeIndex=\"1999-01-01 00:00:00\"/>") + "\n");
    const ZePresetExchangeResult first = ZePresetExchange::Import(tree, answer, Z(kNow), nullptr);
    EXPECT_EQ(first.added, 1);
    ASSERT_NE(ExchangeFolder(tree), nullptr);

    ExchangeFolder(tree)->SetAttribute("Timestamp", ZeVariant(ZeString("yesterday")));
    try
    {
        // A damaged time on the folder makes the whole import throw, whereas a damaged date in one
        // answer line is only added to the errors.
        ZePresetExchange::Import(tree, answer, Z(kNow), nullptr);
        FAIL() << "no error";
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(U(e.GetMessage()), "Invalid datetime format.");
    }
    EXPECT_EQ(U(ExchangeFolder(tree)->GetAttributeString("Timestamp", ZeString())), "yesterday");
    // One preset, from the first import: the failed one neither added a second copy nor overwrote
    // the damaged time.
    EXPECT_EQ(ExchangeFolder(tree)->GetSubItemCount(), 1);
}
