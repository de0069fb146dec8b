// XML text of element trees: the lenient parser, the tree builder, and the indented and compact writers.
// [SECTION] limits, errors and tags
// [SECTION] the parser
// [SECTION] the tree builder
// [SECTION] loading
// [SECTION] the text writer
// [SECTION] the writers' entries
#include "io/xml/ZeXMLElement.h"

#include "core/ZeException.h"
#include "core/containers/ZeMemoryBlock.h"
#include "core/containers/ZeShortCopy_Internal.h"
#include "core/text/ZeStringNumber_Internal.h"
#include "core/text/codecs/ZeTextCodec.h"
#include "core/text/format/ZeFormatter.h"
#include "io/ZeFileStream.h"
#include "io/ZeMemoryStream.h"
#include "io/ZeTextStream.h"
#include "io/ZeTextTokenizer.h"
#include "io/ZeZLIBStream.h"
#include "io/xml/ZeLimitedReader_Internal.h"
#include "io/xml/ZeXMLByteReader_Internal.h"
#include "io/xml/ZeXMLEntities.h"
#include "io/xml/ZeXMLParser.h"
#include "io/xml/ZeXMLReading_Internal.h"
#include "io/xml/ZeXMLScanKernels.h"
#include "io/xml/ZeXMLWriting_Internal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <immintrin.h>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

// [SECTION] limits, errors and tags -------------------------------------------------------------------

namespace
{
/// The most bytes of text one load reads (after inflating): keeps every text length far inside
/// the 32-bit lengths of strings, whatever a compressed file inflates to.
constexpr int64_t kMaxTextBytes = int64_t(1) << 30;
/// Indentation of the indented layout stops growing at this many tabs.
constexpr int32_t kMaxIndent = 32;
/// Value lines of the indented layout are cut at the first space at or after this many characters.
constexpr int32_t kValueLineLength = 60;

const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";

/// Cuts an escaped value into the lines of the indented layout: at the first space at or after
/// kValueLineLength characters, the space itself dropped; piece(start, count) gets each line.
template <class Piece> void ForEachValueLine(const ZeString& value, Piece&& piece)
{
    const int32_t length = value.Length();
    int32_t v = 0;
    while (length - v > kValueLineLength)
    {
        const int32_t space = value.FindChar(u' ', v + kValueLineLength);
        if (space < 0)
            break;
        piece(v, space - v);
        v = space + 1;
    }
    if (v < length)
        piece(v, length - v);
}

[[noreturn]] void ThrowInvalid(const ZeString& message)
{
    ZeString text("Invalid file contents. ");
    text.Append(message);
    throw ZeException(ZeString(), text, ZeErrorCode::InvalidContent);
}

template <size_t L> [[noreturn]] void ThrowInvalidChar(const char (&pattern)[L], char16_t c)
{
    ZeFormatter message{ZeString(pattern)};
    message.AddChar(c);
    ThrowInvalid(message.GetText());
}

template <size_t L> [[noreturn]] void ThrowInvalidText(const char (&pattern)[L], const ZeString& text)
{
    ZeFormatter message{ZeString(pattern)};
    message.AddString(text);
    ThrowInvalid(message.GetText());
}

[[noreturn]] void ThrowEmptyName()
{
    throw ZeException(ZeString(), "XML entity cannot have empty name.", ZeErrorCode::General);
}

bool IsSpecial(const ZeString& token) noexcept
{
    if (token.Length() != 1)
        return false;
    const char16_t c = token[0];
    return c == u'<' || c == u'>' || c == u'"' || c == u'/' || c == u'!' || c == u'=';
}

/// Passes over a markup declaration such as a document type declaration, whose first character
/// was read: up to the next ">", or, when a "[" comes first, over the bracketed internal subset
/// (its quoted literals and comments may hold "]" and ">") and then up to the next ">".
void SkipDeclaration(ZeTextTokenizer& tokenizer)
{
    const auto next = [&tokenizer]
    {
        const char16_t c = tokenizer.GetChar();
        if (c == 0 && tokenizer.IsEndReached())
            ThrowInvalid(ZeString("No ending delimiter found."));
        return c;
    };
    char16_t c = next();
    while (c != u'>' && c != u'[')
        c = next();
    if (c == u'>')
        return;
    for (;;)
    {
        c = next();
        if (c == u']')
            break;
        if (c == u'"' || c == u'\'')
        {
            while (next() != c)
            {
            }
        }
        else if (c == u'<' && tokenizer.PeekChar() == u'!')
        {
            next();
            if (tokenizer.PeekChar() != u'-')
                continue;
            // A comment: up to "-->".
            int32_t dashes = 0;
            for (;;)
            {
                const char16_t d = next();
                if (d == u'>' && dashes >= 2)
                    break;
                dashes = d == u'-' ? dashes + 1 : 0;
            }
        }
    }
    while (next() != u'>')
    {
    }
}

/// Refuses, before anything is written, a tree that the reader could not read back.
void CheckWritable(const ZeXMLElement& element, int32_t level)
{
    if (element.GetName().IsEmpty())
        ThrowEmptyName();
    if (level > ZeXMLElement::kMaxDepth)
        throw ZeException(ZeString(), "XML tree is nested too deeply.", ZeErrorCode::General);
    for (const ZeXMLAttribute& a : element.GetAttributeList())
        if (a.GetName().Text().IsEmpty())
            ThrowEmptyName();
    for (const ZeXMLElement& e : element.GetSubItemList())
        CheckWritable(e, level + 1);
}

/// "<", the name and the attributes, as both layouts write them.
ZeString OpeningTag(const ZeXMLElement& element, const ZeXMLEntities& entities)
{
    if (element.GetName().IsEmpty())
        ThrowEmptyName();
    ZeString tag("<");
    tag.Append(ZeXMLEscapeName(element.GetName()));
    for (const ZeXMLAttribute& a : element.GetAttributeList())
    {
        if (a.GetName().Text().IsEmpty())
            ThrowEmptyName();
        tag.AppendChar(u' ');
        tag.Append(ZeXMLEscapeName(ZeString(a.GetName().Text())));
        tag.AppendAscii("=\"", 2);
        tag.Append(entities.Escape(a.GetValue().ToString()));
        tag.AppendChar(u'"');
    }
    return tag;
}

ZeString ClosingTag(const ZeXMLElement& element)
{
    ZeString tag("</");
    tag.Append(ZeXMLEscapeName(element.GetName()));
    tag.AppendChar(u'>');
    return tag;
}
} // namespace

// [SECTION] the parser --------------------------------------------------------------------------------

namespace
{
bool IsProcessingInstruction(const ZeString& rawName)
{
    // "<?xml" (then a blank or "?>") is the declaration; "<?" followed by any other name is an
    // instruction to another program, as "<?xml-stylesheet" is.
    if (rawName.Length() < 2 || rawName[0] != u'?')
        return false;
    return !(rawName.Length() >= 4 && (rawName[1] == u'x' && rawName[2] == u'm' && rawName[3] == u'l') &&
             (rawName.Length() == 4 || (rawName.Length() == 5 && rawName[4] == u'?')));
}
} // namespace

