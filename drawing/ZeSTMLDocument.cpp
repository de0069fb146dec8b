// ZeSTMLDocument: the block tree's copies and dumps, and the parser that turns STML text into blocks.
//
// [SECTION] Attribute readers
// [SECTION] Dump helpers and limits
// [SECTION] Sizes
// [SECTION] Copies and dumps
// [SECTION] The document
#include "drawing/ZeSTMLDocument.h"

#include "core/ZeException.h"
#include "core/ZeVariant.h"
#include "drawing/ZeDrawer.h"
#include "drawing/ZeSTMLDocument_Internal.h"
#include "drawing/ZeStandardIconNames.h"
#include "drawing/ZeStdBitmapNames.h"
#include "io/ZeMemoryStream.h"
#include "io/ZeTextStream.h"
#include "io/ZeTextTokenizer.h"
#include "io/xml/ZeXMLEntities.h"

#include <algorithm>

using ze::detail::Keyword;

namespace
{
using Attributes = std::vector<ZeSTMLTagSet::Attribute>;

// [SECTION] Attribute readers

// The last occurrence of an attribute wins.
const ZeString* FindAttribute(const Attributes& attributes, const char* name)
{
    const ZeString* found = nullptr;
    for (const ZeSTMLTagSet::Attribute& a : attributes)
        if (ze::detail::EqualsWordNoCase(a.name, name))
            found = &a.value;
    // Null means the attribute is absent, which the readers below take as a reason to keep the
    // value they have. The pointer leads into the caller's list and is good only as long as that
    // list is unchanged.
    return found;
}

// An optional '-' and digits of the radix, read up to the first other character.
int32_t ReadNumber(const ZeString& text, int32_t radix)
{
    int32_t i = 0;
    bool negative = false;
    if (text.Length() > 0 && text[0] == u'-')
    {
        negative = true;
        i = 1;
    }
    // The digits gather in unsigned arithmetic, where an overflow wraps instead of being
    // undefined, and the sign is applied at the end. "-12px" gives 0 - 12, which reads back as
    // -12. Text without a leading digit gives 0.
    uint32_t value = 0;
    for (; i < text.Length(); ++i)
    {
        const char16_t c = text[i];
        int32_t digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (radix == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (radix == 16 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        if (digit < 0)
            break;
        value = value * static_cast<uint32_t>(radix) + static_cast<uint32_t>(digit);
    }
    return static_cast<int32_t>(negative ? 0u - value : value);
}

// Writes out only when the attribute is present, so a caller can load a default first, as
// OpenListItem does with its size of 2. A value that is present but has no digits still returns
// true and gives 0.
bool ReadDecimal(const Attributes& attributes, const char* name, int32_t& out)
{
    if (const ZeString* v = FindAttribute(attributes, name))
    {
        out = ReadNumber(*v, 10);
        return true;
    }
    return false;
}

// The text is read as hexadecimal without a prefix: "50" gives 0x50, which is 80 of 255. Only the
// low byte is kept, so "1FF" gives 0xFF.
bool ReadHexByte(const Attributes& attributes, const char* name, uint8_t& out)
{
    if (const ZeString* v = FindAttribute(attributes, name))
    {
        out = static_cast<uint8_t>(ReadNumber(*v, 16));
        return true;
    }
    return false;
}

// Leaves out as it was when the attribute is absent, so the block's own default colour stands.
bool ReadColor(const Attributes& attributes, const char* name, ZeColor& out)
{
    if (const ZeString* v = FindAttribute(attributes, name))
    {
        out = ZeColor::FromHexString(*v);
        return true;
    }
    return false;
}

// Shared by paragraphs and cells. Each field changes only if its attribute is given, and any
// number other than 0 for invert is stored as 1.
void ReadBackground(ZeSTMLBlock& block, const Attributes& attributes)
{
    int32_t invert = 0;
    if (ReadDecimal(attributes, "invert", invert))
        block.invert = invert != 0 ? 1 : 0;
    ReadHexByte(attributes, "fillalpha", block.fillAlpha);
    ReadColor(attributes, "fill", block.fillColor);
}

void ReadParagraphAttributes(ZeSTMLParagraph& paragraph, const Attributes& attributes)
{
    int32_t single = 0;
    // Bit 0x10 is the single-line flag, and the two low bits hold the alignment. NewParagraph may
    // already have set the flag from the document's setting, so singleline=0 has to clear it,
    // while a missing attribute leaves it alone.
    if (ReadDecimal(attributes, "singleline", single))
        paragraph.flags = static_cast<uint8_t>(single != 0 ? (paragraph.flags | 0x10) : (paragraph.flags & ~0x10));
    ReadBackground(paragraph, attributes);
}

// The attributes that images, lines, rectangles and indicators have in common. The alignment words
// stand in the same order as the names DumpItem prints, so the two lists must change together.
void ReadItemAttributes(ZeSTMLItem& item, const Attributes& attributes)
{
    if (const ZeString* v = FindAttribute(attributes, "width"))
        item.widthRequest.Parse(*v);
    if (const ZeString* v = FindAttribute(attributes, "height"))
        item.heightRequest.Parse(*v);
    if (const ZeString* v = FindAttribute(attributes, "align"))
        item.horizontalAlign = Keyword(*v, {"Left", "Center", "Right"}, 1);
    if (const ZeString* v = FindAttribute(attributes, "valign"))
        item.verticalAlign = Keyword(*v, {"Top", "Center", "Bottom"}, 1);
}

void ReadCellAttributes(ZeSTMLCell& cell, const Attributes& attributes)
{
    if (const ZeString* v = FindAttribute(attributes, "width"))
        cell.widthRequest.Parse(*v);
    if (const ZeString* v = FindAttribute(attributes, "valign"))
        cell.verticalAlign = Keyword(*v, {"Top", "Center", "Bottom"}, 1);
    // One variable serves several attributes in turn. That works because each use is guarded by
    // the result of ReadDecimal, so a number left from the attribute before is not taken for the
    // next one.
    int32_t n = 0;
    if (ReadDecimal(attributes, "padding", n))
        cell.padding = static_cast<uint16_t>(n);
    if (ReadDecimal(attributes, "autosize", n))
        cell.autoSize = static_cast<uint8_t>(n) != 0 ? 1 : 0;
    if (ReadDecimal(attributes, "border", n))
        cell.border = static_cast<uint16_t>(n);
    ReadHexByte(attributes, "borderalpha", cell.borderAlpha);
    ReadBackground(cell, attributes);
}

// Covers the row itself; width, vertical alignment and background belong to its cells and are read
// by ReadCellAttributes. Border and padding are decimal, but the border's alpha is a hexadecimal
// byte.
void ReadRowAttributes(ZeSTMLRow& row, const Attributes& attributes)
{
    if (const ZeString* v = FindAttribute(attributes, "height"))
        row.heightRequest.Parse(*v);
    int32_t n = 0;
    if (ReadDecimal(attributes, "padding", n))
        row.padding = static_cast<uint16_t>(n);
    if (ReadDecimal(attributes, "cellspaces", n))
        row.cellSpacing = static_cast<uint16_t>(n);
    if (ReadDecimal(attributes, "border", n))
        row.border = static_cast<uint16_t>(n);
    ReadHexByte(attributes, "borderalpha", row.borderAlpha);
}

// [SECTION] Dump helpers and limits

std::string Utf8(const ZeString& text)
{
    return text.ToUTF8();
}

std::string Hex(ZeColor c)
{
    return Utf8(c.ToHexString());
}

// Two spaces for each level. The dumps of nested blocks pass depth + 1, so the indentation shows
// the tree.
void Indent(std::string& out, int32_t depth)
{
    out.append(static_cast<size_t>(depth) * 2, ' ');
}

// Writes a size so that its three modes stay distinct in a dump: "50%" for a percentage, "metric3"
// for the style metric with index 3, and a bare number for a length.
std::string SizeText(const ZeSTMLSize& size)
{
    if (size.mode == 1)
        return std::to_string(size.value) + "%";
    if (size.mode == 2)
        return std::string("metric") + std::to_string(size.metricIndex);
    return std::to_string(size.value);
}

// Bounds a chain of different tag sets that replay one another, each level of which nests Replay
// and OnTag calls on the stack. A set that comes round to itself is caught sooner, by the search
// in Replay.
constexpr int32_t kMaxReplayDepth = 64;
/// The most tags one parse replays from tag sets in all: sets that replay one another several
/// times each would otherwise multiply a short text into more tags than any memory holds.
constexpr int64_t kMaxReplayedTags = 100000;

/// A tag or set name as names compare here (EqualsNoCase): each unit folded to its base letter and
/// lowered in ASCII, up to the first zero, where the comparison ends.
std::u16string TagSetKey(const ZeString& name)
{
    std::u16string key;
    key.reserve(static_cast<size_t>(name.Length()));
    for (int32_t i = 0; i < name.Length(); ++i)
    {
        // Folding comes before lowering, because a folded capital is still a capital and needs the
        // step below to match its small form.
        char16_t c = FoldDiacritic(name[i]);
        if (c == 0)
            break;
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char16_t>(c + 32);
        key.push_back(c);
    }
    return key;
}

/// The deepest nesting of rows (tables and list items) a text may have: the layout walks them
/// recursively, like the XML reader limits the depth of its elements.
constexpr size_t kMaxTableDepth = 256;

// Raises the parser's error for text that breaks a limit. ParseStream lets it through to its
// caller after detaching the reader.
[[noreturn]] void ThrowInvalidText(const char* detail)
{
    throw ZeException(ZeString(), ZeString("Invalid file contents. ").Append(ZeString::FromUTF8(detail)),
                      ZeErrorCode::InvalidContent);
}
} // namespace

// [SECTION] Sizes

void ZeSTMLSize::Parse(const ZeString& text)
{
    // Empty text resets the size to a plain length of 0, so nothing stays from an earlier value.
    if (text.IsEmpty())
    {
        mode = 0;
        value = 0;
        return;
    }
    // The first character decides between a number and a name. "50%" becomes value 50 in mode 1,
    // and "50" the same value in mode 0. The percent sign may stand anywhere after the digits.
    if (text[0] >= u'0' && text[0] <= u'9')
    {
        value = ReadNumber(text, 10);
        mode = text.Find(ZeString("%")) >= 0 ? 1 : 0;
        return;
    }
    // Any other text is taken as the name of a style metric, and a name that is not in the table
    // falls back to metric 0. Text with a leading minus also comes here, since it does not start
    // with a digit.
    mode = 2;
    metricIndex = 0;
    for (int32_t i = 0; i < ZeDrawer::kStyleMetricCount; ++i)
        if (ze::detail::EqualsWordNoCase(text, ZeDrawer::kStyleMetricNames[i]))
        {
            metricIndex = i;
            break;
        }
}

// Gives the length in drawer units for modes 0 and 2. A percentage needs the available space,
// which is not known here, so Resolve and ResolveClamped deal with mode 1 before they call this.
int32_t ZeSTMLSize::GetLength(ZeDrawer& drawer, bool vertical) const
{
    if (mode == 2)
        return drawer.GetStyleMetric(metricIndex);
    return vertical ? drawer.ScaleY(value) : drawer.ScaleX(value);
}

int32_t ZeSTMLSize::Resolve(ZeDrawer& drawer, int32_t available, bool vertical) const
{
    // The product is formed in 64 bits because available times value can exceed 32 bits. 50
    // percent of 200 gives 100. A percentage is not capped, so 150 percent of 200 gives 300, while
    // a length is held to the available space.
    if (mode == 1)
        return static_cast<int32_t>(static_cast<int64_t>(available) * value / 100);
    return std::min(GetLength(drawer, vertical), available);
}

// Like Resolve, with a lower bound that is applied last and so wins over the available space. With
// a length of 80, 30 available and a minimum of 50, the inner step gives 30 and the result is 50.
int32_t ZeSTMLSize::ResolveClamped(ZeDrawer& drawer, int32_t minimum, int32_t available, bool vertical) const
{
    if (mode == 1)
        return std::max(static_cast<int32_t>(static_cast<int64_t>(available) * value / 100), minimum);
    return std::max(std::min(available, GetLength(drawer, vertical)), minimum);
}

// [SECTION] Copies and dumps

void ZeSTMLBlock::DumpBackground(std::string& out) const
{
    // Only fields that differ from 0 are written, so a block without a background adds nothing to
    // its line.
    if (invert != 0)
        out += " invert";
    if (fillAlpha != 0)
        out += " fillalpha=" + std::to_string(fillAlpha);
    if (fillColor.a != 0)
        out += " fill=" + Hex(fillColor);
}

// The base part copies the background fields. The children need a loop of their own, since unique
// pointers cannot be copied, and the virtual Clone gives each copy its real type, down through
// nested tables.
ZeSTMLBlockList::ZeSTMLBlockList(const ZeSTMLBlockList& other)
    : ZeSTMLBlock(other)
{
    children.reserve(other.children.size());
    for (const std::unique_ptr<ZeSTMLBlock>& child : other.children)
        children.push_back(child->Clone());
}

std::unique_ptr<ZeSTMLBlock> ZeSTMLBlockList::Clone() const
{
    return std::make_unique<ZeSTMLBlockList>(*this);
}

void ZeSTMLBlockList::Dump(std::string& out, int32_t depth) const
{
    Indent(out, depth);
    out += "list";
    DumpBackground(out);
    out += '\n';
    for (const std::unique_ptr<ZeSTMLBlock>& child : children)
        child->Dump(out, depth + 1);
}

// Written out by hand because the item is uniquely owned and has to be cloned. A field added to
// the run must be added here too, or copies lose it.
ZeSTMLRun::ZeSTMLRun(const ZeSTMLRun& other)
    : item(other.item ? other.item->CloneItem() : nullptr)
    , text(other.text)
    , fontIndex(other.fontIndex)
    , colorIndex(other.colorIndex)
    , color(other.color)
    , alpha(other.alpha)
    , highlight(other.highlight)
{
}

ZeSTMLRun::~ZeSTMLRun() = default;

ZeSTMLParagraph::ZeSTMLParagraph()
{
    // A paragraph starts with one empty run. OnText, BeginRun and StampLastRun take runs.back()
    // without a check and depend on it.
    runs.emplace_back();
}

ZeSTMLParagraph::ZeSTMLParagraph(const ZeSTMLParagraph& other) = default;

std::unique_ptr<ZeSTMLBlock> ZeSTMLParagraph::Clone() const
{
    return std::make_unique<ZeSTMLParagraph>(*this);
}

void ZeSTMLParagraph::Dump(std::string& out, int32_t depth) const
{
    static const char* const kAlign[] = {"left", "center", "right", "justify"};
    Indent(out, depth);
    out += "p ";
    // The mask leaves 0 to 3, which are exactly the entries of the table.
    out += kAlign[flags & 3];
    if ((flags & 0x10) != 0)
        out += " singleline";
    DumpBackground(out);
    out += '\n';
    for (const ZeSTMLRun& run : runs)
    {
        Indent(out, depth + 1);
        out += "run font=" + std::to_string(run.fontIndex) + " color=" + std::to_string(run.colorIndex);
        if (run.color.a != 0)
            out += " rgba=" + Hex(run.color);
        if (run.alpha != 255)
            out += " alpha=" + std::to_string(run.alpha);
        if (run.highlight != 0)
            out += " highlight";
        // A run shows either its item or its text. The single space that OpenImage stores in an
        // item's run is therefore left out of the dump.
        if (run.item)
        {
            out += " item:\n";
            run.item->Dump(out, depth + 2);
        }
        else
            out += " \"" + Utf8(run.text) + "\"\n";
    }
}

std::unique_ptr<ZeSTMLBlock> ZeSTMLCell::Clone() const
{
    return std::make_unique<ZeSTMLCell>(*this);
}

void ZeSTMLCell::Dump(std::string& out, int32_t depth) const
{
    Indent(out, depth);
    out += "td width=" + SizeText(widthRequest) + " padding=" + std::to_string(padding) +
           " valign=" + std::to_string(verticalAlign);
    if (border != 0)
        out += " border=" + std::to_string(border) + " borderalpha=" + std::to_string(borderAlpha);
    if (autoSize != 0)
        out += " autosize";
    DumpBackground(out);
    out += '\n';
    for (const std::unique_ptr<ZeSTMLBlock>& child : children)
        child->Dump(out, depth + 1);
}

std::unique_ptr<ZeSTMLBlock> ZeSTMLRow::Clone() const
{
    return std::make_unique<ZeSTMLRow>(*this);
}

void ZeSTMLRow::Dump(std::string& out, int32_t depth) const
{
    Indent(out, depth);
    out += "tr height=" + SizeText(heightRequest) + " padding=" + std::to_string(padding) +
           " spacing=" + std::to_string(cellSpacing);
    if (border != 0)
        out += " border=" + std::to_string(border) + " borderalpha=" + std::to_string(borderAlpha);
    out += '\n';
    for (const std::unique_ptr<ZeSTMLBlock>& child : children)
        child->Dump(out, depth + 1);
}

std::unique_ptr<ZeSTMLItem> ZeSTMLItem::CloneItem() const
{
    // Clone returns the base type, so the pointer is released, cast down and wrapped again, with
    // no moment in which two owners hold it. The cast is unchecked: each kind of item must return
    // an item from its Clone.
    return std::unique_ptr<ZeSTMLItem>(static_cast<ZeSTMLItem*>(Clone().release()));
}

void ZeSTMLItem::DumpItem(std::string& out) const
{
    static const char* const kH[] = {"left", "center", "right"};
    static const char* const kV[] = {"top", "center", "bottom"};
    // The clamps keep an alignment outside 0 to 2 from reading past the name tables.
    out += " w=" + SizeText(widthRequest) + " h=" + SizeText(heightRequest) +
           " align=" + kH[std::clamp(horizontalAlign, 0, 2)] + " valign=" + kV[std::clamp(verticalAlign, 0, 2)];
}

void ZeSTMLImage::Dump(std::string& out, int32_t depth) const
{
    static const char* const kKind[] = {"picture", "icon", "bitmap"};
    Indent(out, depth);
    // The number after the kind is the raw source value: a picture id, a standard icon's index or
    // a standard bitmap's index, depending on the kind.
    out += std::string("img ") + kKind[std::clamp(sourceKind, 0, 2)] + "=" + std::to_string(sourceValue);
    DumpItem(out);
    out += '\n';
}

// The margins and thickness are printed as stored, before any scaling.
void ZeSTMLLine::Dump(std::string& out, int32_t depth) const
{
    Indent(out, depth);
    out += "hline size=" + std::to_string(thickness) + " color=" + std::to_string(colorIndex) +
           " alpha=" + std::to_string(alpha) + " hspace=" + std::to_string(horizontalMargin) +
           " vspace=" + std::to_string(verticalMargin);
    DumpItem(out);
    out += '\n';
}

void ZeSTMLRectangle::Dump(std::string& out, int32_t depth) const
{
    Indent(out, depth);
    out += "rectangle fill=" + Hex(fill) + " border=" + Hex(borderColor);
    DumpItem(out);
    out += '\n';
}

void ZeSTMLIndicator::Dump(std::string& out, int32_t depth) const
{
    Indent(out, depth);
    // The four numbers go through FromDouble with the same second argument, which keeps their form
    // alike across the line.
    out += "indicator fill=" + Hex(fill) + " border=" + Hex(borderColor) +
           " value=" + Utf8(ZeString::FromDouble(value, 10)) + " min=" + Utf8(ZeString::FromDouble(minimum, 10)) +
           " max=" + Utf8(ZeString::FromDouble(maximum, 10)) + " middle=" + Utf8(ZeString::FromDouble(middle, 10));
    DumpItem(out);
    out += '\n';
}

// [SECTION] The document

int32_t ZeSTMLDocument::StdIconIndex(const ZeString& name)
{
    for (int32_t i = 0; i < kZeStandardIconCount; ++i)
        if (ze::detail::EqualsWordNoCase(name, ZeStandardIconNames[i]))
            return i;
    return 0;
}

ZeSTMLDocument::ZeSTMLDocument()
{
    ResetParser();
    // ResetParser points the container at the document, and this takes it away again. Until
    // ParseStream resets the state, OnText and the tags that build blocks find no container and
    // add nothing.
    m_container = nullptr;
}

// Copies the tree, the picture table and the single-line setting, but not the parser's state,
// whose pointers lead into the other document's tree. The pictures are copied as pointers, so both
// documents refer to the same bitmaps and masks.
ZeSTMLDocument::ZeSTMLDocument(const ZeSTMLDocument& other)
    : ZeSTMLBlockList(other)
    , ZeXMLHandler()
    , m_singleLine(other.m_singleLine)
{
    std::copy(std::begin(other.m_pictures), std::end(other.m_pictures), std::begin(m_pictures));
    ResetParser();
    m_container = nullptr;
}

ZeSTMLDocument::~ZeSTMLDocument() = default;

std::unique_ptr<ZeSTMLBlock> ZeSTMLDocument::Clone() const
{
    // Makes a plain block list rather than a document: the clone has the background and the cloned
    // children, but no picture table and no parser state.
    return std::make_unique<ZeSTMLBlockList>(*this);
}

void ZeSTMLDocument::Dump(std::string& out, int32_t depth) const
{
    Indent(out, depth);
    out += "document";
    DumpBackground(out);
    out += '\n';
    for (const std::unique_ptr<ZeSTMLBlock>& child : children)
        child->Dump(out, depth + 1);
}

// The whole tree as text, with the document at depth 0 and each level of blocks below it indented
// further.
std::string ZeSTMLDocument::DumpTree() const
{
    std::string out;
    Dump(out, 0);
    return out;
}

// An open hash table of 64 slots, where id -1 marks a free one. The same id replaces its entry,
// and a new id is refused with false once all slots are taken. The document keeps only the
// pointers it is given.
bool ZeSTMLDocument::AddPicture(int32_t id, ZeBitmap* bitmap, ZeAlphaMask* mask)
{
    const uint32_t u = static_cast<uint32_t>(id);
    // Mixes the four bytes of the id into a slot from 0 to 63. For 0x6261 the low bytes 0x62 and
    // 0x61 give 3, so the search starts at slot 3 and moves on one by one, wrapping after 63.
    // FindPicture must use the same formula.
    const uint32_t start = ((u >> 8) ^ (u >> 16) ^ (u >> 24) ^ u) & 63;
    for (uint32_t k = 0; k < 64; ++k)
    {
        Picture& slot = m_pictures[(start + k) & 63];
        if (slot.id == -1 || slot.id == id)
        {
            slot = Picture{id, bitmap, mask};
            return true;
        }
    }
    return false;
}

// Sets one of the two results and leaves the other null. If an entry has both, the bitmap wins,
// and an entry with neither counts as not found.
bool ZeSTMLDocument::FindPicture(int32_t id, ZeBitmap*& bitmap, ZeAlphaMask*& mask) const
{
    bitmap = nullptr;
    mask = nullptr;
    const uint32_t u = static_cast<uint32_t>(id);
    const uint32_t start = ((u >> 8) ^ (u >> 16) ^ (u >> 24) ^ u) & 63;
    // A free slot does not end the search, so an id that is not in the table costs all 64 steps.
    for (uint32_t k = 0; k < 64; ++k)
    {
        const Picture& slot = m_pictures[(start + k) & 63];
        if (slot.id == id)
        {
            if (slot.bitmap != nullptr)
                bitmap = slot.bitmap;
            else
                mask = slot.mask;
            return bitmap != nullptr || mask != nullptr;
        }
    }
    return false;
}

// Puts the parser back to its starting state. The font, colour and alpha stacks each get one base
// entry that the closing tags do not remove, so back() is valid throughout a parse. The blocks in
// children are not touched.
void ZeSTMLDocument::ResetParser()
{
    m_fonts.assign(1, -1);
    m_colors.assign(1, ColorEntry{});
    m_colorTagPushes.clear();
    m_alphas.assign(1, 255);
    m_highlight = 0;
    m_container = this;
    m_paragraph = nullptr;
    m_tables.clear();
    m_alignment = 0;
    m_recording = nullptr;
    m_tagSets.clear();
    m_tagSetsByName.clear();
    // An exception in the middle of a replay leaves its sets on this list. Clearing it keeps them
    // from being taken for running replays in the next parse.
    m_replaying.clear();
    m_replayedTags = 0;
}

void ZeSTMLDocument::Parse(const ZeString& text)
{
    // The text takes the same road as a file: it is encoded as UTF-8, which is what ParseStream
    // reads, and the stream is set back to its start after the write.
    const std::string bytes = text.ToUTF8();
    ZeMemoryStream stream;
    stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    stream.Seek(0, ZeSeekOrigin::Begin);
    ParseStream(stream);
}

// Drives the parse: the XML parser reads the tokens and calls back into OnElement and OnText on
// this object, which build the tree as they go. If it throws, the blocks added so far stay in the
// tree.
void ZeSTMLDocument::ParseStream(ZeStream& stream)
{
    ResetParser();
    ZeTextStream text;
    text.OpenRead(stream, ZeString("utf-8"), 1024);
    ZeTextTokenizer tokenizer(text);
    tokenizer.SetClasses(ZeString(), ZeString("<>\"/!="));
    try
    {
        ZeXMLParser::Parse(text, tokenizer, *this);
    }
    catch (...)
    {
        // Detach is called on both ways out, before the local reader is destroyed. The stream
        // belongs to the caller.
        text.Detach();
        throw;
    }
    text.Detach();
}

bool ZeSTMLDocument::OnElement(const ZeString& name, ZeXMLAttributeList& attributes, bool closing)
{
    // The attributes are copied into the form that tag sets record. That way OnTag serves tags
    // from the text and replayed tags alike, and a recorded tag does not depend on the reader's
    // list.
    Attributes list;
    for (const ZeXMLAttribute& a : attributes)
        list.push_back({ZeString(a.GetName().Text()), a.GetValue().ToString()});
    return OnTag(name, list, closing);
}

bool ZeSTMLDocument::OnText(const ZeString& text)
{
    // The container is null between a row's opening tag and its first cell, and between two cells.
    // Text there, such as line breaks in the markup, is dropped.
    if (m_container == nullptr)
        return false;
    if (m_paragraph == nullptr)
        NewParagraph();
    ZeSTMLRun& last = m_paragraph->runs.back();
    // Blanks and control characters at the start of a paragraph are skipped. Blank text leaves the
    // run empty, so the text after it is trimmed as well. Once there is a second run or some text,
    // spaces are kept, since they may separate words.
    if (m_paragraph->runs.size() == 1 && last.text.IsEmpty())
    {
        int32_t skip = 0;
        while (skip < text.Length() && text[skip] <= 32)
            ++skip;
        last.text.Append(text.Mid(skip, text.Length() - skip));
    }
    else
        last.text.Append(text);
    return false;
}

// The caller must have checked that there is a container. The paragraph starts with the current
// alignment and single-line setting, and its first run takes the styles in force, so tags opened
// before the paragraph still apply.
void ZeSTMLDocument::NewParagraph()
{
    auto paragraph = std::make_unique<ZeSTMLParagraph>();
    paragraph->flags = static_cast<uint8_t>(m_alignment | (m_singleLine ? 0x10 : 0));
    // The plain pointer stays good when the list of children grows, because the list moves its
    // unique pointers and not the paragraphs.
    m_paragraph = paragraph.get();
    m_container->children.push_back(std::move(paragraph));
    StampLastRun();
}

// Called after each style change. Without a container only the stacks have changed, and the next
// paragraph picks the styles up.
void ZeSTMLDocument::BeginRun()
{
    if (m_container == nullptr)
        return;
    if (m_paragraph == nullptr)
        NewParagraph();
    // An empty last run is used again instead of leaving it behind. For b, then i, then text, one
    // run results and carries the font of i.
    if (!m_paragraph->runs.back().text.IsEmpty())
        m_paragraph->runs.emplace_back();
    StampLastRun();
}

// Copies the top of each style stack into the last run. The highlight is a depth counter, so
// nested ci tags keep it on until the outermost one closes.
void ZeSTMLDocument::StampLastRun()
{
    ZeSTMLRun& run = m_paragraph->runs.back();
    run.fontIndex = m_fonts.back();
    run.colorIndex = m_colors.back().index;
    run.color = m_colors.back().color;
    run.alpha = m_alphas.back();
    run.highlight = m_highlight > 0 ? 1 : 0;
}

void ZeSTMLDocument::StartParagraphWith(const Attributes& attributes)
{
    if (m_container == nullptr)
        return;
    // Starts a new paragraph even if the current one is still empty. The headers use this to get a
    // blank paragraph.
    NewParagraph();
    ReadParagraphAttributes(*m_paragraph, attributes);
}

void ZeSTMLDocument::PushFont(int32_t font)
{
    m_fonts.push_back(font);
    BeginRun();
}

void ZeSTMLDocument::PopFont()
{
    // The base font stays, so a surplus closing tag falls back to it and does not empty the stack.
    if (m_fonts.size() > 1)
        m_fonts.pop_back();
    BeginRun();
}

void ZeSTMLDocument::PushColor(ColorEntry entry)
{
    m_colors.push_back(entry);
    BeginRun();
}

void ZeSTMLDocument::PopColor()
{
    // Keeps the base colour in the same way as PopFont keeps the base font.
    if (m_colors.size() > 1)
        m_colors.pop_back();
    BeginRun();
}

// Ends the innermost row, whether a tr or an li opened it, and goes back to where that row was
// put: the document, or the last cell of the row around it.
void ZeSTMLDocument::CloseRow()
{
    if (!m_tables.empty())
        m_tables.pop_back();
    if (m_tables.empty())
        m_container = this;
    else
    {
        ZeSTMLRow* row = m_tables.back();
        // The cast relies on rows holding nothing but cells. The td tag and OpenListItem, which
        // fill them, keep to that.
        m_container = row->children.empty() ? nullptr : static_cast<ZeSTMLBlockList*>(row->children.back().get());
    }
    // Text after the row must start a paragraph behind it, not go on in one from inside a cell.
    m_paragraph = nullptr;
}

// Builds a list item as a table row with two cells: one that sizes itself to the bullet, and one
// that becomes the container for the item's content. The closing li ends it through CloseRow, so
// items nest like tables.
void ZeSTMLDocument::OpenListItem(const Attributes& attributes)
{
    if (m_container == nullptr)
        return;
    // Tested before anything is added. With 256 rows open, the next one is refused.
    if (m_tables.size() >= kMaxTableDepth)
        ThrowInvalidText("The tables are nested too deeply.");
    int32_t size = 2;
    ReadDecimal(attributes, "size", size);
    auto row = std::make_unique<ZeSTMLRow>();
    // The plain pointer is taken before the unique pointer moves into the tree. The row itself
    // stays where it is, so m_tables can hold it.
    ZeSTMLRow* rowPtr = row.get();
    m_container->children.push_back(std::move(row));
    m_tables.push_back(rowPtr);

    auto bulletCell = std::make_unique<ZeSTMLCell>();
    bulletCell->autoSize = 1;
    bulletCell->verticalAlign = 1;
    auto bullet = std::make_unique<ZeSTMLImage>();
    bullet->sourceKind = 1;
    // Size 1 gives the first bullet, 2 the second, and any other number the third.
    bullet->sourceValue = StdIconIndex(ZeString(size == 1 ? "bullet1" : size == 2 ? "bullet2" : "bullet3"));
    // The bullet goes into the cell as a block, without a paragraph or run around it, unlike an
    // image from the text.
    bulletCell->children.push_back(std::move(bullet));
    rowPtr->children.push_back(std::move(bulletCell));

    auto textCell = std::make_unique<ZeSTMLCell>();
    m_container = textCell.get();
    rowPtr->children.push_back(std::move(textCell));
    m_paragraph = nullptr;
}

void ZeSTMLDocument::OpenImage(const Attributes& attributes)
{
    if (m_container == nullptr)
        return;
    // The attributes are read before the image joins its run: later runs may move the run list.
    auto image = std::make_unique<ZeSTMLImage>();
    ZeSTMLImage* imagePtr = image.get();
    ReadItemAttributes(*imagePtr, attributes);
    if (const ZeString* v = FindAttribute(attributes, "id"))
    {
        uint32_t id = 0;
        // Packs up to four characters into a number, the first in the lowest byte: "ab" gives 0x61
        // + 0x62 * 256 = 0x6261. Characters after the fourth are ignored. AddPicture must be given
        // the same number for the picture to match.
        for (int32_t i = 0; i < 4 && i < v->Length(); ++i)
            id |= static_cast<uint32_t>((*v)[i] & 0xFF) << (8 * i);
        imagePtr->sourceKind = 0;
        imagePtr->sourceValue = static_cast<int32_t>(id);
    }
    // The sources are read in a fixed order and each overwrites the one before. With several
    // given, bitmap wins over icon, icon over number and number over id, whatever their order in
    // the tag.
    if (const ZeString* v = FindAttribute(attributes, "number"))
    {
        imagePtr->sourceKind = 0;
        imagePtr->sourceValue = ReadNumber(*v, 10);
    }
    if (const ZeString* v = FindAttribute(attributes, "icon"))
    {
        imagePtr->sourceKind = 1;
        imagePtr->sourceValue = StdIconIndex(*v);
    }
    if (const ZeString* v = FindAttribute(attributes, "bitmap"))
    {
        imagePtr->sourceKind = 2;
        imagePtr->sourceValue = Keyword(*v, kZeStdBitmapNames, 0);
    }
    // Opens a paragraph if there is none, and a new run if the last one has text, so the image
    // does not replace words already there.
    BeginRun();
    ZeSTMLRun& run = m_paragraph->runs.back();
    run.item = std::move(image);
    // The space makes the run count as filled. The BeginRun below therefore adds a fresh run, and
    // later text does not land in the image's run. That call may move the runs, so the reference
    // must not be used after it.
    run.text = ZeString(" ");
    BeginRun();
}

void ZeSTMLDocument::Replay(const ZeString& name, bool closing)
{
    const std::u16string key = TagSetKey(name);
    // Every set of the name, in the order recorded. Looked up again for each: the replayed tags run
    // the parser, which must not leave this loop holding a stale position.
    for (size_t k = 0;; ++k)
    {
        const auto found = m_tagSetsByName.find(key);
        // A name without any set ends here at once, which is how unknown tags are ignored.
        if (found == m_tagSetsByName.end() || k >= found->second.size())
            return;
        // The map holds positions in m_tagSets. The sets are allocated one by one, so this pointer
        // stays good even if that list grows.
        const ZeSTMLTagSet* set = m_tagSets[found->second[k]].get();
        // A set that is already being replayed would replay itself without end: refuse the text.
        if (std::find(m_replaying.begin(), m_replaying.end(), set) != m_replaying.end() ||
            m_replaying.size() >= kMaxReplayDepth)
            throw ZeException(ZeString(),
                              ZeString("Invalid file contents. The tag set '")
                                  .Append(set->name)
                                  .Append(ZeString("' replays itself.")),
                              ZeErrorCode::InvalidContent);
        m_replaying.push_back(set);
        // The tag list is copied: a replayed "tagset" may add sets (and so move the list).
        const std::vector<ZeSTMLTagSet::Tag> tags = set->tags;
        // Counts over the whole parse, for opening and closing replays alike, and is tested before
        // the tags run.
        m_replayedTags += static_cast<int64_t>(tags.size());
        if (m_replayedTags > kMaxReplayedTags)
            ThrowInvalidText("The tag sets replay too many tags.");
        if (!closing)
        {
            for (const ZeSTMLTagSet::Tag& tag : tags)
                OnTag(tag.name, tag.attributes, tag.closing);
        }
        else
        {
            // Undoes the set by closing its opening tags from last to first. For a set of b and
            // ci, the opening replays b, ci and the closing replays ci, b. Closing tags recorded
            // in the set are left out here.
            for (auto it = tags.rbegin(); it != tags.rend(); ++it)
                if (!it->closing)
                    OnTag(it->name, it->attributes, true);
        }
        m_replaying.pop_back();
    }
}

// Handles one tag, from the text or from a replay, by comparing its name with the built-in ones in
// turn. Style tags change a stack and begin a run, block tags add to the container, and any other
// name is looked up as a tag set.
bool ZeSTMLDocument::OnTag(const ZeString& name, const Attributes& attributes, bool closing)
{
    auto is = [&name](const char* word) { return ze::detail::EqualsWordNoCase(name, word); };

    // Tested ahead of the recording below, so that the closing tag ends the recording instead of
    // joining it.
    if (is("tagset"))
    {
        if (closing)
            m_recording = nullptr;
        else
        {
            auto set = std::make_unique<ZeSTMLTagSet>();
            if (const ZeString* v = FindAttribute(attributes, "name"))
                set->name = *v;
            m_recording = set.get();
            // The position is taken before the set is appended, so it is the index the set is
            // about to get. Sets of the same name share a key and are replayed together.
            m_tagSetsByName[TagSetKey(set->name)].push_back(m_tagSets.size());
            m_tagSets.push_back(std::move(set));
        }
        return false;
    }
    // While a set is open, its tags are stored with their attributes and have no other effect.
    // They act only when the set's name is used as a tag.
    if (m_recording != nullptr)
    {
        m_recording->tags.push_back({name, attributes, closing});
        return false;
    }

    // The position is the font number that the runs store. The header tags below use 4 and 5, the
    // numbers of l1 and l2.
    static const char* const kFontTags[] = {"normal", "b", "i", "s", "l1", "l2", "l3", "l4"};
    for (int32_t f = 0; f < 8; ++f)
        if (is(kFontTags[f]))
        {
            if (closing)
                PopFont();
            else
                PushFont(f);
            return false;
        }
    // Index 1 has no tag and is passed over. The gap keeps cred, cgreen and cblue at 2, 3 and 4,
    // the places that red, green and blue have in the word list of hline.
    static const char* const kColorTags[] = {"cd", "", "cred", "cgreen", "cblue"};
    for (int32_t c = 0; c < 5; ++c)
        if (c != 1 && is(kColorTags[c]))
        {
            if (closing)
                PopColor();
            else
                PushColor({c, ZeColor()});
            return false;
        }
    if (is("ci"))
    {
        m_highlight += closing ? -1 : 1;
        BeginRun();
        return false;
    }
    if (is("c"))
    {
        // The attribute may occur several times, and each one pushes a colour; the last is the one
        // shown. The number is remembered per tag, even when it is 0, so that nested c tags pop
        // the right amount.
        int32_t count = 0;
        for (const ZeSTMLTagSet::Attribute& a : attributes)
            if (a.name.EqualsNoCase(ZeString("color")))
            {
                ++count;
                if (!closing)
                    PushColor({0, ZeColor::FromHexString(a.value)});
            }
        if (!closing)
            m_colorTagPushes.push_back(count);
        else
        {
            // The reader hands closing tags over without attributes: a bare "</c>" pops what its
            // opening tag pushed.
            int32_t pushed = 0;
            if (!m_colorTagPushes.empty())
            {
                pushed = m_colorTagPushes.back();
                m_colorTagPushes.pop_back();
            }
            // A closing tag replayed from a tag set does carry its recorded attributes, and their
            // count is used. The remembered number is taken off the list in both cases, which
            // keeps it in step with the open tags.
            const int32_t pops = count > 0 ? count : pushed;
            for (int32_t k = 0; k < pops; ++k)
                PopColor();
        }
        return false;
    }
    if (is("alpha"))
    {
        if (closing)
        {
            if (m_alphas.size() > 1)
                m_alphas.pop_back();
        }
        else
        {
            const ZeString* v = FindAttribute(attributes, "value");
            // A tag without a value still pushes an entry, fully opaque, so that its closing tag
            // has one of its own to pop. A given value is cut to a byte.
            m_alphas.push_back(v != nullptr ? static_cast<uint8_t>(ZeVariant(*v).ToInt()) : 255);
        }
        BeginRun();
        return false;
    }
    static const char* const kAlignTags[] = {"left", "center", "right", "justify"};
    for (int32_t a = 0; a < 4; ++a)
        if (is(kAlignTags[a]))
        {
            if (closing)
                EndParagraph();
            else
            {
                // The alignment outlives the closing tag: later paragraphs, from p or from plain
                // text, keep it until another alignment tag or the next parse.
                m_alignment = static_cast<uint8_t>(a);
                StartParagraphWith(attributes);
            }
            return false;
        }
    if (is("p"))
    {
        if (closing)
            EndParagraph();
        else
            StartParagraphWith(attributes);
        return false;
    }
    if (is("header1") || is("header2"))
    {
        const int32_t font = is("header1") ? 4 : 5;
        if (!closing)
        {
            // If a paragraph is open, the first call leaves an empty one as a blank line and the
            // second holds the heading. Without an open paragraph, as at the start of a cell,
            // there is no blank line and PushFont opens the paragraph.
            if (m_container != nullptr && m_paragraph != nullptr)
            {
                StartParagraphWith(attributes);
                StartParagraphWith(attributes);
            }
            PushFont(font);
        }
        else
        {
            // The font goes back before the new paragraphs are made, so the blank one and the one
            // for the following text already have the outer font.
            if (m_fonts.size() > 1)
                m_fonts.pop_back();
            BeginRun();
            if (m_container != nullptr)
            {
                StartParagraphWith(attributes);
                StartParagraphWith(attributes);
            }
        }
        return false;
    }
    if (is("tr"))
    {
        if (closing)
            CloseRow();
        else if (m_container != nullptr)
        {
            if (m_tables.size() >= kMaxTableDepth)
                ThrowInvalidText("The tables are nested too deeply.");
            auto row = std::make_unique<ZeSTMLRow>();
            ReadRowAttributes(*row, attributes);
            m_tables.push_back(row.get());
            m_container->children.push_back(std::move(row));
            // The row takes no content itself. Until a td opens, text and blocks find no container
            // and are dropped.
            m_container = nullptr;
            m_paragraph = nullptr;
        }
        return false;
    }
    if (is("td"))
    {
        if (!closing)
        {
            // A cell needs an open row, so a td outside any table is ignored. A td that follows an
            // unclosed one simply starts the next cell.
            if (!m_tables.empty())
            {
                auto cell = std::make_unique<ZeSTMLCell>();
                ReadCellAttributes(*cell, attributes);
                m_container = cell.get();
                m_tables.back()->children.push_back(std::move(cell));
                m_paragraph = nullptr;
            }
        }
        else if (!m_tables.empty() && !m_tables.back()->children.empty())
        {
            // Back to the state between cells. The row stays open until its tr closes.
            m_container = nullptr;
            m_paragraph = nullptr;
        }
        return false;
    }
    if (is("img"))
    {
        if (!closing)
            OpenImage(attributes);
        return false;
    }
    if (is("hline"))
    {
        if (!closing && m_container != nullptr)
        {
            // The line becomes a block of its own beside the paragraphs, not an item inside a run
            // as an image is. Attributes that are missing leave the line's defaults.
            auto line = std::make_unique<ZeSTMLLine>();
            ReadItemAttributes(*line, attributes);
            int32_t n = 0;
            if (ReadDecimal(attributes, "size", n))
                line->thickness = n;
            if (const ZeString* v = FindAttribute(attributes, "color"))
                line->colorIndex = Keyword(*v, {"text", "shape", "red", "green", "blue"}, 1);
            if (ReadDecimal(attributes, "alpha", n))
                line->alpha = static_cast<uint8_t>(n);
            ReadDecimal(attributes, "hspace", line->horizontalMargin);
            ReadDecimal(attributes, "vspace", line->verticalMargin);
            m_container->children.push_back(std::move(line));
            EndParagraph();
        }
        return false;
    }
    if (is("rectangle"))
    {
        if (!closing && m_container != nullptr)
        {
            auto rectangle = std::make_unique<ZeSTMLRectangle>();
            ReadItemAttributes(*rectangle, attributes);
            // Both colours are optional, and an absent one leaves the rectangle's default.
            ReadColor(attributes, "color", rectangle->fill);
            ReadColor(attributes, "bordercolor", rectangle->borderColor);
            m_container->children.push_back(std::move(rectangle));
        }
        return false;
    }
    if (is("indicator"))
    {
        if (!closing && m_container != nullptr)
        {
            auto indicator = std::make_unique<ZeSTMLIndicator>();
            ReadItemAttributes(*indicator, attributes);
            ReadColor(attributes, "color", indicator->fill);
            ReadColor(attributes, "bordercolor", indicator->borderColor);
            // Each of the four numbers is read on its own and is not compared with the others, so
            // a value outside the range from min to max is stored as given.
            if (const ZeString* v = FindAttribute(attributes, "value"))
                indicator->value = v->ToDouble();
            if (const ZeString* v = FindAttribute(attributes, "min"))
                indicator->minimum = v->ToDouble();
            if (const ZeString* v = FindAttribute(attributes, "max"))
                indicator->maximum = v->ToDouble();
            if (const ZeString* v = FindAttribute(attributes, "middle"))
                indicator->middle = v->ToDouble();
            m_container->children.push_back(std::move(indicator));
        }
        return false;
    }
    if (is("li"))
    {
        if (!closing)
            OpenListItem(attributes);
        else
        {
            // A closing li without an open row is an error, whereas a closing tr in the same place
            // is let pass by CloseRow.
            if (m_tables.empty())
                throw ZeException(ZeString(), "Index out of range.", ZeErrorCode::General);
            CloseRow();
        }
        return false;
    }
    if (is("spacer"))
    {
        // The space goes through OnText and follows its rules: it is dropped between cells and at
        // the start of a paragraph.
        OnText(ZeString(" "));
        return false;
    }
    // Reached only when no built-in tag matched, so a tag set named like a built-in tag, such as
    // b, is not replayed.
    Replay(name, closing);
    return false;
}

// Builds the STML for one table row with an icon cell and a text cell, to be parsed later as part
// of a document. The title is escaped and shows as plain text, while the description goes in as
// STML, so tags in it take effect.
ZeString ZeSTMLDocument::MakeIconTextRow(const ZeString& title, const ZeString& description, int32_t iconIndex,
                                         bool emphasis)
{
    ZeString shownTitle = EscapeXMLText(title);
    if (emphasis)
        shownTitle = ZeString("<b>").Append(shownTitle).Append(ZeString("</b>"));
    ZeString icon;
    // An index outside the table leaves the icon out but keeps its cell, so the text still lines
    // up with rows that have one.
    if (iconIndex >= 0 && iconIndex < kZeStandardIconCount)
        icon = ZeString("<img icon=")
                   .Append(ZeString::FromUTF8(ZeStandardIconNames[iconIndex]))
                   .Append(ZeString(" align=center valign=center>"));
    // The fillalpha here is hexadecimal, so 50 means 80 of 255, while the padding beside it is
    // decimal. The width names a style metric, which the size parser looks up because it does not
    // start with a digit.
    ZeString row("<tr padding=0 cellspaces=0 height=100%><td valign=center width=MaxStdIconSizeX fillalpha=50 "
                 "padding=3><center>");
    row.Append(icon);
    row.Append(ZeString("</center></td><td valign=center autosize=1><left><b>"));
    row.Append(shownTitle);
    row.Append(ZeString("</b><p><alpha value=128>"));
    row.Append(description);
    row.Append(ZeString("</td></tr>"));
    return row;
}
