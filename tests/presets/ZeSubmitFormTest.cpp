// Tests of the form submission: the check hash, the posted fields and the server's answers,
// against the loopback HTTPS server.
#include "presets/ZeSubmitForm.h"

#include "core/ZeException.h"
#include "io/ZeHashStream.h"
#include "tests/io/ZeHTTPTestServer.h"
#include "tests/presets/ZePresetTestSupport.h"

namespace
{
/// MD5 of raw bytes as upper-case hex, for the expectations.
std::string Md5Hex(const std::string& bytes)
{
    ZeMD5Stream md5;
    md5.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    md5.Finish();
    ZeMemoryStream digest;
    md5.WriteDigest(digest);
    return U(ZeStream::ReadAllAsHexText(digest, true));
}

/// The server of a test, trusted through its certificate; answer.bin holds the canned answer.
struct FormServer
{
    ZeHTTPTestServer server{ZeHTTPTestServer::Scheme::TLS};

    FormServer() { ZeSetSubmitFormCertificateAuthorities(Z(server.CertificatePath())); }
    ~FormServer() { ZeSetSubmitFormCertificateAuthorities(ZeString()); }

    void Answer(const std::string& bytes) const
    {
        std::ofstream(server.Folder() / "answer.bin", std::ios::binary | std::ios::trunc) << bytes;
    }
    /// The form body of the last request (after the path line), or empty.
    std::string Body() const
    {
        std::ifstream in(server.Folder() / "request.txt", std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t line = text.find('\n');
        return line == std::string::npos ? std::string() : text.substr(line + 1);
    }
    ZeString Address() const { return Z(server.URL("/zesubmitform.php")); }
};
} // namespace

TEST(ZeSubmitFormTest, CheckHashOfTheEightBitForm)
{
    struct Case
    {
        const char* name;
        const char* subject; // UTF-8
        const char* email;
        std::string eightBit; // what the hash is taken over, after the check text
    };
    const Case cases[] = {
        {"plain", "Note", "a@b.c",
         "Note"
         "a@b.c"},
        // Units below 256 give their byte; "ő" (U+0151) folds to its base letter.
        {"latin-1 and folded", "Caf\xC3\xA9 \xC5\x91", "x",
         "Caf\xE9 o"
         "x"},
        // A unit without a base letter gives its low byte: U+263A gives 0x3A.
        {"no base letter", "\xE2\x98\xBA", "", ":"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(U(ZeSubmitFormCheckHash(Z("check"), Z(c.subject), Z(c.email))), Md5Hex("check" + c.eightBit));
    }
}

TEST(ZeSubmitFormTest, CheckTextIsTheYearAndTheCheckNumberSetting)
{
    EXPECT_EQ(ZeGetSubmitCheckNumber(), kDefaultSubmitCheckNumber);
    EXPECT_EQ(U(ZeMakeSubmitCheckText(2026)), "2026" + std::to_string(kDefaultSubmitCheckNumber));
    ZeSetSubmitCheckNumber(17);
    EXPECT_EQ(U(ZeMakeSubmitCheckText(2026)), "202617");
    ZeSetSubmitCheckNumber(kDefaultSubmitCheckNumber);
}

TEST(ZeSubmitFormTest, PostsTheFieldsAndTakesAnEmptyAnswerAsSuccess)
{
    FormServer form;
    ASSERT_TRUE(form.server.IsRunning());
    form.Answer("");
    ZeSubmitForm(form.Address(), Z("Subject"), Z("chk"), Z("Hello there"), Z("me@example.com"), ZeString(), Z("41"),
                 true);
    const std::string hash = Md5Hex("chkSubjectme@example.com");
    EXPECT_EQ(form.Body(), "email=me%40example%2Ecom&text=Hello%20there&subject=Subject&hash=" + hash);

    // With a name, the attachment goes along as hex text or as it is.
    ZeSubmitForm(form.Address(), Z("S"), Z("c"), Z("t"), Z("e"), Z("preset.xml"), Z("3C72"), true);
    EXPECT_NE(form.Body().find("&attachementname=preset%2Exml&attachementhex=3C72"), std::string::npos) << form.Body();
    ZeSubmitForm(form.Address(), Z("S"), Z("c"), Z("t"), Z("e"), Z("note.txt"), Z("plain"), false);
    EXPECT_NE(form.Body().find("&attachementname=note%2Etxt&attachement=plain"), std::string::npos) << form.Body();
}

TEST(ZeSubmitFormTest, AnyAnswerIsAnErrorEvenOK)
{
    FormServer form;
    ASSERT_TRUE(form.server.IsRunning());
    for (const char* answer : {"OK", "Invalid hash."})
    {
        SCOPED_TRACE(answer);
        form.Answer(answer);
        try
        {
            ZeSubmitForm(form.Address(), Z("S"), Z("c"), Z("t"), Z("e"), ZeString(), ZeString(), false);
            FAIL() << "the answer was taken as success";
        }
        catch (const ZeException& e)
        {
            EXPECT_EQ(U(e.GetMessage()), answer);
        }
    }
}
