// Tests of the note and preset submission windows: their fields, the refusal of an empty note
// before anything is sent, the sender's details and the posted preset, against the loopback HTTPS
// server.
#include "dialogs/presets/ZeSubmitDialogs.h"

#include "controls/edit/ZeEdit.h"
#include "core/ZeException.h"
#include "drawing/ZeContent.h"
#include "io/xml/ZeXMLElement.h"
#include "presets/ZeSubmitForm.h"
#include "tests/controls/ZeControlsTestSupport.h"
#include "tests/io/ZeHTTPTestServer.h"

#include <fstream>

namespace
{
using namespace controlstest;

// Runs a loopback TLS server for one test and has the submit form accept its certificate
// meanwhile. That setting is not part of this object, so the destructor resets it and later tests
// do not inherit the path.
struct Server
{
    ZeHTTPTestServer server{ZeHTTPTestServer::Scheme::TLS};
    Server()
    {
        ZeSetSubmitFormCertificateAuthorities(ZeString::FromUTF8(server.CertificatePath()));
        // An empty answer counts as success, so the answer file is created without content before
        // a dialog posts.
        std::ofstream(server.Folder() / "answer.bin", std::ios::binary | std::ios::trunc) << "";
    }
    ~Server() { ZeSetSubmitFormCertificateAuthorities(ZeString()); }
    ZeString Address() const { return ZeString::FromUTF8(server.URL("/zesubmitform.php")); }
    // The request file appears once a request has arrived, so its absence shows that nothing was
    // sent.
    bool Posted() const { return std::filesystem::exists(server.Folder() / "request.txt"); }
    std::string Body() const
    {
        std::ifstream in(server.Folder() / "request.txt", std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Drops the first line and returns the rest. Without a line break, npos + 1 wraps to 0 and
        // the whole text is returned.
        return text.substr(text.find('\n') + 1);
    }
};
} // namespace

TEST(ZeSubmitDialogsTest, EmptyNoteIsRefusedBeforeSendingAndANoteIsPosted)
{
    StyledScope styled;
    Server form;
    ASSERT_TRUE(form.server.IsRunning());
    ZeNoteDialog dialog(&styled.root, ZeString("Note"), ZeString(), ZeContentPtr());
    EXPECT_EQ(dialog.GetCaption().ToUTF8(), "Enter your note");
    dialog.GetEMailField()->SetText(ZeString("me@example.com"));
    try
    {
        dialog.Submit(form.Address(), ZeString("Subject"), ZeString("check"));
        // FAIL returns from the test and throws nothing here, so the handler below cannot swallow
        // it.
        FAIL() << "an empty note was sent";
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetMessage().ToUTF8(), "You did not specify any note.");
    }
    // Must stand before the second Submit, which creates the request file.
    EXPECT_FALSE(form.Posted());
    dialog.GetNoteField()->SetText(ZeString("Hello"));
    dialog.Submit(form.Address(), ZeString("Subject"), ZeString("check"));
    // The whole body is compared, so the order of the fields counts too. The address is
    // percent-encoded in the body, @ as %40 and the dot as %2E, but enters the hash unencoded.
    EXPECT_EQ(form.Body(),
              "email=me%40example%2Ecom&text=Hello&subject=Subject&hash=" +
                  ZeSubmitFormCheckHash(ZeString("check"), ZeString("Subject"), ZeString("me@example.com")).ToUTF8());
}

TEST(ZeSubmitDialogsTest, PresetSubmissionCarriesTheSenderAndTheHexPreset)
{
    StyledScope styled;
    Server form;
    ASSERT_TRUE(form.server.IsRunning());
    ZeSubmitPresetDialog dialog(&styled.root, ZeString("Submit"), ZeString());
    EXPECT_EQ(dialog.GetCaption().ToUTF8(), "Submit preset");
    EXPECT_EQ(dialog.GetField(0)->placeholder.ToUTF8(), "Not required");
    EXPECT_TRUE(dialog.GetField(1)->placeholder.IsEmpty());
    dialog.GetField(0)->SetText(ZeString("Ann"));
    dialog.GetField(3)->SetText(ZeString("Warm"));
    // Fields 1 and 2 were left empty and get no line in the message.
    EXPECT_EQ(dialog.ComposeMessage().ToUTF8(), "TESTING PRESET\nName: Ann\nNotes: Warm\n");
    ZeXMLElement sender(ZeString("Sender"));
    dialog.StoreSender(sender);
    EXPECT_EQ(sender.GetAttributeString("Name", ZeString()).ToUTF8(), "Ann");
    // An empty field leaves the attribute out instead of storing an empty one.
    EXPECT_EQ(sender.FindAttribute("Email"), nullptr);
    EXPECT_EQ(sender.GetValue().ToString().ToUTF8(), "Warm");

    ZeXMLElement preset(ZeString("preset"));
    dialog.SubmitPreset(preset, form.Address(), ZeString("S"), ZeString("c"), ZeString("p.xml"));
    const std::string body = form.Body();
    EXPECT_NE(body.find("text=TESTING%20PRESET%0AName%3A%20Ann%0ANotes%3A%20Warm%0A"), std::string::npos) << body;
    // 3C is the hex code of "<", the first byte of the preset's XML.
    EXPECT_NE(body.find("&attachementname=p%2Exml&attachementhex=3C"), std::string::npos) << body;

    // Any answer is an error, "OK" too.
    std::ofstream(form.server.Folder() / "answer.bin", std::ios::binary | std::ios::trunc) << "OK";
    EXPECT_THROW(dialog.SubmitPreset(preset, form.Address(), ZeString("S"), ZeString("c"), ZeString()), ZeException);
}
