// ZeSTMLDocument: the block tree of the STML rich-text markup, its parser and its measuring and painting.
#pragma once

#include "core/ZeColor.h"
#include "core/ZeRect.h"
#include "core/text/ZeString.h"
#include "io/xml/ZeXMLParser.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class ZeAlphaMask;
class ZeBitmap;
class ZeDrawer;
class ZeStream;
class ZeSTMLDocument;
class ZeSTMLItem;

/// A size request of markup: mode 0 pixels (scaled by the drawer), 1 percent of the available size,
/// 2 a style metric by index. A plain value.
struct ZeSTMLSize
{
    int32_t mode = 0;
    int32_t value = 0;
    int32_t metricIndex = 0;

    /// Empty: no request; a leading digit: decimal value, percent when "%" occurs; else a metric name
    /// (unknown names give metric 0, the value stays).
    void Parse(const ZeString& text);
    /// Mode 2 the metric, else the value scaled (no percent applied).
    int32_t GetLength(ZeDrawer& drawer, bool vertical) const;
    int32_t GetValue() const noexcept { return value; }
    /// The request within the available length.
    int32_t Resolve(ZeDrawer& drawer, int32_t available, bool vertical) const;
    int32_t ResolveClamped(ZeDrawer& drawer, int32_t minimum, int32_t available, bool vertical) const;
};

/// What every block operation gets: the document (its picture table), the drawer that measures and
/// paints, the default font index (never -1) and the default text colour. Borrowed pointers.
struct ZeSTMLPaintContext
{
    ZeSTMLDocument* document = nullptr;
    ZeDrawer* drawer = nullptr;
    int32_t defaultFont = 0;
    ZeColor textColor;
};

/// One node of the tree. Every block carries background attributes (invert, fill alpha, fill
/// colour) and keeps its laid-out height from the last Layout. Blocks own their children.
class ZeSTMLBlock
{
public:
    ZeSTMLBlock() = default;
    ZeSTMLBlock(const ZeSTMLBlock&) = default;
    ZeSTMLBlock& operator=(const ZeSTMLBlock&) = delete;
    virtual ~ZeSTMLBlock() = default;

    /// A deep copy of the block and of everything it owns.
    virtual std::unique_ptr<ZeSTMLBlock> Clone() const = 0;
    /// Lays the block out in width x height; returns and keeps its height.
    virtual int32_t Layout(ZeSTMLPaintContext& context, int32_t width, int32_t height) = 0;
    virtual int32_t GetHeightForWidth(ZeSTMLPaintContext& context, int32_t width, int32_t& widest) = 0;
    virtual int32_t GetMinimumWidth(ZeSTMLPaintContext& context) = 0;
    virtual int32_t GetNaturalHeight(ZeSTMLPaintContext& context) = 0;
    /// Paints into the inclusive rectangle; relies on the heights of the last Layout.
    virtual void Paint(ZeSTMLPaintContext& context, ZeRect rect, bool inverted) = 0;
    virtual bool DependsOnWidth() const = 0;
    /// Appends a one-line-per-block description (tests and diagnostics).
    virtual void Dump(std::string& out, int32_t depth) const = 0;

    int32_t height = 0;
    uint8_t invert = 0;
    uint8_t fillAlpha = 0;
    ZeColor fillColor = ZeColor::FromRGBA(255, 255, 255, 0);

protected:
    void DumpBackground(std::string& out) const;
};

/// An ordered list of owned child blocks; base of the document, the cell and the row.
class ZeSTMLBlockList : public ZeSTMLBlock
{
public:
    ZeSTMLBlockList() = default;
    ZeSTMLBlockList(const ZeSTMLBlockList& other);

