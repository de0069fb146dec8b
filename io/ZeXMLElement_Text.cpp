// XML text of element trees: the lenient parser, the tree builder, and the indented and compact writers.
#include "core/ZeException.h"
#include "core/ZeFormatter.h"
#include "core/ZeMemoryBlock.h"
#include "io/ZeFileStream.h"
#include "io/ZeLimitedReader_Internal.h"
#include "io/ZeMemoryStream.h"
#include "io/ZeTextStream.h"
#include "io/ZeTextTokenizer.h"
#include "io/ZeXMLByteReader_Internal.h"
#include "io/ZeXMLElement.h"
#include "io/ZeXMLEntities.h"
#include "io/ZeXMLParser.h"
#include "io/ZeZLIBStream.h"

#include <algorithm>
#include <new>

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

// ---- Parser ---------------------------------------------------------------------------------------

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

// ---- Tree builder ---------------------------------------------------------------------------------

bool ZeXMLTreeBuilder::OnElement(const ZeString& name, ZeXMLAttributeList& attributes, bool closing)
{
    if (closing)
    {
        if (m_current == nullptr || !m_current->GetName().EqualsNoCase(name))
            ThrowInvalid("Invalid closing element name.");
        ZeXMLElement* const closed = m_current;
        m_current = closed == m_root ? nullptr : closed->GetParent();
        --m_depth;
        if (closed == m_root)
        {
            m_complete = true;
            return true;
        }
        return false;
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
    ZeString trimmed = text;
    trimmed.Trim();
    if (trimmed.IsEmpty())
        return false;
    if (m_current == nullptr)
    {
        ZeFormatter message{ZeString("Text outside of any element. '{0}'")};
        message.AddString(trimmed.Mid(0, 32));
        throw ZeException(ZeString(), message, ZeErrorCode::General);
    }
    ZeVariant& value = m_current->GetValue();
    if (value.GetType() != ZeVariantType::Text)
        value = ZeVariant(value.ToString());
    if (!value.IsEmpty())
        value.AppendText(ZeString(" "));
    value.AppendText(trimmed);
    return false;
}

// ---- Loading --------------------------------------------------------------------------------------

namespace
{
/// Reads the whole text of a memory stream (in place) or a file (read into memory first) with the
/// quick byte reader. True when that read the tree; false, with the element cleared and its name
/// as it was, when the text must be read by the parser: then stream is the stream to read it from
/// (a memory stream over the file's bytes already read, or the stream itself at its position).
bool LoadXMLBytes(ZeXMLElement& element, ZeStream*& stream, ZeMemoryBlock& held, ZeMemoryStream& heldStream)
{
    const uint8_t* data = nullptr;
    int64_t size = 0;
    auto* memory = dynamic_cast<ZeMemoryStream*>(stream);
    if (memory != nullptr)
    {
        const int64_t position = memory->GetPosition();
        data = memory->GetData() + position;
        size = memory->GetSize() - position;
    }
    else if (auto* file = dynamic_cast<ZeFileStream*>(stream))
    {
        const int64_t left = file->GetSize() - file->GetPosition();
        if (left <= 0 || left > kMaxTextBytes)
            return false;
        held.Resize(left);
        int64_t got = 0;
        while (got < left)
        {
            const int64_t n = file->Read(held.GetData() + got, left - got);
            if (n <= 0)
                break;
            got += n;
        }
        data = held.GetData();
        size = got;
        heldStream.AttachBuffer(held.GetData(), got);
        stream = &heldStream;
    }
    if (data == nullptr || size <= 0 || size > kMaxTextBytes)
        return false;

    const ZeString name = element.GetName();
    ZeXMLTreeBuilder builder(element);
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
    ZeMemoryBlock held;
    ZeMemoryStream heldStream;
    try
    {
        if (LoadXMLBytes(*this, source, held, heldStream))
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

// ---- Writing --------------------------------------------------------------------------------------

void ZeXMLElement::SaveXML(ZeStream& target, bool compress, bool compact) const
{
    CheckWritable(*this, 1);
    ZeXMLEntities entities;
    entities.BuildCache();
    if (compress)
    {
        ZeZLIBStream zlib;
        zlib.Open(&target, true, 100);
        ZeTextStream text;
        text.OpenWrite(zlib, ZeString("utf-8"));
        WriteCompact(text, entities, 0);
        text.Close();
        zlib.Finish();
        zlib.Close();
        return;
    }
    ZeTextStream text;
    text.OpenWrite(target, ZeString("utf-8"));
    text.WriteLine(ZeString(kDeclaration));
    if (compact)
        WriteCompact(text, entities, 0);
    else
        WriteIndented(text, entities, 0);
    text.Close();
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
