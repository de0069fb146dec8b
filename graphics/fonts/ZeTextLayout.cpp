// Text layout: line breaking, alignment and justification, handing out positioned items, and the
// measures of a text source built on whole layouts.
#include "graphics/fonts/ZeTextLayout.h"

#include "graphics/fonts/ZeFont.h"

#include <algorithm>

namespace
{
// Both limits are used as inclusive edges of a rectangle that starts at 0, so its size is one more
// than the edge. The size must still fit in int32_t: 2147483646 + 1 is the largest value that
// does, and a larger edge would overflow in RectangleWidth or RectangleHeight.
constexpr int32_t kUnlimited = 2147483645;
constexpr int32_t kUnlimitedHeight = 2147483646;

// Width of a character in a font with a face: (advance + spacing) / 64, truncated toward zero.
int32_t CharacterWidth(ZeFont& font, char16_t& c)
{
    // The division is made for each character, so a line's width is the sum of truncated widths:
    // advance 600 and spacing 50 give 650 / 64 = 10. NextItemInLine uses the same formula; if the
    // two differ, drawn text no longer ends where it was measured.
    return (font.GetGlyph(c)->advance + font.GetCharacterSpacing()) / 64;
}
} // namespace

// Does not check the end of the text, so the caller must have seen AtEnd return false.
ZeFont* ZeFontTextSource::NextChar(char16_t& c)
{
    c = m_text[m_position];
    ++m_position;
    return m_font;
}

// ---------------------------------------------------------------------------------------------
// Layout

void ZeTextLayout::Begin(const ZeRect& rectangle, ZeTextSource* source, uint8_t flags)
{
    m_source = source;
    m_rect = rectangle;
    m_flags = flags;
    m_glyph = nullptr;
    m_spaces = 0;
    m_remainder = 0;
    m_extraPerCharacter = 0;
    m_ascent = -1;
    m_charactersLeft = -1;

    // A single line is measured once, and StartLine keeps those values. Otherwise a first pass
    // breaks the whole source just for the totals, and StartLine breaks each line again when its
    // turn comes.
    if ((flags & kOneLine) != 0)
    {
        m_lineCount = 1;
        m_source->SetPosition(0);
        MeasureSingleLine();
        m_totalHeight = m_lineHeight;
        m_widestLine = m_lineWidth;
    }
    else
    {
        m_widestLine = 0;
        m_totalHeight = 0;
        m_lineCount = 0;
        int32_t position = 0;
        int32_t lastGap = 0;
        for (;;)
        {
            m_source->SetPosition(position);
            BreakLine(RectangleWidth());
            // Without an item taken, position would not advance and the loop would not end. A line
            // feed as the last item therefore adds no empty line after it.
            if (m_lineCharacters == 0)
                break;
            ++m_lineCount;
            m_totalHeight += m_lineAdvance;
            m_widestLine = std::max(m_widestLine, m_lineWidth);
            // Two lines of height 20 and advance 25 add up to 50; taking off the last gap of 5
            // leaves 45.
            lastGap = m_lineAdvance - m_lineHeight;
            position += m_lineCharacters;
        }
        // The last line counts with its height only, not with the space below it.
        m_totalHeight -= lastGap;
    }

    // Text taller than the rectangle starts at its top, since the offset is never negative. With
    // height 100 and text height 45, middle gives 27 and bottom gives 55. Middle wins when both
    // flags are set.
    int32_t offset = 0;
    if ((flags & kMiddle) != 0)
        offset = std::max(0, (RectangleHeight() - m_totalHeight) / 2);
    else if ((flags & kBottom) != 0)
        offset = std::max(0, RectangleHeight() - m_totalHeight);
    m_nextLineTop = m_rect.y1 + offset;
    m_consumed = 0;
    m_lineIndex = 0;
    StartLine();
}

