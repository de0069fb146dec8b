// Tests of the plug-in's online asks against a loopback HTTPS server: the update check, the note, the
// data update cache and the platform report, their status checks and their worker threads.
#include "plugin/settings/ZePluginOnline.h"

#include "core/ZeDateTime.h"
#include "core/ZeEvent.h"
#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/module/ZeModule.h"
#include "core/module/ZeModuleRegistry.h"
#include "core/settings/ZeGlobalSettings.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeMessageBox.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"
#include "presets/ZeSubmitForm.h"
#include "tests/gui/ZeGuiTestSupport.h"
#include "tests/io/ZeHTTPTestServer.h"
#include "tests/plugin/ZeTestPlugins.h"
#include "tests/support/ZeTestSupport.h"

#include <chrono>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Web links and mails go into this one list, so a test can check their order across both kinds.
// SetUp empties it, which lets tests read from index 0.
std::vector<std::string> g_opened;
void RecordWeb(const ZeString& address)
{
    g_opened.push_back(address.ToUTF8());
}
// While true, RecordMail answers as a system without a mail client. SetUp does not reset it, so a
// test that sets it has to put it back itself.
bool g_noMailClient = false;
// A refused mail leaves no entry. An accepted one is logged with the prefix "mail ", which keeps
// it apart from a web address in the same list.
bool RecordMail(const ZeString& address, const ZeString& subject)
{
    if (g_noMailClient)
        return false;
    g_opened.push_back("mail " + address.ToUTF8() + " " + subject.ToUTF8());
    return true;
}

