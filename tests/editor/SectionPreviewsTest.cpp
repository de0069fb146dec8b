// Tests of the section previews: the state fallback, the cell row, the fonts preview and pictures of
// the painter previews compared with stored ones.
#include "editor/SectionPreviews.h"

#include "PainterTestWorld.h"
#include "drawing/ZeDrawerToZeBitmap.h"
#include "editor/CaptionSection.h"
#include "editor/ControlPainterGroups.h"
#include "editor/ControlPainterSection.h"
#include "editor/FontSections.h"
#include "editor/KnobPainterItem.h"
#include "editor/PainterSection.h"
#include "editor/ScrollbarSection.h"
#include "editor/SelectorPainterItem.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using paintertest::World;

ZeContentPtr PreviewLabel(const char* text)
{
    return ZeContentPtr(ZeString::FromUTF8(text), 24);
}

// The details switch on for one test.
struct DetailsOn
{
    // The flag is static, so the destructor resets it even when an ASSERT leaves the test early.
    // It always goes back to false, not to an earlier value.
    DetailsOn() { StyleEditorWindow::s_showDetails = true; }
    ~DetailsOn() { StyleEditorWindow::s_showDetails = false; }
};

// A flat painter of one colour and size.
void Flat(PainterSection& painter, ZeColor color, int32_t width, int32_t height)
{
    painter.color = color;
    painter.rectangleColor = ZeColor::FromRGBA(0, 0, 0, 255);
    painter.width = width;
    painter.height = height;
    painter.cornerSize = 3;
    painter.gradient = 0;
    painter.op = 1;
}

// Indexed by state: 0 normal, 1 focused, 2 highlighted, 3 focused and highlighted, 4 clicked, 5
// clicked and highlighted, 6 disabled. The colours all differ, so a cell's colour tells which
// state was drawn in it.
const ZeColor kStateColors[7] = {ZeColor::FromRGBA(200, 60, 60),  ZeColor::FromRGBA(60, 200, 60),
                                 ZeColor::FromRGBA(60, 60, 200),  ZeColor::FromRGBA(200, 200, 60),
                                 ZeColor::FromRGBA(200, 60, 200), ZeColor::FromRGBA(60, 200, 200),
                                 ZeColor::FromRGBA(128, 128, 128)};

// State 0 keeps its tick as it is, because it counts as ticked either way. With tickAll false all
// states fall back to state 0, and the other six colours are stored but not drawn until a test
// ticks their states.
void ColourStates(ControlPainterSection& painter, int32_t width, int32_t height, bool tickAll)
{
    for (int32_t i = 0; i < 7; ++i)
    {
        Flat(painter.GetStatePainter(i), kStateColors[i], width, height);
        if (i > 0)
            painter.GetStatePainter(i).SetCheckState(tickAll ? 1 : 0);
    }
}

// Hands the section over to world.items, so callers pass it straight from new and do not delete
// it. The page must exist and be visible to appear in the world's picture.
template <class Section> Section& Shown(World& world, Section* section)
{
    world.items.emplace_back(section);
    section->Relink();
    section->EnsurePage()->SetVisible(true);
    return *section;
}

