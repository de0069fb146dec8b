// ZeHTTPClient: requests, responses and verified downloads over one libcurl easy handle.
//
// [SECTION] The library
// [SECTION] Construction
// [SECTION] Request preparation
// [SECTION] Transfer
// [SECTION] Responses
// [SECTION] Downloads
// [SECTION] Log
// [SECTION] Texts
#include "io/ZeHTTPClient.h"

#include "core/ZeAssert.h"
#include "core/ZeDateTime.h"
#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/text/ZeStringList.h"
#include "core/text/format/ZeFormatter.h"
#include "core/text/format/ZeValueText.h"
#include "core/threads/ZeThread.h"
#include "io/ZeHashStream.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeFileHandle.h"
#include "platform/ZeSystemInfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <curl/curl.h>
#include <string>
#include <type_traits>

// [SECTION] The library

namespace
{
// Runs web requests and downloads through one libcurl easy handle per client. A request setter
// clears what the last request left and puts the new URL and callbacks into the handle; Execute
// then performs the transfer, with one retry after a connection failure or time-out. During the
// transfer libcurl calls back with body bytes and progress, and an exception raised there waits in
// m_callbackError until libcurl has returned. Downloads are matched chunk by chunk against MD5
// digests, written to a partial file and renamed to the target at the end. Handle options outlast
// a request unless set again.
constexpr int32_t kHTTPError = 513;
constexpr char kMakerName[] = "KorvantaProduction";
constexpr char kHexDigits[] = "0123456789ABCDEF";

CURL* Handle(void* curl) noexcept
{
    return static_cast<CURL*>(curl);
}

/// libcurl's entry points, looked up when the first client is made. A program loads libcurl and
/// the TLS stack beneath it (some thirty libraries, whose loading and set-up were a third of the
/// start of every program, on line or not) only when it goes on line; the library then stays.
struct CurlLibrary
{
    // Each pointer takes its type from the curl header, so the signatures follow the declarations.
    // They may be called only while failure is empty; the constructor checks that before its first
    // call.
    decltype(&::curl_global_init) globalInit = nullptr;
    decltype(&::curl_easy_init) easyInit = nullptr;
    decltype(&::curl_easy_cleanup) easyCleanup = nullptr;
    // A variadic function: numeric options must be passed as long, hence the 1L and long(...) at
    // the calls. A plain int would be read with the wrong size.
    decltype(&::curl_easy_setopt) easySetopt = nullptr;
    decltype(&::curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&::curl_easy_perform) easyPerform = nullptr;
    decltype(&::curl_easy_strerror) easyStrerror = nullptr;
    decltype(&::curl_version_info) versionInfo = nullptr;
    decltype(&::curl_slist_append) slistAppend = nullptr;
    decltype(&::curl_slist_free_all) slistFreeAll = nullptr;
    /// Why the library cannot be used; empty when it can.
    std::string failure;
};

CurlLibrary LoadCurl()
{
    CurlLibrary curl;
    void* library = ZeSystemInfo::LoadLibrary("libcurl.so.4", curl.failure);
    if (!library)
        return curl;
    // The pointer type comes from the entry itself. Only the first missing symbol is recorded, so
    // failure names that one and later misses do not overwrite it.
    const auto bind = [&](auto& entry, const char* name)
    {
        entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(ZeSystemInfo::GetSymbol(library, name));
        if (!entry && curl.failure.empty())
            curl.failure = std::string("libcurl has no ") + name;
    };
    bind(curl.globalInit, "curl_global_init");
    bind(curl.easyInit, "curl_easy_init");
    bind(curl.easyCleanup, "curl_easy_cleanup");
    bind(curl.easySetopt, "curl_easy_setopt");
    bind(curl.easyGetinfo, "curl_easy_getinfo");
    bind(curl.easyPerform, "curl_easy_perform");
    bind(curl.easyStrerror, "curl_easy_strerror");
    bind(curl.versionInfo, "curl_version_info");
    bind(curl.slistAppend, "curl_slist_append");
    bind(curl.slistFreeAll, "curl_slist_free_all");
    // The global set-up runs only when all the entries were found, since globalInit itself may be
    // null otherwise.
    if (curl.failure.empty())
        curl.globalInit(CURL_GLOBAL_DEFAULT);
    return curl;
}

/// The library, loaded and set up once (thread-safe); see failure.
const CurlLibrary& Curl()
{
    // A failed load is kept as well: later clients report the same failure without another
    // attempt.
    static const CurlLibrary s_curl = LoadCurl();
    return s_curl;
}

// Errors the client words itself go through here and share one code; an exception kept from a
// callback is rethrown with its own.
[[noreturn]] void Fail(const ZeString& message)
{
    throw ZeException(ZeString(), message, kHTTPError);
}

// C entry points for libcurl, which hands back the client set as the data option. They are
// noexcept because an exception must not travel through libcurl's C frames.
size_t WriteResponse(char* data, size_t size, size_t count, void* client) noexcept
{
    return static_cast<ZeHTTPClient*>(client)->OnResponseData(data, size * count);
}

size_t WriteDownload(char* data, size_t size, size_t count, void* client) noexcept
{
    return static_cast<ZeHTTPClient*>(client)->OnDownloadData(data, size * count);
}

// The last two values are the upload figures, which are not used.
int Progress(void* client, curl_off_t announced, curl_off_t received, curl_off_t, curl_off_t) noexcept
{
    return static_cast<ZeHTTPClient*>(client)->OnProgress(announced, received);
}

// Bodies announced with 1024 bytes or fewer, or with no size (0), stay at 0.0, which also avoids
// dividing by zero. 1024 of 2048 bytes give 0.5.
double Fraction(int64_t announced, int64_t received) noexcept
{
    return announced > 1024 ? double(received) / double(announced) : 0.0;
}

// The high half of the byte comes first: 0x2F becomes "%2F".
void AppendPercent(ZeString& out, uint8_t byte)
{
    out.AppendChar(u'%');
    out.AppendChar(char16_t(kHexDigits[byte >> 4]));
    out.AppendChar(char16_t(kHexDigits[byte & 15]));
}
} // namespace

