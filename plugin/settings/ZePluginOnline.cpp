// The plug-in's online asks: the update check, the contact note, the data update cache and the
// platform report, each run on a worker thread with its HTTP status checked.
#include "plugin/settings/ZePluginOnline.h"

#include "core/ZeDateTime.h"
#include "core/ZeEvent.h"
#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/module/ZeModule.h"
#include "core/text/format/ZeFormatter.h"
#include "io/ZeFileStream.h"
#include "io/ZeHTTPClient.h"
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/settings/ZePluginSettings_Internal.h"
#include "presets/ZeSubmitForm.h"

#include <algorithm>
#include <mutex>

using ze::detail::JoinTexts;

namespace
{
// Talks to the web server for the plug-in on behalf of worker threads, and opens its web and mail
// links. Callers pass in a copy of the shared settings, so no lock is held during a transfer. An
// ask builds its fields in an XML element's attribute list, configures a client, and runs it
// through one function that turns a bad HTTP status into an exception. The update check and the
// note turn exceptions into a Failed reply, while the data fetch and the platform report let them
// out to the task body. Both of those write a time stamp to disk before sending, which limits how
// often they run.
std::mutex g_settingsLock;

// The function-local static is built on first use, so setting it from another source's start-up
// code is also in order. The reference may be used only while g_settingsLock is held.
ZePluginOnlineSettings& SharedSettings()
{
    static ZePluginOnlineSettings settings;
    return settings;
}

// No lock guards the hooks: they are set and read on the GUI thread, unlike the settings above.
ZePluginLinkHooks g_linkHooks;

/// The web address split into the host text (scheme dropped) and the port (443 by default).
void SplitWebAddress(const ZeString& address, ZeString& host, uint16_t& port)
{
    // SplitURL also yields the path, which is dropped here because each ask supplies its own.
    ZeString path;
    ZeHTTPClient::SplitURL(address, host, path, port);
}

/// "https://host:port" of the web address, for requests built from a full URL.
ZeString SecureBase(const ZeString& address)
{
    ZeString host;
    uint16_t port = 443;
    SplitWebAddress(address, host, port);
    return JoinTexts({ZeString("https://"), host, ZeString(":"), ZeString::FromInteger(port)});
}

// Called before any stamp is written or client made, so that an ask without an address leaves no
// trace on disk.
void RequireAddress(const ZePluginOnlineSettings& settings)
{
    if (settings.webAddress.IsEmpty())
        throw ZeException("", ZeString("No server address is set."));
}

// Local time, because ZeDaysSinceStamp reads the text back and subtracts it from local time. Both
// sides must keep the same clock.
ZeString NowText()
{
    return ZeDateTime::GetLocalTime().ToText();
}

/// The cache as plain UTF-8 XML text; a failure is logged with the location and dropped.
void SaveDataUpdate(const ZeXMLElement& cache)
{
    try
    {
        cache.SaveXMLToFile(ZeGetDataUpdatePath(), false);
    }
    catch (const ZeException& error)
    {
        DebugLog(JoinTexts({ZeString("Saving data update: "), error.GetMessage()}));
    }
}

/// A POST of the fields as a form to the path on the web address's host and port.
void PreparePost(ZeHTTPClient& client, const ZePluginOnlineSettings& settings, const char* path,
                 const ZeXMLElement& fields)
{
    ZeString host;
    uint16_t port = 443;
    SplitWebAddress(settings.webAddress, host, port);
    ZeConfigureOnlineClient(client, settings);
    client.SetPostRequest(host, ZeString::FromLatin1(path), &fields.GetAttributeList(), port);
}
} // namespace

ZePluginOnlineSettings ZeGetPluginOnlineSettings()
{
    // The return value is copied before the guard releases the lock, so the caller gets a
    // consistent set even while another thread stores a new one.
    std::lock_guard<std::mutex> guard(g_settingsLock);
    return SharedSettings();
}

void ZeSetPluginOnlineSettings(const ZePluginOnlineSettings& settings)
{
    std::lock_guard<std::mutex> guard(g_settingsLock);
    SharedSettings() = settings;
}

// ---- versions and requests ----------------------------------------------------------------------

