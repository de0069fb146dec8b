// The plug-in's online asks: the update check, the contact note, the data update cache and the
// platform report, each run on a worker thread with its HTTP status checked.
#pragma once

#include "core/text/ZeString.h"
#include "core/threads/ZeThread.h"

#include <cstdint>

class ZeHTTPClient;
class ZeXMLElement;

/// The product's identity towards its maker's server. Process-wide; the product sets it at start-up
/// (GUI thread), and every ask works on a copy taken when it starts. The framework's own web address
/// is empty: without one no ask reaches any server (the update check reports the connection failure).
/// The check multiplier is a secret shared with the note server: never logged or shown.
struct ZePluginOnlineSettings
{
    /// Scheme, host and optional port, without a trailing '/' ("https://host:8443").
    ZeString webAddress;
    ZeString companyName{"KorvantaProduction"};
    ZeString supportEmail{"support@korvantaproduction.com"};
    ZeString version{"1.0"};
    /// A PEM file of trusted authorities in place of the system's (empty: the system's).
    ZeString certificateAuthorities;
    /// The note's check number is the year times this, in 32-bit signed arithmetic.
    int32_t noteCheckMultiplier = 48271;
    int32_t connectTimeoutMilliseconds = 10000;
    int32_t totalTimeoutMilliseconds = 20000;
};

ZePluginOnlineSettings ZeGetPluginOnlineSettings();
void ZeSetPluginOnlineSettings(const ZePluginOnlineSettings& settings);

/// The texts the user sees of the asks.
inline constexpr const char* kZeServerConnectionFailure =
    "Couldn't connect to the KorvantaProduction server. Please check your internet connection.";
inline constexpr const char* kZeNoUpdatesFound = "No new updates have been found.";

/// True when candidate is a newer version than current: equal texts (case ignored) are not; else
/// the dot-separated parts are compared as integers over the shorter list, the first that differs
/// deciding.
bool ZeIsNewerVersion(const ZeString& candidate, const ZeString& current);

/// Prepares the client with the settings' authorities and time-outs.
void ZeConfigureOnlineClient(ZeHTTPClient& client, const ZePluginOnlineSettings& settings);
/// Performs the prepared request; any final status outside 200 to 299 raises a ZeException (code 513)
/// as the transport failures do, so that an error page is never read as a reply.
void ZePerformOnlineRequest(ZeHTTPClient& client, int32_t redirectLimit);

/// The outcome of one update check.
struct ZeUpdateCheckReply
{
    enum class Kind
    {
        Newer,
        NotNewer,
        Failed,
    };
    Kind kind = Kind::Failed;
    /// The newest version (Newer only).
    ZeString version;
};

/// GET "/updatecheck.php?cmd=check&product=<product>" with at most 5 redirects; blocks. Worker thread.
ZeUpdateCheckReply ZeRunUpdateCheck(const ZePluginOnlineSettings& settings, const ZeString& product);

/// The outcome of one note submission.
struct ZeNoteReply
{
    enum class Kind
    {
        Posted,
        /// The server answered with an error text (message).
        Refused,
        /// No connection, or an HTTP status outside 200 to 299.
        Failed,
    };
    Kind kind = Kind::Failed;
    ZeString message;
};

/// The check number of the note for a year: the year times the multiplier as a 32-bit signed number.
ZeString ZeNoteCheckNumber(int32_t year, int32_t multiplier);
/// POSTs "email", "text", "subject" and "hash" to "/submitnoteprog.php" of the web address; blocks.
/// Worker thread.
ZeNoteReply ZeSubmitPluginNote(const ZePluginOnlineSettings& settings, const ZeString& subject, const ZeString& email,
                               const ZeString& text, int32_t year);

/// One ask on a worker thread whose result is handed to the GUI thread: the body runs on the
/// thread, then Finish on the GUI thread at the frame tick after it ended (the thread's finished
/// event, posted to the global event queue). Owned by its plug-in; IsDone once Finish has run (or
/// when the ask has no GUI part, once the body has returned). The GUI thread never waits for it.
class ZePluginOnlineTask : public ZeThread
{
public:
    ZePluginOnlineTask();
    ~ZePluginOnlineTask() override;
    bool IsDone() const noexcept { return m_done.load(); }

protected:
    /// The work of the worker thread.
    virtual void Work() = 0;
    /// The GUI thread's part; the default only marks the task done.
    virtual void Finish() {}
    /// Set when the task has no GUI part.
    bool m_withoutGUI = false;

private:
    std::atomic<bool> m_done{false};
    ZeEventReceiver m_receiver;
};