// [SECTION] Construction

ZeHTTPClient::ZeHTTPClient()
{
    if (!Curl().failure.empty())
        Fail(ZeString::FromUTF8("Failed to initialize libcurl: " + Curl().failure));
    m_curl = Curl().easyInit();
    if (!m_curl)
        Fail("Failed to initialize libcurl");
    CURL* curl = Handle(m_curl);

    const curl_version_info_data* info = Curl().versionInfo(CURLVERSION_NOW);
    m_platformTLS = info->ssl_version && ZeString::FromUTF8(info->ssl_version).FindNoCase("Schannel") == 0;
    // Needs m_platformTLS, so it follows the version query.
    ConfigureTLS();
    Curl().easySetopt(curl, CURLOPT_IPRESOLVE, long(CURL_IPRESOLVE_V4));

    m_hasTLS = (info->features & CURL_VERSION_SSL) != 0;
    m_hasHTTP2 = (info->features & CURL_VERSION_HTTP2) != 0;
    m_hasHTTP3 = (info->features & CURL_VERSION_HTTP3) != 0;
    // HTTP/2 only where TLS negotiates it; plain http stays 1.1 instead of trying an upgrade.
    long version = CURL_HTTP_VERSION_1_1;
    if (m_hasHTTP2)
        version = CURL_HTTP_VERSION_2TLS;
    Curl().easySetopt(curl, CURLOPT_HTTP_VERSION, version);

    std::string userAgent = kMakerName;
    userAgent += " plugin manager.";
    // libcurl copies string options such as this one, so the local text may go out of scope.
    Curl().easySetopt(curl, CURLOPT_USERAGENT, userAgent.c_str());
    AddHeader("Accept", "*/*");
    AddHeader("Accept-Language", "en-US,en;q=0.9");

    // With this option a status of 400 or above ends the transfer with a curl error, so Execute
    // throws for it instead of returning false.
    Curl().easySetopt(curl, CURLOPT_FAILONERROR, 1L);
    Curl().easySetopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    Curl().easySetopt(curl, CURLOPT_AUTOREFERER, 1L);
    // Only the web's own schemes, also behind a redirect.
    Curl().easySetopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    Curl().easySetopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    Curl().easySetopt(curl, CURLOPT_TIMEOUT, 600L);
    Curl().easySetopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
    // A transfer that stalls is ended long before the whole-transfer time-out.
    SetLowSpeedLimit(kDefaultLowSpeedBytes, kDefaultLowSpeedSeconds);
    Curl().easySetopt(curl, CURLOPT_FORBID_REUSE, 0L);
    Curl().easySetopt(curl, CURLOPT_DNS_CACHE_TIMEOUT, 0L);
    Curl().easySetopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    Curl().easySetopt(curl, CURLOPT_TCP_KEEPALIVE, 1L);
    Curl().easySetopt(curl, CURLOPT_TCP_KEEPIDLE, 60L);
    Curl().easySetopt(curl, CURLOPT_TCP_KEEPINTVL, 30L);
    // Keeps libcurl from using signals for time-outs, which a program with several threads needs.
    Curl().easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    // The handle keeps the address of this member, as it does the client pointer given to the
    // callbacks, so the client must stay where it is while the handle lives.
    Curl().easySetopt(curl, CURLOPT_ERRORBUFFER, m_errorText);
}

ZeHTTPClient::~ZeHTTPClient()
{
    // The handle refers to the header list, so it is cleaned up before the list is freed.
    CloseDownloadFile();
    if (m_curl)
        Curl().easyCleanup(Handle(m_curl));
    if (m_headers)
        Curl().slistFreeAll(static_cast<curl_slist*>(m_headers));
}

