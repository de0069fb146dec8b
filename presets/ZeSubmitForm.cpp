// Posting of the note and preset submission forms, with their check hash.
#include "presets/ZeSubmitForm.h"

#include "core/ZeException.h"
#include "io/ZeHTTPClient.h"
#include "io/ZeHashStream.h"
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"

#include <atomic>
#include <mutex>

namespace
{
// Atomic because the number may be set on one thread while a form reads it on another; it stands
// alone, with no other data published through it, so relaxed order is enough.
std::atomic<int64_t> g_checkNumber{kDefaultSubmitCheckNumber};

struct FormSettings
{
    std::mutex lock;
    ZeString authorities;
};

// Built on the first call, which C++ runs once even when threads race for it, so it does not
// depend on the order of static initialisation.
FormSettings& GetFormSettings()
{
    static FormSettings settings;
    return settings;
}

// Gives one byte per UTF-16 unit, without terminator or length, so a text of five units adds five
// bytes to the hash.
void WriteEightBit(ZeStream& stream, const ZeString& text)
{
    for (int32_t i = 0; i < text.Length(); ++i)
    {
        char16_t unit = text[i];
        if (unit >= 256)
            unit = FoldDiacritic(unit);
        const uint8_t byte = static_cast<uint8_t>(unit & 0xFF);
        stream.Write(&byte, 1);
    }
}
} // namespace

ZeString ZeSubmitFormCheckHash(const ZeString& checkText, const ZeString& subject, const ZeString& email)
{
    ZeMD5Stream md5;
    WriteEightBit(md5, checkText);
    WriteEightBit(md5, subject);
    WriteEightBit(md5, email);
    // MD5 pads and closes its input here, so this has to stand after the last text and before the
    // digest is read.
    md5.Finish();
    ZeMemoryStream digest;
    md5.WriteDigest(digest);
    return ZeStream::ReadAllAsHexText(digest, true);
}

ZeString ZeMakeSubmitCheckText(int32_t year)
{
    // Plain joining of digits: year 2024 and number 17 give "202417".
    ZeString text = ZeString::FromInteger(year);
    text.Append(ZeString::FromInteger(ZeGetSubmitCheckNumber()));
    return text;
}

void ZeSetSubmitCheckNumber(int64_t number) noexcept
{
    g_checkNumber.store(number, std::memory_order_relaxed);
}

int64_t ZeGetSubmitCheckNumber() noexcept
{
    return g_checkNumber.load(std::memory_order_relaxed);
}

void ZeSetSubmitFormCertificateAuthorities(const ZeString& path)
{
    FormSettings& s = GetFormSettings();
    std::lock_guard<std::mutex> guard(s.lock);
    s.authorities = path;
}

void ZeSubmitForm(const ZeString& address, const ZeString& subject, const ZeString& checkText, const ZeString& text,
                  const ZeString& email, const ZeString& attachmentName, const ZeString& attachment, bool hex)
{
    ZeXMLElement fields;
    fields.SetAttribute("email", ZeVariant(email));
    fields.SetAttribute("text", ZeVariant(text));
    fields.SetAttribute("subject", ZeVariant(subject));
    // The check text itself is not a field; it leaves this function as part of the hash.
    fields.SetAttribute("hash", ZeVariant(ZeSubmitFormCheckHash(checkText, subject, email)));
    if (!attachmentName.IsEmpty())
    {
        fields.SetAttribute("attachementname", ZeVariant(attachmentName));
        fields.SetAttribute(hex ? ZeString("attachementhex") : ZeString("attachement"), ZeVariant(attachment));
    }
    ZeString host;
    ZeString path;
    uint16_t port = 443;
    ZeHTTPClient::SplitURL(address, host, path, port);
    ZeHTTPClient client;
    {
        // The lock covers handing over the path and ends before Execute, so a slow server does not
        // hold up a thread that sets the path.
        FormSettings& s = GetFormSettings();
        std::lock_guard<std::mutex> guard(s.lock);
        if (!s.authorities.IsEmpty())
            client.SetCertificateAuthorities(s.authorities);
    }
    client.SetPostRequest(host, path, &fields.GetAttributeList(), port);
    client.Execute(0);
    const ZeString answer = client.GetResponseText();
    if (!answer.IsEmpty())
        throw ZeException("", answer);
}
