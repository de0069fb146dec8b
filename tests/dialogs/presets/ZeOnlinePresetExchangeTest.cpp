// Tests of the online preset exchange against a loopback HTTPS server started by the test (Python's
// http.server with ssl, a certificate made by openssl now and trusted for this test only): the
// request's fields, answers with new presets, "OK" alone, damaged lines, an empty and an oversized
// answer, the refusal of a submitted preset, and server text shown as plain text.
#include "dialogs/presets/ZeOnlinePresetExchange.h"

#include "presets/ZePresetExchange.h"
#include "tests/dialogs/ZePresetDialogsTestSupport.h"
#include "tests/io/ZeHTTPTestServer.h"

namespace
{
using namespace presettest;

/// The exchange's server for a test: canned answers, the last request read back.
struct Exchange
{
    ZeHTTPTestServer server{ZeHTTPTestServer::Scheme::TLS};
    ZeString oldAddress = ZePresetManager::GetWebAddress();

    Exchange()
    {
        ZePresetExchange::SetCertificateAuthorities(Z(server.CertificatePath()));
        ZePresetExchange::SetUserEMail(Z("me@example.com"));
        ZePresetManager::SetWebAddress(Z(server.Base()));
    }
    ~Exchange()
    {
        ZePresetManager::SetWebAddress(oldAddress);
        ZePresetExchange::SetCertificateAuthorities(ZeString());
        ZePresetExchange::SetUserEMail(ZeString());
        ZePresetExchange::SetMaxAnswerSize(ZePresetExchange::kDefaultMaxAnswerSize);
    }
    void Answer(const std::string& body) const { Scope::WriteFile((server.Folder() / "answer.bin").string(), body); }
    /// The path line and the form body of the last request ("" when none came).
    std::string Request() const { return Scope::ReadFile((server.Folder() / "request.txt").string()); }
};

std::string HexPreset(const std::string& xml)
{
    ZeXMLElement preset;
    controlstest::Parse(preset, xml.c_str());
    return U(ZePresetExchange::EncodePreset(preset));
}

/// The server, and a manager "Test" holding one preset of its own.
class ZeOnlinePresetExchangeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(x.server.IsRunning());
        s.Attach(Preset("Mine", "m"));
        s.manager->LoadXML();
    }
    Exchange x;
    Scope s;
};

ZeXMLElement* ExchangeFolder(ZePresetManager& manager)
{
    return manager.GetTree().FindSubItemByAttribute(ZeString("Directory"), ZeString("Name"),
                                                    ZeVariant(ZeString("ONLINE EXCHANGE")));
}
} // namespace

TEST_F(ZeOnlinePresetExchangeTest, ADownloadSendsTheFieldsAndAddsTheNewPresets)
{
    x.Answer("OK\n" +
             HexPreset("<preset name=\"Far\" ExchangeIndex=\"2026-01-02 03:04:05\" EMail=\"o@x.y\" "
                       "PresetID=\"Test\" Favourite=\"1\"><Settings Value=\"far\"/></preset>") +
             "\n" + HexPreset("<preset name=\"Near\" ExchangeIndex=\"2026-01-03 03:04:05\"/>") + "\n");
    EXPECT_EQ(ZeOnlinePresetExchange::ExchangePresets(*s.manager, nullptr, s.window.get()), 2);

    const std::string request = x.Request();
    EXPECT_EQ(request.substr(0, request.find('\n')), "/zeonlinepresetexchangev11.php");
    const std::string body = request.substr(request.find('\n') + 1);
    EXPECT_EQ(body.substr(0, body.find("&timestamp=")), "id=Test&cmd=submit&preset=");
    EXPECT_NE(body.find("&email=me%40example%2Ecom"), std::string::npos) << body;

    ZeXMLElement* folder = ExchangeFolder(*s.manager);
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->CountSubItems(ZeString("preset")), 2);
    EXPECT_FALSE(folder->GetAttributeString("Timestamp", ZeString()).IsEmpty());
    // Saved at once: the file holds the downloaded presets.
    ZePresetManager reread;
    reread.Setup(&s.owner, Z("Test"), nullptr, ZeString());
    reread.LoadXML();
    ASSERT_NE(ExchangeFolder(reread), nullptr);
    EXPECT_EQ(ExchangeFolder(reread)->CountSubItems(ZeString("preset")), 2);
    const std::vector<std::string> boxes = s.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("2 new presets have been added to the folder ONLINE EXCHANGE. 0 presets"),
              std::string::npos)
        << boxes[0];

    // The same answer again: both were downloaded before.
    EXPECT_EQ(ZeOnlinePresetExchange::ExchangePresets(*s.manager, nullptr, s.window.get()), 0);
    ASSERT_EQ(s.Boxes().size(), 1u);

    // With "DEBUG.xml" in the data folder the new presets are logged.
    Scope::WriteFile(s.data + "/DEBUG.xml", "<Debug/>");
    x.Answer("OK\n" +
             HexPreset("<preset name=\"Later\" ExchangeIndex=\"2099-01-01 00:00:00\" EMail=\"o@x.y\" "
                       "PresetID=\"Test\"/>") +
             "\n");
    EXPECT_EQ(ZeOnlinePresetExchange::ExchangePresets(*s.manager, nullptr, s.window.get()), 1);
    const std::string log = Scope::ReadFile(s.data + "/OnlinePresetExchangeLog.txt");
    EXPECT_EQ(log.substr(0, log.find('\n')), "PRESET 0, Test, src = o@x.y") << log;
    s.Boxes();
}

