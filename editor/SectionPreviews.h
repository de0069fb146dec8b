// What the section previews share: the state fallback of a control painter's seven states, the cell
// row, the details marks and the state labels.
#pragma once

#include "core/ZeForward.h"
#include "core/ZeRect.h"

#include <cstdint>

class TreeItem;
class ZeControl;
class ZeDrawer;
class ZeFont;

/// The seven interaction states of a control painter, by index.
constexpr int32_t kPreviewStateCount = 7;
/// The gap between two cells of a row of states.
constexpr int32_t kPreviewCellGap = 8;
/// "normal", "focused", "hl", "focusedhl", "clicked", "clickedhl", "disabled": what the labels show.
extern const char* const kPreviewStateKeys[kPreviewStateCount];

/// The state whose painter draws the state: itself when its entry is ticked, else the first ticked
/// of its fallbacks (focusedhl: focused, hl, normal; clickedhl: clicked, hl, normal; the others:
/// normal). The normal state counts as always ticked. states holds the seven state entries.
int32_t StateImageFallback(const TreeItem* const* states, int32_t state) noexcept;

/// The width of each of count cells side by side in the rectangle, 8 pixels apart, never below the
/// natural width: max(natural, (x2 - 8 count - x1 + 1) / count).
int32_t PreviewCellWidth(const ZeRect& rect, int32_t count, int32_t naturalWidth) noexcept;

/// The details mark: the rectangle's outline, black at alpha 100, inverting what lies below.
void PaintPreviewMark(ZeDrawer& drawer, const ZeRect& rect);

/// The font of the state labels (the drawer's standard font 2, "italic"); may be null.
ZeFont* PreviewLabelFont(ZeDrawer& drawer);
/// The line height of a font in pixels (the larger of its line spacing and ascent plus descent);
/// 0 for none or a font without a face.
int32_t PreviewFontHeight(const ZeFont* font) noexcept;

/// The state's key in the label font and the page's text colour 0, aligned in the rectangle by the
/// flags (ZeDrawer::kAlign...). Nothing without a label font.
void PaintStateLabel(ZeDrawer& drawer, ZeControl& page, const ZeRect& rect, int32_t state, uint8_t alignment);