    std::unique_ptr<ZeSTMLBlock> Clone() const override;
    int32_t Layout(ZeSTMLPaintContext& context, int32_t width, int32_t height) override;
    int32_t GetHeightForWidth(ZeSTMLPaintContext& context, int32_t width, int32_t& widest) override;
    int32_t GetMinimumWidth(ZeSTMLPaintContext& context) override;
    int32_t GetNaturalHeight(ZeSTMLPaintContext& context) override;
    void Paint(ZeSTMLPaintContext& context, ZeRect rect, bool inverted) override;
    bool DependsOnWidth() const override;
    void Dump(std::string& out, int32_t depth) const override;

    /// Paints the background attributes (with n nested outlines of the given alpha) and answers the
    /// inverted flag for the contents; rect shrinks by the outlines.
    bool PaintBackground(ZeSTMLPaintContext& context, ZeRect& rect, bool inverted, int32_t border, uint8_t borderAlpha);
    /// The children stacked from the top of rect.
    void PaintChildren(ZeSTMLPaintContext& context, ZeRect rect, bool inverted);

    std::vector<std::unique_ptr<ZeSTMLBlock>> children;
};

/// One stretch of a paragraph with one set of attributes; an item run holds its item and " ".
struct ZeSTMLRun
{
    ZeSTMLRun() = default;
    ZeSTMLRun(const ZeSTMLRun& other);
    ZeSTMLRun(ZeSTMLRun&& other) noexcept = default;
    ZeSTMLRun& operator=(const ZeSTMLRun&) = delete;
    ~ZeSTMLRun();

    std::unique_ptr<ZeSTMLItem> item;
    ZeString text;
    int32_t fontIndex = -1;
    int32_t colorIndex = -1;
    ZeColor color;
    uint8_t alpha = 255;
    uint8_t highlight = 0;
};

/// A paragraph: runs laid out by ZeTextLayout with its flag byte (low bits alignment, 0x10 single line).
class ZeSTMLParagraph final : public ZeSTMLBlock
{
public:
    ZeSTMLParagraph();
    ZeSTMLParagraph(const ZeSTMLParagraph& other);

    std::unique_ptr<ZeSTMLBlock> Clone() const override;
    int32_t Layout(ZeSTMLPaintContext& context, int32_t width, int32_t height) override;
    int32_t GetHeightForWidth(ZeSTMLPaintContext& context, int32_t width, int32_t& widest) override;
    int32_t GetMinimumWidth(ZeSTMLPaintContext& context) override;
    int32_t GetNaturalHeight(ZeSTMLPaintContext& context) override;
    void Paint(ZeSTMLPaintContext& context, ZeRect rect, bool inverted) override;
    bool DependsOnWidth() const override { return (flags & 0x10) == 0; }
    void Dump(std::string& out, int32_t depth) const override;

    std::vector<ZeSTMLRun> runs;
    uint8_t flags = 0;

private:
    int32_t FirstFontHeight(ZeSTMLPaintContext& context);
};

/// A table cell ("td"): a block list with width request, padding, border and vertical alignment.
class ZeSTMLCell final : public ZeSTMLBlockList
{
public:
    ZeSTMLCell() = default;
    ZeSTMLCell(const ZeSTMLCell& other) = default;

    std::unique_ptr<ZeSTMLBlock> Clone() const override;
    int32_t Layout(ZeSTMLPaintContext& context, int32_t width, int32_t height) override;
    int32_t GetHeightForWidth(ZeSTMLPaintContext& context, int32_t width, int32_t& widest) override;
    int32_t GetMinimumWidth(ZeSTMLPaintContext& context) override;
    int32_t GetNaturalHeight(ZeSTMLPaintContext& context) override;
    void Paint(ZeSTMLPaintContext& context, ZeRect rect, bool inverted) override;
    void Dump(std::string& out, int32_t depth) const override;

    /// Scaled padding plus scaled border.
    int32_t Inset(ZeDrawer& drawer) const;

    int32_t laidOutWidth = 0;
    ZeSTMLSize widthRequest{1, 0, 0};
    uint16_t padding = 2;
    uint8_t borderAlpha = 255;
    uint16_t border = 0;
    int32_t verticalAlign = 0;
    uint8_t autoSize = 0;
};