bool ZeXMLParser::Parse(ZeTextStream& stream, ZeTextTokenizer& tokenizer, ZeXMLHandler& handler)
{
    const ZeXMLEntities& entities = ZeXMLEntities::GetShared();
    bool anyMarkup = false;
    for (;;)
    {
        // 1. Character data up to the next "<".
        ZeString text = tokenizer.ReadTextUntilChar(u'<');
        if (!text.IsEmpty())
        {
            text = entities.Unescape(text);
            if (!text.IsEmpty() && handler.OnText(text))
                return true;
        }
        // 2. The end of the text.
        if (tokenizer.IsEndReached())
            return anyMarkup;

        // 3. What follows the "<".
        const char16_t special = tokenizer.NextSpecial();
        if (special == u'/')
        {
            const ZeString name = tokenizer.NextToken();
            if (tokenizer.NextSpecial() != u'>')
                ThrowInvalidText("Invalid closing element syntax. '{0}'", name);
            ZeXMLAttributeList none;
            if (handler.OnElement(ZeXMLUnescapeName(name), none, true))
                return true;
        }
        else if (special == u'!')
        {
            const char16_t c = tokenizer.NextNonBlank();
            if (c == u'-')
                tokenizer.ReadUntilText(ZeString("-->"));
            else if (c == u'[')
            {
                ZeString word = tokenizer.ReadTextUntilChar(u'[');
                ZeString content = tokenizer.ReadUntilText(ZeString("]]>"));
                word.Trim();
                if (word.EqualsNoCase(ZeString("CDATA")))
                {
                    // Not entity-decoded; the handler's answer does not stop the parse here.
                    content.Trim();
                    if (!content.IsEmpty())
                        handler.OnText(content);
                }
            }
            else if (c != 0)
                SkipDeclaration(tokenizer);
            else
                tokenizer.ReadDelimited(u'>', true);
        }
        else if (special == 0)
        {
            // 4. An opening tag.
            const ZeString rawName = tokenizer.NextToken();
            if (rawName.IsEmpty())
                ThrowInvalidChar("No element name found. '{0}'", 0);
            if (IsProcessingInstruction(rawName))
            {
                // Passed over whole: what it holds is for other programs.
                if (rawName.Length() >= 2 && rawName[rawName.Length() - 1] == u'?' && tokenizer.PeekChar() == u'>')
                    tokenizer.GetChar();
                else
                    tokenizer.ReadUntilText(ZeString("?>"));
                anyMarkup = true;
                continue;
            }
            ZeXMLAttributeList attributes;
            bool emptyElement = false;
            for (;;)
            {
                const char16_t c = tokenizer.NextSpecial();
                if (c == u'>')
                    break;
                if (c == u'/')
                {
                    const char16_t d = tokenizer.NextSpecial();
                    if (d != u'>')
                        ThrowInvalidChar("Invalid element finishing sequence. '{0}'",
                                         d != 0 ? d : tokenizer.PeekChar());
                    emptyElement = true;
                    break;
                }
                if (c != 0)
                    ThrowInvalidChar("Special character found where attribute was expected. '{0}'", c);

                const ZeString attributeName = tokenizer.NextToken();
                if (attributeName == "?")
                {
                    const char16_t d = tokenizer.NextSpecial();
                    if (d != u'>')
                        ThrowInvalidChar("Invalid special element sequence. '{0}'", d != 0 ? d : tokenizer.PeekChar());
                    emptyElement = true;
                    break;
                }
                const char16_t equals = tokenizer.NextSpecial();
                if (equals != u'=')
                    ThrowInvalidChar("Invalid character found where attribute was expected. '{0}'",
                                     equals != 0 ? equals : tokenizer.PeekChar());
                // A quoted value is taken as it stands; otherwise one word. Another special is
                // left for the tag's own loop (the value is then empty).
                ZeString value;
                const char16_t quote = tokenizer.PeekNonBlank();
                if (quote == u'"' || quote == u'\'')
                {
                    tokenizer.GetChar();
                    value = tokenizer.ReadDelimited(quote, false);
                }
                else
                {
                    const ZeString next = tokenizer.NextToken();
                    if (!IsSpecial(next))
                        value = next;
                }
                attributes.PushBack(new ZeXMLAttribute(ZeHashedString(ZeXMLUnescapeName(attributeName)),
                                                       ZeVariant(entities.Unescape(value))));
            }

            if (rawName[0] == u'?')
            {
                // 5. A declaration: only its encoding matters, from the next line on.
                for (const ZeXMLAttribute& a : attributes)
                    if (ZeString(a.GetName().Text()).EqualsNoCase(ZeString("encoding")))
                        stream.SetCodec(a.GetValue().ToString());
            }
            else
            {
                // 6. An element.
                const ZeString name = ZeXMLUnescapeName(rawName);
                if (handler.OnElement(name, attributes, false))
                    return true;
                if (emptyElement)
                {
                    ZeXMLAttributeList none;
                    if (handler.OnElement(name, none, true))
                        return true;
                }
            }
        }
        // Any other special is consumed and passed over.
        anyMarkup = true;
    }
}

// [SECTION] the tree builder --------------------------------------------------------------------------

bool ZeXMLTreeBuilder::OnElement(const ZeString& name, ZeXMLAttributeList& attributes, bool closing)
{
    if (closing)
    {
        // The readers pass the interned name the element was opened with: the same text.
        if (m_current == nullptr || (&m_current->GetName() != &name && !m_current->GetName().EqualsNoCase(name)))
            ThrowInvalid("Invalid closing element name.");
        return CloseOpened();
    }

    if (m_depth >= ZeXMLElement::kMaxDepth)
        ThrowInvalid("The elements are nested too deeply.");
    if (!m_rootSeen)
    {
        m_rootSeen = true;
        m_root->SetName(name);
        m_current = m_root;
    }
    else
    {
        ZE_ASSERT(m_current != nullptr && "the parse ends when the root closes");
        m_current = m_current->AddSubItem(name);
    }
    ++m_depth;
    while (ZeXMLAttribute* a = attributes.GetHead())
    {
        attributes.Remove(a, true);
        m_current->AppendAttribute(a);
    }
    return false;
}

bool ZeXMLTreeBuilder::OnText(const ZeString& text)
{
    // Copied only when there is something to trim.
    const bool padded = !text.IsEmpty() && (text[0] <= 32 || text[text.Length() - 1] <= 32);
    ZeString trimmedCopy;
    if (padded)
    {
        trimmedCopy = text;
        trimmedCopy.Trim();
    }
    const ZeString& trimmed = padded ? trimmedCopy : text;
    if (trimmed.IsEmpty())
        return false;
    if (m_current == nullptr)
    {
        ZeFormatter message{ZeString("Text outside of any element. '{0}'")};
        message.AddString(trimmed.Mid(0, 32));
        throw ZeException(ZeString(), message, ZeErrorCode::General);
    }
    if (m_current == m_fresh)
        m_fresh = nullptr;
    ZeVariant& value = m_current->GetValue();
    if (value.GetType() == ZeVariantType::Text && value.IsEmpty())
    {
        // The first piece of an element's text, the common case: taken over as it is.
        value = ZeVariant(trimmed);
        return false;
    }
    if (value.GetType() != ZeVariantType::Text)
        value = ZeVariant(value.ToString());
    if (!value.IsEmpty())
        value.AppendText(ZeString(" "));
    value.AppendText(trimmed);
    return false;
}

ZeXMLElement* ZeXMLTreeBuilder::OpenFirst(const ze::detail::SharedElementName& name)
{
    if (!m_rootSeen)
    {
        // The root, as OnElement opens it (no depth to refuse yet), its name taken as it is.
        m_rootSeen = true;
        m_root->SetName(name);
        m_current = m_root;
        ++m_depth;
        return m_current;
    }
    ZeXMLAttributeList none;
    OnElement(name.Text(), none, false);
    return m_current;
}

bool ZeXMLTreeBuilder::OnFurtherText(ZeVariant&& text)
{
    if (m_current != nullptr)
    {
        ZeVariant& value = m_current->GetValue();
        if (value.GetType() == ZeVariantType::Text && value.IsEmpty())
        {
            value = std::move(text);
            return false;
        }
    }
    // Text outside the root, or a further piece of the element's text.
    return OnText(text.ToString());
}

// [SECTION] loading -----------------------------------------------------------------------------------

namespace
{
/// The bytes of a stream other than a memory stream, read into memory for the byte reader, and a
/// memory stream over them for the parser.
struct HeldText
{
    ZeMemoryBlock bytes;
    ZeMemoryStream stream;
};

/// Reads the whole text of a memory stream (in place) or any other stream (read into memory
/// first, into heldText) with the quick byte reader. True when that read the tree; false, with the
/// element cleared and its name as it was, when the text must be read by the parser: then stream
/// is the stream to read it from (a memory stream over the bytes already read, or the stream
/// itself at its position).
bool LoadXMLBytes(ZeXMLElement& element, ZeStream*& stream, std::optional<HeldText>& heldText)
{
    const uint8_t* data = nullptr;
    int64_t size = 0;
    ZeMemoryStream* const memory = ze::detail::AsMemoryStream(*stream);
    if (memory != nullptr)
    {
        const int64_t position = memory->GetPosition();
        data = memory->GetData() + position;
        size = memory->GetSize() - position;
    }
    else
    {
        ZeMemoryBlock& held = heldText.emplace().bytes;
        int64_t got = 0;
        if (auto* file = dynamic_cast<ZeFileStream*>(stream))
        {
            const int64_t left = file->GetSize() - file->GetPosition();
            if (left <= 0 || left > kMaxTextBytes)
                return false;
            held.Resize(left);
            while (got < left)
            {
                const int64_t n = file->Read(held.GetData() + got, left - got);
                if (n <= 0)
                    break;
                got += n;
            }
        }
        else
        {
            // Any other stream (a zlib layer, for one) is read whole first, within the size
            // limit: past kMaxTextBytes the limited reader refuses the text.
            ze::detail::LimitedReader reader(*stream, kMaxTextBytes,
                                             ZeString("Invalid file contents. The XML text is too large."));
            held.Resize(65536);
            for (;;)
            {
                if (got == held.GetSize())
                    held.Resize(std::min(2 * held.GetSize(), kMaxTextBytes + 1));
                const int64_t n = reader.Read(held.GetData() + got, held.GetSize() - got);
                if (n <= 0)
                    break;
                got += n;
            }
        }
        data = held.GetData();
        size = got;
        heldText->stream.AttachBuffer(held.GetData(), got);
        stream = &heldText->stream;
    }
    if (data == nullptr || size <= 0 || size > kMaxTextBytes)
        return false;

    const ZeString name = element.GetName();
    ZeXMLTreeBuilder builder(element);
    // The nodes of the tree read come from the root's node blocks.
    const ze::detail::LoadArenaScope arena(element, size);
    if (ze::detail::ReadXMLBytes(data, size, builder))
    {
        if (memory != nullptr)
            memory->Seek(0, ZeSeekOrigin::End);
        return true;
    }
    element.Clear();
    element.SetName(name);
    return false;
}
} // namespace

