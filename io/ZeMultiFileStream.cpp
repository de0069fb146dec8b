// The multi-file stream: parts, reading and seeking across them, the definition file and its digests.
//
// [SECTION] MD5 digest of a part
// [SECTION] Definition text: writing and reading
// [SECTION] Opening and closing
// [SECTION] Stream services
// [SECTION] Verification
#include "io/ZeMultiFileStream.h"

#include "core/ZeAssert.h"
#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/text/ZeFormatter.h"
#include "io/ZeFileStream.h"
#include "io/ZeHashStream.h"
#include "platform/ZeFileHandle.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <string>
#include <utility>

namespace
{
constexpr char kRootName[] = "MultiFileDefinition";
constexpr int64_t kDigestPiece = 1048576;
// A definition lists a few parts; anything far larger is not one.
constexpr int64_t kMaxDefinitionBytes = int64_t(16) << 20;
constexpr int kMaxDefinitionDepth = 32;

// ---------------------------------------------------------------------------------------------
// [SECTION] MD5 digest of a part

// The digest of a whole part, read from its start in pieces of 1 MiB.
ZeString DigestOf(ZeStream& part)
{
    part.Seek(0, ZeSeekOrigin::Begin);
    std::unique_ptr<uint8_t[]> piece(new uint8_t[kDigestPiece]);
    ZeMD5Stream md5;
    for (;;)
    {
        const int64_t read = part.Read(piece.get(), kDigestPiece);
        if (read > 0)
            md5.Write(piece.get(), read);
        if (read < kDigestPiece)
            break;
    }
    md5.Finish();
    return GetDigestText(md5);
}

// The decimal number at the start of a text: blanks, an optional '-', then digits up to the first
// other character; 0 without digits.
int64_t ParseDecimal(const ZeString& text)
{
    const std::u16string units = text.ToUTF16();
    size_t i = 0;
    while (i < units.size() && (units[i] == u' ' || units[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < units.size() && (units[i] == u'-' || units[i] == u'+'))
        negative = units[i++] == u'-';
    uint64_t value = 0;
    for (; i < units.size() && units[i] >= u'0' && units[i] <= u'9'; ++i)
        value = value * 10 + static_cast<uint64_t>(units[i] - u'0');
    // Negated as an unsigned value: "-9223372036854775808" is INT64_MIN, not an overflow.
    return static_cast<int64_t>(negative ? 0 - value : value);
}

ZeString DecimalText(int64_t value)
{
    return ZeFormatter("{0}").AddInteger(value);
}

[[noreturn]] void ThrowInvalidDefinition()
{
    throw ZeException("", "Invalid file contents. Not a multi-file definition.", ZeErrorCode::InvalidContent);
}

// A part name must name a file in the folder it is looked for in, nothing else.
bool IsPlainFileName(const ZeString& name)
{
    const std::u16string units = name.ToUTF16();
    if (units.empty() || units == u"." || units == u"..")
        return false;
    for (char16_t c : units)
        if (c == u'/' || c == u'\\' || c == u':' || c < u' ')
            return false;
    return true;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// [SECTION] Definition text: writing and reading

// The definition tree: the root's attributes and its "File" items with theirs.
struct ZeMultiFileStream::Definition
{
    using Attributes = std::vector<std::pair<ZeString, ZeString>>;
    struct Item
    {
        ZeString name;
        Attributes attributes;
    };

    ZeString rootName;
    Attributes rootAttributes;
    std::vector<Item> items;

    static const ZeString* Find(const Attributes& attributes, const ZeString& name)
    {
        for (const auto& [key, value] : attributes)
            if (key.EqualsNoCase(name))
                return &value;
        return nullptr;
    }
    static void Set(Attributes& attributes, const ZeString& name, const ZeString& value)
    {
        for (auto& [key, old] : attributes)
            if (key.EqualsNoCase(name))
            {
                old = value;
                return;
            }
        attributes.emplace_back(name, value);
    }
    static const ZeString& Required(const Attributes& attributes, const ZeString& name)
    {
        if (const ZeString* value = Find(attributes, name))
            return *value;
        throw ZeException("", ZeFormatter("Could not find required attribute ({0}).").AddString(name));
    }

    void Clear()
    {
        rootName = ZeString();
        rootAttributes.clear();
        items.clear();
    }

    // XML text in the indented layout: a declaration line, the root, one line per item.
    std::string ToText() const
    {
        std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
        auto writeTag = [&text](const ZeString& name, const Attributes& attributes)
        {
            text += '<';
            text += name.ToUTF8();
            for (const auto& [key, value] : attributes)
            {
                text += ' ';
                text += key.ToUTF8();
                text += "=\"";
                for (char c : value.ToUTF8())
                {
                    switch (c)
                    {
                    case '&': text += "&amp;"; break;
                    case '<': text += "&lt;"; break;
                    case '>': text += "&gt;"; break;
                    case '\'': text += "&apos;"; break;
                    case '"': text += "&quot;"; break;
                    case '\n': text += "&#10;"; break;
                    default: text += c;
                    }
                }
                text += '"';
            }
        };
        writeTag(rootName, rootAttributes);
        if (items.empty())
            return text + "/>\n";
        text += ">\n";
        for (const Item& item : items)
        {
            text += '\t';
            writeTag(item.name, item.attributes);
            text += "/>\n";
        }
        return text + "</" + rootName.ToUTF8() + ">\n";
    }

    // Reads the XML text of a definition: the root's attributes and its direct items; text and
    // deeper elements are skipped. Anything that is not well-formed fails as invalid content.
    void FromText(const std::string& bytes)
    {
        Clear();
        Parser parser{bytes};
        parser.SkipProlog();
        if (!parser.StartTag(rootName, rootAttributes))
            return;
        while (parser.NextChild())
        {
            Item item;
            const bool open = parser.StartTag(item.name, item.attributes);
            if (open)
                parser.SkipContent(item.name, 1);
            items.push_back(std::move(item));
        }
        parser.EndTag(rootName);
        parser.SkipBlanks();
        if (!parser.AtEnd())
            ThrowInvalidDefinition();
    }

private:
    struct Parser
    {
        const std::string& text;
        size_t at = 0;

        bool AtEnd() const { return at >= text.size(); }
        bool LooksAt(const char* literal) const { return text.compare(at, std::strlen(literal), literal) == 0; }
        void SkipBlanks()
        {
            while (!AtEnd() && static_cast<unsigned char>(text[at]) <= ' ')
                ++at;
        }
        void SkipPast(const char* end)
        {
            const size_t found = text.find(end, at);
            if (found == std::string::npos)
                ThrowInvalidDefinition();
            at = found + std::strlen(end);
        }
        void SkipProlog()
        {
            for (;;)
            {
                SkipBlanks();
                if (LooksAt("\xEF\xBB\xBF"))
                    at += 3;
                else if (LooksAt("<?"))
                    SkipPast("?>");
                else if (LooksAt("<!--"))
                    SkipPast("-->");
                else
                    return;
            }
        }
        ZeString Name()
        {
            const size_t start = at;
            while (!AtEnd() && text[at] != '=' && text[at] != '>' && text[at] != '/' &&
                   static_cast<unsigned char>(text[at]) > ' ')
                ++at;
            if (at == start)
                ThrowInvalidDefinition();
            return ZeString::FromUTF8(std::string_view(text).substr(start, at - start));
        }
        ZeString Value()
        {
            if (AtEnd() || (text[at] != '"' && text[at] != '\''))
                ThrowInvalidDefinition();
            const char quote = text[at++];
            const size_t end = text.find(quote, at);
            if (end == std::string::npos)
                ThrowInvalidDefinition();
            std::string value;
            while (at < end)
            {
                if (text[at] != '&')
                {
                    value += text[at++];
                    continue;
                }
                const size_t semicolon = text.find(';', at);
                if (semicolon == std::string::npos || semicolon > end)
                    ThrowInvalidDefinition();
                const std::string entity = text.substr(at + 1, semicolon - at - 1);
                at = semicolon + 1;
                if (entity == "amp")
                    value += '&';
                else if (entity == "lt")
                    value += '<';
                else if (entity == "gt")
                    value += '>';
                else if (entity == "apos")
                    value += '\'';
                else if (entity == "quot")
                    value += '"';
                else if (entity == "#10")
                    value += '\n';
                else
                    ThrowInvalidDefinition();
            }
            at = end + 1;
            return ZeString::FromUTF8(value);
        }
        // Reads "<name attributes" up to "/>" (answers false) or ">" (answers true).
        bool StartTag(ZeString& name, Attributes& attributes)
        {
            if (AtEnd() || text[at] != '<')
                ThrowInvalidDefinition();
            ++at;
            name = Name();
            for (;;)
            {
                SkipBlanks();
                if (LooksAt("/>"))
                {
                    at += 2;
                    return false;
                }
                if (LooksAt(">"))
                {
                    ++at;
                    return true;
                }
                ZeString key = Name();
                SkipBlanks();
                if (AtEnd() || text[at] != '=')
                    ThrowInvalidDefinition();
                ++at;
                SkipBlanks();
                attributes.emplace_back(std::move(key), Value());
            }
        }
        // Skips text and comments; true when a child element starts next, false before "</".
        bool NextChild()
        {
            for (;;)
            {
                while (!AtEnd() && text[at] != '<')
                    ++at;
                if (AtEnd())
                    ThrowInvalidDefinition();
                if (LooksAt("<!--"))
                    SkipPast("-->");
                else
                    return !LooksAt("</");
            }
        }
        void EndTag(const ZeString& name)
        {
            at += 2;
            if (!Name().EqualsNoCase(name))
                ThrowInvalidDefinition();
            SkipBlanks();
            if (AtEnd() || text[at] != '>')
                ThrowInvalidDefinition();
            ++at;
        }
        // Skips the content and end tag of an open element, nested elements included.
        void SkipContent(const ZeString& name, int depth)
        {
            if (depth > kMaxDefinitionDepth)
                ThrowInvalidDefinition();
            while (NextChild())
            {
                ZeString childName;
                Attributes ignored;
                if (StartTag(childName, ignored))
                    SkipContent(childName, depth + 1);
            }
            EndTag(name);
        }
    };
};

// A part: its file stream and the index of its "File" item in the definition.
struct ZeMultiFileStream::Part
{
    ZeFileStream stream;
    size_t item = 0;
};

// ---------------------------------------------------------------------------------------------
// [SECTION] Opening and closing

ZeMultiFileStream::ZeMultiFileStream()
    : m_definition(std::make_unique<Definition>())
{
}

ZeMultiFileStream::~ZeMultiFileStream()
{
    if (m_mode == Mode::Writing && std::uncaught_exceptions() == 0)
    {
        try
        {
            Close();
            return;
        }
        catch (...)
        {
            ZeLogSystemException("ZeMultiFileStream::~ZeMultiFileStream");
        }
    }
    Release(false);
}

void ZeMultiFileStream::Release(bool keepWritten) noexcept
{
    for (auto& part : m_parts)
    {
        if (!keepWritten)
            part->stream.Abandon();
    }
    m_parts.clear();
    m_definition->Clear();
    m_mode = Mode::Closed;
}

void ZeMultiFileStream::OpenRead(const ZeString& definitionPath)
{
    Close();
    m_mode = Mode::Reading;
    m_currentPart = 0;
    m_partPosition = 0;
    m_definitionPath = definitionPath;

    std::string bytes;
    {
        ZeFileStream file(definitionPath, ZeFileStream::kRead);
        const int64_t size = file.GetSize();
        if (size > kMaxDefinitionBytes)
            ThrowInvalidDefinition();
        bytes.resize(static_cast<size_t>(size));
        file.ReadExactly(bytes.data(), size);
    }
    m_definition->FromText(bytes);

    m_partSize = ParseDecimal(Definition::Required(m_definition->rootAttributes, "PartSize"));
    const ZeString folder = ZeFile::GetDirectory(definitionPath);
    for (size_t i = 0; i < m_definition->items.size(); ++i)
    {
        const Definition::Item& item = m_definition->items[i];
        if (!item.name.EqualsNoCase(ZeString("File")))
            continue;
        const ZeString name = Definition::Required(item.attributes, "Name");
        if (!IsPlainFileName(name))
            throw ZeException(
                "", ZeFormatter("Invalid file contents. Part name \"{0}\" is not a plain file name.").AddString(name),
                ZeErrorCode::InvalidContent);
        // Beside the definition first, then in each folder above it.
        ZeString searchFolder = folder;
        ZeString candidate = ZeFile::CombinePath(searchFolder, name);
        for (;;)
        {
            if (ZeFileSystem::IsFile(candidate.ToUTF8()))
                break;
            if (ZeVirtualFileProvider* provider = ZeVirtualFileStream::GetProvider())
            {
                int64_t size = 0;
                if (provider->OpenFile(ZeFile::GetFullPath(candidate), size))
                    break;
            }
            searchFolder = ZeFile::GetDirectory(searchFolder);
            if (searchFolder.Length() < 2)
                throw ZeException("", ZeFormatter("Could not find file {0}.").AddString(name));
            candidate = ZeFile::CombinePath(searchFolder, name);
        }
        auto part = std::make_unique<Part>();
        part->item = i;
        m_parts.push_back(std::move(part));
        m_parts.back()->stream.Open(candidate, ZeFileStream::kRead);
    }
}

void ZeMultiFileStream::OpenWrite(const ZeString& definitionPath, const ZeString& baseName, int64_t partSize)
{
    ZE_ASSERT(partSize > 0 && "a part holds at least one byte");
    Close();
    m_mode = Mode::Writing;
    m_currentPart = -1;
    m_partPosition = 0;
    m_definitionPath = definitionPath;
    m_baseName = baseName;
    m_partSize = partSize;
    m_definition->rootName = ZeString(kRootName);
    Definition::Set(m_definition->rootAttributes, "PartSize", DecimalText(partSize));
}

void ZeMultiFileStream::Close()
{
    if (m_mode == Mode::Writing)
    {
        try
        {
            for (auto& part : m_parts)
            {
                Definition::Attributes& attributes = m_definition->items[part->item].attributes;
                Definition::Set(attributes, "Size", DecimalText(part->stream.GetSize()));
                Definition::Set(attributes, "MD5", DigestOf(part->stream));
            }
            // The parts are stored before the definition that vouches for them.
            for (auto& part : m_parts)
                part->stream.Close();
            ZeFileStream file(m_definitionPath, ZeFileStream::kWrite | ZeFileStream::kCreate);
            const std::string text = m_definition->ToText();
            file.Write(text.data(), static_cast<int64_t>(text.size()));
            file.Close();
        }
        catch (...)
        {
            Release(false);
            throw;
        }
    }
    Release(true);
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Stream services

void ZeMultiFileStream::StartNextPart()
{
    ++m_currentPart;
    m_partPosition = 0;
    if (m_currentPart < GetPartCount())
    {
        // The position was moved back by a seek: this part is overwritten from its start.
        m_parts[static_cast<size_t>(m_currentPart)]->stream.Seek(0, ZeSeekOrigin::Begin);
        return;
    }
    Definition::Item item;
    item.name = ZeString("File");
    const ZeString path =
        ZeFormatter("{0}{1}.cab").AddString(m_baseName).AddInteger(static_cast<int64_t>(m_currentPart) + 1);
    Definition::Set(item.attributes, "Name", ZeFile::GetFileName(path));
    m_definition->items.push_back(std::move(item));
    auto part = std::make_unique<Part>();
    part->item = m_definition->items.size() - 1;
    m_parts.push_back(std::move(part));
    m_parts.back()->stream.Open(path, ZeFileStream::kWrite | ZeFileStream::kCreate);
}

void ZeMultiFileStream::Write(const void* data, int64_t count)
{
    if (m_mode != Mode::Writing)
        throw ZeException("", "Invalid operation (writing to a read-only multistream).");
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (count > 0)
    {
        if (m_currentPart >= 0)
        {
            const int64_t n = std::min(count, m_partSize - m_partPosition);
            if (n > 0)
                m_parts[static_cast<size_t>(m_currentPart)]->stream.Write(bytes, n);
            m_partPosition += std::max<int64_t>(n, 0);
            if (n == count)
                return;
            if (n > 0)
            {
                bytes += n;
                count -= n;
            }
        }
        StartNextPart();
    }
}

int64_t ZeMultiFileStream::Read(void* buffer, int64_t count)
{
    if (m_currentPart < 0 || m_currentPart >= GetPartCount())
        return 0;
    auto* bytes = static_cast<uint8_t*>(buffer);
    int64_t sum = 0;
    while (count > 0)
    {
        const int64_t read = m_parts[static_cast<size_t>(m_currentPart)]->stream.Read(bytes, count);
        m_partPosition += read;
        sum += read;
        if (read == count || m_currentPart + 1 >= GetPartCount())
            break;
        ++m_currentPart;
        m_partPosition = 0;
        m_parts[static_cast<size_t>(m_currentPart)]->stream.Seek(0, ZeSeekOrigin::Begin);
        bytes += read;
        count -= read;
    }
    return sum;
}

void ZeMultiFileStream::Seek(int64_t offset, ZeSeekOrigin origin)
{
    switch (origin)
    {
    case ZeSeekOrigin::Begin: break;
    case ZeSeekOrigin::Current:
        // Relative to the position in the whole stream, as with every other stream.
        offset += GetPosition();
        break;
    case ZeSeekOrigin::End: offset += GetSize(); break;
    default: throw ZeException("", "Invalid seek origin.", ZeErrorCode::BadSeekOrigin);
    }
    if (m_parts.empty())
        throw ZeException("", "Could not perform file seek.", ZeErrorCode::InvalidContent);
    for (int32_t i = 0; i < GetPartCount(); ++i)
    {
        ZeFileStream& part = m_parts[static_cast<size_t>(i)]->stream;
        const int64_t size = part.GetSize();
        if (offset <= size)
        {
            m_currentPart = i;
            m_partPosition = offset;
            part.Seek(offset, ZeSeekOrigin::Begin);
            return;
        }
        offset -= size;
    }
    m_currentPart = GetPartCount() - 1;
    throw ZeException("", "Could not perform file seek.", ZeErrorCode::InvalidContent);
}

int64_t ZeMultiFileStream::GetPosition()
{
    int64_t position = 0;
    for (int32_t i = 0; i < m_currentPart && i < GetPartCount(); ++i)
        position += m_parts[static_cast<size_t>(i)]->stream.GetSize();
    return m_currentPart >= 0 ? position + m_partPosition : 0;
}

void ZeMultiFileStream::Flush()
{
    for (auto& part : m_parts)
        part->stream.Flush();
}

bool ZeMultiFileStream::IsEndOfStream()
{
    if (m_currentPart < 0 || m_parts.empty())
        return true;
    if (m_currentPart < GetPartCount() - 1)
        return false;
    return m_parts.back()->stream.IsEndOfStream();
}

int64_t ZeMultiFileStream::GetSize()
{
    int64_t size = 0;
    for (auto& part : m_parts)
        size += part->stream.GetSize();
    return size;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Verification

bool ZeMultiFileStream::VerifyPart(int32_t index)
{
    ZE_ASSERT(index >= 0 && index < GetPartCount() && "part index out of range");
    Part& part = *m_parts[static_cast<size_t>(index)];
    const Definition::Attributes& attributes = m_definition->items[part.item].attributes;
    const ZeString* size = Definition::Find(attributes, "Size");
    if ((size ? ParseDecimal(*size) : 0) != part.stream.GetSize())
        return false;
    const ZeString* recorded = Definition::Find(attributes, "MD5");
    return DigestOf(part.stream).EqualsNoCase(recorded ? *recorded : ZeString());
}

ZeString ZeMultiFileStream::Verify()
{
    const int64_t position = GetPosition();
    for (int32_t i = 0; i < GetPartCount(); ++i)
        if (!VerifyPart(i))
            return GetPartPath(i);
    if (!m_parts.empty())
        Seek(position, ZeSeekOrigin::Begin);
    return ZeString();
}

ZeString ZeMultiFileStream::GetPartPath(int32_t index) const
{
    ZE_ASSERT(index >= 0 && index < GetPartCount() && "part index out of range");
    return m_parts[static_cast<size_t>(index)]->stream.GetFileName();
}
