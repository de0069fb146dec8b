// Stored forms of element trees: form detection on load, the configured form on save, files, "$" texts and the tree
// cache.
//
// A stored tree is ZBL, ZBL inside zlib, XML text, XML text inside zlib, or "$" followed by the
// BASE64 text of one of these. Loading tries the forms in that order; saving writes ZBL (or XML
// text while ZBL is disabled), compressed on request.
#include "io/xml/ZeXMLElement.h"

#include "core/ZeException.h"
#include "core/containers/ZeMemoryBlock.h"
#include "io/ZeFileStream.h"
#include "io/ZeMemoryStream.h"
#include "io/ZeZLIBStream.h"
#include "io/xml/ZeLimitedReader_Internal.h"
#include "io/xml/ZeXMLReading_Internal.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>

namespace
{
std::atomic<bool> s_disableZBL{false};

/// True when a name's ZBL bytes would hold a zero, which ends a name there: U+0000 in either
/// kind of name, or in an attribute name a character whose folded low byte is zero.
bool HasZeroByte(ZeTextRef name, bool attribute) noexcept
{
    if (name.narrow)
        return std::memchr(name.narrow, 0, static_cast<size_t>(name.length)) != nullptr;
    for (int32_t i = 0; i < name.length; ++i)
    {
        const char16_t c = name.wide[i];
        if (c == 0 || (attribute && c >= 256 && (FoldDiacritic(c) & 0xFF) == 0))
            return true;
    }
    return false;
}

/// Refuses, before anything is written, a tree that the readers could not read back: deeper
/// than they accept, or with a name the form cannot hold.
void CheckWritableZBL(const ZeXMLElement& element, int32_t level)
{
    if (level > ZeXMLElement::kMaxDepth)
        throw ZeException(ZeString(), "XML tree is nested too deeply.", ZeErrorCode::General);
    bool zero = HasZeroByte(element.GetName().Ref(), false);
    for (const ZeXMLAttribute& a : element.GetAttributeList())
        zero = zero || HasZeroByte(a.GetName().Text().Ref(), true);
    if (zero)
        throw ZeException(ZeString(), "ZBL names cannot hold a zero character.", ZeErrorCode::General);
    for (const ZeXMLElement& e : element.GetSubItemList())
        CheckWritableZBL(e, level + 1);
}

int64_t PositionOrZero(ZeStream& stream)
{
    try
    {
        return stream.GetPosition();
    }
    catch (const ZeException&)
    {
        return 0;
    }
}

/// The process-wide tree cache of LoadCachedFile, keyed by the exact path (file names are
/// case-sensitive). Built on first use, so it is destroyed before the element pool it draws from.
std::unordered_map<std::u16string, std::unique_ptr<ZeXMLElement>>& TreeCache()
{
    static std::unordered_map<std::u16string, std::unique_ptr<ZeXMLElement>> cache;
    return cache;
}
} // namespace

void ZeXMLElement::SetDisableZBL(bool disable) noexcept
{
    s_disableZBL.store(disable, std::memory_order_relaxed);
}

bool ZeXMLElement::GetDisableZBL() noexcept
{
    return s_disableZBL.load(std::memory_order_relaxed);
}

// ---- Loading --------------------------------------------------------------------------------------