void ZeXMLElement::LoadXML(ZeStream& stream)
{
    Clear();
    ZeStream* source = &stream;
    std::optional<HeldText> held;
    try
    {
        if (LoadXMLBytes(*this, source, held))
            return;
    }
    catch (const std::bad_alloc&)
    {
        ThrowInvalid("The XML text is too large.");
    }
    ze::detail::LimitedReader reader(*source, kMaxTextBytes, "Invalid file contents. The XML text is too large.");
    ZeTextStream text;
    text.OpenRead(reader, ZeString("utf-8"), 1024);
    ZeTextTokenizer tokenizer(text);
    tokenizer.SetClasses(ZeString(), ZeString("<>\"/!="));
    ZeXMLTreeBuilder builder(*this);
    bool parsed = false;
    try
    {
        parsed = ZeXMLParser::Parse(text, tokenizer, builder);
    }
    catch (const std::bad_alloc&)
    {
        // A text too large for the memory left is refused like one beyond the size limit.
        text.Detach();
        ThrowInvalid("The XML text is too large.");
    }
    text.Detach();
    if (!parsed)
        throw ZeException(ZeString(), "Error parsing a XML file.", ZeErrorCode::General);
    // A text without elements is refused even when this element already had a name: an empty
    // tree taken for a loaded file would be saved over the real one.
    if (!builder.HasRoot())
        throw ZeException(ZeString(), "The XML does not contain any elements.", ZeErrorCode::General);
    if (!builder.IsComplete())
        ThrowInvalid("The text ends inside an element.");
}

void ZeXMLElement::LoadXMLCompressed(ZeStream& stream)
{
    int64_t position = 0;
    try
    {
        position = stream.GetPosition();
    }
    catch (const ZeException&)
    {
        position = 0;
    }
    try
    {
        ZeZLIBStream zlib;
        zlib.Open(&stream, false, 100);
        LoadXML(zlib);
        return;
    }
    catch (const ZeException&)
    {
        // Not a zlib stream of XML text: read the plain text below.
    }
    stream.Seek(position, ZeSeekOrigin::Begin);
    LoadXML(stream);
}

// [SECTION] the text writer ---------------------------------------------------------------------------

namespace
{
// Vectors of sixteen bytes (plain SSE2 on x86-64) for the writer's runs of ASCII text.
using ByteVector = uint8_t __attribute__((vector_size(16)));
using UnitVector = uint16_t __attribute__((vector_size(16)));
using HalfByteVector = uint8_t __attribute__((vector_size(8)));

/// "00" to "99", for numbers written two digits at a time.
constexpr char kDigitPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                               "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                               "8081828384858687888990919293949596979899";

/// Writes the six digits of value (below 1000000, leading zeros included) at out. The three pairs
/// come from two rounds of division whose second round is two independent divisions, not from a
/// chain of six.
void WriteSixDigits(char* out, uint32_t value) noexcept
{
    const uint32_t high = value / 10000;
    const uint32_t low = value % 10000;
    std::memcpy(out, kDigitPairs + 2 * high, 2);
    std::memcpy(out + 2, kDigitPairs + 2 * (low / 100), 2);
    std::memcpy(out + 4, kDigitPairs + 2 * (low % 100), 2);
}

/// Writes the XML text of a tree as UTF-8 bytes (the bytes the UTF-8 text codec gives for the
/// same texts) gathered in one buffer that goes to the target in large pieces: no string is built
/// per line or tag. Entity characters are escaped as the entity table says.
class XMLTextWriter
{
public:
    /// Writes root's tree; nothing reaches the target before the whole tree is known to be
    /// writable (see EndLine).
    XMLTextWriter(ZeStream& target, const ZeXMLEntities& entities, const ZeXMLElement& root)
        : m_target(target)
        , m_root(root)
    {
        // A memory stream that is written at its end, in a block of its own, takes the text
        // straight into its spare room, which saves a copy of every byte. Its size moves only
        // once the whole tree is written (the walk has then checked every element), so a refused
        // tree still leaves it as it was.
        if (typeid(target) == typeid(ZeMemoryStream))
        {
            auto& memory = static_cast<ZeMemoryStream&>(target);
            if (!memory.IsBorrowed() && memory.GetPosition() == memory.GetSize())
            {
                m_memory = &memory;
                m_memoryBase = memory.GetSize();
                m_memoryCapacity = memory.GetCapacity();
                m_flushAt = ~size_t(0);
            }
        }
        std::memset(m_widths, 1, sizeof m_widths);
        for (int32_t i = 0; i < entities.GetCount(); ++i)
        {
            const ZeXMLEntities::Entity& e = entities.GetEntity(i);
            if (e.character < 256)
            {
                m_escapes[e.character] = e.name;
                m_escapeLengths[e.character] = std::strlen(e.name);
                m_widths[e.character] = static_cast<uint8_t>(m_escapeLengths[e.character] + 2);
                m_isEscaped[e.character] = true;
                m_widestUnit = std::max(m_widestUnit, m_escapeLengths[e.character] + 2);
            }
            if (e.character < 0x80)
            {
                // More escaped ASCII characters than the vector test compares with: escaped
                // texts then go unit by unit.
                if (m_specialCount < kMaxSpecials)
                {
                    // Kept in every lane of a vector of each width, as the test compares them.
                    m_byteSpecials[m_specialCount] = ByteVector{} + static_cast<uint8_t>(e.character);
                    const int range = e.character < 0x20 ? 0 : 1;
                    m_specialLow[range] = std::min<uint8_t>(m_specialLow[range], static_cast<uint8_t>(e.character));
                    m_specialHigh[range] = std::max<uint8_t>(m_specialHigh[range], static_cast<uint8_t>(e.character));
                    m_unitSpecials[m_specialCount] = UnitVector{} + static_cast<uint16_t>(e.character);
                    ++m_specialCount;
                }
                else
                    m_vectorEscape = false;
            }
        }
        // Six ASCII entities that cover these six characters escape these and no others: the
        // vector test then needs four compares, as '&' and '\'' differ in one bit, and '<' and
        // '>' too.
        m_usualSpecials = m_vectorEscape && m_specialCount == 6 && m_isEscaped['\n'] && m_isEscaped['"'] &&
                          m_isEscaped['&'] && m_isEscaped['\''] && m_isEscaped['<'] && m_isEscaped['>'];
        // A memory stream's block grows only as the text asks.
        NextBuffer(m_memory != nullptr ? 0 : kPiece + 4096);
    }
    XMLTextWriter(const XMLTextWriter&) = delete;
    XMLTextWriter& operator=(const XMLTextWriter&) = delete;
    ~XMLTextWriter()
    {
        for (const Piece& piece : m_held)
            std::free(piece.bytes);
        if (m_memory == nullptr)
            std::free(m_buffer);
    }

    /// Hands the rest of the buffer to the target. A memory stream's block that grew for the text
    /// is cut to its size (never below the room it had before), as one write of the whole text
    /// into it would have left it.
    void Finish()
    {
        Flush();
        if (m_memory != nullptr && m_memory->GetCapacity() != m_memoryCapacity &&
            m_memory->GetSize() >= m_memoryCapacity)
            m_memory->Compact();
    }

