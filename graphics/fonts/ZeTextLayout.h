// ZeTextLayout: breaks a sequence of characters and inline objects into aligned lines and hands out
// positioned glyphs; ZeTextSource and ZeFontTextSource are what it reads.
#pragma once

#include "core/ZeRect.h"
#include "core/text/ZeString.h"

#include <cstdint>

class ZeFont;
class ZeAlphaMask;
struct ZeFontGlyph;

/// A sequence of items for the layout: characters, each set in a font, and inline objects that
/// have a size. Every layout step moves the position first, so a source serves one layout at a
/// time. One thread.
class ZeTextSource
{
public:
    virtual ~ZeTextSource() = default;

    /// No item left.
    virtual bool AtEnd() = 0;
    /// The next item is a character (false: an inline object).
    virtual bool IsText() = 0;
    /// The next character and its font (not owned; may be null or without a face); moves on.
    virtual ZeFont* NextChar(char16_t& c) = 0;
    /// The next object's size; moves on.
    virtual void GetObjectSize(int32_t& width, int32_t& height) = 0;
    /// Moves to an item.
    virtual void SetPosition(int32_t index) = 0;

    /// Total height laid out within width; the widest line through widest.
    int32_t GetHeightForWidth(int32_t width, int32_t& widest, uint8_t flags);
    /// Widest line without a width limit; the total height through height.
    int32_t GetExtent(int32_t& height);
    /// With the one-line flag the width of the line, else the widest word.
    int32_t GetMinimumWidth(uint8_t flags);
    /// The widest run of characters above code 32 and objects.
    int32_t GetLongestWordWidth();
    /// The narrowest width whose layout is no taller than height (bisection over whole layouts).
    int32_t GetWidthForHeight(int32_t height, uint8_t flags);
};

/// One text in one font. The text is copied; the font is borrowed and must outlive the source.
class ZeFontTextSource final : public ZeTextSource
{
public:
    ZeFontTextSource(const ZeString& text, ZeFont* font)
        : m_text(text)
        , m_font(font)
    {
    }

    bool AtEnd() override { return m_position >= m_text.Length(); }
    bool IsText() override { return true; }
    ZeFont* NextChar(char16_t& c) override;
    void GetObjectSize(int32_t& width, int32_t& height) override
    {
        width = 0;
        height = 0;
    }
    void SetPosition(int32_t index) override { m_position = index; }

private:
    ZeString m_text;
    ZeFont* m_font;
    int32_t m_position = 0;
};

/// One positioned item of a layout.
struct ZeTextLayoutItem
{
    bool object = false;
    /// Top left of the glyph image; set only when image is not null.
    int32_t glyphX = 0;
    int32_t glyphY = 0;
    /// The glyph's coverage, owned by the face's glyph cache; null for objects and empty glyphs.
    const ZeAlphaMask* image = nullptr;
    /// The item's cell (inclusive): the pen over the item's width, the line top over the line height.
    ZeRect cell;
};

/// The layout of a source in a rectangle. Begin lays the whole source out (line count, widest
/// line, total height) and places the first line; NextItem then hands out the items line by line.
/// Drawers keep the record Begin filled and iterate a copy of it.
///
/// Flags: 1 centre, 2 right, 1 | 2 justify; 4 bottom; 8 middle; 0x10 one line.
/// A value holding borrowed pointers to the source and to glyph records, which must outlive it.
/// One thread. Throws only what the glyph cache throws ("Could not acquire lock.").
class ZeTextLayout
{
public:
    static constexpr uint8_t kCentre = 0x01;
    static constexpr uint8_t kRight = 0x02;
    static constexpr uint8_t kJustify = 0x03;
    static constexpr uint8_t kBottom = 0x04;
    static constexpr uint8_t kMiddle = 0x08;
    static constexpr uint8_t kOneLine = 0x10;

    void Begin(const ZeRect& rectangle, ZeTextSource* source, uint8_t flags);
    /// The next item; false when every line is handed out or the next line's top lies below y2.
    bool NextItem(ZeTextLayoutItem& item);

    int32_t GetLineCount() const noexcept { return m_lineCount; }
    int32_t GetWidestLine() const noexcept { return m_widestLine; }
    int32_t GetTotalHeight() const noexcept { return m_totalHeight; }
    /// Of the current line.
    int32_t GetLineWidth() const noexcept { return m_lineWidth; }
    int32_t GetLineHeight() const noexcept { return m_lineHeight; }
    int32_t GetLineAdvance() const noexcept { return m_lineAdvance; }
    int32_t GetAscent() const noexcept { return m_ascent; }
    int32_t GetLineCharacters() const noexcept { return m_lineCharacters; }
    int32_t GetPenX() const noexcept { return m_penX; }
    int32_t GetLineTop() const noexcept { return m_lineTop; }
    int32_t GetLineIndex() const noexcept { return m_lineIndex; }
    int32_t GetExtraPerCharacter() const noexcept { return m_extraPerCharacter; }
    /// The glyph of the last item handed out (null for objects and control characters).
    const ZeFontGlyph* GetCurrentGlyph() const noexcept { return m_glyph; }

private:
    void BreakLine(int32_t maximumWidth);
    void MeasureSingleLine();
    bool StartLine();
    bool NextItemInLine(ZeTextLayoutItem& item);
    int32_t RectangleWidth() const noexcept { return m_rect.x2 - m_rect.x1 + 1; }
    int32_t RectangleHeight() const noexcept { return m_rect.y2 - m_rect.y1 + 1; }

    int32_t m_penX = 0;
    int32_t m_lineTop = 0;
    int32_t m_ascent = 0;
    int32_t m_lineWidth = 0;
    int32_t m_lineHeight = 0;
    int32_t m_lineAdvance = 0;
    int32_t m_textLineHeight = 0;
    int32_t m_charactersLeft = 0;
    int32_t m_lineCharacters = 0;
    bool m_endedByLineFeed = false;
    bool m_atEnd = false;
    const ZeFontGlyph* m_glyph = nullptr;
    ZeTextSource* m_source = nullptr;
    int32_t m_spaces = 0;
    int32_t m_remainder = 0;
    int32_t m_extraPerCharacter = 0;
    ZeRect m_rect;
    int32_t m_nextLineTop = 0;
    int32_t m_consumed = 0;
    int32_t m_totalHeight = 0;
    int32_t m_widestLine = 0;
    int32_t m_lineCount = 0;
    int32_t m_lineIndex = 0;
    uint8_t m_flags = 0;
};