// Tests talk to the server through files in its folder: Reply writes what an endpoint answers,
// Requests reads what it was asked. The server is shared by the suite, while settings, hooks and
// those files are set up anew for each test.
class ZePluginOnlineTest : public ::testing::Test
{
protected:
    // Started once for all tests of the fixture, because only the files in its folder differ from
    // test to test.
    static void SetUpTestSuite() { s_server = new ZeHTTPTestServer(ZeHTTPTestServer::Scheme::TLS); }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_server->IsRunning());
        // The online settings are process-wide, so they are kept here and put back in TearDown.
        // Otherwise later tests would go on asking the loopback server.
        m_saved = ZeGetPluginOnlineSettings();
        ZePluginOnlineSettings settings;
        settings.webAddress = ZeString::FromUTF8(s_server->Base());
        // The address and the certificate file have to come from the same server, since the asks
        // go over TLS.
        settings.certificateAuthorities = ZeString::FromUTF8(s_server->CertificatePath());
        settings.version = ZeString("1.0");
        // A server that never answers is given up quickly.
        settings.connectTimeoutMilliseconds = 2000;
        // Bounds the cases whose reply is "hang". One second leaves ample room inside the 15
        // seconds or so that TickUntil waits for an answer made on a worker.
        settings.totalTimeoutMilliseconds = 1000;
        ZeSetPluginOnlineSettings(settings);
        // Installing the recorders returns the hooks that were set before, which TearDown needs.
        // With the recorders in place no browser or mail client starts.
        m_hooks = ZeSetPluginLinkHooks(ZePluginLinkHooks{&RecordWeb, &RecordMail});
        g_opened.clear();
        // Both files of each endpoint go, so that a reply or a logged request of an earlier test
        // cannot count in this one. A test for a further endpoint has to add its name here.
        for (const char* name : {"updatecheck", "submitnoteprog", "product-tutorials", "submitplatformreport"})
        {
            std::error_code ignored;
            // The error code form does not throw, and a file that is not there is no problem here.
            std::filesystem::remove(s_server->Folder() / (std::string("reply-") + name), ignored);
            std::filesystem::remove(s_server->Folder() / (std::string("requests-") + name + ".txt"), ignored);
        }
        ZeTestMessageBoxes::Clear();
        // In these tests 1 answers a question box with "No" and 0 with "Yes". "No" is the starting
        // point, so that a link opens only where a test asks for it.
        ZeTestMessageBoxes::SetAnswer(1);
    }
    void TearDown() override
    {
        ZeSetPluginOnlineSettings(m_saved);
        ZeSetPluginLinkHooks(m_hooks);
        ZeTestMessageBoxes::SetAnswer(-1);
    }

    // The text is either "status N", a line break and the body, or one of the words "redirect" and
    // "hang". A new call replaces the former reply.
    static void Reply(const char* name, const std::string& reply)
    {
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before the next ask. Binary mode keeps "\r\n" and "\n" as the test wrote them.
        std::ofstream(s_server->Folder() / (std::string("reply-") + name), std::ios::binary) << reply;
    }
    // Gives one line for each logged request, oldest first. A log that does not exist gives an
    // empty list, which is how tests see that nothing was asked. The lines add up over all replies
    // set within one test.
    static std::vector<std::string> Requests(const char* name)
    {
        std::ifstream in(s_server->Folder() / (std::string("requests-") + name + ".txt"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    /// Runs frame ticks (the global event queue) until the condition holds; the number of ticks it
    /// took, or -1 when it did not come within a generous bound.
    static int32_t TickUntil(const std::function<bool()>& condition)
    {
        // 3000 rounds with a pause of 5 milliseconds make at least 15 seconds before -1 is
        // returned.
        for (int32_t tick = 0; tick < 3000; ++tick)
        {
            // The queue runs before the condition is looked at, so even a condition that already
            // holds costs one run and gives 0. Callers therefore test for a result of 0 or more.
            ZeGlobalEventQueue().Run();
            if (condition())
                return tick;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return -1;
    }

    static ZeHTTPTestServer* s_server;
    // As a member it exists before SetUp and until after TearDown. AReportIsDueAfterSevenDays
    // writes its register into this folder.
    guitest::DataFolderScope m_data;
    ZePluginOnlineSettings m_saved;
    ZePluginLinkHooks m_hooks;
};

ZeHTTPTestServer* ZePluginOnlineTest::s_server = nullptr;

std::string PluginOnlineText(const ZeString& s)
{
    return s.ToUTF8();
}
} // namespace

TEST(ZePluginOnlineVersions, NewerVersions)
{
    struct Case
    {
        const char* candidate;
        const char* current;
        bool newer;
    };
    // Parts are compared as numbers: in "1.10" against "1.9" the first parts tie and 10 beats 9,
    // although plain text order would say otherwise. A longer number with the same beginning does
    // not count as newer, as "1.2.1" against "1.2" shows, and neither does an empty candidate.
    const Case cases[] = {
        {"1.10", "1.9", true}, {"2.0", "2.0.1", false}, {"2.0", "2.0", false},   {"2", "1.5", true},
        {"1", "1.5", false},   {"1.2.1", "1.2", false}, {"V1.0", "v1.0", false}, {"-1", "0", false},
        {"", "1.0", false},    {"1.0x", "0.9", true},
    };
    for (const Case& c : cases)
    {
        // All cases fail on the same line, so the trace names the pair that did.
        SCOPED_TRACE(std::string(c.candidate) + " against " + c.current);
        EXPECT_EQ(ZeIsNewerVersion(ZeString::FromUTF8(c.candidate), ZeString::FromUTF8(c.current)), c.newer);
    }
}

TEST_F(ZePluginOnlineTest, EachServerAnswerGivesItsUpdateReply)
{
    using Kind = ZeUpdateCheckReply::Kind;
    struct Case
    {
        const char* name;
        const char* reply;
        Kind kind;
        const char* version;
    };
    // The running version is "1.0" from SetUp. The error cases carry a body that would read as
    // version 9.0, so they show that the status is judged before the body. "ok" in lower case and
    // blanks around the lines are accepted, and a version is handed out only with Newer.
    const Case cases[] = {
        {"newer", "status 200\nOK\n2.0", Kind::Newer, "2.0"},
        {"older", "status 200\nOK\n0.9", Kind::NotNewer, ""},
        {"same version, lower case", "status 200\nok\n1.0", Kind::NotNewer, ""},
        {"blanks and a carriage return", "status 200\n  OK \r\n2.1\r\n", Kind::Newer, "2.1"},
        {"empty body", "status 200\n", Kind::NotNewer, ""},
        {"not found", "status 404\nOK\n9.0", Kind::Failed, ""},
        {"server error", "status 500\nOK\n9.0", Kind::Failed, ""},
        {"redirected", "status 301\nOK\n9.0", Kind::Failed, ""},
        {"endless redirects", "redirect", Kind::Failed, ""},
        {"no answer", "hang", Kind::Failed, ""},
    };
    const ZePluginOnlineSettings settings = ZeGetPluginOnlineSettings();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Reply("updatecheck", c.reply);
        // This call asks and answers on the test's own thread, so no frame ticks are needed here.
        const ZeUpdateCheckReply reply = ZeRunUpdateCheck(settings, ZeString("Gain Test"));
        EXPECT_EQ(reply.kind, c.kind);
        EXPECT_EQ(PluginOnlineText(reply.version), c.version);
    }
    // The log holds the requests of all cases. Index 0 belongs to the first one, and the blank of
    // "Gain Test" has to arrive as %20.
    const std::vector<std::string> requests = Requests("updatecheck");
    ASSERT_FALSE(requests.empty());
    EXPECT_NE(requests[0].find("/updatecheck.php?cmd=check&product=Gain%20Test"), std::string::npos) << requests[0];
    EXPECT_NE(requests[0].find("\"GET\""), std::string::npos);
}

TEST_F(ZePluginOnlineTest, WithoutAServerAddressNothingIsAsked)
{
    ZePluginOnlineSettings settings = ZeGetPluginOnlineSettings();
    settings.webAddress = ZeString();
    // A newer version lies ready on the server, so Failed can only come from the empty address,
    // and the empty log confirms that nothing was sent.
    Reply("updatecheck", "status 200\nOK\n2.0");
    EXPECT_EQ(ZeRunUpdateCheck(settings, ZeString("X")).kind, ZeUpdateCheckReply::Kind::Failed);
    EXPECT_TRUE(Requests("updatecheck").empty());
}

TEST_F(ZePluginOnlineTest, TheUpdateCheckAnswersOnTheGuiThreadWhileItKeepsTicking)
{
    struct Case
    {
        const char* name;
        const char* reply;
        const char* shown;
    };
    // The failing replies differ on the wire but share one text for the user. The version in the
    // first text is taken from the reply.
    const Case cases[] = {
        {"newer", "status 200\nOK\n2.0",
         "There is a newer version 2.0 available. Would you like to open ZeTrovalin and update?\nIn that case, close "
         "your DAW in order for the installation to run properly."},
        {"not newer", "status 200\nOK\n0.9", "No new updates have been found."},
        {"not found", "status 404\n", kZeServerConnectionFailure},
        {"server error", "status 500\n", kZeServerConnectionFailure},
        {"endless redirects", "redirect", kZeServerConnectionFailure},
        {"no answer", "hang", kZeServerConnectionFailure},
    };
    auto* plugin = new ZeGainTestPlugin();
    plugin->SetName(ZeString("GainTest"));
    ZeTestHost host(plugin);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Reply("updatecheck", c.reply);
        // Drops what the previous case left, so that the count of one below belongs to this case
        // alone.
        ZeTestMessageBoxes::Clear();
        ZeAudioPluginEditor::Of(plugin)->CheckForUpdates();
        // The call returns at once; nothing is shown before the GUI thread's next tick.
        std::vector<ZeMessageBoxRequest> boxes = ZeTestMessageBoxes::Take();
        ASSERT_TRUE(boxes.empty());
        // The boxes taken at each tick are gathered in the outer list, because the checks after
        // the wait still need them.
        const int32_t ticks = TickUntil(
            [&boxes]
            {
                for (ZeMessageBoxRequest& box : ZeTestMessageBoxes::Take())
                    boxes.push_back(box);
                return !boxes.empty();
            });
        ASSERT_GE(ticks, 0) << "the answer comes at a frame tick";
        // Exactly one box: a second message for the same check would fail here.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.shown);
    }
    // Covers the whole loop, including the "newer" case, whose question was answered with 1 as set
    // in SetUp.
    EXPECT_TRUE(g_opened.empty()) << "\"No\" opens nothing";

    // "Yes" opens the downloads page through the link hook.
    Reply("updatecheck", "status 200\nOK\n3.0");
    ZeTestMessageBoxes::SetAnswer(0);
    ZeAudioPluginEditor::Of(plugin)->CheckForUpdates();
    // Waits for the recorded link and not for the box, since the link is what follows from the
    // answer.
    ASSERT_GE(TickUntil([] { return !g_opened.empty(); }), 0);
    EXPECT_EQ(g_opened[0], s_server->Base() + "/downloads");
}

