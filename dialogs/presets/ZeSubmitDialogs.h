// ZeNoteDialog and ZeSubmitPresetDialog: the windows in which the user writes a note to the maker,
// or submits the current settings as a preset, posted as forms over HTTPS.
#pragma once

#include "gui/ZeControl.h"

class ZeEdit;
class ZeXMLElement;

/// A window with an e-mail field ("email") and a multi-line note field ("text"), "Ok" and "Cancel";
/// optional information shown above the fields. The caller runs it modally and on "Ok" calls
/// Submit. GUI thread.
class ZeNoteDialog : public ZeControl
{
public:
    /// An empty caption gives "Enter your note"; information may be empty.
    ZeNoteDialog(ZeControl* parent, const ZeString& windowId, const ZeString& caption, const ZeContentPtr& information);

    /// Posts the note (ZeSubmitForm) to the address with the subject and check text. Throws "You
    /// did not specify any note." before sending when the note is empty, and the form's failures.
    void Submit(const ZeString& address, const ZeString& subject, const ZeString& checkText);

    ZeEdit* GetEMailField() const noexcept { return m_email; }
    ZeEdit* GetNoteField() const noexcept { return m_note; }

private:
    ZeEdit* m_email = nullptr;
    ZeEdit* m_note = nullptr;
};

/// A window with the sender's optional details, name ("name"), e-mail ("email"), website ("www")
/// and notes ("note"), above "Ok" and "Cancel"; SubmitPreset posts a preset element with them.
/// Nothing in the system opens it yet. GUI thread.
class ZeSubmitPresetDialog : public ZeControl
{
public:
    /// An empty caption gives "Submit preset".
    ZeSubmitPresetDialog(ZeControl* parent, const ZeString& windowId, const ZeString& caption);

    /// Writes the fields that are not empty: "Name", "Email" and "WWW" attributes and the notes as
    /// the element's value.
    void StoreSender(ZeXMLElement& element) const;
    /// The message text of a submission: "TESTING PRESET" and a line per field that is not empty.
    ZeString ComposeMessage() const;
    /// Posts the preset as upper-case hexadecimal XML text with the sender's details.
    void SubmitPreset(const ZeXMLElement& preset, const ZeString& address, const ZeString& subject,
                      const ZeString& checkText, const ZeString& attachmentName);

    ZeEdit* GetField(int32_t index) const noexcept { return m_fields[index]; }

private:
    ZeEdit* m_fields[4] = {};
};
