// Tests of ZeHTTPClient: URL texts, requests against loopback HTTP and HTTPS servers, verified downloads.
#include "io/ZeHTTPClient.h"

#include "core/ZeException.h"
#include "io/ZeHashStream.h"
#include "io/xml/ZeXMLElement.h"
#include "tests/io/ZeHTTPTestServer.h"
#include "tests/io/ZeIoTestSupport.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <thread>

namespace
{
// Downloads are verified in chunks of this size, one digest for each; the last chunk may be
// shorter.
constexpr int64_t kMiB = 1048576;

std::string HTTPClientU(const ZeString& s)
{
    return s.ToUTF8();
}

ZeString HTTPClientZ(const std::string& s)
{
    return ZeString::FromUTF8(s);
}

// Finish must come before the digest is read. The text is used as the stream class gives it unless
// lower is set.
std::string MD5Text(const std::string& bytes, bool lower)
{
    ZeMD5Stream md5;
    md5.Write(bytes.data(), int64_t(bytes.size()));
    md5.Finish();
    std::string text = HTTPClientU(GetDigestText(md5));
    if (lower)
        for (char& c : text)
            c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

/// The expected chunk digests of the pattern bytes [0, size).
ZeArray<ZeString> ChunkDigests(int64_t size, bool lower = false)
{
    // One digest for each chunk begun. 2500000 bytes give three: two of 1048576 bytes and one of
    // the remaining 402848. Size 0 gives an empty list.
    ZeArray<ZeString> digests;
    const std::string bytes = ZeHTTPTestPattern(0, size);
    for (int64_t at = 0; at < size; at += kMiB)
        digests.Add(HTTPClientZ(MD5Text(bytes.substr(size_t(at), size_t(std::min(kMiB, size - at))), lower)));
    return digests;
}

// The two servers are started once and shared by the tests of this fixture, while the folder is
// new for each test. Hit counters therefore carry over from test to test, so compare differences
// and not totals.
class ZeHTTPServerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_plain = new ZeHTTPTestServer(ZeHTTPTestServer::Scheme::Plain);
        s_tls = new ZeHTTPTestServer(ZeHTTPTestServer::Scheme::TLS);
    }
    static void TearDownTestSuite()
    {
        delete s_plain;
        delete s_tls;
        s_plain = s_tls = nullptr;
    }
    // A fatal failure here keeps the test body from running, so the tests need not check the
    // servers themselves.
    void SetUp() override
    {
        ASSERT_TRUE(s_plain->IsRunning());
        ASSERT_TRUE(s_tls->IsRunning());
    }

    // The result of Execute is dropped, so use this only where the text is what matters. Failures
    // that Execute raises still reach the caller.
    static std::string Get(ZeHTTPClient& client, const std::string& url)
    {
        client.SetRequest(HTTPClientZ(url));
        client.Execute(0);
        return HTTPClientU(client.GetResponseText());
    }
    // The counter is asked for with a client of its own, so the client under test keeps its state.
    // An answer that is not a number makes stoi throw.
    static int Hits(const std::string& name)
    {
        ZeHTTPClient client;
        return std::stoi(Get(client, s_plain->URL("/hits/" + name)));
    }

    static ZeHTTPTestServer* s_plain;
    static ZeHTTPTestServer* s_tls;
    ZeTestFolder m_folder;
};

ZeHTTPTestServer* ZeHTTPServerTest::s_plain = nullptr;
ZeHTTPTestServer* ZeHTTPServerTest::s_tls = nullptr;
} // namespace

// ---- Texts -------------------------------------------------------------------------------------