TEST_F(ZePluginOnlineTest, TheNotePostsItsFieldsAndChecksTheAnswer)
{
    using Kind = ZeNoteReply::Kind;
    const ZePluginOnlineSettings settings = ZeGetPluginOnlineSettings();
    const ZeString subject("GAINTEST (CONTACT FORM)");
    Reply("submitnoteprog", "status 200\n");
    // The year is passed in, so the hash does not depend on the day the test runs.
    ZeNoteReply reply = ZeSubmitPluginNote(settings, subject, ZeString("me@example.org"), ZeString("Hi & bye"), 2026);
    EXPECT_EQ(reply.kind, Kind::Posted);
    const std::vector<std::string> requests = Requests("submitnoteprog");
    ASSERT_EQ(requests.size(), 1u);
    // The expected hash is built from the check number, the subject and the sender's address. The
    // text of the note does not enter it.
    const std::string hash = ZeSubmitFormCheckHash(ZeNoteCheckNumber(2026, settings.noteCheckMultiplier), subject,
                                                   ZeString("me@example.org"))
                                 .ToUTF8();
    // The fields come in the order email, text, subject, hash. Dots and brackets are escaped as
    // well as "@" and "&", so "example.org" is sent as example%2Eorg.
    const std::string body = "email=me%40example%2Eorg&text=Hi%20%26%20bye&subject=GAINTEST%20%28CONTACT%20FORM%29"
                             "&hash=" +
                             hash;
    // The quotes on both sides belong to the search, so an additional field before or after would
    // make it fail.
    EXPECT_NE(requests[0].find("\"body\": \"" + body + "\""), std::string::npos) << requests[0];
    EXPECT_NE(requests[0].find("\"POST\""), std::string::npos);

    // Status 200 with an empty body means posted; the same status with text means refused, and
    // that text becomes the message.
    Reply("submitnoteprog", "status 200\nWrong hash");
    reply = ZeSubmitPluginNote(settings, subject, ZeString(), ZeString("x"), 2026);
    EXPECT_EQ(reply.kind, Kind::Refused);
    EXPECT_EQ(PluginOnlineText(reply.message), "Wrong hash");
    // The 404 carries a body on purpose: judged by its text alone it would pass for a refusal.
    for (const char* failing : {"status 500\n", "status 404\nnot here", "hang"})
    {
        SCOPED_TRACE(failing);
        Reply("submitnoteprog", failing);
        EXPECT_EQ(ZeSubmitPluginNote(settings, subject, ZeString(), ZeString("x"), 2026).kind, Kind::Failed)
            << "an error page is not read as the server's reply";
    }
}