// Called by the constructor and again when the certificate file changes; the options stay in the
// handle for later requests.
void ZeHTTPClient::ConfigureTLS()
{
    CURL* curl = Handle(m_curl);
    if (m_platformTLS)
    {
        Curl().easySetopt(curl, CURLOPT_SSL_OPTIONS, long(CURLSSLOPT_NATIVE_CA));
        Curl().easySetopt(curl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    }
    // The first option checks the certificate chain, the second (value 2) that the certificate was
    // issued for the host in the URL. Either alone would accept a wrong server.
    Curl().easySetopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    Curl().easySetopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    Curl().easySetopt(curl, CURLOPT_SSL_OPTIONS, long(CURLSSLOPT_NO_REVOKE));
    if (!m_caPath.empty())
        Curl().easySetopt(curl, CURLOPT_CAINFO, m_caPath.c_str());
}

void ZeHTTPClient::SetCertificateAuthorities(const ZeString& path)
{
    m_caPath = path.ToUTF8();
    ConfigureTLS();
}

void ZeHTTPClient::SetTimeouts(int32_t connectMilliseconds, int32_t totalMilliseconds)
{
    Curl().easySetopt(Handle(m_curl), CURLOPT_CONNECTTIMEOUT_MS, long(connectMilliseconds));
    Curl().easySetopt(Handle(m_curl), CURLOPT_TIMEOUT_MS, long(totalMilliseconds));
    // Kept because Execute may shorten the time-out for a retry and must then restore this value.
    m_totalTimeoutMilliseconds = totalMilliseconds;
}

// Negative values count as 0, which turns the limit off in libcurl. The seconds also serve Execute
// as the time allowed for a retry after a time-out.
void ZeHTTPClient::SetLowSpeedLimit(int32_t bytesPerSecond, int32_t seconds)
{
    Curl().easySetopt(Handle(m_curl), CURLOPT_LOW_SPEED_LIMIT, long(std::max(bytesPerSecond, 0)));
    Curl().easySetopt(Handle(m_curl), CURLOPT_LOW_SPEED_TIME, long(std::max(seconds, 0)));
    m_lowSpeedSeconds = std::max(seconds, 0);
}

// [SECTION] Request preparation

void ZeHTTPClient::ResetRequest()
{
    m_statusCode = -1;
    m_response = ZeMemoryStream();
    m_responsePosition = 0;
    m_responseTooLarge = false;
    m_callbackError = nullptr;
    m_display = nullptr;
    m_progress = nullptr;
    m_downloading = false;
    CloseDownloadFile();
    m_pending.clear();
    CURL* curl = Handle(m_curl);
    Curl().easySetopt(curl, CURLOPT_WRITEFUNCTION, WriteResponse);
    Curl().easySetopt(curl, CURLOPT_WRITEDATA, this);
    Curl().easySetopt(curl, CURLOPT_NOPROGRESS, 1L);
}

void ZeHTTPClient::SetURL(const ZeString& url)
{
    m_url = url;
    m_urlBytes = url.ToUTF8();
    Curl().easySetopt(Handle(m_curl), CURLOPT_URL, m_urlBytes.c_str());
}

void ZeHTTPClient::SetRequest(const ZeString& url, ZeProgressDisplay* display)
{
    ResetRequest();
    m_requestKind = 0;
    m_postBytes.clear();
    SetURL(url);
    if (display)
    {
        m_display = display;
        // libcurl calls the progress function only while NOPROGRESS is 0; ResetRequest sets it to
        // 1 again.
        Curl().easySetopt(Handle(m_curl), CURLOPT_XFERINFOFUNCTION, Progress);
        Curl().easySetopt(Handle(m_curl), CURLOPT_XFERINFODATA, this);
        Curl().easySetopt(Handle(m_curl), CURLOPT_NOPROGRESS, 0L);
    }
}

// Joins the list as name=value pairs. Only values are encoded, so names must already be fit for a
// URL: title "A b" and n "2" give "title=A%20b&n=2". A null list adds nothing.
void ZeHTTPClient::BuildParameters(const ZeList<ZeXMLAttribute>* parameters, ZeString& text) const
{
    if (!parameters)
        return;
    for (ZeXMLAttribute* a = parameters->GetHead(); a; a = a->GetNext())
    {
        if (a != parameters->GetHead())
            text.AppendChar(u'&');
        text.Append(ZeString(a->GetName().Text()));
        text.AppendChar(u'=');
        text.Append(URLEncode(a->GetValue().ToString()));
    }
}

void ZeHTTPClient::SetGetRequest(const ZeString& host, const ZeString& path, const ZeList<ZeXMLAttribute>* parameters)
{
    ResetRequest();
    m_requestKind = 0;
    m_postBytes.clear();
    m_host = host;
    m_path = path;
    m_query = ZeString();
    if (parameters && !parameters->IsEmpty())
    {
        m_query = "?";
        BuildParameters(parameters, m_query);
    }
    // The parts are joined as they are, so host carries the scheme if one is wanted and path its
    // leading slash.
    ZeString url = host;
    url.Append(path);
    url.Append(m_query);
    SetURL(url);
}

// The request always goes out over https, whatever scheme host names, with the parameters as its
// body. Port 0 means 443.
void ZeHTTPClient::SetPostRequest(const ZeString& host, const ZeString& path, const ZeList<ZeXMLAttribute>* parameters,
                                  uint16_t port)
{
    ResetRequest();
    m_requestKind = 1;
    m_host = host;
    int32_t slashes = host.Find("//");
    // The scheme is cut off here because the URL is built with its own; a host without "//" is
    // taken whole.
    if (slashes >= 0)
        m_host = host.Mid(slashes + 2, host.Length());
    m_path = path;
    m_port = port != 0 ? port : 443;
    SetURL(ZeFormatter("https://{0}:{1}{2}").AddString(m_host).AddInteger(m_port).AddString(path));
    ZeString body;
    BuildParameters(parameters, body);
    m_postBytes = body.ToUTF8();
    CURL* curl = Handle(m_curl);
    Curl().easySetopt(curl, CURLOPT_POST, 1L);
    Curl().easySetopt(curl, CURLOPT_POSTFIELDSIZE, long(m_postBytes.size()));
    // libcurl does not copy this buffer, so m_postBytes must stay unchanged until the transfer is
    // over.
    Curl().easySetopt(curl, CURLOPT_POSTFIELDS, m_postBytes.c_str());
}

void ZeHTTPClient::AddHeader(const ZeString& name, const ZeString& value)
{
    std::string line = ZeFormatter("{0}: {1}").AddString(name).AddString(value).GetText().ToUTF8();
    // The append copies the line and returns the list's head. On failure it returns null and
    // leaves the old list intact, so m_headers is replaced only after the check and is still freed
    // by the destructor.
    curl_slist* list = Curl().slistAppend(static_cast<curl_slist*>(m_headers), line.c_str());
    if (!list)
        throw std::bad_alloc();
    m_headers = list;
}

// [SECTION] Transfer

int ZeHTTPClient::PerformOnce()
{
    // Clears the text of an earlier attempt, since libcurl writes to the buffer only when it has
    // an error to describe.
    m_errorText[0] = 0;
    CURLcode result = Curl().easyPerform(Handle(m_curl));
    long status = 0;
    Curl().easyGetinfo(Handle(m_curl), CURLINFO_RESPONSE_CODE, &status);
    m_statusCode = int32_t(status);
    return int(result);
}

void ZeHTTPClient::RestartDownload()
{
    // The second attempt's body begins at the resume offset again: drop what the first left.
    m_pending.clear();
    // The chunk index is derived from this count, so it must go back together with the file for
    // the new bytes to meet the right digests.
    m_verified = m_startOffset;
    if (m_file && m_file->IsOpen())
    {
        // Truncate cuts at the current position, so the seek has to come first.
        m_file->Seek(int64_t(m_startOffset), ZeSeekOrigin::Begin);
        m_file->Truncate();
    }
}

// Performs the prepared request and returns true for a status from 200 to 299. A status such as
// 304 returns false, while transfer errors throw through Raise.
bool ZeHTTPClient::Execute(int32_t redirectLimit)
{
    if (!m_curl)
        Fail("cURL not initialized");
    CURL* curl = Handle(m_curl);
    // Set at each call so that headers added since the last one are included.
    Curl().easySetopt(curl, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(m_headers));
    // Limits of 1 and below select 30 redirects.
    Curl().easySetopt(curl, CURLOPT_MAXREDIRS, long(redirectLimit > 1 ? redirectLimit : 30));

    int result = PerformOnce();
    // Only failures to reach the server and time-outs are tried again, and once. A chunk that does
    // not match its digest stops the transfer with a write error and goes straight to Raise.
    if (result == CURLE_COULDNT_RESOLVE_HOST || result == CURLE_COULDNT_CONNECT || result == CURLE_OPERATION_TIMEDOUT)
    {
        ZeThread::Sleep(1000);
        // A partial answer of the first attempt is not kept in front of the second.
        m_response.SetSize(0);
        m_response.Seek(0, ZeSeekOrigin::Begin);
        if (m_downloading)
            RestartDownload();
        // A retry after a time-out gets no more than the low-speed window in all: a server that
        // stalled once is not waited for a second whole time-out.
        const bool timedOut = result == CURLE_OPERATION_TIMEDOUT;
        // With a window of 30 s and a total of 600000 ms the retry gets 30 s. A total of 0, which
        // libcurl takes as no limit, is left alone.
        if (timedOut && m_lowSpeedSeconds > 0 && int64_t(m_lowSpeedSeconds) * 1000 < m_totalTimeoutMilliseconds)
            Curl().easySetopt(curl, CURLOPT_TIMEOUT_MS, long(m_lowSpeedSeconds) * 1000L);
        result = PerformOnce();
        // The option would otherwise stay shortened for the client's later requests.
        if (timedOut)
            Curl().easySetopt(curl, CURLOPT_TIMEOUT_MS, long(m_totalTimeoutMilliseconds));
    }

    if (result == CURLE_OK)
    {
        if (m_downloading)
        {
            try
            {
                // libcurl's success says only that the transfer ended well; the last chunk and the
                // number of chunks are still to be checked.
                FinishDownload();
            }
            catch (...)
            {
                // The partial file is closed but stays on disk, so its verified bytes can be
                // resumed by a later SetDownload with an offset.
                CloseDownloadFile();
                throw;
            }
        }
    }
    else
    {
        Raise(result);
    }
    CloseDownloadFile();
    return m_statusCode >= 200 && m_statusCode <= 299;
}

// Throws on every path. The order matters: libcurl reports a stop requested by a callback only as
// a write error or an abort, so the client's own records of the cause are looked at first.
void ZeHTTPClient::Raise(int result)
{
    CloseDownloadFile();
    if (m_callbackError)
    {
        std::exception_ptr error = m_callbackError;
        // Cleared before the throw so that the next transfer does not raise the same error again.
        m_callbackError = nullptr;
        std::rethrow_exception(error);
    }
    if (m_responseTooLarge)
        Fail(ZeFormatter("The response is larger than {0} bytes.").AddInteger(m_maxResponseSize));
    if (result == CURLE_ABORTED_BY_CALLBACK)
    {
        // An abort while the progress still stands at 0.0 is raised without a message text; a
        // later one names the aborted download.
        bool zero = false;
        if (m_progress)
        {
            ZeLockGuard guard(m_progress->lock, true, 1);
            zero = m_progress->progress == 0.0;
        }
        Fail(zero ? ZeString() : ZeString("Current download has been aborted."));
    }
    Fail(ZeString::FromUTF8(Curl().easyStrerror(CURLcode(result))));
}

size_t ZeHTTPClient::OnResponseData(const char* data, size_t size) noexcept
{
    // Tested before writing, so the stored response never exceeds the limit; a body of exactly
    // m_maxResponseSize bytes passes. Returning fewer bytes than were given makes libcurl end the
    // transfer.
    if (m_response.GetSize() + int64_t(size) > m_maxResponseSize)
    {
        m_responseTooLarge = true;
        return 0;
    }
    try
    {
        m_response.Write(data, int64_t(size));
    }
    catch (...)
    {
        m_callbackError = std::current_exception();
        return 0;
    }
    return size;
}

// [SECTION] Responses

ZeString ZeHTTPClient::ReadResponseLine()
{
    return ze::detail::ReadLatin1Line(m_response.GetData(), m_response.GetSize(), m_responsePosition);
}

ZeString ZeHTTPClient::GetResponseText() const
{
    return ze::detail::Latin1TextOf(m_response.GetData(), m_response.GetSize());
}

void ZeHTTPClient::GetResponseData(ZeMemoryStream& target) const
{
    // The old content goes first, so an empty response leaves target empty. The seek at the end
    // lets the caller read from the first byte.
    target.Clear();
    if (m_response.GetSize() > 0)
        target.Write(m_response.GetData(), m_response.GetSize());
    target.Seek(0, ZeSeekOrigin::Begin);
}

// [SECTION] Downloads

ZeString ZeHTTPClient::GetPartialPath(const ZeString& path)
{
    ZeString partial = path;
    partial.Append(ZeString(".part"));
    return partial;
}

void ZeHTTPClient::SetDownload(const ZeString& url, const ZeString& path, uint64_t offset,
                               const ZeArray<ZeString>& digests, ZeDownloadProgress* progress)
{
    ZE_ASSERT(!path.IsEmpty() && "a download needs a target path");
    ResetRequest();
    m_requestKind = 0;
    m_postBytes.clear();
    m_digests.Clear();
    // There is one digest per chunk in file order, the last one for the possibly shorter end of
    // the file.
    for (int32_t i = 0; i < digests.Count(); ++i)
        m_digests.Add(digests[i]);
    m_verified = offset;
    m_startOffset = offset;
    m_target = path;
    CURL* curl = Handle(m_curl);
    Curl().easySetopt(curl, CURLOPT_BUFFERSIZE, 100000L);

    ZeString partial = GetPartialPath(path);
    auto file = std::make_unique<ZeFileStream>();
    try
    {
        if (offset != 0)
        {
            ZeThread::Sleep(100);
            file->Open(partial, ZeFileStream::kRead | ZeFileStream::kWrite);
            // Only the verified bytes are kept: whatever lies behind them is received again.
            if (uint64_t(file->GetSize()) < offset)
                throw ZeException(ZeString(), "short partial file", 0);
            file->Seek(int64_t(offset), ZeSeekOrigin::Begin);
            file->Truncate();
        }
        else
        {
            ZeString folder = ZeFile::GetDirectory(path);
            try
            {
                // A folder that cannot be made is not reported here: creating the partial file
                // then fails, and the caller gets that one message with the target's path.
                if (!folder.IsEmpty() && !ZeFile::Exists(folder, false))
                    ZeFile::CreatePath(folder);
            }
            catch (const ZeException&)
            {
            }
            {
                // Creating goes through a temporary file that takes its place at Close. The empty
                // file is therefore closed and opened again in place, so that chunks land in the
                // partial file itself and survive an interrupted download.
                ZeFileStream create(partial, ZeFileStream::kRead | ZeFileStream::kWrite | ZeFileStream::kCreate);
                create.Close();
            }
            file->Open(partial, ZeFileStream::kRead | ZeFileStream::kWrite);
        }
    }
    catch (const ZeException&)
    {
        Fail(ZeFormatter("Failed to open file {0} for writing.").AddString(path));
    }
    // Taken over only once the file is open and positioned, so a failure above leaves the client
    // without a download in progress.
    m_file = std::move(file);
    m_downloading = true;

    if (progress)
    {
        m_progress = progress;
        Curl().easySetopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
        Curl().easySetopt(curl, CURLOPT_XFERINFODATA, this);
        Curl().easySetopt(curl, CURLOPT_NOPROGRESS, 0L);
        Curl().easySetopt(curl, CURLOPT_BUFFERSIZE, 131072L);
    }
    SetURL(url);
    Curl().easySetopt(curl, CURLOPT_WRITEFUNCTION, WriteDownload);
    Curl().easySetopt(curl, CURLOPT_WRITEDATA, this);
}

// A chunk beyond the digest list is refused, so a body longer than expected fails, as does a
// non-empty body with no digests. Letter case in the digest text does not matter.
bool ZeHTTPClient::VerifyChunk(uint64_t index, const void* data, int64_t size) const
{
    if (index >= uint64_t(m_digests.Count()))
        return false;
    ZeMD5Stream md5;
    md5.Write(data, size);
    md5.Finish();
    return GetDigestText(md5).EqualsNoCase(m_digests[int32_t(index)]);
}

void ZeHTTPClient::WriteVerifiedChunk(const uint8_t* data, int64_t size)
{
    // Written before it is counted: if the write throws, m_verified still covers only bytes handed
    // to the file.
    m_file->Write(data, size);
    m_verified.fetch_add(uint64_t(size));
}

// Gathers pieces of whatever size libcurl delivers and writes whole chunks only after they match.
// With 0.4 chunk waiting and 1.7 chunks arriving, two are checked and written and 0.1 stays in
// m_pending for the next call or FinishDownload.
size_t ZeHTTPClient::OnDownloadData(const char* data, size_t size) noexcept
{
    try
    {
        m_pending.insert(m_pending.end(), data, data + size);
        size_t taken = 0;
        while (m_pending.size() - taken >= kDownloadChunkSize)
        {
            const uint8_t* chunk = m_pending.data() + taken;
            // m_verified counts from the start of the file, so a download resumed after 3 chunks
            // goes on with digest 3. This holds only if the start offset is a multiple of the
            // chunk size.
            uint64_t index = m_verified.load() / kDownloadChunkSize;
            if (!VerifyChunk(index, chunk, kDownloadChunkSize))
            {
                // Chunks already written leave the buffer before the throw, so that it starts with
                // the one that failed.
                m_pending.erase(m_pending.begin(), m_pending.begin() + ptrdiff_t(taken));
                Fail("MD5 mismatch detected, retrying.");
            }
            WriteVerifiedChunk(chunk, kDownloadChunkSize);
            taken += kDownloadChunkSize;
        }
        // The taken chunks are removed in one step after the loop; removing them inside it would
        // invalidate the taken offset and move the rest each time.
        m_pending.erase(m_pending.begin(), m_pending.begin() + ptrdiff_t(taken));
    }
    catch (...)
    {
        // Raised again by Execute once libcurl has returned.
        m_callbackError = std::current_exception();
        return 0;
    }
    return size;
}

void ZeHTTPClient::FinishDownload()
{
    if (!m_pending.empty())
    {
        // Less than one chunk can be left here, since OnDownloadData takes out each full one; this
        // is the end of the file with its own digest.
        uint64_t index = m_verified.load() / kDownloadChunkSize;
        if (!VerifyChunk(index, m_pending.data(), int64_t(m_pending.size())))
            Fail("MD5 mismatch detected after retries.");
        WriteVerifiedChunk(m_pending.data(), int64_t(m_pending.size()));
        m_pending.clear();
    }
    // A body that ended early leaves expected chunks unmatched: that download is not complete,
    // whatever the server's status said.
    const uint64_t verifiedChunks = (m_verified.load() + kDownloadChunkSize - 1) / kDownloadChunkSize;
    // The division rounds up so that a short last chunk counts: two chunks and one byte make 3.
    if (verifiedChunks < uint64_t(m_digests.Count()))
        Fail("MD5 mismatch detected after retries.");
    if (m_file)
    {
        // Closed before the rename, so that an error in closing throws while the target is still
        // untouched.
        m_file->Close();
        m_file.reset();
        // Everything arrived and matched: only now does the target change.
        if (!ZeFileSystem::Rename(GetPartialPath(m_target).ToUTF8(), m_target.ToUTF8()))
            Fail(ZeFormatter("Failed to open file {0} for writing.").AddString(m_target));
    }
    m_downloading = false;
}

// Used by the destructor and on error paths, so a failure to close is swallowed. The partial file
// is not deleted.
void ZeHTTPClient::CloseDownloadFile() noexcept
{
    if (!m_file)
        return;
    try
    {
        m_file->Close();
    }
    catch (...)
    {
    }
    m_file.reset();
}

// Returning 0 lets the transfer go on; any other value makes libcurl abort it. A display gets the
// bare fraction, while a ZeDownloadProgress is filled in under its lock because other threads may
// read it or set abort.
int ZeHTTPClient::OnProgress(int64_t announced, int64_t received) noexcept
{
    try
    {
        double fraction = Fraction(announced, received);
        if (m_display)
        {
            m_display->SetProgress(fraction);
            return 0;
        }
        if (!m_progress)
            return 0;
        curl_off_t bytesPerSecond = 0;
        Curl().easyGetinfo(Handle(m_curl), CURLINFO_SPEED_DOWNLOAD_T, &bytesPerSecond);
        double speed = double(bytesPerSecond) / 1048576.0;

        ZeDownloadProgress& p = *m_progress;
        ZeLockGuard guard(p.lock, true, 1);
        // Reports come at least 1 MiB apart, the first at 1048576 bytes if lastReported starts at
        // 0. The abort flag is read after this test, so it takes effect with the next report.
        if (uint64_t(received) < p.lastReported + 1048576)
            return 0;
        p.lastReported = uint64_t(received);
        if (p.abort)
        {
            // The request is used up here, so the same progress object can serve another download.
            p.abort = false;
            return 1;
        }
        // Counts what was there before this transfer: 30 present and 20 received of 100 give 0.5.
        if (p.present > 0.0 && p.totalSize > 0.0)
            fraction = (p.present + double(received)) / p.totalSize;
        // Guards the division for the remaining time; without a measured speed the progress and
        // status keep their last values.
        if (speed > 0.0)
        {
            double missing = p.totalSize - double(m_verified.load());
            // Whole MiB are enough for the estimate: 60 MiB missing at 4 MiB/s give 15 seconds.
            int64_t missingMiB = int64_t(missing / 1048576.0);
            int64_t seconds = std::llround(double(missingMiB) / speed);
            if (p.isPackage)
            {
                float part = announced > 0 ? float(received) / float(announced) : 0.0f;
                // Maps the transfer into the package's share of a larger job: half of a range from
                // 0.2 to 0.6 gives 0.4. The clamp needs rangeStart not to be above rangeEnd.
                float value = p.rangeStart + (p.rangeEnd - p.rangeStart) * part;
                p.progress = std::clamp(value, p.rangeStart, p.rangeEnd);
            }
            else
            {
                p.progress = std::clamp(fraction, 0.0, 1.0);
            }
            p.status = ZeFormatter("Downloading {0} {1} ... {2.2} MB/s, downloaded {3.1} MB, remaining {4}")
                           .AddString(p.isPackage ? ZeString("package") : ZeString("addon"))
                           .AddString(p.itemName)
                           .AddDouble(speed)
                           .AddInteger(int64_t(m_verified.load() / 1048576))
                           .AddString(FormatDuration(seconds));
            WriteToLog(p.status);
        }
    }
    catch (...)
    {
        // Raise looks at this before the abort code, so the caller sees the real error and not an
        // aborted download.
        m_callbackError = std::current_exception();
        return 1;
    }
    return 0;
}

// [SECTION] Log

void ZeHTTPClient::WriteToLog(const ZeString& text)
{
    if (!m_log || !m_log->IsOpen())
        return;
    try
    {
        ZeDateTime now = ZeDateTime::GetLocalTime();
        ZeString line = ZeFormatter("{0:02}:{1:02}:{2:02}")
                            .AddInteger(now.time.hour)
                            .AddInteger(now.time.minute)
                            .AddInteger(now.time.second)
                            .GetText();
        line.AppendChar(u' ');
        line.Append(text);
        m_log->WriteLine(line, false);
        m_log->Flush();
    }
    catch (const ZeException& e)
    {
        m_log->Flush();
        ZeString line = "Exception in WriteToLog! ";
        line.Append(e.GetMessage());
        m_log->WriteLine(line, false);
        m_log->Flush();
    }
}

// [SECTION] Texts

void ZeHTTPClient::SplitURL(const ZeString& url, ZeString& host, ZeString& path, uint16_t& port)
{
    ZeString rest = url;
    int32_t scheme = rest.Find("://");
    if (scheme >= 0)
        rest = rest.Mid(scheme + 3, rest.Length());
    int32_t slash = rest.FindChar(u'/');
    if (slash >= 0)
    {
        host = rest.Mid(0, slash);
        path = rest.Mid(slash, rest.Length());
    }
    else
    {
        host = rest;
        path = "/";
    }
    // The default holds for every scheme, and also when the number after the colon reads as 0.
    port = 443;
    int32_t colon = host.FindChar(u':');
    if (colon >= 0)
    {
        // The digits are taken out first, because the next line shortens host.
        ZeString digits = host.Mid(colon + 1, host.Length());
        host = host.Mid(0, colon);
        int32_t value = digits.ToInt(10);
        if (value != 0)
            port = uint16_t(value);
    }
}

// Keeps only ASCII letters and digits, so marks such as "-" and "." are encoded too: "a-b c"
// becomes "a%2Db%20c".
ZeString ZeHTTPClient::URLEncode(const ZeString& text)
{
    ZeString out;
    for (int32_t i = 0; i < text.Length(); ++i)
    {
        char16_t c = text[i];
        if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))
            out.AppendChar(c);
        else
            AppendPercent(out, uint8_t(c & 0xFF));
    }
    return out;
}

