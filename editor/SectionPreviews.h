// What the section previews share: the state fallback of a control painter's seven states, the cell
// row, the details marks and the state labels.
#pragma once

#include "core/ZeForward.h"
#include "core/ZeRect.h"

#include <cstdint>

class ControlPainterSection;
class ItemsPainterSection;
class SelectorPainterItem;
class TreeItem;
class TreeItemEditor;
class ZeControl;
class ZeDrawer;
class ZeFont;

/// The seven interaction states of a control painter, by index.
constexpr int32_t kPreviewStateCount = 7;
/// The gap between two cells of a row of states.
constexpr int32_t kPreviewCellGap = 8;
/// "normal", "focused", "hl", "focusedhl", "clicked", "clickedhl", "disabled": the states' keys.
extern const char* const kPreviewStateKeys[kPreviewStateCount];
/// "Normal" ... "Disabled": the states' names, which the labels show.
extern const char* const kPreviewStateNames[kPreviewStateCount];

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

/// The height the previews keep for a state label: two lines of the label font (0 without one).
int32_t PreviewLabelHeight(ZeDrawer& drawer) noexcept;

/// The state's name ("Normal" ... "Disabled", as its entry in the element-kind tree) in the label
/// font and the page's text colour 0, aligned in the rectangle by the flags (ZeDrawer::kAlign...).
/// A name wider than the rectangle is broken at its space onto two lines, each aligned across the
/// rectangle's width. Nothing without a label font.
void PaintStateLabel(ZeDrawer& drawer, ZeControl& page, const ZeRect& rect, int32_t state, uint8_t alignment);

/// The colour of a text on a painter of the colour, at the alpha: black or white by the colour's
/// luminance ((B 7471 + G 38469 + R 19595) >> 16 below 128 gives white) when blackOrWhite is set;
/// otherwise the colour's hue at full brightness on a dark colour (white for black), black on a bright one.
ZeColor PreviewTextColor(ZeColor bar, bool blackOrWhite, uint8_t alpha) noexcept;

/// What a row of states shows besides the painters.
enum class PreviewParts : uint8_t
{
    None = 0,
    /// The state's key under each cell.
    Labels = 1,
    /// The content rectangle of each cell (with show geometry, while the details switch is on).
    Marks = 2,
    All = 3,
};

/// Paints the seven states of the control painter side by side: cell i at x1 + i (width + 8), y1,
/// each with its own painter or its fallback at the state's paint alpha. With show geometry the
/// content rectangle (borders and content offsets, then the margins: x1, y1 inward, x2, y2 outward
/// when negative) goes into contentRects and is marked as parts ask. Labels go from 4 pixels under
/// the cell to the rectangle's bottom. Each list, when given, takes seven rectangles. Answers the x
/// one cell gap after the last cell.
int32_t PaintControlPainterStates(ControlPainterSection& painter, ZeControl& page, ZeDrawer& drawer, const ZeRect& rect,
                                  int32_t cellWidth, int32_t cellHeight, PreviewParts parts, const ZeRect& margins,
                                  ZeRect* contentRects, ZeRect* cellRects);

/// The control painter page's preview: the seven states with labels and marks; answers the rest of
/// the rectangle below the labels.
ZeRect PaintControlPainterPreview(ControlPainterSection& painter, TreeItemEditor& page, ZeDrawer& drawer, ZeRect rect);

/// The selector page's preview (trackers, progress bar, knobs): per state the image and, over its
/// left half, the selector (the image only in the right half without "Selector overlays image");
/// marks and labels while the details switch is on.
ZeRect PaintSelectorPreview(SelectorPainterItem& section, TreeItemEditor& page, ZeDrawer& drawer, ZeRect rect);

/// The preview of a control made of items (tab set, menu bar): a sample of the control, its "Image"
/// across the rectangle with four items inside its content area (the first selected, the third
/// highlighted, each named), then the rows of the seven states of "Item" and of "Selected item"
/// with their labels; answers the rest of the rectangle below the last row.
ZeRect PaintItemsPreview(ItemsPainterSection& section, TreeItemEditor& page, ZeDrawer& drawer, ZeRect rect);

/// Installs the previews that the section classes take through hooks (control painters, selectors).
void InstallSectionPreviews() noexcept;

/// The simulated window behind framed pages: the "Normal" painter of the window's image control
/// painter over the rectangle (Copy, alpha 255); answers the rectangle inside its borders, moved by
/// its content offset. Without a window image the rectangle comes back unchanged.
ZeRect PaintPreviewWindow(ControlPainterSection* window, ZeDrawer& drawer, const ZeRect& rect);