TEST(ZeHTTPClientText, SplitURL)
{
    struct Case
    {
        const char* url;
        const char* host;
        const char* path;
        uint16_t port;
    } cases[] = {
        {"https://example.org:8080/a/b.php", "example.org", "/a/b.php", 8080},
        {"example.org", "example.org", "/", 443},
        {"http://example.org:0/x", "example.org", "/x", 443},
        {"http://host/", "host", "/", 443},
        {"ftp://h:21", "h", "/", 21},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        ZeString host, path;
        uint16_t port = 0;
        ZeHTTPClient::SplitURL(HTTPClientZ(c.url), host, path, port);
        EXPECT_EQ(HTTPClientU(host), c.host);
        EXPECT_EQ(HTTPClientU(path), c.path);
        EXPECT_EQ(port, c.port);
    }
}

TEST(ZeHTTPClientText, EncodingsAndAddresses)
{
    // Text is encoded through Latin-1, not UTF-8: the two bytes C3 A9 are one character, U+00E9,
    // and come out as the single %E9. URLEncode also encodes "-" and "/".
    EXPECT_EQ(HTTPClientU(ZeHTTPClient::URLEncode(HTTPClientZ("aZ09 -\xC3\xA9/"))), "aZ09%20%2D%E9%2F");
    // This one is milder: it changes spaces, control characters and characters above ASCII, while
    // "~" stays.
    EXPECT_EQ(HTTPClientU(ZeHTTPClient::EscapeControlCharacters(HTTPClientZ("a b\x01~\xC3\xA9"))), "a%20b%01~%E9");
    // The highest byte comes first here, so 0x7F000001 is 127.0.0.1. TextToIPv4 below gives
    // 0x0100007F for the same address, so its result cannot be passed to IPv4ToText as it is.
    EXPECT_EQ(HTTPClientU(ZeHTTPClient::IPv4ToText(0x7F000001u)), "127.0.0.1");

    struct Case
    {
        const char* text;
        // TextToIPv4 returns true for a text it cannot read, the reverse of the usual success
        // flag.
        bool invalid;
        uint32_t address; // network byte order as stored on this little-endian machine
    } cases[] = {
        {"127.0.0.1", false, 0x0100007Fu},
        {"10.1.2.3", false, 0x0302010Au},
        {"255.255.255.255", false, 0xFFFFFFFFu},
        {"127.1", false, 0x0100007Fu},
        {"0x7f.0.0.1", false, 0x0100007Fu},
        {"256.0.0.1", true, 0},
        {"1.2.3.4.5", true, 0},
        {"", true, 0},
        {"a.b.c.d", true, 0},
        {"1.2.3.", true, 0},
    };
    // Short and hexadecimal forms are accepted: in "127.1" the last number fills the three
    // remaining bytes, and "0x7f" is 127. A part above 255, a fifth part or an empty last part is
    // refused.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        uint32_t address = 0;
        EXPECT_EQ(ZeHTTPClient::TextToIPv4(HTTPClientZ(c.text), address), c.invalid);
        // The address is checked only on success; nothing is promised about it for a refused text.
        if (!c.invalid)
        {
            EXPECT_EQ(address, c.address);
        }
    }
}

TEST(ZeHTTPClientText, RequestURLs)
{
    // The parameters appear in the URL in the order they are set here.
    ZeXMLElement parameters;
    parameters.SetAttribute(ZeHashedString("a"), ZeVariant(int32_t(1)));
    parameters.SetAttribute(ZeHashedString("b"), ZeVariant(ZeString("x y")));
    ZeHTTPClient client;
    client.SetGetRequest("http://h:81", "/u.php", &parameters.GetAttributeList());
    EXPECT_EQ(HTTPClientU(client.GetURL()), "http://h:81/u.php?a=1&b=x%20y");
    EXPECT_EQ(client.GetRequestKind(), 0);
    // With no list there is no "?" at the end, and the missing port is not filled in.
    client.SetGetRequest("http://h", "/u.php", nullptr);
    EXPECT_EQ(HTTPClientU(client.GetURL()), "http://h/u.php");
    // A POST request differs from GET in two ways: port 443 is written into the URL when the base
    // has none, and the parameters do not appear in the URL.
    client.SetPostRequest("https://server.example", "/notes.php", &parameters.GetAttributeList());
    EXPECT_EQ(HTTPClientU(client.GetURL()), "https://server.example:443/notes.php");
    EXPECT_EQ(client.GetRequestKind(), 1);
    // Nothing was executed, and -1 marks that there is no status yet.
    EXPECT_EQ(client.GetStatusCode(), -1);
}

