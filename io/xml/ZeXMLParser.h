// ZeXMLParser: the lenient event-driven XML text parser, its handler interface and the tree builder.
#pragma once

#include "io/xml/ZeXMLElement.h"

#include <cstdint>

class ZeTextStream;
class ZeTextTokenizer;

/// Receives what ZeXMLParser reads. Either call returns true to stop the parser.
class ZeXMLHandler
{
public:
    virtual ~ZeXMLHandler() = default;
    /// An opening tag (closing clear) with its attributes, which the handler may take over (the
    /// parser frees what it leaves in the list), or a closing tag (closing set, empty list).
    virtual bool OnElement(const ZeString& name, ZeXMLAttributeList& attributes, bool closing) = 0;
    /// Character data with its entities decoded, or the trimmed content of a CDATA section.
    virtual bool OnText(const ZeString& text) = 0;
};

/// Cuts XML text into tags and character data and reports them to a handler. It accepts the
/// subset of XML the framework writes (elements, attributes, character data, the six entities and
/// numeric character references, comments, CDATA sections, the declaration with its encoding),
/// passes over document type declarations (an internal subset in brackets included), and is
/// lenient elsewhere: character data runs of whitespace become one blank, stray specials are
/// passed over, attribute values stand in quotation marks or apostrophes, unquoted ones are
/// single words. Element and
/// attribute names are decoded from their _xHHHH_ escapes (ZeXMLUnescapeName).
/// Throws ZeException "Invalid file contents. ..." (code 256) for malformed tags and a missing end
/// delimiter, "No codec found for encoding {0}." for an unknown declared encoding, and whatever the
/// handler throws. Stateless; one call per document.
class ZeXMLParser
{
public:
    /// Parses the text that tokenizer cuts from stream (the stream, whose codec a declared encoding
    /// replaces from the next line on). True when the handler stopped the parse or when at least
    /// one markup item was read before the text ended; false otherwise (empty or blank text).
    static bool Parse(ZeTextStream& stream, ZeTextTokenizer& tokenizer, ZeXMLHandler& handler);
};

/// Builds a tree in a given root element from parser events. The first opening tag names the
/// root; later ones become sub-items of the current element. Attributes are moved over in order
/// (repeated names stay, lookups find the first). Text is trimmed and joined with single blanks.
/// Refuses, with "Invalid file contents. ..." (code 256), a closing tag that does not close the
/// current element and nesting deeper than ZeXMLElement::kMaxDepth; text before the first element
/// throws "Text outside of any element. '{0}'" (code 0). The root is borrowed.
class ZeXMLTreeBuilder final : public ZeXMLHandler
{
public:
    explicit ZeXMLTreeBuilder(ZeXMLElement& root) noexcept
        : m_root(&root)
    {
    }

    bool OnElement(const ZeString& name, ZeXMLAttributeList& attributes, bool closing) override;
    bool OnText(const ZeString& text) override;
    /// What OnText does with text, a text value without blanks at either end and not empty,
    /// taken over without a copy where it becomes the element's whole value (the common case).
    bool OnTrimmedText(ZeVariant&& text)
    {
        if (m_current == m_fresh && m_current != nullptr) [[likely]]
        {
            m_fresh = nullptr;
            m_current->TakeLoadedValue(std::move(text));
            return false;
        }
        return OnFurtherText(std::move(text));
    }

    /// What OnElement does with an opening tag without attributes; the element opened, which
    /// takes the tag's attributes (AppendAttribute) as they are read. A shared name is taken
    /// over as it is (a sub-item is made and linked without looking its name up again).
    /// A sub-item, the common case, is made here, inline in the reader's loop.
    ZeXMLElement* OpenElement(const ze::detail::SharedName<ZeString>& name)
    {
        if (m_rootSeen && m_current != nullptr && m_depth < ZeXMLElement::kMaxDepth) [[likely]]
        {
            m_current = m_current->AddSubItem(name);
            m_fresh = m_current;
            ++m_depth;
            return m_current;
        }
        return OpenFirst(name);
    }
    /// Closes the element that OpenElement opened last, still the innermost open one (an
    /// empty-element tag): what OnElement does with its closing tag, without the name check.
    /// True when that closed the root.
    bool CloseOpened() noexcept
    {
        // The reader calls this only while an element is open (its depth counts them).
        ZeXMLElement* const closed = m_current;
        --m_depth;
        if (closed == m_root) [[unlikely]]
        {
            m_current = nullptr;
            m_complete = true;
            return true;
        }
        m_current = closed->GetParent();
        return false;
    }
    /// What OnElement does with a closing tag: the innermost open element is closed at once
    /// when the name is the very text it was opened with (the readers pass the shared name).
    bool CloseElement(const ZeString& name)
    {
        if (m_current != nullptr && &m_current->GetName() == &name) [[likely]]
            return CloseOpened();
        ZeXMLAttributeList none;
        return OnElement(name, none, true);
    }
    /// How many elements are open.
    int32_t GetDepth() const noexcept { return m_depth; }

    /// True once the root's opening tag was read.
    bool HasRoot() const noexcept { return m_rootSeen; }
    /// True once the root's closing tag was read (or the root was an empty-element tag).
    bool IsComplete() const noexcept { return m_complete; }

private:
    /// OnTrimmedText for any text but the first of a sub-item just opened.
    bool OnFurtherText(ZeVariant&& text);
    /// OpenElement for the root, or where the general steps decide (OnElement).
    ZeXMLElement* OpenFirst(const ze::detail::SharedName<ZeString>& name);

    ZeXMLElement* m_root;
    ZeXMLElement* m_current = nullptr;
    /// The sub-item OpenElement made last while no text has reached it: its value is still the
    /// cleared text a new element has, so a first text is taken without looking at it.
    ZeXMLElement* m_fresh = nullptr;
    int32_t m_depth = 0;
    bool m_rootSeen = false;
    bool m_complete = false;
};