bool ZeIsNewerVersion(const ZeString& candidate, const ZeString& current)
{
    // Also covers texts without numbers: two equal tags that differ only in case are not an
    // update.
    if (candidate.EqualsNoCase(current))
        return false;
    ZeArray<ZeString> a;
    ZeArray<ZeString> b;
    candidate.SplitByChar(u'.', a);
    current.SplitByChar(u'.', b);
    // Reads the leading digits of a part and stops at the first other character, so "3b" gives 3
    // and an empty part gives 0. The cap of 2^40 after each digit keeps the next multiplication by
    // ten within 64 bits, however long the part is.
    const auto number = [](const ZeString& part)
    {
        int64_t value = 0;
        int32_t i = 0;
        const bool negative = part.Length() > 0 && part[0] == u'-';
        if (negative)
            ++i;
        for (; i < part.Length() && part[i] >= u'0' && part[i] <= u'9'; ++i)
            value = std::min<int64_t>(value * 10 + (part[i] - u'0'), int64_t(1) << 40);
        return negative ? -value : value;
    };
    // Parts beyond the shorter list are ignored: "1.10" is newer than "1.9" since 10 > 9, but
    // "1.2.1" against "1.2" finds no difference in two parts and gives false.
    const int32_t count = std::min(a.Count(), b.Count());
    for (int32_t i = 0; i < count; ++i)
    {
        const int64_t x = number(a[i]);
        const int64_t y = number(b[i]);
        if (x != y)
            return x > y;
    }
    return false;
}

void ZeConfigureOnlineClient(ZeHTTPClient& client, const ZePluginOnlineSettings& settings)
{
    if (!settings.certificateAuthorities.IsEmpty())
        client.SetCertificateAuthorities(settings.certificateAuthorities);
    // The total time-out must be set to a sensible value by the owner of the settings, as it also
    // feeds the low-speed limit below.
    client.SetTimeouts(settings.connectTimeoutMilliseconds, settings.totalTimeoutMilliseconds);
    // A server that stops sending is given up after the whole-transfer time-out at the latest.
    const int32_t seconds = std::max(1, settings.totalTimeoutMilliseconds / 1000);
    // The limit counts whole seconds and is at least 1: 20000 ms gives 20, and 500 ms would divide
    // to 0 but is raised to 1. The client's default caps the result.
    client.SetLowSpeedLimit(1, std::min(seconds, ZeHTTPClient::kDefaultLowSpeedSeconds));
    // 4 << 20 is 4194304 bytes (4 MiB), the largest answer any of these asks accepts.
    client.SetMaxResponseSize(int64_t(4) << 20);
}

void ZePerformOnlineRequest(ZeHTTPClient& client, int32_t redirectLimit)
{
    // Execute answers false for a status outside the 2xx range. Raising it here gives callers one
    // failure path for both transport and status errors.
    if (!client.Execute(redirectLimit))
        throw ZeException(
            ZeString(),
            ZeFormatter(ZeString("The server answered with HTTP status {0}.")).AddInteger(client.GetStatusCode()), 513);
}

// ---- update check -------------------------------------------------------------------------------

ZeUpdateCheckReply ZeRunUpdateCheck(const ZePluginOnlineSettings& settings, const ZeString& product)
{
    ZeUpdateCheckReply reply;
    try
    {
        RequireAddress(settings);
        ZeXMLElement fields;
        fields.SetAttribute(ZeHashedString("cmd"), ZeVariant(ZeString("check")));
        fields.SetAttribute(ZeHashedString("product"), ZeVariant(product));
        ZeHTTPClient client;
        ZeConfigureOnlineClient(client, settings);
        client.SetGetRequest(SecureBase(settings.webAddress), ZeString("/updatecheck.php"), &fields.GetAttributeList());
        // The GET may follow up to five redirects; the POSTs in this file pass 0, so a redirect
        // answer to them counts as a failure.
        ZePerformOnlineRequest(client, 5);
        ZeString first = client.ReadResponseLine();
        first.Trim();
        // Set only once a first line has been read. Any answer other than "OK" therefore means no
        // update, not a failed check.
        reply.kind = ZeUpdateCheckReply::Kind::NotNewer;
        if (first.EqualsNoCase(ZeString("OK")))
        {
            ZeString version = client.ReadResponseLine();
            // The line feed ends the line; a carriage return before it is no part of the version.
            if (version.Length() > 0 && version[version.Length() - 1] == u'\r')
                version = version.Mid(0, version.Length() - 1);
            if (ZeIsNewerVersion(version, settings.version))
            {
                reply.kind = ZeUpdateCheckReply::Kind::Newer;
                reply.version = version;
            }
        }
    }
    catch (const ZeException&)
    {
        // The exception may come after kind was already set to NotNewer, for example while the
        // second line is read. A fresh reply puts it back to Failed with no version.
        reply = ZeUpdateCheckReply();
    }
    return reply;
}