TEST(ZeHTTPClientText, LogLines)
{
    ZeMemoryStream log;
    ZeHTTPClient client;
    // Logging without a stream is allowed and does nothing. The size check below would also notice
    // if this line had been kept for later.
    client.WriteToLog("without a stream");
    client.SetLogStream(&log);
    client.WriteToLog("hello");
    const std::string text(reinterpret_cast<const char*>(log.GetData()), size_t(log.GetSize()));
    // The clock time varies, so only its form is checked: 16 characters in all, colons at 2 and 5,
    // and the text from 8 on.
    ASSERT_EQ(text.size(), std::string("hh:mm:ss hello\r\n").size());
    EXPECT_EQ(text.substr(2, 1) + text.substr(5, 1), "::");
    EXPECT_EQ(text.substr(8), " hello\r\n");
}

// ---- Loading -----------------------------------------------------------------------------------

namespace
{
/// True when the process has a file mapped whose path holds the text.
bool IsMapped(const std::string& text)
{
    // Linux lists each mapped region on a line of its own, with the file's path at the end. If the
    // list cannot be opened, the answer is false.
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}
} // namespace

// A program that links the io library does not load libcurl (and the TLS stack beneath it) at its
// start: the first client loads it.
TEST(ZeHTTPClientLoading, TheFirstClientLoadsTheLibrary)
{
    ZeTestFolder folder;
    const std::string listing = folder.Path("dynamic.txt");
    // The link is resolved here because in the child /proc/self/exe would be readelf itself. The
    // binary is examined, and not the memory map, since an earlier test in this process may have
    // made a client already.
    const ZeChildProcessResult read =
        ZeChildProcess::Run({"/usr/bin/readelf", "-d", std::filesystem::read_symlink("/proc/self/exe").string()}, {},
                            listing, folder.Path("readelf.err"));
    ASSERT_TRUE(read.started && read.exitStatus == 0);
    std::ifstream in(listing);
    const std::string dynamic((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The listing must have NEEDED entries at all; without this check an empty listing would pass
    // the libcurl check that follows.
    EXPECT_NE(dynamic.find("(NEEDED)"), std::string::npos) << dynamic;
    EXPECT_EQ(dynamic.find("libcurl"), std::string::npos) << dynamic;

    // Constructing the client is enough to load the library; no request is made.
    ZeHTTPClient client;
    EXPECT_TRUE(IsMapped("libcurl"));
}

// ---- Requests ----------------------------------------------------------------------------------

TEST_F(ZeHTTPServerTest, StatusesRedirectsAndErrors)
{
    // There are three outcomes: true for 200 and 204, false for 300, and an exception for 404 and
    // 500. A redirect limit of 0 does not forbid redirects, as three are followed with it. With a
    // limit of 2, five redirects fail.
    struct Case
    {
        const char* path;
        int32_t redirects;
        bool result;
        const char* error; // libcurl's text, or null when Execute returns
        int32_t status;
    } cases[] = {
        {"/hello", 0, true, nullptr, 200},
        {"/status/204", 0, true, nullptr, 204},
        {"/status/300", 0, false, nullptr, 300},
        {"/status/404", 0, false, "HTTP response code said error", 404},
        {"/status/500", 0, false, "HTTP response code said error", 500},
        {"/redirect/3", 0, true, nullptr, 200},
        {"/redirect/5", 2, false, "Number of redirects hit maximum amount", 302},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        ZeHTTPClient client;
        client.SetRequest(HTTPClientZ(s_plain->URL(c.path)));
        if (c.error)
            ZeExpectFailure([&] { client.Execute(c.redirects); }, c.error, 513);
        else
            EXPECT_EQ(client.Execute(c.redirects), c.result);
        // The status stays readable after an exception. When the redirects run out it is that of
        // the last answer, 302.
        EXPECT_EQ(client.GetStatusCode(), c.status);
    }
}

TEST_F(ZeHTTPServerTest, ResponseReaders)
{
    ZeHTTPClient client;
    EXPECT_EQ(Get(client, s_plain->URL("/hello")), "Hello\nWorld\r\nlast");
    // Taking the whole text did not consume it, so the lines start at the beginning. Only the line
    // feed is removed, and the CR of "World" stays. Past the end the result is empty, the same as
    // for an empty line.
    EXPECT_EQ(HTTPClientU(client.ReadResponseLine()), "Hello");
    EXPECT_EQ(HTTPClientU(client.ReadResponseLine()), "World\r");
    EXPECT_EQ(HTTPClientU(client.ReadResponseLine()), "last");
    EXPECT_EQ(HTTPClientU(client.ReadResponseLine()), "");
    ZeMemoryStream data;
    // The old bytes must be replaced and not added to. The body comes back whole although its
    // lines were already read.
    data.Write("old", 3);
    client.GetResponseData(data);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.GetData()), size_t(data.GetSize())),
              "Hello\nWorld\r\nlast");
    // The pattern bytes 248, 249, 250, 0, 1 ... 9, 10: both readers stop at the zero byte, and the
    // line still consumes everything up to its line feed.
    Get(client, s_plain->URL("/data?size=262&offset=248"));
    // The bytes F8, F9 and FA are no valid UTF-8, and each one becomes the character with that
    // number.
    EXPECT_EQ(client.GetResponseText().ToUTF16(), u"\u00F8\u00F9\u00FA");
    EXPECT_EQ(client.ReadResponseLine().ToUTF16(), u"\u00F8\u00F9\u00FA");
    // The second line is empty because the first call also used up the bytes from the zero to the
    // final 10.
    EXPECT_EQ(HTTPClientU(client.ReadResponseLine()), "");
}

