// The scroll bar page, its two stored forms and its preview.
#include "editor/ScrollbarSection.h"

#include "bindings/ZeValueBinding.h"
#include "controls/ZeControlBuilder.h"
#include "controls/values/ZeKnob.h"
#include "drawing/ZeDrawer.h"
#include "editor/ButtonSections.h"
#include "editor/ControlPainterSection.h"
#include "editor/EditorStrings.h"
#include "editor/PainterSection.h"
#include "editor/SectionPreviews.h"
#include "editor/StyleEditorWindow.h"
#include "editor/StyleSections.h"
#include "gui/layouts/ZeLayoutGrid.h"
#include "io/xml/ZeXMLElement.h"
#include "presets/ZePresetManager.h"

#include <algorithm>

namespace
{
// A row's position is also the index into painters, and its key becomes the child section's key,
// under which Save and Load find the painter again.
struct ScrollbarPainterRow
{
    const char* key;
    const char* label;
    bool showGeometry;
};
// Order matters: PaintPreview takes index 0 as the bar's background and index 1 as its locator, so
// moving a row changes what the preview draws.
constexpr ScrollbarPainterRow kScrollbarPainters[ScrollbarSection::kPainterCount] = {
    {"image", "Image", true},
    {"locator", "Locator", false},
    {"imagedark", "ImageDark", true},
    {"locatordark", "LocatorDark", false}};

struct ScrollbarSizeRow
{
    const char* key;
    const char* label;
};
// Rows follow the Size enum, because the constructor uses one index for sizes, bindings and rows.
// Swapping two rows would store the arrow size under another size's key.
constexpr ScrollbarSizeRow kScrollbarSizes[ScrollbarSection::SizeCount] = {
    {"arrowsize", "Arrow size"}, {"minlocatorsize", "Minimal locator size"}, {"scrollbarsize", "Scrollbar size"}};

} // namespace

ScrollbarSection::ScrollbarSection(const ZeString& entryKey, const ZeContentPtr& label, ZeControl* editorWindow)
    : KeyedTreeItem(entryKey, label, false)
    , presets(std::make_unique<ZePresetManager>())
{
    for (int32_t i = 0; i < SizeCount; ++i)
    {
        // The binding refers to sizes[i] inside this object, and its last argument is read while
        // the member still holds its initial 16, 8 or 12.
        m_sizeBindings[i] = std::make_unique<ZeValueBindingInt>(ZeValueRef<int32_t>(&sizes[i]), 0, 64, sizes[i]);
        m_sizeBindings[i]->SetSteps(1, 10);
        m_sizeBindings[i]->SetId(ZeString::FromUTF8(kScrollbarSizes[i].key));
        // The list gets a plain pointer; m_sizeBindings keeps the ownership.
        bindings.Add(m_sizeBindings[i].get());
    }
    for (int32_t i = 0; i < kPainterCount; ++i)
    {
        const ScrollbarPainterRow& row = kScrollbarPainters[i];
        painters[i] = new ControlPainterSection(ZeString::FromUTF8(row.key), SectionLabel(row.label), editorWindow,
                                                row.showGeometry);
        Add(painters[i]);
    }

    TreeItemEditor* editorPage = CreateEditor(editorWindow);
    editorPage->controlType = 3;
    editorPage->SetCaption(ZeString("Scrollbar painter"), 2);
    presets->SetupWithFiles(this, ZeString("ZeVellumar_Scrollbar"), editorPage, ZeString("Scrollbar painter preset"),
                            ZeString("zescrollbarpainter"), ZeString("Load the scrollbar painter"),
                            ZeString("Save the scrollbar painter"), ZeString());
    AddSectionPresetButtons(*presets, editorPage);

    // Two knobs a row: each is its dial with its caption beside it, and two fit the editor's first width.
    new ZeLayoutGrid(editorPage, 4);
    for (int32_t i = 0; i < SizeCount; ++i)
    {
        RepaintPageOnChange(ZeControlBuilder::AddKnobToGrid(editorPage, SectionLabel(kScrollbarSizes[i].label),
                                                            ZeString::FromUTF8(kScrollbarSizes[i].key),
                                                            m_sizeBindings[i].get(), false),
                            editorPage);
    }
}

// Defaulted here and not in the header, where the preset manager and the bindings are only forward
// declared: unique_ptr needs the complete types to delete them.
ScrollbarSection::~ScrollbarSection() = default;

void ScrollbarSection::Save(const ZeString& outputFolder, ZeXMLElement& element)
{
    // The key is part of the painters' full keys, so each form's images get ids of their own.
    const ZeString savedKey = key;
    // The key is changed while the painters save, so an exception must put it back before it
    // travels on. Otherwise "scrollbar" would stay "vscrollbar", and the next Save would write
    // "vvscrollbar" while Load searched for that name too.
    try
    {
        key = Concat(ZeString("v"), savedKey);
        ZeXMLElement* upright = element.AddSubItem(key);
        for (ControlPainterSection* painter : painters)
            painter->Save(outputFolder, *upright);
        StoreBindings(bindings, *upright, true);

        // Built from savedKey, since key still carries the "v" prefix at this point.
        key = Concat(ZeString("h"), savedKey);
        ZeXMLElement* turned = element.AddSubItem(key);
        for (ControlPainterSection* painter : painters)
            painter->SaveTransposed(outputFolder, *turned);
        // The three sizes are the same in both forms; only the painters are turned.
        StoreBindings(bindings, *turned, true);
    }
    catch (...)
    {
        key = savedKey;
        throw;
    }
    key = savedKey;
}