// ---- contact note -------------------------------------------------------------------------------

ZeString ZeNoteCheckNumber(int32_t year, int32_t multiplier)
{
    // 32-bit signed arithmetic, wrapping as the server computes it.
    const int32_t product = static_cast<int32_t>(static_cast<uint32_t>(year) * static_cast<uint32_t>(multiplier));
    return ZeString::FromInteger(product);
}

ZeNoteReply ZeSubmitPluginNote(const ZePluginOnlineSettings& settings, const ZeString& subject, const ZeString& email,
                               const ZeString& text, int32_t year)
{
    ZeNoteReply reply;
    try
    {
        RequireAddress(settings);
        const ZeString check = ZeNoteCheckNumber(year, settings.noteCheckMultiplier);
        ZeXMLElement fields;
        fields.SetAttribute(ZeHashedString("email"), ZeVariant(email));
        fields.SetAttribute(ZeHashedString("text"), ZeVariant(text));
        fields.SetAttribute(ZeHashedString("subject"), ZeVariant(subject));
        // The hash is made from the same subject and email texts that are sent as fields. Changing
        // either one after this point would make the two disagree.
        fields.SetAttribute(ZeHashedString("hash"), ZeVariant(ZeSubmitFormCheckHash(check, subject, email)));
        ZeHTTPClient client;
        PreparePost(client, settings, "/submitnoteprog.php", fields);
        ZePerformOnlineRequest(client, 0);
        const ZeString answer = client.GetResponseText();
        // Success is an empty 2xx body; any text in it is the server's reason for refusing and
        // goes into message.
        reply.kind = answer.IsEmpty() ? ZeNoteReply::Kind::Posted : ZeNoteReply::Kind::Refused;
        reply.message = answer;
    }
    catch (const ZeException&)
    {
        reply = ZeNoteReply();
    }
    return reply;
}

// ---- tasks --------------------------------------------------------------------------------------

ZePluginOnlineTask::ZePluginOnlineTask()
{
    // The body is installed here but reads m_withoutGUI and calls Work only when it runs. The
    // thread must therefore be started after the derived constructor has finished, not from this
    // one.
    SetBody(
        [this]
        {
            try
            {
                Work();
            }
            catch (...)
            {
                // A task without a GUI part counts as done after a failure too, otherwise its
                // owner would wait for IsDone forever. No exception leaves the body; it becomes
                // the result -1.
                if (m_withoutGUI)
                    m_done.store(true);
                return -1;
            }
            // Stored after Work has returned, so whoever sees IsDone also sees what Work wrote.
            if (m_withoutGUI)
                m_done.store(true);
            return 0;
        });
    SetFinishQueue(&ZeGlobalEventQueue());
    // The handler does not look at the thread's result, so Finish also runs after Work has thrown
    // and must cope with results that were never filled in. m_done follows Finish, so an owner
    // that polls IsDone does not drop the task before its GUI part has run.
    GetFinishedEvent().AddHandler(&m_receiver,
                                  [this](ZeThread*&)
                                  {
                                      if (!m_withoutGUI)
                                          Finish();
                                      m_done.store(true);
                                  });
}

ZePluginOnlineTask::~ZePluginOnlineTask()
{
    // The derived classes here stop the thread in their own destructors as well; at this point
    // their members are already gone.
    Stop();
}

// ---- data update --------------------------------------------------------------------------------

ZeString ZeGetDataUpdatePath()
{
    return ZeModule::GetRootDataPath_File_User(ZeString("DataUpdate.xml"), false);
}

void ZeLoadDataUpdate(ZeXMLElement& element)
{
    try
    {
        // A missing file is the normal first run, so the failure is swallowed and the caller
        // continues with an element that has no "time", which counts as due.
        element.LoadFromFile(ZeGetDataUpdatePath());
    }
    catch (const ZeException&)
    {
    }
    element.SetName(ZeString("DataUpdate"));
}