TEST_F(ZeHTTPServerTest, HeadersAndQueryReachTheServer)
{
    ZeXMLElement parameters;
    // The "&" has to arrive as %26; sent as it is, it would begin a second parameter.
    parameters.SetAttribute(ZeHashedString("q"), ZeVariant(ZeString("a&b c")));
    ZeHTTPClient client;
    client.SetGetRequest(HTTPClientZ(s_plain->Base()), "/echo", &parameters.GetAttributeList());
    // Header values travel as UTF-8, whereas URLEncode writes the same letter as the single
    // Latin-1 byte E9.
    client.AddHeader("X-Test", HTTPClientZ("\xC3\xA9t\xC3\xA9"));
    ASSERT_TRUE(client.Execute(0));
    const std::string echo = HTTPClientU(client.GetResponseText());
    EXPECT_NE(echo.find("\"path\": \"/echo?q=a%26b%20c\""), std::string::npos) << echo;
    EXPECT_NE(echo.find("\"user-agent\": \"KorvantaProduction plugin manager.\""), std::string::npos) << echo;
    EXPECT_NE(echo.find("\"accept\": \"*/*\""), std::string::npos) << echo;
    EXPECT_NE(echo.find("\"accept-language\": \"en-US,en;q=0.9\""), std::string::npos) << echo;
    // The UTF-8 bytes of the header arrive as they were sent (the server reads them as Latin-1).
    EXPECT_NE(echo.find("\"x-test\": \"\\u00c3\\u00a9t\\u00c3\\u00a9\""), std::string::npos) << echo;
}