    void Bytes(const char* bytes, size_t count)
    {
        char* out = Room(count);
        std::memcpy(out, bytes, count);
        m_size += count;
    }
    void Byte(char byte)
    {
        *Room(1) = byte;
        ++m_size;
    }
    void Tabs(int32_t count)
    {
        const auto n = static_cast<size_t>(std::max(count, 0));
        if (n > kTabRoom)
        {
            std::memset(Room(n), '\t', n);
            m_size += n;
            return;
        }
        TabsAt(Room(kTabRoom), count);
        m_size += n;
    }
    /// Writes count (0 to kTabRoom) tabs at out, which has room for kTabRoom bytes; returns the end.
    static char* TabsAt(char* out, int32_t count) noexcept
    {
        // Indents are capped near kMaxIndent: one fixed-size copy of a row of tabs.
        static constexpr char kTabs[] = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t"
                                        "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
        static_assert(sizeof kTabs - 1 == kTabRoom);
        std::memcpy(out, kTabs, kTabRoom);
        return out + count;
    }

    /// The units [start, start + count) of the text, entity characters escaped with escape.
    void Text(ZeTextRef text, int32_t start, int32_t count, bool escape)
    {
        if (count <= 0)
            return;
        if (text.narrow)
            Units(reinterpret_cast<const uint8_t*>(text.narrow) + start, count, escape);
        else
            Units(text.wide + start, count, escape);
    }
    template <int N> void Text(const ZeStringT<N>& text, bool escape) { Text(text.Ref(), 0, text.Length(), escape); }

    /// before, the name, then after (each at most two bytes), as one write when the name is known.
    template <int N, size_t B, size_t A>
    void Name(const ZeStringT<N>& name, const char (&before)[B], const char (&after)[A])
    {
        // A tree repeats a few names over and over, and a name object stays unchanged while its
        // tree is written (interned names are shared by every element or attribute of that name):
        // their bytes are remembered by the address of the name. A remembered name is not empty.
        static_assert(B <= 3 && A <= 3, "short markup around names");
        NameBytes& known = KnownName(&name);
        if (known.key == &name)
        {
            char* out = Room(sizeof known.bytes + 4);
            std::memcpy(out, before, B - 1);
            out += B - 1;
            std::memcpy(out, known.bytes, sizeof known.bytes);
            out += known.size;
            std::memcpy(out, after, A - 1);
            m_size = static_cast<size_t>(out + A - 1 - m_buffer);
            return;
        }
        if (name.IsEmpty())
            ThrowEmptyName();
        Bytes(before, B - 1);
        const char* const buffer = m_buffer;
        const size_t start = m_size;
        WriteName(name);
        // Remembered only when all its bytes are in this buffer (none went to a held one).
        if (m_buffer == buffer && m_size - start <= sizeof known.bytes)
        {
            known.key = &name;
            known.size = static_cast<uint32_t>(m_size - start);
            std::memcpy(known.bytes, m_buffer + start, known.size);
        }
        Bytes(after, A - 1);
    }

    template <int N> void WriteName(const ZeStringT<N>& name)
    {
        // Most names are plain ASCII names, written as they are; anything else (an underscore,
        // which may open an escape, included) goes through ZeXMLEscapeName.
        const ZeTextRef ref = name.Ref();
        for (int32_t i = 0; i < ref.length; ++i)
        {
            const char16_t c = ref.At(i);
            const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u':';
            const bool other = (c >= u'0' && c <= u'9') || c == u'-' || c == u'.';
            if (!(letter || (i > 0 && other)))
            {
                Text(ZeXMLEscapeName(ZeString(name)), false);
                return;
            }
        }
        Text(ref, 0, ref.length, false);
    }

    /// "<", the name and the attributes, as both layouts write them.
    void OpeningTag(const ZeXMLElement& element)
    {
        Name(element.GetName(), "<", "");
        Attributes(element);
    }

    /// The indent and "<" and the name, or "</" and the name and ">" and the line's end, in one
    /// piece when the name is remembered; false when it is not (nothing is written then).
    template <size_t B, size_t A>
    bool KnownTagLine(const ZeString& name, int32_t depth, const char (&before)[B], const char (&after)[A])
    {
        const NameBytes& known = KnownName(&name);
        if (known.key != &name || depth > static_cast<int32_t>(kTabRoom))
            return false;
        char* out = TabsAt(Room(kTabRoom + B + A + sizeof known.bytes), depth);
        std::memcpy(out, before, B - 1);
        std::memcpy(out + B - 1, known.bytes, sizeof known.bytes);
        out += B - 1 + known.size;
        std::memcpy(out, after, A - 1);
        m_size = static_cast<size_t>(out + A - 1 - m_buffer);
        return true;
    }

    /// The attributes of an element's tag, each with a space before it.
    void Attributes(const ZeXMLElement& element)
    {
        for (const ZeXMLAttribute& a : element.GetAttributeList())
        {
            // A number under a remembered name is written with one reservation and one update of
            // the size: each update is read back by the next write, which waits for it.
            const auto& name = a.GetName().Text();
            const ZeVariant& value = a.GetValue();
            const NameBytes& known = KnownName(&name);
            if (known.key == &name && IsNumber(value.GetType()))
            {
                char* out = Room(sizeof known.bytes + 4 + ze::detail::kDoubleTextRoom);
                *out = ' ';
                std::memcpy(out + 1, known.bytes, sizeof known.bytes);
                out += 1 + known.size;
                std::memcpy(out, "=\"", 2);
                out += 2;
                out += WriteNumber(value, out);
                *out = '"';
                m_size = static_cast<size_t>(out + 1 - m_buffer);
                continue;
            }
            if (known.key == &name && value.GetType() == ZeVariantType::Text)
            {
                const ZeTextRef ref = value.GetTextRef();
                if (ref.narrow != nullptr && ref.length <= kShortText)
                {
                    char* out = Room(sizeof known.bytes + 4 + ReservedRoom(ref.length));
                    *out = ' ';
                    std::memcpy(out + 1, known.bytes, sizeof known.bytes);
                    out += 1 + known.size;
                    std::memcpy(out, "=\"", 2);
                    out =
                        UnitsAt(out + 2, reinterpret_cast<const uint8_t*>(ref.narrow), ref.length, true, Reserved::Yes);
                    *out = '"';
                    m_size = static_cast<size_t>(out + 1 - m_buffer);
                    continue;
                }
            }
            Name(name, " ", "=\"");
            Value(value, '"');
        }
    }

    static bool IsNumber(ZeVariantType type) noexcept
    {
        return type != ZeVariantType::Text && type != ZeVariantType::Buffer;
    }

    /// A value's text as ZeVariant::ToString gives it, entity characters escaped, written straight
    /// into the buffer: numbers formatted in place (their texts hold nothing to escape), texts read
    /// where they lie. The closing byte, when not 0, follows the text.
    void Value(const ZeVariant& value, char closing)
    {
        switch (value.GetType())
        {
        case ZeVariantType::Int64:
        case ZeVariantType::Int32:
        case ZeVariantType::Int16:
        case ZeVariantType::Int8:
        case ZeVariantType::Float:
        case ZeVariantType::Double:
        {
            char* out = Room(ze::detail::kDoubleTextRoom + 1);
            out += WriteNumber(value, out);
            *out = closing;
            m_size = static_cast<size_t>(out + (closing != 0) - m_buffer);
            return;
        }
        case ZeVariantType::Text:
        {
            const ZeTextRef ref = value.GetTextRef();
            Text(ref, 0, ref.length, true);
            break;
        }
        case ZeVariantType::Buffer: Text(value.ToString(), true); break;
        }
        if (closing != 0)
            Byte(closing);
    }

    /// The text ToString gives for a number into out (kDoubleTextRoom bytes); returns its length.
    static int32_t WriteNumber(const ZeVariant& value, char* out) noexcept
    {
        switch (value.GetType())
        {
        case ZeVariantType::Float:
        {
            const double d = value.ToDouble();
            const int32_t n = QuickFixed6(d, out);
            return n > 0 ? n : ze::detail::WriteDouble(out, d, 6);
        }
        case ZeVariantType::Double:
        {
            const double d = value.ToDouble();
            const int32_t n = QuickGeneral12(d, out);
            return n > 0 ? n : ze::detail::WriteDouble(out, d, 12);
        }
        default:
            return static_cast<int32_t>(std::to_chars(out, out + ze::detail::kDoubleTextRoom, value.ToInt64()).ptr -
                                        out);
        }
    }