TEST_F(ZePluginOnlineTest, TheContactNoteIsSentOnAWorkerAndItsOutcomeShownLater)
{
    auto* plugin = new ZeGainTestPlugin();
    plugin->SetName(ZeString("GainTest"));
    ZeTestHost host(plugin);
    // The exception is caught by hand because its message is checked too. The call must not
    // return, which the failure after it reports.
    try
    {
        ZeAudioPluginEditor::Of(plugin)->SubmitContactNote(ZeString("me@example.org"), ZeString());
        ADD_FAILURE() << "an empty note must raise";
    }
    catch (const ZeException& error)
    {
        EXPECT_EQ(PluginOnlineText(error.GetMessage()), "You did not specify any note.");
    }
    EXPECT_TRUE(Requests("submitnoteprog").empty()) << "nothing is sent";

    struct Case
    {
        const char* name;
        const char* reply;
        const char* shown;
    };
    const Case cases[] = {
        {"posted", "status 200\n", "Your note has successfully been posted."},
        {"refused", "status 200\nThe hash does not match.", "The hash does not match."},
        {"server error", "status 503\n", kZeServerConnectionFailure},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Reply("submitnoteprog", c.reply);
        // Boxes of the former case must not be counted in this one.
        ZeTestMessageBoxes::Clear();
        ZeAudioPluginEditor::Of(plugin)->SubmitContactNote(ZeString("me@example.org"), ZeString("Hello"));
        std::vector<ZeMessageBoxRequest> boxes = ZeTestMessageBoxes::Take();
        ASSERT_TRUE(boxes.empty()) << "nothing is shown before the next tick";
        // The worker cannot show anything itself; its outcome arrives through the event queue that
        // TickUntil runs, and is collected for the checks below.
        const int32_t ticks = TickUntil(
            [&boxes]
            {
                for (ZeMessageBoxRequest& box : ZeTestMessageBoxes::Take())
                    boxes.push_back(box);
                return !boxes.empty();
            });
        ASSERT_GE(ticks, 0) << "the outcome comes at a frame tick";
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.shown);
    }
    const std::vector<std::string> requests = Requests("submitnoteprog");
    // One request for each case: the empty note added none, and the 503 was not tried again.
    ASSERT_EQ(requests.size(), 3u);
    // The subject is the plug-in's name in capitals followed by the form's name, so "GainTest"
    // gives "GAINTEST (CONTACT FORM)".
    EXPECT_NE(requests[0].find("subject=GAINTEST%20%28CONTACT%20FORM%29"), std::string::npos) << requests[0];
}