bool ZeDaysSinceStamp(const ZeString& stamp, int64_t& days)
{
    try
    {
        const ZeDateTime then = ZeDateTime::Parse(stamp);
        // Integer division keeps whole days only: 7 days and 23 hours give 7. A stamp in the
        // future gives zero or a negative count, which both callers treat as recent.
        days = (ZeDateTime::GetLocalTime().ToSeconds() - then.ToSeconds()) / 86400;
        return true;
    }
    catch (const ZeException&)
    {
        return false;
    }
}

bool ZeIsDataUpdateDue(const ZeXMLElement& cache)
{
    const ZeXMLAttribute* time = cache.FindAttribute(ZeHashedString("time"));
    if (time == nullptr)
        return true;
    // A stamp that cannot be read counts as none: otherwise a damaged file would never be refreshed.
    int64_t days = 0;
    // Since days are whole, the cache becomes due once 8 full days have passed; the platform
    // report below is already due at 7.
    return !ZeDaysSinceStamp(time->GetValue().ToString(), days) || days > 7;
}

void ZeFetchDataUpdate(const ZePluginOnlineSettings& settings)
{
    // Checked before the stamp, so that a missing address does not use up the attempt.
    RequireAddress(settings);
    ZeXMLElement cache;
    ZeLoadDataUpdate(cache);
    // Stamped before the request: a failed request still counts as this week's attempt.
    cache.SetAttribute(ZeHashedString("time"), ZeVariant(NowText()));
    SaveDataUpdate(cache);
    ZeHTTPClient client;
    // The request has no fields, but PreparePost needs an element to take the attribute list from.
    const ZeXMLElement none;
    PreparePost(client, settings, "/api/product-tutorials", none);
    ZePerformOnlineRequest(client, 0);
    ZeMemoryStream body;
    client.GetResponseData(body);
    body.Seek(0, ZeSeekOrigin::Begin);
    // The answer is parsed into a tree of its own: one that does not parse leaves the stamped cache.
    ZeXMLElement answer;
    answer.LoadFromStream(body);
    answer.SetName(ZeString("DataUpdate"));
    // The answer replaces the whole cache file, including the stamp written earlier. Without a new
    // one the next check would find no "time" and fetch again.
    answer.SetAttribute(ZeHashedString("time"), ZeVariant(NowText()));
    SaveDataUpdate(answer);
}

ZeDataUpdateThread::ZeDataUpdateThread(const ZePluginOnlineSettings& settings)
    : m_settings(settings)
{
    // The task body then marks the task done itself, and Finish is skipped.
    m_withoutGUI = true;
}

ZeDataUpdateThread::~ZeDataUpdateThread()
{
    // Stopped here because Work reads m_settings on the worker thread, and members are destroyed
    // before the base destructor runs.
    Stop();
}

void ZeDataUpdateThread::Work()
{
    ZeFetchDataUpdate(m_settings);
}

// ---- platform report ----------------------------------------------------------------------------

ZeString ZePlatformReportKey(const ZePlatformFacts& facts)
{
    // Each combination of host, interface and style gets its own stamp: "Host", 1 and "Dark" give
    // "Host_1_1_1_Dark". Changing the layout makes existing stamps unfindable, so every
    // combination would be reported again.
    return JoinTexts({facts.hostText, ZeString("_"), ZeString::FromInteger(facts.interfaceNumber), ZeString("_1_1_"),
                      facts.styleText});
}

