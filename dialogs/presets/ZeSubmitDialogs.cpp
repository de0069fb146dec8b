// The note and preset submission windows.
#include "dialogs/presets/ZeSubmitDialogs.h"

#include "controls/ZeControlBuilder.h"
#include "controls/ZeStatic.h"
#include "controls/edit/ZeEdit.h"
#include "core/ZeException.h"
#include "dialogs/ZeProcessingDialog.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"
#include "presets/ZeSubmitForm.h"

#include <functional>

namespace
{
// Builds the two entry windows and posts what the user typed into them. The constructors only lay
// out the fields; the sending methods copy the texts into local strings and pass SendBeside a
// lambda that calls ZeSubmitForm with them. StoreSender stands apart: SubmitPreset does not call
// it but puts the sender's details into the message, so a caller who also wants them in the
// preset's XML has to store them in the element first.
constexpr uint8_t kTextFlags = 24;

// Sends the form beside the GUI thread under a wait window, so that the window stays painted while
// the server answers.
void SendBeside(ZeControl* owner, const std::function<void()>& send)
{
    const ZeString text("Sending...");
    ZeProcessingDialog progress(owner, ZeContentPtr(text, kTextFlags), 0.0, 1.0, 0.0, false, 1, text);
    progress.Show();
    // The lambdas passed in capture their caller's locals by reference, so this call must not
    // return before the sending has ended.
    progress.RunBeside(send);
}

// Adds the text in a side layout of its own, so it has to be called before the layout that takes
// the input fields is created. The control is returned for further sizing.
ZeStatic* AddInformation(ZeControl* window, const ZeContentPtr& content)
{
    auto* info = new ZeStatic(window, ZeString("info"), content);
    info->layoutRatio = ZePoint{100, 100};
    (new ZeSideLayout(window, 2))->AddControl(info);
    return info;
}

// Indexes of m_fields. The order must match both the specs table in the constructor, which fills
// the array, and the prefixes in ComposeMessage; a new field also needs a larger m_fields and
// higher loop limits.
enum Field
{
    kName,
    kEMail,
    kWWW,
    kNote,
};

const char kSubmitInformation[] =
    "If you click Ok, the current settings will be sent to KorvantaProduction. We can then make it public in the "
    "next version or even create a template from it. You can specify info about yourself, which may be seen by all "
    "users of the preset. Creators of good presets may be also rewarded by receiving a software licence for free.";
} // namespace

// [SECTION] Note

ZeNoteDialog::ZeNoteDialog(ZeControl* parent, const ZeString& windowId, const ZeString& caption,
                           const ZeContentPtr& information)
    : ZeControl(parent, windowId)
{
    InitializeAsWindow(parent, caption.IsEmpty() ? ZeString("Enter your note") : caption);
    if (!information.IsEmpty())
        AddInformation(this, information);
    // Created after the information, so that the labels and edits added from here on go into the
    // grid.
    new ZeLayoutGrid(this, 2);
    m_email = new ZeEdit(this, ZeString("email"), ZeString(), false);
    ZeControlBuilder::AddWithLabel(this, ZeContentPtr(ZeString("E-mail"), kTextFlags), m_email);
    m_note = ZeEdit::ZeEdit_MultiLine(this, ZeString("text"), ZeString(), false);
    m_note->minimalClientSize = ZeSize{300, 300};
    // Gives the note field a vertical share of the layout, so that it can take up extra height
    // when the window grows.
    m_note->layoutRatio.y = 100;
    SetOverlayControl(m_note);
    ZeControlBuilder::AddOkCancelButtons(this, 0, nullptr, ZeContentPtr(), ZeContentPtr());
}

void ZeNoteDialog::Submit(const ZeString& address, const ZeString& subject, const ZeString& checkText)
{
    // The check comes before SendBeside, so an empty note throws without a wait window appearing.
    // An empty e-mail is let through.
    const ZeString note = m_note->GetText();
    if (note.IsEmpty())
        throw ZeException("", "You did not specify any note.");
    // Both edits are read here on the GUI thread; the sending code then touches only strings and
    // no control.
    const ZeString email = m_email->GetText();
    SendBeside(this, [&] { ZeSubmitForm(address, subject, checkText, note, email, ZeString(), ZeString(), false); });
}