// ---- the data update cache "DataUpdate.xml" ----

/// "DataUpdate.xml" directly in the per-user data root.
ZeString ZeGetDataUpdatePath();
/// Fills the element from the cache (any failure leaves it as it was); its name becomes "DataUpdate".
void ZeLoadDataUpdate(ZeXMLElement& element);
/// Whole days from a stored "time" text to now; false when the text does not parse.
bool ZeDaysSinceStamp(const ZeString& stamp, int64_t& days);
/// True when the cache has no "time" or one more than 7 days old (a stamp in the future: false).
bool ZeIsDataUpdateDue(const ZeXMLElement& cache);
/// The fetch: stamps the cache, then POSTs to "/api/product-tutorials" and keeps a 2xx answer with a
/// new stamp; a failed request leaves the stamped cache. Write failures are logged ("Saving data
/// update"). Worker thread; throws the transport's ZeException.
void ZeFetchDataUpdate(const ZePluginOnlineSettings& settings);

/// The data-update fetch on its own thread; nothing is shown.
class ZeDataUpdateThread : public ZePluginOnlineTask
{
public:
    explicit ZeDataUpdateThread(const ZePluginOnlineSettings& settings);
    ~ZeDataUpdateThread() override;

protected:
    void Work() override;

private:
    ZePluginOnlineSettings m_settings;
};

// ---- the platform report ----

/// What the report tells of the platform.
struct ZePlatformFacts
{
    /// -10 without a host interface; 0 VST, 1 VST3, 2 AU, 3 AAX, -1 any other kind.
    int32_t interfaceNumber = -10;
    /// The host's name reduced to ASCII letters and digits.
    ZeString hostText;
    /// The editor style's name reduced to ASCII letters and digits (empty without an editor).
    ZeString styleText;
    ZeString pluginName;
    ZeString version;
};

/// host "_" interface "_1_1_" style.
ZeString ZePlatformReportKey(const ZePlatformFacts& facts);
/// Whether a report for the facts is due (no stamp for the key, a stamp 7 or more days old, or one
/// that does not parse). With send, a due report is stamped, the register saved and the report
/// posted to "/submitplatformreport.php". Its "hw" field is always "0" (the value for a volume
/// serial that cannot be read): no identifier of the machine or the installation leaves it. registerPath:
/// "PlatformReport.xml". Throws the transport's ZeException while sending.
bool ZeSubmitPlatformReport(const ZePlatformFacts& facts, const ZeString& registerPath, bool send,
                            const ZePluginOnlineSettings& settings);

/// The platform report on its own thread; nothing is shown.
class ZePlatformReportThread : public ZePluginOnlineTask
{
public:
    ZePlatformReportThread(const ZePlatformFacts& facts, const ZeString& registerPath,
                           const ZePluginOnlineSettings& settings);
    ~ZePlatformReportThread() override;

protected:
    void Work() override;

private:
    ZePlatformFacts m_facts;
    ZeString m_registerPath;
    ZePluginOnlineSettings m_settings;
};

/// How links leave the program: web addresses and mail through xdg-open (ZeFile::ExecuteWWW and
/// ExecuteMail). Tests replace them; GUI thread.
struct ZePluginLinkHooks
{
    void (*openWeb)(const ZeString& address) = nullptr;
    /// False when no mail program could be started.
    bool (*openMail)(const ZeString& address, const ZeString& subject) = nullptr;
};
/// Installs the hooks (null members: the system's) and answers the previous ones.
ZePluginLinkHooks ZeSetPluginLinkHooks(const ZePluginLinkHooks& hooks);
void ZeOpenPluginWebLink(const ZeString& address);
/// Opens the web site of the plug-in configuration ("ZePluginConfiguration.xml"): its attribute
/// "www" (empty when missing).
void OpenWebSite();
/// Opens the help page: the configuration's "www" followed by its "wwwhelp".
void OpenHelpPage();
/// Opens a new mail to the address; false when no mail program could be started.
bool ZeOpenPluginMail(const ZeString& address, const ZeString& subject);