ZeString ZeHTTPClient::EscapeControlCharacters(const ZeString& text)
{
    ZeString out;
    for (int32_t i = 0; i < text.Length(); ++i)
    {
        char16_t c = text[i];
        // The comparison is signed, so low bytes from 0x80 up are negative and get escaped along
        // with the control characters and the space. A percent sign is left alone, so sequences
        // already encoded are not encoded twice.
        if (int8_t(c & 0xFF) <= 32)
            AppendPercent(out, uint8_t(c & 0xFF));
        else
            out.AppendChar(c);
    }
    return out;
}

ZeString ZeHTTPClient::IPv4ToText(uint32_t address)
{
    return ZeFormatter("{0}.{1}.{2}.{3}")
        .AddInteger(address >> 24)
        .AddInteger((address >> 16) & 255)
        .AddInteger((address >> 8) & 255)
        .AddInteger(address & 255);
}

// Returns true on failure, with address left at 0xFFFFFFFF, and false when the text was read.
bool ZeHTTPClient::TextToIPv4(const ZeString& text, uint32_t& address)
{
    // The dotted forms the system's address parser takes: one to four numbers, each decimal,
    // octal (leading 0) or hexadecimal (leading 0x); the last number fills the remaining bytes.
    address = 0xFFFFFFFFu;
    uint64_t parts[4] = {};
    int32_t count = 0;
    int32_t i = 0;
    const int32_t n = text.Length();
    while (true)
    {
        // Reached before each number, so this refuses an empty text, a dot at the end and a fifth
        // number.
        if (count == 4 || i >= n)
            return true;
        int32_t radix = 10;
        if ((text[i] & 0xFF) == '0')
        {
            radix = 8;
            if (i + 1 < n && ((text[i + 1] & 0xFF) == 'x' || (text[i + 1] & 0xFF) == 'X'))
            {
                radix = 16;
                i += 2;
            }
        }
        uint64_t value = 0;
        int32_t digits = 0;
        for (; i < n; ++i, ++digits)
        {
            int32_t c = text[i] & 0xFF;
            // Setting bit 32 folds letters to lower case. 99 marks a character that is no digit;
            // it is above every radix and ends the number, as an 8 does in an octal one.
            int32_t d = c >= '0' && c <= '9' ? c - '0' : (c | 32) >= 'a' && (c | 32) <= 'f' ? (c | 32) - 'a' + 10 : 99;
            if (d >= radix)
                break;
            value = value * uint64_t(radix) + uint64_t(d);
            // Tested after each digit, so value cannot overflow its 64 bits however long the text
            // is.
            if (value > 0xFFFFFFFFu)
                return true;
        }
        // "0x" needs a digit after it. An octal number's leading 0 is itself counted by the loop,
        // so a plain "0" is valid.
        if (digits == 0 && radix != 8)
            return true;
        parts[count++] = value;
        if (i == n)
            break;
        if ((text[i] & 0xFF) != '.')
            return true;
        ++i;
    }
    uint32_t host = 0;
    // The limit depends on how many bytes the last number must fill. In "10.1" it fills three, so
    // up to 0xFFFFFF is allowed, and the result is 0x0A000001 before the swap.
    const uint64_t lastLimit[4] = {0xFFFFFFFFu, 0xFFFFFFu, 0xFFFFu, 0xFFu};
    for (int32_t k = 0; k + 1 < count; ++k)
    {
        if (parts[k] > 255)
            return true;
        host |= uint32_t(parts[k]) << (24 - 8 * k);
    }
    if (parts[count - 1] > lastLimit[count - 1])
        return true;
    host |= uint32_t(parts[count - 1]);
    address = __builtin_bswap32(host);
    return false;
}