TEST(SectionPreviews, StateFallbackTable)
{
    struct Case
    {
        const char* name;
        uint8_t ticked; // bit i: state i ticked
        int32_t drawn[7];
    };
    // 0x05 ticks states 0 and 2, so both highlighted combinations, 3 and 5, take 2. 0x07 adds
    // focused, and state 3 now takes 1: focus goes before highlight. 0x11 ticks clicked, which
    // serves 4 and 5. The row 0x00 shows that state 0 ends the search even when unticked.
    const Case cases[] = {
        {"only normal", 0x01, {0, 0, 0, 0, 0, 0, 0}}, {"all", 0x7F, {0, 1, 2, 3, 4, 5, 6}},
        {"highlighted", 0x05, {0, 0, 2, 2, 0, 2, 0}}, {"focused and highlighted", 0x07, {0, 1, 2, 1, 0, 2, 0}},
        {"clicked", 0x11, {0, 0, 0, 0, 4, 4, 0}},     {"normal unticked counts as ticked", 0x00, {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TreeItem> items[7];
        const TreeItem* states[7];
        for (int32_t i = 0; i < 7; ++i)
        {
            items[i] = std::make_unique<TreeItem>(ZeString("state"), ZeContentPtr(), i > 0);
            items[i]->SetCheckState((c.ticked >> i) & 1);
            states[i] = items[i].get();
        }
        for (int32_t i = 0; i < 7; ++i)
            EXPECT_EQ(StateImageFallback(states, i), c.drawn[i]) << kPreviewStateKeys[i];
    }
}

TEST(SectionPreviews, CellRow)
{
    // Seven cells in 8 + 7 x 8 + 7 x 100 pixels are 100 wide; never narrower than the painter.
    EXPECT_EQ(PreviewCellWidth(ZeRect{10, 0, 10 + 7 * 108 - 1, 50}, 7, 20), 100);
    // The right edge belongs to the area, so it is 100 pixels wide. A gap of 8 for each cell
    // leaves 44, and 44 / 7 rounds down to 6; the painter's 30 is larger and wins. With a painter
    // width of 0, as on the next line, the 6 stays.
    EXPECT_EQ(PreviewCellWidth(ZeRect{0, 0, 99, 50}, 7, 30), 30);
    EXPECT_EQ(PreviewCellWidth(ZeRect{0, 0, 99, 50}, 7, 0), 6);
}

// PaintPreview answers the area left below what it drew, so y1 tells how many lines were painted.
// The sum starts at 10, the top of the area, and each font adds two lines of its own height plus
// 20 pixels.
TEST(SectionPreviews, FontsTwoLinesPerLoadedFont)
{
    editortest::EditorWorld world;
    StyleEditorWindow& editor = world.Open();
    auto* fonts = dynamic_cast<FontsSection*>(editor.FindEntry("fonts"));
    ASSERT_NE(fonts, nullptr);
    EXPECT_EQ(std::string(FontsSection::kSampleSentence).size(), 193u);
    ZeBitmap target(800, 900);
    target.Fill(ZeColor::FromRGBA(0, 0, 0, 255));
    ZeDrawerToZeBitmap drawer(&target);
    drawer.SetClipRect(ZeRect{0, 0, 799, 899});
    int32_t expected = 10;
    for (FontSection* entry : fonts->fonts)
    {
        ASSERT_TRUE(entry->font.HasFace());
        expected += 2 * PreviewFontHeight(&entry->font) + 20;
    }
    EXPECT_EQ(fonts->PaintPreview(*fonts->page, drawer, ZeRect{10, 10, 789, 889}).y1, expected);
    // The first line starts at the top, in white.
    bool white = false;
    // The target was filled with black, so one fully white pixel within the first line's height is
    // enough. Both loops stop at the first hit.
    for (int32_t x = 10; x < 200 && !white; ++x)
        for (int32_t y = 10; y < 10 + PreviewFontHeight(&fonts->fonts[0]->font) && !white; ++y)
            white = target.GetPixel(x, y) == ZeColor::FromRGBA(255, 255, 255, 255);
    EXPECT_TRUE(white);
    // A font without a face adds no lines.
    const int32_t skipped = 2 * PreviewFontHeight(&fonts->fonts[3]->font) + 20;
    // The font's height had to be measured before this call, while it still had its face.
    // Afterwards the bottom moves up by that font's two lines and its 20 pixels.
    fonts->fonts[3]->font.Clear();
    EXPECT_EQ(fonts->PaintPreview(*fonts->page, drawer, ZeRect{10, 10, 789, 889}).y1, expected - skipped);
}
TEST(SectionPreviews, ControlPainterStatesWithDetails)
{
    World world;
    InstallSectionPreviews();
    DetailsOn details;
    auto& painter =
        Shown(world, new ControlPainterSection(ZeString("image"), PreviewLabel("Image"), world.window, true));
    ColourStates(painter, 40, 30, true);
    painter.geometry[ControlPainterSection::BorderX] = 6;
    painter.geometry[ControlPainterSection::ContentOffsetY] = 3;
    // The alpha values count only while "enablealpha" is on.
    painter.alphaValues[6] = 90;
    painter.enableAlpha = true;
    ZeBitmap* shot = world.Shot();
    ASSERT_NE(shot, nullptr);
    paintertest::ExpectStoredPicture(*shot, "control-painter-preview.png");
}

// Only normal and highlighted are ticked, and the alpha values start at 60 with alpha switched
// off. Sampled pixels are compared between three runs, so no stored picture is needed.
TEST(SectionPreviews, AlphaOffPaintsEveryStateAt255AndUntickedStatesFallBack)
{
    World world;
    InstallSectionPreviews();
    auto& painter =
        Shown(world, new ControlPainterSection(ZeString("image"), PreviewLabel("Image"), world.window, false));
    ColourStates(painter, 40, 30, false);
    painter.GetStatePainter(2).SetCheckState(1);
    for (int32_t& alpha : painter.alphaValues)
        alpha = 60;
    // The cells as the preview lays them out inside the page's free area.
    world.Shot();
    // Read only after the picture above, because painting lays the page out and settles its free
    // area and position.
    const ZeRect area = painter.page->clientRect;
    const int32_t width = PreviewCellWidth(area, 7, 40);
    const ZePoint origin = painter.page->windowPosition;
    // Takes a new picture on each call and reads one pixel per cell. Cells stand width + 8 apart:
    // with a width of 100, cell 2 is read 2 * 108 + 50 = 266 pixels from the area's left edge. The
    // 15 is half the painter's height of 30.
    auto centres = [&]()
    {
        ZeBitmap* shot = world.Shot();
        std::vector<ZeColor> colours;
        for (int32_t i = 0; i < 7; ++i)
            colours.push_back(
                shot->GetPixel(origin.x + area.x1 + i * (width + 8) + width / 2, origin.y + area.y1 + 15));
        return colours;
    };
    const std::vector<ZeColor> low = centres();
    // Focused, clicked and disabled fall back to normal; both highlighted combinations to hl.
    EXPECT_NE(low[0], low[2]);
    EXPECT_EQ(low[1], low[0]);
    EXPECT_EQ(low[4], low[0]);
    EXPECT_EQ(low[6], low[0]);
    EXPECT_EQ(low[3], low[2]);
    EXPECT_EQ(low[5], low[2]);
    // The same at alpha 255: "enablealpha" is off.
    for (int32_t& alpha : painter.alphaValues)
        alpha = 255;
    // The alpha values are a plain array, so writing them repaints nothing; the page has to be
    // told before the next picture.
    painter.page->Invalidate();
    EXPECT_EQ(centres(), low);
    painter.enableAlpha = true;
    for (int32_t& alpha : painter.alphaValues)
        alpha = 60;
    painter.page->Invalidate();
    EXPECT_NE(centres()[0], low[0]);
}

TEST(SectionPreviews, CaptionOverTheWindowImage)
{
    World world;
    InstallSectionPreviews();
    DetailsOn details;
    auto& window =
        Shown(world, new ControlPainterSection(ZeString("image"), PreviewLabel("Image"), world.window, true));
    // The window section only supplies the image behind the caption. Its page is hidden so that
    // the picture shows the caption's page alone.
    window.page->SetVisible(false);
    ColourStates(window, 60, 50, false);
    for (int32_t i = 0; i < 7; ++i)
        window.GetStatePainter(i).color = ZeColor::FromRGBA(90, 90, 110);
    auto& caption = Shown(
        world, new CaptionSection(ZeString("normalcaption"), PreviewLabel("Normal caption"), world.window, &window));
    ColourStates(caption, 20, 16, true);
    // A dark bar gets white text, a bright one black; the last state draws its hue at full brightness.
    caption.GetStatePainter(1).color = ZeColor::FromRGBA(250, 250, 250);
    caption.GetStatePainter(6).color = ZeColor::FromRGBA(0, 40, 80);
    caption.sizes[CaptionSection::ContentLeftBorder] = 4;
    ZeFontDescription normal;
    normal.name = ZeString("DejaVu Sans");
    normal.height = 11.0;
    // The preview draws text, so the font's name and height are fixed here; another font would no
    // longer match the stored picture.
    world.settings.fonts[0]->SetDescription(normal);
    ZeBitmap* shot = world.Shot();
    ASSERT_NE(shot, nullptr);
    paintertest::ExpectStoredPicture(*shot, "caption-preview.png");
}

TEST(SectionPreviews, ScrollbarTwoBarsPerState)
{
    World world;
    InstallSectionPreviews();
    DetailsOn details;
    auto& bar = Shown(world, new ScrollbarSection(ZeString("scrollbar"), PreviewLabel("Scrollbar"), world.window));
    ColourStates(*bar.painters[0], 14, 14, true);
    ColourStates(*bar.painters[1], 14, 8, false);
    for (int32_t i = 0; i < 7; ++i)
        bar.painters[1]->GetStatePainter(i).color = ZeColor::FromRGBA(30, 30, 30);
    // Besides normal only clicked is ticked. Clicked and highlighted falls back to it, so two
    // states show the bright 250 and the other five the dark 30.
    bar.painters[1]->GetStatePainter(4).SetCheckState(1);
    bar.painters[1]->GetStatePainter(4).color = ZeColor::FromRGBA(250, 250, 250);
    bar.sizes[ScrollbarSection::MinLocatorSize] = 20;
    ZeBitmap* shot = world.Shot();
    ASSERT_NE(shot, nullptr);
    paintertest::ExpectStoredPicture(*shot, "scrollbar-preview.png");
}
} // namespace

namespace
{
TEST(SectionPreviews, TrackerWithoutOverlay)
{
    World world;
    InstallSectionPreviews();
    DetailsOn details;
    auto& tracker =
        Shown(world, new SelectorPainterItem(ZeString("tracker"), PreviewLabel("Tracker"), world.window, true));
    ColourStates(*tracker.image, 60, 24, true);
    ColourStates(*tracker.selector, 20, 24, false);
    for (int32_t i = 0; i < 7; ++i)
        tracker.selector->GetStatePainter(i).color = ZeColor::FromRGBA(240, 240, 240);
    tracker.borderSize = 1;
    // Without "Selector overlays image" the image keeps to the right half of each cell.
    tracker.selectorOverlay = 0;
    ZeBitmap* shot = world.Shot();
    ASSERT_NE(shot, nullptr);
    paintertest::ExpectStoredPicture(*shot, "tracker-preview.png");
}

TEST(SectionPreviews, Knob)
{
    World world;
    InstallSectionPreviews();
    DetailsOn details;
    auto& knob = Shown(world, new KnobPainterItem(ZeString("knob"), PreviewLabel("Knob"), world.window, false));
    ColourStates(*knob.image, 40, 40, true);
    ColourStates(*knob.selector, 10, 40, true);
    ZeBitmap* shot = world.Shot();
    ASSERT_NE(shot, nullptr);
    paintertest::ExpectStoredPicture(*shot, "knob-preview.png");
}

// A tab set: the bar with four items (the first selected, the third highlighted), then the states of
// "Item" and "Selected item"; an unticked item state falls back and keeps its own label.
TEST(SectionPreviews, TabSet)
{
    World world;
    InstallSectionPreviews();
    DetailsOn details;
    auto& tabs = Shown(world, new ItemsPainterSection(ZeString("tabset"), PreviewLabel("TabSet"), world.window));
    ColourStates(*tabs.image, 0, 30, false);
    for (int32_t i = 0; i < 7; ++i)
        tabs.image->GetStatePainter(i).color = ZeColor::FromRGBA(50, 50, 60);
    tabs.image->geometry[ControlPainterSection::BorderX] = 4;
    tabs.image->geometry[ControlPainterSection::BorderY] = 4;
    ColourStates(*tabs.item, 80, 22, true);
    // Must follow ColourStates, which ticks states 1 to 6. The clicked item is now drawn as
    // normal, while clicked and highlighted keeps its own colour.
    tabs.item->GetStatePainter(4).SetCheckState(0);
    ColourStates(*tabs.selectedItem, 80, 22, false);
    tabs.selectedItem->GetStatePainter(0).color = ZeColor::FromRGBA(230, 230, 230);
    ZeBitmap* shot = world.Shot();
    ASSERT_NE(shot, nullptr);
    paintertest::ExpectStoredPicture(*shot, "tabset-preview.png");
}
} // namespace

namespace
{
// Framed pages lie inside the simulated window painted by the "Window" image's "Normal" painter;
// "Window" and the global settings are drawn without it.
TEST(SectionPreviews, FramedPagesInsideTheWindowImage)
{
    editortest::EditorWorld world;
    StyleEditorWindow& editor = world.Open();
    ASSERT_NE(editor.windowBackground, nullptr);
    PainterSection& window = editor.windowBackground->GetStatePainter(0);
    // Flat sets a corner of 3 and a black rectangle colour, so both are overridden below. With one
    // red everywhere, a single pixel can tell whether the window image lies there.
    Flat(window, ZeColor::FromRGBA(250, 0, 0), 0, 0);
    window.cornerSize = 0;
    window.rectangleColor = ZeColor::FromRGBA(250, 0, 0);
    struct Case
    {
        const char* key;
        bool framed;
    };
    for (const Case& c : {Case{"button", true}, Case{"scrollbar", true}, Case{"window", false}})
    {
        SCOPED_TRACE(c.key);
        TreeItem* entry = editor.FindEntry(c.key);
        ASSERT_NE(entry, nullptr);
        editor.GetTree()->SelectNode(entry, true);
        // The tick carries out the page change that follows the selection, and the layout then
        // settles the page's position. Both come before the frame, as the sampled point is derived
        // from that position.
        ZeWindows::Get()->OnTimer();
        editor.LayoutWindow();
        world.system->Frame(&editor);
        ZeBitmap* shot = world.system->GetBackBuffer(&editor);
        ASSERT_NE(shot, nullptr);
        // The page's last row, clear of its controls.
        const ZePoint corner{entry->page->windowPosition.x + entry->page->size.width / 2,
                             entry->page->windowPosition.y + entry->page->size.height - 3};
        // Comparing the match with c.framed checks both directions: red must be there for button
        // and scrollbar and must be missing for window.
        EXPECT_EQ(shot->GetPixel(corner.x, corner.y) == ZeColor::FromRGBA(250, 0, 0, 255), c.framed);
    }
}
} // namespace