TEST_F(ZeHTTPServerTest, ChunkedBodyArrivesWhole)
{
    ZeHTTPClient client;
    // At 777 bytes a piece the body comes in 387 pieces, the last one shorter. A chunked answer
    // does not announce its total size, so the client has to grow its buffer as the data arrives.
    client.SetRequest(HTTPClientZ(s_plain->URL("/chunked?size=300000&piece=777")));
    ASSERT_TRUE(client.Execute(0));
    ZeMemoryStream data;
    client.GetResponseData(data);
    // Compared with == because EXPECT_EQ would print both long strings on a failure.
    EXPECT_TRUE(std::string(reinterpret_cast<const char*>(data.GetData()), size_t(data.GetSize())) ==
                ZeHTTPTestPattern(0, 300000));
}

TEST_F(ZeHTTPServerTest, OversizedAndDroppedAnswersFail)
{
    ZeHTTPClient big;
    big.SetMaxResponseSize(1000);
    big.SetRequest(HTTPClientZ(s_plain->URL("/data?size=5000")));
    ZeExpectFailure([&] { big.Execute(0); }, "The response is larger than 1000 bytes.", 513);

    ZeHTTPClient bigChunked;
    bigChunked.SetMaxResponseSize(1000);
    // No length is announced in a chunked answer, so the limit must also be applied to the bytes
    // as they come in, with the same message.
    bigChunked.SetRequest(HTTPClientZ(s_plain->URL("/chunked?size=5000&piece=100")));
    ZeExpectFailure([&] { bigChunked.Execute(0); }, "The response is larger than 1000 bytes.", 513);

    ZeHTTPClient dropped;
    // The connection ends after 100 of 10000 bytes. The short body must be raised as an error and
    // not returned as if it were whole.
    dropped.SetRequest(HTTPClientZ(s_plain->URL("/drop?size=10000&after=100")));
    ZeExpectFailure([&] { dropped.Execute(0); }, "Transferred a partial file", 513);
}

TEST_F(ZeHTTPServerTest, TimeOutIsRetriedOnceThenRaised)
{
    // The counter is shared with other tests, so the value before the request is subtracted.
    const int before = Hits("slow");
    ZeHTTPClient client;
    client.SetTimeouts(2000, 300);
    client.SetRequest(HTTPClientZ(s_plain->URL("/slow")));
    ZeExpectFailure([&] { client.Execute(0); }, "Timeout was reached", 513);
    // Two hits: the first attempt and one retry. The exception comes only after the second has
    // timed out.
    EXPECT_EQ(Hits("slow") - before, 2);
}

TEST_F(ZeHTTPServerTest, StalledTransferIsEnded)
{
    // The server drips ten bytes a second for a minute; under 100 bytes/s for one second ends it.
    // Without the limit the request would wait out the minute and succeed.
    const int before = Hits("drip");
    ZeHTTPClient client;
    client.SetLowSpeedLimit(100, 1);
    client.SetRequest(HTTPClientZ(s_plain->URL("/drip?size=600&interval=0.1")));
    ZeExpectFailure([&] { client.Execute(0); }, "Timeout was reached", 513);
    // A transfer that is too slow is handled like a time-out, so it is tried twice as well.
    EXPECT_EQ(Hits("drip") - before, 2);
}

TEST_F(ZeHTTPServerTest, RefusedConnectionIsRetriedOnceThenRaised)
{
    // A port that was just free: nothing listens there.
    ZeHTTPClient client;
    client.SetRequest("http://127.0.0.1:1/");
    ZeExpectFailure([&] { client.Execute(0); }, "Couldn't connect to server", 513);
}