// Without an upright element the current painters and sizes stay as they are. The horizontal form
// isn't read, because Save derives it again from the upright painters.
void ScrollbarSection::Load(ZeResourceLibrary& library, ZeXMLElement& element)
{
    ZeXMLElement* upright = element.FindSubItem(Concat(ZeString("v"), key));
    if (!upright)
        return;
    for (ControlPainterSection* painter : painters)
        painter->Load(library, *upright);
    StoreBindings(bindings, *upright, false);
}

ZeRect ScrollbarSection::PaintPreview(TreeItemEditor& editorPage, ZeDrawer& drawer, ZeRect rect)
{
    ControlPainterSection& image = *painters[0];
    ControlPainterSection& locator = *painters[1];
    const TreeItem* imageStates[kPreviewStateCount];
    const TreeItem* locatorStates[kPreviewStateCount];
    for (int32_t i = 0; i < kPreviewStateCount; ++i)
    {
        // The state pages let StateImageFallback choose which state's painter stands in for state
        // i; the alpha below is still the one of state i itself.
        imageStates[i] = image.statePages[i];
        locatorStates[i] = locator.statePages[i];
    }
    int32_t naturalWidth = 0;
    int32_t naturalHeight = 0;
    image.GetStatePainter(0).GetPainterMinimalSize(naturalWidth, naturalHeight);
    const int32_t barSize = sizes[ScrollbarSize];
    const int32_t barWidth = std::max(naturalWidth, barSize);
    const int32_t cellWidth = PreviewCellWidth(rect, kPreviewStateCount, barWidth);
    // The bar is as tall as the cell is wide, limited by the rectangle's height less 31, but the
    // natural height and the bar size win over that limit. With cell width 100, a rectangle from 0
    // to 120 and natural height 40 it gives 89; with a rectangle from 0 to 50 it gives 40.
    const int32_t cellHeight = std::max(std::max(naturalHeight, barSize), std::min(cellWidth, rect.y2 - rect.y1 - 31));
    const int32_t labelHeight = PreviewLabelHeight(drawer);
    int32_t lowest = rect.y1 + cellHeight;
    int32_t x = rect.x1;
    for (int32_t i = 0; i < kPreviewStateCount; ++i, x += cellWidth + 8)
    {
        // Centres the two bars on one third and two thirds of the cell. With x 0, cell width 90
        // and bar width 12, the first covers 24 to 35 and the second 54 to 65; right and bottom
        // edges are inclusive, hence the -1.
        const int32_t left = x + cellWidth / 3 - barWidth / 2;
        const ZeRect bar1{left, rect.y1, left + barWidth - 1, rect.y1 + cellHeight - 1};
        const ZeRect bar2{bar1.x1 + cellWidth / 3, bar1.y1, bar1.x2 + cellWidth / 3, bar1.y2};
        PainterSection& imagePainter = image.GetStatePainter(StateImageFallback(imageStates, i));
        imagePainter.Paint(drawer, bar1, 0, image.GetPaintAlpha(i));
        imagePainter.Paint(drawer, bar2, 0, image.GetPaintAlpha(i));

        PainterSection& locatorPainter = locator.GetStatePainter(StateImageFallback(locatorStates, i));
        const int32_t band = sizes[MinLocatorSize];
        // The first bar shows the locator at its minimal size, centred vertically: for a bar from
        // 0 to 88 and a band of 8 it covers 40 to 47. A size of 0 would give a bottom edge above
        // the top, so it is skipped.
        const int32_t top = (bar1.y1 + bar1.y2) / 2 - band / 2;
        if (band > 0)
            locatorPainter.Paint(drawer, ZeRect{bar1.x1, top, bar1.x2, top + band - 1}, 0, locator.GetPaintAlpha(i));
        // The second bar shows the longest locator, leaving the arrow size free at both ends. A
        // bar from 0 to 88 with arrows of 16 leaves 16 to 72; arrows of 64 would leave 64 to 24,
        // which the next test rejects.
        const ZeRect shortened{bar2.x1, bar2.y1 + sizes[ArrowSize], bar2.x2, bar2.y2 - sizes[ArrowSize]};
        if (shortened.y2 >= shortened.y1)
            locatorPainter.Paint(drawer, shortened, 0, locator.GetPaintAlpha(i));

        if (StyleEditorWindow::s_showDetails)
        {
            const ZeRect labelRect{x, rect.y1 + cellHeight + 3, x + cellWidth - 1,
                                   rect.y1 + cellHeight + 3 + labelHeight};
            PaintStateLabel(drawer, editorPage, labelRect, i,
                            ZeDrawer::kAlignCentre | ZeDrawer::kAlignMiddle | ZeDrawer::kAlignOneLine);
            lowest = std::max(lowest, labelRect.y2);
        }
    }
    // The rectangle is a copy, so the caller learns the space used only from the returned one,
    // whose top lies 8 below the lowest bar or label.
    rect.y1 = lowest + 8;
    return rect;
}