// Measures one line from the source's current position. It reads on until an item does not fit, a
// line feed comes or the source ends, then falls back to the last break point. The source is left
// past the line's end, so callers must set the position again.
void ZeTextLayout::BreakLine(int32_t maximumWidth)
{
    m_spaces = 0;
    m_endedByLineFeed = false;
    m_atEnd = false;
    m_ascent = 0;
    m_lineWidth = 0;
    m_lineHeight = 0;
    m_lineAdvance = 0;
    m_textLineHeight = 0;
    m_lineCharacters = 0;
    m_charactersLeft = 0;
    m_extraPerCharacter = 0;

    if (m_source->AtEnd())
    {
        m_endedByLineFeed = true;
        m_atEnd = true;
    }
    else
    {
        // The last place the line may end: after a character of code 32 or less.
        struct BreakPoint
        {
            bool set = false;
            int32_t width = 0;
            int32_t items = 0;
            int32_t ascent = 0;
            int32_t lineHeight = 0;
            int32_t textLineHeight = 0;
            int32_t lineAdvance = 0;
        } breakPoint;

        int32_t items = 0;
        for (;;)
        {
            if (m_source->IsText())
            {
                char16_t c = 0;
                ZeFont* font = m_source->NextChar(c);
                if (font != nullptr && font->HasFace())
                {
                    // The heights are taken before the character is examined, so a line holding
                    // just a line feed still has its font's height.
                    const ZeFontFace& face = *font->GetFace();
                    m_lineHeight = std::max(m_lineHeight, face.GetLineHeight());
                    m_textLineHeight = std::max(m_textLineHeight, face.GetLineHeight());
                    m_ascent = std::max(m_ascent, face.GetAscent());
                    m_lineAdvance = std::max(m_lineAdvance, face.GetLineHeight() + font->GetVerticalSpace());
                    bool hasWidth = true;
                    if (c <= 32)
                    {
                        // Recorded before the blank's own width is added, so a blank that
                        // overflows can still end the line. With characters 10 wide and a limit of
                        // 45, "ab cd" records width 20 and 3 items at the blank and overflows at
                        // "d"; the line is "ab" and the next starts at "c".
                        breakPoint = {true,         m_lineWidth,      items + 1,    m_ascent,
                                      m_lineHeight, m_textLineHeight, m_lineAdvance};
                        if (c == 10)
                        {
                            ++items;
                            m_endedByLineFeed = true;
                            break;
                        }
                        if (c < 32 && c != 9)
                            hasWidth = false;
                        else
                            ++m_spaces;
                    }
                    if (hasWidth)
                    {
                        const int32_t width = CharacterWidth(*font, c);
                        if (m_lineWidth + width > maximumWidth)
                            break;
                        m_lineWidth += width;
                    }
                }
                ++items;
            }
            else
            {
                int32_t width = 0;
                int32_t height = 0;
                m_source->GetObjectSize(width, height);
                if (m_lineWidth + width > maximumWidth)
                {
                    // An object too wide for an empty line is measured as the full line width, so
                    // the line takes it rather than ending with no items.
                    if (m_lineWidth > 0)
                        break;
                    width = maximumWidth;
                }
                m_lineWidth += width;
                m_lineHeight = std::max(m_lineHeight, height);
                ++items;
            }
            if (m_source->AtEnd())
            {
                m_endedByLineFeed = true;
                m_atEnd = true;
                break;
            }
        }

        // At the source's end all items belong to the line. Without a break point a long word is
        // cut before the character that did not fit: six characters of width 10 in 35 give a line
        // of three.
        if (m_atEnd || !breakPoint.set)
        {
            m_lineCharacters = items;
            m_charactersLeft = items;
        }
        else
        {
            // The break character is consumed with the line but not handed out.
            m_lineCharacters = breakPoint.items;
            m_charactersLeft = breakPoint.items - 1;
            // The measures return to those at the break point, so a taller font in the word that
            // moves to the next line does not enlarge this one.
            m_lineWidth = breakPoint.width;
            m_ascent = breakPoint.ascent;
            m_lineHeight = breakPoint.lineHeight;
            m_textLineHeight = breakPoint.textLineHeight;
            m_lineAdvance = breakPoint.lineAdvance;
            // The break character is not handed out, so it must not take a share of the
            // justification remainder.
            --m_spaces;
        }
    }
    // A line without text has no font ascent; the last pixel row of its tallest object stands in
    // for it.
    if (m_textLineHeight == 0)
        m_ascent = m_lineHeight - 1;
}