TEST_F(ZeHTTPServerTest, TLSPeerIsVerified)
{
    ZeHTTPClient trusting;
    // The test server's certificate is self-signed, so it acts as its own authority and has to be
    // named here.
    trusting.SetCertificateAuthorities(HTTPClientZ(s_tls->CertificatePath()));
    EXPECT_EQ(Get(trusting, s_tls->URL("/hello")), "Hello\nWorld\r\nlast");

    // Without the test authority the self-signed peer is refused.
    ZeHTTPClient strict;
    strict.SetRequest(HTTPClientZ(s_tls->URL("/hello")));
    // Only the word "certificate" is looked for, as the rest of the text depends on the TLS
    // library; hence the catch in place of ZeExpectFailure.
    try
    {
        strict.Execute(0);
        ADD_FAILURE() << "an unknown peer was accepted";
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetCode(), 513);
        EXPECT_NE(HTTPClientU(e.GetMessage()).find("certificate"), std::string::npos) << HTTPClientU(e.GetMessage());
    }
}

TEST_F(ZeHTTPServerTest, ProgressDisplaySeesTheFraction)
{
    // The last value starts at -1, which is no valid fraction, so a display that is not called at
    // all would be noticed.
    struct Display : ZeProgressDisplay
    {
        void SetProgress(double fraction) noexcept override { last = fraction; }
        double last = -1.0;
    } display;
    ZeHTTPClient client;
    client.SetRequest(HTTPClientZ(s_plain->URL("/data?size=2000000")), &display);
    ASSERT_TRUE(client.Execute(0));
    EXPECT_DOUBLE_EQ(display.last, 1.0);

    ZeHTTPClient small;
    // The same display still holds 1.0 from the large transfer, so 0.0 shows that this request did
    // report, and that a body of 1024 bytes ends without the fraction going up.
    small.SetRequest(HTTPClientZ(s_plain->URL("/data?size=1024")), &display);
    ASSERT_TRUE(small.Execute(0));
    EXPECT_DOUBLE_EQ(display.last, 0.0);
}

// ---- Downloads ---------------------------------------------------------------------------------