TEST(ZePluginOnlineNote, TheCheckNumberIsTheYearTimesTheMultiplierIn32Bits)
{
    // 2026 times 48271 is 97797046, which still fits into a signed 32-bit number.
    EXPECT_EQ(PluginOnlineText(ZeNoteCheckNumber(2026, 48271)), "97797046");
    // 2026 times 2000000 is 4052000000, past the signed limit of 2147483647. Less 4294967296 it
    // becomes -242967296, so the product has to wrap and must not be widened.
    EXPECT_EQ(PluginOnlineText(ZeNoteCheckNumber(2026, 2000000)), "-242967296");
}

// ---- data update ----

TEST_F(ZePluginOnlineTest, TheDataUpdateIsFetchedAtMostEveryEightDays)
{
    struct Case
    {
        const char* name;
        int64_t secondsAgo;
        bool due;
    };
    // The limit itself counts as due. A stamp in the future, made here by a negative age, does
    // not.
    const Case cases[] = {
        {"7 days 23 hours", 7 * 86400 + 23 * 3600, false},
        {"8 days", 8 * 86400, true},
        {"in the future", -3600, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeXMLElement cache(ZeString("DataUpdate"));
        // The stamp is local time as text. It is made just before the check, so the moment that
        // passes only adds to its age and cannot carry the first case over its one-hour margin.
        cache.SetAttribute(ZeHashedString("time"),
                           ZeVariant(ZeDateTime::GetLocalTime().PlusSeconds(-c.secondsAgo).ToText()));
        EXPECT_EQ(ZeIsDataUpdateDue(cache), c.due);
    }
    ZeXMLElement none;
    // An element without a "time" attribute is due, which covers the first start with no cache.
    EXPECT_TRUE(ZeIsDataUpdateDue(none));
    // A stamp that cannot be read is taken as none, so that a damaged file is refreshed.
    for (const char* damaged : {"", "yesterday", "time"})
    {
        SCOPED_TRACE(damaged);
        ZeXMLElement cache(ZeString("DataUpdate"));
        cache.SetAttribute(ZeHashedString("time"), ZeVariant(ZeString::FromUTF8(damaged)));
        EXPECT_TRUE(ZeIsDataUpdateDue(cache));
    }
}

TEST_F(ZePluginOnlineTest, ADataUpdateKeepsTheAnswerAndAFailedOneOnlyTheStamp)
{
    const ZePluginOnlineSettings settings = ZeGetPluginOnlineSettings();
    Reply("product-tutorials",
          "status 200\n<Answer version=\"2.0\"><tutorial plugin=\"GainTest\" url=\"https://127.0.0.1/t\"/></Answer>");
    // Runs on the test's thread, so the cache file can be read directly afterwards.
    ZeFetchDataUpdate(settings);
    ZeXMLElement cache;
    ZeLoadDataUpdate(cache);
    // The server's root is called "Answer", but the cache is stored under its own name while the
    // attributes and children of the answer are kept.
    EXPECT_EQ(PluginOnlineText(cache.GetName()), "DataUpdate");
    EXPECT_EQ(PluginOnlineText(cache.GetAttributeString(ZeHashedString("version"), ZeString())), "2.0");
    EXPECT_FALSE(ZeIsDataUpdateDue(cache)) << "stamped now";
    EXPECT_NE(cache.FindSubItemByAttribute(ZeString("tutorial"), ZeString("plugin"), ZeVariant(ZeString("GainTest"))),
              nullptr);
    std::ifstream written(ZeGetDataUpdatePath().ToUTF8());
    EXPECT_EQ(written.get(), '<') << "plain XML text";
    ASSERT_EQ(Requests("product-tutorials").size(), 1u);
    EXPECT_NE(Requests("product-tutorials")[0].find("\"POST\""), std::string::npos);

    // An old stamp and an error status: the content stays, the stamp is new.
    cache.SetAttribute(ZeHashedString("time"), ZeVariant(ZeString("2001-01-01 00:00:00")));
    // With a stamp from 2001 on disk, the fresh one found below has to come from a failing fetch.
    cache.SaveXMLToFile(ZeGetDataUpdatePath(), false);
    // One failure is a well-formed tree under an error status, the other an accepted status with
    // an unreadable body. Neither may replace the content, so version 9.0 must not turn up.
    for (const char* failing : {"status 500\n<Answer version=\"9.0\"/>", "status 200\nnot a tree at all"})
    {
        SCOPED_TRACE(failing);
        Reply("product-tutorials", failing);
        // The failure reaches the caller as an exception, yet the new stamp has been saved by
        // then, as the reload shows. This spaces out attempts while the server is failing.
        EXPECT_ANY_THROW(ZeFetchDataUpdate(settings));
        ZeXMLElement after;
        ZeLoadDataUpdate(after);
        EXPECT_EQ(PluginOnlineText(after.GetAttributeString(ZeHashedString("version"), ZeString())), "2.0");
        EXPECT_FALSE(ZeIsDataUpdateDue(after)) << "the attempt counts";
    }
}

// ---- platform report ----

TEST_F(ZePluginOnlineTest, ThePlatformReportIsOffUntilTheUserTurnsItOn)
{
    // A reference to the process-wide settings, so the changed switch has to be put back by hand
    // further down.
    ZeGlobalSettings& global = ZeGetGlobalSettings();
    const bool checks = global.checkForUpdates;
    global.checkForUpdates = false;
    Reply("submitplatformreport", "status 200\n");
    auto* plugin = new ZeGainTestPlugin();
    plugin->SetName(ZeString("GainTest"));
    ZeTestHost host(plugin);
    ZeAudioPluginEditor::Of(plugin)->StartOnlineWorkers(nullptr);
    ZeXMLElement shared;
    ZeAudioPlugin::LoadPluginConfiguration(shared);
    EXPECT_EQ(shared.FindAttribute(ZeHashedString("PlatformReportEnabled")), nullptr)
        << "a missing switch stays missing";

    // Switched on, the report goes once; within the week it is not due again.
    shared.SetAttribute(ZeHashedString("PlatformReportEnabled"), ZeVariant(int32_t(1)));
    // The switch has to be in the shared file before the workers are started again, since that is
    // where it is kept.
    ZeAudioPlugin::SavePluginConfigurationFile(shared);
    ZeAudioPluginEditor::Of(plugin)->StartOnlineWorkers(nullptr);
    // The report leaves from a worker, so the server's log is watched until it arrives.
    ASSERT_GE(TickUntil([] { return !Requests("submitplatformreport").empty(); }), 0);
    // The request can be logged before the worker has stamped the register. Asking with false only
    // tells whether a report is due and sends none, so it can be repeated until the stamp is
    // there.
    EXPECT_GE(TickUntil([plugin] { return !ZeAudioPluginEditor::Of(plugin)->SubmitPlatformReport(false); }), 0);
    ZeAudioPluginEditor::Of(plugin)->StartOnlineWorkers(nullptr);
    for (int32_t i = 0; i < 20; ++i)
        ZeGlobalEventQueue().Run();
    const std::vector<std::string> requests = Requests("submitplatformreport");
    // Still one request after the third start, because the stamp is younger than a week.
    ASSERT_EQ(requests.size(), 1u);
    global.checkForUpdates = checks;

    // The fields in order; "hw" is "0": nothing that identifies the machine or the installation is sent.
    ZeXMLElement reportRegister;
    // The register lies in the module's data folder if a module is found under the empty name, and
    // in the root data folder otherwise.
    ZeModule* module = ZeModuleFind(ZeString());
    const ZeString path = module != nullptr
                              ? module->GetDataPath_File_User(ZeString("PlatformReport.xml"), false)
                              : ZeModule::GetRootDataPath_File_User(ZeString("PlatformReport.xml"), false);
    reportRegister.LoadFromFile(path);
    EXPECT_EQ(reportRegister.FindAttribute(ZeHashedString("Id")), nullptr) << "the register keeps only the stamps";
    // The null host's adapter names the interface "Test" (number -1) and gives no host name.
    const std::string expected =
        "\"body\": \"hw=0&os=0&host=&sw=GainTest&version=1%2E0&bit=1&interface=%2D1&editormode=1&style=\"";
    // The search text ends with the closing quote of the body, so no field may follow "style".
    EXPECT_NE(requests[0].find(expected), std::string::npos) << requests[0];
    // The key of the stamp for an empty host, interface -1 and an empty style; the underscores
    // stay although the texts are empty.
    EXPECT_NE(reportRegister.FindAttribute(ZeHashedString("_-1_1_1_")), nullptr);
}

TEST(ZePluginOnlineReport, TheKeyNamesHostInterfaceAndStyle)
{
    ZePlatformFacts facts;
    // Untouched facts have an empty host and style and the interface number -10. The empty parts
    // keep their separators, so keys always have the same shape.
    EXPECT_EQ(PluginOnlineText(ZePlatformReportKey(facts)), "_-10_1_1_");
    facts.hostText = ZeString("MyHost20");
    facts.interfaceNumber = 1;
    facts.styleText = ZeString("Dark");
    EXPECT_EQ(PluginOnlineText(ZePlatformReportKey(facts)), "MyHost20_1_1_1_Dark");
}

TEST_F(ZePluginOnlineTest, AReportIsDueAfterSevenDays)
{
    struct Case
    {
        const char* name;
        const char* stamp;
        int64_t secondsAgo;
        bool due;
    };
    // A null stamp means that one is computed from secondsAgo; otherwise the given text is written
    // as it stands. Seven full days are due, a future stamp is not, and an unreadable one counts
    // as none.
    const Case cases[] = {
        {"exactly 7 days", nullptr, 7 * 86400, true},
        {"6 days 23 hours", nullptr, 6 * 86400 + 23 * 3600, false},
        {"in the future", nullptr, -86400, false},
        {"unreadable", "yesterday", 0, true},
    };
    ZePlatformFacts facts;
    const ZeString path = ZeFile::CombinePath(ZeString::FromUTF8(m_data.folder), ZeString("PlatformReport.xml"));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeXMLElement reportRegister(ZeString("PlatformReport"));
        const ZeString stamp = c.stamp != nullptr ? ZeString::FromUTF8(c.stamp)
                                                  : ZeDateTime::GetLocalTime().PlusSeconds(-c.secondsAgo).ToText();
        // The stamp has to be stored under the key made from the same facts, or the ask would find
        // none and every case would be due.
        reportRegister.SetAttribute(ZeHashedString(ZePlatformReportKey(facts)), ZeVariant(stamp));
        reportRegister.SaveXMLToFile(path, false);
        // With false the function only answers whether a report is due, which is why the request
        // log stays empty in the end.
        EXPECT_EQ(ZeSubmitPlatformReport(facts, path, false, ZeGetPluginOnlineSettings()), c.due);
    }
    EXPECT_TRUE(Requests("submitplatformreport").empty()) << "answering sends nothing";
}

