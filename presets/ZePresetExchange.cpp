// The online preset exchange's request and answer: form fields, the first line, and the import of presets.
#include "presets/ZePresetExchange.h"

#include "core/ZeDateTime.h"
#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/module/ZeModuleRegistry.h"
#include "core/text/format/ZeFormatter.h"
#include "io/ZeFileStream.h"
#include "io/ZeHTTPClient.h"
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"
#include "presets/ZePresetManager.h"
#include "presets/ZePresetManager_Internal.h"

#include <atomic>
#include <mutex>

namespace
{
// Both texts are read and written only under the lock, since setters and a running Post may be on
// different threads.
struct Settings
{
    std::mutex lock;
    ZeString email;
    ZeString authorities;
};

// The static is built on the first call, which C++ makes thread-safe, so the settings are ready
// however early a setter runs.
Settings& GetSettings()
{
    static Settings settings;
    return settings;
}

// A lone number with no other data tied to it, so relaxed atomic access is enough and the settings
// lock is not needed.
std::atomic<int64_t> g_maxAnswerSize{ZePresetExchange::kDefaultMaxAnswerSize};

ZeString Trimmed(const ZeString& text)
{
    ZeString out = text;
    out.Trim();
    return out;
}
} // namespace

ZeString ZePresetExchange::GetTimeText()
{
    return ZeDateTime::GetSystemTime().ToText();
}

// Each byte becomes two hex characters, so 1000 bytes of XML count as 2000 against the limit; a
// text of exactly the limit still passes.
ZeString ZePresetExchange::EncodePreset(const ZeXMLElement& preset)
{
    ZeMemoryStream bytes;
    preset.SaveXML(bytes, true, false);
    // Checked on the byte count, so an oversized preset never becomes a huge text first.
    if (bytes.GetSize() * 2 > kMaxPresetHexLength)
        throw ZeException("", "Sorry, your presets exceed the maximum size. Please do not include any audio or other "
                              "huge data in your settings.");
    return ZeStream::ReadAllAsHexText(bytes, true);
}

// Has to run before EncodePreset if the three attributes are to travel with the preset. Import
// later reads "ExchangeIndex" as the preset's time to tell new presets from known ones.
void ZePresetExchange::MarkSubmitted(ZeXMLElement& preset, const ZeString& timeText, const ZeString& presetID)
{
    preset.SetAttribute("ExchangeIndex", ZeVariant(timeText));
    preset.SetAttribute("EMail", ZeVariant(GetUserEMail()));
    preset.SetAttribute("PresetID", ZeVariant(presetID));
}

void ZePresetExchange::Post(const ZeString& address, const ZeString& presetID, const ZeString& presetHex,
                            const ZeString& timeText, ZeMemoryStream& answer)
{
    ZeXMLElement fields;
    fields.SetAttribute("id", ZeVariant(presetID));
    fields.SetAttribute("cmd", ZeVariant(ZeString("submit")));
    fields.SetAttribute("preset", ZeVariant(presetHex));
    fields.SetAttribute("timestamp", ZeVariant(timeText));
    fields.SetAttribute("email", ZeVariant(GetUserEMail()));
    ZeString host;
    ZeString path;
    uint16_t port = 443;
    ZeHTTPClient::SplitURL(address, host, path, port);
    ZeHTTPClient client;
    {
        // The block releases the lock before the request runs, so that the setters never wait for
        // the network. GetUserEMail takes the same non-recursive mutex and would deadlock if
        // called in here.
        Settings& s = GetSettings();
        std::lock_guard<std::mutex> guard(s.lock);
        if (!s.authorities.IsEmpty())
            client.SetCertificateAuthorities(s.authorities);
    }
    client.SetMaxResponseSize(g_maxAnswerSize.load(std::memory_order_relaxed));
    client.SetPostRequest(host, path, &fields.GetAttributeList(), port);
    client.Execute(0);
    // Drops what the caller's stream held before, so that no rest of an older, longer answer
    // follows the new one.
    answer.SetSize(0);
    client.GetResponseData(answer);
    answer.Seek(0, ZeSeekOrigin::Begin);
}

// The trimmed line is compared ignoring case, so " ok" passes too. An empty answer gives an empty
// line and ok false. The position is left behind the first line, which does not matter to Import,
// as it rewinds by itself.
ZeString ZePresetExchange::ReadFirstLine(ZeMemoryStream& answer, bool& ok)
{
    answer.Seek(0, ZeSeekOrigin::Begin);
    ZeString line;
    answer.ReadLine(line, false);
    line.Trim();
    ok = line.EqualsNoCase(ZeString("OK"));
    return line;
}