    /// The scaled value a * scale rounded to the nearest integer, when the one rounding of the
    /// product cannot have moved it across a half (the exact product is not near a tie); else -1.
    static int64_t RoundScaled(double a, double scale) noexcept
    {
        const double x = a * scale;
        const double whole = std::floor(x);
        const double fraction = x - whole;
        if (std::fabs(fraction - 0.5) <= x * 0x1p-52)
            return -1;
        return static_cast<int64_t>(whole) + (fraction > 0.5 ? 1 : 0);
    }

    /// The text WriteDouble gives with 6 decimals ("%.6f" after values below 0.000001 become 0),
    /// built from one scaled product where that rounds surely; 0 where WriteDouble must decide.
    static int32_t QuickFixed6(double value, char* out) noexcept
    {
        const double a = std::fabs(value);
        if (a < 0.000001)
        {
            std::memcpy(out, "0.000000", 8);
            return 8;
        }
        if (!(a < 1e9))
            return 0;
        const int64_t scaled = RoundScaled(a, 1e6);
        if (scaled < 0)
            return 0;
        char* p = out;
        if (value < 0)
            *p++ = '-';
        p = std::to_chars(p, p + 24, scaled / 1000000).ptr;
        *p++ = '.';
        WriteSixDigits(p, static_cast<uint32_t>(scaled % 1000000));
        return static_cast<int32_t>(p + 6 - out);
    }

    /// The text WriteDouble gives with 12 digits ("%.12g") for values whose text has no exponent,
    /// from one product scaled by an exact power of ten; 0 where WriteDouble must decide.
    static int32_t QuickGeneral12(double value, char* out) noexcept
    {
        static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        const double a = std::fabs(value);
        if (!(a >= 1e-4 && a < 1e12))
            return 0;
        // exponent: the power of ten of the leading digit; twelve digits are a * 10^(11 - exponent).
        // Counted on the integer part, or against the tenths down to 1e-4; a value the product
        // shows to be in another decade goes to WriteDouble.
        int32_t exponent = 0;
        if (a >= 1.0)
        {
            for (auto whole = static_cast<uint64_t>(a); whole >= 10; whole /= 10)
                ++exponent;
        }
        else
        {
            static constexpr double kTenths[] = {1.0, 1e-1, 1e-2, 1e-3};
            exponent = -1;
            while (exponent > -4 && a < kTenths[-exponent])
                --exponent;
        }
        const double scale = kPowers[11 - exponent];
        if (!(a * scale >= 1e11 && a * scale < 1e12))
            return 0;
        const int64_t scaled = RoundScaled(a, scale);
        if (scaled < 0 || scaled >= 1000000000000)
            return 0;
        char digits[12];
        WriteSixDigits(digits, static_cast<uint32_t>(scaled / 1000000));
        WriteSixDigits(digits + 6, static_cast<uint32_t>(scaled % 1000000));
        int32_t last = 11;
        while (digits[last] == '0')
            --last;
        char* p = out;
        if (value < 0)
            *p++ = '-';
        if (exponent >= 0)
        {
            std::memcpy(p, digits, static_cast<size_t>(exponent + 1));
            p += exponent + 1;
            if (last > exponent)
            {
                *p++ = '.';
                std::memcpy(p, digits + exponent + 1, static_cast<size_t>(last - exponent));
                p += last - exponent;
            }
        }
        else
        {
            *p++ = '0';
            *p++ = '.';
            for (int32_t k = -1; k > exponent; --k)
                *p++ = '0';
            std::memcpy(p, digits, static_cast<size_t>(last + 1));
            p += last + 1;
        }
        return static_cast<int32_t>(p - out);
    }

    /// The lines of an element's value in the indented layout, each at depth tabs: the escaped text
    /// cut as ForEachValueLine cuts it. The cuts are found on the unescaped text, each entity
    /// character counted at its escaped length; spaces are never escaped, so they are the same
    /// spaces.
    void ValueLines(const ZeTextRef& text, int32_t depth)
    {
        const int32_t length = text.length;
        const auto line = [&](int32_t start, int32_t count)
        {
            Tabs(depth);
            Text(text, start, count, true);
            EndLine();
        };
        // Most values fit one line. Every unit is at least one byte of the output, so a line of at
        // most kValueLineLength bytes is not longer in escaped units either: it is kept. Otherwise
        // it is taken back (nothing has left the buffer) and the text is measured.
        if (length <= kValueLineLength)
        {
            if (text.narrow != nullptr && depth <= static_cast<int32_t>(kTabRoom))
            {
                // An 8-bit text goes out through one local position, in room for its longest form;
                // the size moves only when the line is kept.
                char* const start = TabsAt(Room(kTabRoom + ReservedRoom(length) + 1), depth);
                char* const end =
                    UnitsAt(start, reinterpret_cast<const uint8_t*>(text.narrow), length, true, Reserved::Yes);
                if (end - start <= kValueLineLength)
                {
                    if (length > 0)
                    {
                        *end = '\n';
                        m_size = static_cast<size_t>(end + 1 - m_buffer);
                        LineEnded();
                    }
                    return;
                }
            }
            else
            {
                // Room for the whole line first, so that it can be taken back from this buffer.
                Room(kLineRoom);
                const size_t mark = m_size;
                Tabs(depth);
                const size_t start = m_size;
                Text(text, 0, length, true);
                if (m_size - start <= static_cast<size_t>(kValueLineLength))
                {
                    if (length > 0)
                        EndLine();
                    else
                        m_size = mark;
                    return;
                }
                m_size = mark;
            }
            if (EscapedLength(text, 0, length, kValueLineLength) <= kValueLineLength)
            {
                line(0, length);
                return;
            }
        }
        const auto width = [this](char16_t c) -> int64_t { return c < 256 ? m_widths[c] : 1; };
        // A cut takes a space as one unit of the escaped length: an escaped space would leave the
        // rest counted that much longer at every cut.
        const int64_t drift = width(u' ') - 1;
        int64_t drifted = 0;
        int32_t v = 0;
        // The first byte from v on that is escaped or beyond ASCII, once looked for.
        int32_t special = -1;
        for (;;)
        {
            // The rest is cut while its escaped length passes a line; it does at once when it has
            // more units than a line.
            const int32_t rest = length - v;
            if (rest <= kValueLineLength &&
                EscapedLength(text, v, rest, kValueLineLength) + drifted <= kValueLineLength)
                break;
            // The cut: the first space at which the escaped length from v reaches a line. In a
            // stretch of plain ASCII with nothing to escape, that is the first space a line's
            // units on, and the line is its bytes as they are.
            int32_t j = -1;
            const auto* narrow = reinterpret_cast<const uint8_t*>(text.narrow);
            if (narrow != nullptr && rest > kValueLineLength)
            {
                const int32_t cut = NextSpace(narrow, v + kValueLineLength, length);
                if (special < v)
                    special = FirstSpecialByte(narrow, v, length);
                if (cut <= special)
                    j = cut;
            }
            if (j < 0)
            {
                j = v;
                for (int64_t escaped = 0; j < length && (escaped < kValueLineLength || text.At(j) != u' ');)
                    escaped += width(text.At(j++));
            }
            else if (j < length && depth <= static_cast<int32_t>(kTabRoom))
            {
                // Its tabs, bytes and line end in one room.
                const auto count = static_cast<size_t>(j - v);
                char* const start = TabsAt(Room(kTabRoom + count + 1), depth);
                CopyLine(start, narrow + v, count);
                start[count] = '\n';
                m_size = static_cast<size_t>(start + count + 1 - m_buffer);
                LineEnded();
                v = j + 1;
                drifted += drift;
                continue;
            }
            if (j >= length)
                break;
            line(v, j - v);
            v = j + 1;
            drifted += drift;
        }
        if (v < length)
            line(v, length - v);
    }

    /// The first space of the bytes [from, count), or count. Words are short: the sixteen bytes at
    /// from mostly hold it, told without a call.
    static int32_t NextSpace(const uint8_t* bytes, int32_t from, int32_t count) noexcept
    {
        if (count - from >= 16)
        {
            ByteVector v;
            std::memcpy(&v, bytes + from, sizeof v);
            const auto spaces = v == uint8_t(' ');
            uint64_t halves[2];
            std::memcpy(halves, &spaces, sizeof halves);
            if (halves[0] != 0)
                return from + __builtin_ctzll(halves[0]) / 8;
            if (halves[1] != 0)
                return from + 8 + __builtin_ctzll(halves[1]) / 8;
        }
        const void* space = std::memchr(bytes + from, ' ', static_cast<size_t>(count - from));
        return space ? static_cast<int32_t>(static_cast<const uint8_t*>(space) - bytes) : count;
    }