// Measures from the current position to the first line feed or the end, with no width limit. The
// line feed is not counted as an item, so nothing from it onwards is handed out.
void ZeTextLayout::MeasureSingleLine()
{
    m_spaces = 0;
    m_endedByLineFeed = false;
    m_atEnd = false;
    m_ascent = 0;
    m_lineWidth = 0;
    m_lineHeight = 0;
    m_lineAdvance = 0;
    m_textLineHeight = 0;
    m_extraPerCharacter = 0;

    int32_t items = 0;
    bool lastIsBlank = false;
    while (!m_source->AtEnd())
    {
        lastIsBlank = false;
        if (m_source->IsText())
        {
            char16_t c = 0;
            ZeFont* font = m_source->NextChar(c);
            if (font != nullptr && font->HasFace())
            {
                if (c == 10)
                {
                    m_endedByLineFeed = true;
                    break;
                }
                const ZeFontFace& face = *font->GetFace();
                m_lineHeight = std::max(m_lineHeight, face.GetLineHeight());
                m_textLineHeight = std::max(m_textLineHeight, face.GetLineHeight());
                m_ascent = std::max(m_ascent, face.GetAscent());
                m_lineAdvance = std::max(m_lineAdvance, face.GetLineHeight() + font->GetVerticalSpace());
                if (c == 32 || c == 9)
                    ++m_spaces;
                if (c >= 32 || c == 9)
                    m_lineWidth += CharacterWidth(*font, c);
            }
            lastIsBlank = c >= 1 && c <= 32;
        }
        else
        {
            int32_t width = 0;
            int32_t height = 0;
            m_source->GetObjectSize(width, height);
            m_lineWidth += width;
            m_lineHeight = std::max(m_lineHeight, height);
            m_lineAdvance = std::max(m_lineAdvance, height);
        }
        ++items;
    }
    if (!m_endedByLineFeed)
    {
        // The end counts as a line feed too, which keeps StartLine from justifying a single line.
        m_endedByLineFeed = true;
        m_atEnd = true;
    }
    m_lineCharacters = items;
    // A blank at the very end is measured but not drawn.
    m_charactersLeft = m_atEnd && lastIsBlank ? items - 1 : items;
    if (m_textLineHeight == 0)
        m_ascent = m_lineHeight - 1;
}

// Places the line that starts at item m_consumed and moves m_consumed and m_nextLineTop on to the
// line after it. Returns false, with the pen untouched, when no items are left.
bool ZeTextLayout::StartLine()
{
    m_source->SetPosition(m_consumed);
    if ((m_flags & kOneLine) == 0)
    {
        BreakLine(RectangleWidth());
        if (m_lineCharacters == 0)
            return false;
    }
    const int32_t firstItem = m_consumed;
    m_consumed += m_lineCharacters;
    m_remainder = 0;

    const int32_t width = RectangleWidth();
    switch (m_flags & 3)
    {
    case 0: m_penX = m_rect.x1; break;
    // An odd difference rounds to the right: width 100 and line width 45 give (55 + 1) >> 1 = 28.
    case 1: m_penX = m_rect.x1 + ((width - m_lineWidth + 1) >> 1); break;
    case 2: m_penX = m_rect.x1 + width - m_lineWidth; break;
    default:
        m_penX = m_rect.x1;
        // The last line and lines ended by a line feed stay left-aligned; stretching them would
        // pull a few words across the whole width.
        if (!m_atEnd && !m_endedByLineFeed)
        {
            const int32_t n = m_lineCharacters;
            const int32_t extra = width - m_lineWidth;
            if (n > 1)
            {
                // The extra width goes evenly after the items, and what the division leaves goes
                // to the blanks in NextItemInLine. Width 100, line width 78 and 11 items give 22 /
                // 10 = 2 per item and a remainder of 2.
                m_extraPerCharacter = extra / (n - 1);
                m_remainder = extra - (n - 1) * m_extraPerCharacter;
            }
            else
            {
                m_extraPerCharacter = 0;
                m_remainder = extra;
            }
        }
        break;
    }
    m_lineTop = m_nextLineTop;
    // BreakLine has read past the line's start, so the source goes back for the items to be handed
    // out.
    m_source->SetPosition(firstItem);
    m_nextLineTop += m_lineAdvance;
    return true;
}

bool ZeTextLayout::NextItemInLine(ZeTextLayoutItem& item)
{
    for (;;)
    {
        if (m_source->AtEnd() || m_charactersLeft <= 0)
            return false;
        // Counted down before the item is examined, because skipped control characters are among
        // the items counted in the line.
        --m_charactersLeft;

        int32_t width = 0;
        int32_t verticalStep = 0;
        item.object = false;
        item.image = nullptr;
        if (m_source->IsText())
        {
            char16_t c = 0;
            ZeFont* font = m_source->NextChar(c);
            if (font == nullptr || !font->HasFace())
            {
                m_glyph = nullptr;
            }
            else if (c < 32 && c != 9)
            {
                // Control characters take no place and draw nothing.
                m_glyph = nullptr;
                continue;
            }
            else
            {
                const ZeFontGlyph* glyph = font->GetGlyph(c);
                m_glyph = glyph;
                if (glyph->image)
                {
                    item.glyphX = glyph->left + m_penX;
                    // The baseline lies m_ascent below the line top, and the glyph's top is
                    // measured upward from it. Line top 100, ascent 16, glyph top 12 and no shift
                    // give 104; a positive vertical shift raises the glyph.
                    item.glyphY = m_lineTop + m_ascent - glyph->top - font->GetVerticalShift();
                    item.image = glyph->image.get();
                }
                width = (glyph->advance + font->GetCharacterSpacing()) / 64;
                if (c <= 32 && m_spaces > 0)
                {
                    // Dividing by the blanks still to come uses the remainder up exactly: 5 over
                    // three blanks gives 1, 2 and 2.
                    const int32_t share = m_remainder / m_spaces;
                    width += share;
                    m_remainder -= share;
                    --m_spaces;
                }
                verticalStep = glyph->verticalAdvance;
            }
        }
        else
        {
            int32_t height = 0;
            m_source->GetObjectSize(width, height);
            item.object = true;
            m_glyph = nullptr;
        }
        // Edges are inclusive, so width 10 at pen 5 covers 5 to 14, and width 0 gives a right edge
        // one less than the left. A blank's share is inside its cell; m_extraPerCharacter falls
        // between cells.
        item.cell = ZeRect{m_penX, m_lineTop, m_penX + width - 1, m_lineTop + m_lineHeight - 1};
        m_penX += width + m_extraPerCharacter;
        // Shifts the later items of this line only; m_nextLineTop was fixed in StartLine.
        m_lineTop += verticalStep;
        return true;
    }
}