ZePresetExchangeResult ZePresetExchange::Import(ZeXMLElement& tree, ZeMemoryStream& answer, const ZeString& timeText,
                                                ZeStream* log)
{
    ZeXMLElement* folder = tree.FindOrAddSubItemByAttribute(
        ZeString("Directory"), ZeString("Name"), ZeVariant(ZeString::FromUTF8(ZePresetManager::kOnlineExchangeFolder)));
    // The old stamp has to be read before it is overwritten below, or every preset would be
    // measured against the current request. Without a stamp the limit is 1 January 1980, so
    // presets with later times count as new.
    const ZeXMLAttribute* stamp = folder->FindAttribute("Timestamp");
    const ZeDateTime last = stamp ? ZeDateTime::Parse(stamp->GetValue().ToString()) : ZeDateTime(1980, 1, 1);
    const int64_t lastTime = last.ToMicroseconds();
    folder->SetAttribute("Timestamp", ZeVariant(timeText));

    ZePresetExchangeResult result;
    answer.Seek(0, ZeSeekOrigin::Begin);
    ZeString line;
    int32_t number = 0;
    while (answer.ReadLine(line, false))
    {
        const ZeString text = Trimmed(line);
        if (text.IsEmpty() || text.EqualsNoCase(ZeString("OK")))
            continue;
        // Blank and "OK" lines take no number, but a line that fails to load does. For "OK", a
        // broken preset and a good one, the good one is logged as PRESET 1.
        const int32_t lineNumber = number++;
        try
        {
            ZeMemoryStream bytes;
            ZeStream::WriteHexText(bytes, text);
            bytes.Seek(0, ZeSeekOrigin::Begin);
            ZeXMLElement preset;
            preset.LoadFromStream(bytes);
            const ZeDateTime time = ZeDateTime::Parse(preset.GetAttributeString("ExchangeIndex", ZeString()));
            // A preset stamped with exactly the folder's time counts as known: with a folder stamp
            // of 12:00:00, a preset of 12:00:00 is skipped and one of 12:00:01 is added.
            if (time.ToMicroseconds() <= lastTime)
            {
                ++result.already;
                continue;
            }
            if (log)
            {
                const ZeString entry = ZeFormatter("PRESET {0}, {1}, src = {2}")
                                           .AddInteger(lineNumber)
                                           .AddString(preset.GetAttributeString("PresetID", ZeString()))
                                           .AddString(preset.GetAttributeString("EMail", ZeString()))
                                           .GetText();
                try
                {
                    log->WriteLine(entry, true);
                    log->WriteLine(text, true);
                    log->WriteLine(ZeString(), true);
                }
                catch (const ZeException&)
                {
                    // The log is a debugging aid; its failures do not stop the import.
                }
            }
            ZeXMLElement* added = folder->AddSubItem(ZeString("preset"));
            added->Assign(preset);
            // Named again after Assign, so that the item is a "preset" whatever the root element
            // of the answer was called.
            added->SetName(ZeString("preset"));
            // The server's tree may repeat the attribute: every copy goes.
            while (added->FindAttribute("Favourite"))
                added->RemoveAttribute("Favourite");
            ++result.added;
        }
        catch (const ZeException& e)
        {
            // A bad line costs only itself: its message is kept and the loop goes on with the next
            // line.
            result.errors.Append(e.GetMessage());
            result.errors.Append(ZeString("\n"));
        }
    }
    return result;
}

// The log is wanted only where "DEBUG.xml" exists in the user data. Every failure, including one
// to create the file, ends in false, as an exception leaving a noexcept function would end the
// program.
bool ZePresetExchange::OpenLog(ZeFileStream& log) noexcept
{
    try
    {
        if (!ZeFile::Exists(ZeModuleUserDataFile(ZeString("DEBUG.xml")), false))
            return false;
        log.Open(ZeModuleUserDataFile(ZeString("OnlinePresetExchangeLog.txt")),
                 ZeFileStream::kWrite | ZeFileStream::kCreate);
        return true;
    }
    catch (...)
    {
        return false;
    }
}

void ZePresetExchange::SetUserEMail(const ZeString& address)
{
    Settings& s = GetSettings();
    std::lock_guard<std::mutex> guard(s.lock);
    s.email = address;
}

// Returns a copy made while the lock is held, so the caller's text is unaffected by a later
// SetUserEMail.
ZeString ZePresetExchange::GetUserEMail()
{
    Settings& s = GetSettings();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.email;
}

void ZePresetExchange::SetCertificateAuthorities(const ZeString& path)
{
    Settings& s = GetSettings();
    std::lock_guard<std::mutex> guard(s.lock);
    s.authorities = path;
}

// Post reads the limit once for each request, so a change applies to later requests and not to one
// already running.
void ZePresetExchange::SetMaxAnswerSize(int64_t bytes) noexcept
{
    g_maxAnswerSize.store(bytes, std::memory_order_relaxed);
}
