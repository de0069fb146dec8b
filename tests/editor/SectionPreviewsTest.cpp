// Tests of the section previews: the state fallback, the cell row, the fonts preview and pictures of
// the painter previews compared with stored ones.
#include "PainterTestWorld.h"
#include "drawing/ZeDrawerToZeBitmap.h"
#include "editor/FontSections.h"
#include "editor/SectionPreviews.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using paintertest::World;

TEST(SectionPreviews, StateFallbackTable)
{
    struct Case
    {
        const char* name;
        uint8_t ticked; // bit i: state i ticked
        int32_t drawn[7];
    };
    const Case cases[] = {
        {"only normal", 0x01, {0, 0, 0, 0, 0, 0, 0}},
        {"all", 0x7F, {0, 1, 2, 3, 4, 5, 6}},
        {"highlighted", 0x05, {0, 0, 2, 2, 0, 2, 0}},
        {"focused and highlighted", 0x07, {0, 1, 2, 1, 0, 2, 0}},
        {"clicked", 0x11, {0, 0, 0, 0, 4, 4, 0}},
        {"normal unticked counts as ticked", 0x00, {0, 0, 0, 0, 0, 0, 0}},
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
    EXPECT_EQ(PreviewCellWidth(ZeRect{0, 0, 99, 50}, 7, 30), 30);
    EXPECT_EQ(PreviewCellWidth(ZeRect{0, 0, 99, 50}, 7, 0), 6);
}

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
    for (int32_t x = 10; x < 200 && !white; ++x)
        for (int32_t y = 10; y < 10 + PreviewFontHeight(&fonts->fonts[0]->font) && !white; ++y)
            white = target.GetPixel(x, y) == ZeColor::FromRGBA(255, 255, 255, 255);
    EXPECT_TRUE(white);
    // A font without a face adds no lines.
    const int32_t skipped = 2 * PreviewFontHeight(&fonts->fonts[3]->font) + 20;
    fonts->fonts[3]->font.Clear();
    EXPECT_EQ(fonts->PaintPreview(*fonts->page, drawer, ZeRect{10, 10, 789, 889}).y1, expected - skipped);
}
} // namespace