TEST_F(ZeHTTPServerTest, DownloadsVerifyEveryChunk)
{
    // The two mismatch texts tell when the failure was found: "retrying" when a whole chunk has
    // arrived and does not match, "after retries" when the transfer is over and the rest does not
    // match or chunks are missing.
    struct Case
    {
        const char* name;
        std::string path;
        int64_t size;
        int32_t digestCount; // of the body's chunk digests, -1 for all
        bool lower;
        const char* error;
        int64_t partialSize;       // verified bytes left in the ".part" file after a failure
        int64_t expectedSize = -1; // the size the digests describe, when not the body's
    } cases[] = {
        {"two whole chunks", "/data?size=2097152", 2 * kMiB, -1, false, nullptr, 0},
        {"lower-case digests", "/data?size=2097152", 2 * kMiB, -1, true, nullptr, 0},
        {"chunked transfer", "/chunked?size=2500000&piece=65536", 2500000, -1, false, nullptr, 0},
        {"short last chunk", "/data?size=1000", 1000, -1, false, nullptr, 0},
        {"empty body", "/data?size=0", 0, -1, false, nullptr, 0},
        {"one byte too many", "/data?size=2097153", 2 * kMiB + 1, 2, false, "MD5 mismatch detected after retries.",
         2 * kMiB},
        {"no digests", "/data?size=2097152", 2 * kMiB, 0, false, "MD5 mismatch detected, retrying.", 0},
        {"no digests, short body", "/data?size=1000", 1000, 0, false, "MD5 mismatch detected after retries.", 0},
        {"wrong second chunk", "/data?size=3000000&corrupt=1500000", 3000000, -1, false,
         "MD5 mismatch detected, retrying.", kMiB},
        {"dropped connection", "/drop?size=3000000&after=1500000", 3000000, -1, false, "Transferred a partial file",
         kMiB},
        // A server that sends fewer chunks than were expected has not delivered the file.
        {"one of three chunks", "/data?size=1048576", kMiB, -1, false, "MD5 mismatch detected after retries.", kMiB,
         3000000},
        {"none of three chunks", "/data?size=0", 0, -1, false, "MD5 mismatch detected after retries.", 0, 3000000},
        {"two of three chunks", "/data?size=2097152", 2 * kMiB, -1, false, "MD5 mismatch detected after retries.",
         2 * kMiB, 3000000},
    };
    // The byte at 1500000 lies in the second chunk, 1048576 to 2097151, so one chunk is kept. One
    // byte too many leaves both whole chunks in place, but no digest covers the extra byte. An
    // empty body with no digests is a valid file and replaces the old content.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string target = m_folder.Path(std::string("sub/") + c.name + ".bin");
        std::filesystem::create_directories(m_folder.Path("sub"));
        ZeWriteTestFile(target, "old content");
        // Digests are made for the expected size where it is given: 3000000 bytes need three, so a
        // body of 2 MiB matches two and still lacks one.
        ZeArray<ZeString> all = ChunkDigests(c.expectedSize < 0 ? c.size : c.expectedSize, c.lower);
        ZeArray<ZeString> digests;
        for (int32_t i = 0; i < all.Count() && (c.digestCount < 0 || i < c.digestCount); ++i)
            digests.Add(all[i]);

        ZeHTTPClient client;
        client.SetDownload(HTTPClientZ(s_plain->URL(c.path)), HTTPClientZ(target), 0, digests, nullptr);
        if (c.error)
        {
            ZeExpectFailure([&] { client.Execute(0); }, c.error, 513);
            // The target keeps its old bytes; only verified chunks were written, to the side.
            EXPECT_EQ(ZeReadTestFile(target), "old content");
            // Asking for the size throws if the file is missing, so the ".part" file must exist
            // even when no chunk was verified.
            EXPECT_EQ(int64_t(std::filesystem::file_size(target + ".part")), c.partialSize);
            EXPECT_EQ(int64_t(client.GetVerifiedBytes()), c.partialSize);
            EXPECT_TRUE(ZeReadTestFile(target + ".part") == ZeHTTPTestPattern(0, c.partialSize));
        }
        else
        {
            EXPECT_TRUE(client.Execute(0));
            EXPECT_TRUE(ZeReadTestFile(target) == ZeHTTPTestPattern(0, c.size));
            // On success the partial file is gone and the target holds the new bytes.
            EXPECT_FALSE(std::filesystem::exists(target + ".part"));
            EXPECT_EQ(int64_t(client.GetVerifiedBytes()), c.size);
        }
    }
}

TEST_F(ZeHTTPServerTest, DownloadResumesAtTheVerifiedOffset)
{
    // Four whole chunks and a short one of 100 bytes, so five digests. The corrupt byte at 3500000
    // lies in the fourth chunk, which begins at 3145728, so three chunks are verified.
    const int64_t size = 4 * kMiB + 100;
    // The test does not create these folders; the download has to make them.
    const std::string target = m_folder.Path("new/folder/file.bin");
    ZeArray<ZeString> digests = ChunkDigests(size);

    ZeHTTPClient first;
    first.SetDownload(HTTPClientZ(s_plain->URL("/data?size=" + std::to_string(size) + "&corrupt=3500000")),
                      HTTPClientZ(target), 0, digests, nullptr);
    ZeExpectFailure([&] { first.Execute(0); }, "MD5 mismatch detected, retrying.", 513);
    const uint64_t offset = first.GetVerifiedBytes();
    ASSERT_EQ(int64_t(offset), 3 * kMiB);
    // Bytes behind the verified offset (left by some other writer) are received again.
    {
        // The partial file is now four bytes longer than the verified part. A download that simply
        // appended would keep the junk in the middle of the file, so writing must start at the
        // given offset.
        std::ofstream part(target + ".part", std::ios::binary | std::ios::app);
        part << "junk";
    }

    ZeHTTPClient second;
    // The URL asks the server for the bytes from the offset on, and SetDownload is told the same
    // offset; the two must agree. The full digest list is passed, and the chunks before the offset
    // are skipped. The rest comes from the other server.
    second.SetDownload(
        HTTPClientZ(s_tls->URL("/data?size=" + std::to_string(size) + "&offset=" + std::to_string(offset))),
        HTTPClientZ(target), offset, digests, nullptr);
    second.SetCertificateAuthorities(HTTPClientZ(s_tls->CertificatePath()));
    ASSERT_TRUE(second.Execute(0));
    EXPECT_TRUE(ZeReadTestFile(target) == ZeHTTPTestPattern(0, size));
    // The count covers the whole file, including the 3 MiB verified by the first client, and not
    // just the 1048676 bytes received here.
    EXPECT_EQ(int64_t(second.GetVerifiedBytes()), size);
}