bool ZeTextLayout::NextItem(ZeTextLayoutItem& item)
{
    while (m_lineIndex < m_lineCount)
    {
        if (NextItemInLine(item))
            return true;
        // A line whose top is on y2 is still handed out, even if it reaches below the rectangle.
        if (m_nextLineTop > m_rect.y2)
            return false;
        ++m_lineIndex;
        if (m_lineIndex >= m_lineCount || !StartLine())
            return false;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Measures of a source

int32_t ZeTextSource::GetHeightForWidth(int32_t width, int32_t& widest, uint8_t flags)
{
    ZeTextLayout layout;
    // The right edge is inclusive, so width - 1 gives a layout exactly width wide.
    layout.Begin(ZeRect{0, 0, width - 1, kUnlimitedHeight}, this, flags);
    widest = layout.GetWidestLine();
    return layout.GetTotalHeight();
}

int32_t ZeTextSource::GetExtent(int32_t& height)
{
    ZeTextLayout layout;
    // With no width limit, only line feeds end a line.
    layout.Begin(ZeRect{0, 0, kUnlimited, kUnlimited}, this, 0);
    height = layout.GetTotalHeight();
    return layout.GetWidestLine();
}

int32_t ZeTextSource::GetMinimumWidth(uint8_t flags)
{
    if ((flags & ZeTextLayout::kOneLine) == 0)
        return GetLongestWordWidth();
    ZeTextLayout layout;
    layout.Begin(ZeRect{0, 0, kUnlimited, kUnlimited}, this, ZeTextLayout::kOneLine);
    return layout.GetWidestLine();
}

// Objects join the run of the characters beside them: a word of 40 next to an object of 30 counts
// as 70. Characters without a font face neither widen nor end the run.
int32_t ZeTextSource::GetLongestWordWidth()
{
    SetPosition(0);
    int32_t longest = 0;
    int32_t run = 0;
    while (!AtEnd())
    {
        if (IsText())
        {
            char16_t c = 0;
            ZeFont* font = NextChar(c);
            if (font == nullptr || !font->HasFace())
                continue;
            if (c <= 32)
            {
                run = 0;
                continue;
            }
            run += CharacterWidth(*font, c);
        }
        else
        {
            int32_t width = 0;
            int32_t height = 0;
            GetObjectSize(width, height);
            run += width;
        }
        longest = std::max(longest, run);
    }
    return longest;
}

// Bisects between the longest word and the width needed without a limit. If every width tried is
// too tall, the unlimited width is returned, even though its layout may exceed height too.
int32_t ZeTextSource::GetWidthForHeight(int32_t height, uint8_t flags)
{
    if ((flags & ZeTextLayout::kOneLine) != 0)
    {
        ZeTextLayout layout;
        layout.Begin(ZeRect{0, 0, kUnlimited, kUnlimited}, this, ZeTextLayout::kOneLine);
        return layout.GetWidestLine();
    }
    int32_t low = GetLongestWordWidth();
    ZeTextLayout unlimited;
    unlimited.Begin(ZeRect{0, 0, kUnlimited, kUnlimitedHeight}, this, 0);
    int32_t high = unlimited.GetWidestLine();
    while (high - low > 1)
    {
        const int32_t middle = (high + low) / 2;
        ZeTextLayout layout;
        // The flags are left at 0 because alignment moves lines without changing their measures.
        layout.Begin(ZeRect{0, 0, middle - 1, kUnlimitedHeight}, this, 0);
        if (layout.GetTotalHeight() > height)
            low = middle;
        else
            high = layout.GetWidestLine();
    }
    return high;
}