/// A table row ("tr", and the row of a list item): a block list of cells.
class ZeSTMLRow final : public ZeSTMLBlockList
{
public:
    ZeSTMLRow() = default;
    ZeSTMLRow(const ZeSTMLRow& other) = default;

    std::unique_ptr<ZeSTMLBlock> Clone() const override;
    int32_t Layout(ZeSTMLPaintContext& context, int32_t width, int32_t height) override;
    int32_t GetHeightForWidth(ZeSTMLPaintContext& context, int32_t width, int32_t& widest) override;
    int32_t GetMinimumWidth(ZeSTMLPaintContext& context) override;
    int32_t GetNaturalHeight(ZeSTMLPaintContext& context) override;
    void Paint(ZeSTMLPaintContext& context, ZeRect rect, bool inverted) override;
    void Dump(std::string& out, int32_t depth) const override;

    /// Widths of fixed and auto-size cells, shares of open percentage cells; the fixed total.
    int32_t MeasureFixedCells(ZeSTMLPaintContext& context);
    /// Widths of percentage cells from the available width.
    void AssignCellWidths(int32_t available, int32_t fixedTotal);

    ZeSTMLSize heightRequest;
    uint16_t padding = 0;
    uint8_t borderAlpha = 255;
    uint16_t border = 0;
    uint16_t cellSpacing = 0;

private:
    ZeSTMLCell& CellAt(size_t index) const { return static_cast<ZeSTMLCell&>(*children[index]); }
    int32_t Inset(ZeDrawer& drawer) const;
    bool HasFixedHeight() const noexcept
    {
        return (heightRequest.value != 0 && heightRequest.mode != 1) || heightRequest.mode == 2;
    }
    int32_t FixedHeight(ZeDrawer& drawer) const;
};

/// A block with size requests and alignment that paints itself; stands alone in a block list or
/// embedded in a paragraph run.
class ZeSTMLItem : public ZeSTMLBlock
{
public:
    int32_t Layout(ZeSTMLPaintContext& context, int32_t width, int32_t height) override;
    int32_t GetHeightForWidth(ZeSTMLPaintContext& context, int32_t width, int32_t& widest) override;
    int32_t GetMinimumWidth(ZeSTMLPaintContext& context) override;
    int32_t GetNaturalHeight(ZeSTMLPaintContext& context) override;
    void Paint(ZeSTMLPaintContext& context, ZeRect rect, bool inverted) override;
    bool DependsOnWidth() const override { return false; }

    /// Width and height of the item itself; 1 x 1 here.
    virtual ZePoint GetNaturalSize(ZeSTMLPaintContext& context);
    /// Draws the item into its placed rectangle.
    virtual void PaintContent(ZeSTMLPaintContext& context, ZeRect rect, bool inverted) = 0;

    /// The clone of an item, typed.
    std::unique_ptr<ZeSTMLItem> CloneItem() const;

    ZeSTMLSize widthRequest;
    ZeSTMLSize heightRequest;
    int32_t horizontalAlign = 0;
    int32_t verticalAlign = 1;

protected:
    void DumpItem(std::string& out) const;
};

/// A picture: kind 0 document picture by id, 1 standard icon, 2 standard bitmap.
class ZeSTMLImage final : public ZeSTMLItem
{
public:
    std::unique_ptr<ZeSTMLBlock> Clone() const override { return std::make_unique<ZeSTMLImage>(*this); }
    ZePoint GetNaturalSize(ZeSTMLPaintContext& context) override;
    void PaintContent(ZeSTMLPaintContext& context, ZeRect rect, bool inverted) override;
    void Dump(std::string& out, int32_t depth) const override;

    int32_t sourceKind = 0;
    int32_t sourceValue = 0;
};

/// A horizontal rule ("hline").
class ZeSTMLLine final : public ZeSTMLItem
{
public:
    ZeSTMLLine() { widthRequest = {1, 100, 0}; }
    std::unique_ptr<ZeSTMLBlock> Clone() const override { return std::make_unique<ZeSTMLLine>(*this); }
    ZePoint GetNaturalSize(ZeSTMLPaintContext& context) override;
    void PaintContent(ZeSTMLPaintContext& context, ZeRect rect, bool inverted) override;
    void Dump(std::string& out, int32_t depth) const override;