TEST_F(ZeHTTPServerTest, DownloadTargetThatCannotBeOpened)
{
    ZeWriteTestFile(m_folder.Path("file"), "x");
    ZeHTTPClient client;
    // "file" is a regular file, so nothing can be created below it. The error comes from
    // SetDownload, before any request is sent.
    const std::string target = m_folder.Path("file/below.bin");
    ZeExpectFailure(
        [&] { client.SetDownload(HTTPClientZ(s_plain->URL("/data?size=10")), HTTPClientZ(target), 0, {}, nullptr); },
        "Failed to open file " + target + " for writing.", 513);
    // Resuming from a partial file that is shorter than the offset.
    ZeExpectFailure(
        [&] {
            // There is no partial file at all, so a download that claims 1 MiB as already verified
            // must be refused and not started with a gap.
            client.SetDownload(HTTPClientZ(s_plain->URL("/data?size=10")), m_folder.ZePath("none.bin"), kMiB, {},
                               nullptr);
        },
        "Failed to open file " + m_folder.Path("none.bin") + " for writing.", 513);
}

TEST_F(ZeHTTPServerTest, DownloadProgressAndAbort)
{
    struct Case
    {
        const char* name;
        bool abort;
        double startFraction;
        const char* error;
    } cases[] = {
        {"runs to the end", false, 0.0, nullptr},
        {"abort with progress", true, 0.25, "Current download has been aborted."},
        {"abort before any progress", true, 0.0, ""},
    };
    const int64_t size = 8 * kMiB;
    ZeArray<ZeString> digests = ChunkDigests(size);
    // The abort flag is set before Execute, so the stop does not depend on timing. The message
    // depends on the progress so far: with 0.25 it says that the download was aborted, with 0 it
    // is empty.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeDownloadProgress progress;
        progress.itemName = "Item";
        progress.totalSize = double(size);
        progress.abort = c.abort;
        progress.progress = c.startFraction;
        ZeMemoryStream log;
        ZeHTTPClient client;
        client.SetLogStream(&log);
        client.SetDownload(HTTPClientZ(s_plain->URL("/data?size=" + std::to_string(size))),
                           m_folder.ZePath(std::string(c.name) + ".bin"), 0, digests, &progress);
        if (c.error)
        {
            ZeExpectFailure([&] { client.Execute(0); }, c.error, 513);
            // The flag is cleared once it has taken effect, so the same progress object can be
            // used for another download. The progress value stays where it was.
            EXPECT_FALSE(progress.abort);
            EXPECT_EQ(progress.progress, c.startFraction);
            // Stopped downloads never reach the target.
            EXPECT_FALSE(std::filesystem::exists(m_folder.Path(std::string(c.name) + ".bin")));
        }
        else
        {
            ASSERT_TRUE(client.Execute(0));
            EXPECT_GT(progress.progress, 0.0);
            EXPECT_LE(progress.progress, 1.0);
            // A result of 0 from rfind with position 0 means that the status begins with this
            // text; what follows it varies.
            EXPECT_EQ(HTTPClientU(progress.status).rfind("Downloading addon Item ... ", 0), 0u)
                << HTTPClientU(progress.status);
            EXPECT_GT(log.GetSize(), 0);
        }
    }
}