TEST_F(ZePluginOnlineTest, ContactLinksGoThroughTheOpener)
{
    auto* plugin = new ZeGainTestPlugin();
    plugin->SetName(ZeString("GainTest"));
    ZeTestHost host(plugin);
    // The values are menu entry numbers; each must lead to the entry at the same place in the
    // expected list.
    for (const int32_t value : {10, 12, 13, 14, 16})
        ZeAudioPluginEditor::Of(plugin)->OnContactMenu(value);
    const std::string base = s_server->Base();
    const std::vector<std::string> expected = {
        base + "/GainTest",
        "mail support@korvantaproduction.com GainTest",
        base + "/tutorials/",
        base + "/plugins/documentationpdf.php?v=11&id=GainTest",
        "https://www.facebook.com/KorvantaProduction",
    };
    // Comparing the whole list checks the order too, and that no entry opened more than one link.
    EXPECT_EQ(g_opened, expected);
}

TEST_F(ZePluginOnlineTest, MailSupportWithoutAMailClientSaysSo)
{
    auto* plugin = new ZeGainTestPlugin();
    plugin->SetName(ZeString("GainTest"));
    ZeTestHost host(plugin);
    ZeTestMessageBoxes::Clear();
    ZeAudioPluginEditor::Of(plugin)->OnContactMenu(12);
    EXPECT_TRUE(ZeTestMessageBoxes::Take().empty()) << "a mail client that starts needs no box";
    // Set around this single call only, with nothing between that could leave the test early and
    // keep the flag on for others.
    g_noMailClient = true;
    ZeAudioPluginEditor::Of(plugin)->OnContactMenu(12);
    g_noMailClient = false;
    const std::vector<ZeMessageBoxRequest> boxes = ZeTestMessageBoxes::Take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Could not open your mail client. There is probably none configured in your system.");
}