    int32_t thickness = 1;
    int32_t colorIndex = 1;
    uint8_t alpha = 200;
    int32_t horizontalMargin = 6;
    int32_t verticalMargin = 6;
};

/// A filled, optionally outlined rectangle ("rectangle").
class ZeSTMLRectangle final : public ZeSTMLItem
{
public:
    std::unique_ptr<ZeSTMLBlock> Clone() const override { return std::make_unique<ZeSTMLRectangle>(*this); }
    void PaintContent(ZeSTMLPaintContext& context, ZeRect rect, bool inverted) override;
    void Dump(std::string& out, int32_t depth) const override;

    ZeColor fill = ZeColor::FromRGBA(255, 0, 0, 255);
    ZeColor borderColor = ZeColor::FromRGBA(255, 255, 255, 0);
};

/// A bar indicator ("indicator"): a bar from the middle to the value within [minimum, maximum].
class ZeSTMLIndicator final : public ZeSTMLItem
{
public:
    std::unique_ptr<ZeSTMLBlock> Clone() const override { return std::make_unique<ZeSTMLIndicator>(*this); }
    void PaintContent(ZeSTMLPaintContext& context, ZeRect rect, bool inverted) override;
    void Dump(std::string& out, int32_t depth) const override;

    ZeColor fill = ZeColor::FromRGBA(255, 0, 0, 255);
    ZeColor borderColor = ZeColor::FromRGBA(0, 0, 0, 255);
    double value = 0.0;
    double minimum = 0.0;
    double maximum = 1.0;
    double middle = 0.0;
};

/// A named list of recorded tags that a later tag of that name replays.
struct ZeSTMLTagSet
{
    struct Attribute
    {
        ZeString name;
        ZeString value;
    };
    struct Tag
    {
        ZeString name;
        std::vector<Attribute> attributes;
        bool closing = false;
    };
    ZeString name;
    std::vector<Tag> tags;
};

/// The root of a parsed STML text: the blocks, a table of 64 borrowed pictures and the parser.
///
/// Parse appends the blocks of a text to those already there; the parser state and the tag sets
/// live for one parse. Malformed markup throws the XML reader's ZeException ("Invalid file
/// contents. ..."), keeping the blocks built before it; a tag set that replays itself, directly
/// or through others, throws "Invalid file contents. The tag set '{0}' replays itself." (code
/// 256); so do more than 100,000 tags replayed from tag sets in one parse ("... The tag sets
/// replay too many tags.") and rows nested more than 256 deep ("... The tables are nested too
/// deeply."). A closing "li" without an open row throws "Index out of range.". GUI thread.
class ZeSTMLDocument final : public ZeSTMLBlockList, private ZeXMLHandler
{
public:
    ZeSTMLDocument();
    /// Children cloned, picture table and single-line default copied; no parser state, no tag sets.
    ZeSTMLDocument(const ZeSTMLDocument& other);
    ~ZeSTMLDocument() override;

    /// A plain block-list copy of the tree.
    std::unique_ptr<ZeSTMLBlock> Clone() const override;
    void Dump(std::string& out, int32_t depth) const override;
    /// The whole tree as Dump gives it.
    std::string DumpTree() const;

    void Parse(const ZeString& text);
    /// Reads UTF-8 markup from the stream.
    void ParseStream(ZeStream& stream);
    /// The two reader callbacks; both answer false (go on).
    bool OnTag(const ZeString& name, const std::vector<ZeSTMLTagSet::Attribute>& attributes, bool closing);
    bool OnText(const ZeString& text) override;

    /// Registers a borrowed picture under an id (full-colour bitmap or mask); false when the table is full.
    bool AddPicture(int32_t id, ZeBitmap* bitmap, ZeAlphaMask* mask);
    /// The bitmap or, without one, the mask of the id; null when absent. One of the outs is set.
    bool FindPicture(int32_t id, ZeBitmap*& bitmap, ZeAlphaMask*& mask) const;

