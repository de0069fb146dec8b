// ZeHTTPClient: one HTTP or HTTPS request over libcurl, and downloads into files verified chunk by chunk.
#pragma once

#include "core/containers/ZeArray.h"
#include "core/text/ZeString.h"
#include "core/threads/ZeLock.h"
#include "io/ZeFileStream.h"
#include "io/ZeMemoryStream.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

class ZeXMLAttribute;
template <class T> class ZeList;

/// Where a plain request reports how much of its answer has arrived. Called on the thread that
/// runs ZeHTTPClient::Execute, at most once per libcurl progress tick; must not throw.
class ZeProgressDisplay
{
public:
    virtual ~ZeProgressDisplay() = default;
    /// fraction: received / announced, 0 while the announced size is 1024 bytes or less.
    virtual void SetProgress(double fraction) noexcept = 0;
};

/// The progress record of a download, owned by the caller and shared with its other threads
/// (for instance a window that shows the status and offers an abort button). Every field is read
/// and written under the record's lock, by the client and by the caller alike.
struct ZeDownloadProgress
{
    ZeCriticalSectionLock lock;
    ZeString status;
    /// 0 to 1.
    double progress = 0.0;
    /// Bytes already present before this transfer.
    double present = 0.0;
    /// Received byte count at the last report.
    uint64_t lastReported = 0;
    /// Total size in bytes.
    double totalSize = 0.0;
    /// Set by another thread to stop the transfer; cleared when the client acts on it.
    bool abort = false;
    ZeString itemName;
    /// The item is one part of a package (else an add-on).
    bool isPackage = false;
    /// The part of the overall fraction that this package part covers.
    float rangeStart = 0.0f;
    float rangeEnd = 1.0f;
};

/// The framework's HTTP and HTTPS client: a thin object over one libcurl easy handle, serving one
/// request. Construct, prepare (SetRequest, SetGetRequest, SetPostRequest or SetDownload), add
/// headers, Execute (blocks until the transfer ends), read the response, destroy.
///
/// TLS peers and host names are always verified; SetCertificateAuthorities names the trusted
/// authorities when they are not the system's. Only http and https are spoken, redirects
/// included. A response kept in memory is capped (SetMaxResponseSize).
///
/// A download writes into a sibling file, the target's path with ".part" appended, each 1 MiB
/// chunk only after its MD5 matched the expected digest for its position; the sibling becomes the
/// target by renaming only once the last chunk matched, so a target never holds unverified bytes.
/// A stopped download leaves the verified chunks in the sibling, where SetDownload resumes.
///
/// Thread: one thread at a time; only a download's ZeDownloadProgress is shared, under its lock.
/// Every failure is a ZeException with code 513 (the progress lock's failure keeps its own form).
class ZeHTTPClient
{
public:
    /// The size of a verified download chunk.
    static constexpr uint32_t kDownloadChunkSize = 1048576;
    /// The default cap of a response kept in memory.
    static constexpr int64_t kDefaultMaxResponseSize = int64_t(64) << 20;
    /// The default low-speed limit: a transfer under this many bytes a second...
    static constexpr int32_t kDefaultLowSpeedBytes = 1;
    /// ...for this many seconds in a row is ended.
    static constexpr int32_t kDefaultLowSpeedSeconds = 30;

    /// Raises "Failed to initialize libcurl" when libcurl gives no easy handle.
    ZeHTTPClient();
    ~ZeHTTPClient();
    ZeHTTPClient(const ZeHTTPClient&) = delete;
    ZeHTTPClient& operator=(const ZeHTTPClient&) = delete;

    /// A GET of a complete URL whose body goes to a new response buffer; the display (borrowed,
    /// may be null) is told the progress.
    void SetRequest(const ZeString& url, ZeProgressDisplay* display = nullptr);
    /// A GET of host + path + "?" + name=value pairs joined by "&" (values URL-encoded). The host
    /// text carries the scheme and the server, and an optional port.
    void SetGetRequest(const ZeString& host, const ZeString& path, const ZeList<ZeXMLAttribute>* parameters);
    /// A POST to "https://{host}:{port}{path}" (any scheme of the host text dropped) with the
    /// parameters as a form body, name=value pairs joined by "&" (values URL-encoded).
    void SetPostRequest(const ZeString& host, const ZeString& path, const ZeList<ZeXMLAttribute>* parameters,
                        uint16_t port = 443);
    /// Appends the header line "{name}: {value}" in UTF-8.
    void AddHeader(const ZeString& name, const ZeString& value);
    /// Performs the prepared request; redirectLimit above 1 limits the redirects (else 30). A
    /// resolve, connect or time-out failure is tried once more after one second. True when the
    /// final status is 200 to 299; statuses of 400 and up raise libcurl's text.
    bool Execute(int32_t redirectLimit);

    /// The next line of the body (up to a line feed, which is consumed; cut at its first zero byte;
    /// bytes widened one to one); empty at the end.
    ZeString ReadResponseLine();
    /// The whole body up to its first zero byte, bytes widened one to one.
    ZeString GetResponseText() const;
    /// The body bytes copied into the stream, which is emptied first.
    void GetResponseData(ZeMemoryStream& target) const;
    /// -1 until a request has been executed.
    int32_t GetStatusCode() const noexcept { return m_statusCode; }
    /// 1 after a POST preparation, 0 after the others.
    int32_t GetRequestKind() const noexcept { return m_requestKind; }
    /// The URL handed to libcurl by the last preparation.
    const ZeString& GetURL() const noexcept { return m_url; }

