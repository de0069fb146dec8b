// ZeClipboard: the desktop's text clipboard through the window system, private formats in-process.
#include "gui/windowing/ZeClipboard.h"

#include "core/ZeException.h"
#include "core/containers/ZeMemoryBlock.h"
#include "core/streams/ZeStream.h"
#include "core/text/ZeString.h"
#include "gui/windowing/ZeWindowSystem.h"
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace
{
// Routes Unicode text to the current window system and keeps other formats in a process-wide table
// behind a mutex. SetData and GetData are the base for raw bytes; streams and element trees are
// turned into memory blocks on top of them, while XML text travels through SetText and GetText.
// Storing text or data empties the private table first, so it holds one format at most. Reading a
// format that is absent throws, except in GetText, which answers with an empty string.
struct PrivateClipboard
{
    std::mutex lock;
    std::map<std::u16string, uint32_t> names;
    std::map<uint32_t, std::vector<uint8_t>> data;
    uint32_t nextFormat = 0xC000; // where registered formats start
};

PrivateClipboard& Private()
{
    // A local static is built on the first call, so it is ready even for callers that run during
    // static initialisation.
    static PrivateClipboard clipboard;
    return clipboard;
}

// Without a window system the text stays inside the process like the private formats.
ZeString g_processText;

[[noreturn]] void Fail(const char* what)
{
    ZeString message = ZeString::FromUTF8(what);
    message.Append(GetLastErrorText());
    throw ZeException(ZeString(), message);
}

ZeString ReadSystemText()
{
    if (ZeWindowSystem* system = ZeWindowSystem::GetCurrent())
        return system->GetClipboardText();
    return g_processText;
}
} // namespace

uint32_t ZeClipboard::RegisterFormat(const ZeString& name)
{
    PrivateClipboard& p = Private();
    // Lookup and insertion happen under one lock, so two threads that register the same name
    // cannot get different ids.
    std::lock_guard guard(p.lock);
    const std::u16string key = name.ToUTF16();
    const auto it = p.names.find(key);
    if (it != p.names.end())
        return it->second;
    const uint32_t id = p.nextFormat++;
    p.names.emplace(key, id);
    return id;
}

void ZeClipboard::SetData(uint32_t format, const ZeMemoryBlock& block)
{
    if (block.GetSize() <= 0)
        return;
    if (format == kUnicodeText)
    {
        // UTF-16 units up to the first zero.
        const auto* units = reinterpret_cast<const char16_t*>(block.GetData());
        // A trailing odd byte is dropped: a block of 7 bytes holds 3 units. The count also ends
        // the search when the block has no zero unit.
        const int64_t count = block.GetSize() / 2;
        int64_t length = 0;
        while (length < count && units[length] != 0)
            ++length;
        SetText(ZeString::FromUTF16(units, static_cast<int32_t>(length)));
        return;
    }
    PrivateClipboard& p = Private();
    std::lock_guard guard(p.lock);
    // Clearing first means that data under one format replaces data under another.
    p.data.clear();
    p.data[format].assign(block.GetData(), block.GetData() + block.GetSize());
}

void ZeClipboard::GetData(uint32_t format, ZeMemoryBlock& block)
{
    if (format == kUnicodeText)
    {
        const ZeString text = ReadSystemText();
        if (text.IsEmpty())
            Fail("No data present in clipboard. ");
        text.ToUTF16Block(block, true);
        return;
    }
    PrivateClipboard& p = Private();
    std::lock_guard guard(p.lock);
    const auto it = p.data.find(format);
    if (it == p.data.end())
        Fail("No data present in clipboard. ");
    block.Resize(static_cast<int64_t>(it->second.size()));
    if (!it->second.empty())
        std::memcpy(block.GetData(), it->second.data(), it->second.size());
}

void ZeClipboard::SetText(const ZeString& text)
{
    {
        PrivateClipboard& p = Private();
        std::lock_guard guard(p.lock);
        // The inner block releases the lock before the window system is called, so the mutex is
        // not held during code from outside.
        p.data.clear();
    }
    if (ZeWindowSystem* system = ZeWindowSystem::GetCurrent())
        system->SetClipboardText(text);
    else
        g_processText = text;
}

ZeString ZeClipboard::GetText()
{
    ZeString raw;
    try
    {
        raw = ReadSystemText();
    }
    catch (const ZeException&)
    {
        return ZeString();
    }
    ZeString text;
    for (int32_t i = 0; i < raw.Length(); ++i)
    {
        const char16_t c = raw[i];
        if (c == 0)
            break;
        // A carriage return is dropped here, so text with CR LF line ends comes out with line
        // feeds alone.
        if (c >= 32 || c == 9 || c == 10)
            text.AppendChar(c);
    }
    return text;
}

void ZeClipboard::SetXML(const ZeXMLElement& element, bool compact)
{
    if (compact)
    {
        SetText(element.SaveToString());
        return;
    }
    ZeMemoryStream stream;
    element.SaveXML(stream, false, false);
    SetText(ZeString::FromUTF8(
        std::string(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetSize()))));
}

void ZeClipboard::GetXML(ZeXMLElement& element)
{
    // Reading through GetText means that the XML has already lost its control characters and
    // whatever follows a zero unit.
    const ZeString text = GetText();
    if (text.IsEmpty())
    {
        element.Clear();
        return;
    }
    const std::string utf8 = text.ToUTF8();
    ZeMemoryStream stream;
    stream.Write(utf8.data(), static_cast<int64_t>(utf8.size()));
    // Writing leaves the position at the end, so the stream is rewound before loading.
    stream.Seek(0, ZeSeekOrigin::Begin);
    element.LoadFromStream(stream);
}

void ZeClipboard::SetStream(uint32_t format, ZeMemoryStream& stream)
{
    ZeMemoryBlock block;
    stream.CopyToBlock(block);
    // SetData ignores an empty block, so an empty stream leaves the clipboard as it was.
    SetData(format, block);
}

void ZeClipboard::GetStream(uint32_t format, ZeMemoryStream& stream)
{
    ZeMemoryBlock block;
    // Runs before the stream is cleared, so the stream keeps its contents if the format is absent
    // and this throws.
    GetData(format, block);
    stream.Clear();
    stream.Write(block.GetData(), block.GetSize());
    stream.Seek(0, ZeSeekOrigin::Begin);
}

void ZeClipboard::SetTree(uint32_t format, const ZeXMLElement& element)
{
    ZeMemoryStream stream;
    element.SaveToStream(stream, true);
    SetStream(format, stream);
}

void ZeClipboard::GetTree(uint32_t format, ZeXMLElement& element)
{
    ZeMemoryStream stream;
    GetStream(format, stream);
    element.LoadFromStream(stream);
}