bool ZeSubmitPlatformReport(const ZePlatformFacts& facts, const ZeString& registerPath, bool send,
                            const ZePluginOnlineSettings& settings)
{
    ZeXMLElement reportRegister(ZeString("PlatformReport"));
    try
    {
        // The size is checked before the file is opened for parsing. A register that is missing,
        // too large or damaged is treated as empty, which makes the report due.
        ZeFileStream::CheckUserFile(registerPath, ze::detail::kMaxSettingsFileBytes);
        ZeFileStream file(registerPath, ZeFileStream::kRead);
        reportRegister.LoadFromStream(file);
    }
    catch (const ZeException&)
    {
    }
    reportRegister.SetName(ZeString("PlatformReport"));
    const ZeString key = ZePlatformReportKey(facts);
    if (const ZeXMLAttribute* stamp = reportRegister.FindAttribute(ZeHashedString(key)))
    {
        int64_t days = 0;
        // An unreadable stamp is logged and falls through as due; the new stamp then replaces it.
        if (!ZeDaysSinceStamp(stamp->GetValue().ToString(), days))
            DebugLog(ZeString("Parse last submission date & time"));
        else if (days < 7)
            return false;
    }
    // Without send this is a pure query: no address is needed, nothing is written and nothing is
    // sent.
    if (!send)
        return true;
    RequireAddress(settings);
    // Other keys in the register are kept, as the stamp is added to the tree that was loaded. If
    // the save fails, the report still goes out.
    reportRegister.SetAttribute(ZeHashedString(key), ZeVariant(NowText()));
    try
    {
        reportRegister.SaveXMLToFile(registerPath, false);
    }
    catch (const ZeException& error)
    {
        DebugLog(JoinTexts({ZeString("Saving platform report config: "), error.GetMessage()}));
    }
    ZeXMLElement fields;
    fields.SetAttribute(ZeHashedString("hw"), ZeVariant(ZeString("0")));
    fields.SetAttribute(ZeHashedString("os"), ZeVariant(int32_t(0)));
    fields.SetAttribute(ZeHashedString("host"), ZeVariant(facts.hostText));
    fields.SetAttribute(ZeHashedString("sw"), ZeVariant(facts.pluginName));
    fields.SetAttribute(ZeHashedString("version"), ZeVariant(facts.version));
    fields.SetAttribute(ZeHashedString("bit"), ZeVariant(int32_t(1)));
    fields.SetAttribute(ZeHashedString("interface"), ZeVariant(facts.interfaceNumber));
    fields.SetAttribute(ZeHashedString("editormode"), ZeVariant(ZeString("1")));
    fields.SetAttribute(ZeHashedString("style"), ZeVariant(facts.styleText));
    ZeHTTPClient client;
    PreparePost(client, settings, "/submitplatformreport.php", fields);
    try
    {
        ZePerformOnlineRequest(client, 0);
    }
    catch (const ZeException& error)
    {
        // The register keeps its stamp: a failed report is not repeated within the week.
        DebugLog(JoinTexts({ZeString("Platform report: "), error.GetMessage()}));
        // Passed on so that a direct caller learns of the failure; on the report thread the task
        // body catches it and ends with -1.
        throw;
    }
    return true;
}

ZePlatformReportThread::ZePlatformReportThread(const ZePlatformFacts& facts, const ZeString& registerPath,
                                               const ZePluginOnlineSettings& settings)
    : m_facts(facts)
    , m_registerPath(registerPath)
    , m_settings(settings)
{
    m_withoutGUI = true;
}

ZePlatformReportThread::~ZePlatformReportThread()
{
    // Work reads the three members from the worker thread, so it is stopped before they are
    // destroyed.
    Stop();
}

void ZePlatformReportThread::Work()
{
    ZeSubmitPlatformReport(m_facts, m_registerPath, true, m_settings);
}

// ---- links --------------------------------------------------------------------------------------

ZePluginLinkHooks ZeSetPluginLinkHooks(const ZePluginLinkHooks& hooks)
{
    // The previous hooks are returned by value so that a caller can put them back afterwards.
    const ZePluginLinkHooks previous = g_linkHooks;
    g_linkHooks = hooks;
    return previous;
}

void ZeOpenPluginWebLink(const ZeString& address)
{
    if (g_linkHooks.openWeb != nullptr)
        g_linkHooks.openWeb(address);
    else
        ZeFile::ExecuteWWW(address);
}

namespace
{
ZeString ConfigurationText(const ZeXMLElement& configuration, const char* name)
{
    return configuration.GetAttributeString(ZeHashedString(ZeString::FromLatin1(name)), ZeString());
}
} // namespace

void OpenWebSite()
{
    ZeXMLElement configuration;
    ZeAudioPlugin::LoadPluginConfiguration(configuration);
    ZeOpenPluginWebLink(ConfigurationText(configuration, "www"));
}

void OpenHelpPage()
{
    ZeXMLElement configuration;
    ZeAudioPlugin::LoadPluginConfiguration(configuration);
    ZeString address = ConfigurationText(configuration, "www");
    address.Append(ConfigurationText(configuration, "wwwhelp"));
    ZeOpenPluginWebLink(address);
}

bool ZeOpenPluginMail(const ZeString& address, const ZeString& subject)
{
    // The hook's own result is passed on, so a replacement must also answer false when no mail
    // program started.
    if (g_linkHooks.openMail != nullptr)
        return g_linkHooks.openMail(address, subject);
    return ZeFile::ExecuteMail(address, subject);
}