    bool GetSingleLineDefault() const noexcept { return m_singleLine; }
    void SetSingleLineDefault(bool on) noexcept { m_singleLine = on; }

    // ---- Measuring and painting (font index -1 means 0) ----
    void Paint(ZeDrawer& drawer, ZeRect rect, bool inverted, int32_t fontIndex, ZeColor textColor);
    int32_t GetHeightForWidth(ZeDrawer& drawer, int32_t width, int32_t& widest, int32_t fontIndex);
    int32_t GetMinimumWidth(ZeDrawer& drawer, int32_t fontIndex);
    int32_t GetNaturalHeight(ZeDrawer& drawer, int32_t fontIndex);
    int32_t GetWidthForHeight(ZeDrawer& drawer, int32_t height, int32_t fontIndex);

    /// The markup of a menu item row: an icon (index -1: none), the title (escaped, bold with
    /// emphasis) and a dimmed description.
    static ZeString MakeIconTextRow(const ZeString& title, const ZeString& description, int32_t iconIndex,
                                    bool emphasis);

    /// The index of a standard icon name (ZeStandardIconNames); unknown names give 0.
    static int32_t StdIconIndex(const ZeString& name);

    using ZeSTMLBlockList::GetHeightForWidth;
    using ZeSTMLBlockList::GetMinimumWidth;
    using ZeSTMLBlockList::GetNaturalHeight;
    using ZeSTMLBlockList::Paint;

private:
    struct Picture
    {
        int32_t id = -1;
        ZeBitmap* bitmap = nullptr;
        ZeAlphaMask* mask = nullptr;
    };
    struct ColorEntry
    {
        int32_t index = -1;
        ZeColor color;
    };

    bool OnElement(const ZeString& name, ZeXMLAttributeList& attributes, bool closing) override;
    void ResetParser();
    void NewParagraph();
    void BeginRun();
    /// Gives the paragraph's last run the attributes on top of the stacks.
    void StampLastRun();
    void EndParagraph() noexcept { m_paragraph = nullptr; }
    void StartParagraphWith(const std::vector<ZeSTMLTagSet::Attribute>& attributes);
    void PushFont(int32_t font);
    void PopFont();
    void PushColor(ColorEntry entry);
    void PopColor();
    void CloseRow();
    void OpenListItem(const std::vector<ZeSTMLTagSet::Attribute>& attributes);
    void OpenImage(const std::vector<ZeSTMLTagSet::Attribute>& attributes);
    void Replay(const ZeString& name, bool closing);
    ZeSTMLPaintContext MakeContext(ZeDrawer& drawer, int32_t fontIndex, ZeColor textColor);

    Picture m_pictures[64];
    bool m_singleLine = false;

    // Parser state of one parse.
    std::vector<int32_t> m_fonts;
    std::vector<ColorEntry> m_colors;
    std::vector<int32_t> m_colorTagPushes;
    std::vector<uint8_t> m_alphas;
    int32_t m_highlight = 0;
    ZeSTMLBlockList* m_container = nullptr;
    ZeSTMLParagraph* m_paragraph = nullptr;
    std::vector<ZeSTMLRow*> m_tables;
    uint8_t m_alignment = 0;
    ZeSTMLTagSet* m_recording = nullptr;
    std::vector<std::unique_ptr<ZeSTMLTagSet>> m_tagSets;
    /// The positions in m_tagSets of the sets of each name, in the order they were recorded, under
    /// the name folded as the tag names compare (ASCII case and accents), so that a tag finds its
    /// sets at once: a long text of many sets and tags would otherwise compare every tag with every set.
    std::unordered_map<std::u16string, std::vector<size_t>> m_tagSetsByName;
    std::vector<const ZeSTMLTagSet*> m_replaying;
    int64_t m_replayedTags = 0;
};