    /// Copies count bytes (at least 48: a cut line is longer than kValueLineLength) sixteen at a
    /// time, the last sixteen ending at the last byte.
    static_assert(kValueLineLength >= 48);
    static void CopyLine(char* out, const uint8_t* bytes, size_t count) noexcept
    {
        // The first 48 bytes without a test: a cut line is longer.
        ByteVector v;
        for (size_t k = 0; k < 48; k += 16)
        {
            std::memcpy(&v, bytes + k, sizeof v);
            std::memcpy(out + k, &v, sizeof v);
        }
        for (size_t k = 48; k + 16 < count; k += 16)
        {
            std::memcpy(&v, bytes + k, sizeof v);
            std::memcpy(out + k, &v, sizeof v);
        }
        std::memcpy(&v, bytes + count - 16, sizeof v);
        std::memcpy(out + count - 16, &v, sizeof v);
    }

    /// The first of the bytes [from, count) that is escaped or beyond ASCII; count when there is none.
    int32_t FirstSpecialByte(const uint8_t* bytes, int32_t from, int32_t count) const noexcept
    {
        int32_t i = from;
        // The vector test compares with every escaped ASCII character when it holds them all; the
        // bytes beyond ASCII it tells by their top bit. A block with no byte in the ranges of the
        // escaped characters, those below a space and the others, needs no compare with each of
        // them: text is mostly letters and spaces.
        if (m_vectorEscape)
        {
            ze::detail::ByteRanges ranges;
            for (int k = 0; k < 2; ++k)
            {
                const bool any = m_specialLow[k] <= m_specialHigh[k];
                ranges.first[k] = _mm_set1_epi8(static_cast<char>(any ? m_specialLow[k] : 0x80));
                ranges.span[k] = _mm_set1_epi8(static_cast<char>(any ? m_specialHigh[k] - m_specialLow[k] : 0));
            }
            for (;;)
            {
                // Blocks of 64 without a byte in the ranges, then up to four blocks of sixteen
                // from the first that has one, each compared exactly when it has.
                i = skipPlainBlocks(bytes, i, count, ranges);
                const int32_t stop = std::min(count, i + 64);
                bool found = false;
                for (; stop - i >= 16; i += 16)
                {
                    const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
                    if (_mm_movemask_epi8(ze::detail::OutsideLanes(w, ranges)) == 0)
                        continue;
                    ByteVector v;
                    std::memcpy(&v, bytes + i, sizeof v);
                    uint64_t halves[2];
                    auto near = v >= uint8_t(0x80);
                    for (int32_t k = 0; k < m_specialCount; ++k)
                        near |= v == m_byteSpecials[k];
                    std::memcpy(halves, &near, sizeof halves);
                    if ((halves[0] | halves[1]) != 0)
                    {
                        found = true;
                        break;
                    }
                }
                if (found || count - i < 16)
                    break;
            }
        }
        for (; i < count; ++i)
            if (bytes[i] >= 0x80 || m_isEscaped[bytes[i]])
                return i;
        return count;
    }

    /// The escaped length of the units [start, start + count) of the text, counted until it passes
    /// stop.
    int64_t EscapedLength(ZeTextRef text, int32_t start, int32_t count, int64_t stop) const noexcept
    {
        if (text.narrow != nullptr)
            return EscapedLength(reinterpret_cast<const uint8_t*>(text.narrow) + start, count, stop);
        return EscapedLength(text.wide + start, count, stop);
    }
    template <class Unit> int64_t EscapedLength(const Unit* units, int32_t count, int64_t stop) const noexcept
    {
        int64_t total = 0;
        for (int32_t i = 0; i < count && total <= stop; ++i)
        {
            const uint32_t c = units[i];
            total += c < 256 ? m_widths[c] : 1;
        }
        return total;
    }

    void ClosingTag(const ZeXMLElement& element) { Name(element.GetName(), "</", ">"); }

    /// Ends a line; hands the buffer to the target once it holds a large piece.
    ///
    /// The writer checks each element as it comes (its name, its level, its attributes' names, in
    /// the order CheckWritable does), so a tree whose text fits kHeld bytes (kEarlyCheck for a tree
    /// of long texts) is written with one walk and refused before a byte reaches the target. A larger
    /// one is checked whole by CheckWritable
    /// before its first piece goes out, and then goes out in pieces of kPiece bytes.
    void EndLine()
    {
        Byte('\n');
        LineEnded();
    }
    /// The bytes of a line's end and then EndLine's hand-over, with one update of the size.
    template <size_t L> void EndLineWith(const char (&bytes)[L])
    {
        std::memcpy(Room(L - 1), bytes, L - 1);
        m_size += L - 1;
        LineEnded();
    }
    /// What EndLine does after its byte.
    void LineEnded()
    {
        if (m_heldSize + m_size >= m_flushAt)
            HandOver();
    }
    /// What LineEnded does once the buffer holds a piece's worth.
    [[gnu::noinline]] void HandOver()
    {
        if (!m_checked)
        {
            // A tree of long texts is checked once its first bytes show it (the check walks the
            // elements, few for their bytes) and then goes out in pieces that stay in the cache;
            // a tree of many short elements is held on, whose check would cost more.
            const size_t held = m_heldSize + m_size;
            if (held < kHeld && held < kTextHeavy * m_elements)
            {
                m_flushAt = kHeld;
                return;
            }
            CheckWritable(m_root, 1);
            m_checked = true;
            m_flushAt = kPiece;
        }
        Flush();
    }

    /// The checks of CheckWritable for one element at level (the root is 1), before its tag.
    void Check(const ZeXMLElement& element, int32_t level)
    {
        ++m_elements;
        if (element.GetName().IsEmpty())
            ThrowEmptyName();
        if (level > ZeXMLElement::kMaxDepth)
            throw ZeException(ZeString(), "XML tree is nested too deeply.", ZeErrorCode::General);
    }

    void Indented(const ZeXMLElement& element, int32_t depth)
    {
        Check(element, ++m_level);
        if (!KnownTagLine(element.GetName(), depth, "<", ""))
        {
            Tabs(depth);
            Name(element.GetName(), "<", "");
        }
        Attributes(element);
        const ZeVariant& value = element.GetValue();
        const bool hasValue = !value.IsEmpty();
        if (element.GetSubItemCount() == 0 && !hasValue)
        {
            EndLineWith("/>\n");
            --m_level;
            return;
        }
        EndLineWith(">\n");
        if (hasValue)
        {
            switch (value.GetType())
            {
            case ZeVariantType::Text: ValueLines(value.GetTextRef(), depth + 1); break;
            case ZeVariantType::Buffer:
            {
                const ZeString text = value.ToString();
                ValueLines(text.Ref(), depth + 1);
                break;
            }
            default:
            {
                char number[ze::detail::kDoubleTextRoom];
                ZeTextRef ref;
                ref.narrow = number;
                ref.length = WriteNumber(value, number);
                ValueLines(ref, depth + 1);
            }
            }
        }
        for (const ZeXMLElement& e : element.GetSubItemList())
            Indented(e, std::min(depth + 1, kMaxIndent));
        if (KnownTagLine(element.GetName(), depth, "</", ">\n"))
            LineEnded();
        else
        {
            Tabs(depth);
            ClosingTag(element);
            EndLine();
        }
        --m_level;
    }

    void Compact(const ZeXMLElement& element, int32_t depth)
    {
        Check(element, depth + 1);
        OpeningTag(element);
        const bool endsLine = depth <= 1;
        const ZeVariant& value = element.GetValue();
        if (element.GetSubItemCount() == 0 && value.IsEmpty())
        {
            Bytes("/>", 2);
            if (endsLine)
                EndLine();
            return;
        }
        Byte('>');
        if (!value.IsEmpty())
            Value(value, 0);
        for (const ZeXMLElement& e : element.GetSubItemList())
            Compact(e, depth + 1);
        ClosingTag(element);
        if (endsLine)
            EndLine();
    }

private:
    static constexpr size_t kPiece = 65536;