TEST_F(ZeOnlinePresetExchangeTest, AnswersWithoutPresetsDamagedLinesAndServerErrors)
{
    struct Case
    {
        const char* name;
        std::string body;
        int32_t added;
        std::vector<std::string> boxStarts;
    };
    const std::string good = HexPreset("<preset name=\"G\" ExchangeIndex=\"2099-05-01 00:00:00\"/>");
    const Case cases[] = {
        {"OK alone", "OK\n", 0, {"Preset download has successfully been finished."}},
        {"damaged lines",
         "OK\nZZ\n" + HexPreset("<preset name=\"N\"/>") + "\n" + good + "\n",
         1,
         {"There have been errors:\n\nInvalid character to be converted to a number.\nInvalid datetime format.\n",
          "Preset download has successfully been finished."}},
        {"empty", "", 0, {"Online Preset Exchange server reported an error:\n\n\n"}},
        {"markup stays text",
         "<l1>Down</l1>\nfor maintenance",
         0,
         {"Online Preset Exchange server reported an error:\n\n<l1>Down</l1>\n<l1>Down</l1>\nfor maintenance"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        x.Answer(c.body);
        EXPECT_EQ(ZeOnlinePresetExchange::ExchangePresets(*s.manager, nullptr, s.window.get()), c.added);
        const std::vector<std::string> boxes = s.Boxes();
        ASSERT_EQ(boxes.size(), c.boxStarts.size());
        for (size_t i = 0; i < boxes.size(); ++i)
            EXPECT_EQ(boxes[i].substr(0, c.boxStarts[i].size()), c.boxStarts[i]);
    }
}

TEST_F(ZeOnlinePresetExchangeTest, AnOversizedAnswerEndsTheExchangeWithNothingAdded)
{
    ZePresetExchange::SetMaxAnswerSize(4096);
    x.Answer("OK\n" + std::string(20000, 'A') + "\n");
    EXPECT_EQ(ZeOnlinePresetExchange::ExchangePresets(*s.manager, nullptr, s.window.get()), 0);
    EXPECT_EQ(s.Boxes().size(), 1u);
    EXPECT_EQ(ExchangeFolder(*s.manager), nullptr);
}

TEST_F(ZeOnlinePresetExchangeTest, SubmittingMarksOwnPresetsAndRefusesExchangedOnes)
{
    x.Answer("OK\n");

    ZeXMLElement* mine = s.manager->GetTree().FindSubItem(ZeString("preset"));
    ASSERT_NE(mine, nullptr);
    ZeTestMessageBoxes::SetAnswer(1);
    EXPECT_EQ(ZeOnlinePresetExchange::ExchangePresets(*s.manager, mine, s.window.get()), 0);
    EXPECT_TRUE(x.Request().empty()) << "answering No sends nothing";
    EXPECT_EQ(mine->FindAttribute("ExchangeIndex"), nullptr);
    s.Boxes();

    ZeTestMessageBoxes::SetAnswer(0);
    EXPECT_EQ(ZeOnlinePresetExchange::ExchangePresets(*s.manager, mine, s.window.get()), 0);
    const std::string body = x.Request();
    const size_t start = body.find("&preset=") + 8;
    const std::string hex = body.substr(start, body.find('&', start) - start);
    ASSERT_GT(hex.size(), 10u);
    ZeMemoryStream bytes;
    ZeStream::WriteHexText(bytes, Z(hex));
    bytes.Seek(0, ZeSeekOrigin::Begin);
    ZeXMLElement sent;
    sent.LoadFromStream(bytes);
    EXPECT_EQ(U(sent.GetAttributeString("name", ZeString())), "Mine");
    EXPECT_EQ(U(sent.GetAttributeString("EMail", ZeString())), "me@example.com");
    EXPECT_EQ(U(sent.GetAttributeString("PresetID", ZeString())), "Test");
    EXPECT_FALSE(mine->GetAttributeString("ExchangeIndex", ZeString()).IsEmpty());
    s.Boxes();

    // Now it carries "ExchangeIndex": refused before anything is sent.
    std::filesystem::remove(x.server.Folder() / "request.txt");
    EXPECT_EQ(ZeOnlinePresetExchange::ExchangePresets(*s.manager, mine, s.window.get()), 0);
    EXPECT_TRUE(x.Request().empty());
    const std::vector<std::string> boxes = s.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("You need to select your own new preset"), std::string::npos) << boxes[0];
}
