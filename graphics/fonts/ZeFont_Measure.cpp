// Text measures of a font: widths, extents, fitting a line, wrapped line counts and vertical text.
#include "graphics/fonts/ZeFont.h"

#include "graphics/ZeAlphaMask.h"
#include "graphics/fonts/ZeTextLayout.h"

namespace
{
// Measures text in whole pixels by summing truncated character widths, and draws it into coverage
// masks. Wrapping works piece by piece: the line counter runs the same word fitter as the public
// call, each time from where the last piece ended. Extents and drawing go through the text layout
// instead, and vertical text is the finished horizontal mask turned a quarter.
struct FitResult
{
    int32_t count = 0;
    int32_t width = 0;
};

// Fits words of text from start into width (see ZeFont::FitWords).
FitResult FitWordsFrom(ZeFont& font, const ZeString& text, int32_t start, int32_t width)
{
    const int32_t length = text.Length();
    int32_t sum = 0;
    int32_t i = start;
    bool hasBreak = false;
    FitResult atBreak;
    for (; i < length; ++i)
    {
        const char16_t c = text[i];
        if (c <= 32)
        {
            hasBreak = true;
            // The break is stored before the whitespace is measured, so a blank that does not fit
            // is still consumed and its width left out. With 8-pixel characters and width 20, "ab
            // cd" gives count 3 and width 16.
            atBreak = {i - start + 1, sum};
            if (c == 10)
                break;
            if (c < 32 && c != 9)
                continue;
        }
        const int32_t w = font.GetCharWidth(c);
        if (sum + w > width)
            break;
        sum += w;
    }
    // A word too long for the width, with no whitespace before it, is cut between characters;
    // count is 0 when even its first character does not fit.
    if (i >= length || !hasBreak)
        return {i - start, sum};
    return atBreak;
}
} // namespace

int32_t ZeFont::GetCharWidth(char16_t c)
{
    if (m_face == nullptr)
        return 0;
    // Truncation happens per character: two advances of 630 without spacing measure 9 + 9 = 18,
    // although 1260 / 64 would give 19.
    return (GetGlyph(c)->advance + m_characterSpacing) / 64;
}

int32_t ZeFont::GetTextWidth(const ZeString& text)
{
    int32_t sum = 0;
    for (int32_t i = 0; i < text.Length(); ++i)
        sum += GetCharWidth(text[i]);
    return sum;
}

void ZeFont::GetTextExtent(const ZeString& text, int32_t& width, int32_t& height)
{
    ZeFontTextSource source(text, this);
    ZeTextLayout layout;
    layout.Begin(ZeRect{0, 0, 2147483645, 2147483645}, &source, 0);
    width = layout.GetWidestLine();
    height = layout.GetTotalHeight();
}

int32_t ZeFont::FitWords(const ZeString& text, int32_t width, int32_t& fittedWidth)
{
    const FitResult result = FitWordsFrom(*this, text, 0, width);
    fittedWidth = result.width;
    return result.count;
}

int32_t ZeFont::FitCharacters(const ZeString& text, int32_t width, int32_t& fittedWidth)
{
    int32_t sum = 0;
    int32_t i = 0;
    for (; i < text.Length(); ++i)
    {
        const char16_t c = text[i];
        if (c == 10)
            break;
        // Control characters other than tab are counted in the result but take no width.
        if (c < 32 && c != 9)
            continue;
        const int32_t w = GetCharWidth(c);
        if (sum + w > width)
            break;
        sum += w;
    }
    fittedWidth = sum;
    return i;
}

int32_t ZeFont::CountWrappedLines(const ZeString& text, int32_t width)
{
    int32_t lines = 0;
    for (int32_t start = 0; start < text.Length();)
    {
        const FitResult piece = FitWordsFrom(*this, text, start, width);
        // A piece of nothing would leave start unchanged and the loop would never end.
        if (piece.count == 0)
            return 1;
        ++lines;
        start += piece.count;
    }
    return lines;
}

void ZeFont::RenderText(const ZeString& text, ZeAlphaMask& mask)
{
    int32_t width = 0;
    int32_t height = 0;
    GetTextExtent(text, width, height);
    mask.SetSize(width, height);
    mask.Fill(0);
    if (m_face != nullptr && !mask.IsEmpty())
    {
        ZeFontTextSource source(text, this);
        ZeTextLayout layout;
        layout.Begin(ZeRect{0, 0, width - 1, height - 1}, &source,
                     ZeTextLayout::kOneLine | ZeTextLayout::kCentre | ZeTextLayout::kMiddle);
        ZeTextLayoutItem item;
        while (layout.NextItem(item))
            if (item.image != nullptr)
                mask.AddMask(ZeRect{item.glyphX, item.glyphY, item.glyphX + item.image->GetWidth() - 1,
                                    item.glyphY + item.image->GetHeight() - 1},
                             *item.image, ZePoint{0, 0}, 255, false);
    }
    mask.SetModified();
}

void ZeFont::RenderVerticalText(const ZeString& text, ZeAlphaMask& mask, bool upward)
{
    ZeAlphaMask line;
    RenderText(text, line);
    const int32_t width = line.GetWidth();
    const int32_t height = line.GetHeight();
    mask.SetSize(height, width);
    if (line.IsEmpty() || mask.IsEmpty())
        return;
    // Every target pixel is written once, so the mask needs no fill. With width 3, source column 0
    // lands in row 2 when upward, else in row 0.
    for (int32_t y = 0; y < height; ++y)
    {
        const uint8_t* row = line.GetRow(y);
        for (int32_t x = 0; x < width; ++x)
        {
            if (upward)
                mask.GetRow(width - 1 - x)[y] = row[x];
            else
                mask.GetRow(x)[height - 1 - y] = row[x];
        }
    }
    mask.SetModified();
}