    using NameBytes = ze::detail::WrittenNames<char>::Slot;
    /// The slot that remembers the bytes of the name at this address.
    NameBytes& KnownName(const void* name) noexcept { return m_names.For(name); }

    /// The longest indent written as one fixed-size copy.
    static constexpr size_t kTabRoom = 64;
    /// Texts up to this length are written with one reservation of their longest form.
    static constexpr int32_t kShortText = 256;
    static constexpr size_t kHeld = size_t(64) << 20;
    /// After this many bytes, a tree whose elements took kTextHeavy bytes each or more so far is
    /// checked whole and goes out in pieces rather than held in memory and read back.
    static constexpr size_t kEarlyCheck = size_t(1) << 20;
    static constexpr size_t kTextHeavy = 256;
    /// Size of the buffers that hold a large tree's text until it goes out.
    static constexpr size_t kChunk = size_t(1) << 20;
    /// Room for a value line of the indented layout: its tabs and kValueLineLength units at their
    /// longest escaped form.
    static constexpr size_t kLineRoom = 64 + 8 * kValueLineLength;

    /// Room for count more bytes at the end of the buffer (not yet counted in its size).
    char* Room(size_t count)
    {
        if (m_capacity - m_size < count)
            NextBuffer(count);
        return m_buffer + m_size;
    }

    /// A buffer with room for count bytes. A buffer that holds bytes is kept as it is and a new one
    /// follows it: held text is never moved, so a large tree costs no growing copies (which, in a
    /// heap that many loads have cut up, cost more than writing the text).
    void NextBuffer(size_t count)
    {
        if (m_memory != nullptr)
        {
            // The stream's block grows by its own rule, to the next power of two (realloc keeps
            // the bytes written so far).
            m_memory->SetCapacity(m_memoryBase + static_cast<int64_t>(m_size + count));
            m_buffer = reinterpret_cast<char*>(m_memory->GetData()) + m_memoryBase;
            m_capacity = static_cast<size_t>(m_memory->GetCapacity() - m_memoryBase);
            return;
        }
        const size_t capacity = std::max(count, m_buffer == nullptr ? kPiece + 4096 : kChunk);
        void* buffer = std::malloc(capacity);
        if (buffer == nullptr)
            throw std::bad_alloc();
        if (m_size > 0)
        {
            try
            {
                m_held.push_back({m_buffer, m_size});
            }
            catch (...)
            {
                std::free(buffer);
                throw;
            }
            m_heldSize += m_size;
        }
        else
            std::free(m_buffer);
        m_buffer = static_cast<char*>(buffer);
        m_capacity = capacity;
        m_size = 0;
    }

    /// Sixteen bytes of units as one vector: the lane type, and the store of plain ASCII lanes.
    template <class Unit> struct Block;

    /// True when none of the block's units is at or above 0x80 or, with escape, an escaped one.
    template <class Unit> bool PlainBlock(const Unit* units, bool escape) const noexcept
    {
        typename Block<Unit>::Vector v;
        std::memcpy(&v, units, sizeof v);
        return PlainVector<Unit>(v, escape);
    }
    template <class Unit> bool PlainVector(typename Block<Unit>::Vector v, bool escape) const noexcept
    {
        using Vector = typename Block<Unit>::Vector;
        using Lane = typename Block<Unit>::Lane;
        if (escape && !m_vectorEscape)
            return false;
        auto bad = v >= Lane(0x80);
        if (escape && m_usualSpecials)
            bad |= (v == Lane('\n')) | (v == Lane('"')) | ((v & Lane(~Lane(1))) == Lane('&')) |
                   ((v & Lane(~Lane(2))) == Lane('<'));
        else if (escape)
        {
            const Vector* const specials = Block<Unit>::Specials(*this);
            for (int32_t k = 0; k < m_specialCount; ++k)
                bad |= v == specials[k];
        }
        uint64_t halves[2];
        std::memcpy(halves, &bad, sizeof halves);
        return (halves[0] | halves[1]) == 0;
    }

    /// Whether count (1 to 15) bytes are plain, tested as one vector built in registers from two
    /// pieces that overlap and together cover them (a vector stored in memory piece by piece and
    /// read back whole would wait for the pieces); if so, writes them to out.
    template <class Unit> bool PlainShortBytes(const Unit* units, int32_t count, bool escape, char* out) const noexcept
    {
        const auto n = static_cast<size_t>(count);
        if (n >= 8)
            return PlainPieces<uint64_t>(units, n, escape, out);
        if (n >= 4)
            return PlainPieces<uint32_t>(units, n, escape, out);
        if (n >= 2)
            return PlainPieces<uint16_t>(units, n, escape, out);
        return PlainPieces<uint8_t>(units, n, escape, out);
    }
    /// The first and the last Piece of the n bytes (sizeof(Piece) <= n < 2 * sizeof(Piece)).
    template <class Piece, class Unit>
    bool PlainPieces(const Unit* units, size_t n, bool escape, char* out) const noexcept
    {
        typedef Piece Vector __attribute__((vector_size(16)));
        Piece first;
        Piece last;
        std::memcpy(&first, units, sizeof first);
        std::memcpy(&last, units + n - sizeof last, sizeof last);
        // Every lane but one holds the first piece; repeated bytes of the text change nothing.
        Vector v = Vector{} + first;
        v[1] = last;
        if (!PlainVector<Unit>(reinterpret_cast<ByteVector>(v), escape))
            return false;
        std::memcpy(out, &first, sizeof first);
        std::memcpy(out + n - sizeof last, &last, sizeof last);
        return true;
    }

    /// Copies count (1 to a block less one) units into a block, the rest of it filled with the
    /// first unit, in a few fixed-size copies that may overlap.
    template <class Unit>
    static void PadShort(const Unit* units, int32_t count, Unit (&padded)[Block<Unit>::kLanes]) noexcept
    {
        for (Unit& lane : padded)
            lane = units[0];
        ze::detail::CopyShortBytes(padded, units, static_cast<size_t>(count) * sizeof(Unit));
    }

    /// Writes the units in one pass: ASCII as it is, entity characters as their entities, and
    /// runs of other characters through the UTF-8 encoder (which keeps surrogate pairs whole).
    template <class Unit> void Units(const Unit* units, int32_t count, bool escape)
    {
        // Three bytes per unit hold every UTF-8 form, and a whole block more lets a short run be
        // stored as a block; entities ask for more room as they come.
        char* const out = Room(3 * static_cast<size_t>(count) + Block<Unit>::kLanes);
        m_size = static_cast<size_t>(UnitsAt(out, units, count, escape, Reserved::No) - m_buffer);
    }

    /// Whether the room for a text's longest form (ReservedRoom) was taken before it is written.
    enum class Reserved
    {
        No,
        Yes,
    };
    /// Room for count 8-bit units at their longest escaped or encoded form and a block more.
    size_t ReservedRoom(int32_t count) const noexcept
    {
        return static_cast<size_t>(count) * m_widestUnit + sizeof(ByteVector);
    }

