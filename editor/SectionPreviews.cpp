// The pieces the section previews share: state fallback, cell row, marks and state labels.
#include "editor/SectionPreviews.h"

#include "drawing/ZeDrawer.h"
#include "editor/TreeItem.h"
#include "graphics/fonts/ZeFont.h"
#include "gui/ZeControl.h"

#include <algorithm>
#include <cstring>
#include <string_view>

// Gives the painters of a row of states their shared decisions: which state's painter stands in
// for an unticked one, how wide a cell gets, and where a label goes and in what colour. Nothing
// here keeps state between calls; a state travels as an index from 0 to 6, one position shared by
// the key table, the name table and the entry array a caller passes. Label height and label
// painting both measure through PreviewFontHeight with the same font, so the room kept for two
// lines is exactly what a broken name takes.
const char* const kPreviewStateKeys[kPreviewStateCount] = {"normal",  "focused",   "hl",      "focusedhl",
                                                           "clicked", "clickedhl", "disabled"};
const char* const kPreviewStateNames[kPreviewStateCount] = {
    "Normal", "Focused", "Highlighted", "Focused highlighted", "Clicked", "Clicked highlighted", "Disabled"};

namespace
{
// These positions must match the order of the two tables above; moving a row there without
// changing them redirects the fallback.
constexpr int32_t kNormal = 0;
constexpr int32_t kFocused = 1;
constexpr int32_t kHighlighted = 2;
constexpr int32_t kFocusedHighlighted = 3;
constexpr int32_t kClicked = 4;
constexpr int32_t kClickedHighlighted = 5;

constexpr int32_t kLabelFontIndex = 2;

// The normal state is answered before the array is read, so its slot may be null; for the others a
// null entry counts as unticked.
bool IsTicked(const TreeItem* const* states, int32_t state) noexcept
{
    return state == kNormal || (states[state] != nullptr && states[state]->GetCheckState() != 0);
}
} // namespace

int32_t StateImageFallback(const TreeItem* const* states, int32_t state) noexcept
{
    if (state < 0 || state >= kPreviewStateCount)
        return kNormal;
    if (IsTicked(states, state))
        return state;
    if (state == kFocusedHighlighted || state == kClickedHighlighted)
    {
        // With only "hl" ticked, state 3 tries 1, then settles on 2; state 5 tries 4, then 2 as
        // well.
        const int32_t first = state == kFocusedHighlighted ? kFocused : kClicked;
        if (IsTicked(states, first))
            return first;
        if (IsTicked(states, kHighlighted))
            return kHighlighted;
    }
    return kNormal;
}

int32_t PreviewCellWidth(const ZeRect& rect, int32_t count, int32_t naturalWidth) noexcept
{
    if (count <= 0)
        return naturalWidth;
    // Rectangle edges are inclusive, and a gap is taken off for every cell, the last included: x1
    // 0, x2 799 and 7 cells give 744 / 7 = 106. In a narrow rectangle the natural width wins and
    // the row may run past x2.
    return std::max(naturalWidth, (rect.x2 - kPreviewCellGap * count - rect.x1 + 1) / count);
}

void PaintPreviewMark(ZeDrawer& drawer, const ZeRect& rect)
{
    drawer.Rectangle(rect, ZeColor::FromRGBA(0, 0, 0, 100), BlendMode::Invert);
}

ZeFont* PreviewLabelFont(ZeDrawer& drawer)
{
    return drawer.GetStyleFont(kLabelFontIndex);
}

int32_t PreviewFontHeight(const ZeFont* font) noexcept
{
    const ZeFontFace* face = font ? font->GetFace() : nullptr;
    return face ? std::max(face->GetLineHeight(), face->GetAscent() + face->GetDescent()) : 0;
}

int32_t PreviewLabelHeight(ZeDrawer& drawer) noexcept
{
    return 2 * PreviewFontHeight(PreviewLabelFont(drawer));
}

void PaintStateLabel(ZeDrawer& drawer, ZeControl& page, const ZeRect& rect, int32_t state, uint8_t alignment)
{
    ZeFont* font = PreviewLabelFont(drawer);
    if (!font || !font->HasFace() || state < 0 || state >= kPreviewStateCount)
        return;
    const char* name = kPreviewStateNames[state];
    const ZeColor color = page.GetColor(0);
    const char* space = std::strchr(name, ' ');
    int32_t width = 0;
    int32_t height = 0;
    font->GetTextExtent(ZeString::FromUTF8(name), width, height);
    // A name without a space stays on one line however narrow the rectangle is.
    if (space == nullptr || width <= rect.x2 - rect.x1 + 1)
    {
        drawer.AlignedTextOut(*font, rect, ZeString::FromUTF8(name), alignment, color, BlendMode::AlphaBlend);
        return;
    }
    // Two lines, the pair centred in the rectangle when it asks for the middle, else from its top.
    const int32_t line = PreviewFontHeight(font);
    // The pair is two lines high, so its top lies one line above the middle: y1 10, y2 49 and a
    // line of 16 give 30 - 16 = 14, with the second line starting at 30.
    const int32_t top = (alignment & ZeDrawer::kAlignMiddle) != 0 ? (rect.y1 + rect.y2 + 1) / 2 - line : rect.y1;
    const uint8_t lineAlignment = static_cast<uint8_t>((alignment & 0x03) | ZeDrawer::kAlignOneLine);
    drawer.AlignedTextOut(*font, ZeRect{rect.x1, top, rect.x2, top + line - 1},
                          ZeString::FromUTF8(std::string_view(name, static_cast<size_t>(space - name))), lineAlignment,
                          color, BlendMode::AlphaBlend);
    drawer.AlignedTextOut(*font, ZeRect{rect.x1, top + line, rect.x2, top + 2 * line - 1},
                          ZeString::FromUTF8(space + 1), lineAlignment, color, BlendMode::AlphaBlend);
}

ZeColor PreviewTextColor(ZeColor bar, bool blackOrWhite, uint8_t alpha) noexcept
{
    ZeColor text = ZeColor::FromRGBA(0, 0, 0, alpha);
    if (blackOrWhite)
    {
        // The weights add up to 65535, so the result stays within 0 to 254: pure red gives 76 and
        // white text, pure green 149 and black text.
        const uint32_t luminance = (bar.b * 7471u + bar.g * 38469u + bar.r * 19595u) >> 16;
        if (luminance < 128)
            text = ZeColor::FromRGBA(255, 255, 255, alpha);
        return text;
    }
    // The bar's hue at full brightness on a dark bar, black on a bright one.
    const int32_t brightest = std::max({bar.b, bar.g, bar.r});
    // Black has no hue to scale, and this test also keeps the division below from dividing by
    // zero.
    if (brightest == 0)
        return ZeColor::FromRGBA(255, 255, 255, alpha);
    // Scaling by the largest channel keeps the proportions: red 100, green 50, blue 0 becomes 255,
    // 127, 0.
    if (brightest < 128)
        return ZeColor::FromRGBA(static_cast<uint8_t>(bar.r * 255 / brightest),
                                 static_cast<uint8_t>(bar.g * 255 / brightest),
                                 static_cast<uint8_t>(bar.b * 255 / brightest), alpha);
    return text;
}