    /// Prepares a download of url into path (not empty), verified against the expected MD5 texts
    /// of its chunks in file order. offset: bytes of path's ".part" sibling already verified (0 for
    /// a new download); the body must begin there. progress (borrowed, may be null) receives the
    /// progress and can ask for an abort. Raises "Failed to open file {path} for writing.".
    void SetDownload(const ZeString& url, const ZeString& path, uint64_t offset, const ZeArray<ZeString>& digests,
                     ZeDownloadProgress* progress);
    /// True when an expected digest exists for the index and equals the chunk's MD5 text (case ignored).
    bool VerifyChunk(uint64_t index, const void* data, int64_t size) const;
    /// Verifies and writes the pending short chunk ("MD5 mismatch detected after retries." when it
    /// fails), then makes the verified file the target.
    void FinishDownload();
    /// Bytes verified and written, the resume offset included; any thread may read it.
    uint64_t GetVerifiedBytes() const noexcept { return m_verified.load(); }
    /// The path a download writes until it is complete.
    static ZeString GetPartialPath(const ZeString& path);

    /// Trusts the authorities of a PEM file instead of the system's.
    void SetCertificateAuthorities(const ZeString& path);
    /// Connect and whole-transfer time-outs in milliseconds (defaults 30 s and 600 s).
    void SetTimeouts(int32_t connectMilliseconds, int32_t totalMilliseconds);
    /// A transfer slower than bytesPerSecond for seconds in a row ends as timed out (defaults:
    /// under 1 byte/s for 30 s); 0 seconds switches the check off. The one retry after a time-out
    /// is itself limited to that many seconds.
    void SetLowSpeedLimit(int32_t bytesPerSecond, int32_t seconds);
    /// The most bytes a response kept in memory may have; a longer one stops the transfer.
    void SetMaxResponseSize(int64_t bytes) noexcept { m_maxResponseSize = bytes; }
    /// Applies the TLS settings of the constructor again.
    void ConfigureTLS();
    /// The log stream (borrowed, may be null).
    void SetLogStream(ZeStream* log) noexcept { m_log = log; }
    /// Writes "hh:mm:ss text" to the log stream when one is set and open, then flushes it.
    void WriteToLog(const ZeString& text);

    /// Host, path and port of a URL; a port of 0 or none gives 443.
    static void SplitURL(const ZeString& url, ZeString& host, ZeString& path, uint16_t& port);
    /// Every character but 0-9, A-Z and a-z as "%" and two upper-case hex digits of its low byte.
    static ZeString URLEncode(const ZeString& text);
    /// Every character whose low byte, signed, is 32 or less as "%" and two hex digits.
    static ZeString EscapeControlCharacters(const ZeString& text);
    /// "a.b.c.d" from the most significant byte down.
    static ZeString IPv4ToText(uint32_t address);
    /// Parses a dotted address into network byte order; true when the text is NOT a valid address.
    static bool TextToIPv4(const ZeString& text, uint32_t& address);

    /// The libcurl write callback of a download: verifies and writes whole chunks.
    size_t OnDownloadData(const char* data, size_t size) noexcept;
    /// The libcurl progress callback; nonzero asks libcurl to abort.
    int OnProgress(int64_t announced, int64_t received) noexcept;
    /// The libcurl write callback of a request kept in memory.
    size_t OnResponseData(const char* data, size_t size) noexcept;

private:
    void ResetRequest();
    void SetURL(const ZeString& url);
    void BuildParameters(const ZeList<ZeXMLAttribute>* parameters, ZeString& text) const;
    int PerformOnce();
    void RestartDownload();
    void CloseDownloadFile() noexcept;
    void WriteVerifiedChunk(const uint8_t* data, int64_t size);
    [[noreturn]] void Raise(int result);

    void* m_curl = nullptr;
    void* m_headers = nullptr;
    ZeProgressDisplay* m_display = nullptr;
    ZeDownloadProgress* m_progress = nullptr;
    ZeStream* m_log = nullptr;

    mutable ZeMemoryStream m_response;
    int64_t m_responsePosition = 0;
    int64_t m_maxResponseSize = kDefaultMaxResponseSize;
    bool m_responseTooLarge = false;

    bool m_hasTLS = false;
    bool m_hasHTTP2 = false;
    bool m_hasHTTP3 = false;
    bool m_platformTLS = false;

    ZeString m_host;
    ZeString m_path;
    ZeString m_query;
    ZeString m_url;
    std::string m_urlBytes;
    std::string m_postBytes;
    std::string m_caPath;
    uint16_t m_port = 443;
    int64_t m_totalTimeoutMilliseconds = 600000;
    int32_t m_lowSpeedSeconds = kDefaultLowSpeedSeconds;
    int32_t m_statusCode = -1;
    int32_t m_requestKind = 0;

    // Downloads.
    bool m_downloading = false;
    std::unique_ptr<ZeFileStream> m_file;
    ZeString m_target;
    ZeArray<ZeString> m_digests;
    std::vector<uint8_t> m_pending;
    std::atomic<uint64_t> m_verified{0};
    uint64_t m_startOffset = 0;
    /// A failure inside a libcurl callback, raised once the transfer has returned.
    std::exception_ptr m_callbackError;
    char m_errorText[256] = {};
};