void ZeXMLElement::LoadFromStream(ZeStream& stream, int64_t maxInflated)
{
    const int64_t position = PositionOrZero(stream);
    // The first bytes tell which attempts cannot succeed: those are not made (an attempt that
    // fails costs an exception, which weighs on small trees). Without a zlib header both
    // compressed attempts fail at once and fall back to their plain forms; without the magic,
    // the ZBL reader refuses the data with "Not an ZBL file.".
    // A stream that fails to give them gets every attempt, as before.
    uint8_t head[4] = {};
    int64_t got = 0;
    bool readFailed = false;
    if (ZeMemoryStream* const memory = ze::detail::ExactMemoryStream(stream))
    {
        // What a read of them and a seek back would give, taken where they lie.
        got = std::min<int64_t>(4, memory->GetSize() - position);
        if (got > 0)
            std::memcpy(head, memory->GetData() + position, static_cast<size_t>(got));
    }
    else
    {
        try
        {
            while (got < 4)
            {
                const int64_t n = stream.Read(head + got, 4 - got);
                if (n <= 0)
                    break;
                got += n;
            }
        }
        catch (const ZeException&)
        {
            readFailed = true;
        }
        stream.Seek(position, ZeSeekOrigin::Begin);
    }
    const bool zlibHeader = readFailed || (got >= 2 && (head[0] & 0x0F) == 8 && (head[0] >> 4) <= 7 &&
                                           ((head[0] << 8) | head[1]) % 31 == 0);
    const bool zblMagic = got == 4 && std::memcmp(head, kZBLMagic, 4) == 0;

    // Compressed data is inflated once, for every attempt: a tree that inflates past the cap is
    // refused right there, not inflated again by each form's reader in turn.
    bool inflatedTried = false;
    if (zlibHeader && !readFailed)
    {
        ZeMemoryBlock held;
        int64_t size = 0;
        inflatedTried = ze::detail::InflateStoredTree(stream, maxInflated, held, size);
        if (inflatedTried)
        {
            ZeMemoryStream inflated;
            inflated.AttachBuffer(held.GetData(), size);
            try
            {
                LoadZBL(inflated);
                return;
            }
            catch (const ZeException&)
            {
            }
            inflated.Seek(0, ZeSeekOrigin::Begin);
            try
            {
                LoadXML(inflated);
                return;
            }
            catch (const ZeException&)
            {
            }
        }
        stream.Seek(position, ZeSeekOrigin::Begin);
    }
    // Data that inflated is not inflated again below; what did not inflate is read as before.
    const bool compressedAttempts = zlibHeader && !inflatedTried;

    // Only the messages of the failed attempts are kept, and only once an attempt has failed: a
    // load that succeeds makes no text for them.
    ZeString zblFailure;
    bool zblTried = false;
    if (compressedAttempts || zblMagic)
    {
        try
        {
            compressedAttempts ? LoadZBLCompressed(stream) : LoadZBL(stream);
            return;
        }
        catch (const ZeException& e)
        {
            zblFailure = e.GetMessage();
            zblTried = true;
        }
        stream.Seek(position, ZeSeekOrigin::Begin);
    }
    ZeString xmlFailure;
    try
    {
        compressedAttempts ? LoadXMLCompressed(stream) : LoadXML(stream);
        return;
    }
    catch (const ZeException& e)
    {
        xmlFailure = e.GetMessage();
    }
    stream.Seek(position, ZeSeekOrigin::Begin);
    uint8_t first = 0;
    if (stream.Read(&first, 1) != 1)
        ZeStream::ThrowReadError();
    if (first == '$')
    {
        const ZeString line = stream.ReadLineOrThrow(false);
        ZeMemoryStream decoded;
        ZeStream::WriteBase64Text(decoded, line, false);
        decoded.Seek(0, ZeSeekOrigin::Begin);
        LoadFromStream(decoded, maxInflated);
        return;
    }

    // Nothing recognised the data. An empty tree here would be taken for a loaded file and could
    // be saved over the real one, so this is a failure. Data that opens like a form reports why
    // that form's reader refused it; anything else gets the general sentence.
    if (first == kZBLMagic[0])
        throw ZeException(ZeString(), zblTried ? zblFailure : ZeString("Not an ZBL file."),
                          ZeErrorCode::InvalidContent);
    if (first == '<' || first == 0xEF || first == ' ' || first == '\t' || first == '\r' || first == '\n')
        throw ZeException(ZeString(), xmlFailure, ZeErrorCode::InvalidContent);
    throw ZeException(ZeString(), "Invalid file contents. The data is not an element tree in a known form.",
                      ZeErrorCode::InvalidContent);
}

void ZeXMLElement::LoadFromFile(const ZeString& path)
{
    // A pipe would block the opening for ever and a device never end; no stored tree is larger
    // than a compressed one may inflate to.
    ZeFileStream::CheckUserFile(path, kMaxInflatedSize);
    ZeFileStream file(path, ZeFileStream::kRead);
    LoadFromStream(file);
    file.Close();
}

void ZeXMLElement::LoadFromString(const ZeString& text)
{
    ZeMemoryStream memory;
    ZeStream::WriteBase64Text(memory, text, true);
    memory.Seek(0, ZeSeekOrigin::Begin);
    LoadFromStream(memory);
}

ZeXMLElement* ZeXMLElement::LoadCachedFile(const ZeString& path)
{
    auto& cache = TreeCache();
    const std::u16string key = path.ToUTF16();
    if (const auto found = cache.find(key); found != cache.end())
        return found->second.get();
    auto element = std::make_unique<ZeXMLElement>();
    try
    {
        element->LoadFromFile(path);
    }
    catch (const ZeException&)
    {
        return nullptr;
    }
    ZeXMLElement* const loaded = element.get();
    cache.emplace(key, std::move(element));
    return loaded;
}

// ---- Saving ---------------------------------------------------------------------------------------

void ZeXMLElement::SaveToStream(ZeStream& stream, bool compress) const
{
    if (GetDisableZBL())
    {
        SaveXML(stream, compress, false);
        return;
    }
    if (compress)
    {
        ZeZLIBStream zlib;
        zlib.Open(&stream, true, 100);
        SaveToStream(zlib, false);
        zlib.Finish();
        zlib.Close();
        return;
    }
    CheckWritableZBL(*this, 1);
    ZeWriteBuffer out(stream, 1024);
    out.Write(kZBLMagic, 4);
    WriteZBL(out, 0);
    out.Flush();
}

void ZeXMLElement::SaveToFile(const ZeString& path, bool compress) const
{
    // The file stream writes a temporary file beside the old one and renames it into place only
    // when Close has stored it completely; a failure before that leaves the old file as it was.
    if (GetDisableZBL())
    {
        ZeFileStream file(path, ZeFileStream::kWrite | ZeFileStream::kCreate);
        SaveXML(file, compress, false);
        file.Close();
        return;
    }
    // The tree is serialised before the file is touched at all.
    ZeMemoryStream memory;
    SaveToStream(memory, compress);
    ZeFileStream file(path, ZeFileStream::kWrite | ZeFileStream::kCreate);
    if (memory.GetSize() > 0)
        file.Write(memory.GetData(), memory.GetSize());
    file.Close();
}

void ZeXMLElement::SaveXMLToFile(const ZeString& path, bool compress) const
{
    // The file stream drops its temporary file when the writer throws, so the old file survives.
    ZeFileStream file(path, ZeFileStream::kWrite | ZeFileStream::kCreate);
    SaveXML(file, compress, false);
    file.Close();
}

ZeString ZeXMLElement::SaveToString() const
{
    ZeMemoryStream memory;
    SaveToStream(memory, true);
    return ZeStream::ReadAllAsBase64Text(memory, true, true);
}