    /// Writes the units at out, which has room for three bytes a unit and a block more (all of
    /// ReservedRoom with Reserved::Yes), and returns the end of what it wrote. Without the whole
    /// room an entity takes more as it comes, which may move the writing to a new buffer (the
    /// size is then brought up to out first).
    template <class Unit> char* UnitsAt(char* out, const Unit* units, int32_t count, bool escape, Reserved reserved)
    {
        const bool* const escaped = escape ? m_isEscaped : m_isNotEscaped;
        constexpr int32_t kLanes = Block<Unit>::kLanes;
        int32_t i = 0;
        int32_t checked = 0;
        while (i < count)
        {
            // Sixteen bytes at a time while they hold nothing to escape or encode; a block that
            // does goes unit by unit below.
            if (i >= checked)
            {
                while (count - i >= kLanes && PlainBlock(units + i, escape))
                {
                    Block<Unit>::Store(units + i, out);
                    out += kLanes;
                    i += kLanes;
                }
                if (i >= count)
                    break;
                // The rest is shorter than a block (or the block above was not plain). A plain rest
                // is tested as one block too: the last whole block of the text, which overlaps units
                // already written with the same bytes, or for a short text a copy of it padded with
                // its first unit (which changes nothing: that unit is in the text).
                if (count - i < kLanes)
                {
                    if (count >= kLanes)
                    {
                        const int32_t back = i - (count - kLanes);
                        if (PlainBlock(units + count - kLanes, escape))
                        {
                            Block<Unit>::Store(units + count - kLanes, out - back);
                            out += count - i;
                            break;
                        }
                    }
                    else if constexpr (sizeof(Unit) == 1)
                    {
                        if (PlainShortBytes(units, count, escape, out))
                        {
                            out += count;
                            break;
                        }
                    }
                    else
                    {
                        Unit padded[kLanes];
                        PadShort(units, count, padded);
                        if (PlainBlock(padded, escape))
                        {
                            Block<Unit>::Store(padded, out);
                            out += count;
                            break;
                        }
                    }
                }
                checked = i + kLanes;
            }
            const uint32_t c = units[i];
            if (c < 0x80 && !escaped[c])
            {
                *out++ = static_cast<char>(c);
                ++i;
                continue;
            }
            if (c < 256 && escaped[c])
            {
                const size_t length = m_escapeLengths[c];
                if (reserved == Reserved::No)
                {
                    m_size = static_cast<size_t>(out - m_buffer);
                    out = Room(length + 2 + 3 * static_cast<size_t>(count - i) + kLanes);
                }
                *out++ = '&';
                std::memcpy(out, m_escapes[c], length);
                out += length;
                *out++ = ';';
                ++i;
                continue;
            }
            int32_t j = i + 1;
            while (j < count && units[j] >= 0x80 && !(units[j] < 256 && escaped[units[j]]))
                ++j;
            ZeTextRef part;
            part.length = j - i;
            if constexpr (sizeof(Unit) == 1)
                part.narrow = reinterpret_cast<const char*>(units + i);
            else
                part.wide = reinterpret_cast<const char16_t*>(units + i);
            out += ze::detail::EncodeUTF8(part, false, reinterpret_cast<uint8_t*>(out));
            i = j;
        }
        return out;
    }

    void Flush()
    {
        if (m_memory != nullptr)
        {
            m_memory->SetSize(m_memoryBase + static_cast<int64_t>(m_size));
            m_memory->Seek(0, ZeSeekOrigin::End);
            m_memoryBase += static_cast<int64_t>(m_size);
            m_buffer += m_size;
            m_capacity -= m_size;
            m_size = 0;
            return;
        }
        for (const Piece& piece : m_held)
            m_target.Write(piece.bytes, static_cast<int64_t>(piece.size));
        for (const Piece& piece : m_held)
            std::free(piece.bytes);
        m_held.clear();
        m_heldSize = 0;
        if (m_size > 0)
            m_target.Write(m_buffer, static_cast<int64_t>(m_size));
        m_size = 0;
    }

    ZeStream& m_target;
    /// The memory stream whose spare room the text is written into (then m_buffer lies in its
    /// block at the offset m_memoryBase, its size so far), else null.
    ZeMemoryStream* m_memory = nullptr;
    int64_t m_memoryBase = 0;
    /// The capacity of the stream's block before the text.
    int64_t m_memoryCapacity = 0;
    /// The escaped ASCII characters, which the vector test compares with.
    static constexpr int32_t kMaxSpecials = 8;
    ByteVector m_byteSpecials[kMaxSpecials] = {};
    /// The lowest and highest of the escaped ASCII characters the vector test compares with, below
    /// a space and from it on (an empty range when there are none).
    uint8_t m_specialLow[2] = {0x7F, 0x7F};
    uint8_t m_specialHigh[2] = {0, 0};
    UnitVector m_unitSpecials[kMaxSpecials] = {};
    int32_t m_specialCount = 0;
    bool m_vectorEscape = true;
    /// The escaped ASCII characters are those of the usual entities, and no others.
    bool m_usualSpecials = false;
    const char* m_escapes[256] = {};
    size_t m_escapeLengths[256] = {};
    bool m_isEscaped[256] = {};
    bool m_isNotEscaped[256] = {};
    /// The most bytes one 8-bit unit can become: its UTF-8 form or its entity.
    size_t m_widestUnit = 3;
    /// The escaped length of each character below 256.
    uint8_t m_widths[256];
    const ZeXMLElement& m_root;
    /// Full buffers, in order, waiting to go out before the current one.
    struct Piece
    {
        char* bytes;
        size_t size;
    };
    std::vector<Piece> m_held;
    size_t m_heldSize = 0;
    char* m_buffer = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
    /// The buffer goes out once it holds this much: kEarlyCheck, then kHeld until the tree is
    /// checked, then kPiece.
    size_t m_flushAt = kEarlyCheck;
    bool m_checked = false;
    /// The elements written so far.
    size_t m_elements = 0;
    /// Level of the element being written in the indented layout (the root is 1).
    int32_t m_level = 0;
    ze::detail::WrittenNames<char> m_names;
};

template <> struct XMLTextWriter::Block<uint8_t>
{
    using Vector = ByteVector;
    using Lane = uint8_t;
    static constexpr int32_t kLanes = 16;
    static const Vector* Specials(const XMLTextWriter& writer) noexcept { return writer.m_byteSpecials; }
    static void Store(const uint8_t* units, char* out) noexcept { std::memcpy(out, units, kLanes); }
};

template <> struct XMLTextWriter::Block<char16_t>
{
    using Vector = UnitVector;
    using Lane = uint16_t;
    static constexpr int32_t kLanes = 8;
    static const Vector* Specials(const XMLTextWriter& writer) noexcept { return writer.m_unitSpecials; }
    static void Store(const char16_t* units, char* out) noexcept
    {
        UnitVector v;
        std::memcpy(&v, units, sizeof v);
        const HalfByteVector bytes = __builtin_convertvector(v, HalfByteVector);
        std::memcpy(out, &bytes, kLanes);
    }
};
} // namespace

// [SECTION] the writers' entries ----------------------------------------------------------------------

void ZeXMLElement::SaveXML(ZeStream& target, bool compress, bool compact) const
{
    // The writer builds its own table of escapes from the entities: the shared table does.
    const ZeXMLEntities& entities = ZeXMLEntities::GetShared();
    if (compress)
    {
        // Checked before the zlib layer writes its header.
        CheckWritable(*this, 1);
        ZeZLIBStream zlib;
        zlib.Open(&target, true, 100);
        XMLTextWriter writer(zlib, entities, *this);
        writer.Compact(*this, 0);
        writer.Finish();
        zlib.Finish();
        zlib.Close();
        return;
    }
    XMLTextWriter writer(target, entities, *this);
    writer.Bytes(kDeclaration, sizeof kDeclaration - 1);
    writer.EndLine();
    if (compact)
        writer.Compact(*this, 0);
    else
        writer.Indented(*this, 0);
    writer.Finish();
}

void ZeXMLElement::WriteIndented(ZeTextStream& text, const ZeXMLEntities& entities, int32_t depth) const
{
    ZeString indent;
    for (int32_t i = 0; i < depth; ++i)
        indent.AppendChar(u'\t');
    ZeString line = indent;
    line.Append(OpeningTag(*this, entities));
    const bool hasValue = !m_value.IsEmpty();
    if (m_subItems.IsEmpty() && !hasValue)
    {
        line.AppendAscii("/>", 2);
        text.WriteLine(line);
        return;
    }
    line.AppendChar(u'>');
    text.WriteLine(line);

    if (hasValue)
    {
        const ZeString value = entities.Escape(m_value.ToString());
        ForEachValueLine(value,
                         [&](int32_t start, int32_t count)
                         {
                             ZeString piece = indent;
                             piece.AppendChar(u'\t');
                             piece.Append(value.Mid(start, count));
                             text.WriteLine(piece);
                         });
    }

    for (const ZeXMLElement& e : m_subItems)
        e.WriteIndented(text, entities, std::min(depth + 1, kMaxIndent));

    line = indent;
    line.Append(ClosingTag(*this));
    text.WriteLine(line);
}

void ZeXMLElement::WriteCompact(ZeTextStream& text, const ZeXMLEntities& entities, int32_t depth) const
{
    ZeString out = OpeningTag(*this, entities);
    const bool endsLine = depth <= 1;
    if (m_subItems.IsEmpty() && m_value.IsEmpty())
    {
        out.AppendAscii("/>", 2);
        endsLine ? text.WriteLine(out) : text.WriteText(out);
        return;
    }
    out.AppendChar(u'>');
    if (!m_value.IsEmpty())
        out.Append(entities.Escape(m_value.ToString()));
    text.WriteText(out);
    for (const ZeXMLElement& e : m_subItems)
        e.WriteCompact(text, entities, depth + 1);
    const ZeString closing = ClosingTag(*this);
    endsLine ? text.WriteLine(closing) : text.WriteText(closing);
}