// [SECTION] Preset submission

ZeSubmitPresetDialog::ZeSubmitPresetDialog(ZeControl* parent, const ZeString& windowId, const ZeString& caption)
    : ZeControl(parent, windowId)
{
    InitializeAsWindow(parent, caption.IsEmpty() ? ZeString("Submit preset") : caption);
    ZeContentPtr text(ZeString(), kTextFlags);
    // The text is set as markup, so any markup characters added to the constant would be
    // interpreted and not shown.
    text.Edit().SetSTMLText(ZeString::FromUTF8(kSubmitInformation));
    AddInformation(this, text)->minimalClientSize.width = 300;
    new ZeOccupyBorderLayout(this, 0, 8, 0, 8);
    new ZeLayoutGrid(this, 2);
    struct Spec
    {
        const char* id;
        const char* label;
        bool hint;
    };
    const Spec specs[] = {
        {"name", "Name", true}, {"email", "E-mail", false}, {"www", "Website", true}, {"note", "Notes", true}};
    for (int32_t i = 0; i < 4; ++i)
    {
        auto* edit = new ZeEdit(this, ZeString::FromUTF8(specs[i].id), ZeString(), false);
        // Only a visual hint: the e-mail field goes without it, yet an empty e-mail is accepted
        // like any other empty field.
        if (specs[i].hint)
            edit->placeholder = ZeString("Not required");
        ZeControlBuilder::AddWithLabel(this, ZeContentPtr(ZeString::FromUTF8(specs[i].label), kTextFlags), edit);
        m_fields[i] = edit;
    }
    ZeControlBuilder::AddOkCancelButtons(this, 0, nullptr, ZeContentPtr(), ZeContentPtr());
}

// Attributes of empty fields are not touched, so an element that already has a "Name" keeps it
// when the name field is empty.
void ZeSubmitPresetDialog::StoreSender(ZeXMLElement& element) const
{
    const ZeString name = m_fields[kName]->GetText();
    const ZeString email = m_fields[kEMail]->GetText();
    const ZeString www = m_fields[kWWW]->GetText();
    const ZeString note = m_fields[kNote]->GetText();
    if (!name.IsEmpty())
        element.SetAttribute("Name", ZeVariant(name));
    if (!email.IsEmpty())
        element.SetAttribute("Email", ZeVariant(email));
    if (!www.IsEmpty())
        element.SetAttribute("WWW", ZeVariant(www));
    if (!note.IsEmpty())
        element.GetValue() = ZeVariant(note);
}

// With only the name "Ann" filled in, the result is "TESTING PRESET", a line break, "Name: Ann"
// and a line break.
ZeString ZeSubmitPresetDialog::ComposeMessage() const
{
    ZeString message("TESTING PRESET\n");
    const char* const prefixes[] = {"Name: ", "E-mail: ", "WWW: ", "Notes: "};
    for (int32_t i = 0; i < 4; ++i)
    {
        const ZeString value = m_fields[i]->GetText();
        if (value.IsEmpty())
            continue;
        message.Append(ZeString::FromUTF8(prefixes[i]));
        message.Append(value);
        message.AppendChar(u'\n');
    }
    return message;
}

void ZeSubmitPresetDialog::SubmitPreset(const ZeXMLElement& preset, const ZeString& address, const ZeString& subject,
                                        const ZeString& checkText, const ZeString& attachmentName)
{
    ZeMemoryStream xml;
    preset.SaveXML(xml, false, false);
    // Message, e-mail and hexadecimal text are all finished before the sending starts, so the
    // lambda reads neither the controls nor the preset.
    const ZeString message = ComposeMessage();
    const ZeString email = m_fields[kEMail]->GetText();
    const ZeString hex = ZeStream::ReadAllAsHexText(xml, true);
    SendBeside(this, [&] { ZeSubmitForm(address, subject, checkText, message, email, attachmentName, hex, true); });
}
